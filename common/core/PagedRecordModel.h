#pragma once

#include "AmbrivoCore.h"
#include "RecordListModel.h"

#include <QSqlDatabase>

namespace amb {

// A list read from the database in pages, in the order of its key. Each
// page is one seek on the key's index from the edge of the rows read:
//   after them:  SELECT <columns> FROM <from> WHERE <filter> AND (<key>) > (<last key read>)
//                AND <first key> < <range's end> ORDER BY <key> LIMIT <page>
//   before them: ... AND <first key> >= <range's start> AND (<key>) < (<first key read>)
//                ORDER BY <key> DESC LIMIT <page>
// The key's expressions must identify one row together (a table's primary
// key, whose index serves the order), so that rows that tie on the first of
// them are neither repeated nor skipped from one page to the next. Every
// value is bound.
struct AMB_CORE_EXPORT PagedQuery
{
    struct Key
    {
        QString expression; // as the query names it: "T.DataReg"
        QString field;      // as the records name it: "DataReg"
    };

    // The range of the key's first expression the list covers: from `lowest`
    // included to `beyond` excluded; a null value leaves that end open. It
    // stays out of the filter: a page after the rows read starts at the last
    // key read instead of the range's start (a page before them ends at the
    // first key read instead of the range's end), so that the database seeks
    // to the page rather than reading the list from its start again.
    struct Range
    {
        QVariant lowest;
        QVariant beyond;
    };

    // Which page a statement reads: the list's first or last, or the one
    // right after or right before a key read.
    enum class Page { First, After, Last, Before };

    struct Statement
    {
        QString sql;
        QVariantList values;
    };

    QString columns;
    QString from;
    QString filter; // with ? for its values; "" = every row of the range
    QVariantList values;
    QList<Key> key;
    Range range;

    // A page of at most `limit` rows; `edge` holds the key values the page
    // comes after or before (After, Before). The rows of Last and Before
    // come in the key's reverse order.
    Statement page(Page page, const QVariantList &edge, int limit) const;
    // Every row at once, in the key's order.
    Statement all() const;
    // The row with these key values, if it is in the list.
    Statement row(const QVariantList &keyValues) const;

private:
    // The rows of the filter between the ends the page needs (and with
    // these key values, when any), in the page's order.
    Statement select(Page page, const QVariantList &edge, const QVariantList &equalKey) const;
};

// A grid model over a paged query. It holds a stretch of the list, read
// page by page at either end: the first page when the query is set, the
// next ones as the grid scrolls to the end of what it holds (canFetchMore /
// fetchMore), the ones before as it scrolls to the top of a stretch that
// does not start at the list's start (readPageBefore). The list's first or
// last page is read directly (readFirst, readLast), in place of the stretch
// held. Each page is one short statement, read to the end and finished:
// nothing stays open on the database between two pages, so other
// workstations can write meanwhile. A row that changed is read again on its
// own (refreshRow), without reading the list again.
class AMB_CORE_EXPORT PagedRecordModel : public RecordListModel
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

    // Reads the page after the rows held; false when there is none. Throws DbError.
    bool readPage();
    // Reads the page before the rows held and answers how many rows came
    // (0 when the rows held start the list). Throws DbError.
    int readPageBefore();
    // The rows held become the list's first page, unless they start the list already.
    // Throws DbError.
    void readFirst();
    // The rows held become the list's last page, read from the end, unless
    // they end the list already. Throws DbError.
    void readLast();
    // Reads pages after the rows held until they hold `row` or end the list.
    void readThrough(int row);
    // Reads the rows that stand between `row` and the rows held, after them
    // or (a row below 0) before them, and answers where `row` is then
    // (bounded to the rows held; -1 when the list is empty). Throws DbError.
    int readTo(int row);
    // Reads every row of the list not held yet, before and after. Throws DbError.
    void readAll();
    bool atStart() const { return m_atStart; }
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
    // Whether rows of the list come before the rows held.
    bool canFetchBefore() const { return m_hasQuery && !m_atStart; }
    // readPageBefore for a grid: a failure is told through readFailed.
    int fetchBefore();

Q_SIGNALS:
    // A page the grid asked for could not be read; the list stops there.
    void readFailed(const QString &message);
    // `count` rows came before the rows held: every row held moved down by
    // as many places.
    void rowsReadBefore(int count);

private:
    // One page at the edge of the rows held (or at an end of the list), in
    // the key's order; says whether more rows lie beyond it.
    QList<QSqlRecord> readRows(PagedQuery::Page page, const QVariantList &edge, bool &more);
    // The rows held become this page of the list.
    void showPage(PagedQuery::Page page);
    // Where a row with these key values goes among the rows read.
    int placeOf(const QVariantList &key) const;

    QSqlDatabase m_database;
    PagedQuery m_query;
    bool m_hasQuery = false;
    bool m_atStart = true;
    bool m_atEnd = true;
    int m_pageSize = kDefaultPageSize;
};

} // namespace amb
