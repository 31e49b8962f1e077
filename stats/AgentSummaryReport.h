#pragma once

#include "IBase.h"
#include "PrintCurrency.h"
#include "ReportRun.h"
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

// What the agent summary window hands its report when it prints: the agent
// and the period of the last run (whose rows the work table holds), and the
// percentage and the two commissions as the window shows them now, in euro.
struct AgentSummaryPrint
{
    qint64 agentId = 0;
    QDate from;
    QDate to;
    QString percentage;
    QString commissionOnTaxable;
    QString commissionOnTotal;
};

// The agent summary report RIEPAGE.lst: the rows of the work table
// RiepAgente joined with the customers, credit notes first, then service
// and sales invoices, each kind by date and customer code; printed,
// previewed or written as PDF in the print currency the user chooses, or
// laid out in the designer (in euro).
//
// Variables: the agent's record ("Agenti.Codice", ...), the company's
// ("Azienda...."), "RIEPILOGO.Valuta", "RIEPILOGO.Provvigioni su
// Imponibile", "RIEPILOGO.Provvigioni su Totale" (the window's euro
// commissions, converted into the print currency),
// "RIEPILOGO.Percentuale Provvigione Agente", and for the layout
// "RIEPILOGO.Periodo", "RIEPILOGO.Decimali" (the print currency's
// decimals) and the turnover of the printed rows in the print currency:
// "RIEPILOGO.Imponibile <kind>" and "RIEPILOGO.Totale <kind>" for each kind
// ("Fatture di Vendita", "Fatture di Servizi", "Note di Credito"), the sums
// of the kind's lines as they print, and "RIEPILOGO.Fatturato Imponibile"
// and "RIEPILOGO.Fatturato Totale" (net of credit notes) made of them.
//
// Fields of each line: the row's columns ("RiepAgente.DataReg", ...), the
// customer's "Clienti.Codice" and "Clienti.Denominazione", its amounts in the
// print currency "DOCUMENTI.Imponibile", "DOCUMENTI.Imposta",
// "DOCUMENTI.Totale", and "DOCUMENTI.Tipo Documento" ("Fattura di Vendita",
// "Fattura di Servizi", "Nota di Credito").
class AgentSummaryReport
{
public:
    static const QString &projectFile();

    AgentSummaryReport(IBase &base, QWidget *window);
    ~AgentSummaryReport();
    AgentSummaryReport(const AgentSummaryReport &) = delete;
    AgentSummaryReport &operator=(const AgentSummaryReport &) = delete;

    report::ReportEngine &engine();

    // Prints (256), previews (512) or writes a PDF (1024) after the print
    // currency's choice; with chooseProject the user may first pick another
    // project.
    void print(int mode, bool chooseProject, const AgentSummaryPrint &summary);
    // Opens the layout designer on the project (after the project choice),
    // with every amount in euro.
    void design(const AgentSummaryPrint &summary);

    // The rows of the report, in report order, read one at a time: each
    // record holds the work table's columns, then the customer's code and
    // name.
    QueryRows rows() const;

private:
    bool declare(const AgentSummaryPrint &summary, std::optional<ui::WaitCursor> &wait);
    // Defines the variables; the turnover is added up over the rows, read
    // once to their end, the first of which comes back. False when there is
    // no row.
    bool defineVariables(const AgentSummaryPrint &summary, QSqlRecord &firstRow);
    int declareLine(const QSqlRecord &row, bool print);
    QString commission(const QString &euroText) const;
    PrintCurrency currency() const;
    void failed(const QString &text);

    IBase &m_base;
    QWidget *m_window;
    std::unique_ptr<report::ReportEngine> m_engine;
};

} // namespace amb::stats
