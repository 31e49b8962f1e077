/*
 * Keeps an in-memory copy of a document's header and rows from the local working tables, in step
 * with those tables. refresh and clear load or empty both. Header edits change only the record
 * held here, while storeRow and deleteCurrentRow write rows at once and then patch the cached list
 * in place, keeping it in table order (Riga, then rowid). checkUnchanged uses SQLite's
 * data_version to tell whether another connection has written. If so, it compares the tables with
 * the last read and throws kChangedUnderneath when they differ. A revision counter with a list of
 * added rows lets callers fetch only the rows appended since a revision they saw.
 */
#include "WorkingCopy.h"

#include "Database.h"
#include "SqlLists.h"

#include <QSqlField>

#include <algorithm>

namespace amb::invoicing {

namespace {
// Alias under which each row carries its rowid. The rowid is used as the row's key for updates,
// for deletes and to break ties in the order.
const QString kRowKey = QStringLiteral("WcRowId");

// Values in the order of `columns`, to fill the positional placeholders.
QVariantList valuesOf(const QSqlRecord &record, const QStringList &columns)
{
    QVariantList values;
    for (const QString &column : columns)
        values << record.value(column);
    return values;
}

bool sameValues(const QSqlRecord &a, const QSqlRecord &b)
{
    // Records are compared position by position, so a different column count never matches.
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); ++i) {
        if (a.value(i) != b.value(i))
            return false;
    }
    return true;
}

bool sameRecords(const QList<QSqlRecord> &a, const QList<QSqlRecord> &b)
{
    // Equal only with the same length and every pair equal in order.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), sameValues);
}

// SQLite's order of two values of a column of the BINARY collation: NULL
// first, then numbers by value (integer and real alike), then text byte by
// byte, then blobs. Negative, 0 or positive.
int storageClass(const QVariant &value)
{
    // NULL is class 0 and sorts before everything.
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return 1;
    case QMetaType::QByteArray:
        return 3;
    default:
        // Any other type, text included, ranks as text (class 2).
        return 2;
    }
}

bool isWhole(const QVariant &value)
{
    // Every numeric type except Double compares as a whole number.
    return value.typeId() != QMetaType::Double;
}

int compareAsSqlite(const QVariant &a, const QVariant &b)
{
    const int classA = storageClass(a);
    const int classB = storageClass(b);
    if (classA != classB)
        return classA < classB ? -1 : 1;
    const auto sign = [](const auto &x, const auto &y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (classA) {
    case 0:
        return 0;
    case 1:
        // Two integers compare as 64-bit values. A real on either side makes both compare as
        // doubles: 2 against 2.5 gives -1.
        return isWhole(a) && isWhole(b) ? sign(a.toLongLong(), b.toLongLong()) : sign(a.toDouble(), b.toDouble());
    case 2:
        // Text compares by its UTF-8 bytes, as the BINARY collation does.
        return sign(a.toString().toUtf8(), b.toString().toUtf8());
    default:
        return sign(a.toByteArray(), b.toByteArray());
    }
}

// The order the rows are read in: by Riga, then as they were added.
bool tableOrder(const QSqlRecord &a, const QSqlRecord &b)
{
    static const QString riga = QStringLiteral("Riga");
    // This matches readRows' ORDER BY Riga, rowid, so binary searches on m_rows agree with the
    // table's order.
    const int byRiga = compareAsSqlite(a.value(riga), b.value(riga));
    if (byRiga != 0)
        return byRiga < 0;
    return a.value(kRowKey).toLongLong() < b.value(kRowKey).toLongLong();
}
} // namespace

const QString WorkingCopy::kChangedUnderneath = QStringLiteral(
    "Il documento non è stato salvato: la copia di lavoro di questa postazione non contiene più "
    "la testata e le righe mostrate (un altro programma le ha cambiate o cancellate).\n"
    "Nulla è stato registrato. Il documento resta nella finestra: annotarne i dati, premere Annulla "
    "e inserirlo di nuovo.");

WorkingCopy::WorkingCopy(QSqlDatabase database, const KindProfile &profile)
    : m_database(std::move(database))
    , m_profile(profile)
{
}

QStringList WorkingCopy::headerColumns() const
{
    return SqlLists::columns(m_database, db::Local, m_profile.headerTable);
}

QStringList WorkingCopy::rowColumns() const
{
    return SqlLists::columns(m_database, db::Local, m_profile.rowsTable);
}

