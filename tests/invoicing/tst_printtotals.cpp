// The totals a document prints, for every kind and layout, in euro and in
// lire: documents of one, two and fourteen VAT groups, of many rows, with
// codes at 0 % that sort last, rows without a VAT code, weighted and plain
// expenses and a document discount are entered and stored as a user does,
// then written as PDF. The rendered page's totals are the stored euro
// totals converted, which are the stored lire totals themselves, and its
// VAT summary adds up to them with no VAT on a 0 % group and no negative
// amount. Each line of the summary in lire is within a lira of the same
// line of the euro page converted, and an expense alone in its group prints
// the same lire as the group. A document whose stored totals differ from
// its rows' sums prints the stored ones; one whose VAT code's rate was
// changed in the archive afterwards prints the VAT it was booked with,
// whichever group the code is: the largest, a smaller one, or that of an
// expense alone. Each summary line carries its own code's description,
// whole, and none once the code is removed from the archive's table.
#include "Amounts.h"
#include "ChartAggregator.h"
#include "ChartTable.h"
#include "KindBehaviour.h"
#include "LogCapture.h"
#include "ModalDriver.h"
#include "ReportEngine.h"
#include "ReportTestSupport.h"
#include "ServiceFixture.h"
#include "TestOutput.h"

#include <QSet>

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;
using namespace servicetest;

