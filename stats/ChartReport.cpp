/*
 * Builds the statistics report from the work table Grafico. rows() reads the table and joins it to
 * the kind's party registry when the kind has one. declareRows clears the engine, declares the
 * first row and sets the totals; print or design then hands control to ReportRun or to the
 * designer. The engine is made on first use and kept. m_tag, set through setTag, chooses the kind
 * and so the project and the registry. On no rows or a DbError, the wait cursor is dropped before
 * the message is shown.
 */
#include "ChartReport.h"

#include "Amounts.h"
#include "ChartBars.h"
#include "Database.h"
#include "Dates.h"
#include "Dialogs.h"
#include "ReportEngine.h"
#include "ReportRun.h"
#include "WaitCursor.h"

#include <optional>

namespace amb::stats {

namespace {

using report::ReportEngine;

// The work table's columns, first in every row of the report.
const QStringList kChartColumns = {QStringLiteral("idAnag"),         QStringLiteral("Anno"),
                                   QStringLiteral("Mese"),           QStringLiteral("Imposta"),
                                   QStringLiteral("ImpostaEuro"),    QStringLiteral("Imponibile"),
                                   QStringLiteral("ImponibileEuro"), QStringLiteral("Totale"),
                                   QStringLiteral("TotaleEuro")};

} // namespace

const QList<ChartReport::Kind> &ChartReport::kinds()
{
    static const QList<Kind> kinds = {
        {QStringLiteral("venduto"), QStringLiteral("graficocli.lst"), QStringLiteral("Clienti")},
        {QStringLiteral("servizi"), QStringLiteral("graficoser.lst"), QStringLiteral("Clienti")},
        {QStringLiteral("acquistato"), QStringLiteral("graficofor.lst"), QStringLiteral("Fornitori")},
        {QStringLiteral("bilancio"), QStringLiteral("graficobil.lst"), QString()},
    };
    return kinds;
}

const ChartReport::Kind &ChartReport::kindOf(const QString &tag)
{
    for (const Kind &kind : kinds()) {
        if (kind.tag.compare(tag, Qt::CaseInsensitive) == 0)
            return kind;
    }
    // A tag that matches no kind falls back to the first entry, the sales kind.
    return kinds().first();
}

ChartReport::ChartReport(IBase &base, QWidget *window)
    : m_base(base)
    , m_window(window)
{
}

ChartReport::~ChartReport() = default;

void ChartReport::setPeriod(const QDate &from, const QDate &to)
{
    // If either date is invalid the period stays empty, and Statistica.Periodo is then defined as
    // an empty text.
    m_period = from.isValid() && to.isValid()
                   ? QStringLiteral("dal %1 al %2").arg(Dates::toDisplay(from), Dates::toDisplay(to))
                   : QString();
}

ReportEngine &ChartReport::engine()
{
    // The engine is created on first use and reused by every later print and design call.
    if (!m_engine)
        m_engine = makeReportEngine(m_base);
    return *m_engine;
}

QList<QSqlRecord> ChartReport::rows() const
{
    const Kind &kind = kindOf(m_tag);
    QString columns;
    for (const QString &column : kChartColumns)
        columns += (columns.isEmpty() ? QStringLiteral("G.") : QStringLiteral(", G.")) + column;
    QString sql = QStringLiteral("SELECT ") + columns;
    // A kind with no party table, the balance, reads only the Grafico columns.
    if (kind.partyTable.isEmpty()) {
        sql += QStringLiteral(" FROM main.Grafico AS G");
    } else {
        // The LEFT JOIN keeps rows whose code matches no registry entry, leaving their P columns
        // null. The P.* columns come after the nine Grafico columns, and declareLine splits the
        // record at that point.
        sql += QStringLiteral(", P.* FROM main.Grafico AS G LEFT JOIN data.%1 AS P ON G.idAnag = P.Codice")
                   .arg(kind.partyTable);
    }
    sql += QStringLiteral(" ORDER BY G.idAnag, G.Anno, G.Mese");
    return Sql::records(m_base.database(), sql);
}

void ChartReport::declareLine(const QSqlRecord &row, bool print, int *answer)
{
    ReportEngine &report = engine();
    const int anno = row.value(QStringLiteral("Anno")).toInt();
    const int mese = row.value(QStringLiteral("Mese")).toInt();
    // A year or month of 0 marks a row that is not split by it, and it prints as an empty field.
    report.defineField(QStringLiteral("Statistica.Anno"), anno == 0 ? QString() : QString::number(anno));
    report.defineField(QStringLiteral("Statistica.Mese"), mese == 0 ? QString() : ChartBars::monthName(mese));
    const int chartColumns = int(kChartColumns.size());
    const Kind &kind = kindOf(m_tag);
    // The registry's fields are declared first and never printed. Only the Grafico call passes
    // `print`, and only its result comes back through `answer`.
    if (!kind.partyTable.isEmpty())
        m_base.declareReportFields(kind.partyTable, recordPart(row, chartColumns, row.count()), report, false);
    const int printed =
        m_base.declareReportFields(QStringLiteral("Grafico"), recordPart(row, 0, chartColumns), report, print);
    if (answer)
        *answer = printed;
}

void ChartReport::defineVariables(const QList<QSqlRecord> &rows)
{
    // Each total is the sum of the lines as they print, to the cent.
    double taxable = 0.0;
    double tax = 0.0;
    double total = 0.0;
    const auto line = [](const QSqlRecord &row, const QString &column) {
        return Amounts::round(row.value(column).toDouble(), 2);
    };
    for (const QSqlRecord &row : rows) {
        taxable += line(row, QStringLiteral("ImponibileEuro"));
        tax += line(row, QStringLiteral("ImpostaEuro"));
        total += line(row, QStringLiteral("TotaleEuro"));
    }
    ReportEngine &report = engine();
    report.defineVariable(QStringLiteral("Statistica.Periodo"), m_period);
    // This last rounding clears any residue left by adding doubles.
    report.defineVariable(QStringLiteral("Statistica.Totale Imponibile"), Amounts::round(taxable, 2));
    report.defineVariable(QStringLiteral("Statistica.Totale Imposta"), Amounts::round(tax, 2));
    report.defineVariable(QStringLiteral("Statistica.Totale"), Amounts::round(total, 2));
}

void ChartReport::notice(const QString &text)
{
    ui::showMessage(text, m_base.values().appTitle, ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton,
                    m_window);
}

void ChartReport::failed(const QString &text)
{
    ui::showMessage(text, m_base.values().appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                    m_window);
}

bool ChartReport::declareRows(QList<QSqlRecord> &records, const QString &whenEmpty, std::optional<ui::WaitCursor> &wait)
{
    ReportEngine &report = engine();
    try {
        records = rows();
        report.clearVariables();
        report.clearFields();
        m_base.prepareReport(report);
        if (records.isEmpty()) {
            // The wait cursor is dropped before the message box so the box is not shown under a
            // busy cursor.
            wait.reset();
            notice(whenEmpty);
            return false;
        }
        // The first row is declared without printing so the engine holds every field before the
        // run or the designer opens.
        declareLine(records.first(), false, nullptr);
        defineVariables(records);
        return true;
    } catch (const DbError &error) {
        wait.reset();
        failed(error.shown());
        return false;
    }
}

void ChartReport::print(int mode, bool chooseProject)
{
    std::optional<ui::WaitCursor> wait(std::in_place);
    QList<QSqlRecord> records;
    if (!declareRows(records, QStringLiteral("Nessuna Giacenza da stampare!"), wait))
        return;
    ReportRun run(engine(), m_window, wait);
    QString project = kindOf(m_tag).project;
    // If the user cancels the project choice, nothing is printed.
    if (chooseProject && !run.chooseProject(project))
        return;
    try {
        ListRows rows(records);
        // Each row is declared as it prints, and the engine's answer for that line is returned to
        // the run.
        run.print(project, mode, QStringLiteral("Stampa Articoli"), rows, [&](const QSqlRecord &row) {
            int answer = ReportEngine::Ok;
            declareLine(row, true, &answer);
            return answer;
        });
    } catch (const DbError &error) {
        wait.reset();
        failed(error.shown());
    }
}

void ChartReport::design()
{
    std::optional<ui::WaitCursor> wait(std::in_place);
    QList<QSqlRecord> records;
    if (!declareRows(records, QStringLiteral("Impossibile Modificare La Stampa. Nessuna Giacenza da stampare!"), wait))
        return;
    QString project = kindOf(m_tag).project;
    if (!ReportRun(engine(), m_window, wait).chooseProject(project))
        return;
    // The cursor is released before the designer opens and takes over.
    wait.reset();
    engine().openDesigner(m_window, QStringLiteral("Modifica Stampa"), project);
}

} // namespace amb::stats
