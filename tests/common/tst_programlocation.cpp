// Where the programs find their folders: a build folder keeps everything
// beside the executable; an installed program prepares the program folder it
// writes from the shipped files, completes a first start cut short, and after
// an upgrade brings the new shipped files while keeping what the user changed.
#include "AtomicFile.h"
#include "InterruptedWork.h"
#include "ProgramLocation.h"
#include "ProgramSettings.h"
#include "ShippedFiles.h"
#include "TestFiles.h"
#include "WatchedPipe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace amb;
using testfiles::kMissing;
using testfiles::readFile;
using testfiles::writeFile;

namespace {

// Every file under `root` whose name holds `part`, relative to it.
QStringList filesNamed(const QString &root, const QString &part)
{
    QStringList found;
    QDirIterator walk(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString file = QDir(root).relativeFilePath(walk.next());
        if (file.contains(part))
            found << file;
    }
    return found;
}

// How site settings that are there cannot be read, or name no program folder.
enum class Unreadable {
    NamesNoFolder,
    FolderInItsPlace,
    FileClosed,
    FolderClosed,
    DanglingFileLink,
    DanglingFolderLink,
    FileForFolder,
    LinkLoop
};

// How a shipped file that is there cannot be used.
enum class Unusable { Unreadable, DanglingLink, Folder, Pipe, Missing };

// Who a program of the test runs as: a user, the groups, and its umask.
struct Member
{
    uid_t user = ::geteuid();
    gid_t group = ::getegid();
    QList<gid_t> groups;
    mode_t umask = 077;
};

mode_t modeOf(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

gid_t groupOf(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_gid : gid_t(-1);
}

// The bytes of a database of `edition` (its table Versione) that holds
// `content` besides, so that two of one edition differ.
QByteArray editionDatabase(const QString &edition, const QString &content)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("edizione.mdb"));
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edition"));
        database.setDatabaseName(file);
        QSqlQuery query(database);
        const bool made = database.open() && query.exec(QStringLiteral("CREATE TABLE Versione (Versione TEXT)"))
                       && query.exec(QStringLiteral("CREATE TABLE Contenuto (Testo TEXT)"))
                       && query.prepare(QStringLiteral("INSERT INTO Versione VALUES (?)"))
                       && (query.addBindValue(edition), query.exec())
                       && query.prepare(QStringLiteral("INSERT INTO Contenuto VALUES (?)"))
                       && (query.addBindValue(content), query.exec());
        if (!made)
            qWarning() << "edition database:" << query.lastError().text() << database.lastError().text();
        query.finish();
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edition"));
    return readFile(file);
}

QByteArray hashOf(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// The largest site settings file the programs read.
constexpr qsizetype kLargestSite = 1024 * 1024;

// A site settings file of `size` bytes: comment lines, then `lines`.
QByteArray ofSize(qsizetype size, const QByteArray &lines)
{
    const QByteArray end = '\n' + lines + '\n';
    QByteArray text;
    while (text.size() + end.size() < size) {
        const qsizetype room = qMin<qsizetype>(80, size - end.size() - text.size());
        text += room < 2 ? QByteArray("\n") : ';' + QByteArray(room - 2, '-') + '\n';
    }
    return text + end;
}

} // namespace

Q_DECLARE_METATYPE(Unreadable)
Q_DECLARE_METATYPE(Unusable)

class TestProgramLocation : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QHash<QString, QByteArray> m_shippedDatabases;

    // The first package's database `name` ("data"): its edition, told apart by its name.
    QByteArray shippedDatabase(const char *name)
    {
        QByteArray &database = m_shippedDatabases[QLatin1String(name)];
        if (database.isEmpty())
            database = editionDatabase(QStringLiteral("2026-01-01"), QStringLiteral("shipped ") + QLatin1String(name));
        return database;
    }

    QString path(const QString &relative) const { return m_root.filePath(relative); }

    // An installed tree: programs in lib/ambrivo-v, shipped files in
    // share/ambrivo-v, the site settings in etc/ambrivo-v naming the program
    // folder.
    void install(const QString &programFolder)
    {
        installMarker(QStringLiteral("../../etc/ambrivo-v/installazione.ini"));
        // Written as the administrator writes it: QSettings would keep what
        // it wrote, and take a file of the same size rewritten within the
        // same millisecond for it.
        writeFile(path(QStringLiteral("etc/ambrivo-v/installazione.ini")),
                  "[Installazione]\nCartellaProgramma=" + programFolder.toUtf8() + '\n');
        writeFile(path(QStringLiteral("share/ambrivo-v/ambrivo.ini")), "[Database]\nPassword=x\n");
        for (const char *name : {"data", "user", "locdata"})
            writeFile(path(QStringLiteral("share/ambrivo-v/%1.mdb").arg(QLatin1String(name) + u'2')), shippedDatabase(name));
        writeFile(path(QStringLiteral("share/ambrivo-v/report/FatVe.lst")), "shipped report");
        QFile::setPermissions(path(QStringLiteral("share/ambrivo-v/report/FatVe.lst")), QFile::ReadOwner | QFile::ReadOther);
        writeList();
    }

    void installMarker(const QString &siteSettings)
    {
        QSettings marker(path(QStringLiteral("lib/ambrivo-v/installation.ini")), QSettings::IniFormat);
        marker.setValue(QStringLiteral("Installazione/DatiCondivisi"), QStringLiteral("../../share/ambrivo-v"));
        marker.setValue(QStringLiteral("Installazione/ImpostazioniSito"), siteSettings);
        marker.setValue(QStringLiteral("Installazione/ElencoForniti"), QStringLiteral("elenco-forniti.txt"));
        marker.sync();
    }

    // The list of the shipped files, as the build makes it for a package:
    // every file the shared folder holds.
    void writeList()
    {
        QStringList files = filesNamed(path(QStringLiteral("share/ambrivo-v")), QString());
        files.sort();
        writeFile(path(QStringLiteral("lib/ambrivo-v/elenco-forniti.txt")),
                  "# I file forniti\n" + files.join(u'\n').toUtf8() + '\n');
    }

    QString prepared(const QString &relative) const { return path(QStringLiteral("srv/ambrivo/") + relative); }

    // A new package puts `data` in the shipped file `relative` (the shipped
    // files may be read-only).
    void ship(const QString &relative, const QByteArray &data)
    {
        const QString file = path(QStringLiteral("share/ambrivo-v/") + relative);
        if (QFile::exists(file))
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        writeFile(file, data);
        writeList();
    }

    bool prepare(QString *error) const
    {
        return ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(error);
    }

    // A first start in srv/ambrivo that AmbrivoV completed: the shipped
    // databases became the archives and the data-source file was written.
    void firstStart()
    {
        install(path(QStringLiteral("srv/ambrivo")));
        QString error;
        QVERIFY2(prepare(&error), qPrintable(error));
        for (const char *name : {"data", "user", "locdata"}) {
            const QString archive = prepared(QString::fromLatin1(name));
            QVERIFY(QFile::rename(archive + QStringLiteral("2.mdb"), archive + QStringLiteral(".mdb")));
        }
        writeFile(prepared(QStringLiteral("ambrivov.dat")), "/srv/ambrivo/\r\n0\r\n");
    }

    // Starts the second program as `member` on the installed tree.
    void startAs(QProcess &process, const Member &member, const QStringList &mode)
    {
        process.setChildProcessModifier([member] {
            std::vector<gid_t> groups(member.groups.cbegin(), member.groups.cend());
            if (::geteuid() == 0
                && (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(member.group) != 0
                    || ::setuid(member.user) != 0))
                ::_exit(90);
            ::umask(member.umask);
        });
        process.start(QStringLiteral(AMB_TEST_SECONDSTART), QStringList{path(QStringLiteral("lib/ambrivo-v"))} + mode);
        QVERIFY(process.waitForStarted());
    }

    // Root reads and writes every file: a start that is to meet a refusal
    // is a user's of its own, to whom the way to the installed programs and
    // their site settings is open (openTheWay). Its error, in `error`.
    void openTheWay()
    {
        for (const QString &way : {m_root.path(), path(QStringLiteral("etc")), path(QStringLiteral("etc/ambrivo-v")),
                                   path(QStringLiteral("lib")), path(QStringLiteral("lib/ambrivo-v"))})
            QVERIFY(::chmod(QFile::encodeName(way).constData(), 0755) == 0);
    }

    void startAsAnotherUser(uid_t user, QString *error)
    {
        QProcess start;
        startAs(start, Member{user, user, {user}}, {});
        QVERIFY(start.waitForFinished(20000));
        QCOMPARE(start.exitCode(), 1);
        *error = QString::fromLocal8Bit(start.readAllStandardError()).trimmed();
    }

    static QByteArray readUntil(QProcess &process, const QByteArray &end)
    {
        QByteArray said;
        QDeadlineTimer limit(20000);
        while (!said.endsWith(end) && process.state() != QProcess::NotRunning && !limit.hasExpired()) {
            process.waitForReadyRead(100);
            said += process.readAllStandardOutput();
        }
        return said + process.readAllStandardError();
    }