QSqlRecord WorkingCopy::emptyRecord(const QString &table) const
{
    // The tables do not change while the program runs.
    const auto known = m_emptyRecords.constFind(table);
    if (known != m_emptyRecords.cend())
        return known.value();
    // LIMIT 0 reads no row but still yields the column list, whose values are then cleared.
    QSqlQuery query = Sql::exec(m_database, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Sql::table(db::Local, table)));
    QSqlRecord record = query.record();
    query.finish();
    record.clearValues();
    m_emptyRecords.insert(table, record);
    return record;
}

QSqlRecord WorkingCopy::emptyHeader() const
{
    return emptyRecord(m_profile.headerTable);
}

void WorkingCopy::refresh()
{
    // Only the first header read is kept; with none, an empty header with the table's columns
    // stands in.
    const auto headers = readHeaders();
    m_hasHeader = !headers.isEmpty();
    m_readHeader = m_hasHeader ? headers.first() : QSqlRecord();
    m_header = m_hasHeader ? m_readHeader : emptyHeader();
    m_headerMode = EditMode::None;
    // Rereading the rows also restarts added-row tracking, through noteRowsChange.
    refreshRows();
}

QList<QSqlRecord> WorkingCopy::readRows() const
{
    // The rowid comes first, under the WcRowId alias, followed by every column.
    return Sql::records(m_database, QStringLiteral("SELECT rowid AS %1, * FROM %2 ORDER BY Riga, rowid")
                                        .arg(kRowKey, Sql::table(db::Local, m_profile.rowsTable)));
}

QList<QSqlRecord> WorkingCopy::readHeaders() const
{
    return Sql::records(m_database, QStringLiteral("SELECT * FROM %1").arg(Sql::table(db::Local, m_profile.headerTable)));
}

void WorkingCopy::checkUnchanged() const
{
    // Nobody else wrote to locdata.mdb since the tables last matched: they
    // still hold what this connection read or wrote, and a long document is
    // not read again.
    const qint64 version = dataVersion();
    // data_version unchanged since the last match means no other connection has committed, so
    // nothing is read.
    if (version == m_matchedVersion)
        return;
    const QList<QSqlRecord> headers = readHeaders();
    // With a header read, exactly one header with the same values must remain. Without one, the
    // table must still be empty.
    const bool headerKept = m_hasHeader ? headers.size() == 1 && sameValues(headers.first(), m_readHeader) : headers.isEmpty();
    // The cached rows carry their rowid, so a row deleted and inserted again with equal values but
    // a new rowid still counts as changed.
    if (!headerKept || !sameRecords(readRows(), m_rows))
        throw DbError(kChangedUnderneath);
    // The version is stored only after a match, so the next call returns at once until someone
    // else writes.
    m_matchedVersion = version;
}

qint64 WorkingCopy::dataVersion() const
{
    // The value changes only when another connection commits, which is why this connection's own
    // writes never need to move m_matchedVersion.
    return Sql::value(m_database, QStringLiteral("PRAGMA %1.data_version").arg(db::Local)).toLongLong();
}

void WorkingCopy::refreshRows()
{
    noteRowsChange();
    m_rows = readRows();
    m_currentRow = m_rows.isEmpty() ? -1 : 0;
    m_rowMode = EditMode::None;
    m_rowBuffer = QSqlRecord();
}

void WorkingCopy::clear()
{
    Transaction transaction(m_database);
    // Read under the write lock, which no other connection can commit past:
    // once emptied, the tables match this copy at this version.
    const qint64 version = transaction.isNested() ? m_matchedVersion : dataVersion();
    Sql::exec(m_database, QStringLiteral("DELETE FROM %1").arg(Sql::table(db::Local, m_profile.headerTable)));
    Sql::exec(m_database, QStringLiteral("DELETE FROM %1").arg(Sql::table(db::Local, m_profile.rowsTable)));
    transaction.commit();
    // The tables are empty: nothing to read back, and a new document's first
    // save need not read them either. Inside another transaction, which a
    // rollback may undo, the last match stays as it was: who opened that
    // transaction reads the tables again after it (DocumentStore's loads).
    m_matchedVersion = version;
    // Every field is reset to the same state refresh would reach on empty tables, without reading
    // them.
    m_hasHeader = false;
    m_readHeader = QSqlRecord();
    m_header = emptyHeader();
    m_headerMode = EditMode::None;
    noteRowsChange();
    m_rows.clear();
    m_currentRow = -1;
    m_rowMode = EditMode::None;
    m_rowBuffer = QSqlRecord();
}

