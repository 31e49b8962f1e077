// The composition of new documents on the demo databases: every (source,
// target) pair writes the columns its copy list names and its totals, and
// nothing else, the rows renumbered in order; a source that is gone or has
// no rows writes nothing and takes no number; a failure half way leaves
// nothing behind; the supplier block; the movement link.
#include "ArchiveComposer.h"
#include "BaseFixture.h"
#include "Clock.h"
#include "CopyLists.h"
#include "Database.h"
#include "Dates.h"
#include "RowArithmetic.h"
#include "WizardKinds.h"

#include <QtTest>

using namespace amb;
using namespace amb::wizard;

namespace {

// The year comes from the real clock, before init fixes it, so the source date, today and the
// movement date all fall in one year; todayOutsideTheFiscalYear builds its year code and its
// expected message from the same value.
const int kYear = QDate::currentDate().year();
// The date init fixes the clock to: every composed document is dated with it, so with March 5 the
// result text reads "Data : 05/03/<year>" and each lookup of a new document goes by this ISO date.
const QDate kToday(kYear, 3, 5);
// An earlier date in the same year, stored as DataReg of the source header and of each source row,
// so nothing written by a composition shares its date.
const QDate kSourceDate(kYear, 2, 10);
// The source document's internal number; the tests find its header and rows by this number alone.
constexpr int kSourceNumInt = 50;
// The source rows as stored, in the order they are inserted.
const QList<int> kSourceRows = {6, 1, 4};

// One expected column of a new record: "Col" copied from the source's column
// of the same name, "Col=Other" from another source column, "Col=@today",
// "Col=@number", "Col=@year", "Col=@supplier" (the chosen supplier's id),
// "Col=#Other" (the supplier registry's column), "Col=@net" (the source
// row's taxable amount over its quantity) or "Col=@computed" (worked out,
// not empty); a row's "Riga=@row" is its place, from 1.
using Expected = QStringList;

// Header columns that the customer-side targets copy by the same name from the source header.
Expected customer()
{
    return {QStringLiteral("idCliente"), QStringLiteral("DSCli"), QStringLiteral("Indirizzo"),
            QStringLiteral("Localita"),  QStringLiteral("Stato"), QStringLiteral("PV"), QStringLiteral("CAP")};
}

// The supplier block: the id comes from the request's supplierId (77 in request()), and the rest
// comes from the first-address columns of registry row 77 that addSupplier stores.
Expected supplier()
{
    return {QStringLiteral("idFornitore=@supplier"), QStringLiteral("DSFor=#Denominazione"),
            QStringLiteral("Indirizzo=#Indirizzo1"), QStringLiteral("Localita=#Localita1"),
            QStringLiteral("Stato=#idStato1"),       QStringLiteral("PV=#idPv1"), QStringLiteral("CAP=#idCAP1")};
}

// The totals a target's header keeps, worked out from its rows (their
// figures are the composed totals' tests').
Expected totals(const QString &target, const QStringList &parts, bool supplierSide = false)
{
    Expected columns;
    // Two computed columns per part, named part + target + currency: totals("FATVE", {"Impon"})
    // gives "ImponFATVELire" and "ImponFATVElEURO", while the supplier side gives "ImponFATACEURO"
    // for the second; checkRecord only requires them to be non-null.
    for (const QString &part : parts) {
        columns << QStringLiteral("%1%2Lire=@computed").arg(part, target)
                << QStringLiteral("%1%2%3=@computed")
                       .arg(part, target, supplierSide ? QStringLiteral("EURO") : QStringLiteral("lEURO"));
    }
    return columns;
}

// Three parts, two currencies each: six totals columns; kGrand gives the two grand-total columns
// only.
const QStringList kSix = {QStringLiteral("Impon"), QStringLiteral("Imposta"), QStringLiteral("Tot")};
const QStringList kGrand = {QStringLiteral("Tot")};

// The full row copy list: each column is copied from the source row of the same name.
Expected allRows()
{
    return {QStringLiteral("Deposito"),      QStringLiteral("TipoRiga"),   QStringLiteral("idArticolo"),
            QStringLiteral("Descrizione"),   QStringLiteral("UM"),         QStringLiteral("CdIva"),
            QStringLiteral("Quantita"),      QStringLiteral("PUnitLit"),   QStringLiteral("PUnitEuro"),
            QStringLiteral("Sconto"),        QStringLiteral("TotScontiLit"), QStringLiteral("TotScontiEuro"),
            QStringLiteral("ValoreLit"),     QStringLiteral("ValoreEuro"), QStringLiteral("ImpostaLit"),
            QStringLiteral("ImpostaEuro"),   QStringLiteral("TotRigaLit"), QStringLiteral("TotRigaEuro")};
}

// removeAll drops every occurrence of each name, and a name that is not in the list is ignored, so
// the same exclusion list can serve any target.
Expected rowsWithout(const QStringList &left)
{
    Expected columns = allRows();
    for (const QString &column : left)
        columns.removeAll(column);
    return columns;
}

// The discount columns that a target without discounts leaves empty.
const QStringList kDiscounts = {QStringLiteral("Sconto"), QStringLiteral("TotScontiLit"), QStringLiteral("TotScontiEuro")};

// The rows of a target that keeps no discount: priced net of the source's.
Expected netRows(const QStringList &left)
{
    // Both unit prices are removed with the left columns and then come back as derived entries:
    // the lira price only has to be written, and the euro price must equal the net price worked
    // out from the source row.
    Expected columns = rowsWithout(left + QStringList{QStringLiteral("PUnitLit"), QStringLiteral("PUnitEuro")});
    return columns << QStringLiteral("PUnitLit=@computed") << QStringLiteral("PUnitEuro=@net");
}

// The part before the first '=', or the whole entry when there is none: "DSFor=#Denominazione"
// gives "DSFor", and "UM" stays "UM".
QString columnOf(const QString &entry)
{
    return entry.section(QLatin1Char('='), 0, 0);
}

// Values of one kind of column told apart by the column and the record.
QVariant sampleValue(const QString &column, const QString &type, int record)
{
    // The seed, 1000 to 9999, depends on the lower-cased column, so one value is tied both to its
    // column and to its record; a copy from the wrong column or row then shows as a mismatch. With
    // seed 1234 and record 4, INTEGER gives 12344 and REAL gives 1234.165.
    const qint64 seed = qHash(column.toLower()) % 9000 + 1000;
    // Declared types are compared without case; any type other than INTEGER or REAL gets text such
    // as "Descrizione 4".
    if (type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        return seed * 10 + record;
    if (type.compare(QLatin1String("REAL"), Qt::CaseInsensitive) == 0)
        return double(seed) + record / 100.0 + 0.125;
    return QStringLiteral("%1 %2").arg(column).arg(record);
}

struct ColumnInfo
{
    QString name;
    QString type;
};

} // namespace

class TestComposition : public QObject
{
    Q_OBJECT

private:
    // The program folder the base is built on; cleanup releases it after the base.
    std::unique_ptr<ProgramFixture> m_folder;
    std::unique_ptr<base::BaseClass> m_base;

