// The totals a document prints, for every kind and layout, in euro and in
// lire: documents of one, two and fourteen VAT groups, rows without a VAT
// code, weighted and plain expenses and a document discount are entered and
// stored as a user does, then written as PDF. The rendered page's totals are
// the stored euro totals converted (for the kinds that keep their lire
// totals as conversions, the stored lire totals themselves), and its VAT
// summary adds up to them.
#include "Amounts.h"
#include "KindBehaviour.h"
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
        // Codes of the tests: 20%, 10% and 4%, and fourteen of 1% to 14%.
        const QSqlDatabase database = m_demo.base->database();
        const QList<QPair<QString, int>> codes = {{QStringLiteral("T20"), 20}, {QStringLiteral("T10"), 10}, {QStringLiteral("T04"), 4}};
        for (const auto &[code, percent] : codes)
            Sql::exec(database, QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES (?, ?, ?)"),
                      {code, QStringLiteral("Aliquota %1%").arg(percent), percent});
        for (int i = 1; i <= 14; ++i)
            Sql::exec(database, QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES (?, ?, ?)"),
                      {QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Gruppo %1").arg(i), i});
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
            QList<QPair<const char *, PrintCase>> documents = {
                {"one group", oneGroup()}, {"two groups", twoGroups()}, {"fourteen groups", fourteenGroups()}};
            if (profile.has(KindPart::ExpensesPage))
                documents.append({"expenses", withExpenses()});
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
        QVERIFY(show(*c, QStringLiteral("T1")));
        const KindProfile &profile = c->profile();
        const QSqlRecord stored =
            Sql::records(m_demo.base->database(),
                         QStringLiteral("SELECT %1, %2 FROM data.%3 WHERE Numero = 'T1'")
                             .arg(profile.euroTotals.join(QStringLiteral(", ")), profile.lireTotals.join(QStringLiteral(", ")),
                                  profile.headerTable))
                .value(0);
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
        for (const auto &currency : currencies) {
            m_watch.recorder.clear();
            c->behaviour().print().setReportProject(project);
            choosePrintCurrency(currency.row);
            m_dialogs->answerFile(QDir(outputFolder()).filePath(QStringLiteral("totali-di-prova.pdf")));
            c->behaviour().print().printDocument(report::ReportEngine::ToPdf, false);
            QVERIFY2(!m_watch.recorder.pages.isEmpty(), qPrintable(m_dialogs->texts().join('|')));
            const report::ReportPage &page = m_watch.recorder.pages.last();
            const QString caption = totalCaption(page);
            QVERIFY2(caption.endsWith(currency.row == 0 ? QLatin1String(" EURO") : QLatin1String(" LIT")), qPrintable(caption));
            const PrintedTotals expected{converted(stored.value(0).toDouble(), currency.factor, currency.decimals),
                                         converted(stored.value(1).toDouble(), currency.factor, currency.decimals),
                                         converted(stored.value(2).toDouble(), currency.factor, currency.decimals)};
            QCOMPARE(printedTotals(page, caption), expected);
            // The kinds with expenses keep each lire total as its euro twin converted.
            if (currency.row == 1 && profile.has(KindPart::ExpensesPage)) {
                QCOMPARE(printedTotals(page, caption),
                         (PrintedTotals{stored.value(3).toDouble(), stored.value(4).toDouble(), stored.value(5).toDouble()}));
            }
            QCOMPARE(summaryDisagreement(page, caption, converted(untaxed, currency.factor, currency.decimals)), QString());
            // Every VAT code of the rows and of the plain expenses has its group.
            QSet<QString> codes;
            for (const PrintRow &row : document.rows)
                codes << row.vat;
            for (const PrintExpense &expense : document.expenses)
                codes << expense.vat;
            codes.remove(QString());
            QCOMPARE(columnUnder(page, QStringLiteral("Imponibile")).size(), codes.size());
        }
    }
};

QTEST_MAIN(TestPrintTotals)
#include "tst_printtotals.moc"
