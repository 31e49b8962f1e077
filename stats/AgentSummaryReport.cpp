#include "AgentSummaryReport.h"

#include "AgentSummary.h"
#include "Amounts.h"
#include "Database.h"
#include "Dates.h"
#include "Dialogs.h"
#include "ReportEngine.h"
#include "ReportRun.h"

#include <QCoreApplication>
#include <array>

namespace amb::stats {

namespace {

using report::ReportEngine;

// The work table's columns, first in every row of the report.
constexpr int kWorkColumns = 13;

} // namespace

const QString &AgentSummaryReport::projectFile()
{
    static const QString file = QStringLiteral("RIEPAGE.lst");
    return file;
}

AgentSummaryReport::AgentSummaryReport(IBase &base, QWidget *window)
    : m_base(base)
    , m_window(window)
{
}

AgentSummaryReport::~AgentSummaryReport() = default;

ReportEngine &AgentSummaryReport::engine()
{
    if (!m_engine)
        m_engine = makeReportEngine(m_base);
    return *m_engine;
}

QueryRows AgentSummaryReport::rows() const
{
    return QueryRows(Sql::exec(m_base.database(),
                        QStringLiteral("SELECT R.Tipo, R.DataReg, R.NumInt, R.Numero, R.idCausaleDoc, R.idCliente, "
                                       "R.DSCli, R.NoteDoc, R.idPagamento, R.idModPag, R.Imponibile, R.Imposta, "
                                       "R.Totale, C.Codice, C.Denominazione FROM main.RiepAgente AS R "
                                       "LEFT JOIN data.Clienti AS C ON R.idCliente = C.id "
                                       "ORDER BY R.Tipo, R.DataReg, C.Codice, R.NumInt")));
}

// The print currency is read afresh for every amount, as the base object
// holds it; throws Error when it cannot be read.
PrintCurrency AgentSummaryReport::currency() const
{
    return PrintCurrency::chosenFromLookup(m_base.lookupResult(1), m_base.lookupResult(2));
}

int AgentSummaryReport::declareLine(const QSqlRecord &row, bool print)
{
    ReportEngine &report = engine();
    const auto amount = [&](const QString &column) { return currency().amountText(row.value(column)); };
    report.defineField(QStringLiteral("DOCUMENTI.Imponibile"), amount(QStringLiteral("Imponibile")));
    report.defineField(QStringLiteral("DOCUMENTI.Imposta"), amount(QStringLiteral("Imposta")));
    report.defineField(QStringLiteral("DOCUMENTI.Totale"), amount(QStringLiteral("Totale")));
    const SummaryKindInfo *kind = SummaryKindInfo::ofTipo(row.value(0).toString());
    report.defineField(QStringLiteral("DOCUMENTI.Tipo Documento"), kind ? kind->documentName : QString());
    m_base.declareReportFields(QStringLiteral("Clienti"), recordPart(row, kWorkColumns, row.count()), report, false);
    return m_base.declareReportFields(QStringLiteral("RiepAgente"), recordPart(row, 0, kWorkColumns), report, print);
}

// A commission as the window shows it, in euro, converted into the print
// currency and written the same way; in euro, the window's text itself.
QString AgentSummaryReport::commission(const QString &euroText) const
{
    const PrintCurrency currency = this->currency();
    const std::optional<double> euro = Amounts::parse(euroText);
    if (currency.isEuro() || !euro)
        return euroText;
    return Amounts::groupedText(currency.converted(*euro), currency.decimals);
}

bool AgentSummaryReport::defineVariables(const AgentSummaryPrint &summary, QSqlRecord &firstRow)
{
    ReportEngine &report = engine();
    report.defineVariable(QStringLiteral("RIEPILOGO.Valuta"), m_base.lookupResult(1));
    report.defineVariable(QStringLiteral("RIEPILOGO.Provvigioni su Imponibile"), commission(summary.commissionOnTaxable));
    report.defineVariable(QStringLiteral("RIEPILOGO.Provvigioni su Totale"), commission(summary.commissionOnTotal));
    report.defineVariable(QStringLiteral("RIEPILOGO.Percentuale Provvigione Agente"), summary.percentage);

    // What the layout adds: the period, the print currency's decimals and
    // the turnover of the rows printed: each kind's the sum of its lines as
    // they print, the net turnover made of those.
    const PrintCurrency currency = this->currency();
    report.defineVariable(QStringLiteral("RIEPILOGO.Periodo"),
                          QStringLiteral("dal %1 al %2").arg(Dates::toDisplay(summary.from), Dates::toDisplay(summary.to)));
    report.defineVariable(QStringLiteral("RIEPILOGO.Decimali"), QString::number(currency.decimals));
    AgentTotals totals{};
    QueryRows rows = this->rows();
    bool any = false;
    while (rows.next()) {
        const QSqlRecord &row = rows.current();
        if (!any)
            firstRow = row;
        any = true;
        if (const SummaryKindInfo *kind = SummaryKindInfo::ofTipo(row.value(0).toString())) {
            SummaryTotals &sums = totals[int(kind->kind)];
            sums.taxable += currency.converted(row.value(QStringLiteral("Imponibile")).toDouble());
            sums.total += currency.converted(row.value(QStringLiteral("Totale")).toDouble());
        }
    }
    const auto text = [&currency](double sum) { return Amounts::plainText(Amounts::round(sum, currency.decimals)); };
    for (int i = 0; i < kSummaryKinds; ++i) {
        const QString caption = SummaryKindInfo::at(i).caption;
        report.defineVariable(QStringLiteral("RIEPILOGO.Imponibile ") + caption, text(totals[i].taxable));
        report.defineVariable(QStringLiteral("RIEPILOGO.Totale ") + caption, text(totals[i].total));
    }
    report.defineVariable(QStringLiteral("RIEPILOGO.Fatturato Imponibile"), text(netTaxable(totals)));
    report.defineVariable(QStringLiteral("RIEPILOGO.Fatturato Totale"), text(netTotal(totals)));
    return any;
}

// The definitions before the job: the agent's record, the summary's
// variables and the first row's fields. False, after saying why, when there
// is no row or the database failed.
bool AgentSummaryReport::declare(const AgentSummaryPrint &summary, std::optional<ui::WaitCursor> &wait)
{
    ReportEngine &report = engine();
    report.clearVariables();
    report.clearFields();
    try {
        const auto agent =
            Sql::records(m_base.database(), QStringLiteral("SELECT * FROM data.Agenti WHERE id = ?"), {summary.agentId});
        m_base.prepareReport(report);
        if (!agent.isEmpty())
            m_base.declareReportVariables(QStringLiteral("Agenti"), agent.first(), report);
        QSqlRecord firstRow;
        if (!defineVariables(summary, firstRow)) {
            wait.reset();
            ui::showMessage(QStringLiteral("Nessun Documento da Stampare"), m_base.values().appTitle,
                            ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, m_window);
            return false;
        }
        declareLine(firstRow, false);
        return true;
    } catch (const Error &error) {
        wait.reset();
        failed(error.shown());
        return false;
    }
}

void AgentSummaryReport::print(int mode, bool chooseProject, const AgentSummaryPrint &summary)
{
    // A choice given up prints nothing, and so does a currency the print
    // could not read back, with a message.
    try {
        if (!m_base.choosePrintCurrency(m_window))
            return;
    } catch (const Error &error) {
        failed(error.shown());
        return;
    }
    QCoreApplication::processEvents();
    std::optional<ui::WaitCursor> wait(std::in_place);
    if (!declare(summary, wait))
        return;
    ReportRun run(engine(), m_window, wait);
    QString project = projectFile();
    if (chooseProject && !run.chooseProject(project))
        return;
    try {
        QueryRows lines = rows();
        run.print(project, mode, QStringLiteral("Stampa Fattura"), lines,
                  [&](const QSqlRecord &row) { return declareLine(row, true); });
    } catch (const Error &error) {
        wait.reset();
        failed(error.shown());
    }
}

void AgentSummaryReport::design(const AgentSummaryPrint &summary)
{
    // The designer shows the euro, whatever currency was chosen last.
    const PrintCurrency euro = PrintCurrency::euro();
    m_base.setLookupResult(1, euro.name);
    m_base.setLookupResult(2, euro.lookupText());
    m_base.setLookupResult(3, QString());
    std::optional<ui::WaitCursor> wait(std::in_place);
    if (!declare(summary, wait))
        return;
    QString project = projectFile();
    if (!ReportRun(engine(), m_window, wait).chooseProject(project))
        return;
    wait.reset();
    engine().openDesigner(m_window, QStringLiteral("Modifica Stampa"), project);
}

void AgentSummaryReport::failed(const QString &text)
{
    ui::showMessage(text, m_base.values().appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                    m_window);
}

} // namespace amb::stats
