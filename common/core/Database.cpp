#include "Database.h"

#include "Amounts.h"
#include "ArchiveLock.h"
#include "EngineFiles.h"
#include "FileHandles.h"
#include "PasswordHash.h"
#include "RowArithmetic.h"
#include "TestHook.h"

#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringView>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace amb {

namespace {

// The lock files a connection holds, by connection name: one for each
// database file it has open, let go when the connection is closed.
class ConnectionLocks
{
public:
    static ConnectionLocks &instance()
    {
        static ConnectionLocks locks;
        return locks;
    }

    void hold(const QString &connection, const QString &databasePath)
    {
        auto lock = std::make_unique<ArchiveLock>(databasePath);
        QMutexLocker locker(&m_mutex);
        m_locks[connection].push_back(std::move(lock));
    }

    void release(const QString &connection)
    {
        std::vector<std::unique_ptr<ArchiveLock>> locks;
        {
            QMutexLocker locker(&m_mutex);
            auto found = m_locks.find(connection);
            if (found == m_locks.end())
                return;
            locks = std::move(found->second);
            m_locks.erase(found);
        }
        // Let go in the reverse order of taking.
        while (!locks.empty())
            locks.pop_back();
    }

    // The connection's name as the map keeps it, for the connection's wait
    // handler: it stays in place until the connection is released.
    const QString *key(const QString &connection)
    {
        QMutexLocker locker(&m_mutex);
        return &m_locks.try_emplace(connection).first->first;
    }

    void noteWaiting(const QString &connection)
    {
        QMutexLocker locker(&m_mutex);
        const auto found = m_locks.find(connection);
        if (found == m_locks.end())
            return;
        for (const auto &lock : found->second)
            lock->noteWaiting();
    }

    bool othersWaiting(const QString &connection)
    {
        QMutexLocker locker(&m_mutex);
        const auto found = m_locks.find(connection);
        if (found == m_locks.end())
            return false;
        return std::any_of(found->second.cbegin(), found->second.cend(),
                           [](const auto &lock) { return lock->othersWaitedSinceLastAsked(); });
    }

private:
    QMutex m_mutex;
    std::map<QString, std::vector<std::unique_ptr<ArchiveLock>>> m_locks;
};

// Unicode-aware comparison without regard to letter case ("à" = "À").
int compareWithoutCase(void *, int length1, const void *text1, int length2, const void *text2)
{
    const QStringView a(static_cast<const char16_t *>(text1), length1 / 2);
    const QStringView b(static_cast<const char16_t *>(text2), length2 / 2);
    return a.compare(b, Qt::CaseInsensitive);
}

// The same order on UTF-8 text, which the databases hold: SQLite then need
// not turn both sides into UTF-16 for every comparison. A common prefix of
// plain ASCII is compared here, letter case folded as Qt folds it; the rest,
// from the first other character on, the Unicode way as above. Keys share
// long prefixes ("Cliente 1..."), so the bytes both sides have alike are
// passed over eight at a time while they are plain ASCII.
int compareUtf8WithoutCase(void *, int length1, const void *text1, int length2, const void *text2)
{
    const auto *a = static_cast<const unsigned char *>(text1);
    const auto *b = static_cast<const unsigned char *>(text2);
    const int common = std::min(length1, length2);
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    int i = 0;
    for (; i + 8 <= common; i += 8) {
        std::uint64_t blockA = 0;
        std::uint64_t blockB = 0;
        std::memcpy(&blockA, a + i, sizeof blockA);
        std::memcpy(&blockB, b + i, sizeof blockB);
        if (blockA != blockB || (blockA & highBits) != 0)
            break;
    }
    for (; i < common; ++i) {
        unsigned char ca = a[i];
        unsigned char cb = b[i];
        if ((ca | cb) & 0x80)
            break;
        if (ca == cb)
            continue;
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb)
            return int(ca) - int(cb);
    }
    if (i == common)
        return length1 == length2 ? 0 : (length1 < length2 ? -1 : 1);
    const QString restA = QString::fromUtf8(reinterpret_cast<const char *>(a + i), length1 - i);
    const QString restB = QString::fromUtf8(reinterpret_cast<const char *>(b + i), length2 - i);
    return QStringView(restA).compare(restB, Qt::CaseInsensitive);
}

std::atomic<int> busyDeadlineMs{db::kBusyTimeoutMs};
TestHook<int> busyHook;

// A random number of microseconds from `shortest` to `longest`.
int randomMicros(int shortest, int longest)
{
    thread_local std::minstd_rand random{std::random_device{}()};
    return std::uniform_int_distribution<int>(shortest, longest)(random);
}

