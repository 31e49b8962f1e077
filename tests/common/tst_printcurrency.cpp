// The print currency: the one conversion of a euro amount, its text, the
// euro told by its code, and the look-up results the base object hands on.
#include "Error.h"
#include "PrintCurrency.h"

#include <QLocale>
#include <limits>
#include <QtTest>

using amb::PrintCurrency;

// Lets PrintCurrency be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(amb::PrintCurrency)

class TestPrintCurrency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The Italian locale makes amountText write a decimal comma ("1234,5") and lets look-up
    // answers such as "1936,27;0" be read.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void conversion_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("decimals");
        // A QVariant, so that a row can pass an invalid value for a missing amount.
        QTest::addColumn<QVariant>("euro");
        QTest::addColumn<double>("converted");
        QTest::addColumn<QString>("text");
        // Trailing zeros are dropped and no thousands separator is written.
        QTest::newRow("euro: no trailing zero") << "EURO" << 1.0 << 2 << QVariant(1234.5) << 1234.5 << "1234,5";
        // 2.675 has no exact binary form and is stored just below 2.675, yet it must still round
        // up to 2.68.
        QTest::newRow("euro: half a cent up") << "EURO" << 1.0 << 2 << QVariant(2.675) << 2.68 << "2,68";
        // Halves round away from zero: -0.005 becomes -0.01.
        QTest::newRow("euro: half a cent, negative") << "EURO" << 1.0 << 2 << QVariant(-0.005) << -0.01 << "-0,01";
        // 10 × 1936.27 = 19362.7, which rounds to 19363 with no decimals.
        QTest::newRow("lire") << "LIT" << 1936.27 << 0 << QVariant(10.0) << 19363.0 << "19363";
        // 0.1234 × 1936.27 ≈ 238.94, which becomes 239.
        QTest::newRow("lire of a unit price") << "LIT" << 1936.27 << 0 << QVariant(0.1234) << 239.0 << "239";
        QTest::newRow("half a unit up") << "X2" << 2.0 << 0 << QVariant(1.25) << 3.0 << "3";
        // -1.25 × 2 = -2.5, which becomes -3.
        QTest::newRow("half a unit away from zero") << "X2" << 2.0 << 0 << QVariant(-1.25) << -3.0 << "-3";
        // 12.34 × 0.8765 = 10.81601, which becomes 10.82.
        QTest::newRow("another currency") << "USD" << 0.8765 << 2 << QVariant(12.34) << 10.82 << "10,82";
        // 10.5555 × 0.9 = 9.49995, which rounds to 9.500 at three decimals and is printed "9,5".
        QTest::newRow("three decimals") << "X3" << 0.9 << 3 << QVariant(10.5555) << 9.5 << "9,5";
        // An invalid QVariant converts to 0.
        QTest::newRow("a missing amount prints 0") << "LIT" << 1936.27 << 0 << QVariant() << 0.0 << "0";
    }

    void conversion()
    {
        QFETCH(QString, code);
        QFETCH(double, factor);
        QFETCH(int, decimals);
        QFETCH(QVariant, euro);
        QFETCH(double, converted);
        QFETCH(QString, text);
        const PrintCurrency currency{code, factor, decimals};
        QCOMPARE(currency.converted(euro.toDouble()), converted);
        QCOMPARE(currency.amountText(euro), text);
        // What the base object hands on reads back as the same currency.
        const std::optional<PrintCurrency> handedOn = PrintCurrency::fromLookup(code, currency.lookupText());
        QVERIFY(handedOn);
        QCOMPARE(handedOn->amountText(euro), text);
        QCOMPARE(handedOn->isEuro(), currency.isEuro());
    }

    void euroByItsCode_data()
    {
        QTest::addColumn<PrintCurrency>("currency");
        QTest::addColumn<bool>("euro");
        QTest::newRow("the euro") << PrintCurrency::euro() << true;
        // The code decides the euro, whatever its case.
        QTest::newRow("the euro's code, any case") << PrintCurrency{QStringLiteral("Euro"), 1.0, 2} << true;
        QTest::newRow("unset: the euro") << PrintCurrency{} << true;
        // A factor of 1 with two decimals does not make a currency the euro.
        QTest::newRow("1:1 with two decimals, another code") << PrintCurrency{QStringLiteral("USD"), 1.0, 2} << false;
        QTest::newRow("lire") << PrintCurrency{QStringLiteral("LIT"), 1936.27, 0} << false;
    }

    void euroByItsCode()
    {
        QFETCH(PrintCurrency, currency);
        QFETCH(bool, euro);
        QCOMPARE(currency.isEuro(), euro);
    }

    // Look-up results that cannot be read are an error, never the euro; a
    // choice given up is no currency.
    void lookupAnswers_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("answer"); // the second look-up result
        QTest::addColumn<QString>("read");   // the code read back, "" none, "!" an error
        // The rate with a decimal comma, then ";" and the number of decimals.
        QTest::newRow("lire") << "LIT" << "1936,27;0" << "LIT";
        QTest::newRow("given up") << "Annulla" << "" << "";
        // An empty code with no answer also gives no currency rather than an error.
        QTest::newRow("nothing chosen") << "" << "" << "";
        // A real code with no answer is an error.
        QTest::newRow("no answer") << "LIT" << "" << "!";
        QTest::newRow("no decimals") << "LIT" << "1936,27" << "!";
        QTest::newRow("decimals not a digit") << "LIT" << "1936,27;x" << "!";
        QTest::newRow("factor not a number") << "LIT" << "cambio;0" << "!";
        QTest::newRow("factor too large to be a number") << "LIT" << "inf;0" << "!";
        // The rate must be above zero; rows 328 and 330 refuse infinity and negative rates as
        // well.
        QTest::newRow("factor of nothing") << "LIT" << "0;0" << "!";
        QTest::newRow("factor below nothing") << "LIT" << "-1936,27;0" << "!";
    }

    void lookupAnswers()
    {
        QFETCH(QString, code);
        QFETCH(QString, answer);
        QFETCH(QString, read);
        try {
            const std::optional<PrintCurrency> currency = PrintCurrency::fromLookup(code, answer);
            // No currency compares as an empty name.
            QCOMPARE(currency ? currency->name : QString(), read);
        } catch (const amb::Error &error) {
            // A throw is only expected on "!" rows; the message quotes both the code and the
            // answer.
            QCOMPARE(QStringLiteral("!"), read);
            QCOMPARE(error.message(), QStringLiteral("Impossibile leggere la valuta di stampa \"%1\": il cambio e i "
                                                     "decimali \"%2\" non sono validi.")
                                          .arg(code, answer));
        }
        // A print under way has chosen: a choice given up is an error there
        // too, and says so, never that the rate is bad.
        if (read.isEmpty()) {
            try {
                PrintCurrency::chosenFromLookup(code, answer);
                QFAIL("a print went on without a currency");
            } catch (const amb::Error &error) {
                QCOMPARE(error.message(), QStringLiteral("Nessuna valuta di stampa scelta: la stampa non può continuare."));
            }
        } else if (read == QLatin1String("!")) {
            QVERIFY_THROWS_EXCEPTION(amb::Error, PrintCurrency::chosenFromLookup(code, answer));
        } else {
            // A readable answer returns the currency itself.
            QCOMPARE(PrintCurrency::chosenFromLookup(code, answer).name, read);
        }
    }

    // The currency chosen is handed on only when the prints can read it
    // back: a code that reads as no choice is refused as such.
    void aCurrencyHandedOnReadsBack_data()
    {
        QTest::addColumn<PrintCurrency>("currency");
        // An empty refusal means checkHandedOn must return without throwing.
        QTest::addColumn<QString>("refusal"); // "" handed on
        QTest::newRow("lire") << PrintCurrency{QStringLiteral("LIT"), 1936.27, 0} << "";
        // The refusal quotes "inf;2", the text that would be handed on, in the same words
        // fromLookup uses.
        QTest::newRow("a rate too large to be written")
            << PrintCurrency{QStringLiteral("XL"), std::numeric_limits<double>::infinity(), 2}
            << "Impossibile leggere la valuta di stampa \"XL\": il cambio e i decimali \"inf;2\" non sono validi.";
        // fromLookup would read this code as a choice given up, so it is refused here.
        QTest::newRow("a code that reads as given up")
            << PrintCurrency{QStringLiteral("Annulla"), 1936.27, 0}
            << "La valuta \"Annulla\" non può essere la valuta di stampa: il suo codice vale come nessuna scelta.";
    }

    void aCurrencyHandedOnReadsBack()
    {
        QFETCH(PrintCurrency, currency);
        QFETCH(QString, refusal);
        try {
            currency.checkHandedOn();
            // Reached only without a throw, so the row must expect no refusal.
            QCOMPARE(QString(), refusal);
        } catch (const amb::Error &error) {
            QCOMPARE(error.message(), refusal);
        }
    }
};

QTEST_MAIN(TestPrintCurrency)
#include "tst_printcurrency.moc"
