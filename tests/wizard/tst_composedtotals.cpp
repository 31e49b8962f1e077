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
// in the movements window; a credit note credits each VAT code what its
// invoice charged, expenses included, at any length of the invoice, and in
// part what the goods given back are worth; one from a return note is
// priced as its editor prices it.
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
// A row of goods a partial credit gives back in part.
const SourceRow kThermostats = {QStringLiteral("Termostato ambiente digitale"), QStringLiteral("4"),
                                QStringLiteral("56,5"), QStringLiteral("10"), QStringLiteral("22"), QString()};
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

    // The expenses of an invoice: 20 of transport at 22 % and 5,70 of
    // packing at 10 %, or the packing spread over the rows' VAT codes, or two
    // of 4,34 both spread.
    enum class Expenses { TwoCodes, OneWeighted, TwoWeighted };

    // A sales invoice as its editor saves it, with the rows above and
    // `expenses`; with `thermostats`, four thermostats at 56,50 less 10 % as
    // its last row. With `causal` its rows are the demo's articles, moved
    // under that causal.
    void storeInvoice(Expenses expenses = Expenses::TwoCodes, const QString &causal = QString(),
                      bool thermostats = false)
    {
        auto c = makeController(&base(), DocumentKinds::of("FATVE"));
        newDocument(*c, invoiceNumber(), QStringLiteral("C001"), causal, shown(2, 1));
        c->model().setText(QStringLiteral("tSconto"), kDocumentDiscount);
        c->fieldEvent(QStringLiteral("tSconto"), DocumentController::FieldEvent::Left);
        for (const SourceRow &source : thermostats ? kRows + QList<SourceRow>{kThermostats} : kRows) {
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
        switch (expenses) {
        case Expenses::TwoCodes:
        case Expenses::OneWeighted: {
            const bool weighted = expenses == Expenses::OneWeighted;
            setExpense(*c, 1, QStringLiteral("Trasporto"), QStringLiteral("20"), QStringLiteral("22"), false);
            setExpense(*c, 2, QStringLiteral("Imballo"), QStringLiteral("5,7"),
                       weighted ? QString() : QStringLiteral("10"), weighted);
            break;
        }
        case Expenses::TwoWeighted:
            setExpense(*c, 1, QStringLiteral("Trasporto"), QStringLiteral("4,34"), QString(), true);
            setExpense(*c, 2, QStringLiteral("Imballo"), QStringLiteral("4,34"), QString(), true);
            break;
        }
        save(*c);
    }

    // A sales invoice of `count` rows with 20 of transport and 15,50 of
    // packing at 22 %, saved in its editor: its first row entered there, the
    // others written as the editor prices them, and the invoice saved again
    // there, which totals it. The rows: 1 to 3 of 10,02 to 11,97, whose VAT at
    // 22 % mostly rounds down, every fourth less 10 %, every tenth at 10 %.
    void storeLongInvoice(int count)
    {
        struct LongRow
        {
            double quantity, price, discount;
            QString vat;
        };
        const auto rowAt = [](int i) {
            return LongRow{double(1 + i % 3), Amounts::round(10.02 + (i % 40) * 0.05, 2), i % 4 == 0 ? 10.0 : 0.0,
                           i % 10 == 0 ? QStringLiteral("10") : QStringLiteral("22")};
        };
        auto c = makeController(&base(), DocumentKinds::of("FATVE"));
        newDocument(*c, invoiceNumber(), QStringLiteral("C001"), QString(), shown(2, 1));
        const LongRow first = rowAt(0);
        ServiceRow entered;
        entered.type = QStringLiteral("N");
        entered.code = QStringLiteral("Articolo 1");
        entered.quantity = Amounts::plainText(first.quantity);
        entered.price = Amounts::plainText(first.price);
        entered.discount = Amounts::plainText(first.discount);
        entered.vat = first.vat;
        addRow(*c, entered);
        setExpense(*c, 1, QStringLiteral("Trasporto"), QStringLiteral("20"), QStringLiteral("22"), false);
        setExpense(*c, 2, QStringLiteral("Imballo"), QStringLiteral("15,5"), QStringLiteral("22"), false);
        save(*c);
        if (QTest::currentTestFailed())
            return;

        const QSqlRecord head = storedInvoice();
        const auto lire = [this](double euro) {
            return Amounts::euroToLire(euro, base().values().euroRate, base().values().baseDecimals);
        };
        Transaction transaction(database());
        for (int i = 1; i < count; ++i) {
            const LongRow row = rowAt(i);
            const RowAmounts a =
                computeRowAmounts({row.quantity, row.price, row.discount, 0.0, vatPercentOf(database(), row.vat)});
            insert(QStringLiteral("FATVERig"),
                   {{QStringLiteral("DataReg"), head.value(QStringLiteral("DataReg"))},
                    {QStringLiteral("NumInt"), head.value(QStringLiteral("NumInt"))},
                    {QStringLiteral("Riga"), i + 1},
                    {QStringLiteral("TipoRiga"), QStringLiteral("N")},
                    {QStringLiteral("idArticolo"), 0},
                    {QStringLiteral("Descrizione"), QStringLiteral("Articolo %1").arg(i + 1)},
                    {QStringLiteral("CdIva"), row.vat},
                    {QStringLiteral("Quantita"), row.quantity},
                    {QStringLiteral("PUnitLit"), lire(row.price)},
                    {QStringLiteral("PUnitEuro"), row.price},
                    {QStringLiteral("Sconto"), row.discount},
                    {QStringLiteral("TotScontiEuro"), a.discounts},
                    {QStringLiteral("ValoreLit"), lire(a.taxable)},
                    {QStringLiteral("ValoreEuro"), a.taxable},
                    {QStringLiteral("ImpostaLit"), lire(a.vat)},
                    {QStringLiteral("ImpostaEuro"), a.vat},
                    {QStringLiteral("TotRigaLit"), lire(a.total)},
                    {QStringLiteral("TotRigaEuro"), a.total}});
        }
        transaction.commit();
        saveInEditor(DocumentKinds::of("FATVE"), invoiceNumber());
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
    void saveInEditor(const DocumentKind &kind, const QString &numero, int riga = 0,
                      const QString &quantity = QString())
    {
        auto c = makeController(&base(), kind);
        QVERIFY(show(*c, numero));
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
            saveInEditor(*kind, QString::number(number), riga, quantity);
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

    // The credit note's header totals are the invoice's, in euro and in lire.
    static void compareTotals(const QSqlRecord &credited, const QSqlRecord &invoice)
    {
        const TargetKind &note = *WizardKinds::target(4);
        for (const QString &part : std::as_const(note.totals)) {
            QCOMPARE(credited.value(note.euroTotal(part)).toDouble(),
                     invoice.value(part + QStringLiteral("FATVElEURO")).toDouble());
            QCOMPARE(credited.value(note.lireTotal(part)).toDouble(),
                     invoice.value(part + QStringLiteral("FATVELire")).toDouble());
        }
    }

    // A line of a VAT summary, its amounts to the thousandth.
    static QString summaryLine(const QString &code, double taxable, double vat)
    {
        return QStringLiteral("%1 %2 %3").arg(code, Amounts::groupedText(taxable, 3), Amounts::groupedText(vat, 3));
    }

    // The VAT summary the invoice's print shows, a line a code.
    QStringList invoiceSummary()
    {
        auto c = makeController(&base(), DocumentKinds::of("FATVE"));
        if (!show(*c, invoiceNumber()))
            return {QStringLiteral("no invoice")};
        const QList<ReportVariable> print = c->behaviour().printVariables(PrintCurrency::euro());
        const auto variable = [&print](const QString &name) {
            for (const ReportVariable &printed : print) {
                if (printed.first == name)
                    return printed.second;
            }
            return QString();
        };
        QStringList lines;
        for (int k = 1;; ++k) {
            const QString code = variable(QStringLiteral("RIEP_IVA.Codice_IVA_%1").arg(k));
            if (code.isEmpty())
                return lines;
            const auto amount = [&variable, k](const char *name) {
                return Amounts::parse(variable(QStringLiteral("RIEP_IVA.%1_%2").arg(QLatin1String(name)).arg(k)))
                    .value_or(0.0);
            };
            lines << summaryLine(code, amount("Impon"), amount("Impos"));
        }
    }

    // The credit note's rows added up by VAT code, as its own rule adds them.
    QStringList noteSummary(qint32 number)
    {
        QStringList lines;
        for (const QSqlRecord &code :
             Sql::records(database(),
                          QStringLiteral("SELECT CdIva, SUM(ValoreEuro), SUM(ImpostaEuro) FROM data.FATNCRig "
                                         "WHERE DataReg = ? AND NumInt = ? AND CdIva <> '' GROUP BY CdIva ORDER BY CdIva"),
                          {today(), number}))
            lines << summaryLine(code.value(0).toString(), code.value(1).toDouble(), code.value(2).toDouble());
        return lines;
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
            storeInvoice(Expenses::TwoCodes, QStringLiteral("VEN"));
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
    // does not charge, becomes none. Each code's rows carry what their VAT,
    // added up, lacks of the invoice's VAT of the code, as thinly as they
    // can from the largest down. Its totals are the invoice's.
    void creditNoteCreditsTheInvoice_data()
    {
        QTest::addColumn<bool>("weighted");
        QTest::addColumn<QStringList>("noteRows");
        const QString cable = QStringLiteral("N Cavo tripolare 3 x 12.603 22: 37.81 + ");
        const QString box = QStringLiteral("N Scatola di derivazione 2 x 27.59 22: 55.18 + ");
        const QString manual = QStringLiteral("N Manuale d'uso 1 x 13.65 10: 13.65 + ");
        const QString transport = QStringLiteral("N Trasporto 1 x 20 22: 20 + 4.4");
        // The invoice charges 24,86 at 22 % and 1,94 at 10 %; the rows' VAT
        // adds up to 24,858 (8,318 + 12,14 + 4,4) and 1,935 (1,365 + 0,57).
        QTest::newRow("two expenses") << false
                                      << QStringList{cable + QStringLiteral("8.319"), box + QStringLiteral("12.141"),
                                                     manual + QStringLiteral("1.368"), transport,
                                                     QStringLiteral("N Imballo 1 x 5.7 10: 5.7 + 0.572")};
        // Spread: 0,73 at 10 % and 4,97 at 22 %; the invoice charges 1,44 and
        // 25,95, the rows' VAT adds up to 1,438 and 25,951.
        QTest::newRow("a weighted expense") << true
                                            << QStringList{cable + QStringLiteral("8.318"), box + QStringLiteral("12.139"),
                                                           manual + QStringLiteral("1.366"), transport,
                                                           QStringLiteral("N Imballo 1 x 0.73 10: 0.73 + 0.074"),
                                                           QStringLiteral("N Imballo 1 x 4.97 22: 4.97 + 1.093")};
    }

    void creditNoteCreditsTheInvoice()
    {
        QFETCH(bool, weighted);
        QFETCH(QStringList, noteRows);
        storeInvoice(weighted ? Expenses::OneWeighted : Expenses::TwoCodes);
        // An amount without a description, as an archive edited elsewhere may hold.
        Sql::exec(database(),
                  QStringLiteral("UPDATE data.FATVETes SET EURSpesa4 = 3, IVASpesa4 = '22' WHERE Numero = ?"),
                  {invoiceNumber()});
        const QSqlRecord invoice = storedInvoice();
        const TargetKind &note = *WizardKinds::target(4);
        const qint32 numInt =
            numberOf(composeFrom(*WizardKinds::source(4), note, invoice.value(QStringLiteral("NumInt")).toInt()));
        QVERIFY(numInt > 0);

        compareTotals(header(note, numInt), invoice);
        if (QTest::currentTestFailed())
            return;
        QStringList rows;
        for (const QSqlRecord &row :
             Sql::records(database(),
                          QStringLiteral("SELECT TipoRiga, Descrizione, Quantita, PUnitEuro, CdIva, ValoreEuro, ImpostaEuro "
                                         "FROM data.%1 WHERE DataReg = ? AND NumInt = ? ORDER BY Riga")
                              .arg(note.rowsTable),
                          {today(), numInt}))
            rows << QStringLiteral("%1 %2 %3 x %4 %5: %6 + %7")
                        .arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                             row.value(3).toString(), row.value(4).toString(), row.value(5).toString(),
                             row.value(6).toString());
        QCOMPARE(rows, noteRows);
    }

    // A credit note composed from an invoice credits, code by code, what the
    // invoice's summary charges (its rows' VAT added up by code is the
    // invoice's VAT of the code) and the invoice's header totals, in euro and
    // in lire, at any length and with expenses at a code or weighted; saved
    // again unchanged in its window it keeps every figure. On a long invoice
    // no row carries more than a thousandth beyond its own VAT.
    void creditNoteCreditsEachCode_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("expenses");
        // 24,86 at 22 % and 1,94 at 10 %, where the rows' VAT adds up to
        // 24,858 and 1,935.
        QTest::newRow("a few rows") << 0 << int(Expenses::TwoCodes);
        // Spread as one, 1,11 at 10 % and 7,57 at 22 %; each alone 0,56 and 3,78.
        QTest::newRow("two weighted expenses") << 0 << int(Expenses::TwoWeighted);
        QTest::newRow("300 rows") << 300 << int(Expenses::TwoCodes);
        QTest::newRow("3,000 rows") << 3000 << int(Expenses::TwoCodes);
    }

    void creditNoteCreditsEachCode()
    {
        QFETCH(int, rows);
        QFETCH(int, expenses);
        if (rows > 0)
            storeLongInvoice(rows);
        else
            storeInvoice(Expenses(expenses));
        if (QTest::currentTestFailed())
            return;
        const QSqlRecord invoice = storedInvoice();
        const QStringList charged = invoiceSummary();
        const TargetKind &note = *WizardKinds::target(4);
        const CompositionResult result =
            composeFrom(*WizardKinds::source(4), note, invoice.value(QStringLiteral("NumInt")).toInt());
        const qint32 numInt = numberOf(result);
        QVERIFY(numInt > 0);
        QCOMPARE(result.uncreditedVat, QStringList());

        QCOMPARE(noteSummary(numInt), charged);
        compareTotals(header(note, numInt), invoice);
        if (QTest::currentTestFailed())
            return;
        if (rows >= 300) {
            for (const QSqlRecord &row : Sql::records(
                     database(),
                     QStringLiteral("SELECT r.Riga, r.ValoreEuro, r.ImpostaEuro, Iva.Perc FROM data.FATNCRig AS r "
                                    "JOIN data.Iva ON r.CdIva = Iva.Codice WHERE r.DataReg = ? AND r.NumInt = ?"),
                     {today(), numInt})) {
                const double own = Amounts::round(row.value(1).toDouble() * row.value(3).toDouble() / 100.0, 3);
                QVERIFY2(std::fabs(row.value(2).toDouble() - own) < 0.0011,
                         qPrintable(QStringLiteral("row %1: VAT %2 of its own %3")
                                        .arg(row.value(0).toInt())
                                        .arg(row.value(2).toDouble())
                                        .arg(own)));
            }
        }

        const Stored composed = stored(note, numInt);
        saveInItsWindow(note, numInt);
        if (QTest::currentTestFailed())
            return;
        const Stored unchanged = stored(note, numInt);
        QVERIFY2(unchanged == composed,
                 qPrintable(QStringLiteral("composed:\n%1\nsaved again:\n%2").arg(composed.text(), unchanged.text())));
    }

    // A partial credit charges what its goods are worth: two of the four
    // thermostats credited in the note's window total, within a cent, what
    // the invoice's window charges for the same goods.
    void partialCreditChargesWhatItsGoodsAreWorth()
    {
        storeInvoice(Expenses::TwoCodes, QString(), true);
        if (QTest::currentTestFailed())
            return;
        const TargetKind &note = *WizardKinds::target(4);
        const qint32 numInt =
            numberOf(composeFrom(*WizardKinds::source(4), note, storedInvoice().value(QStringLiteral("NumInt")).toInt()));
        QVERIFY(numInt > 0);
        const int thermostats = int(kRows.size()) + 1;
        saveInItsWindow(note, numInt, thermostats, QStringLiteral("2"));
        if (QTest::currentTestFailed())
            return;
        saveInEditor(DocumentKinds::of("FATVE"), invoiceNumber(), thermostats, QStringLiteral("2"));
        if (QTest::currentTestFailed())
            return;
        const double credited = euro(note, numInt).last();
        const double charged = storedInvoice().value(QStringLiteral("TotFATVElEURO")).toDouble();
        QVERIFY2(std::fabs(credited - charged) < 0.0101,
                 qPrintable(QStringLiteral("credited %1, charged %2").arg(credited).arg(charged)));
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
