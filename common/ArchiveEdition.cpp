/*
 * Reads an archive's edition date, opening the SQLite file read-only and refusing it while a
 * rollback journal awaits playback. Connection and Statement release their SQLite handles on every
 * return. parse tries the text as ISO first, then as dd/MM/yyyy.
 */
#include "ArchiveEdition.h"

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

// A journal that SQLite would play back when the database is next opened
// for writing: until then the database may hold half a transaction.
bool hasJournalToPlayBack(const QString &path)
{
    QFile journal(path + QStringLiteral("-journal"));
    if (!journal.exists())
        return false;
    // The journal counts as pending unless a first byte reads as zero; a journal that will not
    // open counts as pending too.
    return !journal.open(QIODevice::ReadOnly) || journal.read(1) != QByteArray(1, '\0');
}

} // namespace

QDate ArchiveEdition::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Only the first ten characters, the length of yyyy-MM-dd, are taken, so a time after the date
    // is ignored.
    QDate date = QDate::fromString(trimmed.left(10), Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(trimmed, QStringLiteral("dd/MM/yyyy"));
    return date;
}

std::optional<QDate> ArchiveEdition::read(const QString &path)
{
    if (!QFileInfo(path).isFile() || hasJournalToPlayBack(path))
        return std::nullopt;
    Connection connection;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &connection.handle, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        return std::nullopt;
    // Waits up to two seconds on a locked database before the step reports it busy.
    sqlite3_busy_timeout(connection.handle, 2000);
    Statement statement;
    if (sqlite3_prepare_v2(connection.handle, "SELECT * FROM Versione LIMIT 1", -1, &statement.handle, nullptr) != SQLITE_OK
        || sqlite3_step(statement.handle) != SQLITE_ROW)
        return std::nullopt;
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement.handle, 0));
    const QDate date = parse(QString::fromUtf8(text ? text : ""));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace amb
