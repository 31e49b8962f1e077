// A file replaced bit by bit (a PDF as it is printed) by a program that is
// killed meanwhile: nothing is left beside the file, or, where the file
// system makes no file without a name, a file that the next print to the
// same file removes, whoever of the folder's group prints. What is not such
// a leftover stays. The new file is whole and as the group reaches it before
// it takes the file's name, and a name as long as the folder takes is
// replaced as any other, also where the folder takes shorter names than it
// says.
#include "AtomicFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace testfiles;

namespace {

const QString kTarget = QStringLiteral("stampa.pdf");
const QByteArray kYesterday("%PDF-1.4 la stampa di ieri");
const QByteArray kToday("%PDF-1.4 la stampa di oggi");

// What the replacing-file writer writes in all.
const QByteArray kWritten(512 * 1024, 'x');

// A user of the test's own (the test's user where it cannot make one), in
// the groups given, the first its own.
struct Member
{
    uid_t user = ::geteuid();
    QList<gid_t> groups;
    mode_t umask = 022;
};

// The replacing-file writer of AMB_TEST_REPLACINGWRITER run by `member`,
// stopped where it said `said`.
struct StoppedWriter
{
    QProcess process;

    StoppedWriter(const QString &target, const QString &way, const QString &stop, const QByteArray &said,
                  const Member &member = {})
    {
        process.setChildProcessModifier([member] {
            std::vector<gid_t> groups(member.groups.cbegin(), member.groups.cend());
            if (::geteuid() != member.user
                && (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(groups.front()) != 0
                    || ::setuid(member.user) != 0))
                ::_exit(90);
            ::umask(member.umask);
        });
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

struct stat statusOf(const QString &path)
{
    struct stat info{};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// The longest name the folder `folder` takes: as many `letter`s as fit
// before `ending`.
QString longestName(const QString &folder, const QString &letter, const QString &ending)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    QString name;
    while (QFile::encodeName(name + letter + ending).size() <= limit)
        name += letter;
    return name + ending;
}

} // namespace

class TestReplacingFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const
    {
        return m_dir->filePath(name);
    }

    // A group the test's user belongs to, for a folder its group shares: one
    // other than the user's own where there is one (any, for root).
    static gid_t sharedGroup()
    {
        if (::geteuid() == 0)
            return 61000;
        gid_t groups[256];
        const int count = ::getgroups(256, groups);
        for (int i = 0; i < count; ++i) {
            if (groups[i] != ::getegid())
                return groups[i];
        }
        return ::getegid();
    }