    // The base's connection; every table here is reached through the attached "data" schema.
    QSqlDatabase database() { return m_base->database(); }

    // Reads the columns of a data table in declaration order (cid), so the INSERT built in
    // addSource lists names and values in the same order.
    QList<ColumnInfo> columns(const QString &table)
    {
        QList<ColumnInfo> list;
        for (const QSqlRecord &row :
             Sql::records(database(), QStringLiteral("SELECT name, type FROM pragma_table_info(?, 'data') ORDER BY cid"),
                          {table}))
            list.append({row.value(0).toString(), row.value(1).toString()});
        return list;
    }

    // A stored document of the source kind with a value in every column (the
    // description of the row stored first empty), its rows stored out of order.
    void addSource(const SourceKind &kind, int numInt = kSourceNumInt, const QList<int> &rows = kSourceRows)
    {
        auto insert = [this](const QString &table, int record, const QVariantMap &fixed) {
            QStringList names;
            QVariantList values;
            for (const ColumnInfo &column : columns(table)) {
                names << column.name;
                values << (fixed.contains(column.name) ? fixed.value(column.name)
                                                       : sampleValue(column.name, column.type, record));
            }
            // The table and column names go into the SQL text, while the values are bound through
            // one "?" per column.
            Sql::exec(database(),
                      QStringLiteral("INSERT INTO data.%1 (%2) VALUES (%3)")
                          .arg(table, names.join(QStringLiteral(", ")),
                               QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                      values);
        };
        const QString dataReg = Dates::toIso(kSourceDate);
        // An invoice's expenses are the credit note's rows of their own
        // (tst_wizard_composedtotals): here it has none.
        QVariantMap header{{QStringLiteral("DataReg"), dataReg},
                           {QStringLiteral("NumInt"), numInt},
                           {QStringLiteral("Numero"), numInt},
                           {QStringLiteral("idEsercizio"), QStringLiteral("2001")}};
        for (int n = 1; n <= 4; ++n)
            header.insert(QStringLiteral("EURSpesa%1").arg(n), QVariant());
        // The header takes record 0, so its sample values differ from those of any row, whose
        // record is its Riga (1, 4 or 6).
        insert(kind.headerTable, 0, header);
        // Rows are inserted in the given order (6, 1, 4 by default), each with its own Riga as the
        // sample record, so a written row can be traced back to the source row it came from.
        for (int riga : rows) {
            QVariantMap fixed{{QStringLiteral("DataReg"), dataReg},
                              {QStringLiteral("NumInt"), numInt},
                              {QStringLiteral("Riga"), riga}};
            // Only the first row inserted (Riga 6 by default) loses its description; with an empty
            // list no row is inserted, and this test never runs.
            if (riga == rows.value(0))
                fixed.insert(QStringLiteral("Descrizione"), QVariant());
            insert(kind.rowsTable, riga, fixed);
        }
    }

    // Supplier 77, coded FTEST, has two addresses that differ in every column, so a test can tell
    // which address block was copied.
    void addSupplier()
    {
        Sql::exec(database(),
                  QStringLiteral("INSERT INTO data.Fornitori (id, Codice, Denominazione, Indirizzo1, Localita1, idStato1, "
                                 "idPv1, idCAP1, Indirizzo2, Localita2, idStato2, idPv2, idCAP2) VALUES (77, 'FTEST', "
                                 "'Forniture Prova S.r.l.', 'Via Prima 1', 'BERGAMO', 'IT', 'BG', '24121', 'Via Seconda 2', "
                                 "'LECCO', 'CH', 'LC', '23900')"));
    }

    // Source and target are looked up by their wizard numbers. Only targets with supplier fields
    // get supplier 77 and a code. The request asks for no movement until withMovement adds one.
    CompositionRequest request(int source, int target, int numInt = kSourceNumInt)
    {
        CompositionRequest request;
        request.source = WizardKinds::source(source);
        request.target = WizardKinds::target(target);
        request.sourceText = request.source->text;
        request.targetText = request.target->text;
        request.sourceDataReg = kSourceDate;
        request.sourceNumInt = numInt;
        request.sourceNumero = QString::number(numInt);
        if (request.target->supplierFields) {
            request.supplierId = 77;
            request.supplierCode = QStringLiteral("ftest");
        }
        return request;
    }

    // A movement dated the day before the composition, under `causal`.
    static CompositionRequest withMovement(CompositionRequest request, const QString &causal)
    {
        // The movement date is day/month/year text for the day before kToday; movementLink expects
        // it back in the header's MMDataReg as an ISO date.
        request.movementRequested = true;
        request.movementDate = QStringLiteral("04/03/%1").arg(kYear);
        request.causalCode = causal;
        request.causalType = QStringLiteral("T");
        return request;
    }

    // The source's rows become articles the warehouse keeps.
    void makeMovable(const SourceKind &kind)
    {
        // Every row of the source becomes item 6 in depot DEP with quantity 2. The tests that
        // compare stock, or count movement rows, need rows the warehouse moves.
        Sql::exec(database(),
                  QStringLiteral("UPDATE data.%1 SET TipoRiga = 'A', idArticolo = 6, Deposito = 'DEP', Quantita = 2 "
                                 "WHERE NumInt = ?")
                      .arg(kind.rowsTable),
                  {kSourceNumInt});
    }

    // A fresh composer is made from the base on each call, so two calls share only what the
    // database holds.
    CompositionResult compose(const CompositionRequest &request)
    {
        return DocumentComposer::create(*m_base)->compose(request);
    }

    // Asks the base which number the target's register would give next. everyPair calls it before
    // and after a composition and expects the document to carry the first value, so the test
    // relies on this call not using up a number.
    qint32 nextNumber(const TargetKind &target)
    {
        return m_base->nextNumber({QStringLiteral("*"), target.numberingCode, m_base->values().fiscalYearCode,
                                   target.kindNumber, QString(), target.headerTable, false});
    }

    // Counts every row of the table, whatever its date or number.
    int count(const QString &table)
    {
        return Sql::value(database(), QStringLiteral("SELECT count(*) FROM data.%1").arg(table)).toInt();
    }

    // Every document, movement and register row: what a composition may change.
    QMap<QString, int> counts()
    {
        QMap<QString, int> all;
        QSet<QString> tables{QStringLiteral("MovMagaTes"), QStringLiteral("MovMagaRig")};
        for (const TargetKind &kind : WizardKinds::targets())
            tables << kind.headerTable << kind.rowsTable;
        for (const QString &table : std::as_const(tables))
            all.insert(table, count(table));
        return all;
    }

    // The whole number register, sorted so that two snapshots compare record by record.
    QList<QSqlRecord> registers()
    {
        return Sql::records(database(), QStringLiteral("SELECT * FROM data.Numeratori ORDER BY idTipo, idCodice, idEsercizio"));
    }

    // The stock table sorted by its first four columns, so snapshots taken before and after a
    // failure compare equal only when no quantity changed.
    QList<QSqlRecord> stock()
    {
        return Sql::records(database(), QStringLiteral("SELECT * FROM data.Giacenze ORDER BY 1, 2, 3, 4"));
    }

    // The value an expected column should hold.
    QVariant expectedValue(const QString &entry, const QSqlRecord &source, qint32 number, int row)
    {
        // The source of the value is the text after the first '=', or the entry itself.
        // "Stato=#idStato1" gives "#idStato1", which reads idStato1 of supplier 77 ("IT");
        // "Riga=@row" gives the row argument, which is 0 for a header.
        const QString from = entry.contains(QLatin1Char('=')) ? entry.section(QLatin1Char('='), 1) : entry;
        if (from == QLatin1String("@today"))
            return Dates::toIso(kToday);
        if (from == QLatin1String("@number"))
            return number;
        if (from == QLatin1String("@row"))
            return row;
        if (from == QLatin1String("@year"))
            return m_base->values().fiscalYearCode;
        if (from == QLatin1String("@supplier"))
            return 77;
        // The marker itself is returned; checkRecord recognises it and only requires a non-null
        // value.
        if (from == QLatin1String("@computed"))
            return from;
        if (from == QLatin1String("@net"))
            return unitPriceFor(source.value(QStringLiteral("Quantita")).toDouble(),
                                source.value(QStringLiteral("PUnitEuro")).toDouble(),
                                source.value(QStringLiteral("ValoreEuro")).toDouble());
        if (from.startsWith(QLatin1Char('#')))
            return Sql::value(database(), QStringLiteral("SELECT %1 FROM data.Fornitori WHERE id = 77").arg(from.mid(1)));
        // A copy list naming a column the source lacks is a mistake in the expected table, so the
        // run stops instead of failing one check.
        if (source.indexOf(from) < 0)
            qFatal("no source column %s", qPrintable(from));
        return source.value(from);
    }

    // The record holds the expected columns and nothing in every other.
    void checkRecord(const QSqlRecord &written, const QSqlRecord &source, const Expected &expected, qint32 number,
                     const QString &what, int row = 0)
    {
        // Lower-cased names, so the second pass can tell expected columns from the rest regardless
        // of case.
        QStringList expectedColumns;
        for (const QString &entry : expected)
            expectedColumns << columnOf(entry).toLower();
        for (const QString &entry : expected) {
            const QString column = columnOf(entry);
            QVERIFY2(written.indexOf(column) >= 0, qPrintable(what + QStringLiteral(": no column ") + column));
            const QVariant want = expectedValue(entry, source, number, row);
            const QVariant got = written.value(column);
            if (want == QLatin1String("@computed")) {
                QVERIFY2(!got.isNull(), qPrintable(QStringLiteral("%1 %2 not written").arg(what, column)));
                continue;
            }
            // Values are compared by null-ness and string form, so an expected integer 12344
            // matches a stored 12344 of whatever type the driver hands back.
            QVERIFY2(want.isNull() == got.isNull() && want.toString() == got.toString(),
                     qPrintable(QStringLiteral("%1 %2: %3 instead of %4")
                                    .arg(what, column, got.toString(), want.isNull() ? QStringLiteral("Null")
                                                                                      : want.toString())));
        }
        // Every column the expected list does not name must be NULL: this is how the test shows a
        // composition writes nothing outside its copy list and its totals.
        for (int i = 0; i < written.count(); ++i) {
            if (expectedColumns.contains(written.fieldName(i).toLower()))
                continue;
            QVERIFY2(written.isNull(i), qPrintable(QStringLiteral("%1 %2 written: %3")
                                                       .arg(what, written.fieldName(i), written.value(i).toString())));
        }
    }

private Q_SLOTS:
    // The Italian locale becomes the default for every QLocale built later in the run.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Runs before each test function and each data row, so every case gets a new folder, a new
    // base and supplier 77, with the clock fixed before the base is made.
    void init()
    {
        Clock::setFixed(QDateTime(kToday, QTime(10, 0)));
        m_folder = std::make_unique<ProgramFixture>();
        m_base = makeBase(*m_folder, QStringLiteral("MARIO"), QStringLiteral("PC1"));
        addSupplier();
    }

    // The base was made from the folder, so it is released first. The clock is freed so its fixed
    // time does not carry into the next case.
    void cleanup()
    {
        m_base.reset();
        m_folder.reset();
        Clock::reset();
    }

    // Each row gives the source and target wizard numbers, the header entries, and the row entries
    // beyond DataReg, NumInt and Riga, which everyPair adds to every row.
    void everyPair_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<Expected>("header");
        QTest::addColumn<Expected>("rows");

        // A new document's key takes today's date, and both of its numbers take the number the
        // register gives.
        const Expected keys = {QStringLiteral("DataReg=@today"), QStringLiteral("NumInt=@number"),
                               QStringLiteral("Numero=@number")};
        // Every target copies the document causal and takes the base's fiscal year code.
        const Expected opening = keys + Expected{QStringLiteral("idCausaleDoc"), QStringLiteral("idEsercizio=@year")};
        const Expected transport = {QStringLiteral("CausaleTrasp"), QStringLiteral("Colli"),   QStringLiteral("Aspetto"),
                                    QStringLiteral("PesoKG"),       QStringLiteral("idVett1"), QStringLiteral("NoteVett1"),
                                    QStringLiteral("idVett2"),      QStringLiteral("NoteVett2")};
        const Expected payment = {QStringLiteral("idPagamento"), QStringLiteral("idModPag")};
        const QString note = QStringLiteral("NoteDoc");
        const QString list = QStringLiteral("idListino");
        const QString agent = QStringLiteral("idAgente");
        const QString discount = QStringLiteral("PercSconto");

        // The invoice made from a delivery note keeps the transport, customer, payment and sales
        // columns, and copies every row column.
        QTest::newRow("ddt -> invoice")
            << 1 << 1
            << opening + transport + customer() + Expected{note} + payment
                   + Expected{list, QStringLiteral("DtCons"), QStringLiteral("Porto"), QStringLiteral("ACura"),
                              QStringLiteral("Zona"), agent, discount}
                   + totals(QStringLiteral("FATVE"), kSix)
            << allRows();
        // A return note's row: quantity x its price net of the discounts.
        QTest::newRow("ddt -> return note")
            << 1 << 10
            << opening + Expected{QStringLiteral("idCliente"), note, QStringLiteral("DtCons")}
                   + totals(QStringLiteral("RESO"), kGrand)
            << Expected{QStringLiteral("Deposito"),        QStringLiteral("TipoRiga"),
                        QStringLiteral("idArticolo"),      QStringLiteral("Descrizione"),
                        QStringLiteral("UM"),              QStringLiteral("Quantita"),
                        QStringLiteral("PUnitLit=@computed"), QStringLiteral("PUnitEuro=@net"),
                        QStringLiteral("TotRigaLit=@computed"), QStringLiteral("TotRigaEuro=@computed")};

        // Shared by the four customer targets of an order; the immediate and the accompanying
        // invoice both keep FATVE totals.
        const Expected fromOrder = opening + customer() + Expected{note} + payment + Expected{list, agent, discount};
        QTest::newRow("order -> immediate invoice")
            << 2 << 1 << fromOrder + totals(QStringLiteral("FATVE"), kSix) << allRows();
        QTest::newRow("order -> accompanying invoice")
            << 2 << 2 << fromOrder + totals(QStringLiteral("FATVE"), kSix) << allRows();
        QTest::newRow("order -> ddt")
            << 2 << 5 << fromOrder + totals(QStringLiteral("DDT"), kSix) << allRows();
        QTest::newRow("order -> quote")
            << 2 << 7
            << opening + customer() + Expected{note, list, discount}
                   + totals(QStringLiteral("PREV"), kSix)
            << allRows();
        // Purchase targets take the supplier block in place of the customer and keep no agent or
        // discount. Their totals end in "EURO", and their rows are priced net.
        const Expected purchase = opening + supplier() + Expected{note} + payment + Expected{list};
        QTest::newRow("order -> purchase invoice")
            << 2 << 3 << purchase + totals(QStringLiteral("FATAC"), kSix, true)
            << netRows(kDiscounts);
        QTest::newRow("order -> supplier order")
            << 2 << 9 << purchase + totals(QStringLiteral("ORDAC"), kSix, true)
            << netRows(kDiscounts);

        const Expected fromQuote = opening + customer() + Expected{note, list, discount};
        QTest::newRow("quote -> immediate invoice")
            << 3 << 1 << fromQuote + totals(QStringLiteral("FATVE"), kSix) << allRows();
        QTest::newRow("quote -> accompanying invoice")
            << 3 << 2 << fromQuote + totals(QStringLiteral("FATVE"), kSix) << allRows();
        QTest::newRow("quote -> ddt")
            << 3 << 5 << fromQuote + totals(QStringLiteral("DDT"), kSix) << allRows();
        QTest::newRow("quote -> customer order")
            << 3 << 8 << fromQuote + totals(QStringLiteral("ORDVE"), kSix) << allRows();

        // A row's VAT may carry a share of its code's difference between
        // the invoice's rule and the note's.
        const QStringList vatAndTotal = {QStringLiteral("ImpostaLit"), QStringLiteral("ImpostaEuro"),
                                         QStringLiteral("TotRigaLit"), QStringLiteral("TotRigaEuro")};
        // Rows priced net, with VAT and line total worked out again instead of copied.
        Expected creditedRows = netRows(kDiscounts + vatAndTotal);
        for (const QString &column : vatAndTotal)
            creditedRows << column + QStringLiteral("=@computed");
        QTest::newRow("invoice -> credit note")
            << 4 << 4
            << opening + customer() + Expected{note} + payment + Expected{agent}
                   + totals(QStringLiteral("FATNC"), kSix)
            << creditedRows;
        // Rows that name no item keep their price, with the amounts the
        // credit note's rule makes of it; no customer has the id.
        QTest::newRow("return note -> credit note")
            << 5 << 4
            << opening + Expected{QStringLiteral("idCliente"), note}
                   + totals(QStringLiteral("FATNC"), kSix)
            << Expected{QStringLiteral("Deposito"),          QStringLiteral("TipoRiga"),
                        QStringLiteral("idArticolo"),        QStringLiteral("Descrizione"),
                        QStringLiteral("UM"),                QStringLiteral("Quantita"),
                        QStringLiteral("PUnitEuro"),         QStringLiteral("PUnitLit=@computed"),
                        QStringLiteral("ValoreLit=@computed"), QStringLiteral("ValoreEuro=@computed"),
                        QStringLiteral("ImpostaLit=@computed"), QStringLiteral("ImpostaEuro=@computed"),
                        QStringLiteral("TotRigaLit=@computed"), QStringLiteral("TotRigaEuro=@computed")};
    }