// The pause before a waiter tries again, in microseconds: short and random,
// so that no waiter keeps waking in step with the holder's commits, and
// shorter the longer the waiter has already waited, so that whoever has
// waited longest is the likeliest to get in next.
int pauseMicros(std::chrono::steady_clock::duration waited)
{
    const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
    return randomMicros(50, waitedMs < 20 ? 2000 : waitedMs < 200 ? 1000 : 400);
}

// SQLite calls this while another connection holds the lock a statement
// needs; `attempt` counts the calls for this one wait from 0, `connection`
// is the waiting connection's name. SQLite's own handler sleeps in growing
// steps (up to 100 ms), so that whoever wakes first wins and a waiter may
// lose again and again; this one retries after short random pauses until
// the deadline, then gives up (SQLITE_BUSY, which the caller reports as
// DatabaseErrors::busy()). Each retry is noted in the lock files, so that
// the holder, about to take the lock again, lets the waiters in first.
int waitForOtherWorkstation(void *connection, int attempt)
{
    using Clock = std::chrono::steady_clock;
    thread_local Clock::time_point since;
    const Clock::time_point now = Clock::now();
    if (attempt == 0)
        since = now;
    busyHook.run(attempt);
    if (now - since >= std::chrono::milliseconds(busyDeadlineMs.load()))
        return 0;
    ConnectionLocks::instance().noteWaiting(*static_cast<const QString *>(connection));
    std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(now - since)));
    return 1;
}

// Before a connection takes the write lock: when another program has tried
// to get it since this one last took it, a pause long enough for a waiter's
// next try, so that a program writing again and again does not keep the
// others out.
void letWaitersFirst(const QString &connection)
{
    if (ConnectionLocks::instance().othersWaiting(connection))
        std::this_thread::sleep_for(std::chrono::microseconds(randomMicros(2000, 3000)));
}

QString uriFor(const QString &path, bool create)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(create ? QStringLiteral("mode=rwc") : QStringLiteral("mode=rw"));
    return url.toString(QUrl::FullyEncoded);
}

// The failure raised at the caller's line.
DbError failure(const QSqlError &error, std::source_location where = std::source_location::current())
{
    return DbError(EngineError::of(error), where);
}

void removeConnection(const QString &name)
{
    {
        QSqlDatabase database = QSqlDatabase::database(name, false);
        if (database.isOpen())
            database.close();
    }
    QSqlDatabase::removeDatabase(name);
    ConnectionLocks::instance().release(name);
}

void useRollbackJournal(const QSqlDatabase &database, const QString &alias)
{
    Sql::records(database, QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(alias));
}

// Opening is lazy in SQLite: read the schema so that a damaged or foreign
// file fails now.
void readSchema(const QSqlDatabase &database, const QString &alias, const QString &path)
{
    try {
        Sql::value(database, QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(alias));
    } catch (const DbError &error) {
        throw DbError(QStringLiteral("%1: %2").arg(path, error.message()), error.engine(), error);
    }
}

// An archive and its rollback journal are opened only as files: the engine
// would wait for ever on a pipe in the place of either (a journal it finds,
// it reads), and a folder or a link that leads nowhere is no archive.
// Throws DbError naming what stands there and why.
void requireFiles(const QString &path)
{
    const files::Entry archive = files::entryAt(path);
    if (archive.state == files::Entry::State::Absent)
        throw DbError(QStringLiteral("Archivio non trovato: %1").arg(path));
    if (archive.state == files::Entry::State::Unusable)
        throw DbError(QStringLiteral("%1: %2: al suo posto deve esserci un archivio del programma.").arg(path, archive.reason));
    const QString journal = path + QStringLiteral("-journal");
    if (const files::Entry side = files::entryAt(journal); side.state == files::Entry::State::Unusable) {
        throw DbError(QStringLiteral("%1: %2: al suo posto può esserci solo il giornale dell'archivio %3; toglierlo o "
                                     "rinominarlo, poi riprovare.")
                          .arg(journal, side.reason, path));
    }
}

QSqlDatabase openConnection(const QString &name, const QString &path, bool create)
{
    if (!create)
        requireFiles(path);
    if (QSqlDatabase::contains(name))
        removeConnection(name);
    EngineFiles::watch();
    // The lock file is held before the database is opened and until the
    // connection is closed.
    ConnectionLocks::instance().hold(name, path);
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    database.setDatabaseName(uriFor(path, create));
    if (!database.open()) {
        const EngineError engine = EngineError::of(database.lastError());
        database = QSqlDatabase();
        removeConnection(name);
        throw DbError(QStringLiteral("%1: %2").arg(path, DatabaseErrors::message(engine)), engine);
    }
    try {
        Session::prepare(database);
        readSchema(database, db::Local, path);
        useRollbackJournal(database, db::Local);
    } catch (...) {
        database = QSqlDatabase();
        removeConnection(name);
        throw;
    }
    return database;
}

} // namespace

DbError::DbError(const QString &message, std::source_location where)
    : Error(message, where)
{
}