namespace {

// A row of a document: its text, unit price and VAT code ("" none).
struct PrintRow
{
    QString price;
    QString vat;
};

// An expense: amount in euro, VAT code, weighted.
struct PrintExpense
{
    QString amount;
    QString vat;
    bool weighted = false;
};

struct PrintCase
{
    QList<PrintRow> rows;
    QList<PrintExpense> expenses;
    QString discount;
    // Once stored, the archive's totals are a cent apart from the rows' sums.
    bool storedTotalsDiffer = false;
    // Once stored, the rate of this VAT code goes one point up in the archive.
    QString rateRaisedLater = QString();
    // Once stored, this code is removed from the archive's table.
    QString codeRemovedLater = QString();
    // The payment method of the document, "" the party's own.
    QString payment = QString();
};

// Two rows of 1,23 at 20%: each 2382 lire, the group 4763 and its VAT 949
// (0,49), where the rows' VAT, 0,492, converts to 953.
PrintCase oneGroup()
{
    return {{{QStringLiteral("1,23"), QStringLiteral("T20")}, {QStringLiteral("1,23"), QStringLiteral("T20")}}, {}, {}};
}

// Groups whose conversions round apart, and a row without a VAT code.
PrintCase twoGroups()
{
    return {{{QStringLiteral("1,23"), QStringLiteral("T20")},
             {QStringLiteral("1,23"), QStringLiteral("T10")},
             {QStringLiteral("306,29"), QStringLiteral("T20")},
             {QStringLiteral("0,33"), QString()}},
            {},
            {}};
}

PrintCase fourteenGroups()
{
    PrintCase document;
    for (int i = 1; i <= 14; ++i)
        document.rows.append({QStringLiteral("1,0%1").arg(i % 10), QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'))});
    return document;
}

// A weighted expense spread over both groups, one joining the 20% group and
// one of its own code.
PrintCase withExpenses()
{
    PrintCase document = twoGroups();
    document.expenses = {{QStringLiteral("9,15"), QString(), true},
                         {QStringLiteral("0,02"), QStringLiteral("T20"), false},
                         {QStringLiteral("0,13"), QStringLiteral("T04"), false}};
    return document;
}

// Many rows whose lire, summed, are tens of lire away from the conversion
// of the euro totals: 45 x 1956 = 88020 lire against 45,45 euro = 88003.
PrintCase manyRows()
{
    PrintCase document;
    for (int i = 0; i < 45; ++i)
        document.rows.append({QStringLiteral("1,01"), QStringLiteral("T20")});
    return document;
}

// The VAT of 0,05 at 10 % and 0,05 at 12 % (0,005 and 0,006) makes one cent
// in the total; the non-taxable code sorts last.
PrintCase nonTaxableLast()
{
    return {{{QStringLiteral("0,05"), QStringLiteral("10")},
             {QStringLiteral("0,05"), QStringLiteral("12")},
             {QStringLiteral("1,00"), QStringLiteral("NI8")}},
            {},
            {}};
}

// In lire the groups' VAT, 503 + 503, is a lira short of the total's 1007;
// the excluded code sorts last.
PrintCase excludedLast()
{
    return {{{QStringLiteral("1,30"), QStringLiteral("20")},
             {QStringLiteral("2,60"), QStringLiteral("10")},
             {QStringLiteral("1,29"), QStringLiteral("E15")}},
            {},
            {}};
}

// Fourteen codes, one of them removed from the archive's table once the
// document is stored, and the codes of the non-taxable and exempt lines.
PrintCase codeRemovedLater()
{
    PrintCase document = fourteenGroups();
    document.rows.append({{QStringLiteral("1,00"), QStringLiteral("NI41")},
                          {QStringLiteral("1,00"), QStringLiteral("NI8")},
                          {QStringLiteral("1,00"), QStringLiteral("E10")}});
    document.codeRemovedLater = QStringLiteral("G04");
    return document;
}

// A description wider than its column before another code's.
PrintCase wideDescriptions()
{
    return {{{QStringLiteral("1,00"), QStringLiteral("N8C")},
             {QStringLiteral("1,00"), QStringLiteral("NI8")},
             {QStringLiteral("1,00"), QStringLiteral("10")}},
            {},
            {}};
}

// Each code of the VAT summary and the description printed in its row ("" none):
// the description starts on the code's line and wraps on the lines below,
// down to the next code's.
QList<QPair<QString, QString>> summaryDescriptions(const report::ReportPage &page)
{
    const auto lowest = [&page](const QString &heading) {
        const report::PlacedText *found = nullptr;
        for (const report::PlacedText &text : page.texts) {
            if (text.text == heading && (!found || text.rect.top() > found->rect.top()))
                found = &text;
        }
        return found;
    };
    const report::PlacedText *codes = lowest(QStringLiteral("Cod."));
    const report::PlacedText *descriptions = lowest(QStringLiteral("Descrizione"));
    if (!codes || !descriptions)
        return {};
    const auto under = [&page](const report::PlacedText &heading) {
        QList<const report::PlacedText *> column;
        for (const report::PlacedText &text : page.texts) {
            if (qAbs(text.rect.left() - heading.rect.left()) < 0.01 && qAbs(text.rect.width() - heading.rect.width()) < 0.01
                && text.rect.top() > heading.rect.top())
                column << &text;
        }
        std::sort(column.begin(), column.end(), [](auto *a, auto *b) { return a->rect.top() < b->rect.top(); });
        return column;
    };
    const QList<const report::PlacedText *> codeColumn = under(*codes);
    const QList<const report::PlacedText *> descriptionColumn = under(*descriptions);
    QList<QPair<QString, QString>> lines;
    for (qsizetype i = 0; i < codeColumn.size(); ++i) {
        const double top = codeColumn[i]->rect.top() - 0.01;
        const double next = i + 1 < codeColumn.size() ? codeColumn[i + 1]->rect.top() - 0.01 : 1e9;
        QStringList described;
        for (const report::PlacedText *text : descriptionColumn) {
            if (text->rect.top() >= top && text->rect.top() < next)
                described << text->text;
        }
        lines.append({codeColumn[i]->text, described.join(QLatin1Char(' '))});
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Twenty-two rows at 4, 10, 12, 20 and 22 %, whose groups' VAT of three
// decimals rounds apart from the printed euro lines: converted on their
// own, with the difference on one group, they printed 15.855 lire for the
// 20 % group's 8,17 euro (15.819) and 2.471 for the 12 % group's 1,28 (2.478).
PrintCase twentyTwoRows()
{
    const char *const rows[][2] = {{"1,75", "22"}, {"8,74", "20"}, {"9,71", "10"}, {"3,38", "4"},  {"1,08", "4"},
                                   {"7,33", "12"}, {"1,82", "20"}, {"3,84", "20"}, {"1,82", "22"}, {"4,62", "20"},
                                   {"0,27", "4"},  {"2,06", "10"}, {"5,66", "4"},  {"4,91", "10"}, {"1,80", "10"},
                                   {"5,11", "20"}, {"3,87", "10"}, {"3,30", "12"}, {"8,39", "20"}, {"6,80", "20"},
                                   {"1,60", "20"}, {"2,74", "4"}};
    PrintCase document;
    for (const auto &[price, vat] : rows)
        document.rows.append({QString::fromLatin1(price), QString::fromLatin1(vat)});
    return document;
}

// One row at 10 % and an expense at 20 % that no row has: the expense's
// group holds it alone.
PrintCase expenseAlone(const QString &row, const QString &expense)
{
    return {{{row, QStringLiteral("T10")}}, {{expense, QStringLiteral("T20")}}, {}};
}

bool zeroRated(const QString &code)
{
    static const QSet<QString> codes{QStringLiteral("E10"), QStringLiteral("E15"), QStringLiteral("NI8"),
                                     QStringLiteral("NI41"), QStringLiteral("FC"), QStringLiteral("N8C")};
    return codes.contains(code);
}

PrintCase withDiscount()
{
    PrintCase document = withExpenses();
    document.discount = QStringLiteral("12,5");
    return document;
}

QString partyOf(const DocumentKind &kind)
{
    return KindProfile::of(kind).partyKind == QLatin1String("F") ? QStringLiteral("F001") : QStringLiteral("C001");
}

// The caption of the document's total on the page ("TOTALE FATTURA LIT", ...).
QString totalCaption(const report::ReportPage &page)
{
    for (const report::PlacedText &text : page.texts) {
        if (text.text.startsWith(QLatin1String("TOTALE ")))
            return text.text;
    }
    return {};
}

// The amount a rendered page prints beside expense `index` (from 0), as
// the test names it.
QString expenseAmount(const report::ReportPage &page, qsizetype index)
{
    return besideCaption(page, QStringLiteral("Spesa %1").arg(index + 1));
}

double converted(double euro, double factor, int decimals)
{
    return Amounts::round(euro * factor, decimals);
}

} // namespace

Q_DECLARE_METATYPE(PrintCase)

class TestPrintTotals : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;
    ScriptedDialogs *m_dialogs = nullptr;
    ReportWatch m_watch;

    void store(DocumentController &c, const PrintCase &document)
    {
        newDocument(c, QStringLiteral("T1"), partyOf(*c.profile().entry));
        if (!document.payment.isEmpty()) {
            c.model().setText(QStringLiteral("tCodModPag"), document.payment);
            c.fieldEvent(QStringLiteral("tCodModPag"), DocumentController::FieldEvent::Left);
        }
        if (!document.discount.isEmpty()) {
            c.model().setText(QStringLiteral("tSconto"), document.discount);
            c.fieldEvent(QStringLiteral("tSconto"), DocumentController::FieldEvent::Left);
        }
        int n = 0;
        for (const PrintRow &row : document.rows) {
            ServiceRow entered;
            entered.type = QStringLiteral("N");
            entered.code = QStringLiteral("Riga %1").arg(++n);
            entered.quantity = QStringLiteral("1");
            entered.price = row.price;
            entered.vat = row.vat;
            addRow(c, entered);
        }
        n = 0;
        for (const PrintExpense &expense : document.expenses) {
            ++n;
            setExpense(c, n, QStringLiteral("Spesa %1").arg(n), expense.amount, expense.vat, expense.weighted);
        }
        save(c);
    }

private Q_SLOTS:
    void init()
    {
        m_dialogs = m_demo.start();
        m_watch.start();
        // Codes of the tests: 20%, 10%, 4% and 12%, fourteen of 1% to 14%,
        // and one at 0% with a long description.
        const QSqlDatabase database = m_demo.base->database();
        Transaction transaction(database);
        const QList<QPair<QString, int>> codes = {
            {QStringLiteral("T20"), 20}, {QStringLiteral("T10"), 10}, {QStringLiteral("T04"), 4}, {QStringLiteral("12"), 12}};
        for (const auto &[code, percent] : codes)
            Sql::exec(database, QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES (?, ?, ?)"),
                      {code, QStringLiteral("Aliquota %1%").arg(percent), percent});
        for (int i = 1; i <= 14; ++i)
            Sql::exec(database, QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES (?, ?, ?)"),
                      {QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Gruppo %1").arg(i), i});
        Sql::exec(database, QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES ('N8C', ?, 0)"),
                  {QStringLiteral("Non Imponibile Art. 8 c. 1 lett. c) D.P.R. 633/72, dichiarazione d'intento")});
        transaction.commit();
    }

    void cleanup()
    {
        m_watch.stop();
        m_demo.stop();
    }

    void pageTotalsAreTheStoredOnes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("project");
        QTest::addColumn<PrintCase>("document");
        struct Layout
        {
            int kind; // the place of the kind in the kinds table
            const char *project;
        };
        const Layout layouts[] = {{DocumentKinds::indexOf("FATVE"), "FatVe.lst"}, {DocumentKinds::indexOf("FATVE"), "FatAcc.lst"},
                                  {DocumentKinds::indexOf("FATSE"), "FatSe.lst"}, {DocumentKinds::indexOf("FATPRO"), "FatPro.lst"},
                                  {DocumentKinds::indexOf("FATNC"), "NotaCr.lst"}, {DocumentKinds::indexOf("FATND"), "NotaDe.lst"},
                                  {DocumentKinds::indexOf("FATAC"), "FatAcq.lst"}};
        for (const Layout &layout : layouts) {
            const KindProfile &profile = KindProfile::of(DocumentKinds::at(layout.kind));
            PrintCase differing = twoGroups();
            differing.storedTotalsDiffer = true;
            const bool expensesPage = profile.has(KindPart::ExpensesPage);
            // The largest group's code, then a smaller one's.
            PrintCase rateChanged = expensesPage ? withExpenses() : twoGroups();
            rateChanged.rateRaisedLater = QStringLiteral("T20");
            PrintCase smallerRateChanged = rateChanged;
            smallerRateChanged.rateRaisedLater = QStringLiteral("T10");
            QList<QPair<const char *, PrintCase>> documents = {
                {"one group", oneGroup()},
                {"two groups", twoGroups()},
                {"fourteen groups", fourteenGroups()},
                {"many rows", manyRows()},
                {"22 rows", twentyTwoRows()},
                {"0 % code last", nonTaxableLast()},
                {"excluded code last", excludedLast()},
                {"stored totals differ", differing},
                {"rate changed later", rateChanged},
                {"smaller group's rate changed later", smallerRateChanged},
                {"code removed later", codeRemovedLater()},
                {"wide descriptions", wideDescriptions()}};
            if (expensesPage) {
                documents.append({"expenses", withExpenses()});
                // 12,34 (23.894 lire) and 10,00 (19.363) lack a lira of 22,34 (43.256).
                documents.append({"expense alone, the largest group",
                                  expenseAlone(QStringLiteral("10,00"), QStringLiteral("12,34"))});
                PrintCase aloneRateChanged = expenseAlone(QStringLiteral("100,00"), QStringLiteral("2,17"));
                aloneRateChanged.rateRaisedLater = QStringLiteral("T20");
                documents.append({"expense alone, its rate changed later", aloneRateChanged});
                PrintCase expenseCodeRemoved = withExpenses();
                expenseCodeRemoved.codeRemovedLater = QStringLiteral("T04");
                documents.append({"expense's code removed later", expenseCodeRemoved});
            }
            if (profile.has(KindPart::Discount))
                documents.append({"expenses and discount", withDiscount()});
            for (const auto &[name, document] : documents)
                QTest::addRow("%s %s", layout.project, name) << layout.kind << QString::fromLatin1(layout.project) << document;
        }
    }

    void pageTotalsAreTheStoredOnes()
    {
        QFETCH(int, kind);
        QFETCH(QString, project);
        QFETCH(PrintCase, document);
        auto c = makeController(m_demo.base.get(), DocumentKinds::at(kind));
        store(*c, document);
        if (QTest::currentTestFailed())
            return;
        const KindProfile &profile = c->profile();
        const QSqlDatabase database = m_demo.base->database();
        const auto storedTotals = [&] {
            return Sql::records(database, QStringLiteral("SELECT %1, %2 FROM data.%3 WHERE Numero = 'T1'")
                                              .arg(profile.euroTotals.join(QStringLiteral(", ")),
                                                   profile.lireTotals.join(QStringLiteral(", ")), profile.headerTable))
                .value(0);
        };
        if (document.storedTotalsDiffer) {
            // A cent more of taxable and one less of VAT than the rows make,
            // the lire their conversions.
            const QSqlRecord before = storedTotals();
            const double taxable = before.value(0).toDouble() + 0.01;
            const double vat = before.value(1).toDouble() - 0.01;
            const double total = Amounts::round(taxable + vat, 2);
            QStringList columns = profile.euroTotals + profile.lireTotals;
            for (QString &column : columns)
                column += QStringLiteral(" = ?");
            Sql::exec(database,
                      QStringLiteral("UPDATE data.%1 SET %2 WHERE Numero = 'T1'")
                          .arg(profile.headerTable, columns.join(QStringLiteral(", "))),
                      {taxable, vat, total, Amounts::euroToLire(taxable, 1936.27, 0), Amounts::euroToLire(vat, 1936.27, 0),
                       Amounts::euroToLire(total, 1936.27, 0)});
        }
        // Each code's description as the archive's table had it.
        QMap<QString, QString> described;
        for (const QSqlRecord &code : Sql::records(database, QStringLiteral("SELECT Codice, \"Desc\" FROM data.Iva")))
            described.insert(code.value(0).toString(), code.value(1).toString());
        if (!document.codeRemovedLater.isEmpty()) {
            Sql::exec(database, QStringLiteral("DELETE FROM data.Iva WHERE Codice = ?"), {document.codeRemovedLater});
            described.insert(document.codeRemovedLater, QString());
        }
        QVERIFY(show(*c, QStringLiteral("T1")));
        const QSqlRecord stored = storedTotals();
        // The editor keeps the stored lire totals.
        const QStringList lireBoxes{QStringLiteral("tTotImporto"), QStringLiteral("tTotIVA"), QStringLiteral("tTotFatt")};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Amounts::parse(c->model().text(lireBoxes[i])), std::optional<double>(stored.value(3 + i).toDouble()));
        // The statistics' work table sums the same lire.
        if (document.rows.size() > 40) {
            const QDate date = value(*m_demo.base, QStringLiteral("SELECT DataReg FROM data.%1 WHERE Numero = 'T1'")
                                                        .arg(profile.headerTable))
                                   .toDate();
            stats::StatisticCriteria criteria;
            criteria.from = date;
            criteria.to = date;
            criteria.balanceKinds = {profile.entry};
            if (!stats::StatisticPlan::of(stats::Statistic::Balance, criteria).passes.isEmpty()) {
                stats::ChartAggregator aggregator(database);
                QVERIFY(aggregator.run(stats::Statistic::Balance, criteria));
                const QList<stats::ChartRow> rows = stats::ChartTable::read(database);
                QCOMPARE(rows.size(), 1);
                QCOMPARE(std::abs(rows[0].imponibile), stored.value(3).toDouble());
                QCOMPARE(std::abs(rows[0].imposta), stored.value(4).toDouble());
                QCOMPARE(std::abs(rows[0].totale), stored.value(5).toDouble());
            }
        }
        const double untaxed =
            value(*m_demo.base,
                  QStringLiteral("SELECT coalesce(sum(ValoreEuro), 0) FROM data.%1 AS r JOIN data.%2 AS h "
                                 "ON r.DataReg = h.DataReg AND r.NumInt = h.NumInt WHERE h.Numero = 'T1' "
                                 "AND (r.CdIva IS NULL OR r.CdIva = '')")
                      .arg(profile.rowsTable, profile.headerTable))
                .toDouble();

        const struct
        {
            int row;
            double factor;
            int decimals;
        } currencies[] = {{0, 1.0, 2}, {1, 1936.27, 0}};
        const auto print = [&](int row) -> const report::ReportPage * {
            m_watch.recorder.clear();
            c->behaviour().print().setReportProject(project);
            choosePrintCurrency(row);
            m_dialogs->answerFile(QDir(outputFolder()).filePath(QStringLiteral("totali-di-prova.pdf")));
            c->behaviour().print().printDocument(report::ReportEngine::ToPdf, false);
            return m_watch.recorder.pages.isEmpty() ? nullptr : &m_watch.recorder.pages.last();
        };
        // The VAT of each group as printed before the rate changed, in euro and lire.
        QList<QStringList> booked;
        if (!document.rateRaisedLater.isEmpty()) {
            for (const auto &currency : currencies) {
                const report::ReportPage *page = print(currency.row);
                QVERIFY(page);
                booked << columnUnder(*page, QStringLiteral("Imposta"));
            }
            Sql::exec(database, QStringLiteral("UPDATE data.Iva SET Perc = Perc + 1 WHERE Codice = ?"),
                      {document.rateRaisedLater});
        }
        QStringList euroTaxables;
        QStringList euroVat;
        for (const auto &currency : currencies) {
            const report::ReportPage *printed = print(currency.row);
            QVERIFY2(printed, qPrintable(m_dialogs->texts().join('|')));
            const report::ReportPage &page = *printed;
            const QString caption = totalCaption(page);
            QVERIFY2(caption.endsWith(currency.row == 0 ? QLatin1String(" EURO") : QLatin1String(" LIT")), qPrintable(caption));
            const PrintedTotals expected{converted(stored.value(0).toDouble(), currency.factor, currency.decimals),
                                         converted(stored.value(1).toDouble(), currency.factor, currency.decimals),
                                         converted(stored.value(2).toDouble(), currency.factor, currency.decimals)};
            QCOMPARE(printedTotals(page, caption), expected);
            // Every kind keeps each lire total as its euro twin converted.
            if (currency.row == 1) {
                QCOMPARE(printedTotals(page, caption),
                         (PrintedTotals{stored.value(3).toDouble(), stored.value(4).toDouble(), stored.value(5).toDouble()}));
            }
            QCOMPARE(summaryDisagreement(page, caption, converted(untaxed, currency.factor, currency.decimals)), QString());
            // Every VAT code of the rows and of the plain expenses has its
            // group; a group at 0 % shows no VAT, and none is negative.
            QSet<QString> codes;
            for (const PrintRow &row : document.rows)
                codes << row.vat;
            for (const PrintExpense &expense : document.expenses)
                codes << expense.vat;
            codes.remove(QString());
            const QStringList groups = columnUnder(page, QStringLiteral("Cod."));
            const QStringList taxables = columnUnder(page, QStringLiteral("Imponibile"));
            const QStringList vat = columnUnder(page, QStringLiteral("Imposta"));
            QCOMPARE(taxables.size(), codes.size());
            QCOMPARE(groups.size(), codes.size());
            for (qsizetype i = 0; i < groups.size(); ++i) {
                const QString line = groups[i] + QLatin1Char(' ') + taxables[i] + QLatin1Char(' ') + vat[i];
                QVERIFY2(QLocale().toDouble(taxables[i]) >= 0 && QLocale().toDouble(vat[i]) >= 0, qPrintable(line));
                if (zeroRated(groups[i]))
                    QVERIFY2(QLocale().toDouble(vat[i]) == 0.0, qPrintable(line));
            }
            if (!document.rateRaisedLater.isEmpty())
                QCOMPARE(vat, booked.value(currency.row));
            // Each line carries its own code's description, whole; a code no
            // longer in the table, none.
            QList<QPair<QString, QString>> expectedDescriptions;
            for (const QString &code : std::as_const(codes))
                expectedDescriptions.append({code, described.value(code)});
            std::sort(expectedDescriptions.begin(), expectedDescriptions.end());
            QCOMPARE(summaryDescriptions(page), expectedDescriptions);
            if (currency.row == 0) {
                euroTaxables = taxables;
                euroVat = vat;
                continue;
            }
            // Each lire line is its euro line converted, give or take the lira of rounding.
            for (qsizetype i = 0; i < groups.size(); ++i) {
                const auto euroLine = [&](const QStringList &column) {
                    return converted(QLocale().toDouble(column.value(i)), currency.factor, currency.decimals);
                };
                const QString line = groups[i] + QLatin1Char(' ') + taxables[i] + QLatin1Char(' ') + vat[i];
                QVERIFY2(std::abs(QLocale().toDouble(taxables[i]) - euroLine(euroTaxables)) <= 1.0, qPrintable(line));
                QVERIFY2(std::abs(QLocale().toDouble(vat[i]) - euroLine(euroVat)) <= 1.0, qPrintable(line));
            }
            // An expense alone in its group prints the group's lire.
            for (qsizetype e = 0; e < document.expenses.size(); ++e) {
                const PrintExpense &expense = document.expenses[e];
                const auto sameCode = [&expense](const auto &other) { return other.vat == expense.vat; };
                if (expense.vat.isEmpty() || std::any_of(document.rows.cbegin(), document.rows.cend(), sameCode)
                    || std::count_if(document.expenses.cbegin(), document.expenses.cend(), sameCode) > 1)
                    continue;
                const QString amount = expenseAmount(page, e);
                QVERIFY(!amount.isEmpty());
                QCOMPARE(amount, taxables.value(groups.indexOf(expense.vat)));
            }
        }
    }

    // Thirty VAT codes, more than a summary's box holds, paid in twelve
    // monthly instalments, through every layout, in euro and in lire, for a
    // party without a VAT number: every code of the summary is on the pages
    // once with its taxable and VAT, adding up to the totals printed beside
    // them, and every due date once with its amount, adding up to the
    // document's total; each line in lire within a lira of its euro line
    // converted. No "P.IVA" stands without a number.
    void everyVatCodeAndDueDateIsOnPaper_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("project");
        for (const DocumentKind *kind : DocumentKinds::all()) {
            const KindProfile &profile = KindProfile::of(*kind);
            for (const QString &project : profile.reportProjects)
                QTest::addRow("%s", qPrintable(project)) << int(DocumentKinds::indexOf(kind->key)) << project;
        }
    }

    void everyVatCodeAndDueDateIsOnPaper()
    {
        QFETCH(int, kind);
        QFETCH(QString, project);
        const QSqlDatabase database = m_demo.base->database();
        PrintCase document;
        {
            Transaction transaction(database);
            for (int i = 1; i <= 30; ++i) {
                const QString code = QStringLiteral("V%1").arg(i, 2, 10, QLatin1Char('0'));
                Sql::exec(database, QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES (?, ?, ?)"),
                          {code, QStringLiteral("Aliquota %1%").arg(i), i});
                document.rows.append({QStringLiteral("%1,%2").arg(1000 + 37 * i).arg(i, 2, 10, QLatin1Char('0')), code});
            }
            QVariantList monthly{QStringLiteral("M12"), QStringLiteral("Dodici rate mensili"), 12, 0};
            for (int month = 1; month <= 12; ++month)
                monthly << 30 * month;
            Sql::exec(database,
                      QStringLiteral("INSERT INTO data.ModPag (Codice, \"Desc\", Rate, FineMese, Scad1, Scad2, Scad3, Scad4, "
                                     "Scad5, Scad6, Scad7, Scad8, Scad9, Scad10, Scad11, Scad12) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      monthly);
            transaction.commit();
        }
        document.payment = QStringLiteral("M12");
        auto c = makeController(m_demo.base.get(), DocumentKinds::at(kind));
        store(*c, document);
        if (QTest::currentTestFailed())
            return;
        const KindProfile &profile = c->profile();
        const bool dueDates = !profile.printKindCode.isEmpty();
        const QSqlRecord stored =
            Sql::records(database, QStringLiteral("SELECT DataReg, %1 FROM data.%2 WHERE Numero = 'T1'")
                                       .arg(profile.euroTotals.join(QStringLiteral(", ")), profile.headerTable))
                .value(0);
        QCOMPARE(stored.count(), 4);
        Sql::exec(database, QStringLiteral("UPDATE data.Clienti SET Piva = ''"));
        Sql::exec(database, QStringLiteral("UPDATE data.Fornitori SET Piva = ''"));
        QVERIFY(show(*c, QStringLiteral("T1")));

        QStringList euroLines;
        QStringList euroInstalments;
        for (const auto &[row, factor, decimals] : {std::tuple{0, 1.0, 2}, std::tuple{1, 1936.27, 0}}) {
            m_watch.recorder.clear();
            c->behaviour().print().setReportProject(project);
            choosePrintCurrency(row);
            m_dialogs->answerFile(QDir(outputFolder())
                                      .filePath(QStringLiteral("trenta-codici-%1-%2.pdf")
                                                    .arg(QFileInfo(project).baseName(), row == 0 ? QStringLiteral("euro") : QStringLiteral("lire"))));
            c->behaviour().print().printDocument(report::ReportEngine::ToPdf, false);
            const QList<report::ReportPage> &pages = m_watch.recorder.pages;
            QVERIFY2(!pages.isEmpty(), qPrintable(m_dialogs->texts().join('|')));
            // The totals' page, then the pages added after it.
            qsizetype first = 0;
            while (first < pages.size() && totalCaption(pages[first]).isEmpty())
                ++first;
            QVERIFY(first < pages.size());
            const QString caption = totalCaption(pages[first]);
            const PrintedTotals totals = printedTotals(pages[first], caption);
            QCOMPARE(totals.total, converted(stored.value(3).toDouble(), factor, decimals));
            QStringList codes, taxables, vat, dates, instalments;
            for (qsizetype p = first; p < pages.size(); ++p) {
                codes << columnUnder(pages[p], QStringLiteral("Cod."));
                taxables << columnUnder(pages[p], QStringLiteral("Imponibile"));
                vat << columnUnder(pages[p], QStringLiteral("Imposta"));
                dates << columnUnder(pages[p], QStringLiteral("Scadenze"));
                instalments << columnUnder(pages[p], QStringLiteral("Importo"));
            }
            QStringList expectedCodes;
            for (const PrintRow &line : std::as_const(document.rows))
                expectedCodes << line.vat;
            QCOMPARE(codes, expectedCodes);
            QCOMPARE(taxables.size(), codes.size());
            QCOMPARE(vat.size(), codes.size());
            QCOMPARE(shownSum(taxables), totals.taxable);
            QCOMPARE(shownSum(vat), totals.vat);
            QStringList lines;
            for (qsizetype i = 0; i < codes.size(); ++i)
                lines << codes[i] + QLatin1Char(' ') + taxables[i] + QLatin1Char(' ') + vat[i];
            if (dueDates) {
                QStringList expectedDates;
                const QDate date = stored.value(0).toDate();
                for (int month = 1; month <= 12; ++month)
                    expectedDates << date.addDays(30 * month).toString(QStringLiteral("dd/MM/yyyy"));
                QCOMPARE(dates, expectedDates);
                QCOMPARE(instalments.size(), dates.size());
                QCOMPARE(shownSum(instalments), totals.total);
            } else {
                QVERIFY(dates.isEmpty());
            }
            for (const report::ReportPage &page : pages) {
                for (const report::PlacedText &text : page.texts) {
                    static const QRegularExpression bare(QStringLiteral("P\\.IVA\\s*(C\\.F\\.|$)"));
                    QVERIFY2(!bare.match(text.text).hasMatch(), qPrintable(text.text));
                }
            }
            if (row == 0) {
                euroLines = lines;
                euroInstalments = instalments;
                continue;
            }
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QStringList euro = euroLines[i].split(QLatin1Char(' '));
                QVERIFY2(std::abs(QLocale().toDouble(taxables[i]) - converted(QLocale().toDouble(euro[1]), factor, 0)) <= 1.0,
                         qPrintable(lines[i]));
                QVERIFY2(std::abs(QLocale().toDouble(vat[i]) - converted(QLocale().toDouble(euro[2]), factor, 0)) <= 1.0,
                         qPrintable(lines[i]));
            }
            for (qsizetype i = 0; i < instalments.size(); ++i)
                QVERIFY2(std::abs(QLocale().toDouble(instalments[i])
                                  - converted(QLocale().toDouble(euroInstalments[i]), factor, 0)) <= 1.0,
                         qPrintable(dates[i] + QLatin1Char(' ') + instalments[i]));
        }
    }

    // Two expenses alone at two codes, one of whose rates changed later:
    // the stored expenses total cannot tell which, so both print at today's
    // rate, the rows' group keeps its VAT, and the three cents the groups
    // are off the booked VAT are logged with the document, not put on a line.
    void aVatThatCannotBeToldIsLogged()
    {
        auto c = makeController(m_demo.base.get(), DocumentKinds::of("FATSE"));
        store(*c, {{{QStringLiteral("100,00"), QStringLiteral("T10")}},
                   {{QStringLiteral("2,17"), QStringLiteral("T20")}, {QStringLiteral("3,00"), QStringLiteral("T04")}},
                   {}});
        QVERIFY(show(*c, QStringLiteral("T1")));
        Sql::exec(m_demo.base->database(), QStringLiteral("UPDATE data.Iva SET Perc = 21 WHERE Codice = 'T20'"));
        LogCapture log;
        c->behaviour().print().setReportProject(QStringLiteral("FatSe.lst"));
        choosePrintCurrency(0);
        m_dialogs->answerFile(QDir(outputFolder()).filePath(QStringLiteral("totali-di-prova.pdf")));
        c->behaviour().print().printDocument(report::ReportEngine::ToPdf, false);
        QVERIFY(!m_watch.recorder.pages.isEmpty());
        const report::ReportPage &page = m_watch.recorder.pages.last();
        QCOMPARE(columnUnder(page, QStringLiteral("Cod.")), QStringList({"T10", "T20", "T04"}));
        QCOMPARE(columnUnder(page, QStringLiteral("Imposta")), QStringList({"10,00", "0,46", "0,12"}));
        QCOMPARE(besideCaption(page, QStringLiteral("Totale I.V.A.")), QStringLiteral("10,55"));
        const QStringList logged = log.messages().filter(QStringLiteral("ambrivo.invoicing: "));
        QVERIFY2(logged.size() == 1, qPrintable(log.text()));
        for (const QString &part : {QStringLiteral("FATSE n. T1"), QStringLiteral(" EURO "), QStringLiteral("-0,03")})
            QVERIFY2(logged.first().contains(part), qPrintable(logged.first()));
    }
};

QTEST_MAIN(TestPrintTotals)
#include "tst_printtotals.moc"
