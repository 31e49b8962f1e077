#pragma once

#include "KindProfile.h"
#include "PagedRecordModel.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <optional>

namespace amb::invoicing {

// What the search page asks for, as its boxes hold it.
struct SearchCriteria
{
    QString from;      // masked date "dd/MM/yyyy"
    QString to;
    QString partyCode; // "" = every counterparty
    QString partyName; // the name the code was decoded into ("" = no match)
};

// The first wrong criterion, if any.
struct SearchCheck
{
    enum class Field { None, From, To, PartyCode };
    Field field = Field::None;
    QString message;
    bool ok() const { return field == Field::None; }
};

// The search of the stored documents of one kind (search page): a period of
// registration dates and, optionally, one counterparty by code. Every value
// is bound.
class DocumentSearch
{
public:
    DocumentSearch(QSqlDatabase database, const KindProfile &profile);

    static SearchCheck validate(const SearchCriteria &criteria, const KindProfile &profile);

    // The default period: the first of the current month to 31/12.
    static QString defaultFrom(const QDate &today);
    static QString defaultTo(const QDate &today);

    // The documents that match valid criteria, by date then internal number
    // (the header's key), as pages for a paged list; each record has
    // DataReg, NumInt, Numero, idCausaleDoc, Codice, Denominazione and the
    // two totals of the kind. Every value is bound.
    PagedQuery query(const SearchCriteria &criteria) const;
    // Every document of the query at once. Throws DbError.
    QList<QSqlRecord> run(const SearchCriteria &criteria) const;

    struct Party
    {
        qint64 id = 0;
        QString code;
        QString name;
    };
    // The counterparty of the kind with this code; none when no row matches.
    // Throws DbError.
    std::optional<Party> partyByCode(const QString &code) const;

private:
    QSqlDatabase m_database;
    const KindProfile &m_profile;
};

} // namespace amb::invoicing
