#include "ArchiveEdition.h"

#include "FileHandles.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace amb {

namespace {

// Closes the connection on every way out.
struct Connection
{
    sqlite3 *handle = nullptr;
    ~Connection() { sqlite3_close_v2(handle); }
};

struct Statement
{
    sqlite3_stmt *handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// The engine's own layer over the system's files, the one EngineFiles puts
// itself on.
constexpr const char *kSystemFiles = "unix";

// A journal that SQLite would play back when the database is next opened
// for writing: until then the database may hold half a transaction.
bool hasJournalToPlayBack(const QString &path)
{
    QFile journal(path + QStringLiteral("-journal"));
    files::Entry entry;
    if (files::openRegularToRead(journal, &entry))
        return journal.read(1) != QByteArray(1, '\0');
    return entry.state != files::Entry::State::Absent;
}

// Whether the engine could open the database `path` and its journal without
// waiting: each is a file or, the journal, nothing. A pipe in the place of
// either would hold the reading for ever (the engine reads a journal it
// finds), so it is never opened.
bool openableAsFiles(const QString &path)
{
    return files::entryAt(path).state == files::Entry::State::There
        && files::entryAt(path + QStringLiteral("-journal")).state != files::Entry::State::Unusable;
}

} // namespace

ArchiveEdition::Reading ArchiveEdition::ofFirstField(const std::optional<QString> &field)
{
    const QString trimmed = field.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return {State::None, {}};
    QDate date = QDate::fromString(trimmed.left(10), Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(trimmed, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return {};
    return {State::Dated, date};
}

ArchiveEdition::Reading ArchiveEdition::examine(const QString &path, Journal journal)
{
    const Reading unreadable;
    if (!openableAsFiles(path) || (journal == Journal::LeftAlone && hasJournalToPlayBack(path)))
        return unreadable;
    // SQLite plays a hot journal back at the first read of a connection that
    // may write.
    const int mode = journal == Journal::PlayedBack ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    // On the system's files, not through EngineFiles, whether a session put
    // that layer in place already or not: this connection makes no temporary
    // file and tells no failure of the engine (each reads as unreadable), so
    // a step of it that the system refused must leave no note on the thread
    // for a later failure to be put down to.
    Connection connection;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &connection.handle, mode, kSystemFiles) != SQLITE_OK)
        return unreadable;
    sqlite3_busy_timeout(connection.handle, 2000);
    // The schema reads first: a file that is no database fails here, one
    // without the table answers none.
    const QByteArray tableName = table().toUtf8();
    {
        Statement tables;
        if (sqlite3_prepare_v2(connection.handle,
                               "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                               -1, &tables.handle, nullptr)
                != SQLITE_OK
            || sqlite3_bind_text(tables.handle, 1, tableName.constData(), int(tableName.size()), SQLITE_TRANSIENT) != SQLITE_OK
            || sqlite3_step(tables.handle) != SQLITE_ROW)
            return unreadable;
        if (sqlite3_column_int(tables.handle, 0) == 0)
            return ofFirstField(std::nullopt);
    }
    Statement statement;
    const QByteArray firstRow = "SELECT * FROM \"" + tableName + "\" LIMIT 1";
    if (sqlite3_prepare_v2(connection.handle, firstRow.constData(), -1, &statement.handle, nullptr) != SQLITE_OK)
        return unreadable;
    const int step = sqlite3_step(statement.handle);
    if (step == SQLITE_DONE)
        return ofFirstField(std::nullopt);
    if (step != SQLITE_ROW)
        return unreadable;
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement.handle, 0));
    return ofFirstField(QString::fromUtf8(text ? text : ""));
}

std::optional<QDate> ArchiveEdition::read(const QString &path, Journal journal)
{
    const Reading reading = examine(path, journal);
    if (reading.state != State::Dated)
        return std::nullopt;
    return reading.date;
}

} // namespace amb