    // Composes one document for the pair and checks the result status and text, the register
    // moving on by one, the header, and each row against its expected copy list.
    void everyPair()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(Expected, header);
        QFETCH(Expected, rows);
        const SourceKind &sourceKind = *WizardKinds::source(source);
        const TargetKind &targetKind = *WizardKinds::target(target);
        addSource(sourceKind);
        const qint32 number = nextNumber(targetKind);

        const CompositionResult result = compose(request(source, target));
        QCOMPARE(int(result.status), int(CompositionResult::Status::Composed));
        QCOMPARE(result.text, QStringLiteral("Data : 05/03/%1 Numero : %2").arg(kYear).arg(number));
        QCOMPARE(nextNumber(targetKind), number + 1);

        const QVariantList key{Dates::toIso(kToday), number};
        const auto headers = Sql::records(
            database(), QStringLiteral("SELECT * FROM data.%1 WHERE DataReg = ? AND NumInt = ?").arg(targetKind.headerTable),
            key);
        // Exactly one header carries today's date and the new number.
        QCOMPARE(headers.size(), 1);
        const QSqlRecord sourceHeader =
            Sql::records(database(), QStringLiteral("SELECT * FROM data.%1 WHERE NumInt = ?").arg(sourceKind.headerTable),
                         {kSourceNumInt})
                .first();
        checkRecord(headers.first(), sourceHeader, header, number, QStringLiteral("header"));

