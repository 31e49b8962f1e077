// The steps of work that the next start finishes (its work folder, the
// restore's journal) fail with the file and the system's reason apart, so
// that a caller words the reason its own way.
#include "AtomicFile.h"
#include "InterruptedWork.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

using namespace amb;

class TestInterruptedWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFailedStepCarriesTheSystemsReason()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto system = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
        const QString prefix = QStringLiteral("lavoro-");
        const QString missing = dir.filePath(QStringLiteral("mancante"));
        const QString file = dir.filePath(QStringLiteral("file"));
        testfiles::writeFile(file, "x");
        const QString restored = dir.filePath(QStringLiteral("data.mdb"));
        QFile absent(restored);
        QVERIFY(!absent.open(QIODevice::ReadOnly));
        // The journal of a restore still running.
        const QString journal = dir.filePath(QString::fromLatin1(RestoreJournal::kFileName));
        testfiles::writeFile(journal, "in corso");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("lavoro")));

        struct Case
        {
            const char *name;
            std::function<void()> step;
            QString file;
            QString reason;
        };
        const QList<Case> cases = {
            {"a work folder in a folder that is not there", [&] { WorkFolder work(missing, prefix); }, missing,
             system(ENOENT)},
            {"a work folder in a file", [&] { WorkFolder work(file, prefix); }, file, system(ENOTDIR)},
            {"the checksum of a restored file that is not there",
             [&] { RestoreJournal::entryOf(QStringLiteral("data.mdb"), restored); }, restored, absent.errorString()},
            {"a journal where another restore's is",
             [&] { RestoreJournal second(dir.path(), QStringLiteral("lavoro"), {}); }, journal, system(EEXIST)},
        };
        for (const Case &c : cases) {
            std::optional<FileError> failure;
            try {
                c.step();
            } catch (const FileError &error) {
                failure = error;
            }
            QVERIFY2(failure, c.name);
            QVERIFY2(failure->reason() == c.reason, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), failure->reason())));
            QCOMPARE(failure->message(), QDir::toNativeSeparators(c.file) + QStringLiteral(": ") + c.reason);
        }
    }
};

QTEST_GUILESS_MAIN(TestInterruptedWork)
#include "tst_interruptedwork.moc"
