/*
 * Supplies the row sources a report prints from, and the sequence that runs a print job. QueryRows
 * steps through a live query and keeps one record; ListRows walks a list owned by the caller.
 * ReportRun drives the engine through start, the options dialog, the page, one line per row, the
 * end of the table, the end of the job and the preview. It shares the caller's optional
 * WaitCursor, emptying it while engine dialogs wait.
 */
#include "ReportRun.h"

#include "Database.h"
#include "DatabaseErrors.h"
#include "ReportEngine.h"

#include <QDir>
#include <QSqlError>
#include <QSqlField>

namespace amb::stats {

using report::JobEnd;
using report::ReportEngine;

QSqlRecord recordPart(const QSqlRecord &record, int from, int to)
{
    QSqlRecord result;
    // Indexes past the record's end are skipped, and from >= to gives an empty record.
    for (int i = from; i < to && i < record.count(); ++i)
        result.append(record.field(i));
    return result;
}

ReportRows::~ReportRows() = default;

QueryRows::QueryRows(QSqlQuery query)
    : m_query(std::move(query))
{
}

bool QueryRows::next()
{
    if (m_query.next()) {
        m_current = m_query.record();
        return true;
    }
    // The end of the rows, or a read that failed on the way.
    if (m_query.lastError().isValid())
        throw DbError(EngineError::of(m_query.lastError()));
    m_current = QSqlRecord();
    return false;
}

// Only a reference is kept, so the list must outlive this object.
ListRows::ListRows(const QList<QSqlRecord> &rows)
    : m_rows(rows)
{
}

bool ListRows::next()
{
    // m_next counts the rows already moved past. current() reads m_next - 1, so it is valid only
    // after next() has returned true.
    if (m_next >= m_rows.size())
        return false;
    ++m_next;
    return true;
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
    // The hourglass is dropped for the dialog. It comes back only if one was shown and the dialog
    // was not cancelled.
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

bool ReportRun::print(const QString &project, int mode, const QString &title, ReportRows &rows,
                      const std::function<int(const QSqlRecord &row)> &printLine)
{
    if (m_engine.startJob(project, mode, title, m_window) != ReportEngine::Ok)
        return false; // the engine has said why
    // JobEnd ties the end of the job to this scope, from right after the successful start.
    JobEnd end(m_engine);
    const QString options = QStringLiteral("Configurazione Stampante");
    if (!withoutWait([&] { return m_engine.printOptionsDialog(m_window, options); }))
        return false;
    m_engine.printPage();
    while (rows.next()) {
        if (printLine(rows.current()) == ReportEngine::Cancelled)
            break; // aborted in the progress box: the end of the table says so
    }
    int finished = m_engine.finishTable();
    // finishTable is called again for as long as it answers CallAgain.
    while (finished == ReportEngine::CallAgain)
        finished = m_engine.finishTable();
    if (finished == ReportEngine::Cancelled)
        return false; // aborted: the job ends, nothing is shown
    const int ended = m_engine.endJob();
    // The hourglass is dropped before the end result is checked and before any preview.
    m_wait.reset();
    if (ended != ReportEngine::Ok)
        return false;
    if (mode == ReportEngine::ToPreview) {
        m_engine.showPreview(project, m_window);
        // The preview is deleted once showPreview returns.
        m_engine.deletePreview(project);
    }
    return true;
}

} // namespace amb::stats
