// A kind of document the program does not have, added from one entry of the
// kinds table: its tables made from the plain note's schema with its own
// stem, its report project, the first numbering register no document has.
// The editor saves and numbers it, prints it, and the statistics of its
// group count it, as they do for the program's kinds.
#include "ChartAggregator.h"
#include "ModalDriver.h"
#include "DocumentRegisters.h"
#include "DocumentSchema.h"
#include "ModuleLoader.h"
#include "Numbering.h"
#include "ReducedFixture.h"
#include "ReportEngine.h"
#include "ReportSink.h"
#include "ReportTestSupport.h"
#include "VeltoClass.h"

#include <QFile>

#include <deque>

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;
using namespace reducedtest;

namespace {

// The lowest register number that no document of the program, and no kind,
// numbers yet.
int firstFreeRegister()
{
    int number = 0;
    while (DocumentRegisters::ofType(number))
        ++number;
    return number;
}

// A customer's invoice in the plain note's shape, counted with the sales.
constexpr DocumentKind kTrialKind{"FATPR", KindParty::Customer, EditorShape::PlainNote, -1, "Fatture di Prova",
                                  "Fatture di Prova", "BFATPR", "Fattura P&rova", "Fatture di Prova", "FatPr.lst", "",
                                  "FATTURE_PR", "PR", 0, {StatisticsGroup::Sales, false, "chkProva", "Fatture di Prova"},
                                  {}, "20-credit-note"};

const DocumentKind &trialKind()
{
    static const DocumentKind &added = []() -> const DocumentKind & {
        DocumentKind entry = kTrialKind;
        entry.registerNumber = firstFreeRegister();
        return DocumentKinds::add(entry);
    }();
    return added;
}

// `text` in UTF-8, kept for as long as the program, as the kinds table's texts are.
std::string_view lasting(const QString &text)
{
    static std::deque<QByteArray> texts;
    texts.push_back(text.toUtf8());
    return std::string_view(texts.back().constData(), size_t(texts.back().size()));
}

// The entry of `kind` under another key and menu tool, on the first free
// register, without due dates, left out of the statistics and the agent
// summary.
DocumentKind lookAlike(const DocumentKind &kind, std::string_view key, std::string_view tool)
{
    DocumentKind entry = kind;
    entry.key = key;
    entry.menuTool = tool;
    entry.registerNumber = firstFreeRegister();
    entry.dueDateCode = {};
    entry.statistics = {};
    entry.agentSummary = {};
    return entry;
}

// What a profile takes from the shape of its editor: pages, parts, row
// types, print menu and the texts of its messages.
QStringList shapeOf(const KindProfile &profile)
{
    QStringList shape = profile.documentPanels();
    for (const KindPart part : profile.parts)
        shape << QStringLiteral("part %1").arg(int(part));
    for (const RowType &type : profile.rowTypes)
        shape << type.text;
    for (const PrintMenuEntry &entry : profile.printMenu)
        shape << entry.caption;
    shape << profile.searchTotalCaption << profile.copyText << profile.movementNotePrefix
          << profile.expenseCaptions.join(QLatin1Char('|'));
    return shape;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestAddedKind : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;
    ScriptedDialogs *m_dialogs = nullptr;
    ReportWatch m_watch;

    std::unique_ptr<DocumentController> make() { return makeController(m_demo.base.get(), trialKind()); }

    // One document to C001 with two rows, saved; its number as stored.
    qint64 saveOne(DocumentController &c, const QString &number)
    {
        newDocument(c, number, QStringLiteral("C001"));
        enterRow(c, QStringLiteral("N"), QString(), QStringLiteral("2"), QStringLiteral("100"), QStringLiteral("22"),
                 QStringLiteral("Collaudo impianto"));
        enterRow(c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("10"),
                 QStringLiteral("Sopralluogo"));
        save(c);
        return value(*m_demo.base, QStringLiteral("SELECT NumInt FROM data.FATPRTes WHERE Numero = ?"), {number})
            .toLongLong();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const DocumentKind &added = trialKind();
        QCOMPARE(DocumentKinds::byKey(QStringLiteral("FATPR")), &added);
    }

    void init()
    {
        m_dialogs = m_demo.start();
        m_watch.start();
        // The kind's tables, in the archive and in the working copy, from
        // the schema it names; its report project from the credit note's.
        const QString schema = readText(QStringLiteral(AMB_TEST_DATA_SOURCE_DIR) + QStringLiteral("/schema/documents/")
                                        + DocumentKind::text(trialKind().schema) + QStringLiteral(".sql"));
        for (const QString &database : {db::Data, db::Local})
            DocumentSchema::create(m_demo.base->database(), database, schema, trialKind());
        QString project = readText(m_demo.folder->path(QStringLiteral("report/NotaCr.lst")));
        project.replace(QStringLiteral("FATNC"), QStringLiteral("FATPR"));
        project.replace(QStringLiteral("FATTURE_NC"), QStringLiteral("FATTURE_PR"));
        QFile out(m_demo.folder->path(QStringLiteral("report/FatPr.lst")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(project.toUtf8());
    }

    void cleanup()
    {
        m_watch.stop();
        m_demo.stop();
    }

    void itsRegisterNumbersItsDocuments()
    {
        const int number = trialKind().registerNumber;
        const auto found = DocumentRegisters::ofType(number);
        QVERIFY(found);
        QCOMPARE(found->table, QStringLiteral("FATPRTes"));
        QCOMPARE(base::Numbering::registerDescription(number), QStringLiteral("Fatture di Prova"));
        QCOMPARE(KindProfile::of(trialKind()).docKindCode, number);
        QCOMPARE(KindProfile::find(QStringLiteral("FRMFATPR")), &KindProfile::of(trialKind()));
    }

    // An entry whose register, key or tool is already taken, or that lacks
    // one, joins no kinds: the registers of the warehouse's and the orders'
    // documents, with their keys and tables, and the main window's own tools
    // and keys are taken as the kinds' are.
    void aTakenNameOrRegisterIsRefused_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("message");
        const QString key = QStringLiteral("FATRIF");
        const QString tool = QStringLiteral("BFATRIF");
        const QString stock = QStringLiteral("è già dei documenti");
        QTest::newRow("delivery notes' register") << 0 << key << tool << stock;
        QTest::newRow("movements' register") << 1 << key << tool << stock;
        QTest::newRow("returns' register") << 2 << key << tool << stock;
        QTest::newRow("quotes' register") << 3 << key << tool << stock;
        QTest::newRow("supplier orders' register") << 10 << key << tool << stock;
        QTest::newRow("customer orders' register") << 11 << key << tool << stock;
        QTest::newRow("a kind's register") << DocumentKinds::of("FATVE").registerNumber << key << tool
                                           << QStringLiteral("è già del tipo \"FATVE\"");
        QTest::newRow("a kind's key") << firstFreeRegister() << QStringLiteral("FATNC") << tool << QStringLiteral("esiste già");
        QTest::newRow("a kind's key in other letters")
            << firstFreeRegister() << QStringLiteral("FatNc") << tool << QStringLiteral("esiste già");
        QTest::newRow("no register") << -1 << key << tool << QStringLiteral("non ha un numeratore valido");
        QTest::newRow("no tool") << firstFreeRegister() << key << QString() << QStringLiteral("non ha chiave, strumento");
        QTest::newRow("a kind's tool") << firstFreeRegister() << key << QStringLiteral("BFATSE")
                                       << QStringLiteral("è già del tipo \"FATSE\"");
        QTest::newRow("delivery notes' key") << firstFreeRegister() << QStringLiteral("DDT") << tool
                                             << QStringLiteral("è quella dei documenti \"D.D.T.\"");
        QTest::newRow("customer orders' table") << firstFreeRegister() << QStringLiteral("ordve") << tool
                                                << QStringLiteral("che hanno la tabella ORDVETes");
        QTest::newRow("a main window's key") << firstFreeRegister() << QStringLiteral("STAT") << tool
                                             << QStringLiteral("è quella dello strumento BStat");
        QTest::newRow("a main window's key in other letters")
            << firstFreeRegister() << QStringLiteral("Località") << tool << QStringLiteral("è quella dello strumento BLoc");
        const QString mainWindow = QStringLiteral("è già della finestra principale");
        QTest::newRow("a main window's tool") << firstFreeRegister() << key << QStringLiteral("BStat") << mainWindow;
        QTest::newRow("a main window's menu") << firstFreeRegister() << key << QStringLiteral("Magazzino") << mainWindow;
    }

    void aTakenNameOrRegisterIsRefused()
    {
        QFETCH(int, number);
        QFETCH(QString, key);
        QFETCH(QString, tool);
        QFETCH(QString, message);
        DocumentKind entry = kTrialKind;
        entry.key = lasting(key);
        entry.menuTool = lasting(tool);
        entry.registerNumber = number;
        entry.statistics = {};
        const qsizetype kinds = DocumentKinds::all().size();
        try {
            DocumentKinds::add(entry);
            QFAIL("the entry was added");
        } catch (const Error &error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        QCOMPARE(DocumentKinds::all().size(), kinds);
    }

    // An added kind's editor has the shape its entry names, whichever
    // program kind it is like.
    void itsEditorHasTheShapeItsEntryNames_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < DocumentKinds::count; ++i)
            QTest::newRow(DocumentKinds::at(i).key.data()) << i;
    }

    void itsEditorHasTheShapeItsEntryNames()
    {
        QFETCH(int, index);
        const DocumentKind &like = DocumentKinds::at(index);
        const QString key = QStringLiteral("SHAPE") + like.keyText();
        const DocumentKind &added =
            DocumentKinds::add(lookAlike(like, lasting(key), lasting(QStringLiteral("B") + key)));
        const KindProfile &profile = KindProfile::of(added);
        QCOMPARE(profile.stem, key);
        QCOMPARE(shapeOf(profile), shapeOf(KindProfile::of(like)));
    }

    // A kind whose editor shape no maker makes (only a kind added at run
    // time can have one): it alone does not open, and says why; the other
    // kinds' profiles are there, and the sales invoice's editor opens from
    // the module's member as the menu opens it.
    void aKindWithoutAMakerAloneDoesNotOpen()
    {
        DocumentKind entry = lookAlike(DocumentKinds::of("FATNC"), "FATNOF", "BFATNOF");
        entry.editor = EditorShape(99);
        const DocumentKind &unmade = DocumentKinds::add(entry);
        const QString why = QStringLiteral("Il tipo di documento \"FATNOF\" non ha la forma del suo editor (99).");
        const auto failure = [](auto open) {
            try {
                open();
            } catch (const Error &error) {
                return error.message();
            }
            return QStringLiteral("opened");
        };
        QCOMPARE(failure([&] { KindProfile::of(unmade); }), why);
        QCOMPARE(failure([] { KindProfile::find(QStringLiteral("FRMFATNOF")); }), why);

        QCOMPARE(KindProfile::all().size(), size_t(DocumentKinds::all().size() - 1));
        for (int i = 0; i < DocumentKinds::count; ++i)
            QCOMPARE(KindProfile::of(DocumentKinds::at(i)).entry, &DocumentKinds::at(i));
        VeltoClass module;
        Meta::setProperty(&module, QStringLiteral("ObjBase"), QVariant::fromValue<QObject *>(m_demo.base.get()));
        auto *sales = qobject_cast<FormHandle *>(Meta::property(&module, QStringLiteral("objFATVE")).value<QObject *>());
        QVERIFY(sales && sales->Show());
        QCOMPARE(sales->window()->objectName(), QStringLiteral("FRMFATVE"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        sales->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void savesAndNumbersItsDocuments()
    {
        auto c = make();
        const qint64 first = saveOne(*c, QStringLiteral("P1"));
        const qint64 second = saveOne(*c, QStringLiteral("P2"));
        QCOMPARE(storedDocuments(*m_demo.base, trialKind()), 2);
        QVERIFY(first >= 1);
        QCOMPARE(second, first + 1);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATPRRig")), 4);
        // The totals of the rows: 200 at 22% and 50 at 10%.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT TotFATPRlEURO FROM data.FATPRTes WHERE Numero = 'P1'"))
                     .toDouble(),
                 299.0);
        QVERIFY(show(*c, QStringLiteral("P2")));
    }

    void printsWithItsOwnProject()
    {
        auto c = make();
        saveOne(*c, QStringLiteral("P1"));
        QVERIFY(show(*c, QStringLiteral("P1")));
        m_watch.recorder.clear();
        c->behaviour().print().setReportProject(c->profile().reportProjects.value(0));
        const QString path = m_demo.folder->path(QStringLiteral("prova.pdf"));
        m_dialogs->answerFile(path);
        choosePrintCurrency(0); // euro
        c->behaviour().print().printDocument(report::ReportEngine::ToPdf, false);
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QCOMPARE(m_watch.recorder.outcomes, QList<report::ReportSink::Outcome>{report::ReportSink::Outcome::Delivered});
        QString printed;
        for (const report::ReportPage &page : m_watch.recorder.pages)
            printed += page.plainText();
        for (const QString &text : {QStringLiteral("Collaudo impianto"), QStringLiteral("Sopralluogo"),
                                    QStringLiteral("299,00")})
            QVERIFY2(printed.contains(text), qPrintable(text + QStringLiteral(" in ") + printed));
        QCOMPARE(m_watch.recorder.lastValue(QStringLiteral("FATTURE_PR.Testata.Totale")), QStringLiteral("299"));
    }

    void countedInTheStatisticsOfItsGroup()
    {
        auto c = make();
        saveOne(*c, QStringLiteral("P1"));
        stats::StatisticCriteria criteria;
        criteria.from = QDate(year(), 1, 1);
        criteria.to = QDate(year(), 12, 31);
        const stats::StatisticPlan plan = stats::StatisticPlan::of(stats::Statistic::Sales, criteria);
        QVERIFY(plan.passes.contains(stats::Pass{&trialKind(), stats::Sign::Add}));

        // The sales of the year with and without the kind's document.
        const auto salesOfC001 = [this, &criteria] {
            stats::ChartAggregator aggregator(m_demo.base->database());
            aggregator.run(stats::Statistic::Sales, criteria);
            double total = 0.0;
            for (const stats::ChartRow &row : stats::ChartTable::read(m_demo.base->database())) {
                if (row.idAnag == QLatin1String("C001"))
                    total += row.totaleEuro;
            }
            return total;
        };
        const double withIt = salesOfC001();
        Sql::exec(m_demo.base->database(), QStringLiteral("DELETE FROM data.FATPRTes"));
        const double without = salesOfC001();
        QCOMPARE(withIt - without, 299.0);

        // The balance's check box of the kind, and its pass.
        criteria.balanceKinds = {&trialKind()};
        const stats::StatisticPlan balance = stats::StatisticPlan::of(stats::Statistic::Balance, criteria);
        QCOMPARE(balance.passes, (QList<stats::Pass>{{&trialKind(), stats::Sign::Add}}));
    }
};

QTEST_MAIN(TestAddedKind)
#include "tst_addedkind.moc"
