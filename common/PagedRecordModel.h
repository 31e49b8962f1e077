#pragma once

#include "AmbrivoCommon.h"
#include "RecordListModel.h"

#include <QSqlDatabase>

namespace amb {

// A list read from the database in pages, in the order of its key:
//   SELECT <columns> FROM <from> WHERE <filter> AND (<key>) > (<last key read>)
//   ORDER BY <key> LIMIT <page>
// The key's expressions must identify one row together (a table's primary
// key), so that rows that tie on the first of them are neither repeated nor
// skipped from one page to the next. Every value is bound.
struct AMB_COMMON_EXPORT PagedQuery
{
    struct Key
    {
        QString expression; // as the query names it: "T.DataReg"
        QString field;      // as the records name it: "DataReg"
    };

    QString columns;
    QString from;
    QString filter; // with ? for its values; "" = every row
    QVariantList values;
    QList<Key> key;

    // The text of a page: the first without `after`, the next ones after the
    // key values of the last row read; its last value is the page's size.
    QString pageSql(bool after) const;
    // The text of every row at once, in the key's order.
    QString allSql() const;
    // The text that reads the row with one key's values, if it is in the list.
    QString rowSql() const;

private:
    QString select(bool after, bool limited) const;
};

// A grid model over a paged query. The first page is read when the query
// is set; the grid asks for the next ones as it scrolls to the end of what
// it holds (canFetchMore / fetchMore). Each page is one short statement,
// read to the end and finished: nothing stays open on the database between
// two pages, so other workstations can write meanwhile. A row that changed
// is read again on its own (refreshRow), without reading the list again.
class AMB_COMMON_EXPORT PagedRecordModel : public RecordListModel
{
    Q_OBJECT

public:
    static constexpr int kDefaultPageSize = 100;

    explicit PagedRecordModel(QObject *parent = nullptr);

    void setPageSize(int size) { m_pageSize = qMax(1, size); }
    int pageSize() const { return m_pageSize; }

    // Shows the query's first page. Throws DbError (the list is then empty).
    void setQuery(const QSqlDatabase &database, PagedQuery query);
    // An empty list with no query.
    void clear();
    bool hasQuery() const { return m_hasQuery; }

    // Reads the next page; false when every row has been read. Throws DbError.
    bool readPage();
    // Reads pages until the list holds `row` or every row has been read.
    void readThrough(int row);
    // The same, answering `row` within the list read (-1 when it is empty).
    int readTo(int row);
    bool atEnd() const { return m_atEnd; }

    // Reads the row with these key values again: it takes its place in the
    // list (by the key's order) when it belongs to what has been read so
    // far, and leaves the list when it is no more in the query (deleted, or
    // no more matching). Answers the row's place, -1 when not in the list.
    // Throws DbError.
    int refreshRow(const QVariantList &key);
    // The key values of a record of the list.
    QVariantList keyOf(const QSqlRecord &record) const;
    // The row of the list with these key values, -1 when it is not read.
    int rowOf(const QVariantList &key) const;

    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

Q_SIGNALS:
    // A page the grid asked for could not be read; the list stops there.
    void readFailed(const QString &message);

private:
    // The rows of the page after the rows read; says whether it is the last.
    QList<QSqlRecord> nextPage();
    // Where a row with these key values goes among the rows read.
    int placeOf(const QVariantList &key) const;

    QSqlDatabase m_database;
    PagedQuery m_query;
    bool m_hasQuery = false;
    bool m_atEnd = true;
    int m_pageSize = kDefaultPageSize;
};

} // namespace amb
