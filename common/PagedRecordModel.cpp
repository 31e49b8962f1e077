/*
 * Turns a PagedQuery into SQL and holds the records read so far, in the key's order, as rows of a
 * grid model. setQuery reads the first page, and readPage, readThrough and fetchMore add the next
 * ones. Each page starts after the key of the last record held. m_atEnd stays false only while
 * more rows may follow, and canFetchMore and readPage both go by it. refreshRow reads a single row
 * again and, through a binary search on the key (placeOf), replaces it, removes it or inserts it.
 * This keeps m_records sorted, which every search relies on.
 */
#include "PagedRecordModel.h"

#include "Database.h"

#include <algorithm>

namespace amb {

namespace {

// Only the integer and double types count as numbers; texts, dates and nulls go to the text
// comparison.
bool isNumber(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
           type == QMetaType::ULongLong || type == QMetaType::Double;
}

// The order of two values of a key column as the database orders them:
// numbers by value, texts by their characters.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return a.toString().compare(b.toString());
}

// Compares part by part over the parts both lists have, and the first unequal part decides. (3,
// "B") against (3, "C") gives true. Equal keys give false, as std::lower_bound needs.
bool keyBefore(const QVariantList &a, const QVariantList &b)
{
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
        if (const int order = compareValues(a.at(i), b.at(i)); order != 0)
            return order < 0;
    }
    return false;
}

} // namespace

// --- the query ------------------------------------------------------------------------------------

QString PagedQuery::pageSql(bool after) const
{
    // The values to bind follow the marks in this order: the filter's values, then after a page
    // the last key's values, then the page size for LIMIT.
    return select(after, true);
}

QString PagedQuery::allSql() const
{
    return select(false, false);
}

