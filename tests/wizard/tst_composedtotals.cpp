// A composed document stores the totals its own kind makes of it: for every
// (source, target) pair the wizard offers, a source with a row discount, a
// document discount and, where its kind keeps them, expenses is stored as
// its own window stores it, composed with the wizard's composer, then saved
// again unchanged: an invoice or a credit note in its kind's editor, a
// warehouse or orders document totalled as its window's save totals it.
// Its totals, in euro and lire, are the ones it was composed with, and
// the agent summary counts it the same before the save and after.
#include "AgentSummary.h"
#include "Amounts.h"
#include "ArchiveComposer.h"
#include "ServiceFixture.h"
#include "SiblingForms.h"
#include "WizardKinds.h"

using namespace amb;
using namespace amb::invoicing;
using namespace amb::wizard;
using namespace invtest;
using namespace reducedtest;
using namespace servicetest;

namespace {

// The rows of every source: quantity, unit price, row discount and VAT
// code, with a document discount of 5 % on all of them. Rounded row by row,
// by VAT code or as a whole they come a cent apart: 106,85 taxable and
// 21,90 VAT, whose rows' totals add up to 128,74 while the two make 128,75;
// the VAT of each code to the cent adds up to 21,89.
struct SourceRow
{
    QString description;
    QString quantity;
    QString price;
    QString discount;
    QString vat;
};
const QList<SourceRow> kRows = {
    {QStringLiteral("Cavo tripolare"), QStringLiteral("3"), QStringLiteral("14,74"), QStringLiteral("10"),
     QStringLiteral("22")},
    {QStringLiteral("Scatola di derivazione"), QStringLiteral("2"), QStringLiteral("29,27"), QString(),
     QStringLiteral("22")},
    {QStringLiteral("Manuale d'uso"), QStringLiteral("1"), QStringLiteral("14,14"), QString(), QStringLiteral("10")},
};
const QString kDocumentDiscount = QStringLiteral("5");
constexpr int kSourceNumInt = 900;
constexpr qint64 kCustomer = 1; // C001, of agent AG01
constexpr qint64 kAgent = 1;

double number(const QString &text)
{
    return Amounts::parse(text).value_or(0.0);
}

// A header's totals, one a line: "Impon 106,85 (lire 206890)"; "-" for an
// empty one.
using Totals = QStringList;

} // namespace

