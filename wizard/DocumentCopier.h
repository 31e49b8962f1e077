#pragma once

#include "CopyLists.h"

#include <QSqlDatabase>

namespace amb::wizard {

// Adds records to a document table of data.mdb from the records of another
// that one document key names, column by column as a resolved copy list
// says, in one statement. Runs in the caller's transaction.
class DocumentCopier
{
public:
    explicit DocumentCopier(QSqlDatabase database);

    // The stored document `dataReg` (as the source table holds it) and
    // `numInt` of `sourceTable`: one record added to `targetTable` per
    // record found, in `Riga` order where the list numbers the rows. Every
    // fill must be resolved (CopyLists::resolve). Gives how many were added;
    // throws DbError.
    int copy(const QString &targetTable, const QString &sourceTable, const QVariant &dataReg, qint32 numInt,
             const QList<ColumnFill> &fills) const;

private:
    QSqlDatabase m_database;
};

} // namespace amb::wizard
