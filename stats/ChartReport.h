#pragma once

#include "IBase.h"
#include "WaitCursor.h"

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace amb::report {
class ReportEngine;
}

namespace amb::stats {

// The statistics report: the rows of the work table of the last run, joined
// with the registry of their parties, printed, previewed, written as PDF or
// laid out through the report engine with the project of the statistic's
// kind (the viewer's tag).
//
// Every row's columns are declared as fields under their table's name
// ("Grafico.TotaleEuro", "Clienti.Denominazione"), with "Statistica.Anno" and
// "Statistica.Mese" (the year, the month's name; empty where the row is not
// split by them). The variables "Statistica.Periodo" and the euro totals
// "Statistica.Totale Imponibile", "Statistica.Totale Imposta" and
// "Statistica.Totale" serve the title and the last page.
class ChartReport
{
public:
    // How the report's projects are named, by the viewer's tag.
    struct Kind
    {
        QString tag;
        QString project;
        QString partyTable; // empty: no registry (the balance)
    };
    static const QList<Kind> &kinds();
    // The kind of a tag (letter case ignored); the sales kind for an unknown tag.
    static const Kind &kindOf(const QString &tag);

    ChartReport(IBase &base, QWidget *window);
    ~ChartReport();
    ChartReport(const ChartReport &) = delete;
    ChartReport &operator=(const ChartReport &) = delete;

    void setTag(const QString &tag) { m_tag = tag; }
    void setPeriod(const QDate &from, const QDate &to);

    report::ReportEngine &engine();

    // Prints (256), previews (512) or writes a PDF (1024) of the rows; with
    // chooseProject the user may first pick another project.
    void print(int mode, bool chooseProject);
    // Opens the layout designer on the kind's project, after the project choice.
    void design();

    // The rows of the report, in report order: each record holds the work
    // table's columns, then the registry's.
    QList<QSqlRecord> rows() const;

private:
    // Reads the rows and declares the first with the report's variables;
    // false, after saying why, when there is no row or the database failed.
    bool declareRows(QList<QSqlRecord> &records, const QString &whenEmpty, std::optional<ui::WaitCursor> &wait);
    void declareLine(const QSqlRecord &row, bool print, int *answer);
    void defineVariables(const QList<QSqlRecord> &rows);
    void notice(const QString &text);
    void failed(const QString &text);

    IBase &m_base;
    QWidget *m_window;
    QString m_tag;
    QString m_period;
    std::unique_ptr<report::ReportEngine> m_engine;
};

} // namespace amb::stats