// With key A, B and filter "X = ?" this gives: SELECT c FROM f WHERE (X = ?) AND (A, B) > (?, ?)
// ORDER BY A, B LIMIT ?. The parentheses around the filter keep an OR inside it from joining the
// key condition.
QString PagedQuery::select(bool after, bool limited) const
{
    QStringList expressions, marks;
    for (const Key &part : key) {
        expressions << part.expression;
        marks << QStringLiteral("?");
    }
    QStringList conditions;
    if (!filter.isEmpty())
        conditions << QLatin1Char('(') + filter + QLatin1Char(')');
    if (after) {
        conditions << QStringLiteral("(%1) > (%2)")
                          .arg(expressions.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, from);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + expressions.join(QStringLiteral(", "));
    return limited ? sql + QStringLiteral(" LIMIT ?") : sql;
}

// The filter stays in the condition, so a row that no longer matches it comes back empty and
// refreshRow drops it.
QString PagedQuery::rowSql() const
{
    QStringList conditions;
    if (!filter.isEmpty())
        conditions << QLatin1Char('(') + filter + QLatin1Char(')');
    for (const Key &part : key)
        conditions << part.expression + QStringLiteral(" = ?");
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
        .arg(columns, from, conditions.join(QStringLiteral(" AND ")));
}

// --- the model ------------------------------------------------------------------------------------

PagedRecordModel::PagedRecordModel(QObject *parent)
    : RecordListModel(parent)
{
}

// m_records is emptied before nextPage so that it reads the first page. On DbError the list stays
// empty with m_atEnd set, so the grid asks for nothing more. The reset is ended before the rethrow
// so that begin and end stay paired.
void PagedRecordModel::setQuery(const QSqlDatabase &database, PagedQuery query)
{
    beginResetModel();
    m_database = database;
    m_query = std::move(query);
    m_hasQuery = true;
    m_atEnd = false;
    m_records.clear();
    try {
        m_records = nextPage();
    } catch (const DbError &) {
        m_atEnd = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

void PagedRecordModel::clear()
{
    beginResetModel();
    m_hasQuery = false;
    m_atEnd = true;
    m_records.clear();
    endResetModel();
}

// With a page size of 100 it asks for 101 rows. 101 rows mean more follow, and the extra row is
// dropped; it comes again as the first row of the next page, which starts after the 100th key. It
// leaves m_records untouched, and the caller stores the page.
QList<QSqlRecord> PagedRecordModel::nextPage()
{
    QVariantList values = m_query.values;
    const bool after = !m_records.isEmpty();
    if (after)
        values += keyOf(m_records.last());
    // One row more than a page says whether another page follows.
    values << m_pageSize + 1;
    QList<QSqlRecord> page = Sql::records(m_database, m_query.pageSql(after), values);
    m_atEnd = page.size() <= m_pageSize;
    if (!m_atEnd)
        page.removeLast();
    return page;
}

// A throw from nextPage comes before m_atEnd changes, so the state stays as it was.
bool PagedRecordModel::readPage()
{
    if (!m_hasQuery || m_atEnd)
        return false;
    const QList<QSqlRecord> page = nextPage();
    if (page.isEmpty())
        return false;
    const int first = int(m_records.size());
    beginInsertRows(QModelIndex(), first, first + int(page.size()) - 1);
    m_records += page;
    endInsertRows();
    return true;
}

// Example: with page size 100 and 120 rows held, row 250 reads pages until 320 rows are held, or
// fewer if the list ends first.
void PagedRecordModel::readThrough(int row)
{
    while (row >= m_records.size() && readPage()) {
    }
}

int PagedRecordModel::readTo(int row)
{
    readThrough(row);
    // Clamps into the rows held: with 120 rows and the end reached, 500 gives 119 and -5 gives 0.
    return m_records.isEmpty() ? -1 : qBound(0, row, int(m_records.size()) - 1);
}

bool PagedRecordModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_hasQuery && !m_atEnd;
}

void PagedRecordModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    try {
        readPage();
    } catch (const DbError &error) {
        // The grid asked while drawing: the list stops where it is and the
        // failure is told to whoever shows it.
        m_atEnd = true;
        Q_EMIT readFailed(error.shown());
    }
}

QVariantList PagedRecordModel::keyOf(const QSqlRecord &record) const
{
    QVariantList values;
    for (const PagedQuery::Key &part : m_query.key)
        values << record.value(part.field);
    return values;
}

// std::lower_bound needs m_records sorted by keyBefore. Pages come in key order and refreshRow
// inserts at this place, so the order is kept. The answer is the first record not before the key,
// or size() when none is.
int PagedRecordModel::placeOf(const QVariantList &key) const
{
    const auto place = std::lower_bound(m_records.cbegin(), m_records.cend(), key,
                                        [this](const QSqlRecord &record, const QVariantList &wanted) {
                                            return keyBefore(keyOf(record), wanted);
                                        });
    return int(place - m_records.cbegin());
}

int PagedRecordModel::rowOf(const QVariantList &key) const
{
    const int place = placeOf(key);
    // The record found is not before the key and the key is not before the record, so the two keys
    // are equal part by part.
    if (place < m_records.size() && !keyBefore(key, keyOf(m_records.at(place))))
        return place;
    return -1;
}

// Answers -1 at once when there is no query or the key has the wrong number of parts. Otherwise
// there are three cases: the row is gone (removed if held), it is held (replaced in place), or it
// is new (inserted at its key's place).
int PagedRecordModel::refreshRow(const QVariantList &key)
{
    if (!m_hasQuery || key.size() != m_query.key.size())
        return -1;
    const QList<QSqlRecord> found = Sql::records(m_database, m_query.rowSql(), m_query.values + key);
    const int shown = rowOf(key);
    if (found.isEmpty()) {
        if (shown >= 0) {
            beginRemoveRows(QModelIndex(), shown, shown);
            m_records.removeAt(shown);
            endRemoveRows();
        }
        return -1;
    }
    if (shown >= 0) {
        m_records[shown] = found.first();
        // qMax keeps the last column at 0 when the model has no columns.
        Q_EMIT dataChanged(index(shown, 0), index(shown, qMax(0, columnCount() - 1)));
        return shown;
    }
    // A row after the last one read comes with its page.
    const int place = placeOf(key);
    if (place == m_records.size() && !m_atEnd)
        return -1;
    beginInsertRows(QModelIndex(), place, place);
    m_records.insert(place, found.first());
    endInsertRows();
    return place;
}

} // namespace amb