        // The rows: 1, 2, 3 in the source's row order.
        const auto written = Sql::records(
            database(),
            QStringLiteral("SELECT * FROM data.%1 WHERE DataReg = ? AND NumInt = ? ORDER BY Riga").arg(targetKind.rowsTable),
            key);
        // Sorted by Riga, the source rows come as 1, 4, 6. The written rows 1, 2, 3 are paired
        // with them in that order, not in the insertion order 6, 1, 4.
        const auto sourceRows = Sql::records(
            database(), QStringLiteral("SELECT * FROM data.%1 WHERE NumInt = ? ORDER BY Riga").arg(sourceKind.rowsTable),
            {kSourceNumInt});
        QCOMPARE(written.size(), 3);
        for (int i = 0; i < written.size(); ++i) {
            checkRecord(written.at(i), sourceRows.at(i),
                        Expected{QStringLiteral("DataReg=@today"), QStringLiteral("NumInt=@number"),
                                 QStringLiteral("Riga=@row")}
                            + rows,
                        number, QStringLiteral("row %1").arg(i + 1), i + 1);
        }
        // The source rows were 1, 4, 6 and the row of 6 has no description.
        QCOMPARE(sourceRows.at(2).value(QStringLiteral("Riga")).toInt(), 6);
        // Written row 3 comes from source row 6, whose description is NULL, so it stays NULL,
        // while row 2 keeps the description of source row 4.
        QVERIFY(written.at(2).isNull(QStringLiteral("Descrizione")));
        QVERIFY(!written.at(1).isNull(QStringLiteral("Descrizione")));
    }

