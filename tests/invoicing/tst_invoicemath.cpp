// The invoice arithmetic: expenses, VAT summary and totals.
#include "Amounts.h"
#include "ExpenseFixtures.h"
#include "InvoiceMath.h"
#include "LogCapture.h"

#include <QLocale>
#include <QMap>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace amb;
using namespace amb::invoicing;
using namespace amb::test;

class TestInvoiceMath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void expensesTotal_data()
    {
        QTest::addColumn<QList<Expense>>("expenses");
        QTest::addColumn<double>("total");
        QTest::newRow("none") << noExpenses() << 0.0;
        QList<Expense> mixed = noExpenses();
        mixed[0] = expense(QStringLiteral("Trasporto"), QStringLiteral("15"), QStringLiteral("20"));
        mixed[1] = expense(QStringLiteral("Imballo"), QStringLiteral("10,05"), {}, true);
        mixed[2] = expense(QStringLiteral("Senza importo"), QStringLiteral("abc"), QStringLiteral("20"));
        mixed[3] = expense({}, QStringLiteral("30"), QStringLiteral("20"));
        QTest::newRow("plain, weighted, bad amount, no description") << mixed << 28.05;
        QList<Expense> unknown = noExpenses();
        unknown[0] = expense(QStringLiteral("Trasporto"), QStringLiteral("10"), QStringLiteral("XX"));
        QTest::newRow("unknown code adds no VAT") << unknown << 10.0;
        QList<Expense> rounding = noExpenses();
        rounding[0] = expense(QStringLiteral("Trasporto"), QStringLiteral("0,125"), QStringLiteral("4"));
        QTest::newRow("VAT rounded on its own") << rounding << 0.125 + 0.01;
    }

    void expensesTotal()
    {
        QFETCH(QList<Expense>, expenses);
        QFETCH(double, total);
        QCOMPARE(invoicing::expensesTotal(expenses, rates()), total);
    }

    void expenseChecks_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("euro");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("weighted");
        QTest::addColumn<bool>("rowsHaveVat");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("box");
        QTest::newRow("untouched passes") << 0 << "" << "0" << "" << false << true << "" << "";
        QTest::newRow("0,00 is in use") << 1 << "" << "0,00" << "" << false << true
                                        << "Errore : Descrizione Spesa non Inserita" << "DSSpesa2";
        QTest::newRow("amount not a number") << 0 << "Trasporto" << "dieci" << "20" << false << true
                                             << "Errore : Importo Spesa Errato" << "EURSpesa1";
        QTest::newRow("amount not positive") << 2 << "Trasporto" << "-5" << "20" << false << true
                                             << "Errore : Importo Spesa Errato" << "EURSpesa3";
        QTest::newRow("unknown code") << 0 << "Trasporto" << "5" << "XX" << false << true
                                      << "Errore : Codice IVA Errata" << "IVASpesa1";
        QTest::newRow("weighted with a code") << 0 << "Trasporto" << "5" << "20" << true << true
                                              << "Codice IVA Errata per Calcolo Ponderato" << "IVASpesa1";
        QTest::newRow("neither code nor weighted") << 3 << "Trasporto" << "5" << "" << false << true
                                                   << "Codice IVA non Iserita" << "IVASpesa4";
        QTest::newRow("weighted without rows with VAT")
            << 3 << "Trasporto" << "5" << "" << true << false
            << "E' Stato Richiesto il Calcolo Ponderato senza Righe Dett. con IVA" << "DSSpesa1";
        QTest::newRow("weighted with rows with VAT") << 3 << "Trasporto" << "5" << "" << true << true << "" << "";
    }

    void expenseChecks()
    {
        QFETCH(int, index);
        QFETCH(QString, description);
        QFETCH(QString, euro);
        QFETCH(QString, code);
        QFETCH(bool, weighted);
        QFETCH(bool, rowsHaveVat);
        QFETCH(QString, message);
        QFETCH(QString, box);
        QList<Expense> expenses = noExpenses();
        expenses[index] = expense(description, euro, code, weighted);
        const auto error = validateExpenses(expenses, rowsHaveVat);
        QCOMPARE(error ? error->message : QString(), message);
        QCOMPARE(error ? error->box : QString(), box);
    }

    // A group that holds an expense alone is printed with the VAT the
    // document was booked with, which its stored expenses total tells,
    // whatever its code's rate is today.
    void expenseAloneKeepsItsBookedVat_data()
    {
        QTest::addColumn<QList<Expense>>("expenses");
        QTest::addColumn<double>("rateToday"); // of code 20, booked at 20
        QTest::addColumn<double>("booked");    // the stored expenses total
        QTest::addColumn<QList<double>>("vat"); // of the slots after the rows' group
        QTest::addColumn<bool>("asBooked");
        const Expense incasso = expense(QStringLiteral("Incasso"), QStringLiteral("2,17"), QStringLiteral("20"));
        const Expense bolli = expense(QStringLiteral("Bolli"), QStringLiteral("3"), QStringLiteral("20"));
        const Expense imballo = expense(QStringLiteral("Imballo"), QStringLiteral("3"), QStringLiteral("4"));
        const Expense trasporto = expense(QStringLiteral("Trasporto"), QStringLiteral("5"), QStringLiteral("10"));
        QTest::newRow("today's rate is the booked one") << QList<Expense>{incasso} << 20.0 << 2.6 << QList<double>{0.43}
                                                        << true;
        QTest::newRow("rate changed later") << QList<Expense>{incasso} << 21.0 << 2.6 << QList<double>{0.43} << true;
        QTest::newRow("two expenses alone at one code")
            << QList<Expense>{incasso, bolli} << 21.0 << 6.2 << QList<double>{0.43, 0.6} << true;
        // 5,00 joins the rows' group at its booked 10%: 0,50 of the stored total.
        QTest::newRow("an expense joining the rows' group")
            << QList<Expense>{trasporto, incasso} << 21.0 << 8.1 << QList<double>{0.43} << true;
        QTest::newRow("two codes alone cannot be told apart")
            << QList<Expense>{incasso, imballo} << 21.0 << 5.72 << QList<double>{0.46, 0.12} << false;
        // 2.100,50 of 10.000,00: 21,01% gives 2.101,00 and 21% 2.100,00.
        QTest::newRow("a single expense whose VAT no rate gives")
            << QList<Expense>{expense(QStringLiteral("Noleggio"), QStringLiteral("10000"), QStringLiteral("20"))}
            << 21.0 << 12100.5 << QList<double>{2100.5} << true;
    }

    void expenseAloneKeepsItsBookedVat()
    {
        QFETCH(QList<Expense>, expenses);
        QFETCH(double, rateToday);
        QFETCH(double, booked);
        QFETCH(QList<double>, vat);
        QFETCH(bool, asBooked);
        const VatRateLookup today = [rateToday](const QString &code) -> std::optional<double> {
            return code == QLatin1String("20") ? std::optional<double>(rateToday) : rates()(code);
        };
        // 100,00 at 10% in rows.
        const QList<VatGroup> groups{{QStringLiteral("10"), {}, 10.0, 100.0, 10.0}};
        const QList<VatSlot> computed = rowsAndExpensesTotals(groups, 100.0, 0.0, 0.0, expenses, today).slots;
        QList<VatSlot> slots = computed;
        bookExpenseOnlyVat(slots, expenses, booked);
        QCOMPARE(slots.first().vat, computed.first().vat);
        QList<double> printed;
        for (qsizetype i = 1; i < slots.size(); ++i) {
            printed << slots[i].vat;
            QVERIFY(slots[i].expenseAlone);
            QCOMPARE(slots[i].vatAsBooked, asBooked);
        }
        QCOMPARE(printed, vat);
    }

    // The converted summary adds up to the converted totals, taxable and
    // VAT apart: the euro lines to the cent, each line of another currency
    // that euro line converted, and the rounding difference spread a unit a
    // line from the slot of the largest taxable on (the VAT's from the
    // VAT-bearing one; of equal ones the first), never onto a slot at 0 %
    // and never so that a slot changes sign. A difference larger than that
    // moves nothing and is logged.
    void convertedSummaryAddsUpToTheTotals_data()
    {
        QTest::addColumn<QList<double>>("slots"); // taxable, VAT, rate of each slot
        // Of each slot: 'r' a group of rows, 'e' an expense alone, 'd' an
        // expense alone whose booked VAT is not known; all 'r' when empty.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<double>("untaxed");
        QTest::addColumn<double>("vatBooked"); // the document's VAT when not the slots' sum (-1)
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QList<double>>("expected"); // converted taxable, VAT of each slot
        QTest::addColumn<double>("vatLeft"); // what the VAT lines leave of the booked VAT, converted

        const QList<double> one{306.29, 57.83, 20};
        QTest::newRow("one group, lire") << one << "" << 0.0 << -1.0 << 1936.27 << 0 << QList<double>{593060, 111974}
                                         << 0.0;
        QTest::newRow("one group, euro") << one << "" << 0.0 << -1.0 << 1.0 << 2 << QList<double>{306.29, 57.83} << 0.0;
        // 1,23 at 20% twice as two groups: 2382 + 2382 would make 4764 of a
        // 4763 taxable; of two equal groups the first takes the lira.
        const QList<double> two{1.23, 0.25, 20, 1.23, 0.24, 20};
        QTest::newRow("two equal groups, lire") << two << "" << 0.0 << -1.0 << 1936.27 << 0
                                                << QList<double>{2381, 484, 2382, 465} << 0.0;
        QTest::newRow("two groups, euro") << two << "" << 0.0 << -1.0 << 1.0 << 2 << QList<double>{1.23, 0.25, 1.23, 0.24}
                                          << 0.0;
        QTest::newRow("two groups and rows without a code, lire")
            << two << "" << 50.0 << -1.0 << 1936.27 << 0 << QList<double>{2381, 484, 2382, 465} << 0.0;
        QTest::newRow("two groups, another currency")
            << QList<double>{0.05, 0.01, 20, 0.05, 0.01, 20} << "" << 0.0 << -1.0 << 1.1 << 2
            << QList<double>{0.05, 0.01, 0.06, 0.01} << 0.0;
        // Three-decimal VAT sums (a row's VAT keeps three) against a VAT total to the cent.
        QTest::newRow("VAT of three decimals, euro")
            << QList<double>{1.0, 0.005, 20, 1.0, 0.005, 20} << "" << 0.0 << -1.0 << 1.0 << 2
            << QList<double>{1.0, 0.0, 1.0, 0.01} << 0.0;
        // 0,05 at 10%, 0,05 at 12% and 1,00 non-taxable: its code sorts
        // last, yet it never takes the VAT's cent, which goes to the first
        // of the two equal taxed groups. In lire each VAT line is its euro
        // line converted, 0,00 and 0,01, not its three-decimal VAT.
        const QList<double> nonTaxable{0.05, 0.005, 10, 0.05, 0.006, 12, 1.0, 0.0, 0};
        QTest::newRow("0 % code last, euro") << nonTaxable << "" << 0.0 << -1.0 << 1.0 << 2
                                             << QList<double>{0.05, 0.0, 0.05, 0.01, 1.0, 0.0} << 0.0;
        QTest::newRow("0 % code last, lire") << nonTaxable << "" << 0.0 << -1.0 << 1936.27 << 0
                                             << QList<double>{97, 0, 97, 19, 1936, 0} << 0.0;
        // 1,30 at 20%, 2,60 at 10% and 1,29 excluded: the VAT's lira goes to
        // the largest taxed group, 10%, though the 20% code sorts after it.
        const QList<double> excluded{2.6, 0.26, 10, 1.3, 0.26, 20, 1.29, 0.0, 0};
        QTest::newRow("excluded code last, lire") << excluded << "" << 0.0 << -1.0 << 1936.27 << 0
                                                  << QList<double>{5034, 504, 2517, 503, 2498, 0} << 0.0;
        // A single cent of VAT that rounds to no cent: the euro line is
        // 0,00 and so is its lire line, not 4 lire.
        QTest::newRow("a single cent, lire") << QList<double>{0.01, 0.002, 20, 2.0, 0.0, 0} << "" << 0.0 << -1.0
                                             << 1936.27 << 0 << QList<double>{19, 0, 3873, 0} << 0.0;
        // A 0 % group whose rows carry VAT prints none; the half euro it
        // lacks of the document's VAT is no rounding and stays off the page.
        QTest::newRow("0 % group prints no VAT") << QList<double>{10.0, 2.0, 20, 5.0, 0.5, 0} << "" << 0.0 << 2.5 << 1.0
                                                 << 2 << QList<double>{10.0, 2.0, 5.0, 0.0} << 0.5;
        // A booked VAT no group can take without turning negative.
        QTest::newRow("no group can take it") << QList<double>{1.0, 0.2, 20, 2.0, 0.0, 0} << "" << 0.0 << -0.1 << 1.0
                                              << 2 << QList<double>{1.0, 0.2, 2.0, 0.0} << -0.3;
        // The cent the largest group cannot take without turning negative, the next takes.
        QTest::newRow("the next group takes it") << QList<double>{5.0, 0.004, 20, 1.0, 0.2, 20} << "" << 0.0 << 0.19
                                                 << 1.0 << 2 << QList<double>{5.0, 0.0, 1.0, 0.19} << 0.0;
        QTest::newRow("a negative group passes it on") << QList<double>{-3.0, -0.004, 20, 1.0, 0.2, 20} << "" << 0.0
                                                       << 0.21 << 1.0 << 2 << QList<double>{-3.0, 0.0, 1.0, 0.21} << 0.0;
        QList<double> fourteen;
        QList<double> fourteenLire;
        for (int i = 0; i < 14; ++i) {
            fourteen << 1.01 << 0.21 << i + 1;
            fourteenLire << 1956 << 407; // 1955,6 and 406,6 each
        }
        // 14,14 and 2,94 convert to 27379 and 5693, five lire short of 14
        // x 1956 and 14 x 407: the first five of the equal groups take a
        // lira less each.
        for (int i = 0; i < 5; ++i) {
            fourteenLire[2 * i] = 1955;
            fourteenLire[2 * i + 1] = 406;
        }
        QTest::newRow("fourteen groups, lire") << fourteen << "" << 0.0 << -1.0 << 1936.27 << 0 << fourteenLire << 0.0;
        // An expense of 12,34 alone in its group prints 23894 lire beside it;
        // the group, though the largest, keeps them, and the rows' group
        // takes the lira.
        const QList<double> expenseAlone{10.0, 1.0, 10, 12.34, 2.47, 20};
        QTest::newRow("an expense alone keeps its lire") << expenseAlone << "re" << 0.0 << -1.0 << 1936.27 << 0
                                                         << QList<double>{19362, 1936, 23894, 4783} << 0.0;
        // 100,00 at 10% in rows and an expense of 2,17 whose VAT, 0,46 at
        // today's rate, is not the booked one: the rows' group keeps its
        // 10,00, and the three cents to the booked 10,43 are no rounding.
        const QList<double> inDoubt{100.0, 10.0, 10, 2.17, 0.46, 21};
        QTest::newRow("VAT in doubt, off by more than rounding")
            << inDoubt << "rd" << 0.0 << 10.43 << 1.0 << 2 << QList<double>{100.0, 10.0, 2.17, 0.46} << -0.03;
        QTest::newRow("VAT in doubt takes the cent")
            << inDoubt << "rd" << 0.0 << 10.45 << 1.0 << 2 << QList<double>{100.0, 10.0, 2.17, 0.45} << 0.0;
    }

    void convertedSummaryAddsUpToTheTotals()
    {
        QFETCH(QList<double>, slots);
        QFETCH(QString, shape);
        QFETCH(double, untaxed);
        QFETCH(double, vatBooked);
        QFETCH(double, factor);
        QFETCH(int, decimals);
        QFETCH(QList<double>, expected);
        QFETCH(double, vatLeft);
        QList<VatSlot> euro;
        TaxedAmount totals{untaxed, 0.0};
        for (int i = 0; i < slots.size(); i += 3) {
            VatSlot slot{QString::number(i), {}, slots[i], slots[i + 1], slots[i + 2]};
            const QChar kind = shape.isEmpty() ? QLatin1Char('r') : shape.at(i / 3);
            slot.expenseAlone = kind != QLatin1Char('r');
            slot.vatAsBooked = kind != QLatin1Char('d');
            euro.append(slot);
            totals.taxable += slots[i];
            totals.vat += slots[i + 1];
        }
        totals.taxable = Amounts::round(totals.taxable, 2);
        totals.vat = Amounts::round(vatBooked == -1.0 ? totals.vat : vatBooked, 2);
        const PrintCurrency scale{QStringLiteral("X"), factor, decimals};
        LogCapture log;
        const QList<VatSlot> converted = convertSummary(euro, totals, {untaxed, 0.0}, scale, QStringLiteral("NC n. 7"));
        QList<double> amounts;
        double taxable = scale.converted(untaxed);
        double vat = 0.0;
        for (const VatSlot &slot : converted) {
            amounts << slot.taxable << slot.vat;
            taxable += slot.taxable;
            vat += slot.vat;
        }
        QCOMPARE(amounts, expected);
        QCOMPARE(Amounts::round(taxable, decimals), scale.converted(totals.taxable));
        QCOMPARE(Amounts::round(scale.converted(totals.vat) - vat, decimals), vatLeft);
        // What is not rounding is logged with the document, the currency and the amount.
        if (vatLeft == 0.0) {
            QCOMPARE(log.text(), QString());
        } else {
            QCOMPARE(log.messages().size(), 1);
            for (const QString &part : {QStringLiteral("NC n. 7"), QStringLiteral(" X "), Amounts::plainText(vatLeft)})
                QVERIFY2(log.text().contains(part), qPrintable(log.text()));
        }
    }

    // A thousand documents of random rows (VAT codes, discounts) and
    // expenses (weighted, joining a group, of their own). Their totals are
    // worked out again here, apart from the program's arithmetic, in whole
    // cents from the rows' figures: each row's gross, discounts, taxable and
    // VAT (in tenths of a cent), each code's taxable and VAT (with the
    // weighted expenses shared out in proportion to the groups' taxable, the
    // last group taking the rest, and a plain expense joining the group of
    // its code), the document's taxable, VAT and total. Each total
    // converted into lire, euro and another currency is worked out the same
    // way, in whole units of that currency. The program's totals and VAT by
    // code must be those figures, and its converted VAT summary must add up
    // to the converted totals.
    void randomDocumentsAddUp()
    {
        // Half away from zero, for amounts that are never negative.
        const auto divided = [](qint64 amount, qint64 by) { return (2 * amount + by) / (2 * by); };
        const auto cents = [](double euro) { return qRound64(euro * 100.0); };
        const auto percentOf = [](const QString &code) { return code.toLongLong(); };
        struct Currency
        {
            PrintCurrency scale;
            qint64 unitsPerMillionCents; // what a million cents of euro are in the currency's smallest unit
        };
        const QList<Currency> currencies{{{QStringLiteral("LIT"), 1936.27, 0}, 19362700},
                                         {PrintCurrency::euro(), 1000000},
                                         {{QStringLiteral("X"), 0.8765, 2}, 876500}};

        QRandomGenerator random(20011);
        const QStringList codes{QStringLiteral("20"), QStringLiteral("10"), QStringLiteral("4")};
        for (int document = 0; document < 1000; ++document) {
            QMap<QString, VatGroup> byCode;
            double rowValues = 0.0;
            TaxedAmount untaxed;
            // The same document, in whole cents (VAT of the rows in tenths of a cent).
            QMap<QString, qint64> groupTaxable;
            QMap<QString, qint64> groupVatMils;
            qint64 allRowsTaxable = 0;
            qint64 untaxedTaxable = 0;

            const int discount = random.bounded(3) == 0 ? random.bounded(20) : 0;
            const int rows = 1 + random.bounded(6);
            for (int r = 0; r < rows; ++r) {
                const QString code = random.bounded(5) == 0 ? QString() : codes[random.bounded(3)];
                const int quantity = 1 + random.bounded(9);
                const int priceMils = random.bounded(100000);
                const int rowDiscount = random.bounded(2) ? random.bounded(30) : 0;
                RowInput input;
                input.quantity = quantity;
                input.unitPriceEuro = priceMils / 1000.0;
                input.rowDiscountPercent = rowDiscount;
                input.documentDiscountPercent = discount;
                input.vatPercent = code.isEmpty() ? std::nullopt : rates()(code);
                const RowAmounts amounts = computeRowAmounts(input);
                rowValues += amounts.taxable;

                const qint64 gross = divided(qint64(quantity) * priceMils, 10);
                const qint64 net = gross - divided(rowDiscount * gross, 100);
                const qint64 taxable = net - divided(discount * net, 100);
                allRowsTaxable += taxable;
                if (code.isEmpty()) {
                    untaxed.taxable += amounts.taxable;
                    untaxed.vat += amounts.vat;
                    untaxedTaxable += taxable;
                    continue;
                }
                VatGroup &group = byCode[code];
                group.code = code;
                group.percent = rates()(code);
                group.taxable += amounts.taxable;
                group.vat += amounts.vat;
                groupTaxable[code] += taxable;
                groupVatMils[code] += divided(percentOf(code) * taxable * 10, 100);
            }
            QList<Expense> expenses = noExpenses();
            qint64 weighted = 0;
            QList<QPair<QString, qint64>> plain; // code, cents
            for (int e = 0; e < 4; ++e) {
                const int amount = random.bounded(5000) + 1;
                const QString text = Amounts::plainText(amount / 100.0);
                switch (random.bounded(4)) {
                case 0:
                    if (!byCode.isEmpty()) {
                        expenses[e] = expense(QStringLiteral("Trasporto"), text, {}, true);
                        weighted += amount;
                    }
                    break;
                case 1: {
                    const QString code = codes[random.bounded(3)];
                    expenses[e] = expense(QStringLiteral("Imballo"), text, code);
                    plain.append({code, amount});
                    break;
                }
                default:
                    break;
                }
            }

            // Taxable and VAT of each code, in cents.
            QMap<QString, qint64> taxableByCode;
            QMap<QString, qint64> vatByCode;
            qint64 shared = 0;
            const QStringList groups = groupTaxable.keys(); // in the order of the program's groups
            for (const QString &code : groups) {
                qint64 taxable = groupTaxable.value(code);
                qint64 vat = divided(groupVatMils.value(code), 10);
                const qint64 percent = percentOf(code);
                if (weighted > 0) {
                    qint64 share = 0;
                    if (code == groups.last())
                        share = weighted - shared;
                    else
                        share = allRowsTaxable > 0 ? divided(taxable * weighted, allRowsTaxable) : taxable;
                    shared += share;
                    taxable += share;
                    vat = divided(taxable * percent, 100);
                }
                for (const auto &[expenseCode, amount] : std::as_const(plain)) {
                    if (expenseCode == code) {
                        taxable += amount;
                        vat = divided(taxable * percent, 100);
                    }
                }
                taxableByCode[code] = taxable;
                vatByCode[code] = vat;
            }
            for (const auto &[code, amount] : std::as_const(plain)) {
                if (groups.contains(code))
                    continue;
                taxableByCode[code] += amount;
                vatByCode[code] += divided(amount * percentOf(code), 100);
            }
            qint64 documentTaxable = untaxedTaxable;
            qint64 documentVat = 0;
            for (const QString &code : taxableByCode.keys()) {
                documentTaxable += taxableByCode.value(code);
                documentVat += vatByCode.value(code);
            }

            const DocumentTotals euro =
                rowsAndExpensesTotals(byCode.values(), rowValues, untaxed.taxable, untaxed.vat, expenses, rates());
            QMap<QString, qint64> programTaxable;
            QMap<QString, qint64> programVat;
            for (const VatSlot &slot : euro.slots) {
                programTaxable[slot.code] += cents(slot.taxable);
                programVat[slot.code] += cents(slot.vat);
            }
            QCOMPARE(programTaxable, taxableByCode);
            QCOMPARE(programVat, vatByCode);
            QCOMPARE(cents(euro.taxable), documentTaxable);
            QCOMPARE(cents(euro.vat), documentVat);
            QCOMPARE(cents(euro.total), documentTaxable + documentVat);

            const TaxedAmount stored{Amounts::round(euro.taxable, 2), Amounts::round(euro.vat, 2)};
            const QList<VatSlot> euroPage = convertSummary(euro.slots, stored, untaxed, PrintCurrency::euro());
            for (const Currency &currency : currencies) {
                const PrintCurrency &scale = currency.scale;
                const auto converted = [&currency](qint64 amount) {
                    return (2 * amount * currency.unitsPerMillionCents + 1000000) / 2000000;
                };
                const auto units = [&scale](double amount) { return qRound64(amount * std::pow(10.0, scale.decimals)); };
                QCOMPARE(units(scale.converted(stored.taxable)), converted(documentTaxable));
                QCOMPARE(units(scale.converted(stored.vat)), converted(documentVat));
                QCOMPARE(units(scale.converted(stored.taxable + stored.vat)), converted(documentTaxable + documentVat));

                const QList<VatSlot> summary = convertSummary(euro.slots, stored, untaxed, scale);
                QCOMPARE(summary.size(), euro.slots.size());
                if (summary.isEmpty())
                    continue;
                qint64 taxable = units(scale.converted(untaxed.taxable));
                qint64 vat = units(scale.converted(untaxed.vat));
                for (const VatSlot &slot : summary) {
                    taxable += units(slot.taxable);
                    vat += units(slot.vat);
                }
                QCOMPARE(taxable, converted(documentTaxable));
                QCOMPARE(vat, converted(documentVat));
                // Each line is within one unit of its euro line converted, and keeps its sign.
                for (qsizetype i = 0; i < summary.size(); ++i) {
                    QVERIFY(std::abs(units(summary[i].taxable) - units(scale.converted(euroPage[i].taxable))) <= 1);
                    QVERIFY(std::abs(units(summary[i].vat) - units(scale.converted(euroPage[i].vat))) <= 1);
                    QVERIFY(summary[i].taxable >= 0 && summary[i].vat >= 0);
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestInvoiceMath)
#include "tst_invoicemath.moc"
