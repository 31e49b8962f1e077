#pragma once

#include "IBase.h"
#include "KindProfile.h"
#include "WorkingCopy.h"

#include <QDate>
#include <QHash>
#include <QSqlRecord>
#include <functional>

namespace amb::invoicing {

// The key of a stored document.
struct DocumentKey
{
    QDate dataReg;
    qint32 numInt = 0;

    bool isValid() const { return dataReg.isValid(); }
    // The key of a header record (DataReg, NumInt).
    static DocumentKey of(const QSqlRecord &record);
};

// Moves documents of one kind between the archive (data.mdb, "data") and the
// workstation's working copy (locdata.mdb, "main"): load, copy, save and
// delete. Every copy names its columns, rows go in Riga order, and each
// command that changes more than one table runs in one transaction.
class DocumentStore
{
public:
    DocumentStore(IBase &base, WorkingCopy &workingCopy);

    const KindProfile &profile() const { return m_workingCopy.profile(); }

    // --- load and copy ------------------------------------------------------------
    struct LoadResult
    {
        bool headerAdded = false;
        bool rowsAdded = false;
    };
    // Empties the working copy and copies the stored document into it. A
    // missing header or missing rows are reported in the result; what was
    // found stays loaded. Throws DbError.
    LoadResult load(const DocumentKey &key);

    enum class CopyResult { Copied, NoHeader, NoRows };
    // As load, but a document without header or without rows leaves the
    // working copy empty. Throws DbError.
    CopyResult copy(const DocumentKey &key);

    // Whether the header names a warehouse movement, and whether that
    // movement is stored. Throws DbError.
    static bool hasMovementLink(const QSqlRecord &header);
    bool movementExists(const QSqlRecord &header) const;

    // The kind's next internal number; with commit the number is taken (in
    // the caller's transaction when there is one). Throws DbError.
    qint32 nextNumber(bool commit) const;

    // --- save -----------------------------------------------------------------------
    struct SaveContext
    {
        qint32 number = 0;   // the document's internal number
        QSqlRecord header;   // the header as it is stored, with its number
        bool isNew = false;
        // The working copy's rows are numbered 1..n in the table's order
        // (WorkingCopy::rowsNumberedInTableOrder), asked once for the
        // movement and the rows: the save changes no row of the copy.
        bool rowsNumbered = false;
    };
    // Writes the warehouse movement inside the save's transaction; returns
    // its number, 0 when none was written. Throws DbError to stop the save.
    using MovementStep = std::function<qint32(const SaveContext &)>;

    struct SaveRequest
    {
        bool isNew = true;
        DocumentKey storedKey;   // an edited document: the key it is stored under
        QSqlRecord header;       // the header as the editor holds it
        MovementStep writeMovement;
    };
    enum class SaveStage { None, WorkingCopy, Number, Movement, Header, Rows };
    struct SaveResult
    {
        bool ok = false;
        qint32 number = 0;
        qint32 movementNumber = 0;
        SaveStage failedAt = SaveStage::None;
        QString message; // for the user when the save failed
    };
    // One transaction on the archive: the number (new document) or the
    // removal of the stored version (edited document), the movement, the
    // header with its number and movement, and the working copy's rows under
    // the header's key, renumbered 1..n in Riga order. All of it or nothing;
    // the working copy is only read, and nothing is written when it no longer
    // holds what the editor shows.
    SaveResult save(const SaveRequest &request);

    // --- delete ---------------------------------------------------------------------
    // Deletes the stored header and rows (inside the caller's transaction
    // when there is one). Throws DbError.
    void deleteStored(const DocumentKey &key);
    // Deletes the stored document; `deleteMovement` (when set) runs first in
    // the same transaction. Throws DbError.
    void deleteDocument(const DocumentKey &key, const std::function<void()> &deleteMovement = {});

    // The columns every copy names: the archive table's, in its order.
    QStringList copyColumns(const QString &table) const;

private:
    int copyIntoWorkingCopy(const QString &table, const DocumentKey &key, bool inRigaOrder);

    IBase &m_base;
    WorkingCopy &m_workingCopy;
    mutable QHash<QString, QStringList> m_columns;
};

} // namespace amb::invoicing
