#include "ReportRun.h"

#include "ReportEngine.h"

#include <QDir>
#include <QSqlField>

namespace amb::stats {

using report::JobEnd;
using report::ReportEngine;

QSqlRecord recordPart(const QSqlRecord &record, int from, int to)
{
    QSqlRecord result;
    for (int i = from; i < to && i < record.count(); ++i)
        result.append(record.field(i));
    return result;
}

std::unique_ptr<ReportEngine> makeReportEngine(const IBase &base)
{
    return std::make_unique<ReportEngine>(QDir(base.values().programFolder).filePath(QStringLiteral("report")));
}

ReportRun::ReportRun(ReportEngine &engine, QWidget *window, std::optional<ui::WaitCursor> &wait)
    : m_engine(engine)
    , m_window(window)
    , m_wait(wait)
{
}

bool ReportRun::withoutWait(const std::function<int()> &dialog)
{
    const bool waiting = m_wait.has_value();
    m_wait.reset();
    if (dialog() == ReportEngine::Cancelled)
        return false;
    if (waiting)
        m_wait.emplace();
    return true;
}

bool ReportRun::chooseProject(QString &project)
{
    return withoutWait([&] { return m_engine.selectProject(m_window, project); });
}

bool ReportRun::print(const QString &project, int mode, const QString &title, qsizetype lines,
                      const std::function<int(qsizetype line)> &printLine)
{
    if (m_engine.startJob(project, mode, title, m_window) != ReportEngine::Ok)
        return false; // the engine has said why
    JobEnd end(m_engine);
    const QString options = QStringLiteral("Configurazione Stampante");
    if (!withoutWait([&] { return m_engine.printOptionsDialog(m_window, options); }))
        return false;
    m_engine.printPage();
    for (qsizetype line = 0; line < lines; ++line) {
        if (printLine(line) == ReportEngine::Cancelled)
            break; // aborted in the progress box: the end of the table says so
    }
    int finished = m_engine.finishTable();
    while (finished == ReportEngine::CallAgain)
        finished = m_engine.finishTable();
    if (finished == ReportEngine::Cancelled)
        return false; // aborted: the job ends, nothing is shown
    const int ended = m_engine.endJob();
    m_wait.reset();
    if (ended != ReportEngine::Ok)
        return false;
    if (mode == ReportEngine::ToPreview) {
        m_engine.showPreview(project, m_window);
        m_engine.deletePreview(project);
    }
    return true;
}

} // namespace amb::stats
