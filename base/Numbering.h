#pragma once

#include "IBase.h"

#include <QSqlDatabase>

namespace amb::base {

// The numbering registry (data.Numeratori): the last number of each register
// (documents of a kind, or movements of a warehouse causal) in each fiscal year.
class Numbering
{
public:
    explicit Numbering(QSqlDatabase database);

    // The next number of the register. With commit the number is taken: the
    // registry is written in the caller's transaction when there is one (so a
    // rollback gives the number back), else in one of its own. A register
    // without a row gets one. Never a number the register's table already
    // holds for the year. Throws DbError.
    qint32 next(const NumberRequest &request);

    // What a new registry row is called, by type number.
    static QString registerDescription(int typeNumber);

    // The query for the highest number the register's table holds for the
    // year (empty for a register without a table). Throws DbError for a
    // table name that is not a plain name.
    struct Query
    {
        QString sql;
        QVariantList values;
    };
    static Query highestStoredQuery(const NumberRequest &request);

private:
    qint64 lastNumber(const NumberRequest &request, bool *hasRow) const;
    qint64 highestStored(const NumberRequest &request) const;

    QSqlDatabase m_database;
};

} // namespace amb::base
