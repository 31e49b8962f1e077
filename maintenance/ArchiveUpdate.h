#pragma once

#include "Database.h"

#include <QDate>
#include <QString>
#include <optional>

namespace amb::maint {

class MaintenanceView;

// The update of one archive failed; the archive and its update copy are as
// they were. `table` names the table being carried over, if any.
class UpdateError : public DbError
{
public:
    UpdateError(const QString &table, const QString &message,
                std::source_location where = std::source_location::current());
    // Raised in answer to `cause`, which it keeps (see Error).
    UpdateError(const QString &table, const QString &message, const Error &cause,
                std::source_location where = std::source_location::current());
    QString table() const { return m_table; }

private:
    QString m_table;
};

// Carries the rows of an archive into the empty archive of a new edition
// (its update copy) and puts the result in the archive's place.
//
// The work is done on a copy of the update copy, in one transaction: every
// table of the archive (but the edition and the password tables) is carried
// column by column; a row whose key the new edition already ships replaces
// the shipped one. An archive with a table or a column that the new edition
// lacks is not updated at all: its data would have nowhere to go. The
// result is checked, synced and renamed over the archive, and only then is
// the update copy removed. Whatever fails, the archive and the update copy
// stay as they were, so a second run starts from the same files. An archive
// without an edition is older than every edition, and is updated.
class ArchiveUpdate
{
public:
    enum class Result { Updated, OlderEdition };

    ArchiveUpdate(const QString &archivePath, const QString &updateCopyPath, const QString &password,
                  MaintenanceView *view);

    // Throws UpdateError.
    Result run();

private:
    // What a database without an edition means: the new edition must have
    // one; an archive without one is older than every edition.
    enum class Absence { Refused, OlderThanAny };
    // Throws UpdateError for an edition that does not read, and for none
    // where that is refused.
    std::optional<QDate> readEdition(const QSqlDatabase &database, const QString &alias, const QString &path,
                                     Absence absence) const;
    void requireRoomForEveryColumn(const QSqlDatabase &database, const QStringList &tables);
    void carryTables(const QSqlDatabase &database);

    QString m_archive;
    QString m_copy;
    QString m_password;
    MaintenanceView *m_view;
};

} // namespace amb::maint