    // The copy lists are those of the pairs the kinds offer, and no others.
    void listsOnlyForOfferedPairs()
    {
        // For every source and target, a copy list exists exactly when the target offers that
        // source's code.
        for (const SourceKind &source : WizardKinds::sources()) {
            for (const TargetKind &target : WizardKinds::targets())
                QCOMPARE(CopyLists::of(source, target).isEmpty(), !target.offers(source.code));
        }
    }

    // Composing the same source twice gives two invoices, numbered first and first + 1, with three
    // rows each (six in all); the first composition does not block the second.
    void sameSourceTwiceGivesTwoDocuments()
    {
        addSource(*WizardKinds::source(1));
        const TargetKind &invoice = *WizardKinds::target(1);
        const qint32 first = nextNumber(invoice);
        QCOMPARE(int(compose(request(1, 1)).status), int(CompositionResult::Status::Composed));
        QCOMPARE(int(compose(request(1, 1)).status), int(CompositionResult::Status::Composed));
        const auto numbers = Sql::records(database(),
                                          QStringLiteral("SELECT NumInt FROM data.FATVETes WHERE DataReg = ? ORDER BY NumInt"),
                                          {Dates::toIso(kToday)});
        QCOMPARE(numbers.size(), 2);
        QCOMPARE(numbers.at(0).value(0).toInt(), first);
        QCOMPARE(numbers.at(1).value(0).toInt(), first + 1);
        QCOMPARE(Sql::value(database(), QStringLiteral("SELECT count(*) FROM data.FATVERig WHERE DataReg = ?"),
                            {Dates::toIso(kToday)})
                     .toInt(),
                 6);
    }

