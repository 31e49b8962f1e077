#pragma once

#include "AmbrivoCore.h"
#include "PagedRecordModel.h"
#include "RecordListModel.h"

#include <QSqlDatabase>

namespace amb {

// A list whose rows the database numbers one after another in the list's
// order, from a number known beforehand: a work table written in the list's
// order into an emptied table, numbered by its rowid. The rows at any place
// of the list are then one seek on the number away, however long it is:
//   SELECT <number>, <columns> FROM <from> WHERE <filter>
//   AND <number> >= <first> + <place> AND <number> < <first> + <place> + <page>
//   ORDER BY <number>
// The number must be what the database seeks on: a filter that an index
// could serve would have it scan the index instead (a rowid table named
// with NOT INDEXED is read by its rowid alone). Every value is bound.
struct AMB_CORE_EXPORT NumberedQuery
{
    QString columns;
    QString from;
    QString filter; // with ? for its values; "" = every numbered row
    QVariantList values;
    QString number;   // as the query names it: "R.rowid"
    qint64 first = 0; // the number of the list's first row
    qint64 count = 0; // how many rows the list has

    // The rows at the places from `place` to `place + limit` (excluded), in
    // the list's order, each with its number as its first value.
    PagedQuery::Statement rows(qint64 place, int limit) const;
};

// A grid model over a numbered list that shows the list whole: every row is
// there for the grid from the start, so that its scroll bar spans the list
// and can be dragged anywhere, and a row is read when the grid shows it,
// with the page it stands in. The model holds a few pages around the rows
// read last, never the list. Each page is one short statement read to the
// end: nothing stays open on the database between two pages. A place whose
// number the database no longer has shows empty cells.
class AMB_CORE_EXPORT NumberedRecordModel : public RecordListModel
{
    Q_OBJECT

public:
    static constexpr int kDefaultPageSize = 100;
    // The pages held at most: a grid's rows in sight and the pages on either side.
    static constexpr int kPagesHeld = 4;

    explicit NumberedRecordModel(QObject *parent = nullptr);

    void setPageSize(int size) { m_pageSize = qMax(1, size); }
    int pageSize() const { return m_pageSize; }

    // Shows the list, its first page read. Throws DbError (the list is then empty).
    void setQuery(const QSqlDatabase &database, NumberedQuery query);
    // An empty list with no query.
    void clear();
    // The place in the list of the first row held (records()).
    int heldFrom() const { return m_heldFrom; }

    int rowCount(const QModelIndex &parent = {}) const override;

Q_SIGNALS:
    // A page the grid asked for could not be read: its rows stay empty, and
    // no page is read again until the list is set again.
    void readFailed(const QString &message);

protected:
    const QSqlRecord *recordAt(int row) const override;

private:
    // The page that starts at `first`, each row in its place. Throws DbError.
    QList<QSqlRecord> readPage(int first) const;
    // Reads the page `row` stands in: it joins the pages held when it
    // follows or precedes them (the farthest let go beyond kPagesHeld), and
    // takes their place otherwise.
    void holdPageOf(int row);

    QSqlDatabase m_database;
    NumberedQuery m_query;
    bool m_failed = false;
    int m_rows = 0;
    int m_heldFrom = 0;
    int m_pageSize = kDefaultPageSize;
};

} // namespace amb
