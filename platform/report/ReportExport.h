/*
 * Marks the report library's classes as exported when AMB_REPORT_LIBRARY is defined, and as
 * imported otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(AMB_REPORT_LIBRARY)
#define AMB_REPORT_EXPORT Q_DECL_EXPORT
#else
#define AMB_REPORT_EXPORT Q_DECL_IMPORT
#endif
