#pragma once

#include "PagedRecordModel.h"
#include "WizardKinds.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>

namespace amb::wizard {

// The stored documents of one source kind registered in a period, both days
// included, by registration date and then internal number; each record has
// the kind's search columns (SourceKind::searchColumns), the customer's code
// and name empty where the customer no longer exists.
class SourceSearch
{
public:
    explicit SourceSearch(QSqlDatabase database);

    // The documents as pages for a paged list, in the header's key order.
    PagedQuery query(const SourceKind &kind, const QDate &from, const QDate &to) const;
    // Read to the end; throws DbError.
    QList<QSqlRecord> run(const SourceKind &kind, const QDate &from, const QDate &to) const;

    // How the list shows a value of `column`: dates day first; an amount
    // in the program's locale, lire without decimals and euro with two,
    // whatever the archive holds it as (a real, a whole number, number
    // text written elsewhere), so that a figure reads the same in every
    // session; anything else as it is.
    static QString cellText(const QString &column, const QVariant &value);

private:
    QSqlDatabase m_database;
};

} // namespace amb::wizard