DbError::DbError(const EngineError &engine, std::source_location where)
    : DbError(DatabaseErrors::message(engine), engine, where)
{
}

DbError::DbError(const QString &message, const EngineError &engine, std::source_location where)
    : Error(message, where)
    , m_engine(engine)
{
}

DbError::DbError(const QString &message, const Error &cause, std::source_location where)
    : Error(message, cause, where)
{
}

DbError::DbError(const QString &message, const EngineError &engine, const Error &cause, std::source_location where)
    : Error(message, cause, where)
    , m_engine(engine)
{
}

QString DbError::detail() const
{
    if (m_engine.text.isEmpty())
        return {};
    return QStringLiteral("%1 (%2)").arg(m_engine.text).arg(m_engine.code);
}

QString DbError::withEngineText() const
{
    if (m_engine.text.isEmpty() || message().contains(m_engine.text))
        return message();
    return message() + QStringLiteral("\n(") + m_engine.text + QLatin1Char(')');
}

sqlite3 *Session::handle(const QSqlDatabase &database)
{
    const QVariant value = database.driver() ? database.driver()->handle() : QVariant();
    if (!value.isValid() || qstrcmp(value.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(value.constData());
}

// amb_round(x, decimals): the suite's rounding (half away from zero on the
// amount's decimal form) in SQL, so that a set-based write rounds as the
// program does. Null gives Null.
void roundFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_double(context, Amounts::round(sqlite3_value_double(arguments[0]), sqlite3_value_int(arguments[1])));
}

// amb_unit_price(quantity, price, taxable): the unit price at which the
// quantity makes the taxable amount (unitPriceFor), for a set-based write
// of rows that keep no discount. A Null taxable keeps the price.
void unitPriceFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const double price = sqlite3_value_double(arguments[1]);
    if (sqlite3_value_type(arguments[2]) == SQLITE_NULL) {
        sqlite3_result_double(context, price);
        return;
    }
    sqlite3_result_double(context, unitPriceFor(sqlite3_value_double(arguments[0]), price,
                                                sqlite3_value_double(arguments[2])));
}

void Session::prepare(const QSqlDatabase &database)
{
    sqlite3 *connection = handle(database);
    if (!connection)
        throw DbError(QStringLiteral("Connessione al database non disponibile"));
    sqlite3_create_collation(connection, db::kCollation, SQLITE_UTF16, nullptr, compareWithoutCase);
    sqlite3_create_collation(connection, db::kCollation, SQLITE_UTF8, nullptr, compareUtf8WithoutCase);
    sqlite3_create_function(connection, "amb_round", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, roundFunction, nullptr,
                            nullptr);
    sqlite3_create_function(connection, "amb_unit_price", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            unitPriceFunction, nullptr, nullptr);
    sqlite3_busy_handler(connection, waitForOtherWorkstation,
                         const_cast<QString *>(ConnectionLocks::instance().key(database.connectionName())));
}

void Session::setBusyDeadline(int milliseconds)
{
    busyDeadlineMs = milliseconds > 0 ? milliseconds : db::kBusyTimeoutMs;
}

void Session::setBusyHook(std::function<void(int attempt)> hook)
{
    busyHook.set(std::move(hook));
}

QSqlDatabase Session::openFile(const QString &name, const QString &path, bool create)
{
    return openConnection(name, path, create);
}

QSqlDatabase Session::open(const QString &name, const QString &mainPath, const QList<Attachment> &others,
                           const QString &password)
{
    QSqlDatabase database = openConnection(name, mainPath, false);
    try {
        checkPassword(database, db::Local, password);
        for (const Attachment &attachment : others) {
            requireFiles(attachment.path);
            ConnectionLocks::instance().hold(name, attachment.path);
            Sql::exec(database, QStringLiteral("ATTACH DATABASE ? AS %1").arg(attachment.alias),
                      {uriFor(attachment.path, false)});
            readSchema(database, attachment.alias, attachment.path);
            useRollbackJournal(database, attachment.alias);
            checkPassword(database, attachment.alias, password);
        }
    } catch (...) {
        database = QSqlDatabase();
        removeConnection(name);
        throw;
    }
    return database;
}

QSqlDatabase Session::openWorkstation(const QString &name, const QString &userPath, const QString &dataPath,
                                      const QString &localPath, const QString &password)
{
    return open(name, localPath, {{db::User, userPath}, {db::Data, dataPath}}, password);
}

bool Session::useFromSeveralThreads()
{
    return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
}

void Session::close(const QString &name)
{
    if (QSqlDatabase::contains(name))
        removeConnection(name);
}

