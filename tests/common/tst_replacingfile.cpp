// A file replaced bit by bit (a PDF as it is printed) by a program that is
// killed meanwhile: nothing is left beside the file, or, where the file
// system makes no file without a name, a file that the next print to the
// same file removes. What is not such a leftover stays.
#include "AtomicFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace testfiles;

namespace {

const QString kTarget = QStringLiteral("stampa.pdf");
const QByteArray kYesterday("%PDF-1.4 la stampa di ieri");
const QByteArray kToday("%PDF-1.4 la stampa di oggi");

// The replacing-file writer of AMB_TEST_REPLACINGWRITER, stopped where it
// said `said`.
struct StoppedWriter
{
    QProcess process;

    StoppedWriter(const QString &target, const QString &way, const QString &stop, const QByteArray &said)
    {
        process.start(QStringLiteral(AMB_TEST_REPLACINGWRITER), {target, way, stop});
        if (!process.waitForStarted() || !process.waitForReadyRead(10000))
            return;
        reached = process.readLine().trimmed() == said;
    }

    ~StoppedWriter()
    {
        kill();
    }

    // SIGKILL, where it stands.
    void kill()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(10000);
    }

    bool reached = false;
};

} // namespace

class TestReplacingFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const
    {
        return m_dir->filePath(name);
    }

    QStringList entries() const
    {
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // What is in the folder beside the target.
    QStringList besideTarget() const
    {
        QStringList others = entries();
        others.removeOne(kTarget);
        return others;
    }

    void print(const QByteArray &data)
    {
        amb::ReplacingFile file(path(kTarget));
        file.open().write(data);
        file.commit();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        writeFile(path(kTarget), kYesterday);
    }

    void aKilledWriterLeavesNothingTheNextPrintKeeps_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("leavesAFile");
        QTest::newRow("killed while writing") << "unnamed" << "writing" << false;
        QTest::newRow("killed while writing, no files without a name") << "named" << "writing" << true;
        QTest::newRow("killed between its name beside the file and the file's") << "unnamed" << "linked" << true;
    }

    void aKilledWriterLeavesNothingTheNextPrintKeeps()
    {
        QFETCH(QString, way);
        QFETCH(QString, stop);
        QFETCH(bool, leavesAFile);
        StoppedWriter writer(path(kTarget), way, stop, stop == QLatin1String("linked") ? "linked" : "written");
        QVERIFY(writer.reached);
        writer.kill();
        QCOMPARE(readFile(path(kTarget)), kYesterday);
        QCOMPARE(besideTarget().size(), leavesAFile ? 1 : 0);

        print(kToday);
        QCOMPARE(entries(), QStringList{kTarget});
        QCOMPARE(readFile(path(kTarget)), kToday);
    }

    // A file of the writers' pattern that a live writer holds stays, and so do
    // files of names alike that no writer made.
    void whatIsNoLeftoverStays()
    {
        StoppedWriter writer(path(kTarget), QStringLiteral("named"), QStringLiteral("writing"), "written");
        QVERIFY(writer.reached);
        const QStringList held = besideTarget();
        QCOMPARE(held.size(), 1);
        QString alike = held.first();
        alike.back() = alike.back() == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
        const QStringList users{alike, kTarget + QStringLiteral(".abcdef"), kTarget + QStringLiteral(".bak")};
        for (const QString &name : users)
            writeFile(path(name), "del utente");

        print(kToday);
        QCOMPARE(readFile(path(kTarget)), kToday);
        QStringList kept = held + users;
        kept.sort();
        QCOMPARE(besideTarget(), kept);

        writer.kill();
        print(kToday);
        kept.removeOne(held.first());
        QCOMPARE(besideTarget(), kept);
        for (const QString &name : users)
            QCOMPARE(readFile(path(name)), QByteArray("del utente"));
    }
};

QTEST_GUILESS_MAIN(TestReplacingFile)
#include "tst_replacingfile.moc"
