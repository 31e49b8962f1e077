#pragma once

#include "KindProfile.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <optional>

namespace amb::invoicing {

// The workstation's working copy of one document kind: the header table and
// the rows table of locdata.mdb ("main"), holding no document or the one
// document the editor shows or edits. The editor works on a buffer of the
// header and of one row, as a bound form works on its records: a pending
// addition or change is kept here until it is stored or cancelled.
class WorkingCopy
{
public:
    enum class EditMode { None, Edit, Add };

    WorkingCopy(QSqlDatabase database, const KindProfile &profile);

    const KindProfile &profile() const { return m_profile; }
    QSqlDatabase database() const { return m_database; }

    // Columns of the two tables, in table order.
    QStringList headerColumns() const;
    QStringList rowColumns() const;

    // Reads the header and the rows again (rows in Riga order); a pending
    // edit is dropped.
    void refresh();
    // Empties both tables (one transaction); a pending edit is dropped.
    void clear();

    // --- header -----------------------------------------------------------------
    bool hasHeader() const { return m_hasHeader; }
    // The stored header, or the record being added or changed.
    const QSqlRecord &header() const { return m_header; }
    EditMode headerMode() const { return m_headerMode; }
    void addHeader();
    void editHeader();
    // Drops a pending addition or change: the header is again the one the
    // table held when last read or written.
    void cancelHeader();
    void setHeaderValue(const QString &column, const QVariant &value);
    // An empty record with the header's columns.
    QSqlRecord emptyHeader() const;

    // --- rows -------------------------------------------------------------------
    const QList<QSqlRecord> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);
    // The current row, or the one being added or changed.
    QSqlRecord row() const;
    EditMode rowMode() const { return m_rowMode; }
    void addRow(int riga);
    // The number (Riga) the last row entered was given: the rows the
    // document had when it was opened, 0 for a new one; a row added takes
    // the next.
    int rowCounter() const { return m_rowCounter; }
    void setRowCounter(int counter) { m_rowCounter = counter; }
    void editRow();
    void cancelRow();
    void setRowValue(const QString &column, const QVariant &value);
    // Stores the pending row (new or changed) and makes it current, in its
    // place among the rows (by Riga, then as added); only that row is read
    // back. Throws DbError.
    void storeRow();
    // Deletes the current row from the working copy. Throws DbError.
    void deleteCurrentRow();

    // Whether the rows are numbered 1..n in the order the table holds them
    // (each row's Riga its place, the rows stored in that order): a save
    // then stores each row under the number it has.
    bool rowsNumberedInTableOrder() const;

    // --- what changed in the rows ---------------------------------------------------
    // Those who show the rows or sum them follow them by what changed: a
    // row added to a long document is all they take in.
    //
    // A number that moves on with every change of the rows; kNoRevision
    // comes before them all.
    quint64 rowsRevision() const { return m_rowsRevision; }
    static constexpr quint64 kNoRevision = ~quint64(0);
    // The rows added since `revision`, in the order they were added, when
    // adding rows is all that changed since; none when anything else did
    // (the rows read again or emptied, a row changed or deleted).
    std::optional<QList<QSqlRecord>> rowsAddedSince(quint64 revision) const;
    // The rows in the order they were added, the order in which the table
    // keeps them.
    QList<QSqlRecord> rowsAsAdded() const;
    // Where a row of rows() stands among them; -1 when it is not there.
    int placeOf(const QSqlRecord &row) const;

    bool hasPendingEdit() const { return m_headerMode != EditMode::None || m_rowMode != EditMode::None; }

    // --- what the tables hold -----------------------------------------------------
    // Throws DbError (kChangedUnderneath) unless both tables still hold
    // exactly the header and the rows this working copy last read or wrote:
    // another program on the same locdata.mdb may have emptied them or put
    // another document in them, and a save must then store nothing.
    void checkUnchanged() const;
    static const QString kChangedUnderneath;

private:
    void refreshRows();
    void placeStoredRow(qint64 key);
    // Notes a change of the rows: the row added, or any other (null).
    void noteRowsChange(const QSqlRecord *added = nullptr);
    // SQLite's data_version of locdata.mdb for this connection.
    qint64 dataVersion() const;
    QList<QSqlRecord> readRows() const;
    QList<QSqlRecord> readHeaders() const;
    QSqlRecord emptyRecord(const QString &table) const;

    QSqlDatabase m_database;
    const KindProfile &m_profile;
    bool m_hasHeader = false;
    QSqlRecord m_header;
    QSqlRecord m_readHeader; // the header as the table held it when last read
    EditMode m_headerMode = EditMode::None;
    QList<QSqlRecord> m_rows; // each with its rowid as "WcRowId"
    int m_currentRow = -1;
    QSqlRecord m_rowBuffer;
    EditMode m_rowMode = EditMode::None;
    int m_rowCounter = 0;
    quint64 m_rowsRevision = 0;
    // The revision since which rows have only been added, and those rows.
    quint64 m_addingSince = 0;
    QList<QSqlRecord> m_added;
    // SQLite's data_version of locdata.mdb when the tables last matched this
    // working copy: it changes only when another connection commits there.
    mutable qint64 m_matchedVersion = -1;
    // An empty record of each table, by name.
    mutable QHash<QString, QSqlRecord> m_emptyRecords;
};

} // namespace amb::invoicing
