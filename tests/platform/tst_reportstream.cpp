// Long reports: printed page by page, they show the same pages as the
// reports of every shipped project always did, with the right page count
// on every page and the totals a page carries over from the one before.
#include "AtomicFile.h"
#include "FileSizeLimit.h"
#include "FullDisk.h"
#include "ReportEngine.h"
#include "ReportLayout.h"
#include "ReportPreview.h"
#include "ReportTestSupport.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace amb::report;

namespace {

const QString kProject = QStringLiteral("Lungo.lst");

// The times the process's umask is set while `countUmask` holds: the
// library's calls come here before the system's.
bool countUmask = false;
int umaskCalls = 0;

// While set, the folder in which a file's writes fail as on a full disk
// (the folder's own name, without the last slash), with the system's error
// `fullError`: the library's writes come here before the system's.
QByteArray fullFolder;
int fullError = ENOSPC;

// What tells the recorded lines `before` from the printed `now`, "" when
// nothing does.
QString difference(const QString &name, const QStringList &before, const QStringList &now)
{
    for (qsizetype i = 0; i < qMin(before.size(), now.size()); ++i) {
        if (before[i] != now[i])
            return QStringLiteral("%1, line %2: \"%3\" printed as \"%4\"").arg(name).arg(i + 1).arg(before[i], now[i]);
    }
    if (before.size() != now.size())
        return QStringLiteral("%1: %2 lines printed, %3 recorded").arg(name).arg(now.size()).arg(before.size());
    return {};
}

// With AMB_RECORD_PAGES set to a folder, writes what was printed into it as
// <name>: the recording data/<name> that the test compares with, made anew.
void record(const QString &name, const QString &text)
{
    if (!qEnvironmentVariableIsSet("AMB_RECORD_PAGES"))
        return;
    QFile out(QDir(qEnvironmentVariable("AMB_RECORD_PAGES")).filePath(name));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
}

QString recorded(const QString &name)
{
    QFile expected(QFINDTESTDATA(QStringLiteral("data/") + name));
    if (!expected.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(expected.readAll());
}

// Compares what was printed with the pages' texts the report engine printed
// before it printed page by page, kept in data/<name>.
void compareWithRecorded(const QString &name, const QString &text)
{
    record(name, text);
    const QString before = recorded(name);
    QVERIFY2(!before.isEmpty(), qPrintable(name));
    const QString fault = difference(name, before.split(QLatin1Char('\n')), text.split(QLatin1Char('\n')));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// The shipped projects' pages, each project's lines after a line
// "== <project>", in the projects' order.
using ProjectPages = QList<std::pair<QString, QStringList>>;

const QString kProjectMark = QStringLiteral("== ");

ProjectPages projectPagesOf(const QString &text)
{
    ProjectPages projects;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(kProjectMark))
            projects.append({line.mid(kProjectMark.size()), {}});
        else if (!projects.isEmpty())
            projects.last().second << line;
    }
    return projects;
}

QString textOf(const ProjectPages &projects)
{
    QStringList lines;
    for (const auto &[project, pages] : projects)
        lines << kProjectMark + project << pages;
    return lines.join(QLatin1Char('\n'));
}

// How the printed projects stand against the recording: every recorded
// project is still shipped and prints what it printed; a project shipped
// since is not recorded yet, so nothing tells its pages right or wrong.
struct ShippedCheck
{
    QStringList faults;
    QStringList unrecorded;
};

ShippedCheck checkShipped(const ProjectPages &recording, const ProjectPages &printed)
{
    ShippedCheck check;
    for (const auto &[project, pages] : recording) {
        const auto now = std::find_if(printed.begin(), printed.end(), [&](const auto &p) { return p.first == project; });
        if (now == printed.end())
            check.faults << QStringLiteral("%1 is recorded but no longer shipped").arg(project);
        else if (const QString fault = difference(project, pages, now->second); !fault.isEmpty())
            check.faults << fault;
    }
    for (const auto &[project, pages] : printed) {
        if (std::none_of(recording.begin(), recording.end(), [&](const auto &r) { return r.first == project; }))
            check.unrecorded << project;
    }
    return check;
}

using testfiles::FileSizeLimit;

// The texts of every page of a document, each page headed by its number.
QStringList pageTexts(const ReportDocument &document)
{
    QStringList texts;
    for (int i = 0; i < document.pageCount(); ++i)
        texts << QStringLiteral("-- pagina %1").arg(i + 1) << document.page(i).plainText();
    return texts;
}

// A value for each name a shipped project shows: numbers, so that every
// format has something to format, and now and then a text long enough to
// wrap in its box.
QString sampleValue(const QString &name, int line)
{
    const size_t seed = qHash(name) % 1000;
    if ((seed + line) % 11 == 0)
        return QStringLiteral("Descrizione lunga %1 che va a capo nella sua casella, riga %2 di prova").arg(seed).arg(line);
    return QStringLiteral("%1,%2").arg(seed * 7 + line).arg(line % 100, 2, 10, QLatin1Char('0'));
}

// Every name a content refers to; a repeated name ("*") as its first three.
QStringList namesIn(const QString &content)
{
    QStringList names;
    for (const QString &line : content.split(QLatin1Char('\n'))) {
        if (!repeatsLines(line)) {
            names << contentNames(line);
            continue;
        }
        for (int i = 1; i <= 3; ++i) {
            QString numbered = line;
            names << contentNames(numbered.replace(QLatin1Char('*'), QString::number(i)));
        }
    }
    return names;
}

// Prints a shipped project into the preview: its page objects' names as
// variables, its table's as fields, `lines` table lines.
void printShipped(ReportEngine &engine, const QString &project, int lines)
{
    const ReportProject loaded = *ReportFolder(engine.reportFolder()).load(project, nullptr);
    QStringList variables, fields;
    for (const TextObject &text : loaded.texts)
        variables << namesIn(text.content);
    if (loaded.table) {
        for (const TableColumn &column : loaded.table->columns)
            fields << namesIn(column.content) << namesIn(column.title);
    }
    variables.removeAll(QLatin1String(kPageNumberName));
    variables.removeAll(QLatin1String(kPageCountName));
    engine.clearVariables();
    engine.clearFields();
    for (const QString &name : variables)
        engine.defineVariable(name, sampleValue(name, 0));
    engine.startJob(project, ReportEngine::ToPreview, project, nullptr);
    engine.printOptionsDialog(nullptr, QString());
    engine.printPage();
    for (int line = 1; line <= lines; ++line) {
        for (const QString &name : fields)
            engine.defineField(name, sampleValue(name, line));
        engine.printTableLine();
    }
    while (engine.finishTable() == ReportEngine::CallAgain) {
    }
    engine.endJob();
    engine.showPreview(project, nullptr);
    engine.deletePreview(project);
}

// A long report on a small page: a header with "Pagina i di N" and the
// total carried over from the pages before, five lines a page, and the
// total of the report on the last page.
ReportProject longProject()
{
    ReportProject project;
    project.paper = QPageSize::A6;
    TextObject header;
    header.rect = QRectF(5, 5, 95, 6);
    header.content = QStringLiteral("Pagina {Pagina} di {Pagine}");
    TextObject carried;
    carried.rect = QRectF(5, 12, 95, 6);
    carried.content = QStringLiteral("Riporto {Riporto|2}");
    TextObject total;
    total.rect = QRectF(5, 130, 95, 6);
    total.pages = PageSet::Last;
    total.content = QStringLiteral("Totale {Totale|2}");
    project.texts = {header, carried, total};
    TableObject table;
    table.rect = QRectF(5, 20, 95, 30);
    table.columns = {{QStringLiteral("Riga"), QStringLiteral("{Riga.Numero}"), 30, Align::Left},
                     {QStringLiteral("Importo"), QStringLiteral("{Riga.Importo|2}"), 65, Align::Right}};
    project.table = table;
    return project;
}

double lineAmount(int line)
{
    return line * 1.25;
}

// Every printer's options accepted; every message recorded. With a file
// named, the printer prints into it as a PDF.
class AcceptingDialogs : public ScriptedDialogs
{
public:
    QString printerFile;
    bool print(QWidget *, QPrinter *printer, const QString &) override
    {
        if (!printerFile.isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(printerFile);
        }
        return true;
    }
};

// Cuts the file a print keeps its pages in to half its length, as a failing
// disk might. The file has no name: it is found among the open files of the
// process.
void cutPagesFileShort()
{
    const QDir open(QStringLiteral("/proc/self/fd"));
    int cut = 0;
    for (const QString &entry : open.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(open.filePath(entry)).constData(), target, sizeof target);
        const QString name = QString::fromLocal8Bit(target, length > 0 ? length : 0);
        if (!name.contains(QLatin1String("/ambrivo-stampa-")) || !name.endsWith(QLatin1String(" (deleted)")))
            continue;
        struct stat info{};
        QCOMPARE(::fstat(entry.toInt(), &info), 0);
        QVERIFY(info.st_size > 0);
        QCOMPARE(::ftruncate(entry.toInt(), info.st_size / 2), 0);
        ++cut;
    }
    QCOMPARE(cut, 1);
}

} // namespace

