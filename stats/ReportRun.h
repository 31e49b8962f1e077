#pragma once

#include "IBase.h"
#include "WaitCursor.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace amb::report {
class ReportEngine;
}

namespace amb::stats {

// The report engine of a statistics window, on the program's report folder.
std::unique_ptr<report::ReportEngine> makeReportEngine(const IBase &base);

// The columns from..to-1 of a record, for declaring a joined row's tables apart.
QSqlRecord recordPart(const QSqlRecord &record, int from, int to);

// The rows a report prints, read one at a time as its lines are printed.
class ReportRows
{
public:
    virtual ~ReportRows();
    // Moves to the next row: false after the last one. Throws DbError when
    // the rows cannot be read.
    virtual bool next() = 0;
    // The row moved to.
    virtual const QSqlRecord &current() const = 0;
};

// The rows of a query, stepped to its end: only the current one is held,
// however many the query gives.
class QueryRows : public ReportRows
{
public:
    explicit QueryRows(QSqlQuery query);
    bool next() override;
    const QSqlRecord &current() const override { return m_current; }

private:
    QSqlQuery m_query;
    QSqlRecord m_current;
};

// Rows read beforehand into a list (the few rows of a statistic).
class ListRows : public ReportRows
{
public:
    explicit ListRows(const QList<QSqlRecord> &rows);
    bool next() override;
    const QSqlRecord &current() const override { return m_rows.at(m_next - 1); }

private:
    const QList<QSqlRecord> &m_rows;
    qsizetype m_next = 0;
};

// How the reports of the statistics run a print job once their variables and
// the first line's fields are defined. The hourglass, when shown, goes away
// while a dialog of the engine waits for the user and at the end.
class ReportRun
{
public:
    ReportRun(report::ReportEngine &engine, QWidget *window, std::optional<ui::WaitCursor> &wait);

    // Lets the user pick another project; false when the choice was cancelled.
    bool chooseProject(QString &project);

    // Prints a table line for each of `rows` on `project` in `mode` (print,
    // preview or PDF): the job, the printer's options, the page, each row as
    // it is read through `printLine` (which defines the line's fields, prints
    // it and answers the engine's answer; an abort stops the lines), the end
    // of the table and of the job, and for a preview its display. Every way
    // out of a started job ends it, a failure thrown by `printLine` or by the
    // rows included (it goes on to the caller). True when the report was
    // delivered.
    bool print(const QString &project, int mode, const QString &title, ReportRows &rows,
               const std::function<int(const QSqlRecord &row)> &printLine);

private:
    // Runs a dialog of the engine without the hourglass, which comes back
    // unless the user cancelled; false when cancelled.
    bool withoutWait(const std::function<int()> &dialog);

    report::ReportEngine &m_engine;
    QWidget *m_window;
    std::optional<ui::WaitCursor> &m_wait;
};

} // namespace amb::stats
