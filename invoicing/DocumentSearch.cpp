/*
 * Turns the search page's criteria into a paged query over the kind's stored headers, joined with
 * the counterparty registry, and looks up a counterparty by code. validate checks the period first
 * and then whether a given party code was decoded into a name; query assumes criteria that passed
 * it. The profile is held by reference and must outlive the search object.
 */
#include "DocumentSearch.h"

#include "Database.h"
#include "Dates.h"
#include "SearchPeriod.h"

namespace amb::invoicing {

DocumentSearch::DocumentSearch(QSqlDatabase database, const KindProfile &profile)
    : m_database(std::move(database))
    , m_profile(profile)
{
}

// A party code without a decoded name means the code matched no counterparty, and the kind's own
// message goes to the code box. An empty code passes.
SearchCheck DocumentSearch::validate(const SearchCriteria &criteria, const KindProfile &profile)
{
    const SearchPeriod::Check period = SearchPeriod::check(criteria.from, criteria.to);
    if (!period.ok())
        return {period.field == SearchPeriod::Field::From ? SearchCheck::Field::From : SearchCheck::Field::To,
                period.message};
    if (!criteria.partyCode.isEmpty() && criteria.partyName.isEmpty())
        return {SearchCheck::Field::PartyCode, profile.searchError};
    return {};
}

QString DocumentSearch::defaultFrom(const QDate &today)
{
    return SearchPeriod::defaultFrom(today);
}

QString DocumentSearch::defaultTo(const QDate &today)
{
    return SearchPeriod::defaultTo(today);
}

PagedQuery DocumentSearch::query(const SearchCriteria &criteria) const
{
    const KindProfile &p = m_profile;
    PagedQuery query;
    // Only the profile's column and table names are spliced into the SQL, through Sql::identifier
    // and Sql::table; the party code is bound as a parameter.
    query.columns = QStringLiteral("T.DataReg, T.NumInt, T.Numero, T.idCausaleDoc, P.Codice, P.Denominazione, T.%1, T.%2")
                        .arg(Sql::identifier(p.searchLireTotal), Sql::identifier(p.searchEuroTotal));
    query.from = QStringLiteral("%1 AS T LEFT JOIN %2 AS P ON T.%3 = P.id")
                     .arg(Sql::table(db::Data, p.headerTable), Sql::table(db::Data, p.partyRegistry),
                          Sql::identifier(p.partyKeyField));
    if (!criteria.partyCode.isEmpty()) {
        query.filter = QStringLiteral("P.Codice = ?");
        query.values << criteria.partyCode;
    }
    // The header's key: one document a row, in date and number order; the
    // period is the range of its date.
    query.key = {{QStringLiteral("T.DataReg"), QStringLiteral("DataReg")},
                 {QStringLiteral("T.NumInt"), QStringLiteral("NumInt")}};
    // The period boxes are trimmed and read from display form before they become the range over
    // the key.
    query.range = SearchPeriod::keyRange(Dates::fromDisplay(criteria.from.trimmed()),
                                         Dates::fromDisplay(criteria.to.trimmed()));
    return query;
}

QList<QSqlRecord> DocumentSearch::run(const SearchCriteria &criteria) const
{
    const PagedQuery::Statement all = query(criteria).all();
    return Sql::records(m_database, all.sql, all.values);
}

std::optional<DocumentSearch::Party> DocumentSearch::partyByCode(const QString &code) const
{
    const auto rows = Sql::records(m_database,
                                   QStringLiteral("SELECT id, Codice, Denominazione FROM %1 WHERE Codice = ? LIMIT 1")
                                       .arg(Sql::table(db::Data, m_profile.partyRegistry)),
                                   {code});
    // No matching row gives no party; if codes repeat, LIMIT 1 takes whichever row comes first.
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord &row = rows.first();
    return Party{row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString()};
}

} // namespace amb::invoicing