bool WorkingCopy::rowsNumberedInTableOrder() const
{
    // Each row's Riga must be an integer type equal to its position plus one, and the rowids must
    // rise strictly. Riga 1, 2, 3 with rowids 4, 7, 9 gives true. Riga 1, 3 gives false, and so
    // does Riga 1, 2 with rowids 7, 4. A real 2.0 also fails.
    qint64 previousKey = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const QSqlRecord &row = m_rows.at(i);
        const QVariant riga = row.value(QStringLiteral("Riga"));
        const bool whole = riga.typeId() == QMetaType::LongLong || riga.typeId() == QMetaType::Int;
        const qint64 key = row.value(kRowKey).toLongLong();
        if (!whole || riga.toLongLong() != i + 1 || key <= previousKey)
            return false;
        previousKey = key;
    }
    return true;
}

void WorkingCopy::addHeader()
{
    // Any edit in progress is dropped for a fresh empty header.
    m_header = emptyHeader();
    m_headerMode = EditMode::Add;
}

void WorkingCopy::editHeader()
{
    // An open edit keeps its mode. Otherwise the mode is Add when the table held no header.
    if (m_headerMode == EditMode::None)
        m_headerMode = m_hasHeader ? EditMode::Edit : EditMode::Add;
}

void WorkingCopy::cancelHeader()
{
    if (m_headerMode == EditMode::None)
        return;
    // Back to the header the table held when it was last read or written:
    // the edit lived only here.
    m_header = m_hasHeader ? m_readHeader : emptyHeader();
    m_headerMode = EditMode::None;
}

void WorkingCopy::setHeaderValue(const QString &column, const QVariant &value)
{
    // Columns the header does not have are ignored.
    if (m_header.indexOf(column) >= 0)
        m_header.setValue(column, value);
}

void WorkingCopy::setCurrentRow(int row)
{
    // Moving is refused while a row edit is open. An index out of range keeps the current row, or
    // gives -1 when there are no rows.
    if (m_rowMode != EditMode::None)
        return;
    m_currentRow = (row >= 0 && row < m_rows.size()) ? row : (m_rows.isEmpty() ? -1 : m_currentRow);
}

QSqlRecord WorkingCopy::row() const
{
    // During an edit this is the buffer; otherwise the current row, or an empty record.
    if (m_rowMode != EditMode::None)
        return m_rowBuffer;
    return m_currentRow >= 0 && m_currentRow < m_rows.size() ? m_rows.at(m_currentRow) : QSqlRecord();
}

void WorkingCopy::addRow(int riga)
{
    if (m_rowMode != EditMode::None)
        return;
    // A new empty row with only Riga set; ignored while another edit is open.
    m_rowBuffer = emptyRecord(m_profile.rowsTable);
    m_rowBuffer.setValue(QStringLiteral("Riga"), riga);
    m_rowMode = EditMode::Add;
}

void WorkingCopy::editRow()
{
    if (m_rowMode != EditMode::None || m_currentRow < 0)
        return;
    // The copy keeps its WcRowId, which storeRow uses as the key of the update.
    m_rowBuffer = m_rows.at(m_currentRow);
    m_rowMode = EditMode::Edit;
}

void WorkingCopy::cancelRow()
{
    m_rowMode = EditMode::None;
    m_rowBuffer = QSqlRecord();
}

void WorkingCopy::setRowValue(const QString &column, const QVariant &value)
{
    // Writes outside an edit, or to columns the buffer lacks, are ignored.
    if (m_rowMode != EditMode::None && m_rowBuffer.indexOf(column) >= 0)
        m_rowBuffer.setValue(column, value);
}

void WorkingCopy::storeRow()
{
    if (m_rowMode == EditMode::None)
        return;
    // Every column of the table is written from the buffer, whether by insert or by update.
    const QStringList names = rowColumns();
    const QString table = Sql::table(db::Local, m_profile.rowsTable);
    qint64 key = 0;
    if (m_rowMode == EditMode::Add) {
        QSqlQuery query = Sql::exec(
            m_database,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, SqlLists::quoted(names), SqlLists::placeholders(names.size())),
            valuesOf(m_rowBuffer, names));
        // The new row's rowid becomes its key.
        key = query.lastInsertId().toLongLong();
        query.finish();
    } else {
        QStringList sets;
        for (const QString &name : names)
            sets << Sql::identifier(name) + QStringLiteral(" = ?");
        key = m_rowBuffer.value(kRowKey).toLongLong();
        Sql::exec(m_database, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QStringLiteral(", "))),
                  valuesOf(m_rowBuffer, names) << key);
    }
    placeStoredRow(key);
}