    QStringList entries() const
    {
        return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // What is in the folder beside the target.
    QStringList besideTarget(const QString &target = kTarget) const
    {
        QStringList others = entries();
        others.removeOne(target);
        return others;
    }

    void print(const QByteArray &data, const QString &target = kTarget)
    {
        amb::ReplacingFile file(path(target));
        file.open().write(data);
        file.commit();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        amb::ReplacingFile::setUnnamedRefusalHook({});
        amb::ReplacingFile::setNameRefusalHook({});
        amb::ReplacingFile::setBeforeRenameHook({});
    }

    // So too for a name as long as the folder takes, of letters of one byte
    // or of two: the writer's name beside it is cut short to fit.
    void aKilledWriterLeavesNothingTheNextPrintKeeps_data()
    {
        QTest::addColumn<QString>("letter"); // of the target's long name; "" for kTarget
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("leavesAFile");
        QTest::newRow("killed while writing") << "" << "unnamed" << "writing" << false;
        QTest::newRow("killed while writing, no files without a name") << "" << "named" << "writing" << true;
        QTest::newRow("killed between its name beside the file and the file's") << "" << "unnamed" << "linked" << true;
        QTest::newRow("the longest name, killed while writing, no files without a name")
            << "x" << "named" << "writing" << true;
        QTest::newRow("the longest name, killed between its name beside the file and the file's")
            << "x" << "unnamed" << "linked" << true;
        QTest::newRow("the longest name of letters of two bytes, no files without a name")
            << "è" << "named" << "writing" << true;
        QTest::newRow("the longest name of letters of two bytes, killed between the names")
            << "è" << "unnamed" << "linked" << true;
    }

    void aKilledWriterLeavesNothingTheNextPrintKeeps()
    {
        QFETCH(QString, letter);
        QFETCH(QString, way);
        QFETCH(QString, stop);
        QFETCH(bool, leavesAFile);
        const QString target = letter.isEmpty() ? kTarget : longestName(m_dir->path(), letter, QStringLiteral(".pdf"));
        writeFile(path(target), kYesterday);
        StoppedWriter writer(path(target), way, stop, stop == QLatin1String("linked") ? "linked" : "written");
        QVERIFY2(writer.reached, writer.process.readAllStandardError().constData());
        writer.kill();
        QCOMPARE(readFile(path(target)), kYesterday);
        QCOMPARE(besideTarget(target).size(), leavesAFile ? 1 : 0);

        print(kToday, target);
        QCOMPARE(entries(), QStringList{target});
        QCOMPARE(readFile(path(target)), kToday);
    }

    // A folder that takes shorter names than it says (a file system that
    // counts a name's length in other units than bytes): the name beside the
    // target is cut shorter, between two letters, until the folder takes it.
    void aNameTheFolderRefusesIsCutShorter_data()
    {
        QTest::addColumn<QString>("letter"); // of the target's long name
        QTest::addColumn<bool>("unnamed");   // the file system makes files without a name
        QTest::newRow("no files without a name") << "x" << false;
        QTest::newRow("named only once whole") << "x" << true;
        QTest::newRow("letters of two bytes") << "è" << false;
        QTest::newRow("letters of one byte and of two") << "xè" << false;
    }

    void aNameTheFolderRefusesIsCutShorter()
    {
        QFETCH(QString, letter);
        QFETCH(bool, unnamed);
        const qsizetype taken = 100; // the longest name the folder takes, in bytes
        const QString target = longestName(m_dir->path(), letter, QStringLiteral(".pdf"));
        QVERIFY(QFile::encodeName(target).size() > taken + 13);
        writeFile(path(target), kYesterday);
        if (!unnamed)
            amb::ReplacingFile::setUnnamedRefusalHook([](int &refusal) { refusal = EOPNOTSUPP; });
        QStringList refused;
        QStringList given;
        amb::ReplacingFile::setNameRefusalHook([&](const QString &name, int &refusal) {
            const QString fileName = QFileInfo(name).fileName();
            if (QFile::encodeName(fileName).size() > taken) {
                refusal = ENAMETOOLONG;
                refused << fileName;
            } else {
                given << fileName;
            }
        });
        print(kToday, target);
        QCOMPARE(readFile(path(target)), kToday);
        QCOMPARE(entries(), QStringList{target});
        QVERIFY(!refused.isEmpty());
        QCOMPARE(given.size(), 1);
        // The start of the target's name, whole letters only, then the dot
        // and the twelve letters of ours: so each name tried.
        for (const QString &name : refused + given) {
            const QString cut = name.chopped(13);
            QVERIFY2(!cut.isEmpty() && target.startsWith(cut), qPrintable(name));
            QVERIFY2(!name.contains(QChar::ReplacementCharacter), qPrintable(name));
        }
    }

    // Under any name it has, the new file is as it will be under the
    // file's: whole, with the permissions of a new file, and in a folder its
    // group shares the group's to read and write, whatever the umask. A
    // program killed once it has the file's name leaves it so.
    void theNewFileIsWholeAndTheGroupsBeforeItTakesTheName_data()
    {
        QTest::addColumn<bool>("unnamed"); // the file system makes files without a name
        QTest::addColumn<bool>("shared");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("a folder its group shares") << true << true << 077 << 0660;
        QTest::newRow("a folder its group shares, no files without a name") << false << true << 077 << 0660;
        QTest::newRow("a folder of its own") << true << false << 022 << 0644;
    }

    void theNewFileIsWholeAndTheGroupsBeforeItTakesTheName()
    {
        QFETCH(bool, unnamed);
        QFETCH(bool, shared);
        QFETCH(int, mask);
        QFETCH(int, mode);
        const gid_t group = sharedGroup();
        const QString folder = path(QStringLiteral("stampe"));
        QVERIFY(QDir().mkpath(folder));
        if (shared) {
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), uid_t(-1), group), 0);
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 02770), 0);
        }
        if (!unnamed)
            amb::ReplacingFile::setUnnamedRefusalHook([](int &refusal) { refusal = EOPNOTSUPP; });
        struct stat named{};
        amb::ReplacingFile::setBeforeRenameHook([&named](const QString &temporary) { named = statusOf(temporary); });
        const mode_t before = ::umask(mode_t(mask));
        {
            const auto restore = qScopeGuard([before] { ::umask(before); });
            amb::ReplacingFile file(QDir(folder).filePath(kTarget));
            file.open().write(kToday);
            file.commit();
        }
        QCOMPARE(qint64(named.st_size), kToday.size());
        QCOMPARE(int(named.st_mode & 07777), mode);
        if (shared)
            QCOMPARE(named.st_gid, group);
        QCOMPARE(readFile(QDir(folder).filePath(kTarget)), kToday);
    }

    // Where the file system makes no file without a name, the writer's file
    // beside the PDF is from its start as any new file, and in a folder its
    // group shares the group's: left behind, the next print removes it,
    // that of another member of the group too.
    void aLeftoverIsRemovedByTheNextPrintOfTheGroup_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<int>("mode");
        QTest::newRow("a folder of its own, umask 022") << false << 0644;
        QTest::newRow("a folder its group shares, umask 077, another member prints") << true << 0660;
    }

    void aLeftoverIsRemovedByTheNextPrintOfTheGroup()
    {
        QFETCH(bool, shared);
        QFETCH(int, mode);
        const bool root = ::geteuid() == 0;
        if (shared && !root)
            QSKIP("a second user of the group needs root to be made");
        const gid_t group = 61000;
        const Member first = shared ? Member{61001, {61001, group}, 077} : Member{};
        const Member second = shared ? Member{61002, {61002, group}, 077} : Member{};
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
        const QString folder = path(QStringLiteral("stampe"));
        QVERIFY(QDir().mkpath(folder));
        if (shared) {
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), 0, group), 0);
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 02770), 0);
        }
        const QString target = QDir(folder).filePath(kTarget);

        StoppedWriter writer(target, QStringLiteral("named"), QStringLiteral("writing"), "written", first);
        QVERIFY2(writer.reached, writer.process.readAllStandardError().constData());
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left.size(), 1);
        const struct stat leftover = statusOf(QDir(folder).filePath(left.first()));
        QCOMPARE(int(leftover.st_mode & 07777), mode);
        if (shared)
            QCOMPARE(leftover.st_gid, group);
        writer.kill();

        // The next print runs through to its end.
        StoppedWriter next(target, QStringLiteral("named"), QStringLiteral("linked"), "linked", second);
        QVERIFY2(next.reached, next.process.readAllStandardError().constData());
        next.process.closeWriteChannel();
        QVERIFY(next.process.waitForFinished(10000));
        QCOMPARE(next.process.exitCode(), 0);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{kTarget});
        QCOMPARE(readFile(target), kWritten);
        QCOMPARE(statusOf(target).st_uid, second.user);
    }

    // A file of the writers' pattern that a live writer holds stays, and so do
    // files of names alike that no writer made.
    void whatIsNoLeftoverStays()
    {
        writeFile(path(kTarget), kYesterday);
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
