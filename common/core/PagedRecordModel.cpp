/*
 * Reads a database list in pages ordered by a key and keeps the stretch read so far as a grid
 * model. PagedQuery builds each page's statement with keyset bounds, so every page seeks from the
 * edge of the rows held and never uses an offset. The model fetches pages through readRows,
 * appends them after or prepends them before the rows held, and tracks m_atStart and m_atEnd to
 * know whether more rows lie beyond either end. Single rows are located by binary search over the
 * held records, which stay sorted in key order.
 */
#include "PagedRecordModel.h"

#include "Database.h"

#include <algorithm>

namespace amb {

namespace {

// Only these integer and double types count as numbers; any other type, such as text, is compared
// through its string form.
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
    // When just one side is a number both are compared as text, so 10 against "9" orders 10 first
    // because '1' precedes '9'.
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return a.toString().compare(b.toString());
}

// Key lists compare part by part; when every shared part ties, or the lists differ in length past
// their shared parts, neither comes before the other.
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

namespace {

QString joined(const QStringList &parts)
{
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Bound values are appended in the same order as their ? marks appear: the filter's values, then
// the lower end, the upper end, the equal key, and finally the limit that page() adds. With key
// (T.A, T.B), paging After edge (5, 7) gives "(T.A, T.B) > (?, ?)" bound to 5 and 7.
PagedQuery::Statement PagedQuery::select(Page page, const QVariantList &edge, const QVariantList &equalKey) const
{
    QStringList expressions, marks;
    for (const Key &part : key) {
        expressions << part.expression;
        marks << QStringLiteral("?");
    }
    // The range bounds only the first key expression, while the edge and equal-key conditions
    // compare the whole key as a row value.
    const QString first = key.value(0).expression;
    const QString keyValues = QStringLiteral("(%1)").arg(joined(expressions));
    Statement statement;
    QStringList conditions;
    if (!filter.isEmpty()) {
        conditions << QLatin1Char('(') + filter + QLatin1Char(')');
        statement.values += values;
    }
    // The lower end: the key read last when paging on, which lies within the
    // range, else the range's start.
    if (page == Page::After) {
        conditions << QStringLiteral("%1 > (%2)").arg(keyValues, joined(marks));
        statement.values += edge;
    } else if (!range.lowest.isNull()) {
        conditions << first + QStringLiteral(" >= ?");
        statement.values << range.lowest;
    }
    // The upper end: the key read first when paging back, else the range's end.
    if (page == Page::Before) {
        conditions << QStringLiteral("%1 < (%2)").arg(keyValues, joined(marks));
        statement.values += edge;
    } else if (!range.beyond.isNull()) {
        conditions << first + QStringLiteral(" < ?");
        statement.values << range.beyond;
    }
    if (!equalKey.isEmpty()) {
        conditions << QStringLiteral("%1 = (%2)").arg(keyValues, joined(marks));
        statement.values += equalKey;
    }
    statement.sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, from);
    if (!conditions.isEmpty())
        statement.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // Last and Before read downward from the upper end, so that LIMIT keeps the rows nearest that
    // end; readRows flips them back into ascending order.
    if (page == Page::Last || page == Page::Before) {
        for (QString &expression : expressions)
            expression += QStringLiteral(" DESC");
    }
    statement.sql += QStringLiteral(" ORDER BY ") + joined(expressions);
    return statement;
}

PagedQuery::Statement PagedQuery::page(Page page, const QVariantList &edge, int limit) const
{
    Statement statement = select(page, edge, {});
    statement.sql += QStringLiteral(" LIMIT ?");
    statement.values << limit;
    return statement;
}

PagedQuery::Statement PagedQuery::all() const
{
    return select(Page::First, {}, {});
}

PagedQuery::Statement PagedQuery::row(const QVariantList &keyValues) const
{
    Statement statement = select(Page::First, {}, keyValues);
    statement.sql += QStringLiteral(" LIMIT 1");
    return statement;
}

// --- the model ------------------------------------------------------------------------------------

PagedRecordModel::PagedRecordModel(QObject *parent)
    : RecordListModel(parent)
{
}

void PagedRecordModel::setQuery(const QSqlDatabase &database, PagedQuery query)
{
    m_database = database;
    m_query = std::move(query);
    m_hasQuery = true;
    showPage(PagedQuery::Page::First);
}

void PagedRecordModel::clear()
{
    beginResetModel();
    m_hasQuery = false;
    m_atStart = true;
    m_atEnd = true;
    m_records.clear();
    endResetModel();
}

// Asking for m_pageSize + 1 rows shows whether more exist: with a page size of 100, 101 rows back
// means more is true and the extra row is dropped, while 100 or fewer means this page reaches the
// list's end.
QList<QSqlRecord> PagedRecordModel::readRows(PagedQuery::Page page, const QVariantList &edge, bool &more)
{
    // One row more than a page says whether another page follows.
    const PagedQuery::Statement statement = m_query.page(page, edge, m_pageSize + 1);
    QList<QSqlRecord> rows = Sql::records(m_database, statement.sql, statement.values);
    more = rows.size() > m_pageSize;
    if (more)
        rows.removeLast();
    if (page == PagedQuery::Page::Last || page == PagedQuery::Page::Before)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// A First page leaves m_atStart true and sets m_atEnd from the extra row; a Last page leaves
// m_atEnd true and sets m_atStart instead. On DbError the reset is closed with the list empty and
// both flags true, then the error is rethrown.
void PagedRecordModel::showPage(PagedQuery::Page page)
{
    // Nothing more to fetch while the list is set again: a grid asks as it hears of the reset.
    m_atStart = m_atEnd = true;
    beginResetModel();
    m_records.clear();
    try {
        bool more = false;
        m_records = readRows(page, {}, more);
        if (page == PagedQuery::Page::Last)
            m_atStart = !more;
        else
            m_atEnd = !more;
    } catch (const DbError &) {
        endResetModel();
        throw;
    }
    endResetModel();
}

bool PagedRecordModel::readPage()
{
    // The held rows are empty here once removals have emptied them, or after clear.
    if (!m_hasQuery || m_atEnd)
        return false;
    if (m_records.isEmpty()) {
        // Every row held has left the list: it starts again from its first page.
        showPage(PagedQuery::Page::First);
        return !m_records.isEmpty();
    }
    bool more = false;
    const QList<QSqlRecord> page = readRows(PagedQuery::Page::After, keyOf(m_records.last()), more);
    // m_atEnd is updated before the empty check, so an empty answer still marks the end.
    m_atEnd = !more;
    if (page.isEmpty())
        return false;
    const int first = int(m_records.size());
    beginInsertRows(QModelIndex(), first, first + int(page.size()) - 1);
    m_records += page;
    endInsertRows();
    return true;
}

// When the held rows are empty the first page is shown, but 0 is answered, so callers looping on
// the count stop there.
int PagedRecordModel::readPageBefore()
{
    if (!canFetchBefore())
        return 0;
    if (m_records.isEmpty()) {
        showPage(PagedQuery::Page::First);
        return 0;
    }
    bool more = false;
    const QList<QSqlRecord> page = readRows(PagedQuery::Page::Before, keyOf(m_records.first()), more);
    m_atStart = !more;
    if (page.isEmpty())
        return 0;
    const int count = int(page.size());
    beginInsertRows(QModelIndex(), 0, count - 1);
    // Prepended in place: the rows held are moved, never copied one by one,
    // so that a page costs the same however many rows are held.
    for (auto row = page.crbegin(); row != page.crend(); ++row)
        m_records.prepend(*row);
    endInsertRows();
    // Emitted after the insertion is finished, so listeners see the rows already shifted down by
    // count.
    Q_EMIT rowsReadBefore(count);
    return count;
}

void PagedRecordModel::readFirst()
{
    if (m_hasQuery && !m_atStart)
        showPage(PagedQuery::Page::First);
}

void PagedRecordModel::readLast()
{
    if (m_hasQuery && !m_atEnd)
        showPage(PagedQuery::Page::Last);
}

void PagedRecordModel::readThrough(int row)
{
    // Stops once row is within the held rows or readPage reports no further page.
    while (row >= m_records.size() && readPage()) {
    }
}

int PagedRecordModel::readTo(int row)
{
    // Each page read before shifts every held index down by its size: row -5 with 100 rows
    // arriving becomes 95.
    while (row < 0) {
        const int added = readPageBefore();
        if (added == 0)
            break;
        row += added;
    }
    readThrough(row);
    // If the list ends before row, the answer is clamped to the last row held.
    return m_records.isEmpty() ? -1 : qBound(0, row, int(m_records.size()) - 1);
}

void PagedRecordModel::readAll()
{
    // Reads backward to the list's start first, then forward to its end.
    while (readPageBefore() > 0) {
    }
    while (readPage()) {
    }
}

bool PagedRecordModel::canFetchMore(const QModelIndex &parent) const
{
    // Only the top level has rows; child indexes never fetch.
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

int PagedRecordModel::fetchBefore()
{
    try {
        return readPageBefore();
    } catch (const DbError &error) {
        // Marking the start likewise stops further reads before the held rows after a failure.
        m_atStart = true;
        Q_EMIT readFailed(error.shown());
        return 0;
    }
}

QVariantList PagedRecordModel::keyOf(const QSqlRecord &record) const
{
    QVariantList values;
    // The values follow the key's order, read by record field name rather than by query
    // expression.
    for (const PagedQuery::Key &part : m_query.key)
        values << record.value(part.field);
    return values;
}

int PagedRecordModel::placeOf(const QVariantList &key) const
{
    // lower_bound relies on m_records being sorted by keyBefore; it returns the first record whose
    // key is not before the wanted one.
    const auto place = std::lower_bound(m_records.cbegin(), m_records.cend(), key,
                                        [this](const QSqlRecord &record, const QVariantList &wanted) {
                                            return keyBefore(keyOf(record), wanted);
                                        });
    return int(place - m_records.cbegin());
}

int PagedRecordModel::rowOf(const QVariantList &key) const
{
    const int place = placeOf(key);
    // A place whose key is neither before nor after the wanted key is an equal key.
    if (place < m_records.size() && !keyBefore(key, keyOf(m_records.at(place))))
        return place;
    return -1;
}

int PagedRecordModel::refreshRow(const QVariantList &key)
{
    // A key with the wrong number of parts could not bind every ? mark of the row statement.
    if (!m_hasQuery || key.size() != m_query.key.size())
        return -1;
    const PagedQuery::Statement statement = m_query.row(key);
    const QList<QSqlRecord> found = Sql::records(m_database, statement.sql, statement.values);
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
        // qMax keeps the last column at 0 when the model reports no columns.
        Q_EMIT dataChanged(index(shown, 0), index(shown, qMax(0, columnCount() - 1)));
        return shown;
    }
    // A row beyond either end of the rows held comes with its page.
    const int place = placeOf(key);
    // A row falling past an end that still has unread rows could belong to an unread page, so it
    // is left out; it arrives with that page. With no rows held, place is both 0 and size, so the
    // row is inserted only when the stretch already spans the whole list.
    if ((place == m_records.size() && !m_atEnd) || (place == 0 && !m_atStart))
        return -1;
    beginInsertRows(QModelIndex(), place, place);
    m_records.insert(place, found.first());
    endInsertRows();
    return place;
}

} // namespace amb
