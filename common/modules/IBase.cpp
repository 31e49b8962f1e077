/*
 * Defines the interfaces' virtual destructors out of line in the modules library.
 */
#include "IBase.h"
#include "ReportJob.h"

namespace amb {

IBase::~IBase() = default;
ReportJob::~ReportJob() = default;

} // namespace amb
