/*
 * Builds and runs the print of the editor's working copy through one report engine, created on
 * first use. printMenu checks that the document is stored and not being edited, asks for
 * confirmation, and hands over to printDocument or designLayout, then returns the rows page to the
 * first row. Both paths clear the engine's variables and fields before defining new ones. They
 * define the header variables (the header joined with its related tables, the totals in the chosen
 * currency, the party and the due dates), the fields of one sample row, and the totals the kind's
 * behaviour supplies. printDocument then starts a job, feeds every stored row as table fields and
 * finishes the table. A DbError, or an Error from the currency choice, is shown as a critical
 * message instead of propagating.
 */
#include "DocumentPrint.h"

#include "Amounts.h"
#include "Database.h"
#include "DocumentModel.h"
#include "KindBehaviour.h"
#include "PartHost.h"
#include "ReportEngine.h"
#include "SqlLists.h"
#include "WaitCursor.h"
#include "WorkingCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSqlField>

namespace amb::invoicing {

namespace {

using report::ReportEngine;

// How each table a header may be joined with hangs on the header.
struct HeaderJoin
{
    // The table's name as a kind profile lists it in headerQueryJoins; joinOf compares it without
    // regard to case.
    const char *table;
    // The header's column holding the joined row's key, used as H.<headerColumn> in the ON clause.
    const char *headerColumn;
    // The joined table's column matched against headerColumn.
    const char *key;
};

// The only joins a kind may ask for. A profile name missing from this list is skipped by
// defineHeaderVariables, so that join and its variables are simply absent.
const HeaderJoin kHeaderJoins[] = {
    {"CausaliDoc", "idCausaleDoc", "Codice"}, {"Clienti", "idCliente", "id"},       {"Fornitori", "idFornitore", "id"},
    {"ModPag", "idModPag", "Codice"},         {"TipoPag", "idPagamento", "Codice"}, {"Agenti", "idAgente", "id"},
};

// Linear scan that returns a pointer into the static table, valid for the whole program, or null
// when the name is not listed; for example "clienti" finds the Clienti entry.
const HeaderJoin *joinOf(const QString &table)
{
    for (const HeaderJoin &join : kHeaderJoins) {
        if (table.compare(QLatin1String(join.table), Qt::CaseInsensitive) == 0)
            return &join;
    }
    return nullptr;
}

// A record of the row without the working copy's own row key.
QSqlRecord withoutRowKey(QSqlRecord record)
{
    // The record is taken by value, so the caller's row keeps its key; a record without WcRowId
    // comes back unchanged.
    const int key = record.indexOf(QStringLiteral("WcRowId"));
    if (key >= 0)
        record.remove(key);
    return record;
}

} // namespace

// --- values -------------------------------------------------------------------------------

QString PrintValues::stored(const QVariant &value)
{
    // A missing or Null amount becomes "0" rather than empty text, so a layout is handed a number
    // text.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("0");
    return Amounts::plainText(value.toDouble());
}

// --- the print ------------------------------------------------------------------------------

DocumentPrint::DocumentPrint(PartHost &host)
    : EditorPart(host)
{
}

// Defaulted here, where ReportEngine is a complete type, because unique_ptr needs the full type to
// delete the engine.
DocumentPrint::~DocumentPrint() = default;

// The engine is built on the "report" folder under the program folder, or on an empty folder text
// when there is no base. Later calls reuse it, so definitions stay in place until they are
// cleared.
ReportEngine &DocumentPrint::engine()
{
    if (!m_engine) {
        IBase *base = m_host.base();
        const QString folder = base ? QDir(base->values().programFolder).filePath(QStringLiteral("report")) : QString();
        m_engine = std::make_unique<ReportEngine>(folder);
    }
    return *m_engine;
}

// Goes through text(), so a field the model lacks throws UnknownFieldError instead of printing as
// empty.
QString DocumentPrint::boxText(const QString &name) const
{
    return m_host.model().text(name);
}

// Qualifies a report name with the kind's prefix: prefix "X" and part "Testata.Totale" give
// "X.Testata.Totale".
QString DocumentPrint::name(const QString &part) const
{
    return m_host.profile().reportPrefix + QLatin1Char('.') + part;
}

// The message box carries the program's title, or no title when there is no base.
void DocumentPrint::failed(const QString &message)
{
    IBase *base = m_host.base();
    ui::showMessage(message, base ? base->values().appTitle : QString(), ui::Icon::Critical, ui::Button::Ok,
                    ui::Button::NoButton, m_host.dialogParent());
}

// Returns silently when there is no base, the entry has no key, the working copy has no header, or
// the header is in an edit mode. The project is set before the question, so it stays changed even
// when the user answers no.
void DocumentPrint::printMenu(const PrintMenuEntry &entry)
{
    IBase *base = m_host.base();
    WorkingCopy &copy = m_host.workingCopy();
    if (!base || entry.key.isEmpty() || !copy.hasHeader() || copy.headerMode() != WorkingCopy::EditMode::None)
        return;
    setReportProject(entry.project);
    if (!ui::askYesNo(entry.confirmation, base->values().appTitle, ui::Icon::None, ui::Button::Yes,
                      m_host.dialogParent()))
        return;
    // A preview asks for the set-up first; a direct print goes to the printer without it.
    switch (entry.action) {
    case PrintMenuEntry::Action::Preview:
        printDocument(ReportEngine::ToPreview, true);
        break;
    case PrintMenuEntry::Action::Print:
        printDocument(ReportEngine::ToPrinter, false);
        break;
    case PrintMenuEntry::Action::Layout:
        designLayout();
        break;
    }
    // Reached after any of the three actions returns, whatever its outcome.
    showRow(0);
}

void DocumentPrint::showRow(int row)
{
    // The rows page follows, and with it the row's item code.
    m_host.workingCopy().setCurrentRow(row);
    // The row is made current before the working copy is shown and the row type is shown after it,
    // so the page shows the chosen row's values.
    m_host.showWorkingCopy();
    m_host.behaviour().rows().showRowType();
}

// Nothing happens without a base or when the currency choice yields nothing; an Error thrown by
// that choice is shown and ends the print.
void DocumentPrint::printDocument(int mode, bool askSetup)
{
    IBase *base = m_host.base();
    if (!base)
        return;
    std::optional<PrintCurrency> chosen;
    try {
        chosen = base->choosePrintCurrency(m_host.dialogParent());
    } catch (const Error &error) {
        failed(error.shown());
        return;
    }
    if (!chosen)
        return;
    const PrintCurrency &currency = *chosen;
    // Handles the events the closed currency dialog left behind before the wait cursor appears.
    QCoreApplication::processEvents();
    ui::WaitCursor wait;
    ReportEngine &report = engine();
    WorkingCopy &copy = m_host.workingCopy();
    // A copy, because setUp may replace it when the kind chooses the project file; the job, the
    // preview and deletePreview then use the chosen file.
    QString project = reportProject();
    const QString rowsTable = m_host.profile().rowsTable;
    try {
        // The engine is reused from print to print, so the previous print's definitions are
        // dropped first.
        report.clearVariables();
        report.clearFields();
        defineHeaderVariables(currency);
        // A document without rows prints its header and totals.
        if (copy.rowCount() > 0) {
            // The current row defines the row fields once before the job starts. Scaled formats
            // every amount, the unit price included, in the print currency.
            defineRowFields(copy.row(), currency, RowAmounts::Scaled);
            base->declareReportFields(rowsTable, withoutRowKey(copy.row()), report, false);
            defineItemCode(boxText(m_tArt));
        }
        defineTotals(currency);

        // Cancelling the set-up returns before any job has started, so there is no job to end.
        if (askSetup && setUp(project) == ReportEngine::Cancelled)
            return;
        if (report.startJob(project, mode, QStringLiteral("Stampa Fattura"), m_host.dialogParent()) !=
            ReportEngine::Ok)
            return; // the engine has said why
        report::JobEnd guard(report);
        if (report.printOptionsDialog(m_host.dialogParent(), QStringLiteral("Configurazione Stampante")) ==
            ReportEngine::Cancelled) {
            report.endJob();
            return;
        }
        report.printPage();
        // The rows print from the working copy as it is stored: the rows
        // page (its fields and its grid) is left alone until the print is
        // over, so that the print is linear in the rows. An item's code is
        // read once for all the rows that name it.
        QHash<QString, QString> itemCodes;
        const RowsPart &rowsPart = m_host.behaviour().rows();
        // The cache key is the trimmed, upper-cased row type plus the item id: " a " with id 12
        // gives "A:12". A later row with the same pair reuses the code found for the first.
        for (const QSqlRecord &row : copy.rows()) {
            const QString item = row.value(QStringLiteral("TipoRiga")).toString().trimmed().toUpper() +
                                 QLatin1Char(':') + row.value(QStringLiteral("idArticolo")).toString();
            auto code = itemCodes.constFind(item);
            if (code == itemCodes.constEnd())
                code = itemCodes.insert(item, rowsPart.storedItemCode(row));
            // ExactEuroPrice keeps every decimal of the unit price only when the print currency is
            // euro; the other amounts always follow the currency.
            defineRowFields(row, currency, RowAmounts::ExactEuroPrice);
            defineItemCode(*code);
            base->declareReportFields(rowsTable, withoutRowKey(row), report, true);
        }
        // finishTable is called again for as long as it answers CallAgain; Cancelled then ends the
        // job with no preview.
        int finished = report.finishTable();
        while (finished == ReportEngine::CallAgain)
            finished = report.finishTable();
        if (finished == ReportEngine::Cancelled) {
            // Aborted by the user: nothing is shown.
            report.endJob();
            return;
        }
        report.endJob();
    } catch (const DbError &error) {
        wait.release();
        failed(error.shown());
        return;
    }
    // The cursor is released before the preview window opens, and the preview is deleted once
    // showPreview returns.
    wait.release();
    if (mode == ReportEngine::ToPreview) {
        report.showPreview(project, m_host.dialogParent());
        report.deletePreview(project);
    }
}

// Returns the engine's answer, which callers compare with Cancelled; project is passed by
// reference so that a chosen file replaces it.
int DocumentPrint::setUp(QString &project)
{
    // The kind either chooses the project file (which may change it) or
    // the printer the project prints on.
    if (m_host.profile().features.printChoosesProject)
        return engine().selectProject(m_host.dialogParent(), project);
    return engine().printerSetup(m_host.dialogParent(), project);
}

// Feeds the designer the same kinds of definitions as a print, but in euro and with stored values.
// Three lookup results are set to the euro's name, its lookup text and an empty text before
// anything is defined.
void DocumentPrint::designLayout()
{
    IBase *base = m_host.base();
    if (!base)
        return;
    // The designer shows the stored euro amounts.
    const PrintCurrency euro = PrintCurrency::euro();
    base->setLookupResult(1, euro.name);
    base->setLookupResult(2, euro.lookupText());
    base->setLookupResult(3, QString());
    ui::WaitCursor wait;
    ReportEngine &report = engine();
    WorkingCopy &copy = m_host.workingCopy();
    QString project = reportProject();
    int setup = ReportEngine::Ok;
    try {
        report.clearVariables();
        report.clearFields();
        defineHeaderVariables(euro);
        m_host.behaviour().rows().showRowType();
        if (copy.rowCount() > 0) {
            // Stored hands every row amount, the unit price included, with all its decimals, and
            // "0" when it is missing.
            defineRowFields(copy.row(), euro, RowAmounts::Stored);
            base->declareReportFields(m_host.profile().rowsTable, withoutRowKey(copy.row()), report, false);
            defineItemCode(boxText(m_tArt));
        }
        m_host.behaviour().rows().showRowType();
        defineTotals(euro);
        setup = setUp(project);
    } catch (const DbError &error) {
        wait.release();
        failed(error.shown());
        return;
    }
    wait.release();
    // Reached only when no DbError occurred; the designer opens unless the set-up was cancelled.
    if (setup != ReportEngine::Cancelled)
        report.openDesigner(m_host.dialogParent(), QStringLiteral("Modifica Stampa"), project);
}

void DocumentPrint::defineHeaderVariables(const PrintCurrency &currency)
{
    IBase *base = m_host.base();
    const KindProfile &profile = m_host.profile();
    ReportEngine &report = engine();
    const QSqlDatabase database = base->database();
    base->prepareReport(report);

    // The header joined with its causal, counterparty, payment and agent;
    // each table's columns are declared under the table's name.
    QStringList tables{profile.headerTable};
    // Each listed join gets the alias J plus its position in the profile list, so aliases stay
    // unique even when a name is skipped. With Clienti listed first this gives "SELECT H.*, J0.*
    // FROM <header> AS H LEFT JOIN <Clienti> AS J0 ON H.idCliente = J0.id". The LEFT JOIN keeps
    // the header when no joined row exists, and tables records the order of the column groups.
    QString sql = QStringLiteral("SELECT H.*");
    QString from = Sql::table(db::Local, profile.headerTable) + QStringLiteral(" AS H");
    for (int i = 0; i < profile.headerQueryJoins.size(); ++i) {
        const HeaderJoin *join = joinOf(profile.headerQueryJoins.at(i));
        if (!join)
            continue;
        const QString alias = QStringLiteral("J%1").arg(i);
        tables << QString::fromLatin1(join->table);
        sql += QStringLiteral(", %1.*").arg(alias);
        from += QStringLiteral(" LEFT JOIN %1 AS %2 ON H.%3 = %2.%4")
                    .arg(Sql::table(db::Data, QString::fromLatin1(join->table)), alias,
                         QString::fromLatin1(join->headerColumn), QString::fromLatin1(join->key));
    }
    // Only the first row is read; when there is none, no table variables are declared.
    const auto records = Sql::records(database, sql + QStringLiteral(" FROM ") + from + QStringLiteral(" LIMIT 1"));
    if (!records.isEmpty()) {
        const QSqlRecord &joined = records.first();
        // The joined record is split back into tables by counting each table's columns in order. A
        // 30-column header followed by a 10-column Clienti gives fields 0-29 to the header and
        // fields 30-39 to Clienti. The field < count check stops at the record's end.
        int field = 0;
        for (const QString &table : tables) {
            const qsizetype count =
                SqlLists::columns(database, table == profile.headerTable ? db::Local : db::Data, table).size();
            QSqlRecord part;
            for (qsizetype i = 0; i < count && field < joined.count(); ++i)
                part.append(joined.field(field++));
            base->declareReportVariables(table, part, report);
        }
    }

    const QSqlRecord &header = m_host.workingCopy().header();
    const QStringList &totals = profile.euroTotals;
    // totals.value(i) gives an empty name when the profile lists fewer than three totals, and
    // header.value then returns an invalid QVariant.
    report.defineVariable(name(QStringLiteral("Testata.Valuta")), currency.name);
    // The layouts show every amount with the print currency's decimals.
    report.defineVariable(name(QStringLiteral("Testata.Decimali")), QString::number(currency.decimals));
    report.defineVariable(name(QStringLiteral("Testata.Imponibile")),
                          currency.amountText(header.value(totals.value(0))));
    report.defineVariable(name(QStringLiteral("Testata.Imposta")),
                          currency.amountText(header.value(totals.value(1))));
    report.defineVariable(name(QStringLiteral("Testata.Totale")),
                          currency.amountText(header.value(totals.value(2))));
    // textIfAny gives empty descriptions for kinds without the transport page instead of throwing.
    report.defineVariable(name(QStringLiteral("Testata.Descrizione Vettore 1")), m_host.model().textIfAny(m_tDescVett1));
    report.defineVariable(name(QStringLiteral("Testata.Descrizione Vettore 2")), m_host.model().textIfAny(m_tDescVett2));

    // The party id box is read as a whole number; text that is not one gives 0.
    base->declarePartyVariables(profile.partyKind, boxText(m_partyId).trimmed().toLongLong(), report);
    if (!profile.printKindCode.isEmpty()) {
        base->declareDueDateVariables(profile.printKindCode, boxText(m_TDataReg),
                                      boxText(m_tNumInt).trimmed().toLongLong(), currency, report);
    }
}

// Scaled formats every amount in the currency. ExactEuroPrice does the same except for the unit
// price, which keeps all its decimals in euro. Stored hands every amount as stored.
void DocumentPrint::defineRowFields(const QSqlRecord &row, const PrintCurrency &currency, RowAmounts amounts)
{
    ReportEngine &report = engine();
    const auto value = [&](const char *column) {
        const QVariant stored = row.value(QString::fromLatin1(column));
        return amounts == RowAmounts::Stored ? PrintValues::stored(stored) : currency.amountText(stored);
    };
    // In euro the unit price goes with every decimal it has.
    const bool exactPrice = amounts == RowAmounts::Stored ||
                            (amounts == RowAmounts::ExactEuroPrice && currency.isEuro());
    report.defineField(name(QStringLiteral("Dettaglio.Prezzo Unitario")),
                       exactPrice ? PrintValues::stored(row.value(QStringLiteral("PUnitEuro"))) : value("PUnitEuro"));
    report.defineField(name(QStringLiteral("Dettaglio.Imponibile")), value("ValoreEuro"));
    report.defineField(name(QStringLiteral("Dettaglio.Imposta")), value("ImpostaEuro"));
    report.defineField(name(QStringLiteral("Dettaglio.Totale")), value("TotRigaEuro"));
    if (m_host.profile().features.rowDiscountTotalField)
        report.defineField(name(QStringLiteral("Dettaglio.Totale Sconto Riga")), value("TotScontiEuro"));
}

void DocumentPrint::defineItemCode(const QString &code)
{
    engine().defineField(name(QStringLiteral("Dettaglio.Codice Riga")), code);
}

// Each variable is a name and value pair, defined in the order the behaviour returns them.
void DocumentPrint::defineTotals(const PrintCurrency &currency)
{
    // The expenses and the VAT summary, in the print currency.
    const QList<ReportVariable> variables = m_host.behaviour().printVariables(currency);
    for (const ReportVariable &variable : variables)
        engine().defineVariable(variable.first, variable.second);
}

} // namespace amb::invoicing
