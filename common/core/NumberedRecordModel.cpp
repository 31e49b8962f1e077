/*
 * Builds the range statement over a numbered list and backs a grid model that reads it page by
 * page: setQuery reads the first page, then recordAt fetches missing rows through holdPageOf and
 * readPage into a window starting at m_heldFrom. A failed read sets m_failed, which stops reads
 * until setQuery or clear.
 */
#include "NumberedRecordModel.h"

#include "Database.h"

#include <algorithm>
#include <limits>

namespace amb {

PagedQuery::Statement NumberedQuery::rows(qint64 place, int limit) const
{
    PagedQuery::Statement statement;
    QStringList conditions;
    if (!filter.isEmpty()) {
        // Parentheses keep an OR in the filter from binding with the number bounds; its values go
        // first to match its placeholders' order.
        conditions << QLatin1Char('(') + filter + QLatin1Char(')');
        statement.values += values;
    }
    conditions << number + QStringLiteral(" >= ?") << number + QStringLiteral(" < ?");
    // With first 1000, place 200 and limit 100, the rows numbered 1200 to 1299 are read.
    statement.values << first + place << first + place + limit;
    statement.sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %1")
                        .arg(number, columns, from, conditions.join(QStringLiteral(" AND ")));
    return statement;
}

NumberedRecordModel::NumberedRecordModel(QObject *parent)
    : RecordListModel(parent)
{
}

void NumberedRecordModel::setQuery(const QSqlDatabase &database, NumberedQuery query)
{
    beginResetModel();
    m_database = database;
    m_query = std::move(query);
    m_failed = false;
    // A negative count gives an empty list; one beyond int's range stops at INT_MAX rows.
    m_rows = int(std::clamp<qint64>(m_query.count, 0, std::numeric_limits<int>::max()));
    m_heldFrom = 0;
    m_records.clear();
    try {
        if (m_rows > 0)
            m_records = readPage(0);
    } catch (const DbError &) {
        // The list is emptied before the reset ends, so the view never sees rows with no page
        // behind them.
        m_rows = 0;
        endResetModel();
        throw;
    }
    endResetModel();
}

void NumberedRecordModel::clear()
{
    beginResetModel();
    m_failed = false;
    m_rows = 0;
    m_heldFrom = 0;
    m_records.clear();
    endResetModel();
}

int NumberedRecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QList<QSqlRecord> NumberedRecordModel::readPage(int first) const
{
    const int size = qMin(m_pageSize, m_rows - first);
    QList<QSqlRecord> page(size);
    const PagedQuery::Statement statement = m_query.rows(first, size);
    for (const QSqlRecord &row : Sql::records(m_database, statement.sql, statement.values)) {
        // Row number 1203, with first 1000 and the page at place 200, lands at index 3; numbers
        // the table lacks leave empty records.
        const qint64 place = row.value(0).toLongLong() - m_query.first - first;
        if (place >= 0 && place < size)
            page[place] = row;
    }
    return page;
}

void NumberedRecordModel::holdPageOf(int row)
{
    // Row 257 with pages of 100 reads the page from place 200.
    const int first = row - row % m_pageSize;
    QList<QSqlRecord> page;
    try {
        page = readPage(first);
    } catch (const DbError &error) {
        // The grid asked while drawing: the list reads no more, and the
        // failure is told to whoever shows it.
        m_failed = true;
        Q_EMIT readFailed(error.shown());
        return;
    }
    const int held = int(m_records.size());
    const int most = kPagesHeld * m_pageSize;
    if (held > 0 && first == m_heldFrom + held) {
        m_records += page;
        while (m_records.size() > most) {
            m_records.remove(0, m_pageSize);
            m_heldFrom += m_pageSize;
        }
    } else if (held > 0 && first + page.size() == m_heldFrom) {
        m_records = page + m_records;
        m_heldFrom = first;
        while (m_records.size() > most) {
            // The last page held may be the list's short last one.
            const qsizetype lastPage = (m_records.size() - 1) / m_pageSize * m_pageSize;
            m_records.remove(lastPage, m_records.size() - lastPage);
        }
    } else {
        m_records = std::move(page);
        m_heldFrom = first;
    }
}

const QSqlRecord *NumberedRecordModel::recordAt(int row) const
{
    if (row < 0 || row >= m_rows)
        return nullptr;
    const auto held = [this, row] { return row >= m_heldFrom && row < m_heldFrom + m_records.size(); };
    if (!held() && !m_failed) {
        // A row is read as the grid asks for it: what is held changes, the list does not.
        const_cast<NumberedRecordModel *>(this)->holdPageOf(row);
    }
    return held() ? &m_records.at(row - m_heldFrom) : nullptr;
}

} // namespace amb