class TestComposedTotals : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;

    IBase &base() { return *m_demo.base; }
    QSqlDatabase database() { return m_demo.base->database(); }

    QStringList columnsOf(const QString &table)
    {
        QStringList names;
        for (const QSqlRecord &row : Sql::records(
                 database(), QStringLiteral("SELECT name FROM pragma_table_info(?, 'data') ORDER BY cid"), {table}))
            names << row.value(0).toString();
        return names;
    }

    void insert(const QString &table, const QVariantMap &values)
    {
        QStringList names;
        QVariantList bound;
        for (const QString &column : columnsOf(table)) {
            if (!values.contains(column))
                continue;
            names << column;
            bound << values.value(column);
        }
        Sql::exec(database(),
                  QStringLiteral("INSERT INTO data.%1 (%2) VALUES (%3)")
                      .arg(table, names.join(QStringLiteral(", ")),
                           QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                  bound);
    }

    // A warehouse or orders document as its window saves it: each row
    // priced with the header's document discount, the header totalled.
    void storeSibling(const SourceKind &kind)
    {
        const QString dataReg = iso(2, 1);
        QVariantMap header{{QStringLiteral("DataReg"), dataReg},
                           {QStringLiteral("NumInt"), kSourceNumInt},
                           {QStringLiteral("Numero"), kSourceNumInt},
                           {QStringLiteral("idCausaleDoc"), QStringLiteral("VEN")},
                           {QStringLiteral("idEsercizio"), yearText()},
                           {QStringLiteral("idCliente"), kCustomer},
                           {QStringLiteral("DSCli"), QStringLiteral("Elettroimpianti Brambilla S.n.c.")},
                           {QStringLiteral("idPagamento"), QStringLiteral("RB")},
                           {QStringLiteral("idModPag"), QStringLiteral("30DF")},
                           {QStringLiteral("idAgente"), kAgent},
                           {QStringLiteral("PercSconto"), number(kDocumentDiscount)}};
        const QStringList headerColumns = columnsOf(kind.headerTable);
        const QStringList rowColumns = columnsOf(kind.rowsTable);
        const double discount =
            headerColumns.contains(QStringLiteral("PercSconto")) ? number(kDocumentDiscount) : 0.0;
        QList<QVariantMap> rows;
        for (const SourceRow &source : kRows) {
            QVariantMap row{{QStringLiteral("DataReg"), dataReg},
                            {QStringLiteral("NumInt"), kSourceNumInt},
                            {QStringLiteral("Riga"), int(rows.size() + 1)},
                            {QStringLiteral("TipoRiga"), QStringLiteral("N")},
                            {QStringLiteral("Descrizione"), source.description},
                            {QStringLiteral("Quantita"), number(source.quantity)},
                            {QStringLiteral("PUnitEuro"), number(source.price)},
                            {QStringLiteral("Sconto"), number(source.discount)},
                            {QStringLiteral("CdIva"), source.vat}};
            // Only the columns its table has (a return note's rows have no
            // VAT code and no discount).
            for (auto it = row.begin(); it != row.end();)
                it = rowColumns.contains(it.key()) ? std::next(it) : row.erase(it);
            siblings::DocumentAmounts::computeRow(base(), rowColumns, row, discount);
            rows << row;
        }
        siblings::DocumentAmounts::computeTotals(base(), headerColumns, header, rows);
        insert(kind.headerTable, header);
        for (const QVariantMap &row : std::as_const(rows))
            insert(kind.rowsTable, row);
    }

    // A sales invoice as its editor saves it, with the rows above and two
    // expenses: 20 of transport at 22 % and 5,70 of packing at 10 %.
    void storeInvoice()
    {
        auto c = makeController(&base(), DocumentKinds::of("FATVE"));
        newDocument(*c, QStringLiteral("T%1").arg(kSourceNumInt), QStringLiteral("C001"), QString(), shown(2, 1));
        c->model().setText(QStringLiteral("tSconto"), kDocumentDiscount);
        c->fieldEvent(QStringLiteral("tSconto"), DocumentController::FieldEvent::Left);
        for (const SourceRow &source : kRows) {
            ServiceRow row;
            row.type = QStringLiteral("N");
            row.code = source.description;
            row.quantity = source.quantity;
            row.price = source.price;
            if (!source.discount.isEmpty())
                row.discount = source.discount;
            row.vat = source.vat;
            addRow(*c, row);
        }
        setExpense(*c, 1, QStringLiteral("Trasporto"), QStringLiteral("20"), QStringLiteral("22"), false);
        setExpense(*c, 2, QStringLiteral("Imballo"), QStringLiteral("5,7"), QStringLiteral("10"), false);
        save(*c);
    }

    // The source of `kind`, dated 1 February; its date and internal number.
    QPair<QDate, qint32> storeSource(const SourceKind &kind)
    {
        if (kind.headerTable == DocumentKinds::of("FATVE").headerTable()) {
            storeInvoice();
            return {QDate(year(), 2, 1),
                    value(base(), QStringLiteral("SELECT NumInt FROM data.FATVETes WHERE Numero = ?"),
                          {QStringLiteral("T%1").arg(kSourceNumInt)})
                        .toInt()};
        }
        storeSibling(kind);
        return {QDate(year(), 2, 1), kSourceNumInt};
    }

    // Composes the target from a new source; the new document's number.
    qint32 compose(const SourceKind &source, const TargetKind &target)
    {
        const auto [dataReg, numInt] = storeSource(source);
        CompositionRequest request;
        request.source = &source;
        request.target = &target;
        request.sourceText = source.text;
        request.targetText = target.text;
        request.sourceDataReg = dataReg;
        request.sourceNumInt = numInt;
        request.sourceNumero = QString::number(numInt);
        if (target.supplierFields) {
            request.supplierId = 1;
            request.supplierCode = QStringLiteral("F001");
        }
        const CompositionResult result = DocumentComposer::create(base())->compose(request);
        if (result.status != CompositionResult::Status::Composed)
            return 0;
        return result.text.section(QLatin1Char(' '), -1).toInt();
    }

    QSqlRecord header(const TargetKind &target, qint32 number)
    {
        return Sql::records(
                   database(),
                   QStringLiteral("SELECT * FROM data.%1 WHERE DataReg = ? AND NumInt = ?").arg(target.headerTable),
                   {today(), number})
            .value(0);
    }

    static QString today() { return iso(2, 2); }

    Totals totals(const TargetKind &target, qint32 number)
    {
        const QSqlRecord stored = header(target, number);
        Totals lines;
        for (const QString &part : std::as_const(target.totals)) {
            const auto text = [&stored](const QString &column) {
                const QVariant value = stored.value(column);
                return value.isNull() ? QStringLiteral("-") : Amounts::plainText(value.toDouble());
            };
            lines << QStringLiteral("%1 %2 (lire %3)")
                         .arg(part, text(target.euroTotal(part)), text(target.lireTotal(part)));
        }
        return lines;
    }

    // The invoicing kind whose tables the target writes; none for the
    // warehouse's and orders' documents.
    static const DocumentKind *invoicingKind(const TargetKind &target)
    {
        for (const DocumentKind *kind : DocumentKinds::all()) {
            if (kind->headerTable() == target.headerTable)
                return kind;
        }
        return nullptr;
    }

    // Opens the document in its kind's editor, Modifica, Salva.
    void saveInEditor(const DocumentKind &kind, qint32 number)
    {
        auto c = makeController(&base(), kind);
        QVERIFY(show(*c, QString::number(number)));
        QVERIFY(c->runCommand(QStringLiteral("BModifica")).done);
        save(*c);
    }

    // The totals the warehouse window's save writes on the document's header.
    void saveAsTheWindowTotals(const TargetKind &target, qint32 number)
    {
        QVariantMap values;
        const QSqlRecord stored = header(target, number);
        for (int i = 0; i < stored.count(); ++i)
            values.insert(stored.fieldName(i), stored.value(i));
        QList<QVariantMap> rows;
        for (const QSqlRecord &record :
             Sql::records(database(), QStringLiteral("SELECT * FROM data.%1 WHERE DataReg = ? AND NumInt = ?")
                                          .arg(target.rowsTable),
                          {today(), number})) {
            QVariantMap row;
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i), record.value(i));
            rows << row;
        }
        const QStringList columns = columnsOf(target.headerTable);
        siblings::DocumentAmounts::computeTotals(base(), columns, values, rows);
        QStringList assignments;
        QVariantList bound;
        for (const QString &column : columns) {
            for (const QString &part : std::as_const(target.totals)) {
                if (column.compare(target.euroTotal(part), Qt::CaseInsensitive) == 0
                    || column.compare(target.lireTotal(part), Qt::CaseInsensitive) == 0) {
                    assignments << column + QStringLiteral(" = ?");
                    bound << values.value(column);
                }
            }
        }
        Sql::exec(database(),
                  QStringLiteral("UPDATE data.%1 SET %2 WHERE DataReg = ? AND NumInt = ?")
                      .arg(target.headerTable, assignments.join(QStringLiteral(", "))),
                  bound << today() << number);
    }

    // The agent summary of the composition's day: each kind's euro sums.
    QStringList agentSummary()
    {
        stats::AgentSummaryCriteria criteria;
        criteria.agentId = kAgent;
        criteria.from = criteria.to = QDate(year(), 2, 2);
        const stats::AgentSummaryResult run = stats::AgentSummary(database()).run(criteria);
        QStringList lines;
        for (const stats::SummaryTotals &sums : run.totals)
            lines << QStringLiteral("%1 / %2 / %3")
                         .arg(Amounts::plainText(sums.taxable), Amounts::plainText(sums.tax),
                              Amounts::plainText(sums.total));
        return lines;
    }

