// The steps of work that the next start finishes (its work folder, the
// restore's journal) fail with the file and the system's reason apart, so
// that a caller words the reason its own way.
#include "AtomicFile.h"
#include "InterruptedWork.h"
#include "TestFiles.h"
#include "WatchedPipe.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/wait.h>

using namespace amb;

namespace {

void writeAllTo(int fd, const QByteArray &data)
{
    for (qsizetype written = 0; written < data.size();) {
        const ssize_t step = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (step <= 0)
            return;
        written += step;
    }
}

// What `fd` gives until its end, waiting at most `ms`; false when the end did
// not come by then.
bool readAllFrom(int fd, QByteArray *data, int ms)
{
    const QDeadlineTimer deadline(ms);
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, int(std::max<qint64>(deadline.remainingTime(), 0))) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return got == 0;
        data->append(buffer, got);
    }
}

} // namespace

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
             [&] { RestoreJournal::entryOf(QStringLiteral("data.mdb"), restored); }, restored, system(ENOENT)},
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

    // Where a restore writes its journal, or the note of a restore it could
    // not finish, something that is not a file (a pipe, a folder, a link
    // that leads nowhere) keeps the archives closed, named with why: it is
    // never opened (a pipe would hold the start for ever) nor removed. The
    // look runs in a child process, so that a start that waits there ends
    // the test instead of holding it.
    void whatIsNotAFileWhereTheRestoreWritesKeepsTheArchivesClosed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("what");
        const QString journal = QString::fromLatin1(RestoreJournal::kFileName);
        const QString note = QString::fromLatin1(RestoreJournal::kUnfinishedFile);
        const QString ofJournal = QStringLiteral("il giornale del ripristino degli Archivi");
        for (const char *shape : {"pipe", "folder", "link"})
            QTest::addRow("the journal, a %s", shape) << journal << shape << ofJournal;
        QTest::newRow("the note, a pipe") << note << "pipe"
                                          << QStringLiteral("la nota di un ripristino degli Archivi non completato");
    }

    void whatIsNotAFileWhereTheRestoreWritesKeepsTheArchivesClosed()
    {
        QFETCH(QString, file);
        QFETCH(QString, shape);
        QFETCH(QString, what);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString place = dir.filePath(file);
        std::unique_ptr<testfiles::WatchedPipe> pipe;
        const QString why = testfiles::putNotAFile(place, shape, &pipe);
        QVERIFY(!why.isEmpty());
        int said[2];
        QVERIFY(::pipe(said) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(said[0]);
            QString problem;
            const bool recovered = InterruptedWork::recover(dir.path(), QString(), &problem);
            writeAllTo(said[1], (recovered ? QByteArray("recovered") : problem.toUtf8()));
            ::_exit(0);
        }
        ::close(said[1]);
        QByteArray answer;
        const bool ended = readAllFrom(said[0], &answer, 60000);
        ::close(said[0]);
        if (!ended)
            ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        QVERIFY2(ended, "the start waited on what stands where the restore writes");
        if (pipe)
            QVERIFY2(!pipe->opened(), "the pipe was opened");
        QCOMPARE(QString::fromUtf8(answer),
                 QStringLiteral("Nella cartella degli Archivi %1, dove va %2, c'è qualcosa che non è un file:\n%3: %4\n"
                                "Gli Archivi non possono essere aperti finché è lì: toglierlo o rinominarlo, poi "
                                "avviare di nuovo il programma.")
                     .arg(dir.path(), what, place, why));
        QVERIFY(QFileInfo(place).isSymLink() || QFileInfo(place).exists());
    }
};

QTEST_GUILESS_MAIN(TestInterruptedWork)
#include "tst_interruptedwork.moc"