    // false: no source is stored at all; true: a header is stored with no rows.
    void nothingToCompose_data()
    {
        QTest::addColumn<bool>("header");
        QTest::newRow("deleted since the search") << false;
        QTest::newRow("without rows") << true;
    }

    // A movement is requested, yet no table count changes and the register stays the same, so no
    // number is used up.
    void nothingToCompose()
    {
        QFETCH(bool, header);
        if (header)
            addSource(*WizardKinds::source(1), kSourceNumInt, {});
        const auto before = counts();
        const auto numbers = registers();
        const CompositionRequest asked = withMovement(request(1, 1), QStringLiteral("VEN"));

        const CompositionResult result = compose(asked);
        QCOMPARE(int(result.status), int(CompositionResult::Status::NothingWritten));
        QCOMPARE(result.text,
                 QStringLiteral("Nessun documento creato: il documento di partenza non esiste più o non ha righe."));
        QCOMPARE(counts(), before);
        QCOMPARE(registers(), numbers);
    }

    // Today outside the current fiscal year (or no current year): the
    // composition stops with the editors' message before it writes anything.
    void todayOutsideTheFiscalYear_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("fiscalYear");
        QTest::addColumn<QString>("message");
        const QString outside =
            QStringLiteral("Errore : Data Errata per Esercizio (01/01/%1 - 31/12/%1)").arg(kYear);
        QTest::newRow("next year") << QDate(kYear + 1, 1, 4) << QString::number(kYear) << outside;
        QTest::newRow("year before") << QDate(kYear - 1, 12, 31) << QString::number(kYear) << outside;
        QTest::newRow("no such year") << kToday << QStringLiteral("1900")
                                      << QStringLiteral("Errore : Esercizio Azienda non Impostato");
    }

    // The year code is changed on the base after the source is stored, and the clock is fixed
    // again over init's date; the rows are made movable so that stock is checked too.
    void todayOutsideTheFiscalYear()
    {
        QFETCH(QDate, today);
        QFETCH(QString, fiscalYear);
        QFETCH(QString, message);
        addSource(*WizardKinds::source(1));
        makeMovable(*WizardKinds::source(1));
        m_base->values().fiscalYearCode = fiscalYear;
        Clock::setFixed(QDateTime(today, QTime(10, 0)));
        const auto before = counts();
        const auto numbers = registers();
        const auto stockBefore = stock();

        const CompositionResult result = compose(withMovement(request(1, 1), QStringLiteral("VEN")));
        QCOMPARE(int(result.status), int(CompositionResult::Status::NothingWritten));
        QCOMPARE(result.text, message);
        QCOMPARE(counts(), before);
        QCOMPARE(registers(), numbers);
        QCOMPARE(stock(), stockBefore);
    }

    // A failure at any write undoes the number, the movement, the header, the
    // rows and the header's totals.
    void failureHalfWay_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("header") << QStringLiteral("CREATE TRIGGER data.fail BEFORE INSERT ON FATVETes "
                                                  "BEGIN SELECT RAISE(ABORT, 'testata rifiutata'); END");
        QTest::newRow("second row") << QStringLiteral("CREATE TRIGGER data.fail BEFORE INSERT ON FATVERig "
                                                      "WHEN NEW.Riga = 2 BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); END");
        QTest::newRow("totals") << QStringLiteral("CREATE TRIGGER data.fail BEFORE UPDATE ON FATVETes "
                                                  "BEGIN SELECT RAISE(ABORT, 'totali rifiutati'); END");
    }

    // Counts, registers and stock must match the snapshots after the failure. Once the trigger is
    // dropped, the same request composes and writes one movement more than before.
    void failureHalfWay()
    {
        QFETCH(QString, trigger);
        addSource(*WizardKinds::source(1));
        makeMovable(*WizardKinds::source(1));
        Sql::exec(database(), trigger);
        const auto before = counts();
        const auto numbers = registers();
        const auto stockBefore = stock();
        const CompositionRequest asked = withMovement(request(1, 1), QStringLiteral("VEN"));

        const CompositionResult result = compose(asked);
        QCOMPARE(int(result.status), int(CompositionResult::Status::Failed));
        QVERIFY2(result.text.contains(QStringLiteral("rifiutat")), qPrintable(result.text));
        QCOMPARE(counts(), before);
        QCOMPARE(registers(), numbers);
        QCOMPARE(stock(), stockBefore);

        // Without the fault the same composition goes through.
        Sql::exec(database(), QStringLiteral("DROP TRIGGER data.fail"));
        QCOMPARE(int(compose(asked).status), int(CompositionResult::Status::Composed));
        QCOMPARE(count(QStringLiteral("MovMagaTes")), before.value(QStringLiteral("MovMagaTes")) + 1);
    }

    // FTEST is supplier 77's code. The other code contains a double quote and matches no supplier.
    void supplierBlock_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("found");
        QTest::newRow("first address") << QStringLiteral("FTEST") << true;
        QTest::newRow("supplier not found") << QStringLiteral("F\"X") << false;
    }

    // The id is always 77, taken from the request. The block is filled from the first address when
    // the code is found, and left NULL in every column when it is not. A purchase invoice never
    // gets a customer.
    void supplierBlock()
    {
        QFETCH(QString, code);
        QFETCH(bool, found);
        addSource(*WizardKinds::source(2));
        CompositionRequest asked = request(2, 3);
        asked.supplierCode = code;
        QCOMPARE(int(compose(asked).status), int(CompositionResult::Status::Composed));
        const QSqlRecord header =
            Sql::records(database(), QStringLiteral("SELECT * FROM data.FATACTes WHERE DataReg = ?"), {Dates::toIso(kToday)})
                .first();
        QCOMPARE(header.value(QStringLiteral("idFornitore")).toInt(), 77);
        const QStringList block = {QStringLiteral("DSFor"), QStringLiteral("Indirizzo"), QStringLiteral("Localita"),
                                   QStringLiteral("Stato"), QStringLiteral("PV"), QStringLiteral("CAP")};
        const QStringList firstAddress = {QStringLiteral("Forniture Prova S.r.l."), QStringLiteral("Via Prima 1"),
                                          QStringLiteral("BERGAMO"), QStringLiteral("IT"), QStringLiteral("BG"),
                                          QStringLiteral("24121")};
        for (int i = 0; i < block.size(); ++i) {
            if (found)
                QCOMPARE(header.value(block.at(i)).toString(), firstAddress.at(i));
            else
                QVERIFY2(header.isNull(block.at(i)), qPrintable(block.at(i)));
        }
        QVERIFY(header.isNull(QStringLiteral("idCliente")));
    }

    // Each pair comes with the causal its movement is filed under, and whether the header must
    // link to it.
    void movementLink_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("causal");
        QTest::addColumn<bool>("linked");
        QTest::newRow("invoice from a ddt") << 1 << 1 << QStringLiteral("VEN") << true;
        QTest::newRow("supplier order") << 2 << 9 << QStringLiteral("CAR") << true;
        QTest::newRow("credit note") << 4 << 4 << QStringLiteral("RES") << true;
        // The return note's page has no movement fields: never linked.
        QTest::newRow("return note") << 1 << 10 << QStringLiteral("VEN") << false;
    }

    // When linked, the header's key names the new movement: the day before today, the requested
    // causal, and a positive number. The movement rows under that key number three, one per source
    // row. When not linked, no movement header is written even though one was asked for.
    void movementLink()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(QString, causal);
        QFETCH(bool, linked);
        const SourceKind &sourceKind = *WizardKinds::source(source);
        const TargetKind &targetKind = *WizardKinds::target(target);
        addSource(sourceKind);
        makeMovable(sourceKind);
        const int movements = count(QStringLiteral("MovMagaTes"));
        const CompositionRequest asked = withMovement(request(source, target), causal);

        QCOMPARE(int(compose(asked).status), int(CompositionResult::Status::Composed));
        if (!linked) {
            QCOMPARE(count(QStringLiteral("MovMagaTes")), movements);
            return;
        }
        const QSqlRecord header = Sql::records(database(),
                                               QStringLiteral("SELECT MMDataReg, MMidCausaleDoc, MMNumInt FROM data.%1 "
                                                              "WHERE DataReg = ?")
                                                   .arg(targetKind.headerTable),
                                               {Dates::toIso(kToday)})
                                      .first();
        QCOMPARE(count(QStringLiteral("MovMagaTes")), movements + 1);
        QCOMPARE(header.value(0).toString(), Dates::toIso(QDate(kYear, 3, 4)));
        QCOMPARE(header.value(1).toString(), causal);
        // The key names the movement the base object wrote, with the source's three rows.
        QCOMPARE(Sql::value(database(),
                            QStringLiteral("SELECT count(*) FROM data.MovMagaRig WHERE DataReg = ? AND idCausaleDoc = ? "
                                           "AND NumInt = ?"),
                            {header.value(0), header.value(1), header.value(2)})
                     .toInt(),
                 3);
        QVERIFY(header.value(2).toInt() > 0);
    }

    // With no movement asked for, all three movement key columns of the header stay NULL and no
    // movement header is added.
    void noMovementAskedLeavesTheKeyUnwritten()
    {
        addSource(*WizardKinds::source(1));
        const int movements = count(QStringLiteral("MovMagaTes"));
        QCOMPARE(int(compose(request(1, 1)).status), int(CompositionResult::Status::Composed));
        const QSqlRecord header =
            Sql::records(database(), QStringLiteral("SELECT MMDataReg, MMidCausaleDoc, MMNumInt FROM data.FATVETes "
                                                    "WHERE DataReg = ?"),
                         {Dates::toIso(kToday)})
                .first();
        for (int i = 0; i < 3; ++i)
            QVERIFY(header.isNull(i));
        QCOMPARE(count(QStringLiteral("MovMagaTes")), movements);
    }
};

// Builds the program's main function, which runs every private slot of TestComposition, with init
// and cleanup around each.
QTEST_MAIN(TestComposition)
#include "tst_composition.moc"
