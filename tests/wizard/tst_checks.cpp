// The "Avanti" of the supplier and movement page: one case per message, the
// fiscal year's bounds, the sign rule for every kind with a movement, and
// the registry reads behind it.
#include "BaseFixture.h"
#include "Dates.h"
#include "SupplierMovementCheck.h"
#include "WizardArchive.h"

#include <QtTest>

using namespace amb;
using namespace amb::wizard;

namespace {
// The date box's text when no digit is typed; rows use it for "no date".
const QString kEmpty = QStringLiteral("  /  /    ");
// Sign marker for "no causal at all". It differs from "", which sets a causal whose sign is empty.
const QString kNone = QStringLiteral("<none>");
} // namespace

// check runs the pure SupplierMovementCheck on inputs built row by row; archive reads the demo
// databases of a fixture folder.
class TestChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void check_data()
    {
        // The kind as a number. The row names give 1 immediate, 2 accompanying, 3 purchase, 4
        // credit note, 5 ddt, 7 quote, 8 order, 9 supplier order, 10 return note.
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("supplierCode");
        QTest::addColumn<QString>("supplierName");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("causalCode");
        QTest::addColumn<QString>("causalDescription");
        // True sets the fiscal year 01/01/2003–31/12/2003 in check().
        QTest::addColumn<bool>("yearDefined");
        QTest::addColumn<QString>("sign");    // the causal's sign; <none> when no causal has the code
        QTest::addColumn<QString>("message"); // "" when every check passes
        // The SupplierMovementCheck::Field the check should focus, as an int.
        QTest::addColumn<int>("focus");
        // Expected movementRequested. It also decides whether causalType and movementDate are
        // compared.
        QTest::addColumn<bool>("movement");

        // Fields are stored as ints so they fit the int column and compare with int(result.focus).
        const int none = int(SupplierMovementCheck::Field::None);
        const int supplier = int(SupplierMovementCheck::Field::SupplierCode);
        const int date = int(SupplierMovementCheck::Field::MovementDate);
        const int causal = int(SupplierMovementCheck::Field::Causal);
        const QString wrongSupplier = QStringLiteral("Codice Fornitore Errato");
        const QString wrongDate = QStringLiteral("Data Movimento Magazzino Errata");
        const QString noYear = QStringLiteral("Esercizio Azienda non Definito");
        const QString outOfYear = QStringLiteral("Data Movimento Magazzino Errata per Esercizio");
        const QString wrongCausal = QStringLiteral("Causale Mov. Magazzino Errata");
        const QString wrongSign = QStringLiteral("Causale con Segno Operazione Errata");
        // A date well inside the 2003 year, used where the date itself is not under test.
        const QString in = QStringLiteral("15/06/2003");

        // Nothing asked for.
        QTest::newRow("no movement") << 1 << "" << "" << kEmpty << "" << "" << true << "-" << "" << none << false;
        // "//" is an empty date in the other form a box can give; like kEmpty, it asks for
        // nothing.
        QTest::newRow("empty date as the box gives it") << 1 << "" << "" << "//" << "" << "" << true << "-" << ""
                                                        << none << false;
        // The supplier, for purchases and supplier orders only.
        QTest::newRow("purchase without supplier") << 3 << "" << "" << kEmpty << "" << "" << true << "+"
                                                   << wrongSupplier << supplier << false;
        // Supplier order (9) needs a supplier too; a code with no name fails like no supplier.
        QTest::newRow("supplier code without name") << 9 << "F999" << "" << kEmpty << "" << "" << true << "+"
                                                    << wrongSupplier << supplier << false;
        QTest::newRow("name without code") << 3 << "" << "Rossi" << kEmpty << "" << "" << true << "+"
                                           << wrongSupplier << supplier << false;
        QTest::newRow("supplier given") << 3 << "F001" << "Rossi" << kEmpty << "" << "" << true << "+" << "" << none
                                        << false;
        // The supplier is checked before the date: this impossible date still reports the
        // supplier.
        QTest::newRow("supplier before the movement") << 9 << "" << "" << "31/02/2003" << "" << "" << true << "+"
                                                      << wrongSupplier << supplier << false;
        QTest::newRow("sales ignore the supplier") << 1 << "" << "" << kEmpty << "" << "" << true << "-" << ""
                                                   << none << false;
        // The date: strict, day first.
        QTest::newRow("impossible date") << 1 << "" << "" << "31/02/2003" << "VEN" << "Vendita" << true << "-"
                                         << wrongDate << date << false;
        QTest::newRow("partial date") << 1 << "" << "" << "15/06/" << "VEN" << "Vendita" << true << "-" << wrongDate
                                      << date << false;
        // A causal typed without a date is reported on the date.
        QTest::newRow("causal without date") << 1 << "" << "" << kEmpty << "VEN" << "Vendita" << true << "-"
                                             << wrongDate << date << false;
        // Without a fiscal year, a valid date fails with noYear and the focus on the date.
        QTest::newRow("no fiscal year") << 1 << "" << "" << in << "VEN" << "Vendita" << false << "-" << noYear << date
                                        << false;
        // The year's bounds are inclusive: its first and last days pass and request a movement.
        QTest::newRow("first day of the year") << 1 << "" << "" << "01/01/2003" << "VEN" << "Vendita" << true << "-"
                                               << "" << none << true;
        QTest::newRow("last day of the year") << 1 << "" << "" << "31/12/2003" << "VEN" << "Vendita" << true << "-"
                                              << "" << none << true;
        // One day outside on either side gives outOfYear.
        QTest::newRow("day before the year") << 1 << "" << "" << "31/12/2002" << "VEN" << "Vendita" << true << "-"
                                             << outOfYear << date << false;
        QTest::newRow("day after the year") << 1 << "" << "" << "01/01/2004" << "VEN" << "Vendita" << true << "-"
                                            << outOfYear << date << false;
        // The causal.
        QTest::newRow("date without causal") << 1 << "" << "" << in << "" << "" << true << kNone << wrongCausal
                                             << causal << false;
        // A causal with sign "-" is supplied, yet an empty description fails. So it is the empty
        // description, not the missing causal, that fails this row.
        QTest::newRow("code not decoded") << 1 << "" << "" << in << "XX" << "" << true << "-" << wrongCausal << causal
                                          << false;
        // A described code with no matching causal (kNone) also gives wrongCausal.
        QTest::newRow("no causal with the code") << 1 << "" << "" << in << "XX" << "Vecchia" << true << kNone
                                                 << wrongCausal << causal << false;
        // The sign, by kind.
        QTest::newRow("immediate -") << 1 << "" << "" << in << "C" << "d" << true << "-" << "" << none << true;
        // Kinds 1, 2 and 5 require "-" and kinds 3, 4 and 9 require "+"; the other sign fails with
        // the focus on the causal.
        QTest::newRow("immediate +") << 1 << "" << "" << in << "C" << "d" << true << "+" << wrongSign << causal
                                     << false;
        QTest::newRow("accompanying -") << 2 << "" << "" << in << "C" << "d" << true << "-" << "" << none << true;
        QTest::newRow("accompanying +") << 2 << "" << "" << in << "C" << "d" << true << "+" << wrongSign << causal
                                        << false;
        QTest::newRow("purchase +") << 3 << "F001" << "Rossi" << in << "C" << "d" << true << "+" << "" << none
                                    << true;
        QTest::newRow("purchase -") << 3 << "F001" << "Rossi" << in << "C" << "d" << true << "-" << wrongSign
                                    << causal << false;
        QTest::newRow("credit note +") << 4 << "" << "" << in << "C" << "d" << true << "+" << "" << none << true;
        QTest::newRow("credit note -") << 4 << "" << "" << in << "C" << "d" << true << "-" << wrongSign << causal
                                       << false;
        QTest::newRow("ddt -") << 5 << "" << "" << in << "C" << "d" << true << "-" << "" << none << true;
        QTest::newRow("ddt +") << 5 << "" << "" << in << "C" << "d" << true << "+" << wrongSign << causal << false;
        QTest::newRow("supplier order +") << 9 << "F001" << "Rossi" << in << "C" << "d" << true << "+" << "" << none
                                          << true;
        QTest::newRow("supplier order -") << 9 << "F001" << "Rossi" << in << "C" << "d" << true << "-" << wrongSign
                                          << causal << false;
        // An empty sign matches neither rule.
        QTest::newRow("empty sign") << 4 << "" << "" << in << "C" << "d" << true << "" << wrongSign << causal << false;
        // "- " with a trailing space fails, so the sign must match exactly.
        QTest::newRow("other sign") << 1 << "" << "" << in << "C" << "d" << true << "- " << wrongSign << causal
                                    << false;
        // Kinds without movement fields ignore what the boxes hold.
        QTest::newRow("quote ignores the movement") << 7 << "" << "" << "31/02/2003" << "XX" << "" << false << kNone
                                                    << "" << none << false;
        // Order (8) requests no movement even with valid movement fields.
        QTest::newRow("order ignores the movement") << 8 << "" << "" << in << "C" << "d" << true << "+" << "" << none
                                                    << false;
        QTest::newRow("return note ignores the movement") << 10 << "" << "" << in << "" << "" << true << kNone << ""
                                                          << none << false;
    }

    // Builds the input from the row. The fiscal year is set only when yearDefined, and the causal
    // (type "A") only when sign is not kNone.
    void check()
    {
        QFETCH(int, target);
        QFETCH(QString, supplierCode);
        QFETCH(QString, supplierName);
        QFETCH(QString, date);
        QFETCH(QString, causalCode);
        QFETCH(QString, causalDescription);
        QFETCH(bool, yearDefined);
        QFETCH(QString, sign);
        QFETCH(QString, message);
        QFETCH(int, focus);
        QFETCH(bool, movement);

        SupplierMovementInput input;
        input.targetKind = target;
        input.supplierCode = supplierCode;
        input.supplierName = supplierName;
        input.movementDate = date;
        input.causalCode = causalCode;
        input.causalDescription = causalDescription;
        if (yearDefined)
            input.fiscalYear = FiscalYearSpan{QDate(2003, 1, 1), QDate(2003, 12, 31)};
        if (sign != kNone)
            input.causal = MovementCausal{sign, QStringLiteral("A")};

        const SupplierMovementCheck result = SupplierMovementCheck::run(input);
        QCOMPARE(result.message, message);
        QCOMPARE(int(result.focus), focus);
        // ok() must agree with an empty message in every row.
        QCOMPARE(result.ok(), message.isEmpty());
        QCOMPARE(result.movementRequested, movement);
        // The causal's type is passed on only when a movement is requested; otherwise it is empty.
        QCOMPARE(result.causalType, movement ? QStringLiteral("A") : QString());
        if (movement)
            QCOMPARE(result.movementDate, Dates::fromDisplay(date));
    }

    // The rows the checks read, by the values typed.
    void archive()
    {
        // A default fixture puts the demo databases in place.
        ProgramFixture folder;
        auto base = makeBase(folder, QStringLiteral("MARIO"), QStringLiteral("PC1"));
        const WizardArchive archive(base->database());

        // Lower-case "f001" finds the row stored as "F001", so the lookup does not depend on case.
        const auto supplier = archive.supplierByCode(QStringLiteral("f001"));
        QVERIFY(supplier);
        QCOMPARE(supplier->id, 1);
        QCOMPARE(supplier->code, QStringLiteral("F001"));
        QVERIFY(supplier->name.startsWith(QStringLiteral("Distribuzione")));
        // A code with quotes and an OR clause must match no supplier, not every row.
        QVERIFY(!archive.supplierByCode(QStringLiteral("F001\" OR \"1\"=\"1")));
        // An empty code finds nothing.
        QVERIFY(!archive.supplierByCode(QString()));

        // The demo data's year 2001 spans the whole calendar year; 1999 is absent.
        const auto year = archive.fiscalYear(QStringLiteral("2001"));
        QVERIFY(year);
        QCOMPARE(year->first, QDate(2001, 1, 1));
        QCOMPARE(year->last, QDate(2001, 12, 31));
        QVERIFY(!archive.fiscalYear(QStringLiteral("1999")));

        // Causal lookup takes a lower-case code too; "sca" gives sign "-" and type "A".
        const auto causal = archive.causal(QStringLiteral("sca"));
        QVERIFY(causal);
        QCOMPARE(causal->sign, QStringLiteral("-"));
        QCOMPARE(causal->type, QStringLiteral("A"));
        QVERIFY(!archive.causal(QStringLiteral("ZZZ")));
    }
};

// QTEST_MAIN makes the application object and runs each slot. The moc include is needed because
// this Q_OBJECT class is declared in the .cpp.
QTEST_MAIN(TestChecks)
#include "tst_checks.moc"