private Q_SLOTS:
    void init() { m_demo.start(2, 2); }
    void cleanup() { m_demo.stop(); }

    void savedAgainUnchanged_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        for (const TargetKind &target : WizardKinds::targets()) {
            for (int source : target.sources) {
                QTest::addRow("%s -> %s", qPrintable(WizardKinds::source(source)->text), qPrintable(target.text))
                    << source << target.code;
            }
        }
    }

    void savedAgainUnchanged()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        const TargetKind &targetKind = *WizardKinds::target(target);
        const qint32 number = compose(*WizardKinds::source(source), targetKind);
        QVERIFY(number > 0);
        const Totals composed = totals(targetKind, number);
        const QStringList summary = agentSummary();

        if (const DocumentKind *kind = invoicingKind(targetKind))
            saveInEditor(*kind, number);
        else
            saveAsTheWindowTotals(targetKind, number);
        if (QTest::currentTestFailed())
            return;

        const Totals saved = totals(targetKind, number);
        QVERIFY2(saved == composed, qPrintable(QStringLiteral("composed %1, saved again %2")
                                                   .arg(composed.join(QStringLiteral("; ")),
                                                        saved.join(QStringLiteral("; ")))));
        QCOMPARE(agentSummary(), summary);
    }
};

QTEST_MAIN(TestComposedTotals)
#include "tst_composedtotals.moc"