private Q_SLOTS:
    void init() { QVERIFY(m_root.isValid()); }

    void cleanup()
    {
        ShippedFiles::setBeforePlaceHook(nullptr);
        // A test may leave the site settings' folder closed to its owner.
        ::chmod(QFile::encodeName(path(QStringLiteral("etc/ambrivo-v"))).constData(), 0755);
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_root.path());
    }

    void aBuildFolderKeepsEverythingBesideTheProgram()
    {
        QDir().mkpath(path(QStringLiteral("program")));
        const ProgramLocation location = ProgramLocation::of(path(QStringLiteral("program")));
        QVERIFY(!location.isInstalled());
        QCOMPARE(location.programFolder(), path(QStringLiteral("program")));
        QCOMPARE(location.moduleFolder(), path(QStringLiteral("program")));
        QVERIFY(location.prepare());
        QCOMPARE(QDir(path(QStringLiteral("program"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void theFirstStartPreparesTheNamedFolder()
    {
        install(path(QStringLiteral("srv/ambrivo")));
        const ProgramLocation location = ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v")));
        QVERIFY(location.isInstalled());
        QCOMPARE(location.moduleFolder(), path(QStringLiteral("lib/ambrivo-v")));
        QCOMPARE(location.sharedFolder(), path(QStringLiteral("share/ambrivo-v")));
        QCOMPARE(location.programFolder(), path(QStringLiteral("srv/ambrivo")));
        QString error;
        QVERIFY2(location.prepare(&error), qPrintable(error));
        QCOMPARE(readFile(path(QStringLiteral("srv/ambrivo/data2.mdb"))), shippedDatabase("data"));
        QCOMPARE(readFile(path(QStringLiteral("srv/ambrivo/report/FatVe.lst"))), QByteArray("shipped report"));
        // A read-only shipped file gives a copy its owner may change (a layout the user edits).
        QVERIFY(QFileInfo(path(QStringLiteral("srv/ambrivo/report/FatVe.lst"))).isWritable());
        QCOMPARE(QFile::permissions(path(QStringLiteral("srv/ambrivo/ambrivo.ini")))
                     & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }

    // The program folder is the site settings' CartellaProgramma, wherever
    // the marker puts that file; with the key empty, a file of no bytes or
    // none at all, the user's data folder.
    void theSiteSettingsNameTheProgramFolder_data()
    {
        QTest::addColumn<QString>("siteSettings");
        QTest::addColumn<QString>("programFolder");
        // The whole site settings file, when not the one naming programFolder.
        QTest::addColumn<QByteArray>("siteFile");
        QTest::addColumn<QString>("expected");
        const QString srv = QStringLiteral("srv/ambrivo");
        const QString users = QStringLiteral("home/dati/ambrivo-v");
        const QString site = QStringLiteral("../../etc/ambrivo-v/installazione.ini");
        QTest::newRow("named") << site << srv << QByteArray() << srv;
        QTest::newRow("absolute path of the file") << QStringLiteral("<root>/etc/ambrivo-v/installazione.ini") << srv
                                                   << QByteArray() << srv;
        QTest::newRow("empty") << site << QString() << QByteArray() << users;
        QTest::newRow("blanks") << site << QStringLiteral("  ") << QByteArray() << users;
        QTest::newRow("a file of 0 bytes") << site << srv << QByteArray("") << users;
        QTest::newRow("no site file") << QStringLiteral("../../etc/ambrivo-v/assente.ini") << srv << QByteArray()
                                      << users;
        QTest::newRow("no site folder") << QStringLiteral("../../etc/assente/installazione.ini") << srv << QByteArray()
                                        << users;
        QTest::newRow("no site file named") << QString() << srv << QByteArray() << users;
        // Written as administrators write it, one way or another.
        const QByteArray folder = QFile::encodeName(path(srv));
        QTest::newRow("a byte order mark, CR LF, blanks round = and a trailing /")
            << site << srv << "\xef\xbb\xbf; Sede\r\n[ Installazione ]\r\n  CartellaProgramma =  " + folder + "/ \r\n" << srv;
        QTest::newRow("quoted, with a comma and a comment")
            << site << srv << "[Installazione]\nCartellaProgramma=\"" + folder + ", sede\" ; la sede\n"
            << srv + QStringLiteral(", sede");
        QTest::newRow("a letter beyond ASCII") << site << srv
                                               << "[Installazione]\nCartellaProgramma=" + folder + "/Societ\xc3\xa0\n"
                                               << srv + QStringLiteral("/Società");
        QTest::newRow("the same folder twice, in the section given twice")
            << site << srv
            << "# Sede\n[Installazione]\nCartellaProgramma=" + folder + "\n\n[Installazione] ; di nuovo\n"
               "CartellaProgramma=" + folder + "/\n"
            << srv;
        QTest::newRow("CR line ends") << site << srv << "; Sede\r[Installazione]\rCartellaProgramma=" + folder + '\r'
                                      << srv;
        QTest::newRow("a \"#\" in quotes") << site << srv << "[Installazione]\nCartellaProgramma=\"" + folder + "/sede #1\"\n"
                                            << srv + QStringLiteral("/sede #1");
        QTest::newRow("a file of 1 MiB") << site << srv << ofSize(kLargestSite, "[Installazione]\nCartellaProgramma=" + folder)
                                         << srv;
    }

    void theSiteSettingsNameTheProgramFolder()
    {
        QFETCH(QString, siteSettings);
        QFETCH(QString, programFolder);
        QFETCH(QByteArray, siteFile);
        QFETCH(QString, expected);
        install(programFolder.trimmed().isEmpty() ? programFolder : path(programFolder));
        if (!siteFile.isNull())
            writeFile(path(QStringLiteral("etc/ambrivo-v/installazione.ini")), siteFile);
        installMarker(siteSettings.replace(QStringLiteral("<root>"), m_root.path()));
        qputenv("XDG_DATA_HOME", path(QStringLiteral("home/dati")).toLocal8Bit());
        const ProgramLocation location = ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v")));
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(location.programFolder(), path(expected));
        if (!siteSettings.isEmpty())
            QCOMPARE(location.siteSettingsFile(),
                     QDir::cleanPath(QDir(path(QStringLiteral("lib/ambrivo-v"))).absoluteFilePath(siteSettings)));
        QString error;
        QVERIFY2(location.prepare(&error), qPrintable(error));
        QCOMPARE(readFile(path(expected + QStringLiteral("/data2.mdb"))), shippedDatabase("data"));
    }

    // Site settings that are there but cannot be read, or cannot even be
    // looked at for a folder the user may not search, would silently send
    // every user to a private, empty company: the start stops and says why,
    // naming that file, not the user's own folder it cannot know to be the
    // right one, and makes nothing.
    void unreadableSiteSettingsStopTheStart_data()
    {
        QTest::addColumn<Unreadable>("how");
        QTest::addColumn<QString>("why");
        // NamesNoFolder: the whole file, naming the program folder but not
        // as the key CartellaProgramma of the section [Installazione].
        QTest::addColumn<QByteArray>("contents");
        const QByteArray folder = QFile::encodeName(path(QStringLiteral("srv/ambrivo")));
        const QString key = QStringLiteral("la chiave CartellaProgramma nella sezione [Installazione]");
        const QString noKey = QStringLiteral("manca ") + key;
        QTest::newRow("no key") << Unreadable::NamesNoFolder << noKey << QByteArray("; Sede\n[Installazione]\n");
        const QByteArray shipped = readFile(QStringLiteral(AMB_TEST_SITE_SETTINGS));
        const int shippedLines = int(shipped.count('\n'));
        // A line the file has no place for, added to the shipped file as an
        // administrator adds the folder instead of editing the shipped line:
        // beside the shipped empty key it would be passed over.
        const QString outOfPlace = QStringLiteral("la riga %1, «%2», %3: oltre a commenti e righe vuote, il file "
                                                  "contiene solo la riga [Installazione] e sotto di essa la riga "
                                                  "CartellaProgramma= con la cartella");
        const QByteArray line = "CartellaProgramma=" + folder;
        const auto added = [&](const QByteArray &text, int number, const char *why) {
            return outOfPlace.arg(number).arg(QString::fromUtf8(text), QString::fromUtf8(why));
        };
        QTest::newRow("the key above the section") << Unreadable::NamesNoFolder
                                                   << added(line, 1, "viene prima della riga [Installazione]")
                                                   << line + '\n' + shipped;
        QTest::newRow("the key in lower case")
            << Unreadable::NamesNoFolder
            << added("cartellaprogramma=" + folder, shippedLines + 1, "scrive la chiave con altre maiuscole e minuscole")
            << shipped + "cartellaprogramma=" + folder + '\n';
        QTest::newRow("the key misspelt") << Unreadable::NamesNoFolder
                                          << added("CartelaProgramma = " + folder, shippedLines + 1, "dà un'altra chiave")
                                          << shipped + "CartelaProgramma = " + folder + '\n';
        QTest::newRow("the key in another section")
            << Unreadable::NamesNoFolder << added("[Generale]", shippedLines + 2, "apre un'altra sezione")
            << shipped + "\n[Generale]\n" + line + '\n';
        QTest::newRow("the section in lower case")
            << Unreadable::NamesNoFolder
            << added("[installazione]", 1, "scrive la sezione con altre maiuscole e minuscole")
            << "[installazione]\n" + line + '\n' + shipped;
        QTest::newRow("the section line unclosed")
            << Unreadable::NamesNoFolder << added("[Installazione", 1, "non chiude la parentesi quadra della sezione")
            << "[Installazione\n" + line + '\n';
        QTest::newRow("a line of neither shape") << Unreadable::NamesNoFolder
                                                 << added("Cartella " + folder, 2,
                                                          "non è né una sezione né una chiave con il suo valore")
                                                 << "[Installazione]\nCartella " + folder + '\n';
        const QString text = QStringLiteral("[Installazione]\r\nCartellaProgramma=") + QFile::decodeName(folder)
                           + QStringLiteral("\r\n");
        QTest::newRow("saved as UTF-16")
            << Unreadable::NamesNoFolder
            << QStringLiteral("il file è scritto nella codifica UTF-16: va salvato nella codifica UTF-8")
            << QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        // UTF-32's mark begins as UTF-16's does.
        const QList<uint> wide = text.toUcs4();
        QTest::newRow("saved as UTF-32")
            << Unreadable::NamesNoFolder
            << QStringLiteral("il file è scritto nella codifica UTF-32: va salvato nella codifica UTF-8")
            << QByteArray("\xff\xfe\0\0", 4)
                   + QByteArray(reinterpret_cast<const char *>(wide.constData()), wide.size() * 4);
        const QString notUtf8 = QStringLiteral("la riga %1 non è scritta nella codifica UTF-8, la sola che vi si "
                                               "legge: il file va salvato nella codifica UTF-8");
        QByteArray noise(2048, '\0');
        QRandomGenerator random(6601);
        for (char &byte : noise)
            byte = char(random.bounded(256));
        QTest::newRow("random bytes") << Unreadable::NamesNoFolder << notUtf8.arg(1) << noise;
        QTest::newRow("an unquoted comma")
            << Unreadable::NamesNoFolder
            << key + QStringLiteral(", alla riga 2, non indica una cartella sola: un percorso con la virgola va "
                                    "scritto tra virgolette")
            << "[Installazione]\nCartellaProgramma=" + folder + ",2\n";
        QTest::newRow("quotes left open") << Unreadable::NamesNoFolder
                                          << key + QStringLiteral(", alla riga 2, apre le virgolette e non le chiude")
                                          << "[Installazione]\nCartellaProgramma=\"" + folder + '\n';
        // The folder in Latin-1 would lose its letter ("Societ").
        QTest::newRow("a folder saved in Latin-1") << Unreadable::NamesNoFolder << notUtf8.arg(3)
                                                   << "; Sede\n[Installazione]\nCartellaProgramma=" + folder
                                                          + "/Societ\xe0\n";
        QTest::newRow("a NUL byte") << Unreadable::NamesNoFolder
                                    << QStringLiteral("la riga 2 contiene un byte nullo, che un file di testo non ha "
                                                      "(un file salvato nella codifica UTF-16 o UTF-32 ne ha tra le "
                                                      "lettere): il file va salvato come testo nella codifica UTF-8")
                                    << "[Installazione]\nCartellaProgramma=" + folder + QByteArray("\0x\n", 3);
        QTest::newRow("larger than 1 MiB")
            << Unreadable::NamesNoFolder
            << QStringLiteral("il file è più grande di 1 MiB, troppo per essere le impostazioni del sito")
            << ofSize(kLargestSite + 1, "[Installazione]\nCartellaProgramma=" + folder);

        // A key given twice with different folders: whichever were taken,
        // the other was meant by someone. The README's two lines pasted
        // above the shipped file (or below it) are the common case.
        const QByteArray readme = "[Installazione]\nCartellaProgramma=" + folder + '\n';
        const int readmeLines = 2;
        const QList<QByteArray> shippedText = shipped.split('\n');
        int shippedKeyLine = 0;
        QString shippedValue;
        for (int i = 0; i < shippedText.size(); ++i) {
            if (shippedText[i].startsWith("CartellaProgramma=")) {
                shippedKeyLine = i + 1;
                shippedValue = QString::fromUtf8(shippedText[i].mid(18)).trimmed();
            }
        }
        QVERIFY(shippedKeyLine > 0);
        const QString ours = QStringLiteral("«%1»").arg(QFile::decodeName(folder));
        const QString theirs = shippedValue.isEmpty() ? QStringLiteral("un valore vuoto")
                                                      : QStringLiteral("«%1»").arg(shippedValue);
        const QString twice = key + QStringLiteral(" vi è data più volte con valori diversi: %1 alla riga %2, %3 alla "
                                                   "riga %4; va data una volta sola");
        QTest::newRow("the README's lines above the shipped file's")
            << Unreadable::NamesNoFolder << twice.arg(ours).arg(2).arg(theirs).arg(readmeLines + shippedKeyLine)
            << readme + shipped;
        QTest::newRow("the README's lines below the shipped file's")
            << Unreadable::NamesNoFolder
            << twice.arg(theirs).arg(shippedKeyLine).arg(ours).arg(shippedLines + 2) << shipped + readme;
        QTest::newRow("the key twice in its section")
            << Unreadable::NamesNoFolder << twice.arg(ours).arg(2).arg(QStringLiteral("«/srv/altra»")).arg(3)
            << readme + "CartellaProgramma=/srv/altra\n";
        QTest::newRow("the section twice")
            << Unreadable::NamesNoFolder << twice.arg(ours).arg(2).arg(QStringLiteral("«/srv/altra»")).arg(5)
            << readme + "[Installazione]\n; altra sede\nCartellaProgramma = /srv/altra\n";
        // However many lines name it, the reason names the first two folders
        // and counts the rest: one box on one screen.
        QByteArray many = "[Installazione]\n" + line + '\n' + line + "/\n";
        for (int i = 0; i < 30000; ++i)
            many += "CartellaProgramma=/srv/sede-" + QByteArray::number(i) + '\n';
        QTest::newRow("a long list of folders")
            << Unreadable::NamesNoFolder
            << key + QStringLiteral(" vi è data più volte con valori diversi: %1 alla riga 2, «/srv/sede-0» alla riga 4 "
                                    "e in altre 30000 righe; va data una volta sola")
                         .arg(ours)
            << many;
        // A character that does not show, at the end of the folder or
        // inside it, would make and use a look-alike folder: it is named,
        // and shown where it is.
        const struct
        {
            const char *row;
            QByteArray bytes;
            const char *code;
            const char *name;
        } invisibles[] = {
            {"a zero-width space", "\xe2\x80\x8b", "200B", "uno spazio a larghezza zero"},
            {"a left-to-right mark", "\xe2\x80\x8e", "200E", "un segno da sinistra a destra"},
            {"a byte order mark", "\xef\xbb\xbf", "FEFF", "un segno di ordine dei byte, BOM"},
            {"the control character 0x01", "\x01", "0001", "un carattere di controllo"},
            {"a no-break space", "\xc2\xa0", "00A0", "uno spazio non separabile"},
            // Left undrawn, or drawn as a blank, whatever their category.
            {"a combining grapheme joiner", "\xcd\x8f", "034F", "un segno di unione di grafemi"},
            {"the variation selector 1", "\xef\xb8\x80", "FE00", "un selettore di variante"},
            {"the variation selector 16", "\xef\xb8\x8f", "FE0F", "un selettore di variante"},
            {"the Hangul filler", "\xe3\x85\xa4", "3164", "un riempitivo hangul"},
            {"the Hangul choseong filler", "\xe1\x85\x9f", "115F", "un riempitivo hangul"},
            {"the halfwidth Hangul filler", "\xef\xbe\xa0", "FFA0", "un riempitivo hangul a mezza larghezza"},
            {"the Braille blank", "\xe2\xa0\x80", "2800", "una cella braille vuota"},
            {"a tag", "\xf3\xa0\x81\x81", "E0041", "un carattere di etichetta (tag)"},
            {"a zero-width joiner", "\xe2\x80\x8d", "200D", "un'unione a larghezza zero"},
            {"a zero-width non-joiner", "\xe2\x80\x8c", "200C", "una non-unione a larghezza zero"},
            {"a word joiner", "\xe2\x81\xa0", "2060", "un'unione di parola"},
        };
        const QString invisible = key + QStringLiteral(", alla riga 2, vale «%1<U+%2>%3», che contiene %4 (U+%2), un "
                                                       "carattere che non si vede: la cartella sarebbe un'altra da "
                                                       "quella che si legge; il carattere va tolto dal file");
        for (const auto &character : invisibles) {
            const QString name = QString::fromUtf8(character.name);
            const QString code = QString::fromLatin1(character.code);
            // A no-break space at the end is a blank round the value.
            if (qstrcmp(character.code, "00A0") != 0) {
                QTest::addRow("%s at the end of the folder", character.row)
                    << Unreadable::NamesNoFolder
                    << invisible.arg(QFile::decodeName(folder), code, QString(), name)
                    << "[Installazione]\n" + line + character.bytes + '\n';
            }
            QTest::addRow("%s inside the folder", character.row)
                << Unreadable::NamesNoFolder
                << invisible.arg(QFile::decodeName(folder) + QStringLiteral("/a"), code, QStringLiteral("b"), name)
                << "[Installazione]\n" + line + "/a" + character.bytes + "b\n";
        }
        QTest::newRow("a zero-width space in the key")
            << Unreadable::NamesNoFolder
            << added("Cartella<U+200B>Programma=" + folder, 2,
                     "contiene uno spazio a larghezza zero (U+200B), un carattere che non si vede")
            << "[Installazione]\nCartella\xe2\x80\x8bProgramma=" + folder + '\n';
        // However long the line, the reason names its start and its end, so
        // that the box fits the screen.
        const QByteArray longLine = "Cartella " + QByteArray(5000, 'x') + "fine";
        QTest::newRow("a long line out of place")
            << Unreadable::NamesNoFolder
            << outOfPlace.arg(2).arg(QStringLiteral("Cartella ") + QString(71, u'x') + QStringLiteral("…")
                                         + QString(76, u'x') + QStringLiteral("fine (5013 caratteri)"),
                                     QStringLiteral("non è né una sezione né una chiave con il suo valore"))
            << "[Installazione]\n" + longLine + '\n';
        QTest::newRow("a comment from \"#\" after the folder")
            << Unreadable::NamesNoFolder
            << key + QStringLiteral(", alla riga 2, ha «#» fuori dalle virgolette: un commento va scritto dopo «;», un "
                                    "nome che contiene «#» tra virgolette")
            << "[Installazione]\nCartellaProgramma = " + folder + " # cartella comune\n";
        QTest::newRow("a \"..\" step")
            << Unreadable::NamesNoFolder
            << key + QStringLiteral(", alla riga 2, vale «%1/../altra», che ha il passo «..»: le impostazioni del sito "
                                    "devono indicare la cartella con il suo percorso, senza passi «.» e «..»")
                         .arg(QFile::decodeName(folder))
            << "[Installazione]\n" + line + "/../altra\n";

        // A folder that is not a whole path would be made wherever the
        // program was started.
        for (const char *relative : {"srv/ambrivo", "./ambrivo-v", "~/ambrivo-v"}) {
            QTest::addRow("the relative folder %s", relative)
                << Unreadable::NamesNoFolder
                << key + QStringLiteral(", alla riga 2, vale «%1», che non è un percorso completo: le impostazioni del "
                                        "sito devono indicare la cartella con il suo percorso completo, che comincia "
                                        "con «/»")
                             .arg(QLatin1String(relative))
                << QByteArray("[Installazione]\nCartellaProgramma=") + relative + '\n';
        }
        QTest::newRow("a folder in its place") << Unreadable::FolderInItsPlace << QStringLiteral("non è un file")
                                               << QByteArray();
        QTest::newRow("not readable by the user") << Unreadable::FileClosed << QStringLiteral("permesso negato")
                                                  << QByteArray();
        QTest::newRow("in a folder the user may not search")
            << Unreadable::FolderClosed << QStringLiteral("permesso negato sulla cartella <root>/etc/ambrivo-v")
            << QByteArray();
        QTest::newRow("a link to a share not mounted")
            << Unreadable::DanglingFileLink << QStringLiteral("collegamento a un file inesistente") << QByteArray();
        QTest::newRow("the folder a link to a missing folder")
            << Unreadable::DanglingFolderLink
            << QStringLiteral("<root>/etc/ambrivo-v è un collegamento a una cartella inesistente") << QByteArray();
        QTest::newRow("a file for the folder")
            << Unreadable::FileForFolder << QStringLiteral("<root>/etc/ambrivo-v non è una cartella") << QByteArray();
        QTest::newRow("a link to itself") << Unreadable::LinkLoop
                                          << QStringLiteral("errore del sistema: ")
                                                 + QString::fromLocal8Bit(std::strerror(ELOOP))
                                          << QByteArray();
    }

    void unreadableSiteSettingsStopTheStart()
    {
        QFETCH(Unreadable, how);
        QFETCH(QString, why);
        QFETCH(QByteArray, contents);
        install(path(QStringLiteral("srv/ambrivo")));
        const QString site = path(QStringLiteral("etc/ambrivo-v/installazione.ini"));
        const QString siteFolder = path(QStringLiteral("etc/ambrivo-v"));
        const bool root = ::geteuid() == 0;
        const QString share = path(QStringLiteral("mnt/condivisa"));
        switch (how) {
        case Unreadable::NamesNoFolder:
            writeFile(site, contents);
            break;
        case Unreadable::FolderInItsPlace:
            QVERIFY(QFile::remove(site));
            QVERIFY(QDir().mkpath(site));
            break;
        case Unreadable::FileClosed:
            QVERIFY(QFile::setPermissions(site, QFile::Permissions()));
            break;
        case Unreadable::FolderClosed:
            break;
        case Unreadable::DanglingFileLink:
            QVERIFY(QFile::remove(site));
            QVERIFY(QFile::link(share + QStringLiteral("/installazione.ini"), site));
            break;
        case Unreadable::DanglingFolderLink:
            QVERIFY(QDir(siteFolder).removeRecursively());
            QVERIFY(QFile::link(share, siteFolder));
            break;
        case Unreadable::FileForFolder:
            QVERIFY(QDir(siteFolder).removeRecursively());
            writeFile(siteFolder, "[Installazione]\n");
            break;
        case Unreadable::LinkLoop:
            QVERIFY(QFile::remove(site));
            QVERIFY(QFile::link(site, site));
            break;
        }
        qputenv("XDG_DATA_HOME", path(QStringLiteral("home/dati")).toLocal8Bit());
        // Started in the test's folder, where a relative folder would be made.
        const QString startedIn = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_root.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(startedIn); });
        QString error;
        if ((how == Unreadable::FileClosed || how == Unreadable::FolderClosed) && root) {
            openTheWay();
            // The file stays readable by all; its folder is root's alone.
            if (how == Unreadable::FolderClosed)
                QVERIFY(::chmod(QFile::encodeName(siteFolder).constData(), 0700) == 0);
            startAsAnotherUser(61005, &error);
        } else {
            // Its owner may read the folder but not search it.
            if (how == Unreadable::FolderClosed)
                QVERIFY(::chmod(QFile::encodeName(siteFolder).constData(), 0600) == 0);
            const ProgramLocation location = ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v")));
            QVERIFY(!location.prepare(&error));
        }
        qunsetenv("XDG_DATA_HOME");
        const QString said = QStringLiteral("Impossibile leggere le impostazioni del sito %1 (%2).\n")
                                 .arg(site, why.replace(QStringLiteral("<root>"), m_root.path()));
        QVERIFY2(error.startsWith(said), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("home/dati")), qPrintable(error));
        QCOMPARE(QDir(m_root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("etc"), QStringLiteral("lib"), QStringLiteral("share")}));
    }

    // A first start cut short left part of the files and a part copy: the
    // next start removes the part, keeps what is there and copies the rest;
    // a shipped database whose archive exists is not shipped again.
    void theNextStartCompletesAFirstStartCutShort()
    {
        install(path(QStringLiteral("srv/ambrivo")));
        writeFile(path(QStringLiteral("srv/ambrivo/report/FatVe.lst")), "changed by the user");
        writeFile(path(QStringLiteral("srv/ambrivo/data.mdb")), "the archive");
        // The work folder of the start cut short, with a copy half written;
        // beside it a user's files named like a copy, and a folder named like
        // a work folder that is not one.
        QString abandoned;
        {
            WorkFolder work(path(QStringLiteral("srv/ambrivo")), QString::fromLatin1(ShippedFiles::kPartFolderPrefix));
            writeFile(work.filePath(QStringLiteral("user2.mdb")), "half");
            abandoned = work.path();
            work.keep();
        }
        const QStringList usersFiles = {QStringLiteral("srv/ambrivo/user2.mdb.preparazione-4242"),
                                        QStringLiteral("srv/ambrivo/report/FatVe.lst.preparazione-1"),
                                        QStringLiteral("srv/ambrivo/.preparazione-abc123/FatVe.lst")};
        for (const QString &file : usersFiles)
            writeFile(path(file), "the user's");
        QString error;
        QVERIFY2(ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(&error), qPrintable(error));
        QCOMPARE(readFile(path(QStringLiteral("srv/ambrivo/report/FatVe.lst"))), QByteArray("changed by the user"));
        QCOMPARE(readFile(path(QStringLiteral("srv/ambrivo/user2.mdb"))), shippedDatabase("user"));
        QVERIFY(!QFile::exists(path(QStringLiteral("srv/ambrivo/data2.mdb"))));
        QVERIFY(!QFileInfo::exists(abandoned));
        for (const QString &file : usersFiles)
            QVERIFY2(readFile(path(file)) == "the user's", qPrintable(file));
        QVERIFY(QFile::exists(path(QStringLiteral("srv/ambrivo/ambrivo.ini"))));

        // Once the settings file is there, the folder is the user's: nothing comes back.
        QFile::remove(path(QStringLiteral("srv/ambrivo/user2.mdb")));
        QVERIFY(ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare());
        QVERIFY(!QFile::exists(path(QStringLiteral("srv/ambrivo/user2.mdb"))));
    }

    // A newer package ships other files. Each copy the user left as shipped
    // takes the new contents, each one the user changed is kept, a shipped
    // database that changed is put beside its archive for the update, and
    // the user's archives, data-source file and settings file stay as they
    // were.
    void anUpgradeBringsWhatTheUserLeftAsShipped()
    {
        struct Case
        {
            const char *file;
            QByteArray first;     // shipped by the first package (empty: not shipped)
            QByteArray user;      // the user's own contents (empty: left as shipped; "-": removed)
            QByteArray upgrade;   // shipped by the upgrade
            QByteArray expected;  // in the program folder after the upgrade
        };
        const QByteArray dataEdition2 = editionDatabase(QStringLiteral("2027-06-01"), QStringLiteral("data edition 2"));
        const QList<Case> cases = {
            {"report/FatVe.lst", "report 1", "", "report 2", "report 2"},
            {"report/Bolla.lst", "bolla 1", "my bolla", "bolla 2", "my bolla"},
            {"Layout.grx", "grid 1", "my grid", "grid 1", "my grid"},
            {"help/nuovo.htm", "", "", "new page", "new page"},
            {"report/Vecchio.lst", "old", "-", "old", kMissing},
            {"report/Ordine.lst", "order 1", "-", "order 2", "order 2"},
            {"ambrivo.ini", "[Database]\nPassword=x\n", "[Database]\nPassword=x\n[Web]\nIndirizzo=mio\n",
             "[Database]\nPassword=y\n", "[Database]\nPassword=x\n[Web]\nIndirizzo=mio\n"},
            {"data2.mdb", shippedDatabase("data"), "", dataEdition2, dataEdition2},
            {"user2.mdb", shippedDatabase("user"), "", shippedDatabase("user"), kMissing},
            {"locdata2.mdb", shippedDatabase("locdata"), "", shippedDatabase("locdata"), kMissing},
        };
        install(path(QStringLiteral("srv/ambrivo")));
        for (const Case &c : cases) {
            if (!c.first.isEmpty())
                ship(QString::fromLatin1(c.file), c.first);
        }
        firstStart();
        for (const Case &c : cases) {
            const QString file = prepared(QString::fromLatin1(c.file));
            if (c.user == "-")
                QVERIFY(QFile::remove(file));
            else if (!c.user.isEmpty())
                writeFile(file, c.user);
        }
        const QStringList usersFiles = {QStringLiteral("data.mdb"), QStringLiteral("user.mdb"),
                                        QStringLiteral("locdata.mdb"), QStringLiteral("ambrivov.dat")};
        QList<QByteArray> before;
        for (const QString &file : usersFiles)
            before << readFile(prepared(file));

        for (const Case &c : cases)
            ship(QString::fromLatin1(c.file), c.upgrade);
        QString error;
        QVERIFY2(prepare(&error), qPrintable(error));
        for (const Case &c : cases)
            QVERIFY2(readFile(prepared(QString::fromLatin1(c.file))) == c.expected, c.file);
        for (int i = 0; i < usersFiles.size(); ++i)
            QVERIFY2(readFile(prepared(usersFiles[i])) == before[i], qPrintable(usersFiles[i]));
        // A replaced copy is still the owner's to change; the settings file still the owner's only.
        QVERIFY(QFileInfo(prepared(QStringLiteral("report/FatVe.lst"))).isWritable());
        QCOMPARE(QFile::permissions(prepared(QStringLiteral("ambrivo.ini")))
                     & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(filesNamed(path(QStringLiteral("srv/ambrivo")), QStringLiteral(".preparazione-")), QStringList());

        // The maintenance program's update takes the new edition into the
        // archive; the following starts bring nothing back.
        writeFile(prepared(QStringLiteral("data.mdb")), "the user's data, edition 2");
        QVERIFY(QFile::remove(prepared(QStringLiteral("data2.mdb"))));
        QVERIFY2(prepare(&error), qPrintable(error));
        QVERIFY2(prepare(&error), qPrintable(error));
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), kMissing);
        QCOMPARE(readFile(prepared(QStringLiteral("data.mdb"))), QByteArray("the user's data, edition 2"));
        QCOMPARE(readFile(prepared(QStringLiteral("report/Vecchio.lst"))), kMissing);
        QCOMPARE(readFile(prepared(QStringLiteral("report/Bolla.lst"))), QByteArray("my bolla"));
    }

    // An update cut short after it removed the archive leaves the user's data
    // in the shipped database's place, where the next start of AmbrivoV finds
    // it: an upgrade never writes over it, and brings the new edition once it
    // has become the archive again.
    void anUpdateCopyHoldingTheUsersDataIsKept()
    {
        firstStart();
        QVERIFY(QFile::remove(prepared(QStringLiteral("data.mdb"))));
        writeFile(prepared(QStringLiteral("data2.mdb")), "the user's data, mid-update");
        const QByteArray dataEdition2 = editionDatabase(QStringLiteral("2027-06-01"), QStringLiteral("data edition 2"));
        ship(QStringLiteral("data2.mdb"), dataEdition2);
        QString error;
        QVERIFY2(prepare(&error), qPrintable(error));
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), QByteArray("the user's data, mid-update"));
        QCOMPARE(readFile(prepared(QStringLiteral("data.mdb"))), kMissing);

        QVERIFY(QFile::rename(prepared(QStringLiteral("data2.mdb")), prepared(QStringLiteral("data.mdb"))));
        QVERIFY2(prepare(&error), qPrintable(error));
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), dataEdition2);
        QCOMPARE(readFile(prepared(QStringLiteral("data.mdb"))), QByteArray("the user's data, mid-update"));
    }

    // A folder prepared before it kept a record of the shipped files: a copy
    // that differs from the shipped one may be the user's, so it is kept, and
    // the archives' editions decide whether a shipped database is needed.
    // From then on upgrades bring what the user leaves as shipped.
    void aFolderWithoutARecordKeepsWhatDiffers()
    {
        firstStart();
        QVERIFY(QFile::remove(prepared(QString::fromLatin1(ShippedFiles::kRecordFile))));
        writeFile(prepared(QStringLiteral("report/FatVe.lst")), "changed by the user");
        ship(QStringLiteral("Layout.grx"), "grid 1");
        QString error;
        QVERIFY2(prepare(&error), qPrintable(error));
        QCOMPARE(readFile(prepared(QStringLiteral("report/FatVe.lst"))), QByteArray("changed by the user"));
        QCOMPARE(readFile(prepared(QStringLiteral("Layout.grx"))), QByteArray("grid 1"));
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), kMissing);

        ship(QStringLiteral("report/FatVe.lst"), "report 2");
        ship(QStringLiteral("Layout.grx"), "grid 2");
        writeFile(prepared(QStringLiteral("user.mdb")), editionDatabase(QStringLiteral("2026-01-01"), QStringLiteral("mine")));
        const QByteArray userEdition2 = editionDatabase(QStringLiteral("2027-06-01"), QStringLiteral("user edition 2"));
        ship(QStringLiteral("user2.mdb"), userEdition2);
        QVERIFY2(prepare(&error), qPrintable(error));
        QCOMPARE(readFile(prepared(QStringLiteral("report/FatVe.lst"))), QByteArray("changed by the user"));
        QCOMPARE(readFile(prepared(QStringLiteral("Layout.grx"))), QByteArray("grid 2"));
        QCOMPARE(readFile(prepared(QStringLiteral("user2.mdb"))), userEdition2);
    }

    // A shipped database goes beside its archive for the update whenever it
    // holds a newer edition than the archive, whatever the record says: gone
    // (a folder copied without its hidden files), damaged, or claiming the
    // new edition was delivered. An archive of the shipped edition or a later
    // one asks for no update; an archive without an edition is older than
    // any. Either way the record then tells what the
    // folder holds, and once the update has taken the new edition in,
    // nothing comes back.
    void aNewerEditionReachesTheUpdateWhateverTheRecordSays_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("archiveEdition");
        QTest::addColumn<bool>("placed");
        QTest::newRow("record removed") << "removed" << "2026-01-01" << true;
        QTest::newRow("record damaged") << "damaged" << "2026-01-01" << true;
        QTest::newRow("record claims the new edition") << "claims" << "2026-01-01" << true;
        QTest::newRow("record removed, archive of the new edition") << "removed" << "2027-06-01" << false;
        QTest::newRow("record removed, archive of a later edition") << "removed" << "2028-01-01" << false;
        QTest::newRow("older package, record as left") << "kept" << "01/01/2028" << false;
        // Made by an earlier build from a shipped database without one.
        QTest::newRow("record removed, archive without an edition") << "removed" << "" << true;
    }

    void aNewerEditionReachesTheUpdateWhateverTheRecordSays()
    {
        QFETCH(QString, record);
        QFETCH(QString, archiveEdition);
        QFETCH(bool, placed);
        install(path(QStringLiteral("srv/ambrivo")));
        ship(QStringLiteral("data2.mdb"), editionDatabase(QStringLiteral("2026-01-01"), QStringLiteral("first")));
        firstStart();
        const QByteArray archive = editionDatabase(archiveEdition, QStringLiteral("the user's data"));
        writeFile(prepared(QStringLiteral("data.mdb")), archive);
        const QString recordFile = prepared(QString::fromLatin1(ShippedFiles::kRecordFile));
        const QByteArray newEdition = editionDatabase(QStringLiteral("2027-06-01"), QStringLiteral("second"));
        if (record == QLatin1String("removed")) {
            QVERIFY(QFile::remove(recordFile));
        } else if (record == QLatin1String("damaged")) {
            writeFile(recordFile, QByteArray("\xff\xfe\0garbage\n", 12));
        } else if (record == QLatin1String("claims")) {
            QByteArray text = readFile(recordFile);
            const qsizetype line = text.indexOf(" data2.mdb\n");
            QVERIFY(line > 64);
            text.replace(line - 64, 64, hashOf(newEdition));
            writeFile(recordFile, text);
        }
        ship(QStringLiteral("data2.mdb"), newEdition);
        QString error;
        QVERIFY2(prepare(&error), qPrintable(error));
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), placed ? newEdition : kMissing);
        QCOMPARE(readFile(prepared(QStringLiteral("data.mdb"))), archive);
        QVERIFY(readFile(recordFile).contains(QByteArray(hashOf(newEdition) + " data2.mdb\n")));

        // The maintenance program's update takes the new edition in.
        if (placed) {
            writeFile(prepared(QStringLiteral("data.mdb")), editionDatabase(QStringLiteral("2027-06-01"), QStringLiteral("updated")));
            QVERIFY(QFile::remove(prepared(QStringLiteral("data2.mdb"))));
        }
        QVERIFY(QFile::remove(recordFile));
        QVERIFY2(prepare(&error), qPrintable(error));
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), kMissing);
    }

    // Where the editions do not read (a damaged archive) nothing is known:
    // no shipped database is put beside it, and the record claims no
    // delivery, so that the editions decide once the archive reads again.
    void anArchiveWhoseEditionDoesNotReadIsNotRecordedAsUpdated()
    {
        install(path(QStringLiteral("srv/ambrivo")));
        ship(QStringLiteral("data2.mdb"), editionDatabase(QStringLiteral("2026-01-01"), QStringLiteral("first")));
        firstStart();
        writeFile(prepared(QStringLiteral("data.mdb")), "damaged");
        QVERIFY(QFile::remove(prepared(QString::fromLatin1(ShippedFiles::kRecordFile))));
        const QByteArray newEdition = editionDatabase(QStringLiteral("2027-06-01"), QStringLiteral("second"));
        ship(QStringLiteral("data2.mdb"), newEdition);
        QString error;
        QVERIFY2(prepare(&error), qPrintable(error));
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), kMissing);
        QVERIFY(!readFile(prepared(QString::fromLatin1(ShippedFiles::kRecordFile))).contains(" data2.mdb\n"));

        writeFile(prepared(QStringLiteral("data.mdb")), editionDatabase(QStringLiteral("2026-01-01"), QStringLiteral("repaired")));
        QVERIFY2(prepare(&error), qPrintable(error));
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), newEdition);
    }

    // A shipped database whose own edition does not read (a damaged package,
    // an upgrade cut short) is neither put beside the archive nor recorded,
    // whatever the record says: the start goes on with the archives as they
    // are and says which shipped file is damaged. A sound package then
    // brings its edition.
    void aShippedDatabaseWhoseEditionDoesNotReadIsLeftOut_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::newRow("junk") << QByteArray("PK\x03\x04 not a database");
        QTest::newRow("empty edition") << editionDatabase(QString(), QStringLiteral("no edition"));
    }

    void aShippedDatabaseWhoseEditionDoesNotReadIsLeftOut()
    {
        QFETCH(QByteArray, damaged);
        firstStart();
        // This package ships data2.mdb alone.
        for (const char *name : {"user2.mdb", "locdata2.mdb"})
            QVERIFY(QFile::remove(path(QStringLiteral("share/ambrivo-v/") + QString::fromLatin1(name))));
        const QByteArray archive = editionDatabase(QStringLiteral("2026-01-01"), QStringLiteral("the user's data"));
        writeFile(prepared(QStringLiteral("data.mdb")), archive);
        const QString recordFile = prepared(QString::fromLatin1(ShippedFiles::kRecordFile));
        QVERIFY(readFile(recordFile).contains(" data2.mdb\n"));

        ship(QStringLiteral("data2.mdb"), damaged);
        QString error;
        QString notice;
        QVERIFY2(ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(&error, &notice), qPrintable(error));
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), kMissing);
        QCOMPARE(readFile(prepared(QStringLiteral("data.mdb"))), archive);
        QVERIFY(!readFile(recordFile).contains(" data2.mdb\n"));
        QCOMPARE(notice, QStringLiteral("Attenzione: l'aggiornamento degli Archivi fornito con il programma non si "
                                        "può usare e non è stato usato:\n%1: non se ne legge la versione (file "
                                        "danneggiato o non del programma)\n"
                                        "Si continua a lavorare con gli Archivi attuali. Per avere l'aggiornamento "
                                        "chiedere all'amministratore del sistema di riparare l'installazione del "
                                        "programma (reinstallarlo).")
                             .arg(path(QStringLiteral("share/ambrivo-v/data2.mdb"))));

        const QByteArray newEdition = editionDatabase(QStringLiteral("2027-06-01"), QStringLiteral("second"));
        ship(QStringLiteral("data2.mdb"), newEdition);
        QVERIFY2(ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(&error, &notice), qPrintable(error));
        QCOMPARE(notice, QString());
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), newEdition);
    }

    // A shipped database whose edition does not read never becomes an
    // archive: the first start puts no copy of it in the program folder,
    // stops, and names the shipped file to be repaired, also when an earlier
    // start had copied it there. A sound package then brings it.
    void aFirstStartTakesNoShippedDatabaseWithoutEdition_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<bool>("copiedBefore");
        QTest::newRow("junk") << QByteArray("PK\x03\x04 not a database") << false;
        QTest::newRow("empty edition") << editionDatabase(QString(), QStringLiteral("no edition")) << false;
        QTest::newRow("empty edition, copied by an earlier start")
            << editionDatabase(QString(), QStringLiteral("no edition")) << true;
    }

    void aFirstStartTakesNoShippedDatabaseWithoutEdition()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(bool, copiedBefore);
        install(path(QStringLiteral("srv/ambrivo")));
        ship(QStringLiteral("data2.mdb"), damaged);
        const QString recordFile = prepared(QString::fromLatin1(ShippedFiles::kRecordFile));
        if (copiedBefore) {
            writeFile(prepared(QStringLiteral("data2.mdb")), damaged);
            writeFile(recordFile, hashOf(damaged) + " data2.mdb\n");
        }
        const QString refused = QStringLiteral("Impossibile creare gli Archivi: non si può usare il database fornito "
                                               "con il programma:\n%1: non se ne legge la versione (file danneggiato "
                                               "o non del programma)\n\n"
                                               "Non è stato creato alcun Archivio. Riparare l'installazione del "
                                               "programma (reinstallarlo), poi avviarlo di nuovo.")
                                    .arg(path(QStringLiteral("share/ambrivo-v/data2.mdb")));
        for (int start = 0; start < 2; ++start) {
            QString error;
            QVERIFY(!prepare(&error));
            QCOMPARE(error, refused);
            QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), copiedBefore ? damaged : kMissing);
            QCOMPARE(readFile(prepared(QStringLiteral("data.mdb"))), kMissing);
            QCOMPARE(filesNamed(path(QStringLiteral("srv/ambrivo")), QStringLiteral(".preparazione-")), QStringList());
            // The folders this first start made are gone with it.
            QCOMPARE(QFileInfo::exists(path(QStringLiteral("srv"))), copiedBefore);
        }

        ship(QStringLiteral("data2.mdb"), shippedDatabase("data"));
        QString error;
        QVERIFY2(prepare(&error), qPrintable(error));
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), shippedDatabase("data"));
        QVERIFY(readFile(recordFile).contains(QByteArray(hashOf(shippedDatabase("data")) + " data2.mdb\n")));
    }

    // A shipped file that is there but cannot be used (an upgrade only root
    // may read, here a link to /proc/self/mem, whose reading fails for root
    // too; a link to a share not mounted; a folder or a pipe in its place) is
    // left out and changes nothing in the program folder: the start goes on
    // with what the folder holds, and says which file, why, and what to do;
    // the record keeps the file's line, so that a sound package is taken as
    // if this one had never been there. Where a first start needs the file
    // (a shipped database that was to become an archive, the settings file)
    // the start stops and names it. A pipe is never opened: that would wait
    // for a writer.
    void aShippedFileThatCannotBeUsedIsLeftOut_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Unusable>("how");
        QTest::addColumn<bool>("archives");
        for (const bool archives : {true, false}) {
            const auto row = [archives](const char *file, const char *shape, Unusable how) {
                QTest::addRow("%s %s, %s", file, shape, archives ? "beside the archives" : "at a first start")
                    << QString::fromLatin1(file) << how << archives;
            };
            for (const char *file : {"data2.mdb", "Layout.grx"}) {
                row(file, "unreadable", Unusable::Unreadable);
                row(file, "a dangling link", Unusable::DanglingLink);
                row(file, "a folder", Unusable::Folder);
                row(file, "missing", Unusable::Missing);
            }
            // A folder in place of a file other than a database and the
            // settings file is told from a folder of shipped files by the
            // list, and by the record.
            row("Layout.grx", "a pipe", Unusable::Pipe);
            row("ambrivo.ini", "unreadable", Unusable::Unreadable);
            row("ambrivo.ini", "missing", Unusable::Missing);
        }
    }

    void aShippedFileThatCannotBeUsedIsLeftOut()
    {
        QFETCH(QString, file);
        QFETCH(Unusable, how);
        QFETCH(bool, archives);
        ship(QStringLiteral("Layout.grx"), "shipped grid");
        if (archives)
            firstStart();
        else
            install(path(QStringLiteral("srv/ambrivo")));
        const QString shipped = path(QStringLiteral("share/ambrivo-v/") + file);
        const QString recordFile = prepared(QString::fromLatin1(ShippedFiles::kRecordFile));
        const QByteArray record = readFile(recordFile);
        const QByteArray copy = readFile(prepared(file));
        QVERIFY(QFile::remove(shipped));
        QString why = QStringLiteral("non è un file");
        switch (how) {
        case Unusable::Unreadable:
            why = QStringLiteral("non si può leggere (%1)").arg(testfiles::unreadableFile(shipped));
            break;
        case Unusable::DanglingLink:
            QVERIFY(QFile::link(path(QStringLiteral("mnt/condivisa/") + file), shipped));
            why = QStringLiteral("collegamento a un file inesistente");
            break;
        case Unusable::Folder:
            QVERIFY(QDir().mkpath(shipped));
            break;
        case Unusable::Pipe:
            QVERIFY(::mkfifo(QFile::encodeName(shipped).constData(), 0644) == 0);
            break;
        case Unusable::Missing:
            why = QStringLiteral("file non trovato");
            break;
        }
        QVERIFY(!QTest::currentTestFailed());
        const QString line = QStringLiteral("\n%1: %2\n").arg(shipped, why);
        const bool database = file.endsWith(QStringLiteral(".mdb"));
        const bool settings = file == QLatin1String(ProgramSettings::kFileName);

        QString error;
        QString notice;
        const bool started = ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(&error, &notice);
        QCOMPARE(started, archives || (!database && !settings));
        if (started) {
            const QString box = database ? QStringLiteral("Attenzione: l'aggiornamento degli Archivi fornito con il "
                                                          "programma non si può usare e non è stato usato:")
                                         : QStringLiteral("Attenzione: un file fornito con il programma non si può "
                                                          "usare e non è stato usato:");
            QVERIFY2(notice.startsWith(box + line), qPrintable(notice));
            // A first start has no copies and no archives to go on with.
            const QString goingOn = archives ? QStringLiteral("\nSi continua a lavorare con ")
                                             : QStringLiteral("\nQuesto primo avvio ha preparato la cartella del "
                                                              "programma senza quel file. Per avere il file fornito ");
            QVERIFY2(notice.contains(goingOn), qPrintable(notice));
            QVERIFY2(notice.endsWith(QStringLiteral("chiedere all'amministratore del sistema di riparare "
                                                    "l'installazione del programma (reinstallarlo).")),
                     qPrintable(notice));
        } else {
            if (database) {
                QVERIFY2(error.startsWith(QStringLiteral("Impossibile creare gli Archivi: non si può usare il "
                                                         "database fornito con il programma:")
                                          + line),
                         qPrintable(error));
            } else {
                QVERIFY2(error.contains(line), qPrintable(error));
            }
            QVERIFY2(error.endsWith(QStringLiteral("Riparare l'installazione del programma (reinstallarlo), poi "
                                                   "avviarlo di nuovo.")),
                     qPrintable(error));
            QCOMPARE(readFile(prepared(QStringLiteral("data.mdb"))), kMissing);
        }
        QCOMPARE(readFile(prepared(file)), copy);
        if (archives)
            QCOMPARE(readFile(recordFile), record);
        else
            QVERIFY(!readFile(recordFile).contains(QByteArray(' ' + QFile::encodeName(file) + '\n')));
        QCOMPARE(filesNamed(path(QStringLiteral("srv/ambrivo")), QStringLiteral(".preparazione-")), QStringList());
    }

    // Where a copy goes (a layout, a shipped database's update copy, the
    // settings file) or the record, the program folder holds something that
    // is not a file. It is left as it is, never opened (a pipe would hold
    // the start for ever) nor replaced, and named with what stands there:
    // in the box at every start, or, where no start can go on without it
    // (the settings file; the copy a first start makes an archive of), in
    // the failure that stops the start. Once it is gone the next start puts
    // the shipped file in its place.
    void whatIsNotAFileWhereACopyGoesIsNamed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Unusable>("how");
        QTest::addColumn<bool>("archives");
        const struct
        {
            Unusable how;
            const char *shape;
        } shapes[] = {{Unusable::Folder, "a folder"}, {Unusable::DanglingLink, "a dangling link"}, {Unusable::Pipe, "a pipe"}};
        for (const auto &shape : shapes) {
            for (const bool archives : {true, false}) {
                for (const char *file : {"Layout.grx", "data2.mdb"}) {
                    QTest::addRow("%s, %s %s", file, shape.shape, archives ? "beside the archives" : "at a first start")
                        << QString::fromLatin1(file) << shape.how << archives;
                }
            }
            QTest::addRow("ambrivo.ini, %s", shape.shape) << QStringLiteral("ambrivo.ini") << shape.how << true;
        }
        QTest::newRow("the record, a pipe") << QString::fromLatin1(ShippedFiles::kRecordFile) << Unusable::Pipe << true;
    }

    void whatIsNotAFileWhereACopyGoesIsNamed()
    {
        QFETCH(QString, file);
        QFETCH(Unusable, how);
        QFETCH(bool, archives);
        ship(QStringLiteral("Layout.grx"), "shipped grid");
        if (archives)
            firstStart();
        else
            install(path(QStringLiteral("srv/ambrivo")));
        // Beside the archives, a new edition of the database waits for its place.
        const QByteArray dataEdition2 = editionDatabase(QStringLiteral("2027-06-01"), QStringLiteral("data edition 2"));
        if (archives)
            ship(QStringLiteral("data2.mdb"), dataEdition2);
        const QString place = prepared(file);
        const QString recordFile = prepared(QString::fromLatin1(ShippedFiles::kRecordFile));
        QFile::remove(place);
        QVERIFY(QDir().mkpath(prepared(QString())));
        std::unique_ptr<testfiles::WatchedPipe> pipe;
        QString why = QStringLiteral("non è un file");
        switch (how) {
        case Unusable::Folder:
            QVERIFY(QDir().mkpath(place));
            break;
        case Unusable::DanglingLink:
            QVERIFY(QFile::link(path(QStringLiteral("mnt/condivisa/") + file), place));
            why = QStringLiteral("collegamento a un file inesistente");
            break;
        case Unusable::Pipe:
            pipe = std::make_unique<testfiles::WatchedPipe>(place);
            QVERIFY(pipe->made());
            break;
        default:
            QFAIL("not a place taken");
        }
        const bool isRecord = file == QLatin1String(ShippedFiles::kRecordFile);
        const bool stops = file == QLatin1String(ProgramSettings::kFileName) || (file.endsWith(u".mdb") && !archives);
        const QString line = isRecord ? QStringLiteral("%1: %2 (vi va il registro dei file forniti in questa cartella)")
                                      : QStringLiteral("%1: %2");
        const QString box = QStringLiteral("Attenzione: nella cartella del programma, dove va un file fornito con il "
                                           "programma, c'è qualcosa che non è un file utilizzabile:\n%1\nIl file "
                                           "fornito non è stato messo al suo posto. Per averlo togliere o rinominare "
                                           "quanto indicato, poi avviare di nuovo il programma.")
                                .arg(line.arg(place, why));
        for (int start = 1; start <= 2; ++start) {
            QString error;
            QString notice;
            const bool started = ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(&error, &notice);
            QCOMPARE(started, !stops);
            if (stops)
                QVERIFY2(error.contains(QStringLiteral(":\n%1: %2\n").arg(place, why)), qPrintable(error));
            else
                QCOMPARE(notice, box);
            if (pipe)
                QVERIFY2(!pipe->opened(), "the pipe was opened");
            QVERIFY(QFileInfo(place).isSymLink() || QFileInfo(place).exists());
            QCOMPARE(QFileInfo(place).isFile(), false);
            if (how == Unusable::DanglingLink)
                QCOMPARE(QFileInfo(place).symLinkTarget(), path(QStringLiteral("mnt/condivisa/") + file));
            if (!isRecord && !stops)
                QVERIFY(!readFile(recordFile).contains(QByteArray(' ' + QFile::encodeName(file) + '\n')));
        }
        pipe.reset();
        QVERIFY(how == Unusable::Folder ? QDir(place).removeRecursively() : QFile::remove(place));
        QString error;
        QString notice;
        QVERIFY2(ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(&error, &notice),
                 qPrintable(error));
        QCOMPARE(notice, QString());
        if (isRecord)
            QVERIFY(readFile(place).contains(" Layout.grx\n"));
        else if (file == QLatin1String("data2.mdb"))
            QCOMPARE(readFile(place), archives ? dataEdition2 : shippedDatabase("data"));
        else if (file == QLatin1String("Layout.grx"))
            QCOMPARE(readFile(place), QByteArray("shipped grid"));
        else
            QCOMPARE(readFile(place), readFile(path(QStringLiteral("share/ambrivo-v/ambrivo.ini"))));
        QCOMPARE(filesNamed(path(QStringLiteral("srv/ambrivo")), QStringLiteral(".preparazione-")), QStringList());
    }

    // The archive's edition decides whether a new shipped database goes
    // beside it; a pipe where the archive's journal goes is never opened to
    // read it, which would hold the start for ever.
    void anArchivesJournalThatIsNotAFileIsNeverOpened()
    {
        firstStart();
        ship(QStringLiteral("data2.mdb"), editionDatabase(QStringLiteral("2027-06-01"), QStringLiteral("second")));
        testfiles::WatchedPipe pipe(prepared(QStringLiteral("data.mdb-journal")));
        QVERIFY(pipe.made());
        QString error;
        QVERIFY2(prepare(&error), qPrintable(error));
        QVERIFY2(!pipe.opened(), "the pipe was opened");
    }

    // A file or a link that leads nowhere where a folder of shipped files
    // goes: named once in the box at every start, left as it is, and none of
    // the folder's files is copied; once it is gone the next start brings
    // them.
    void whatIsNotAFolderWhereAFolderOfCopiesGoesIsNamed_data()
    {
        QTest::addColumn<bool>("archives");
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("why");
        for (const bool archives : {true, false}) {
            const char *when = archives ? "beside the archives" : "at a first start";
            QTest::addRow("a file, %s", when) << archives << false << QStringLiteral("non è una cartella");
            QTest::addRow("a dangling link, %s", when)
                << archives << true << QStringLiteral("è un collegamento a una cartella inesistente");
        }
    }

    void whatIsNotAFolderWhereAFolderOfCopiesGoesIsNamed()
    {
        QFETCH(bool, archives);
        QFETCH(bool, link);
        QFETCH(QString, why);
        ship(QStringLiteral("report/Bolla.lst"), "shipped bolla");
        if (archives)
            firstStart();
        else
            install(path(QStringLiteral("srv/ambrivo")));
        const QString folder = prepared(QStringLiteral("report"));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(prepared(QString())));
        if (link)
            QVERIFY(QFile::link(path(QStringLiteral("mnt/condivisa/report")), folder));
        else
            writeFile(folder, "a file, not a folder");
        const QString box = QStringLiteral("Attenzione: nella cartella del programma, dove va una cartella di file "
                                           "forniti con il programma, c'è qualcosa che non è una cartella:\n%1: %2\n"
                                           "I file forniti che vi vanno non sono stati messi al loro posto. Per averli "
                                           "togliere o rinominare quanto indicato, poi avviare di nuovo il programma.")
                                .arg(folder, why);
        for (int start = 1; start <= 2; ++start) {
            QString error;
            QString notice;
            QVERIFY2(ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(&error, &notice),
                     qPrintable(error));
            QCOMPARE(notice, box);
            QCOMPARE(QFileInfo(folder).isSymLink(), link);
            if (!link)
                QCOMPARE(readFile(folder), QByteArray("a file, not a folder"));
        }
        QVERIFY(QFile::remove(folder));
        QString notice;
        QVERIFY(ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(nullptr, &notice));
        QCOMPARE(notice, QString());
        QCOMPARE(readFile(prepared(QStringLiteral("report/FatVe.lst"))), QByteArray("shipped report"));
        QCOMPARE(readFile(prepared(QStringLiteral("report/Bolla.lst"))), QByteArray("shipped bolla"));
    }

    // The record and the list name files inside the folders. A line that
    // leads beside or above them (an edited or damaged record, a damaged
    // list), by ".." or by a whole path, names no shipped file: nothing
    // outside the folders is copied, written or said to be missing, and
    // the record forgets the line.
    void onlyFilesInsideTheFoldersAreShipped()
    {
        firstStart();
        writeFile(path(QStringLiteral("share/fuori.txt")), "beside the shared folder");
        writeFile(path(QStringLiteral("altrove/segreto.txt")), "elsewhere");
        const QByteArray outside[] = {"../fuori.txt", QFile::encodeName(path(QStringLiteral("altrove/segreto.txt"))),
                                      "report/../../fuori.txt"};
        const QString recordFile = prepared(QString::fromLatin1(ShippedFiles::kRecordFile));
        const QString listFile = path(QStringLiteral("lib/ambrivo-v/elenco-forniti.txt"));
        QByteArray record = readFile(recordFile);
        QByteArray list = readFile(listFile);
        for (const QByteArray &name : outside) {
            record += hashOf("an older copy") + ' ' + name + '\n';
            list += name + '\n';
        }
        writeFile(recordFile, record);
        writeFile(listFile, list);

        QString error;
        QString notice;
        QVERIFY2(ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(&error, &notice), qPrintable(error));
        QCOMPARE(notice, QString());
        QCOMPARE(readFile(path(QStringLiteral("srv/fuori.txt"))), kMissing);
        QCOMPARE(readFile(path(QStringLiteral("altrove/segreto.txt"))), QByteArray("elsewhere"));
        QCOMPARE(QDir(path(QStringLiteral("altrove"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("segreto.txt")}));
        const QByteArray written = readFile(recordFile);
        QVERIFY2(!written.contains("fuori.txt") && !written.contains("segreto.txt"), written.constData());
        QVERIFY(written.contains(" report/FatVe.lst\n"));
    }

    // The list of the shipped files is the program's: a first start that
    // cannot read it does not know what the installation ships, and stops,
    // leaving nothing made, not even the program folder or the folder on
    // its way. A later start says so in its box, as of any shipped file it
    // cannot use, and goes on with the files the shared folder holds.
    void aListThatCannotBeReadStopsOnlyAFirstStart_data()
    {
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<Unusable>("how");
        for (const bool first : {true, false}) {
            const char *when = first ? "at a first start" : "at a later start";
            QTest::addRow("missing, %s", when) << first << Unusable::Missing;
            QTest::addRow("a pipe, %s", when) << first << Unusable::Pipe;
        }
    }

    void aListThatCannotBeReadStopsOnlyAFirstStart()
    {
        QFETCH(bool, firstStart);
        QFETCH(Unusable, how);
        if (firstStart)
            install(path(QStringLiteral("srv/ambrivo")));
        else
            this->firstStart();
        const QString listFile = path(QStringLiteral("lib/ambrivo-v/elenco-forniti.txt"));
        QVERIFY(QFile::remove(listFile));
        std::unique_ptr<testfiles::WatchedPipe> pipe;
        if (how == Unusable::Pipe) {
            pipe = std::make_unique<testfiles::WatchedPipe>(listFile);
            QVERIFY(pipe->made());
        }
        const QString why = how == Unusable::Pipe ? QStringLiteral("non è un file") : QStringLiteral("file non trovato");
        // A new package's file reaches a later start all the same.
        writeFile(path(QStringLiteral("share/ambrivo-v/report/Nuovo.lst")), "new report");
        QString error;
        QString notice;
        const bool started = ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(&error, &notice);
        if (pipe)
            QVERIFY2(!pipe->opened(), "the pipe was opened");
        QCOMPARE(started, !firstStart);
        if (firstStart) {
            QCOMPARE(error,
                     QStringLiteral("Impossibile preparare la cartella del programma %1, che le impostazioni del sito %2 "
                                    "indicano con la chiave CartellaProgramma nella sezione [Installazione]:\n%3: %4\n"
                                    "È l'elenco dei file forniti con il programma: riparare l'installazione del "
                                    "programma (reinstallarlo), poi avviarlo di nuovo.")
                         .arg(path(QStringLiteral("srv/ambrivo")),
                              path(QStringLiteral("etc/ambrivo-v/installazione.ini")), listFile, why));
            QVERIFY(!QFileInfo::exists(path(QStringLiteral("srv"))));
            return;
        }
        QCOMPARE(notice, QStringLiteral("Attenzione: un file fornito con il programma non si può usare e non è stato "
                                        "usato:\n%1: %2 (è l'elenco dei file forniti con il programma)\n"
                                        "Si continua a lavorare con i file che la cartella del programma già "
                                        "contiene e con gli Archivi attuali. Per avere il file fornito chiedere "
                                        "all'amministratore del sistema di riparare l'installazione del programma "
                                        "(reinstallarlo).")
                             .arg(listFile, why));
        QCOMPARE(readFile(prepared(QStringLiteral("report/Nuovo.lst"))), QByteArray("new report"));
        QCOMPARE(readFile(prepared(QStringLiteral("report/FatVe.lst"))), QByteArray("shipped report"));
    }

    // An upgrade cut short (a failure at the second file it puts in place,
    // a copy left beside a file by a start that was killed) is completed by
    // the next start, which tells what was delivered already by its contents
    // and still keeps what the user changed.
    void anUpgradeCutShortIsCompletedAtTheNextStart()
    {
        firstStart();
        writeFile(prepared(QStringLiteral("report/Bolla.lst")), "my bolla");
        const QByteArray dataEdition2 = editionDatabase(QStringLiteral("2027-06-01"), QStringLiteral("data edition 2"));
        const QByteArray locdataEdition2 = editionDatabase(QStringLiteral("2027-06-01"), QStringLiteral("locdata edition 2"));
        ship(QStringLiteral("data2.mdb"), dataEdition2);
        ship(QStringLiteral("locdata2.mdb"), locdataEdition2);
        ship(QStringLiteral("report/FatVe.lst"), "report 2");
        ship(QStringLiteral("report/Bolla.lst"), "bolla 2");
        int placed = 0;
        ShippedFiles::setBeforePlaceHook([&placed](const QString &target) {
            if (++placed == 2)
                throw FileError(QDir::toNativeSeparators(target), QStringLiteral("spazio esaurito sul dispositivo"));
        });
        QString error;
        QVERIFY(!prepare(&error));
        QVERIFY2(error.startsWith(QStringLiteral("Impossibile preparare la cartella del programma ")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("spazio esaurito")), qPrintable(error));
        QCOMPARE(filesNamed(path(QStringLiteral("srv/ambrivo")), QStringLiteral(".preparazione-")), QStringList());
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), dataEdition2);
        QCOMPARE(readFile(prepared(QStringLiteral("locdata2.mdb"))), kMissing);

        ShippedFiles::setBeforePlaceHook(nullptr);
        {
            WorkFolder killed(prepared(QStringLiteral("report")), QString::fromLatin1(ShippedFiles::kPartFolderPrefix));
            writeFile(killed.filePath(QStringLiteral("FatVe.lst")), "half");
            killed.keep();
        }
        QVERIFY2(prepare(&error), qPrintable(error));
        QCOMPARE(readFile(prepared(QStringLiteral("data2.mdb"))), dataEdition2);
        QCOMPARE(readFile(prepared(QStringLiteral("locdata2.mdb"))), locdataEdition2);
        QCOMPARE(readFile(prepared(QStringLiteral("report/FatVe.lst"))), QByteArray("report 2"));
        QCOMPARE(readFile(prepared(QStringLiteral("report/Bolla.lst"))), QByteArray("my bolla"));
        QCOMPARE(readFile(prepared(QStringLiteral("user2.mdb"))), kMissing);
        QCOMPARE(filesNamed(path(QStringLiteral("srv/ambrivo")), QStringLiteral(".preparazione-")), QStringList());
    }

    // AmbrivoV and Torvane started together on a fresh folder: the second
    // program starts while the first has a copy written beside its place,
    // and waits until the first is done. Both succeed, every file is the
    // shipped one, and no copy or lock is left behind.
    void twoProgramsStartedTogetherPrepareOneAfterTheOther()
    {
        install(path(QStringLiteral("srv/ambrivo")));
        QProcess second;
        QByteArray said;
        ShippedFiles::setBeforePlaceHook([&](const QString &) {
            if (second.state() != QProcess::NotRunning || !said.isEmpty())
                return;
            second.start(QStringLiteral(AMB_TEST_SECONDSTART), {path(QStringLiteral("lib/ambrivo-v"))});
            QDeadlineTimer limit(20000);
            while (!said.contains("waiting") && second.state() != QProcess::NotRunning && !limit.hasExpired()) {
                second.waitForReadyRead(100);
                said += second.readAllStandardOutput();
            }
        });
        QString error;
        QVERIFY2(prepare(&error), qPrintable(error));
        QVERIFY(second.waitForFinished(20000));
        said += second.readAllStandardOutput();
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        QCOMPARE(said, QByteArray("waiting\nprepared\n"));

        QCOMPARE(filesNamed(path(QStringLiteral("srv/ambrivo")), QStringLiteral(".preparazione-")), QStringList());
        QCOMPARE(filesNamed(path(QStringLiteral("srv/ambrivo")), QStringLiteral(".lock")), QStringList());
        for (const QString &file : filesNamed(path(QStringLiteral("share/ambrivo-v")), QString())) {
            QVERIFY2(readFile(prepared(file)) == readFile(path(QStringLiteral("share/ambrivo-v/") + file)),
                     qPrintable(file));
        }
    }

    // A folder the members of a group share (group-owned, set-group-ID):
    // the first member's start makes every file and folder there (the
    // settings file, the archives, the shipped copies, the record of what
    // was shipped, the lock files) the group's to read and write, even under
    // a umask that gives nothing away, and the settings file never anybody
    // else's. As root, a second user of the group then reads the password,
    // holds the same lock file while the first still holds it, and writes
    // the archive. The record of the shipped files an earlier build left its
    // owner's alone is the group's again after its owner's next start, and
    // after the next start of any member that delivers a new package.
    void aFolderItsGroupSharesIsTheGroupsToUse()
    {
        const bool root = ::geteuid() == 0;
        const gid_t group = root ? gid_t(61000) : ::getegid();
        const QString shared = path(QStringLiteral("srv/ambrivo"));
        install(shared);
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(::chown(QFile::encodeName(shared).constData(), uid_t(-1), group) == 0);
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 02770) == 0);
        // The way there is open to the other users.
        for (const QString &way : {m_root.path(), path(QStringLiteral("srv"))})
            QVERIFY(::chmod(QFile::encodeName(way).constData(), 0755) == 0);

        const Member first{root ? uid_t(61001) : ::geteuid(), group, {group}};
        QProcess firstStart;
        startAs(firstStart, first, {QStringLiteral("member"), QStringLiteral("hold")});
        const QByteArray said = readUntil(firstStart, "holding\n");
        QVERIFY2(said.contains("password x\n") && said.contains("archive writable\n"), said.constData());

        const QString settings = prepared(QStringLiteral("ambrivo.ini"));
        QCOMPARE(modeOf(settings), mode_t(0660));
        // What is there that is not the group's to use, and what is there.
        const auto notTheGroups = [shared, group](QStringList *made) {
            QStringList refused;
            QDirIterator walk(shared, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                              QDirIterator::Subdirectories);
            while (walk.hasNext()) {
                const QString entry = walk.next();
                const mode_t wanted = QFileInfo(entry).isDir() ? 02070 : 0660;
                const QString relative = QDir(shared).relativeFilePath(entry);
                *made << relative;
                if ((modeOf(entry) & wanted) != wanted || groupOf(entry) != group)
                    refused << QStringLiteral("%1 %2").arg(relative).arg(modeOf(entry), 0, 8);
            }
            return refused;
        };
        QStringList made;
        QCOMPARE(notTheGroups(&made), QStringList());
        for (const char *file : {"ambrivo.ini", "data2.mdb", "report", "report/FatVe.lst", ".forniti", "data.ldb"})
            QVERIFY2(made.contains(QLatin1String(file)), qPrintable(made.join(u' ')));
        if (!root) {
            firstStart.closeWriteChannel();
            QVERIFY(firstStart.waitForFinished(20000));
            QSKIP("a second user of the group needs root to be made");
        }

        const Member second{61002, 61002, {61002, group}};
        QProcess secondStart;
        startAs(secondStart, second, {QStringLiteral("member")});
        QVERIFY(secondStart.waitForFinished(20000));
        const QByteArray secondSaid = secondStart.readAllStandardOutput() + secondStart.readAllStandardError();
        QCOMPARE(secondStart.exitCode(), 0);
        for (const char *line : {"password x\n", "lock writable\n", "archive writable\n"})
            QVERIFY2(secondSaid.contains(line), secondSaid.constData());
        firstStart.closeWriteChannel();
        QVERIFY(firstStart.waitForFinished(20000));
        QCOMPARE(firstStart.exitCode(), 0);
        QCOMPARE(modeOf(settings), mode_t(0660));

        const QString record = prepared(QString::fromLatin1(ShippedFiles::kRecordFile));
        for (const Member &member : {first, second}) {
            QVERIFY(::chmod(QFile::encodeName(record).constData(), 0644) == 0);
            if (member.user == second.user) {
                ship(QStringLiteral("report/FatVe.lst"), "the new package's report");
                QVERIFY(::chmod(QFile::encodeName(path(QStringLiteral("share/ambrivo-v/report/FatVe.lst"))).constData(),
                                0644) == 0);
            }
            QProcess next;
            startAs(next, member, {});
            QVERIFY(next.waitForFinished(20000));
            QVERIFY2(next.exitCode() == 0, next.readAllStandardError().constData());
            made.clear();
            QCOMPARE(notTheGroups(&made), QStringList());
        }
        QCOMPARE(readFile(prepared(QStringLiteral("report/FatVe.lst"))), QByteArray("the new package's report"));
        QCOMPARE(modeOf(settings), mode_t(0660));
    }

    // A settings file the user may not read is said to be unreadable, not
    // to lack the password.
    void anUnreadableSettingsFileIsSaidToBeUnreadable()
    {
        install(path(QStringLiteral("srv/ambrivo")));
        QString error;
        QVERIFY2(prepare(&error), qPrintable(error));
        const QString settings = prepared(QStringLiteral("ambrivo.ini"));
        QByteArray said;
        if (::geteuid() == 0) {
            // Root reads every file: the reader is a user of its own.
            for (const QString &way : {m_root.path(), path(QStringLiteral("srv")), path(QStringLiteral("srv/ambrivo"))})
                QVERIFY(::chmod(QFile::encodeName(way).constData(), 0777) == 0);
            QProcess other;
            startAs(other, Member{61003, 61003, {61003}}, {QStringLiteral("member")});
            QVERIFY(other.waitForFinished(20000));
            said = other.readAllStandardOutput();
        } else {
            QVERIFY(QFile::setPermissions(settings, QFile::Permissions()));
            said = "settings " + ProgramSettings(prepared(QString())).readProblem().toUtf8();
        }
        const QByteArray unreadable =
            QByteArray("settings Impossibile leggere il File di Impostazioni ").append(QFile::encodeName(settings));
        QVERIFY2(said.contains(unreadable), said.constData());
    }

    // A program folder that cannot be made: the start says why, in the
    // system's words, and, when the site settings name the folder, where
    // its name comes from; it leaves no folder of its own behind.
    void aFolderThatCannotBeMadeSaysWhy_data()
    {
        QTest::addColumn<QString>("folder");
        // The message, after the folder's path.
        QTest::addColumn<QString>("why");
        const QString site = QStringLiteral(", che le impostazioni del sito <root>/etc/ambrivo-v/installazione.ini "
                                            "indicano con la chiave CartellaProgramma nella sezione [Installazione]:\n");
        QTest::newRow("a file on its way") << QStringLiteral("srv/bloccata/ambrivo")
                                           << site + QStringLiteral("<root>/srv/bloccata non è una cartella");
        QTest::newRow("a folder the user may not write")
            << QStringLiteral("srv/chiusa/ambrivo")
            << site
                   + QStringLiteral("impossibile creare la cartella <root>/srv/chiusa/ambrivo (errore del sistema: %1)")
                         .arg(QString::fromLocal8Bit(std::strerror(EACCES)));
        QTest::newRow("a name too long") << QStringLiteral("srv/") + QString(5000, u'x') << QString();
        // Not named by the site settings: the user's own folder.
        QTest::newRow("the user's own folder") << QString()
                                               << QStringLiteral(":\n<root>/srv/bloccata non è una cartella");
    }

    void aFolderThatCannotBeMadeSaysWhy()
    {
        QFETCH(QString, folder);
        QFETCH(QString, why);
        install(folder.isEmpty() ? QString() : path(folder));
        writeFile(path(QStringLiteral("srv/bloccata")), "a file, not a folder");
        QVERIFY(QDir().mkpath(path(QStringLiteral("srv/chiusa"))));
        const bool root = ::geteuid() == 0;
        QVERIFY(::chmod(QFile::encodeName(path(QStringLiteral("srv/chiusa"))).constData(), root ? 0755 : 0555) == 0);
        qputenv("XDG_DATA_HOME", path(QStringLiteral("srv/bloccata/dati")).toLocal8Bit());
        QString error;
        if (root && folder.contains(QStringLiteral("chiusa"))) {
            openTheWay();
            QVERIFY(::chmod(QFile::encodeName(path(QStringLiteral("srv"))).constData(), 0755) == 0);
            startAsAnotherUser(61006, &error);
        } else {
            QVERIFY(!ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(&error));
        }
        qunsetenv("XDG_DATA_HOME");
        const QString programFolder = folder.isEmpty() ? path(QStringLiteral("srv/bloccata/dati/ambrivo-v")) : path(folder);
        if (why.isEmpty()) {
            // Named in short, so that the box fits the screen.
            QVERIFY2(error.startsWith(QStringLiteral("Impossibile preparare la cartella del programma ")), qPrintable(error));
            QVERIFY2(error.contains(QStringLiteral("nella sezione [Installazione]:\n")), qPrintable(error));
            QVERIFY2(error.endsWith(QStringLiteral("(errore del sistema: %1)")
                                        .arg(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)))),
                     qPrintable(error));
            QVERIFY2(error.size() < 1000, qPrintable(error));
        } else {
            QCOMPARE(error, QStringLiteral("Impossibile preparare la cartella del programma %1%2")
                                .arg(programFolder, why.replace(QStringLiteral("<root>"), m_root.path())));
        }
        QCOMPARE(QDir(path(QStringLiteral("srv"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("bloccata"), QStringLiteral("chiusa")}));
        QCOMPARE(QDir(path(QStringLiteral("srv/chiusa"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestProgramLocation)
#include "tst_programlocation.moc"
