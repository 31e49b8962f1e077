#include "IntegrityCheck.h"

#include "Database.h"

#include <QDir>
#include <QMutex>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace amb::maint {

namespace {

// Two: the largest table on one thread, the others on the second. A third
// finishes no sooner, and every further connection at work at once slows
// the others down.
constexpr int kMostThreads = 2;

QString connectionName()
{
    return QStringLiteral("torvane-integrity-") + QUuid::createUuid().toString(QUuid::Id128);
}

// The tables of the database, the largest first (by their highest rowid), so
// the longest checks start at once; the schema itself comes last.
QStringList tablesLargestFirst(const QSqlDatabase &database)
{
    QList<QPair<qint64, QString>> sized;
    const auto rows = Sql::records(database, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table'"));
    for (const QSqlRecord &row : rows) {
        const QString table = row.value(0).toString();
        qint64 size = 0;
        try {
            size = Sql::value(database, QStringLiteral("SELECT max(rowid) FROM main.%1").arg(Sql::quoted(table))).toLongLong();
        } catch (const DbError &) {
            // A table without rowid: its size is not known.
        }
        sized.append({size, table});
    }
    std::stable_sort(sized.begin(), sized.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList tables;
    for (const auto &table : std::as_const(sized))
        tables << table.second;
    tables << QStringLiteral("sqlite_master");
    return tables;
}

} // namespace

struct IntegrityCheck::Run
{
    QString path;
    QStringList statements;
    std::atomic<int> next{0};
    QMutex mutex;
    QStringList findings;
    QString failure;
    std::vector<std::thread> threads;
    bool joined = false;

    void work()
    {
        const QString connection = connectionName();
        try {
            // The caller checked the password on the connection the tables
            // were listed on.
            QSqlDatabase database = Session::openFile(connection, path, false);
            for (int index = next++; index < statements.size(); index = next++) {
                const auto rows = Sql::records(database, statements.at(index));
                QMutexLocker locker(&mutex);
                for (const QSqlRecord &row : rows) {
                    const QString text = row.value(0).toString();
                    if (text != QLatin1String("ok"))
                        findings << text;
                }
            }
        } catch (const DbError &error) {
            QMutexLocker locker(&mutex);
            if (failure.isEmpty())
                failure = error.shown();
        }
        Session::close(connection);
    }

    void join()
    {
        if (joined)
            return;
        for (std::thread &thread : threads)
            thread.join();
        joined = true;
    }
};

IntegrityCheck::IntegrityCheck(const QSqlDatabase &opened, const QString &path, Depth depth)
    : m_run(std::make_unique<Run>())
{
    m_run->path = path;
    if (depth == Depth::Quick) {
        // Over the whole file at once: only then are the pages counted.
        m_run->statements << QStringLiteral("PRAGMA main.quick_check");
    } else {
        for (const QString &table : tablesLargestFirst(opened))
            m_run->statements << QStringLiteral("PRAGMA main.integrity_check(%1)").arg(Sql::quoted(table));
    }
    const int count = std::clamp(QThread::idealThreadCount() - 1, 1, kMostThreads);
    for (int i = 0; i < std::min<int>(count, int(m_run->statements.size())); ++i)
        m_run->threads.emplace_back([run = m_run.get()] { run->work(); });
}

IntegrityCheck::~IntegrityCheck()
{
    m_run->join();
}

QStringList IntegrityCheck::findings()
{
    m_run->join();
    if (!m_run->failure.isEmpty())
        throw DbError(m_run->failure);
    return m_run->findings;
}

void IntegrityCheck::requireSound()
{
    const QStringList found = findings();
    if (!found.isEmpty()) {
        throw DbError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_run->path),
                                                   found.mid(0, 5).join(QLatin1Char('\n'))));
    }
}

void IntegrityCheck::require(const QString &path, const QString &password)
{
    const QString connection = connectionName();
    std::optional<IntegrityCheck> check;
    try {
        QSqlDatabase database = Session::open(connection, path, {}, password);
        check.emplace(database, path);
    } catch (...) {
        Session::close(connection);
        throw;
    }
    Session::close(connection);
    check->requireSound();
}

} // namespace amb::maint