extern "C" mode_t umask(mode_t mask) noexcept
{
    if (countUmask)
        ++umaskCalls;
    return mode_t(::syscall(SYS_umask, mask));
}

namespace {

// Whether the file open as `fd` is in the full folder.
bool inFullFolder(int fd)
{
    return testfiles::isOpenIn(fd, fullFolder);
}

} // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    if (inFullFolder(fd)) {
        errno = fullError;
        return -1;
    }
    return ssize_t(::syscall(SYS_write, fd, data, size));
}

extern "C" ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    if (inFullFolder(fd)) {
        errno = fullError;
        return -1;
    }
    return ssize_t(::syscall(SYS_pwrite64, fd, data, size, offset));
}

class TestReportStream : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ReportFolderFixture> m_folder;
    ScriptedReportUi *m_ui = nullptr;
    AcceptingDialogs *m_dialogs = nullptr;

    // Prints the long report of `lines` lines into the preview: before each
    // line the caller defines the total of the lines before it, which the
    // page a line opens carries over.
    void printLong(ReportEngine &engine, int lines, int mode = ReportEngine::ToPreview, int ended = ReportEngine::Ok)
    {
        engine.clearVariables();
        engine.clearFields();
        double total = 0.0;
        for (int line = 1; line <= lines; ++line)
            total += lineAmount(line);
        engine.defineVariable(QStringLiteral("Totale"), total);
        engine.defineVariable(QStringLiteral("Riporto"), 0.0);
        QCOMPARE(engine.startJob(kProject, mode, QStringLiteral("Lungo"), nullptr), int(ReportEngine::Ok));
        QCOMPARE(engine.printOptionsDialog(nullptr, QString()), int(ReportEngine::Ok));
        engine.printPage();
        double carried = 0.0;
        for (int line = 1; line <= lines; ++line) {
            engine.defineVariable(QStringLiteral("Riporto"), carried);
            engine.defineField(QStringLiteral("Riga.Numero"), line);
            engine.defineField(QStringLiteral("Riga.Importo"), lineAmount(line));
            QCOMPARE(engine.printTableLine(), int(ReportEngine::Ok));
            carried += lineAmount(line);
        }
        while (engine.finishTable() == ReportEngine::CallAgain) {
        }
        QCOMPARE(engine.endJob(), ended);
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void init()
    {
        m_folder = std::make_unique<ReportFolderFixture>();
        m_folder->write(kProject, longProject());
        m_ui = ScriptedReportUi::install();
        auto dialogs = std::make_unique<AcceptingDialogs>();
        m_dialogs = dialogs.get();
        amb::ui::Dialogs::install(std::move(dialogs));
    }

    void cleanup()
    {
        ReportUi::install(nullptr);
        amb::ui::Dialogs::install(nullptr);
        m_folder.reset();
    }

    // Every shipped project prints the pages it printed before, text for
    // text, with a table long enough for several pages. A project shipped
    // since the recording is told apart, with how to record it.
    void shippedProjectsPrintTheSamePages()
    {
        const QString folder = QStringLiteral(AMB_TEST_DATA_SOURCE_DIR "/report");
        ReportEngine engine(folder);
        ProjectPages printed;
        const QStringList projects = QDir(folder).entryList({QStringLiteral("*.lst")}, QDir::Files, QDir::Name);
        QVERIFY(projects.size() >= 10);
        for (const QString &project : projects) {
            printShipped(engine, project, 90);
            QCOMPARE(m_ui->previews.size(), 1);
            const QString pages = pageTexts(m_ui->previews.takeFirst().document).join(QLatin1Char('\n'));
            printed.append({project, pages.split(QLatin1Char('\n'))});
        }
        const QString name = QStringLiteral("shipped-pages.txt");
        record(name, textOf(printed));
        const ProjectPages recording = projectPagesOf(recorded(name));
        QVERIFY2(!recording.isEmpty(), qPrintable(name));
        const ShippedCheck check = checkShipped(recording, printed);
        for (const QString &project : check.unrecorded)
            qInfo("%s", qPrintable(QStringLiteral(
                "%1 has no recorded pages and is not compared: record them with "
                "AMB_RECORD_PAGES=\"$PWD/tests/platform/data\" ctest --test-dir build -R tst_reportstream")
                                      .arg(project)));
        QVERIFY2(check.faults.isEmpty(), qPrintable(check.faults.join(QLatin1Char('\n'))));
    }

    // The recording holds a project's pages from the day it is recorded: a
    // project shipped since is left out, until then, not failed; a recorded
    // one must print the same lines and may not vanish.
    void onlyRecordedProjectsAreCompared_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QStringList>("unrecorded");
        QTest::newRow("as recorded") << "== A.lst\na1\na2\n== B.lst\nb1" << QStringList() << QStringList();
        QTest::newRow("a new project") << "== A.lst\na1\na2\n== Ab.lst\nx\n== B.lst\nb1" << QStringList()
                                       << QStringList{QStringLiteral("Ab.lst")};
        QTest::newRow("a line changed") << "== A.lst\na1\nA2\n== B.lst\nb1"
                                        << QStringList{QStringLiteral("A.lst, line 2: \"a2\" printed as \"A2\"")}
                                        << QStringList();
        QTest::newRow("a line more") << "== A.lst\na1\na2\n== B.lst\nb1\nb2"
                                     << QStringList{QStringLiteral("B.lst: 2 lines printed, 1 recorded")}
                                     << QStringList();
        QTest::newRow("a recorded project gone") << "== A.lst\na1\na2\n== C.lst\nc1"
                                                 << QStringList{QStringLiteral("B.lst is recorded but no longer shipped")}
                                                 << QStringList{QStringLiteral("C.lst")};
    }

    void onlyRecordedProjectsAreCompared()
    {
        QFETCH(QString, printed);
        QFETCH(QStringList, faults);
        QFETCH(QStringList, unrecorded);
        const ShippedCheck check =
            checkShipped(projectPagesOf(QStringLiteral("== A.lst\na1\na2\n== B.lst\nb1")), projectPagesOf(printed));
        QCOMPARE(check.faults, faults);
        QCOMPARE(check.unrecorded, unrecorded);
        QCOMPARE(textOf(projectPagesOf(printed)), printed);
    }

    // A long report, printed as it goes, shows the pages it showed before;
    // "Pagina i di N" is right from the first page to the last, and each
    // page carries over the total of the pages before it.
    void aLongReportPrintsPageByPage()
    {
        constexpr int kLines = 1500;
        ReportEngine engine(m_folder->folder());
        printLong(engine, kLines);
        engine.showPreview(kProject, nullptr);
        QCOMPARE(m_ui->previews.size(), 1);
        const LaidOutReport &report = m_ui->previews.first();
        const QList<ReportPage> &pages = report.pages;
        QVERIFY2(pages.size() >= 250, qPrintable(QString::number(pages.size())));
        const QString count = QString::number(pages.size());
        QVERIFY(pages.first().plainText().startsWith(QStringLiteral("Pagina 1 di ") + count + QLatin1Char('\n')));
        QVERIFY(pages.last().plainText().startsWith(QStringLiteral("Pagina %1 di %1\n").arg(count)));

        double before = 0.0;
        int lines = 0;
        for (const ReportPage &page : pages) {
            const QString carried = QStringLiteral("Riporto ") + QLocale().toString(before, 'f', 2);
            QVERIFY2(page.plainText().contains(carried), qPrintable(carried + QLatin1Char('\n') + page.plainText()));
            for (const QStringList &line : page.lines) {
                ++lines;
                QCOMPARE(line.value(0), QString::number(lines));
                before += lineAmount(lines);
            }
        }
        QCOMPARE(lines, kLines);
        QVERIFY(pages.last().plainText().contains(QStringLiteral("Totale ") + QLocale().toString(before, 'f', 2)));
        compareWithRecorded(QStringLiteral("long-pages.txt"), pageTexts(report.document).join(QLatin1Char('\n')));

        // The preview reads the page it is asked for.
        ReportPreview preview(report.document);
        preview.show();
        QMetaObject::invokeMethod(&preview, [&preview] { preview.showPage(1 << 20); }, Qt::DirectConnection);
        QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("lblPagina"))->text().trimmed(),
                 QStringLiteral("Pagina %1 di %1").arg(count));

        // The same pages as a PDF.
        const QString pdf = m_folder->path(QStringLiteral("lungo.pdf"));
        engine.setPdfFile(pdf);
        printLong(engine, kLines, ReportEngine::ToPdf);
        QCOMPARE(pdfPageCount(pdf), int(pages.size()));
    }

    // A print that cannot write all it needs (a limit on the size of a file,
    // a full temporary folder) says so in Italian, with the system's reason
    // and the folder that is full, and leaves nothing of itself: an older PDF
    // of the same name stays whole.
    void aFailedWriteLeavesNothingBehind_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("error"); // EFBIG: a limit on the size of a file; ENOSPC, EDQUOT: no room in the temporary folder
        QTest::addColumn<QString>("message"); // <reason> and <folder> stand for the reason and the temporary folder
        QTest::newRow("the PDF") << 5 << EFBIG
                                 << QStringLiteral("Impossibile scrivere il file \"lungo.pdf\": <reason>.");
        QTest::newRow("the pages kept while printing")
            << 3000 << EFBIG
            << QStringLiteral("Impossibile preparare le pagine della stampa nella cartella dei file temporanei "
                              "\"<folder>\": <reason>.");
        QTest::newRow("the pages kept while printing, a full temporary folder")
            << 3000 << ENOSPC
            << QStringLiteral("Impossibile preparare le pagine della stampa: la cartella dei file temporanei "
                              "\"<folder>\" è piena (<reason>).");
        QTest::newRow("the pages kept while printing, the user's quota used up")
            << 3000 << EDQUOT
            << QStringLiteral("Impossibile preparare le pagine della stampa: la cartella dei file temporanei "
                              "\"<folder>\" è piena (<reason>).");
    }

    void aFailedWriteLeavesNothingBehind()
    {
        QFETCH(int, lines);
        QFETCH(int, error);
        QFETCH(QString, message);
        const QString pdf = m_folder->path(QStringLiteral("lungo.pdf"));
        m_folder->write(QStringLiteral("lungo.pdf"), QByteArray("%PDF-1.4 la stampa di ieri"));
        ReportEngine engine(m_folder->folder());
        engine.setPdfFile(pdf);
        QTemporaryDir temporary;
        const QString folder = QDir::toNativeSeparators(temporary.path());
        {
            const testfiles::TemporaryFolderSetting setting(temporary.path());
            const auto restore = qScopeGuard([] {
                fullFolder.clear();
                fullError = ENOSPC;
            });
            std::optional<FileSizeLimit> limit;
            if (error == EFBIG) {
                limit.emplace(6 * 1024);
            } else {
                fullFolder = QFile::encodeName(temporary.path());
                fullError = error;
            }
            printLong(engine, lines, ReportEngine::ToPdf, ReportEngine::OutputFailed);
        }
        message.replace(QStringLiteral("<reason>"), QString::fromLocal8Bit(std::strerror(error)));
        message.replace(QStringLiteral("<folder>"), folder);
        QCOMPARE(m_dialogs->texts(), QStringList{message});
        QFile kept(pdf);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("%PDF-1.4 la stampa di ieri"));
        QCOMPARE(QDir(m_folder->folder()).entryList(QDir::Files, QDir::Name), (QStringList{kProject, QStringLiteral("lungo.pdf")}));
    }

    // Where the temporary folder is not there, the pages of a long print
    // stay in memory: never in the working folder, whatever it is.
    void pagesNeverGoToTheWorkingFolder()
    {
        QTemporaryDir working;
        const QString pdf = m_folder->path(QStringLiteral("lungo.pdf"));
        ReportEngine engine(m_folder->folder());
        engine.setPdfFile(pdf);
        {
            const testfiles::TemporaryFolderSetting setting(working.filePath(QStringLiteral("mancante")));
            const QString before = QDir::currentPath();
            QVERIFY(QDir::setCurrent(working.path()));
            fullFolder = QFile::encodeName(working.path());
            const auto restore = qScopeGuard([&before] {
                fullFolder.clear();
                QDir::setCurrent(before);
            });
            printLong(engine, 3000, ReportEngine::ToPdf);
        }
        QCOMPARE(m_dialogs->texts(), QStringList());
        QVERIFY(pdfPageCount(pdf) > 16);
    }
    // Pages that cannot be read back (their file cut short under the print)
    // stop the print with a message: no page is printed empty or in part,
    // an older PDF stays whole, and the preview shows no page for one it
    // cannot read.
    void aPageThatCannotBeReadBackStopsThePrint_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("the PDF") << int(ReportEngine::ToPdf);
        QTest::newRow("the printer") << int(ReportEngine::ToPrinter);
        QTest::newRow("the preview") << int(ReportEngine::ToPreview);
    }

    void aPageThatCannotBeReadBackStopsThePrint()
    {
        QFETCH(int, mode);
        const QString pdf = m_folder->path(QStringLiteral("lungo.pdf"));
        m_folder->write(QStringLiteral("lungo.pdf"), QByteArray("%PDF-1.4 la stampa di ieri"));
        m_dialogs->printerFile = m_folder->path(QStringLiteral("stampante.pdf"));
        ReportEngine engine(m_folder->folder());
        engine.setPdfFile(pdf);
        if (mode == ReportEngine::ToPreview) {
            printLong(engine, 1500);
            engine.showPreview(kProject, nullptr);
            QCOMPARE(m_ui->previews.size(), 1);
            cutPagesFileShort();
            ReportPreview preview(m_ui->previews.first().document);
            preview.showPage(preview.currentPage() + 200);
            auto *view = preview.findChild<PageView *>();
            QCOMPARE(view->sizeHint(), QSize(2 * view->paperOrigin().x(), 2 * view->paperOrigin().y()));
        } else {
            m_ui->whenProgressCloses = cutPagesFileShort;
            printLong(engine, 1500, mode, ReportEngine::OutputFailed);
        }
        QCOMPARE(m_dialogs->texts(), QStringList{"Impossibile rileggere le pagine della stampa dal file temporaneo: il "
                                                 "file è più corto delle pagine scritte."});
        QFile kept(pdf);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("%PDF-1.4 la stampa di ieri"));
        QStringList files{kProject, QStringLiteral("lungo.pdf")};
        if (mode == ReportEngine::ToPrinter)
            files << QStringLiteral("stampante.pdf");
        QCOMPARE(QDir(m_folder->folder()).entryList(QDir::Files, QDir::Name), files);
    }
    // A new PDF has the permissions of any new file: read and write for
    // all, less what the umask takes away, and the group's in a folder its
    // group shares; a PDF that replaces another keeps that one's. The umask
    // is never changed to learn them (another thread making a file
    // meanwhile would get it unmasked). So too where the file system makes
    // no file without a name, and the PDF is written under a name at once,
    // and for a PDF of the longest name the folder takes.
    void aPdfHasThePermissionsOfANewFile_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<int>("older"); // the mode of a PDF already there, 0 none
        QTest::addColumn<bool>("unnamed"); // the file system makes files without a name
        QTest::addColumn<bool>("longest"); // the PDF's name as long as the folder takes
        QTest::addColumn<int>("mode");
        QTest::newRow("umask 022") << 022 << false << 0 << true << false << 0644;
        QTest::newRow("umask 027") << 027 << false << 0 << true << false << 0640;
        QTest::newRow("umask 022, a folder its group shares") << 022 << true << 0 << true << false << 0664;
        QTest::newRow("umask 027, a folder its group shares") << 027 << true << 0 << true << false << 0660;
        QTest::newRow("umask 022, an older PDF only its owner reads") << 022 << false << 0600 << true << false << 0600;
        QTest::newRow("umask 027, a folder its group shares, no files without a name")
            << 027 << true << 0 << false << false << 0660;
        QTest::newRow("umask 022, an older PDF only its owner reads, no files without a name")
            << 022 << false << 0600 << false << false << 0600;
        QTest::newRow("umask 022, the longest name") << 022 << false << 0 << true << true << 0644;
        QTest::newRow("umask 022, the longest name, no files without a name")
            << 022 << false << 0 << false << true << 0644;
    }

    void aPdfHasThePermissionsOfANewFile()
    {
        QFETCH(int, mask);
        QFETCH(bool, shared);
        QFETCH(int, older);
        QFETCH(bool, unnamed);
        QFETCH(bool, longest);
        QFETCH(int, mode);
        if (!unnamed)
            amb::ReplacingFile::setUnnamedRefusalHook([](int &refusal) { refusal = EOPNOTSUPP; });
        const auto restore = qScopeGuard([] { amb::ReplacingFile::setUnnamedRefusalHook({}); });
        const QString folder = m_folder->path(QStringLiteral("stampe"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), shared ? 02770 : 0755), 0);
        QString name = QStringLiteral("lungo.pdf");
        if (longest)
            name.prepend(QString(::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX) - name.size(), u'x'));
        const QString pdf = QDir(folder).filePath(name);
        if (older) {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(::fchmod(file.handle(), mode_t(older)), 0);
        }
        ReportEngine engine(m_folder->folder());
        engine.setPdfFile(pdf);
        // The test runs on one thread: the umask it sets is the print's alone.
        const mode_t before = ::umask(mode_t(mask));
        countUmask = true;
        umaskCalls = 0;
        printLong(engine, 5, ReportEngine::ToPdf);
        countUmask = false;
        ::umask(before);
        QCOMPARE(umaskCalls, 0);
        struct stat written{};
        QCOMPARE(::stat(QFile::encodeName(pdf).constData(), &written), 0);
        QCOMPARE(int(written.st_mode & 07777), mode);
        QCOMPARE(pdfPageCount(pdf), 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{name});
    }
};

QTEST_MAIN(TestReportStream)
#include "tst_reportstream.moc"
