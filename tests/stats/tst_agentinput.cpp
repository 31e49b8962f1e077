// The agent summary's rules without database or window: the checks of the
// criteria with every message, the criteria they give, the commission and
// the scaling of amounts to the print currency.
#include "AgentSummaryInput.h"
#include "PrintCurrency.h"

#include <QLocale>
#include <QtTest>

using namespace amb::stats;

// Registering these types lets QTest::addColumn and QFETCH carry them through the data tables
// below.
Q_DECLARE_METATYPE(amb::stats::SummaryField)
Q_DECLARE_METATYPE(amb::stats::AgentTotals)

namespace {

// Builds totals in which only the sales and credit-note kinds carry amounts, with the middle
// amount of each left at 0.0; for example, totalsOf(1000, 1220, 200, 244) gives sales 1000 and
// 1220 and credit notes 200 and 244.
AgentTotals totalsOf(double salesTaxable, double salesTotal, double creditTaxable, double creditTotal)
{
    AgentTotals totals{};
    totals[int(SummaryKind::Sales)] = {salesTaxable, 0.0, salesTotal};
    totals[int(SummaryKind::CreditNotes)] = {creditTaxable, 0.0, creditTotal};
    return totals;
}

} // namespace

// Checks the agent summary's input rules, its commission arithmetic and the scaling to the print
// currency, each through data-driven rows.
class TestAgentInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Italian formatting is set once for the whole run, because every expected text uses the comma
    // for decimals and the dot for thousands, as in "12.345,68".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void checks_data()
    {
        QTest::addColumn<QStringList>("input"); // start, end, customer code, name, id, agent code, name, id, %
        QTest::addColumn<QString>("message");   // "" passes
        QTest::addColumn<SummaryField>("field");
        // This baseline passes: a full year, no customer filter, agent AG01 with id 1, and 5
        // percent. Each row below changes only the boxes that matter to it.
        const QStringList good{"01/01/2002", "31/12/2002", "", "", "", "AG01", "Rossi Giovanni", "1", "5"};
        // Copies the baseline and overwrites the given indices, so a row lists only its changes;
        // for example, {{8, "0"}} touches the percentage alone.
        const auto with = [&good](std::initializer_list<std::pair<int, const char *>> changes) {
            QStringList input = good;
            for (const auto &[index, value] : changes)
                input[index] = QString::fromUtf8(value);
            return input;
        };
        const QString wrongDate = QStringLiteral("Errore : Data Richiesta Errata");
        const QString wrongCustomer = QStringLiteral("Errore : Codice Cliente Errato");
        const QString wrongAgent = QStringLiteral("Errore : Codice Agente Errato");
        const QString outOfRange = QStringLiteral("Errore : Percentuale non compresa tra 0 - 100");
        const QString notANumber = QStringLiteral("Errore : Percentuale Errata");
        // On rows that pass, the field column is never read, because checks() compares the field
        // only when a failure comes back.
        QTest::newRow("all customers") << good << "" << SummaryField::PeriodStart;
        QTest::newRow("one day") << with({{0, "15/01/2002"}, {1, "15/01/2002"}}) << "" << SummaryField::PeriodStart;
        QTest::newRow("a known customer") << with({{2, "C001"}, {3, "Brambilla"}, {4, "1"}}) << ""
                                          << SummaryField::PeriodStart;
        QTest::newRow("start empty") << with({{0, "  /  /    "}}) << wrongDate << SummaryField::PeriodStart;
        QTest::newRow("start impossible") << with({{0, "31/02/2002"}}) << wrongDate << SummaryField::PeriodStart;
        QTest::newRow("end partial") << with({{1, "31/12/20  "}}) << wrongDate << SummaryField::PeriodEnd;
        // Compared as text, "02/01/2003" sorts before "31/12/2002", so only a comparison of real
        // dates refuses this pair; the failure points at the start.
        QTest::newRow("start after end, compared as dates")
            << with({{0, "02/01/2003"}, {1, "31/12/2002"}}) << "Errore : Data Inizio Richiesta > Data Fine Richiesta"
            << SummaryField::PeriodStart;
        // Both the day and the percentage are wrong here, and the date message wins, which pins
        // down the order in which the checks run.
        QTest::newRow("dates before the percentage") << with({{0, "32/01/2002"}, {8, "x"}}) << wrongDate
                                                     << SummaryField::PeriodStart;
        QTest::newRow("customer code naming nobody") << with({{2, "C00"}, {4, "1"}}) << wrongCustomer
                                                     << SummaryField::CustomerCode;
        // A customer code with an id that is not a plain number is refused in the same way as an
        // unknown code, and the error points at the code box.
        QTest::newRow("customer id not a number") << with({{2, "C001"}, {3, "Brambilla"}, {4, "1 OR 1=1"}})
                                                  << wrongCustomer << SummaryField::CustomerCode;
        QTest::newRow("agent missing") << with({{5, ""}, {6, ""}}) << "Errore : Codice Agente non Inserito"
                                       << SummaryField::AgentCode;
        QTest::newRow("agent code naming nobody") << with({{5, "AG9"}, {6, ""}}) << wrongAgent << SummaryField::AgentCode;
        // An agent code without its id counts as a wrong agent, not as a missing one.
        QTest::newRow("agent id not a number") << with({{7, ""}}) << wrongAgent << SummaryField::AgentCode;
        QTest::newRow("percentage 0") << with({{8, "0"}}) << "" << SummaryField::PeriodStart;
        QTest::newRow("percentage 100") << with({{8, "100"}}) << "" << SummaryField::PeriodStart;
        QTest::newRow("percentage with decimals") << with({{8, "12,5"}}) << "" << SummaryField::PeriodStart;
        QTest::newRow("percentage negative") << with({{8, "-1"}}) << outOfRange << SummaryField::Percentage;
        // 100 passes and 100,01 fails, so the upper bound is inclusive and the decimals take part
        // in the comparison.
        QTest::newRow("percentage just above 100") << with({{8, "100,01"}}) << outOfRange << SummaryField::Percentage;
        QTest::newRow("percentage not a number") << with({{8, "5%"}}) << notANumber << SummaryField::Percentage;
        QTest::newRow("percentage empty") << with({{8, ""}}) << notANumber << SummaryField::Percentage;
    }

    void checks()
    {
        QFETCH(QStringList, input);
        QFETCH(QString, message);
        QFETCH(SummaryField, field);
        // The nine list entries map in order onto the fields of SummaryInput, in the order the
        // column comment lists.
        const SummaryInput typed{input[0], input[1], input[2], input[3], input[4], input[5], input[6], input[7], input[8]};
        const auto failure = validateAgentSummary(typed);
        // An empty expected message means the input must pass; otherwise both the exact text and
        // the field to focus must match.
        QCOMPARE(failure.has_value(), !message.isEmpty());
        if (failure)
            QCOMPARE(*failure, (SummaryFailure{message, field}));
    }

    void criteriaOfTheBoxes()
    {
        SummaryInput input{"01/02/2002", "28/02/2002", "", "", "3", "AG02", "Bianchi Laura", "2", "3,5"};
        // The dates come back as QDate values, and the agent id comes back as a number read from
        // the id box "2".
        AgentSummaryCriteria criteria = criteriaOf(input);
        QCOMPARE(criteria.from, QDate(2002, 2, 1));
        QCOMPARE(criteria.to, QDate(2002, 2, 28));
        QCOMPARE(criteria.agentId, qint64(2));
        QVERIFY(!criteria.customerId); // a stale id without a code filters nothing
        // Once a code is in the box, the customer filter appears, here with id 3.
        input.customerCode = QStringLiteral("C003");
        QCOMPARE(criteriaOf(input).customerId, std::optional<qint64>(3));
    }

    void commissions_data()
    {
        QTest::addColumn<AgentTotals>("totals");
        QTest::addColumn<QString>("percentage");
        QTest::addColumn<QString>("onTaxable");
        QTest::addColumn<QString>("onTotal");
        // The commission is the percentage of sales less credit notes: (1000 - 200) × 10% = 80,00
        // and (1220 - 244) × 10% = 97,60.
        QTest::newRow("invoices less a credit note") << totalsOf(1000, 1220, 200, 244) << "10" << "80,00" << "97,60";
        // With credit notes only, the net is negative: 30 × 3,5% = 1,05 and 36,6 × 3,5% = 1,281,
        // shown as -1,05 and -1,28.
        QTest::newRow("credit notes only: negative") << totalsOf(0, 0, 30, 36.6) << "3,5" << "-1,05" << "-1,28";
        QTest::newRow("no documents") << totalsOf(0, 0, 0, 0) << "5" << "0,00" << "0,00";
        // 123456,78 × 10% = 12345,678, which is rounded to the cent and grouped by thousands as
        // 12.345,68.
        QTest::newRow("digit grouping") << totalsOf(123456.78, 150617.27, 0, 0) << "10" << "12.345,68" << "15.061,73";
        // 2,675 has no exact binary form, yet it must round to 2,68. On the total side, the credit
        // note alone gives -2,675, which must round away from zero to -2,68.
        QTest::newRow("half a cent rounds away from zero") << totalsOf(2.675, 0, 0, 2.675) << "100" << "2,68"
                                                           << "-2,68";
        // A percentage that does not parse gives a plain "0" for both amounts, with no decimals.
        QTest::newRow("percentage not a number") << totalsOf(1000, 1220, 0, 0) << "abc" << "0" << "0";
    }

    void commissions()
    {
        QFETCH(AgentTotals, totals);
        QFETCH(QString, percentage);
        QFETCH(QString, onTaxable);
        QFETCH(QString, onTotal);
        QCOMPARE(computeCommissions(totals, percentage), (Commissions{onTaxable, onTotal}));
    }

    void printCurrencyScaling_data()
    {
        QTest::addColumn<QString>("currency"); // LookupResult2
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("scaled");
        // The lookup text holds the rate and the decimals separated by a semicolon. At rate 1 with
        // two decimals, 1234,5 keeps its single decimal and gets no grouping.
        QTest::newRow("euro: no trailing zero, no grouping") << "1;2" << QVariant(1234.5) << "1234,5";
        QTest::newRow("euro: rounded to the cent") << "1;2" << QVariant(2.675) << "2,68";
        // 10 × 1936,27 = 19362,7, which rounds to 19363 with no decimals.
        QTest::newRow("lire: factor 1936,27, no decimals") << "1936,27;0" << QVariant(10.0) << "19363";
        // 412,24 × 1936,27 = 798207,94, printed as 798208.
        QTest::newRow("lire of an invoice total") << "1936,27;0" << QVariant(412.24) << "798208";
        QTest::newRow("lire of a negative amount") << "1936,27;0" << QVariant(-10.0) << "-19363";
        QTest::newRow("a missing amount counts as 0") << "1936,27;0" << QVariant() << "0";
        // 10,5555 × 0,9 = 9,49995, which is 9,500 at three decimals and is shown without its
        // trailing zeros.
        QTest::newRow("three decimals") << "0,9;3" << QVariant(10.5555) << "9,5";
    }

    void printCurrencyScaling()
    {
        QFETCH(QString, currency);
        QFETCH(QVariant, amount);
        QFETCH(QString, scaled);
        // Every row uses the same code "X", so the rows differ only in their lookup text.
        QCOMPARE(amb::PrintCurrency::chosenFromLookup(QStringLiteral("X"), currency).amountText(amount), scaled);
    }
};

// Generates main(), which runs initTestCase and then each private slot once per data row.
QTEST_MAIN(TestAgentInput)
#include "tst_agentinput.moc"