void Session::stampPassword(const QSqlDatabase &database, const QString &alias, const QString &password,
                            const QByteArray &salt)
{
    const QString table = Sql::table(alias, db::SecurityTable);
    Sql::exec(database, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY, Hash TEXT NOT NULL)")
                            .arg(table));
    Sql::exec(database, QStringLiteral("DELETE FROM %1").arg(table));
    // Every connection checks this hash at open, several times a session:
    // it tells a wrong installation password from the right one and guards no
    // user's secret (the password itself is in the installation's settings
    // file), so it keeps a work factor that opens quickly.
    Sql::exec(database, QStringLiteral("INSERT INTO %1 (id, Hash) VALUES (1, ?)").arg(table),
              {salt.isEmpty() ? PasswordHash::make(password, db::kPasswordCheckIterations)
                              : PasswordHash::makeWithSalt(password, salt, db::kPasswordCheckIterations)});
}

QString Session::passwordHash(const QSqlDatabase &database, const QString &alias)
{
    try {
        return Sql::value(database, QStringLiteral("SELECT Hash FROM %1 ORDER BY id")
                                        .arg(Sql::table(alias, db::SecurityTable)))
            .toString();
    } catch (const DbError &) {
        throw DbError(QStringLiteral("Archivio non protetto o non riconosciuto"));
    }
}

void Session::checkPassword(const QSqlDatabase &database, const QString &alias, const QString &password)
{
    if (!PasswordHash::verify(password, passwordHash(database, alias)))
        throw WrongPasswordError(QStringLiteral("Password non valida"));
}

QString ConnectString::build(const QString &password)
{
    return QStringLiteral(";PWD=") + password;
}

QString ConnectString::password(const QString &connect)
{
    const QStringList parts = connect.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part.startsWith(QLatin1String("PWD="), Qt::CaseInsensitive))
            return part.mid(4);
    }
    return {};
}

Transaction::Transaction(const QSqlDatabase &database)
    : m_database(database)
{
    sqlite3 *connection = Session::handle(database);
    const bool insideAnother = connection && sqlite3_get_autocommit(connection) == 0;
    if (insideAnother) {
        m_savepoint = QStringLiteral("sp_") + QUuid::createUuid().toString(QUuid::Id128);
        Sql::exec(database, QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        letWaitersFirst(database.connectionName());
        Sql::exec(database, QStringLiteral("BEGIN IMMEDIATE"));
    }
}

Transaction::~Transaction()
{
    if (!m_finished)
        rollback();
}

void Transaction::commit()
{
    if (m_finished)
        return;
    if (m_savepoint.isEmpty())
        Sql::exec(m_database, QStringLiteral("COMMIT"));
    else
        Sql::exec(m_database, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    m_finished = true;
}

void Transaction::rollback() noexcept
{
    m_finished = true;
    try {
        if (m_savepoint.isEmpty()) {
            Sql::exec(m_database, QStringLiteral("ROLLBACK"));
        } else {
            Sql::exec(m_database, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
            Sql::exec(m_database, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        }
    } catch (...) {
        // A failed rollback leaves SQLite to undo the transaction itself.
    }
}

QSqlQuery Sql::exec(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw failure(query.lastError());
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw failure(query.lastError());
    return query;
}

PreparedStatement::PreparedStatement(const QSqlDatabase &database, const QString &sql)
    : m_query(database)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw failure(m_query.lastError());
}

int PreparedStatement::run(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    if (!m_query.exec())
        throw failure(m_query.lastError());
    const int affected = m_query.numRowsAffected();
    m_query.finish();
    return affected;
}

int Sql::change(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(database, sql, values);
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

QVariant Sql::value(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(database, sql, values);
    QVariant result;
    if (query.next())
        result = query.value(0);
    query.finish();
    return result;
}

QList<QSqlRecord> Sql::records(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(database, sql, values);
    QList<QSqlRecord> rows;
    while (query.next())
        rows.append(query.record());
    if (query.lastError().isValid())
        throw failure(query.lastError());
    query.finish();
    return rows;
}

bool Sql::exists(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    return value(database, sql, values).isValid();
}

QString Sql::table(const QString &alias, const QString &name)
{
    return alias + QLatin1Char('.') + name;
}

QString Sql::identifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw DbError(QStringLiteral("Nome non valido: %1").arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString Sql::quoted(const QString &name)
{
    QString text = name;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool Sql::hasColumn(const QSqlDatabase &database, const QString &alias, const QString &table, const QString &column)
{
    const auto rows = records(database, QStringLiteral("PRAGMA %1.table_info(%2)").arg(alias, identifier(table)));
    for (const QSqlRecord &row : rows) {
        if (row.value(QStringLiteral("name")).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList Sql::tables(const QSqlDatabase &database, const QString &alias)
{
    QStringList names;
    const auto rows = records(database,
                              QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' "
                                             "AND name NOT LIKE 'sqlite_%' ORDER BY name")
                                  .arg(alias));
    for (const QSqlRecord &row : rows)
        names << row.value(0).toString();
    return names;
}

} // namespace amb
