#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace amb::invoicing {

// The pieces of SQL text the working copy and the storage build from the
// tables' own column lists (names fixed by the schema, never by a user).
class SqlLists
{
public:
    // The columns of `table` in database `alias`, in table order. Throws DbError.
    static QStringList columns(const QSqlDatabase &database, const QString &alias, const QString &table);
    // The columns quoted and joined: "\"DataReg\", \"NumInt\"". Throws DbError
    // for a name that is not a plain identifier.
    static QString quoted(const QStringList &columns);
    // "?, ?, ?" for `count` values.
    static QString placeholders(qsizetype count);
};

} // namespace amb::invoicing
