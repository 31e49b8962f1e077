#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

namespace amb::maint {

// SQLite's integrity check of one database (everything it checks, each
// index against its table included) on threads of its own, each with its
// own connection, while the caller goes on with other work on the same
// file. It goes table by table (each with its indexes) on a few threads, so
// that a large archive is checked in the time of its largest table.
class IntegrityCheck
{
public:
    // Lists the tables of `path` on `opened`, a connection the caller opened
    // on that file with its password checked, and starts the check on
    // connections of its own. Throws DbError when the tables cannot be read.
    IntegrityCheck(const QSqlDatabase &opened, const QString &path);
    // Waits for the check to end.
    ~IntegrityCheck();
    IntegrityCheck(const IntegrityCheck &) = delete;
    IntegrityCheck &operator=(const IntegrityCheck &) = delete;

    // Waits for the end and gives what the check found wrong (nothing for a
    // sound database). Throws DbError when a table could not be checked.
    QStringList findings();
    // Waits for the end; throws DbError naming the database and what was
    // found unless it is sound.
    void requireSound();

    // Opens the database with the password and checks it; throws DbError
    // unless it is sound.
    static void require(const QString &path, const QString &password);

private:
    struct Run;
    std::unique_ptr<Run> m_run;
};

} // namespace amb::maint
