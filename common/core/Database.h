#pragma once

#include "AmbrivoCore.h"
#include "DatabaseErrors.h"
#include "Error.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

struct sqlite3;

namespace amb {

// Names under which the three databases are reached on a session's
// connection. The workstation's own locdata.mdb is the main file: SQLite
// commits a change that spans several files atomically only when the main
// database is a real file.
namespace db {
inline const QString User = QStringLiteral("usr");
inline const QString Data = QStringLiteral("data");
inline const QString Local = QStringLiteral("main");

// The collation every text key and every matched text column declares.
inline constexpr const char *kCollation = "UNOCASE";
// Table each database keeps the hash of the database password in.
inline const QString SecurityTable = QStringLiteral("DbSecurity");
// How long a statement waits for another workstation's write to finish
// before it gives up with DatabaseErrors::busy().
inline constexpr int kBusyTimeoutMs = 15000;
// Work factor of the hash of the installation's database password.
inline constexpr int kPasswordCheckIterations = 20000;
} // namespace db

// A failure of the database, with a message that can be shown to the user.
// One the engine reported carries its Italian message (DatabaseErrors) and
// keeps the engine's own report, shown only where its description is asked for.
class AMB_CORE_EXPORT DbError : public Error
{
public:
    explicit DbError(const QString &message, std::source_location where = std::source_location::current());
    explicit DbError(const EngineError &engine, std::source_location where = std::source_location::current());
    // `message` in place of the engine's, keeping the engine's report.
    DbError(const QString &message, const EngineError &engine,
            std::source_location where = std::source_location::current());
    // Raised in answer to `cause`, which it keeps (see Error).
    DbError(const QString &message, const Error &cause, std::source_location where = std::source_location::current());
    DbError(const QString &message, const EngineError &engine, const Error &cause,
            std::source_location where = std::source_location::current());

    const EngineError &engine() const { return m_engine; }
    // The message, followed by the engine's own text when there is one.
    QString withEngineText() const;
    // The engine's own report, for the log.
    QString detail() const override;

private:
    EngineError m_engine;
};

// The database opened, but with another password than the one it was set up with.
class AMB_CORE_EXPORT WrongPasswordError : public DbError
{
public:
    using DbError::DbError;
};

struct Attachment
{
    QString alias;
    QString path;
};

// Opening and preparing connections. A connection holds the lock file
// "<name>.ldb" beside each database file it has open (see ArchiveLock) from
// its opening until Session::close.
class AMB_CORE_EXPORT Session
{
public:
    // Opens connection `name` with `mainPath` as its main database and attaches
    // the others under their aliases. Each file must exist, really be a
    // database and carry the hash of `password`; otherwise throws DbError and
    // leaves no connection behind.
    static QSqlDatabase open(const QString &name, const QString &mainPath,
                             const QList<Attachment> &others, const QString &password);

    // The usual connection of a workstation: locdata.mdb as main, user.mdb as
    // "usr" and data.mdb as "data".
    static QSqlDatabase openWorkstation(const QString &name, const QString &userPath,
                                       const QString &dataPath, const QString &localPath,
                                       const QString &password);

    // Opens a database file with no password check, creating it when
    // `create` is true (used to build databases).
    static QSqlDatabase openFile(const QString &name, const QString &path, bool create);

    static void close(const QString &name);

    // For a program whose connections work on several threads at once: the
    // SQLite library then keeps no count of the memory it uses, a count
    // every connection updates under one shared lock at each allocation, so
    // that the threads do not queue on it. Takes effect only before the first
    // connection of the process opens; returns whether it did.
    static bool useFromSeveralThreads();

    // Registers the collation, the wait for other workstations and the
    // rollback journal on a connection that is open.
    static void prepare(const QSqlDatabase &database);

    // Tests only: how long a statement waits for another connection's lock
    // (0 puts db::kBusyTimeoutMs back), and a call at each retry of a wait,
    // so that a test can let the holder go at a known point.
    static void setBusyDeadline(int milliseconds);
    static void setBusyHook(std::function<void(int attempt)> hook);

    // Stores the hash of `password` in database `alias` (replacing any), salted
    // with `salt`, or with a random salt when it is empty.
    static void stampPassword(const QSqlDatabase &database, const QString &alias, const QString &password,
                              const QByteArray &salt = QByteArray());
    // Throws DbError unless `alias` carries the hash of `password`.
    static void checkPassword(const QSqlDatabase &database, const QString &alias, const QString &password);
    // The hash of the password `alias` was set up with, as it stores it;
    // throws DbError when it stores none.
    static QString passwordHash(const QSqlDatabase &database, const QString &alias);

    static sqlite3 *handle(const QSqlDatabase &database);
};

// The connect text the programs hand around (";PWD=" and the password).
class AMB_CORE_EXPORT ConnectString
{
public:
    static QString build(const QString &password);
    static QString password(const QString &connect);
};

// One transaction around a change that belongs together. The outermost one
// takes the write lock at once (BEGIN IMMEDIATE), so two workstations queue
// instead of failing half way; one opened inside another is a savepoint and
// belongs to the outer one. Rolls back unless committed.
class AMB_CORE_EXPORT Transaction
{
public:
    explicit Transaction(const QSqlDatabase &database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    bool isNested() const { return !m_savepoint.isEmpty(); }

private:
    void rollback() noexcept;

    QSqlDatabase m_database;
    QString m_savepoint;
    bool m_finished = false;
};

// Short forms for bound-parameter SQL. Every value goes through a `?`; only
// identifiers fixed in the program are pasted into the text. All of them
// throw DbError on failure.
class AMB_CORE_EXPORT Sql
{
public:
    // Runs a statement; the returned query is positioned before its first row.
    static QSqlQuery exec(const QSqlDatabase &database, const QString &sql, const QVariantList &values = {});
    // Runs a change and returns the number of rows it touched.
    static int change(const QSqlDatabase &database, const QString &sql, const QVariantList &values = {});
    // First column of the first row; an invalid QVariant when there is no row.
    static QVariant value(const QSqlDatabase &database, const QString &sql, const QVariantList &values = {});
    // Every row, read to the end.
    static QList<QSqlRecord> records(const QSqlDatabase &database, const QString &sql,
                                     const QVariantList &values = {});
    static bool exists(const QSqlDatabase &database, const QString &sql, const QVariantList &values = {});

    // "alias.Table"
    static QString table(const QString &alias, const QString &name);
    // A table or column name that comes from a caller, checked to be a plain
    // name and quoted; throws DbError for anything else.
    static QString identifier(const QString &name);
    // Any name read from a database file itself (a table's, a column's),
    // quoted for SQL text with its quotes doubled.
    static QString quoted(const QString &name);
    // Whether `table` of database `alias` has the column (letter case ignored).
    static bool hasColumn(const QSqlDatabase &database, const QString &alias, const QString &table,
                          const QString &column);
    // Names of the ordinary tables of database `alias`.
    static QStringList tables(const QSqlDatabase &database, const QString &alias);
};

// One statement prepared once and run many times with new bound values, for
// the writes a loop makes row by row. Throws DbError on failure.
class AMB_CORE_EXPORT PreparedStatement
{
public:
    PreparedStatement(const QSqlDatabase &database, const QString &sql);
    // Runs the statement with `values` bound; the number of rows it changed.
    int run(const QVariantList &values);

private:
    QSqlQuery m_query;
};

} // namespace amb
