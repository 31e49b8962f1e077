// The small file steps every reader of the program folder shares: a file is
// opened only when it is still a file once open, and a folder made with its
// way leaves nothing behind when a step of the way fails.
#include "FileHandles.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace amb;

class TestFileHandles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A file looked at, then replaced before its opening by something that
    // is not a file: the opening does not wait (a pipe would wait for a
    // writer) and keeps nothing open, saying why.
    void whatIsNoLongerAFileOnceOpenIsNotKept_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("a pipe") << "pipe";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link to a device") << "device";
    }

    void whatIsNoLongerAFileOnceOpenIsNotKept()
    {
        QFETCH(QString, shape);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("modules.ini"));
        testfiles::writeFile(path, "base.baseclass=libAmbrivoBase.so\n");
        const files::Entry looked = files::entryAt(path);
        QCOMPARE(looked.state, files::Entry::State::There);

        QVERIFY(QFile::remove(path));
        const QByteArray native = QFile::encodeName(path);
        if (shape == QLatin1String("pipe"))
            QVERIFY(::mkfifo(native.constData(), 0644) == 0);
        else if (shape == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));

        files::Entry why;
        const int fd = files::openLookedAt(path, O_RDONLY, &why);
        if (fd >= 0)
            ::close(fd);
        QCOMPARE(fd, -1);
        QCOMPARE(why.state, files::Entry::State::Unusable);
        QCOMPARE(why.reason, QStringLiteral("non è un file"));
    }

    // The folders a making has made on its way are taken away again when a
    // later step fails; those that were there stay.
    void aWayThatFailsHalfwayLeavesNothingMade()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("esistente"))));
        // A step longer than a name may be, below two new folders.
        const QString folder = dir.filePath(QStringLiteral("esistente/nuova/altra/") + QString(300, u'x')
                                            + QStringLiteral("/fine"));
        QStringList made{QStringLiteral("untouched")};
        const std::optional<files::FolderFailure> failure = files::makeFolder(folder, &made);
        QVERIFY(failure);
        QCOMPARE(failure->path, dir.filePath(QStringLiteral("esistente/nuova/altra/") + QString(300, u'x')));
        QCOMPARE(failure->systemReason, files::systemError(ENAMETOOLONG));
        QCOMPARE(made, QStringList{QStringLiteral("untouched")});
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("esistente")});
        QCOMPARE(QDir(dir.filePath(QStringLiteral("esistente")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFileHandles)
#include "tst_filehandles.moc"
