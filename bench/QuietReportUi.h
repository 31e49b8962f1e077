#pragma once

// The report engine's windows for a measurement: no progress box.
#include "ReportProgress.h"
#include "ReportUi.h"

#include <memory>

namespace bench {

class QuietReportUi : public amb::report::WidgetReportUi
{
public:
    std::unique_ptr<amb::report::ReportProgress> progress(QWidget *, const QString &) override
    {
        struct None : amb::report::ReportProgress
        {
            void update(int, int) override {}
            bool aborted() const override { return false; }
        };
        return std::make_unique<None>();
    }
};

} // namespace bench
