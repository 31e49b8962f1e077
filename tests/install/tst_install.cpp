// The installed tree: cmake --install into a temporary prefix lays out the
// files a package ships, with its modes under any umask, and the installed
// AmbrivoV, started from the prefix's bin folder on a user with no program
// folder yet, prepares one in the user's data folder (or the one the site
// settings name) and shows the login.
#include "Database.h"
#include "Dates.h"
#include "ModuleLoader.h"
#include "ProgramSettings.h"
#include "TestFiles.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace amb;

namespace {

const QString kPrograms = QStringLiteral("lib/ambrivo-v");
const QString kShared = QStringLiteral("share/ambrivo-v");
const QString kSite = QStringLiteral("etc/ambrivo-v/installazione.ini");

// Every file and link under `root`, relative to it.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator walk(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files << QDir(root).relativeFilePath(walk.next());
    files.sort();
    return files;
}

// What the build's program folder holds in `folder` (help pages, report projects).
QStringList shippedUnder(const QString &folder)
{
    QStringList files;
    const QString built = QStringLiteral(AMB_TEST_PROGRAM_DIR);
    for (const QString &file : filesUnder(built + QLatin1Char('/') + folder))
        files << kShared + QLatin1Char('/') + folder + QLatin1Char('/') + file;
    return files;
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_prefix;
    QStringList m_installed;

    // Runs the installed `program` for a user whose home is `home`, with the
    // probe that answers a first start and reports what the program shows
    // (answering its warnings when `readWarnings`): its output, and its exit
    // code in `exitCode`.
    QString runInstalled(const QString &home, int *exitCode, const QString &program = QStringLiteral("AmbrivoV"),
                         bool readWarnings = false)
    {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/dati"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(AMB_TEST_STARTUP_PROBE));
        // A sanitizer build's runtime need not come first when the probe is preloaded.
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           (asan.isEmpty() ? QString() : asan + QLatin1Char(':'))
                               + QStringLiteral("verify_asan_link_order=0"));
        if (readWarnings)
            environment.insert(QStringLiteral("AMB_PROBE_READ_WARNINGS"), QStringLiteral("1"));
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(home);
        run.start(m_prefix.filePath(QStringLiteral("bin/") + program), {});
        const bool ended = run.waitForFinished(120000);
        *exitCode = ended ? run.exitCode() : -1;
        return QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
    }

    // A first start of the installed AmbrivoV for a user whose home is
    // `home`, which prepares the program folder (dati/ambrivo-v) and reaches
    // the login; what it said is shown when it does not.
    bool firstStartIn(const QTemporaryDir &home)
    {
        int exitCode = 0;
        const QString output = home.isValid() ? runInstalled(home.path(), &exitCode) : QStringLiteral("no home");
        if (exitCode != 0 || !home.isValid())
            qWarning().noquote() << output;
        return exitCode == 0 && home.isValid();
    }

    // The contents of each of `files` in `folder`.
    static QList<QByteArray> contentsOf(const QDir &folder, const QStringList &files)
    {
        QList<QByteArray> contents;
        for (const QString &file : files)
            contents << testfiles::readFile(folder.filePath(file));
        return contents;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        // Under a umask that gives nothing away, as on a hardened machine:
        // the tree still has the package's modes.
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.setChildProcessModifier([] { ::umask(077); });
        install.start(QStringLiteral(AMB_TEST_CMAKE), {QStringLiteral("--install"), QStringLiteral(AMB_TEST_BUILD_DIR),
                                                       QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY(install.waitForFinished(300000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, install.readAll().constData());
        m_installed = filesUnder(m_prefix.path());
    }

    void theTreeHoldsWhatAPackageShips()
    {
        QStringList expected = {
            QStringLiteral("bin/AmbrivoV"),
            QStringLiteral("bin/Torvane"),
            kSite,
            kPrograms + QStringLiteral("/AmbrivoJetReader"),
            kPrograms + QStringLiteral("/AmbrivoV"),
            kPrograms + QStringLiteral("/Torvane"),
            kPrograms + QStringLiteral("/elenco-forniti.txt"),
            kPrograms + QStringLiteral("/installation.ini"),
            kPrograms + QStringLiteral("/libambrivo_core.so"),
            kPrograms + QStringLiteral("/libambrivo_modules.so"),
            kPrograms + QStringLiteral("/libambrivo_report.so"),
            kPrograms + QStringLiteral("/libambrivo_widgets.so"),
            kPrograms + QStringLiteral("/modules.ini"),
            kShared + QStringLiteral("/Layout.grx"),
            kShared + QStringLiteral("/Sfondo.jpg"),
            kShared + QStringLiteral("/Splash.bmp"),
            kShared + QStringLiteral("/ambrivo.ini"),
            kShared + QStringLiteral("/data2.mdb"),
            kShared + QStringLiteral("/locdata2.mdb"),
            kShared + QStringLiteral("/user2.mdb"),
            QStringLiteral("share/applications/ambrivo-v-torvane.desktop"),
            QStringLiteral("share/doc/ambrivo-v/changelog.gz"),
            QStringLiteral("share/doc/ambrivo-v/copyright"),
            QStringLiteral("share/applications/ambrivo-v.desktop"),
            QStringLiteral("share/icons/hicolor/scalable/apps/ambrivo-v-torvane.svg"),
            QStringLiteral("share/icons/hicolor/scalable/apps/ambrivo-v.svg"),
            QStringLiteral("share/lintian/overrides/ambrivo-v"),
            QStringLiteral("share/man/it/man1/AmbrivoV.1.gz"),
            QStringLiteral("share/man/it/man1/Torvane.1.gz"),
        };
        // Every module of the registry, beside it.
        const auto modules = ModuleRegistry(m_prefix.filePath(kPrograms)).entries();
        QCOMPARE(modules.size(), 4);
        for (const QString &library : modules)
            expected << kPrograms + QLatin1Char('/') + library;
        expected << shippedUnder(QStringLiteral("help")) << shippedUnder(QStringLiteral("report"));
        QVERIFY(shippedUnder(QStringLiteral("report")).size() > 10);
        expected.sort();
        expected.removeDuplicates();
        QCOMPARE(m_installed, expected);

        // The list of the shipped files names what the shared folder holds.
        QStringList listed;
        const QByteArray list = testfiles::readFile(m_prefix.filePath(kPrograms + QStringLiteral("/elenco-forniti.txt")));
        for (const QByteArray &line : list.split('\n')) {
            if (!line.isEmpty() && !line.startsWith('#'))
                listed << kShared + QLatin1Char('/') + QString::fromUtf8(line);
        }
        QStringList shipped;
        for (const QString &file : std::as_const(m_installed)) {
            if (file.startsWith(kShared + QLatin1Char('/')))
                shipped << file;
        }
        QCOMPARE(listed, shipped);

        // The package's modes, whatever the umask of the install: folders
        // and programs 0755, every other file (the libraries too) 0644.
        QDirIterator all(m_prefix.path(), QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QString entry = all.next();
            const QString relative = QDir(m_prefix.path()).relativeFilePath(entry);
            struct stat mode{};
            QVERIFY(::lstat(QFile::encodeName(entry).constData(), &mode) == 0);
            if (S_ISLNK(mode.st_mode))
                continue;
            const bool program =
                relative.startsWith(kPrograms + QLatin1Char('/')) && !QFileInfo(relative).fileName().contains(u'.');
            const mode_t expectedMode = S_ISDIR(mode.st_mode) || program ? 0755 : 0644;
            QVERIFY2((mode.st_mode & 07777) == expectedMode,
                     qPrintable(QStringLiteral("%1 %2").arg(relative).arg(mode.st_mode & 07777, 4, 8, QLatin1Char('0'))));
        }

        // The programs on PATH are links into the program folder.
        for (const QString &program : {QStringLiteral("AmbrivoV"), QStringLiteral("Torvane")}) {
            const QFileInfo link(m_prefix.filePath(QStringLiteral("bin/") + program));
            QVERIFY(link.isSymLink());
            QCOMPARE(link.canonicalFilePath(), QFileInfo(m_prefix.filePath(kPrograms + QLatin1Char('/') + program))
                                                   .canonicalFilePath());
            QVERIFY(link.isExecutable());
        }
        // The programs and libraries are installed as built, their RUNPATH
        // ($ORIGIN) not rewritten: the rewrite left padding as long as the
        // build folder's path, so that the package depended on where it was
        // built.
        QStringList binaries = {QStringLiteral("AmbrivoV"), QStringLiteral("Torvane"), QStringLiteral("AmbrivoJetReader"),
                                QStringLiteral("libambrivo_core.so"), QStringLiteral("libambrivo_modules.so"),
                                QStringLiteral("libambrivo_widgets.so"), QStringLiteral("libambrivo_report.so")};
        binaries << modules.values();
        for (const QString &name : binaries) {
            QFile installed(m_prefix.filePath(kPrograms + QLatin1Char('/') + name));
            QFile built(QStringLiteral(AMB_TEST_PROGRAM_DIR "/") + name);
            QVERIFY(installed.open(QIODevice::ReadOnly) && built.open(QIODevice::ReadOnly));
            QVERIFY2(installed.readAll() == built.readAll(), qPrintable(name));
        }
        // The shipped databases are the build's.
        for (const QString &name : {QStringLiteral("user2.mdb"), QStringLiteral("data2.mdb")}) {
            QFile installed(m_prefix.filePath(kShared + QLatin1Char('/') + name));
            QFile built(QStringLiteral(AMB_TEST_PROGRAM_DIR "/") + name);
            QVERIFY(installed.open(QIODevice::ReadOnly) && built.open(QIODevice::ReadOnly));
            QVERIFY(installed.readAll() == built.readAll());
        }
    }

    void theInstalledProgramStartsOnAFreshProgramFolder()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        int exitCode = 0;
        const QString output = runInstalled(home.path(), &exitCode);
        QVERIFY2(output.contains(QStringLiteral("LOGIN Ambrivo V :  Accesso Utente")), qPrintable(output));
        QCOMPARE(exitCode, 0);

        // The program folder is the user's, prepared from the shipped files.
        const QDir folder(home.filePath(QStringLiteral("dati/ambrivo-v")));
        const QStringList prepared = filesUnder(folder.path());
        for (const char *name : {"ambrivo.ini", "ambrivov.dat", "user.mdb", "data.mdb", "locdata.mdb",
                                    "Layout.grx", "Splash.bmp", "Sfondo.jpg", "report/FatVe.lst"})
            QVERIFY2(prepared.contains(QString::fromLatin1(name)), qPrintable(prepared.join(QLatin1Char(' '))));
        for (const QString &file : prepared) {
            QVERIFY2(!file.endsWith(QStringLiteral("2.mdb")), qPrintable(file));
            QVERIFY2(!file.contains(QStringLiteral(".preparazione-")), qPrintable(file));
        }
        // The settings file holds the database password: its owner's only.
        QCOMPARE(QFile::permissions(folder.filePath(QStringLiteral("ambrivo.ini")))
                     & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther | QFile::ReadOwner
                        | QFile::WriteOwner),
                 QFile::ReadOwner | QFile::WriteOwner);
        // The fiscal year of the first day is there.
        const QString password = ProgramSettings(folder.path()).databasePassword().value_or(QString());
        {
            QSqlDatabase data = Session::open(QStringLiteral("installed"), folder.filePath(QStringLiteral("data.mdb")),
                                              {}, password);
            const QString today = Dates::toIso(QDate::currentDate());
            QVERIFY(Sql::exists(data, QStringLiteral("SELECT 1 FROM main.Esercizio WHERE DTIn <= ? AND DTFi >= ?"),
                                {today, today}));
        }
        Session::close(QStringLiteral("installed"));
        // The installed tree is left as it was.
        QCOMPARE(filesUnder(m_prefix.path()), m_installed);
    }

    // The site settings are the administrator's file that the package keeps
    // (its conffile): the programs read that very file, shipped with the
    // build's default, and an edited one sends every user to the folder it
    // names.
    void theSiteSettingsNameTheProgramFolder()
    {
        const QString site = m_prefix.filePath(kSite);
        const QSettings shipped(site, QSettings::IniFormat);
        QCOMPARE(shipped.value(QStringLiteral("Installazione/CartellaProgramma")).toString(),
                 QStringLiteral(AMB_TEST_PROGRAM_FOLDER));

        // The file dpkg keeps is the one the installed programs are told to read.
        QFile conffiles(QStringLiteral(AMB_TEST_BUILD_DIR "/package/control/conffiles"));
        QVERIFY(conffiles.open(QIODevice::ReadOnly));
        const QSettings marker(m_prefix.filePath(kPrograms + QStringLiteral("/installation.ini")), QSettings::IniFormat);
        const QString named = marker.value(QStringLiteral("Installazione/ImpostazioniSito")).toString();
        QCOMPARE(QString::fromUtf8(conffiles.readAll()),
                 QDir::cleanPath(QDir(QStringLiteral(AMB_TEST_INSTALL_PREFIX "/") + kPrograms).absoluteFilePath(named))
                     + QLatin1Char('\n'));
        QCOMPARE(QDir::cleanPath(QDir(m_prefix.filePath(kPrograms)).absoluteFilePath(named)), site);

        QFile original(site);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray asShipped = original.readAll();
        original.close();
        QTemporaryDir home;
        QTemporaryDir company;
        QVERIFY(home.isValid() && company.isValid());
        {
            QSettings edited(site, QSettings::IniFormat);
            edited.setValue(QStringLiteral("Installazione/CartellaProgramma"), company.path());
        }
        int exitCode = 0;
        const QString output = runInstalled(home.path(), &exitCode);
        QFile restore(site);
        QVERIFY(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
        restore.write(asShipped);
        restore.close();

        QVERIFY2(output.contains(QStringLiteral("LOGIN Ambrivo V :  Accesso Utente")), qPrintable(output));
        QCOMPARE(exitCode, 0);
        for (const char *name : {"ambrivo.ini", "user.mdb", "data.mdb", "report/FatVe.lst"})
            QVERIFY2(QFileInfo::exists(company.filePath(QString::fromLatin1(name))), name);
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("dati/ambrivo-v"))));
    }

    // Site settings the administrator put there that lead nowhere (a link to
    // a share not mounted, a folder link to a missing folder, a file where
    // the folder belongs), or that say anything besides one folder as the
    // key CartellaProgramma of the section [Installazione] (another line,
    // two folders, not a whole path, not UTF-8), stop both programs, naming
    // what is wrong in a reason that fits one box: taken as no site settings,
    // or read past that line, they would send every user to a private, empty
    // company.
    void siteSettingsThatLeadNowhereStopBothPrograms_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("why");
        // "contents": the whole file.
        QTest::addColumn<QByteArray>("contents");
        const QString folder = m_prefix.filePath(QStringLiteral("etc/ambrivo-v"));
        QTest::newRow("file link to a share not mounted")
            << QStringLiteral("file link") << QStringLiteral("collegamento a un file inesistente") << QByteArray();
        QTest::newRow("folder link to a missing folder")
            << QStringLiteral("folder link") << folder + QStringLiteral(" è un collegamento a una cartella inesistente")
            << QByteArray();
        QTest::newRow("a file for the folder") << QStringLiteral("file") << folder + QStringLiteral(" non è una cartella")
                                               << QByteArray();
        const QByteArray company = QFile::encodeName(m_prefix.filePath(QStringLiteral("srv/ambrivo-v")));
        const QByteArray shipped = testfiles::readFile(m_prefix.filePath(kSite));
        const QString outOfPlace = QStringLiteral("la riga %1, «%2», %3: oltre a commenti e righe vuote, il file "
                                                  "contiene solo la riga [Installazione] e sotto di essa la riga "
                                                  "CartellaProgramma= con la cartella");
        // The folder added as a line of its own beside the shipped empty key.
        const QByteArray above = "CartellaProgramma=" + company;
        QTest::newRow("the key above the section")
            << QStringLiteral("contents")
            << outOfPlace.arg(1).arg(QFile::decodeName(above), QStringLiteral("viene prima della riga [Installazione]"))
            << above + '\n' + shipped;
        const QByteArray misspelt = "CartelaProgramma=" + company;
        QTest::newRow("the key misspelt")
            << QStringLiteral("contents")
            << outOfPlace.arg(shipped.count('\n') + 1).arg(QFile::decodeName(misspelt), QStringLiteral("dà un'altra chiave"))
            << shipped + misspelt + '\n';
        QByteArray noise(2048, '\0');
        QRandomGenerator random(6602);
        for (char &byte : noise)
            byte = char(random.bounded(256));
        QTest::newRow("random bytes") << QStringLiteral("contents")
                                      << QStringLiteral("la riga 1 non è scritta nella codifica UTF-8, la sola che vi si "
                                                        "legge: il file va salvato nella codifica UTF-8")
                                      << noise;
        QTest::newRow("a folder saved in Latin-1")
            << QStringLiteral("contents")
            << QStringLiteral("la riga 2 non è scritta nella codifica UTF-8, la sola che vi si legge: il file va salvato "
                              "nella codifica UTF-8")
            << "[Installazione]\nCartellaProgramma=" + company + "/Societ\xe0\n";
        QTest::newRow("a relative folder")
            << QStringLiteral("contents")
            << QStringLiteral("la chiave CartellaProgramma nella sezione [Installazione], alla riga 2, vale "
                              "«srv/ambrivo-v», che non è un percorso completo: le impostazioni del sito devono "
                              "indicare la cartella con il suo percorso completo, che comincia con «/»")
            << QByteArray("[Installazione]\nCartellaProgramma=srv/ambrivo-v\n");

        // The README's two lines pasted above the shipped file, or below it:
        // two folders, one of which nobody would get.
        const QList<QByteArray> lines = shipped.split('\n');
        qsizetype keyLine = 0;
        while (keyLine < lines.size() && !lines[keyLine].startsWith("CartellaProgramma="))
            ++keyLine;
        QVERIFY(keyLine < lines.size());
        const QByteArray readme = "[Installazione]\nCartellaProgramma=" + company + '\n';
        const QString ours = QStringLiteral("«%1»").arg(QFile::decodeName(company));
        const QString theirs = QStringLiteral(AMB_TEST_PROGRAM_FOLDER).isEmpty()
                                 ? QStringLiteral("un valore vuoto")
                                 : QStringLiteral("«%1»").arg(QStringLiteral(AMB_TEST_PROGRAM_FOLDER));
        const QString twice = QStringLiteral("la chiave CartellaProgramma nella sezione [Installazione] vi è data più "
                                             "volte con valori diversi: %1 alla riga %2, %3 alla riga %4; va data una "
                                             "volta sola");
        QTest::newRow("the README's lines above the shipped file's")
            << QStringLiteral("contents") << twice.arg(ours).arg(2).arg(theirs).arg(keyLine + 3) << readme + shipped;
        QTest::newRow("the README's lines below the shipped file's")
            << QStringLiteral("contents") << twice.arg(theirs).arg(keyLine + 1).arg(ours).arg(shipped.count('\n') + 2)
            << shipped + readme;
        // Folder after folder: the box names two of them and counts the rest.
        QByteArray many = shipped;
        for (int i = 0; i < 300; ++i)
            many += "CartellaProgramma=" + company + QByteArray::number(i) + '\n';
        QTest::newRow("a long list of folders")
            << QStringLiteral("contents")
            << QStringLiteral("la chiave CartellaProgramma nella sezione [Installazione] vi è data più volte con valori "
                              "diversi: %1 alla riga %2, «%3» alla riga %4 e in altre 299 righe; va data una volta sola")
                   .arg(theirs)
                   .arg(keyLine + 1)
                   .arg(QFile::decodeName(company) + u'0')
                   .arg(shipped.count('\n') + 1)
            << many;
    }

    void siteSettingsThatLeadNowhereStopBothPrograms()
    {
        QFETCH(QString, how);
        QFETCH(QString, why);
        QFETCH(QByteArray, contents);
        const QString folder = m_prefix.filePath(QStringLiteral("etc/ambrivo-v"));
        const QString saved = folder + QStringLiteral(".vero");
        const QString share = m_prefix.filePath(QStringLiteral("mnt/condivisa"));
        QVERIFY(QFile::rename(folder, saved));
        const auto restore = qScopeGuard([&] {
            QFile::remove(folder);
            QDir(folder).removeRecursively();
            QFile::rename(saved, folder);
        });
        if (how == QStringLiteral("file link")) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::link(share + QStringLiteral("/installazione.ini"), m_prefix.filePath(kSite)));
        } else if (how == QStringLiteral("folder link")) {
            QVERIFY(QFile::link(share, folder));
        } else if (how == QStringLiteral("contents")) {
            testfiles::writeFile(m_prefix.filePath(kSite), contents);
        } else {
            testfiles::writeFile(folder, "[Installazione]\n");
        }

        for (const QString &program : {QStringLiteral("AmbrivoV"), QStringLiteral("Torvane")}) {
            QTemporaryDir home;
            QVERIFY(home.isValid());
            int exitCode = 0;
            const QString output = runInstalled(home.path(), &exitCode, program);
            QVERIFY2(output.contains(QStringLiteral("MESSAGE Impossibile leggere le impostazioni del sito %1 (%2).\n")
                                         .arg(m_prefix.filePath(kSite), why)),
                     qPrintable(program + QLatin1Char(' ') + output));
            QCOMPARE(exitCode, 3);
            QVERIFY2(!QFileInfo::exists(home.filePath(QStringLiteral("dati"))), qPrintable(program));
            QVERIFY2(!QFileInfo::exists(home.filePath(QStringLiteral("srv"))), qPrintable(program));
            QVERIFY2(!QFileInfo::exists(m_prefix.filePath(QStringLiteral("srv"))), qPrintable(program));
        }
    }

    // A shipped file that is there but cannot be used (a newer data2.mdb or
    // a layout only root may read, a link to a share not mounted) is left
    // out: each program says in one box which file, why and what to do, and
    // starts on what the program folder holds; nothing is put there and
    // nothing there changes, the record included. The unreadable file is a
    // link to /proc/self/mem, whose reading fails for root too.
    void anUnusableShippedFileLeavesTheProgramFolderInUse_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("dangling");
        QTest::newRow("a newer data2.mdb unreadable") << QStringLiteral("data2.mdb") << false;
        QTest::newRow("data2.mdb a link to a share not mounted") << QStringLiteral("data2.mdb") << true;
        QTest::newRow("Layout.grx unreadable") << QStringLiteral("Layout.grx") << false;
    }

    void anUnusableShippedFileLeavesTheProgramFolderInUse()
    {
        QFETCH(QString, file);
        QFETCH(bool, dangling);
        QTemporaryDir home;
        QVERIFY(firstStartIn(home));
        int exitCode = 0;
        const QDir folder(home.filePath(QStringLiteral("dati/ambrivo-v")));
        const QStringList kept = {QStringLiteral("data.mdb"),    QStringLiteral("user.mdb"),
                                  QStringLiteral("locdata.mdb"), QStringLiteral("ambrivo.ini"),
                                  QStringLiteral(".forniti"),    QStringLiteral("Layout.grx")};
        const QList<QByteArray> before = contentsOf(folder, kept);

        const QString shipped = m_prefix.filePath(kShared + QLatin1Char('/') + file);
        // The sound file waits outside the shared folder, whose every file is shipped.
        const QString sound = m_prefix.filePath(file + QStringLiteral(".vero"));
        QVERIFY(QFile::rename(shipped, sound));
        const auto repair = qScopeGuard([&] {
            QFile::remove(shipped);
            QFile::rename(sound, shipped);
        });
        QString why = QStringLiteral("collegamento a un file inesistente");
        if (dangling)
            QVERIFY(QFile::link(m_prefix.filePath(QStringLiteral("mnt/condivisa/") + file), shipped));
        else
            why = QStringLiteral("non si può leggere (%1)").arg(testfiles::unreadableFile(shipped));
        QVERIFY(!QTest::currentTestFailed());
        const QString box =
            file == QStringLiteral("data2.mdb")
                ? QStringLiteral("MESSAGE Attenzione: l'aggiornamento degli Archivi fornito con il programma non si "
                                 "può usare e non è stato usato:\n%1: %2\n"
                                 "Si continua a lavorare con gli Archivi attuali. Per avere l'aggiornamento chiedere "
                                 "all'amministratore del sistema di riparare l'installazione del programma "
                                 "(reinstallarlo).\n")
                : QStringLiteral("MESSAGE Attenzione: un file fornito con il programma non si può usare e non è stato "
                                 "usato:\n%1: %2\n"
                                 "Si continua a lavorare con i file che la cartella del programma già contiene e con "
                                 "gli Archivi attuali. Per avere il file fornito chiedere all'amministratore del "
                                 "sistema di riparare l'installazione del programma (reinstallarlo).\n");
        const QStringList shown = {QStringLiteral("LOGIN Ambrivo V :  Accesso Utente"), QStringLiteral("MAINTENANCE ")};
        for (const QString &program : {QStringLiteral("AmbrivoV"), QStringLiteral("Torvane")}) {
            const QString output = runInstalled(home.path(), &exitCode, program, true);
            QVERIFY2(output.startsWith(box.arg(shipped, why)), qPrintable(program + QLatin1Char(' ') + output));
            QVERIFY2(output.count(QStringLiteral("MESSAGE ")) == 1, qPrintable(output));
            QVERIFY2(output.contains(program == QStringLiteral("Torvane") ? shown[1] : shown[0]), qPrintable(output));
            QCOMPARE(exitCode, 0);
            QVERIFY(contentsOf(folder, kept) == before);
            for (const QString &entry : filesUnder(folder.path())) {
                QVERIFY2(!entry.endsWith(QStringLiteral("2.mdb")), qPrintable(entry));
                QVERIFY2(!entry.contains(QStringLiteral(".preparazione-")), qPrintable(entry));
            }
        }
    }

    // A first start knows the shipped files from the package's list: a
    // folder standing where Layout.grx belongs is named in the one box,
    // which speaks of the first start, and AmbrivoV goes on to the login;
    // the program folder has no Layout.grx and no record of it, so that the
    // repaired package brings it at the next start.
    void aFirstStartNamesAListedFileItCannotUse()
    {
        const QString shipped = m_prefix.filePath(kShared + QStringLiteral("/Layout.grx"));
        const QString sound = m_prefix.filePath(QStringLiteral("Layout.grx.vero"));
        QVERIFY(QFile::rename(shipped, sound));
        const auto repair = [&] {
            QDir(shipped).removeRecursively();
            return QFile::rename(sound, shipped);
        };
        auto repairAtTheEnd = qScopeGuard(repair);
        QVERIFY(QDir().mkpath(shipped));
        const QString box = QStringLiteral("MESSAGE Attenzione: un file fornito con il programma non si può usare e non "
                                           "è stato usato:\n%1: non è un file\nQuesto primo avvio ha preparato la "
                                           "cartella del programma senza quel file. Per avere il file fornito chiedere "
                                           "all'amministratore del sistema di riparare l'installazione del programma "
                                           "(reinstallarlo).\n")
                                .arg(shipped);
        QTemporaryDir torvaneHome;
        QTemporaryDir home;
        QVERIFY(torvaneHome.isValid() && home.isValid());
        int exitCode = 0;
        // Torvane's first start says the same (it then finds no archives:
        // AmbrivoV's start makes them).
        QString output = runInstalled(torvaneHome.path(), &exitCode, QStringLiteral("Torvane"), true);
        QVERIFY2(output.startsWith(box), qPrintable(output));
        output = runInstalled(home.path(), &exitCode, QStringLiteral("AmbrivoV"), true);
        QVERIFY2(output.startsWith(box), qPrintable(output));
        QVERIFY2(output.count(QStringLiteral("MESSAGE ")) == 1, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("LOGIN Ambrivo V :  Accesso Utente")), qPrintable(output));
        QCOMPARE(exitCode, 0);
        const QDir folder(home.filePath(QStringLiteral("dati/ambrivo-v")));
        QCOMPARE(testfiles::readFile(folder.filePath(QStringLiteral("Layout.grx"))), testfiles::kMissing);
        QVERIFY(!testfiles::readFile(folder.filePath(QStringLiteral(".forniti"))).contains(" Layout.grx\n"));

        repairAtTheEnd.dismiss();
        QVERIFY(repair());
        output = runInstalled(home.path(), &exitCode);
        QVERIFY2(!output.contains(QStringLiteral("MESSAGE ")), qPrintable(output));
        QCOMPARE(testfiles::readFile(folder.filePath(QStringLiteral("Layout.grx"))), testfiles::readFile(shipped));
        QCOMPARE(filesUnder(m_prefix.path()), m_installed);
    }

    // A package whose data2.mdb tells no edition: the first start makes no
    // archive, names the file and asks for the installation to be repaired;
    // the repaired package then starts as a first start does.
    void aFirstStartFromAShippedDatabaseWithoutEditionMakesNothing()
    {
        const QString shipped = m_prefix.filePath(kShared + QStringLiteral("/data2.mdb"));
        const QFile::Permissions permissions = QFile::permissions(shipped);
        QByteArray sound;
        {
            QFile file(shipped);
            QVERIFY(file.open(QIODevice::ReadOnly));
            sound = file.readAll();
        }
        // The sound package comes back whichever way the test ends.
        const auto repair = [&] {
            QFile::setPermissions(shipped, permissions | QFile::WriteOwner);
            QFile file(shipped);
            const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(sound) == sound.size();
            file.close();
            QFile::setPermissions(shipped, permissions);
            return written;
        };
        const auto repairAtTheEnd = qScopeGuard(repair);
        QVERIFY(QFile::setPermissions(shipped, permissions | QFile::WriteOwner));
        {
            QSqlDatabase edition = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edition"));
            edition.setDatabaseName(shipped);
            QVERIFY(edition.open());
            QSqlQuery emptied(edition);
            QVERIFY2(emptied.exec(QStringLiteral("UPDATE Versione SET Versione = ''")), qPrintable(emptied.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("edition"));
        QFile::setPermissions(shipped, permissions);

        QTemporaryDir home;
        QVERIFY(home.isValid());
        int exitCode = 0;
        QString output = runInstalled(home.path(), &exitCode);
        QVERIFY2(output.contains(QStringLiteral("MESSAGE Impossibile creare gli Archivi: non si può usare il database "
                                                "fornito con il programma:\n%1: non se ne legge la versione (file "
                                                "danneggiato o non del programma)\n\nNon è stato creato alcun Archivio. Riparare "
                                                "l'installazione del programma (reinstallarlo), poi avviarlo di nuovo.")
                                     .arg(shipped)),
                 qPrintable(output));
        QCOMPARE(exitCode, 3);
        const QDir folder(home.filePath(QStringLiteral("dati/ambrivo-v")));
        for (const QString &file : filesUnder(folder.path())) {
            QVERIFY2(!file.startsWith(QStringLiteral("data")) && !file.startsWith(QStringLiteral("user."))
                         && !file.startsWith(QStringLiteral("locdata.")) && !file.contains(QStringLiteral(".preparazione-")),
                     qPrintable(file));
        }

        QVERIFY(repair());
        output = runInstalled(home.path(), &exitCode);
        QVERIFY2(output.contains(QStringLiteral("LOGIN Ambrivo V :  Accesso Utente")), qPrintable(output));
        QCOMPARE(exitCode, 0);
        for (const char *name : {"user.mdb", "data.mdb", "locdata.mdb"})
            QVERIFY2(QFileInfo::exists(folder.filePath(QLatin1String(name))), name);
        QCOMPARE(filesUnder(m_prefix.path()), m_installed);
    }

    // A newer package: a report project and a help page changed, and the
    // data archive's structure (a new index). The next start brings the new
    // report and help, keeps the report the user changed, leaves the
    // archives alone, and puts the new edition of data.mdb beside the
    // archive: AmbrivoV asks for the archives' update. (Last: it changes the
    // installed tree.)
    void anUpgradeBringsTheNewFilesAndAsksForTheArchivesUpdate()
    {
        QTemporaryDir home;
        QVERIFY(firstStartIn(home));
        int exitCode = 0;
        const QDir folder(home.filePath(QStringLiteral("dati/ambrivo-v")));
        // Adds to a file's end (the installed files are read-only).
        const auto append = [](const QString &file, const QByteArray &data) {
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            QFile f(file);
            QVERIFY(f.open(QIODevice::Append));
            QCOMPARE(f.write(data), data.size());
        };
        append(folder.filePath(QStringLiteral("report/FatAcq.lst")), "\n");
        const QByteArray usersReport = testfiles::readFile(folder.filePath(QStringLiteral("report/FatAcq.lst")));
        const QStringList usersFiles = {QStringLiteral("data.mdb"), QStringLiteral("user.mdb"),
                                        QStringLiteral("locdata.mdb"), QStringLiteral("ambrivov.dat"),
                                        QStringLiteral("ambrivo.ini")};
        const QList<QByteArray> before = contentsOf(folder, usersFiles);

        const QDir shared(m_prefix.filePath(kShared));
        append(shared.filePath(QStringLiteral("report/FatVe.lst")), "\n");
        append(shared.filePath(QStringLiteral("report/FatAcq.lst")), "\n\n");
        append(shared.filePath(QStringLiteral("help/index.html")), "\n");
        {
            QSqlDatabase edition = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edition"));
            edition.setDatabaseName(shared.filePath(QStringLiteral("data2.mdb")));
            QVERIFY(edition.open());
            QSqlQuery index(edition);
            QVERIFY2(index.exec(QStringLiteral("CREATE INDEX EsercizioFine ON Esercizio (DTFi)")),
                     qPrintable(index.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("edition"));

        const QString output = runInstalled(home.path(), &exitCode);
        QVERIFY2(output.contains(QStringLiteral("MESSAGE Sono stati rilevati degli Aggiornamenti.\n"
                                                "Eseguire l'Utility di Manutenzione ed aggiornare gli Archivi!")),
                 qPrintable(output));

        for (const char *name : {"report/FatVe.lst", "help/index.html", "data2.mdb"}) {
            QVERIFY2(testfiles::readFile(folder.filePath(QString::fromLatin1(name))) == testfiles::readFile(shared.filePath(QString::fromLatin1(name))),
                     name);
        }
        QCOMPARE(testfiles::readFile(folder.filePath(QStringLiteral("report/FatAcq.lst"))), usersReport);
        for (int i = 0; i < usersFiles.size(); ++i)
            QVERIFY2(testfiles::readFile(folder.filePath(usersFiles[i])) == before[i], qPrintable(usersFiles[i]));
        for (const QString &file : filesUnder(folder.path())) {
            QVERIFY2(file != QStringLiteral("user2.mdb") && file != QStringLiteral("locdata2.mdb"), qPrintable(file));
            QVERIFY2(!file.contains(QStringLiteral(".preparazione-")), qPrintable(file));
        }
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
