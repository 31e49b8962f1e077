// A composed document is what its own window makes of it: for every
// (source, target) pair the wizard offers, a source with a row discount, a
// document discount and, where its kind keeps them, expenses is stored as
// its own window stores it and composed with the wizard's composer. Its
// totals are those its kind's rule makes of its rows; saved again unchanged
// in its own window (an invoice or a credit note in its kind's editor, a
// warehouse or orders document in its record window) it keeps every figure
// of its header and rows, and the agent summary counts it the same; with
// one row's quantity changed there, that row keeps its discount. The
// warehouse movement written with a discounted document keeps its figures
// in the movements window; a credit note credits its invoice's expenses;
// one from a return note is priced as its editor prices it.
#include "AgentSummary.h"
#include "Amounts.h"
#include "ArchiveComposer.h"
#include "RecordForm.h"
#include "RowArithmetic.h"
#include "ServiceFixture.h"
#include "SiblingForms.h"
#include "WizardKinds.h"

#include <QTableWidget>

using namespace amb;
using namespace amb::invoicing;
using namespace amb::wizard;
using namespace invtest;
using namespace reducedtest;
using namespace servicetest;

namespace {

// The rows of every source: quantity, unit price, row discount and VAT
// code, with a document discount of 5 % on all of them. Rounded row by row,
// by VAT code or as a whole they come a cent apart: 106,64 taxable and
// 21,82 VAT, whose rows' totals add up to 128,47 while the two make 128,46;
// the VAT of each code to the cent adds up to 21,83. As article rows (for a
// movement) they are the demo's articles 1 to 3.
struct SourceRow
{
    QString description;
    QString quantity;
    QString price;
    QString discount;
    QString vat;
    QString article;
};
const QList<SourceRow> kRows = {
    {QStringLiteral("Cavo tripolare"), QStringLiteral("3"), QStringLiteral("14,74"), QStringLiteral("10"),
     QStringLiteral("22"), QStringLiteral("CAV2.5")},
    {QStringLiteral("Scatola di derivazione"), QStringLiteral("2"), QStringLiteral("29,04"), QString(),
     QStringLiteral("22"), QStringLiteral("INT10A")},
    {QStringLiteral("Manuale d'uso"), QStringLiteral("1"), QStringLiteral("14,37"), QString(), QStringLiteral("10"),
     QStringLiteral("PRE16A")},
};
const QString kDocumentDiscount = QStringLiteral("5");
constexpr int kSourceNumInt = 900;
constexpr qint64 kCustomer = 1; // C001, of agent AG01
constexpr qint64 kAgent = 1;
// Row 1 with its quantity changed to 2, as the source's own rule prices it:
// 29,48 less 10 % less 5 % is 25,20 (29,48 with no discount at all).
constexpr int kChangedRow = 1;
const QString kChangedQuantity = QStringLiteral("2");

double number(const QString &text)
{
    return Amounts::parse(text).value_or(0.0);
}

// A stored figure in full, so that one stored unrounded shows: "-" for none.
QString exact(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("-");
    return value.typeId() == QMetaType::QString ? value.toString() : QString::number(value.toDouble(), 'g', 17);
}

// What a document stores of its figures: its header's totals, one a line
// ("TotFATVElEURO 128.47"), and each row's priced columns.
struct Stored
{
    QStringList header;
    QList<QStringList> rows;
    bool operator==(const Stored &other) const = default;
    QString text() const
    {
        QStringList lines = header;
        for (const QStringList &row : rows)
            lines << row.join(QStringLiteral(", "));
        return lines.join(QLatin1Char('\n'));
    }
};

// The columns of a row that its prices and amounts are: those its table has.
const QStringList kPricedColumns = {
    QStringLiteral("Quantita"),   QStringLiteral("PUnitLit"),     QStringLiteral("PUnitEuro"),
    QStringLiteral("Sconto"),     QStringLiteral("TotScontiLit"), QStringLiteral("TotScontiEuro"),
    QStringLiteral("CdIva"),      QStringLiteral("ValoreLit"),    QStringLiteral("ValoreEuro"),
    QStringLiteral("ImpostaLit"), QStringLiteral("ImpostaEuro"),  QStringLiteral("TotRigaLit"),
    QStringLiteral("TotRigaEuro")};

// The euro figures of a header, to the cent (the return note keeps its total only).
using Euro = QList<double>;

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
    // priced with the header's document discount, the header totalled; with
    // `articles` its rows are the demo's articles in the main depot.
    void storeSibling(const SourceKind &kind, bool articles = false)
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
            if (articles) {
                row.insert(QStringLiteral("TipoRiga"), QStringLiteral("A"));
                row.insert(QStringLiteral("idArticolo"), rows.size() + 1);
                row.insert(QStringLiteral("Deposito"), QStringLiteral("DEP"));
            }
            // Only the columns its table has (a return note's rows have no
            // VAT code and no discount).
            for (auto it = row.begin(); it != row.end();)
                it = rowColumns.contains(it.key()) ? std::next(it) : row.erase(it);
            siblings::DocumentAmounts::computeRow(base(), rowColumns, row, discount);
            rows << row;
        }
        siblings::DocumentAmounts::writeHeaderTotals(base(), headerColumns, header, rows);
        insert(kind.headerTable, header);
        for (const QVariantMap &row : std::as_const(rows))
            insert(kind.rowsTable, row);
    }

    // A sales invoice as its editor saves it, with the rows above and two
    // expenses: 20 of transport at 22 % and 5,70 of packing at 10 % or, with
    // `weighted`, spread over the rows' VAT codes. With `causal` its rows
    // are the demo's articles, moved under that causal.
    void storeInvoice(bool weighted = false, const QString &causal = QString())
    {
        auto c = makeController(&base(), DocumentKinds::of("FATVE"));
        newDocument(*c, invoiceNumber(), QStringLiteral("C001"), causal, shown(2, 1));
        c->model().setText(QStringLiteral("tSconto"), kDocumentDiscount);
        c->fieldEvent(QStringLiteral("tSconto"), DocumentController::FieldEvent::Left);
        for (const SourceRow &source : kRows) {
            ServiceRow row;
            row.type = causal.isEmpty() ? QStringLiteral("N") : QStringLiteral("A");
            row.code = causal.isEmpty() ? source.description : source.article;
            row.quantity = source.quantity;
            row.price = source.price;
            if (!source.discount.isEmpty())
                row.discount = source.discount;
            row.vat = source.vat;
            addRow(*c, row);
        }
        setExpense(*c, 1, QStringLiteral("Trasporto"), QStringLiteral("20"), QStringLiteral("22"), false);
        setExpense(*c, 2, QStringLiteral("Imballo"), QStringLiteral("5,7"), weighted ? QString() : QStringLiteral("10"),
                   weighted);
        save(*c);
    }

    static QString invoiceNumber() { return QStringLiteral("T%1").arg(kSourceNumInt); }

    QSqlRecord storedInvoice()
    {
        return Sql::records(database(), QStringLiteral("SELECT * FROM data.FATVETes WHERE Numero = ?"), {invoiceNumber()})
            .value(0);
    }

    // The source of `kind`, dated 1 February; its internal number.
    qint32 storeSource(const SourceKind &kind)
    {
        if (kind.headerTable == DocumentKinds::of("FATVE").headerTable()) {
            storeInvoice();
            return storedInvoice().value(QStringLiteral("NumInt")).toInt();
        }
        storeSibling(kind);
        return kSourceNumInt;
    }

    // Composes the target from the stored source `numInt` of 1 February,
    // with the movement of `causal` when one is given.
    CompositionResult composeFrom(const SourceKind &source, const TargetKind &target, qint32 numInt,
                                  const QString &causal = QString())
    {
        CompositionRequest request;
        request.source = &source;
        request.target = &target;
        request.sourceText = source.text;
        request.targetText = target.text;
        request.sourceDataReg = QDate(year(), 2, 1);
        request.sourceNumInt = numInt;
        request.sourceNumero = QString::number(numInt);
        if (target.supplierFields) {
            request.supplierId = 1;
            request.supplierCode = QStringLiteral("F001");
        }
        if (!causal.isEmpty()) {
            request.movementRequested = true;
            request.movementDate = shown(2, 2);
            request.causalCode = causal;
            request.causalType = QStringLiteral("T");
        }
        return DocumentComposer::create(base())->compose(request);
    }

    // The new document's number; 0 when nothing was composed.
    static qint32 numberOf(const CompositionResult &result)
    {
        if (result.status != CompositionResult::Status::Composed)
            return 0;
        return result.text.section(QLatin1Char(' '), -1).toInt();
    }

    // Composes the target from a new source; the new document's number.
    qint32 compose(const SourceKind &source, const TargetKind &target)
    {
        return numberOf(composeFrom(source, target, storeSource(source)));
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

    QVariantMap key(qint32 number) { return {{QStringLiteral("DataReg"), today()}, {QStringLiteral("NumInt"), number}}; }

    // The figures the document stores, as they are stored.
    Stored stored(const TargetKind &target, qint32 number)
    {
        Stored figures;
        const QSqlRecord head = header(target, number);
        for (const QString &part : std::as_const(target.totals)) {
            for (const QString &column : {target.euroTotal(part), target.lireTotal(part)})
                figures.header << column + QLatin1Char(' ') + exact(head.value(column));
        }
        const QStringList columns = columnsOf(target.rowsTable);
        for (const QSqlRecord &row : Sql::records(
                 database(),
                 QStringLiteral("SELECT * FROM data.%1 WHERE DataReg = ? AND NumInt = ? ORDER BY Riga").arg(target.rowsTable),
                 {today(), number})) {
            QStringList values;
            for (const QString &column : kPricedColumns) {
                if (columns.contains(column, Qt::CaseInsensitive))
                    values << column + QLatin1Char(' ') + exact(row.value(column));
            }
            figures.rows << values;
        }
        return figures;
    }

    // The euro totals of the header, to the cent.
    Euro euro(const TargetKind &target, qint32 number)
    {
        const QSqlRecord head = header(target, number);
        Euro figures;
        for (const QString &part : std::as_const(target.totals))
            figures << Amounts::round(head.value(target.euroTotal(part)).toDouble(), 2);
        return figures;
    }

    // A row's euro amount before VAT (a return note's row: its total) and its total.
    QPair<double, double> rowAmounts(const TargetKind &target, qint32 number, int riga)
    {
        const QSqlRecord row = Sql::records(database(),
                                            QStringLiteral("SELECT * FROM data.%1 WHERE DataReg = ? AND NumInt = ? "
                                                           "AND Riga = ?")
                                                .arg(target.rowsTable),
                                            {today(), number, riga})
                                   .value(0);
        const bool taxable = row.contains(QStringLiteral("ValoreEuro"));
        return {row.value(taxable ? QStringLiteral("ValoreEuro") : QStringLiteral("TotRigaEuro")).toDouble(),
                row.value(QStringLiteral("TotRigaEuro")).toDouble()};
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

    // The document in its kind's editor: Modifica, the quantity of row
    // `riga` changed when one is given (Modifica on the row, the quantity
    // typed and left, Salva on the row), Salva.
    void saveInEditor(const DocumentKind &kind, qint32 number, int riga = 0, const QString &quantity = QString())
    {
        auto c = makeController(&base(), kind);
        QVERIFY(show(*c, QString::number(number)));
        QVERIFY(c->runCommand(QStringLiteral("BModifica")).done);
        if (riga > 0) {
            using E = DocumentController::FieldEvent;
            c->chooseRow(riga - 1);
            QVERIFY(c->runRowCommand(QStringLiteral("BModifica")).done);
            c->fieldEvent(QStringLiteral("tQNT"), E::Entered);
            c->model().setText(QStringLiteral("tQNT"), quantity);
            c->fieldEvent(QStringLiteral("tQNT"), E::Left);
            const Outcome saved = c->runRowCommand(QStringLiteral("BSalva"));
            QVERIFY2(saved.done, qPrintable(c->view().errorText(QStringLiteral("ErrBarRig")) + saved.message));
        }
        save(*c);
    }

    // A record window of the warehouse or orders module on the record
    // `key`: Modifica, the quantity of row `riga` changed in the rows grid
    // when one is given, Salva.
    void saveInWindow(QWidget *window, const QVariantMap &key, int riga = 0, const QString &quantity = QString())
    {
        std::unique_ptr<RecordForm> form(qobject_cast<RecordForm *>(window));
        QVERIFY(form);
        QVERIFY(form->editor().findKey(key));
        form->runCommand(QStringLiteral("BModifica"));
        QVERIFY2(form->editor().isEditing(), qPrintable(form->statusText()));
        if (riga > 0) {
            auto *grid = form->findChild<QTableWidget *>(QStringLiteral("GridRighe"));
            const auto &fields = form->editor().spec().rows->fields;
            for (int c = 0; c < fields.size(); ++c) {
                if (fields[c].column == QLatin1String("Quantita"))
                    grid->item(riga - 1, c)->setText(quantity);
            }
        }
        form->runCommand(QStringLiteral("BSalva"));
        QVERIFY2(!form->editor().isEditing(), qPrintable(form->statusText()));
    }

    // The document saved in its own window, with row `riga`'s quantity
    // changed when one is given.
    void saveInItsWindow(const TargetKind &target, qint32 number, int riga = 0, const QString &quantity = QString())
    {
        if (const DocumentKind *kind = invoicingKind(target)) {
            saveInEditor(*kind, number, riga, quantity);
            return;
        }
        saveInWindow(siblings::SiblingForms::document(
                         &base(), {target.numberingCode, target.kindNumber, target.text, target.text}),
                     key(number), riga, quantity);
    }

    // A warehouse movement's figures: its header's totals and its rows' prices and totals.
    Stored movement(const QSqlRecord &link)
    {
        const QVariantList movementKey{link.value(QStringLiteral("MMDataReg")),
                                       link.value(QStringLiteral("MMidCausaleDoc")),
                                       link.value(QStringLiteral("MMNumInt"))};
        Stored figures;
        const QSqlRecord head = Sql::records(database(),
                                             QStringLiteral("SELECT * FROM data.MovMagaTes WHERE DataReg = ? AND "
                                                            "idCausaleDoc = ? AND NumInt = ?"),
                                             movementKey)
                                    .value(0);
        for (const char *column : {"TotMovEuro", "TotMovLire"})
            figures.header << QString::fromLatin1(column) + QLatin1Char(' ') + exact(head.value(QLatin1String(column)));
        for (const QSqlRecord &row : Sql::records(database(),
                                                  QStringLiteral("SELECT Quantita, PUnitLit, PUnitEuro, TotRigaLit, "
                                                                 "TotRigaEuro FROM data.MovMagaRig WHERE DataReg = ? AND "
                                                                 "idCausaleDoc = ? AND NumInt = ? ORDER BY Riga"),
                                                  movementKey)) {
            QStringList values;
            for (int i = 0; i < row.count(); ++i)
                values << row.fieldName(i) + QLatin1Char(' ') + exact(row.value(i));
            figures.rows << values;
        }
        return figures;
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

    // Every pair: composed, saved unchanged in its own window, then with
    // row 1's quantity changed there.
    void eachPairInItsWindow_data()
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

    void eachPairInItsWindow()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        const SourceKind &sourceKind = *WizardKinds::source(source);
        const TargetKind &targetKind = *WizardKinds::target(target);
        const qint32 numInt = compose(sourceKind, targetKind);
        QVERIFY(numInt > 0);

        // The composed totals, by the target's own rule. The rows are 106,64
        // taxable with their VAT of 21,823 (20,458 at 22 %, 1,365 at 10 %)
        // and totals adding up to 128,47: the invoices group the VAT by code
        // to the cent (21,83; added up in binary their total is not 128,47
        // but a hair above, which the header stores as written, 128,47), the
        // other invoice kinds add the two sums (128,46), the warehouse's and
        // orders' documents their rows' totals (128,47); a return note keeps
        // the taxable amount, without VAT. A credit note credits the
        // invoice's whole total, expenses included; from the return note,
        // whose rows name no item, it takes their own prices without VAT.
        Euro figures;
        if (source == 4)
            figures = {132.34, 26.8, 159.14};
        else if (source == 5)
            figures = {116.67, 0.0, 116.67};
        else if (target == 10)
            figures = {106.64};
        else if (targetKind.totalsRule == TotalsRule::RowsAndExpenses)
            figures = {106.64, 21.83, 128.47};
        else if (targetKind.totalsRule == TotalsRule::TaxablePlusVat)
            figures = {106.64, 21.82, 128.46};
        else
            figures = {106.64, 21.82, 128.47};
        QCOMPARE(euro(targetKind, numInt), figures);

        const Stored composed = stored(targetKind, numInt);
        const QStringList summary = agentSummary();
        saveInItsWindow(targetKind, numInt);
        if (QTest::currentTestFailed())
            return;
        const Stored unchanged = stored(targetKind, numInt);
        QVERIFY2(unchanged == composed,
                 qPrintable(QStringLiteral("composed:\n%1\nsaved again:\n%2").arg(composed.text(), unchanged.text())));
        QCOMPARE(agentSummary(), summary);

        // Row 1 with 2 where it had 3 keeps its discount: its amount is the
        // source's own for 2 (to the cent: quantity x the price net of the
        // discounts); the other rows keep theirs, and the total moves with the row.
        const auto [amountBefore, rowTotalBefore] = rowAmounts(targetKind, numInt, kChangedRow);
        saveInItsWindow(targetKind, numInt, kChangedRow, kChangedQuantity);
        if (QTest::currentTestFailed())
            return;
        const bool discounted = sourceKind.rowsTable != QLatin1String("RESORig");
        const double expected = computeRowAmounts({number(kChangedQuantity), number(kRows[0].price),
                                                   discounted ? number(kRows[0].discount) : 0.0,
                                                   discounted ? number(kDocumentDiscount) : 0.0, std::nullopt})
                                    .taxable;
        const auto [amountAfter, rowTotalAfter] = rowAmounts(targetKind, numInt, kChangedRow);
        QVERIFY2(std::fabs(amountAfter - expected) < 0.0101,
                 qPrintable(QStringLiteral("row 1 of 2: %1 instead of %2 (it was %3 for 3)")
                                .arg(amountAfter)
                                .arg(expected)
                                .arg(amountBefore)));
        QCOMPARE(stored(targetKind, numInt).rows.mid(1), composed.rows.mid(1));
        const double totalBefore = figures.last();
        const double totalAfter = euro(targetKind, numInt).last();
        QVERIFY2(std::fabs((totalAfter - totalBefore) - (rowTotalAfter - rowTotalBefore)) < 0.0101,
                 qPrintable(QStringLiteral("total %1 -> %2, row %3 -> %4")
                                .arg(totalBefore)
                                .arg(totalAfter)
                                .arg(rowTotalBefore)
                                .arg(rowTotalAfter)));
    }

    // The warehouse movement written with a discounted document, by the
    // wizard or by the invoice's save, saved again unchanged in "Movimenti
    // Magazzino", keeps every figure: its rows at the prices the goods went
    // at, net of the discounts, its total their taxable amounts.
    void movementSavedAgainUnchanged_data()
    {
        QTest::addColumn<bool>("composed");
        QTest::newRow("composed from a delivery note") << true;
        QTest::newRow("saved with its invoice") << false;
    }

    void movementSavedAgainUnchanged()
    {
        QFETCH(bool, composed);
        QSqlRecord link;
        if (composed) {
            const SourceKind &ddt = *WizardKinds::source(1);
            const TargetKind &invoice = *WizardKinds::target(1);
            storeSibling(ddt, true);
            const qint32 numInt = numberOf(composeFrom(ddt, invoice, kSourceNumInt, QStringLiteral("VEN")));
            QVERIFY(numInt > 0);
            link = header(invoice, numInt);
        } else {
            storeInvoice(false, QStringLiteral("VEN"));
            link = storedInvoice();
        }
        QVERIFY(link.value(QStringLiteral("MMNumInt")).toInt() > 0);
        const Stored written = movement(link);
        QCOMPARE(written.header.value(0), QStringLiteral("TotMovEuro ") + exact(106.64));

        saveInWindow(siblings::SiblingForms::movements(&base()),
                     {{QStringLiteral("DataReg"), link.value(QStringLiteral("MMDataReg"))},
                      {QStringLiteral("idCausaleDoc"), link.value(QStringLiteral("MMidCausaleDoc"))},
                      {QStringLiteral("NumInt"), link.value(QStringLiteral("MMNumInt"))}});
        if (QTest::currentTestFailed())
            return;
        const Stored saved = movement(link);
        QVERIFY2(saved == written,
                 qPrintable(QStringLiteral("written:\n%1\nsaved again:\n%2").arg(written.text(), saved.text())));
    }

    // A credit note composed from an invoice credits what the invoice
    // charged: each expense becomes a text row of its own, a weighted one a
    // row for each VAT code of the rows (its share in proportion to their
    // taxable amounts); an expense without a description, which the invoice
    // does not charge, becomes none. Its totals are the invoice's.
    void creditNoteCreditsTheInvoice_data()
    {
        QTest::addColumn<bool>("weighted");
        QTest::addColumn<QStringList>("expenseRows");
        // The invoice's VAT by code is 24,86 + 1,94 = 26,80, its rows' VAT
        // adds up to 26,793 (with 4,40 and 0,57 for the expenses): the 0,007
        // goes onto the largest expense row.
        QTest::newRow("two expenses") << false
                                      << QStringList{QStringLiteral("N Trasporto 1 x 20 22: 20 + 4.407"),
                                                     QStringLiteral("N Imballo 1 x 5.7 10: 5.7 + 0.57")};
        // Spread: 0,73 at 10 % and 4,97 at 22 %; the invoice's VAT is 1,44 +
        // 25,95 = 27,39, its rows' 27,389: 0,001 goes onto the largest row.
        QTest::newRow("a weighted expense") << true
                                            << QStringList{QStringLiteral("N Trasporto 1 x 20 22: 20 + 4.401"),
                                                           QStringLiteral("N Imballo 1 x 0.73 10: 0.73 + 0.073"),
                                                           QStringLiteral("N Imballo 1 x 4.97 22: 4.97 + 1.093")};
    }

    void creditNoteCreditsTheInvoice()
    {
        QFETCH(bool, weighted);
        QFETCH(QStringList, expenseRows);
        storeInvoice(weighted);
        // An amount without a description, as an archive edited elsewhere may hold.
        Sql::exec(database(),
                  QStringLiteral("UPDATE data.FATVETes SET EURSpesa4 = 3, IVASpesa4 = '22' WHERE Numero = ?"),
                  {invoiceNumber()});
        const QSqlRecord invoice = storedInvoice();
        const TargetKind &note = *WizardKinds::target(4);
        const qint32 numInt =
            numberOf(composeFrom(*WizardKinds::source(4), note, invoice.value(QStringLiteral("NumInt")).toInt()));
        QVERIFY(numInt > 0);

        const QSqlRecord credited = header(note, numInt);
        for (const QString &part : std::as_const(note.totals)) {
            QCOMPARE(credited.value(note.euroTotal(part)).toDouble(),
                     invoice.value(part + QStringLiteral("FATVElEURO")).toDouble());
            QCOMPARE(credited.value(note.lireTotal(part)).toDouble(),
                     invoice.value(part + QStringLiteral("FATVELire")).toDouble());
        }
        QStringList rows;
        for (const QSqlRecord &row :
             Sql::records(database(),
                          QStringLiteral("SELECT TipoRiga, Descrizione, Quantita, PUnitEuro, CdIva, ValoreEuro, ImpostaEuro "
                                         "FROM data.%1 WHERE DataReg = ? AND NumInt = ? AND Riga > 3 ORDER BY Riga")
                              .arg(note.rowsTable),
                          {today(), numInt}))
            rows << QStringLiteral("%1 %2 %3 x %4 %5: %6 + %7")
                        .arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                             row.value(3).toString(), row.value(4).toString(), row.value(5).toString(),
                             row.value(6).toString());
        QCOMPARE(rows, expenseRows);
    }

    // A credit note composed from a return note is ready to check and
    // print: the header takes the customer's name, its second address (C002
    // has one), payment terms and agent as the editor fills them; an
    // article's row is priced at the article's sale price and VAT code; a
    // row that names no item of the registries keeps its own price, without
    // VAT, and is named for the final message (a note without an amount is not).
    void creditNoteFromAReturnNote()
    {
        const QString dataReg = iso(2, 1);
        insert(QStringLiteral("RESOTes"),
               {{QStringLiteral("DataReg"), dataReg}, {QStringLiteral("NumInt"), kSourceNumInt},
                {QStringLiteral("Numero"), kSourceNumInt}, {QStringLiteral("idCausaleDoc"), QStringLiteral("RES")},
                {QStringLiteral("idEsercizio"), yearText()}, {QStringLiteral("idCliente"), 2}});
        const QList<QVariantList> returned = {
            {QStringLiteral("A"), 7, QStringLiteral("Lampadina LED E27 10W luce calda"), 4, 3.325},
            {QStringLiteral("N"), QVariant(), QStringLiteral("Riparazione in garanzia"), 1, 20},
            {QStringLiteral("A"), 999, QStringLiteral("Articolo fuori catalogo"), 1, 5},
            {QStringLiteral("N"), QVariant(), QStringLiteral("Merce resa il 1 febbraio"), 0, 0},
        };
        for (int i = 0; i < returned.size(); ++i) {
            const QVariantList &row = returned[i];
            insert(QStringLiteral("RESORig"),
                   {{QStringLiteral("DataReg"), dataReg}, {QStringLiteral("NumInt"), kSourceNumInt},
                    {QStringLiteral("Riga"), i + 1}, {QStringLiteral("TipoRiga"), row[0]},
                    {QStringLiteral("idArticolo"), row[1]}, {QStringLiteral("Descrizione"), row[2]},
                    {QStringLiteral("Quantita"), row[3]}, {QStringLiteral("PUnitEuro"), row[4]}});
        }
        const TargetKind &note = *WizardKinds::target(4);
        const CompositionResult result = composeFrom(*WizardKinds::source(5), note, kSourceNumInt);
        const qint32 numInt = numberOf(result);
        QVERIFY(numInt > 0);

        const QSqlRecord head = header(note, numInt);
        QStringList party;
        for (const char *column : {"DSCli", "Indirizzo", "Localita", "Stato", "PV", "CAP", "idPagamento", "idModPag",
                                   "idAgente"})
            party << head.value(QString::fromLatin1(column)).toString();
        QCOMPARE(party, (QStringList{QStringLiteral("Impresa Edile Colombo S.p.A."),
                                     QStringLiteral("Cantiere Via Ornato 54"), QStringLiteral("MILANO"),
                                     QStringLiteral("IT"), QStringLiteral("MI"), QStringLiteral("20151"),
                                     QStringLiteral("RB"), QStringLiteral("369FM"), QStringLiteral("1")}));
        QStringList rows;
        for (const QSqlRecord &row : Sql::records(
                 database(),
                 QStringLiteral("SELECT PUnitEuro, CdIva, ValoreEuro, ImpostaEuro, TotRigaEuro FROM data.%1 "
                                "WHERE DataReg = ? AND NumInt = ? ORDER BY Riga")
                     .arg(note.rowsTable),
                 {today(), numInt}))
            rows << QStringLiteral("%1 %2: %3 + %4 = %5")
                        .arg(row.value(0).toString(), row.isNull(1) ? QStringLiteral("-") : row.value(1).toString(),
                             row.value(2).toString(), row.value(3).toString(), row.value(4).toString());
        QCOMPARE(rows, (QStringList{QStringLiteral("3.9 22: 15.6 + 3.432 = 19.03"), QStringLiteral("20 -: 20 + 0 = 20"),
                                    QStringLiteral("5 -: 5 + 0 = 5"), QStringLiteral("0 -: 0 + 0 = 0")}));
        QCOMPARE(euro(note, numInt), (Euro{40.6, 3.43, 44.03}));
        QCOMPARE(result.notice, (QStringList{QStringLiteral("Riga 2 : Riparazione in garanzia"),
                                             QStringLiteral("Riga 3 : Articolo fuori catalogo")}));
    }
};

QTEST_MAIN(TestComposedTotals)
#include "tst_composedtotals.moc"
