// Where the programs find their folders: a build folder keeps everything
// beside the executable; an installed program prepares the program folder it
// writes from the shipped files, and completes a first start cut short.
#include "ProgramLocation.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace amb;

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestProgramLocation : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;

    QString path(const QString &relative) const { return m_root.filePath(relative); }

    // An installed tree: programs in lib/ambrivo-v, shipped files in share/ambrivo-v.
    void install(const QString &programFolder)
    {
        QSettings marker(path(QStringLiteral("lib/ambrivo-v/installation.ini")), QSettings::IniFormat);
        marker.setValue(QStringLiteral("Installazione/DatiCondivisi"), QStringLiteral("../../share/ambrivo-v"));
        marker.setValue(QStringLiteral("Installazione/CartellaProgramma"), programFolder);
        marker.sync();
        writeFile(path(QStringLiteral("share/ambrivo-v/ambrivo.ini")), "[Database]\nPassword=x\n");
        writeFile(path(QStringLiteral("share/ambrivo-v/data2.mdb")), "shipped data");
        writeFile(path(QStringLiteral("share/ambrivo-v/user2.mdb")), "shipped user");
        writeFile(path(QStringLiteral("share/ambrivo-v/report/FatVe.lst")), "shipped report");
        QFile::setPermissions(path(QStringLiteral("share/ambrivo-v/report/FatVe.lst")), QFile::ReadOwner | QFile::ReadOther);
    }

private Q_SLOTS:
    void init() { QVERIFY(m_root.isValid()); }

    void cleanup()
    {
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
        QCOMPARE(readFile(path(QStringLiteral("srv/ambrivo/data2.mdb"))), QByteArray("shipped data"));
        QCOMPARE(readFile(path(QStringLiteral("srv/ambrivo/report/FatVe.lst"))), QByteArray("shipped report"));
        // A read-only shipped file gives a copy its owner may change (a layout the user edits).
        QVERIFY(QFileInfo(path(QStringLiteral("srv/ambrivo/report/FatVe.lst"))).isWritable());
        QCOMPARE(QFile::permissions(path(QStringLiteral("srv/ambrivo/ambrivo.ini")))
                     & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }

    void theUsersDataFolderByDefault()
    {
        install(QString());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("home/dati")).toLocal8Bit());
        const ProgramLocation location = ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v")));
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(location.programFolder(), path(QStringLiteral("home/dati/ambrivo-v")));
    }

    // A first start cut short left part of the files and a part copy: the
    // next start removes the part, keeps what is there and copies the rest;
    // a shipped database whose archive exists is not shipped again.
    void theNextStartCompletesAFirstStartCutShort()
    {
        install(path(QStringLiteral("srv/ambrivo")));
        writeFile(path(QStringLiteral("srv/ambrivo/report/FatVe.lst")), "changed by the user");
        writeFile(path(QStringLiteral("srv/ambrivo/data.mdb")), "the archive");
        writeFile(path(QStringLiteral("srv/ambrivo/user2.mdb.preparazione-4242")), "half");
        QString error;
        QVERIFY2(ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(&error), qPrintable(error));
        QCOMPARE(readFile(path(QStringLiteral("srv/ambrivo/report/FatVe.lst"))), QByteArray("changed by the user"));
        QCOMPARE(readFile(path(QStringLiteral("srv/ambrivo/user2.mdb"))), QByteArray("shipped user"));
        QVERIFY(!QFile::exists(path(QStringLiteral("srv/ambrivo/data2.mdb"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("srv/ambrivo/user2.mdb.preparazione-4242"))));
        QVERIFY(QFile::exists(path(QStringLiteral("srv/ambrivo/ambrivo.ini"))));

        // Once the settings file is there, the folder is the user's: nothing comes back.
        QFile::remove(path(QStringLiteral("srv/ambrivo/user2.mdb")));
        QVERIFY(ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare());
        QVERIFY(!QFile::exists(path(QStringLiteral("srv/ambrivo/user2.mdb"))));
    }

    void aFolderThatCannotBeMadeSaysSo()
    {
        install(path(QStringLiteral("blocked/ambrivo")));
        writeFile(path(QStringLiteral("blocked")), "a file, not a folder");
        QString error;
        QVERIFY(!ProgramLocation::of(path(QStringLiteral("lib/ambrivo-v"))).prepare(&error));
        QVERIFY2(error.startsWith(QStringLiteral("Impossibile preparare la cartella del programma ")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestProgramLocation)
#include "tst_programlocation.moc"
