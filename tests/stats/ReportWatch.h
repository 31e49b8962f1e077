#pragma once

// Shared by the statistics report tests: the report engine's windows recorded
// instead of shown (ScriptedReportUi) and every operation of every engine
// recorded, from init to cleanup.
#include "ReportEngine.h"
#include "ReportSink.h"
#include "ReportTestSupport.h"

namespace statstest {

struct ReportWatch
{
    ScriptedReportUi *ui = nullptr;
    amb::report::ReportRecorder recorder;

    void start()
    {
        ui = ScriptedReportUi::install();
        amb::report::ReportEngine::setDefaultSink(&recorder);
        recorder.clear();
    }
    void stop()
    {
        amb::report::ReportEngine::setDefaultSink(nullptr);
        amb::report::ReportUi::install(nullptr);
        ui = nullptr;
    }

    // The engine's operations, the table lines printed left out (a line the
    // engine refused stays, with its answer).
    QStringList operations() const
    {
        QStringList result;
        for (const QString &operation : recorder.operations) {
            if (operation != QLatin1String("printTableLine"))
                result << operation;
        }
        return result;
    }
    int tableLines() const { return int(recorder.operations.count(QStringLiteral("printTableLine"))); }
};

} // namespace statstest