void WorkingCopy::placeStoredRow(qint64 key)
{
    // Only the row stored is read back, into its place among the rows read
    // before: a long document is not read again after each of its rows.
    const QList<QSqlRecord> stored =
        Sql::records(m_database, QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE rowid = ?")
                                     .arg(kRowKey, Sql::table(db::Local, m_profile.rowsTable)),
                     {key});
    const bool added = m_rowMode == EditMode::Add;
    if (!added) {
        // The row changed leaves its place, which it may take again.
        noteRowsChange();
        const auto sameKey = [key](const QSqlRecord &row) { return row.value(kRowKey).toLongLong() == key; };
        // The edited row is usually the current one; otherwise it is found by its key.
        if (m_currentRow >= 0 && m_currentRow < m_rows.size() && sameKey(m_rows.at(m_currentRow)))
            m_rows.removeAt(m_currentRow);
        else
            m_rows.removeIf(sameKey);
    }
    m_rowMode = EditMode::None;
    m_rowBuffer = QSqlRecord();
    // If the row read back is gone, the current row falls back to the first row, or -1.
    if (stored.isEmpty()) {
        m_currentRow = m_rows.isEmpty() ? -1 : 0;
        return;
    }
    const QSqlRecord &row = stored.first();
    // upper_bound puts the row after every row that sorts before or equal to it. For Riga 1, 2, 2,
    // 3, a new Riga 2 with a higher rowid goes to index 3 and becomes current.
    const auto place = std::upper_bound(m_rows.cbegin(), m_rows.cend(), row, tableOrder);
    m_currentRow = int(place - m_rows.cbegin());
    m_rows.insert(m_currentRow, row);
    if (added)
        noteRowsChange(&row);
}

void WorkingCopy::noteRowsChange(const QSqlRecord *added)
{
    // Every change moves the revision. An added row is appended to m_added; any other change
    // empties the list and starts a new run at this revision.
    ++m_rowsRevision;
    if (added) {
        m_added.append(*added);
    } else {
        m_added.clear();
        m_addingSince = m_rowsRevision;
    }
}

std::optional<QList<QSqlRecord>> WorkingCopy::rowsAddedSince(quint64 revision) const
{
    // With m_addingSince 5 and revision 8, m_added holds the rows of revisions 6, 7 and 8. Asking
    // since 6 gives mid(1), the rows of 7 and 8. Asking since 4 or 9 gives none, and the caller
    // must read all rows.
    if (revision < m_addingSince || revision > m_rowsRevision)
        return std::nullopt;
    return m_added.mid(qsizetype(revision - m_addingSince));
}

QList<QSqlRecord> WorkingCopy::rowsAsAdded() const
{
    if (m_rows.isEmpty())
        return {};
    // Every row has its key in the same place.
    const int keyField = m_rows.first().indexOf(kRowKey);
    QList<QPair<qint64, qsizetype>> order;
    order.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        order.append({m_rows.at(i).value(keyField).toLongLong(), i});
    // Sorting by rowid first gives the rows in rowid order instead of Riga order.
    std::sort(order.begin(), order.end());
    QList<QSqlRecord> rows;
    rows.reserve(m_rows.size());
    for (const auto &[key, i] : order)
        rows.append(m_rows.at(i));
    return rows;
}

int WorkingCopy::placeOf(const QSqlRecord &row) const
{
    const auto place = std::lower_bound(m_rows.cbegin(), m_rows.cend(), row, tableOrder);
    // Binary search in table order. A place whose row has a different rowid means the row is not
    // held, giving -1.
    if (place == m_rows.cend() || place->value(kRowKey) != row.value(kRowKey))
        return -1;
    return int(place - m_rows.cbegin());
}

void WorkingCopy::deleteCurrentRow()
{
    if (m_currentRow < 0 || m_rowMode != EditMode::None)
        return;
    const qint64 key = m_rows.at(m_currentRow).value(kRowKey).toLongLong();
    // The row is deleted from the table at once, by its rowid.
    Sql::exec(m_database,
              QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Sql::table(db::Local, m_profile.rowsTable)), {key});
    // The other rows are as they were read: none is read again.
    noteRowsChange();
    m_rows.removeAt(m_currentRow);
    // The current index stays where it was, or moves to the new last row when the deleted row was
    // last, or becomes -1 when no rows remain.
    m_currentRow = m_rows.isEmpty() ? -1 : qMin(m_currentRow, rowCount() - 1);
}

} // namespace amb::invoicing
