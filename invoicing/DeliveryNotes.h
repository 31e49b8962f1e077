#pragma once

#include "DocumentSearch.h"
#include "WorkingCopy.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace amb::invoicing {

// A delivery note chosen in the picker: its date as the picker shows it
// (dd/MM/yyyy) and its internal number.
struct ChosenNote
{
    QString dateText;
    qint32 numInt = 0;
};

// The delivery notes (DDTTes, DDTRig of the archive) a sales invoice bills:
// the search of the picker and the import of the chosen notes' rows into the
// invoice's working copy. Nothing marks a note as invoiced, so a note can be
// imported any number of times.
class DeliveryNotes
{
public:
    explicit DeliveryNotes(QSqlDatabase database);

    // The search of the picker: notes of a period and, optionally, of one
    // customer by code, by date then internal number. Each record has
    // DataReg, NumInt, Numero, idCausaleDoc, Codice, Denominazione,
    // TotDDTLire and TotDDTlEURO. Throws DbError.
    const DocumentSearch &search() const { return m_search; }
    // The first wrong criterion of the picker's search, if any.
    static SearchCheck validate(const SearchCriteria &criteria);

    // Where the imported rows go: the invoice's registration date and
    // internal number, and the line number of the last row added (each
    // appended row takes the next one and leaves it here).
    struct Target
    {
        QDate dataReg;
        qint32 numInt = 0;
        int rowCounter = 0;
    };
    struct ImportResult
    {
        int notesHandled = 0;   // chosen notes looked at (with or without rows)
        int rowsAdded = 0;      // reference rows included
        bool stockRows = false; // an appended row is of a type that moves stock
    };
    // Appends, for every chosen note that has rows, a reference row naming
    // the note ("Rif. DDT n. <Numero> del <date>") and then the note's rows,
    // copied column by column in the order of the rows table, each under the
    // invoice's key with the next line number. A note without rows adds
    // nothing. One transaction on the working copy. Throws DbError.
    ImportResult append(WorkingCopy &workingCopy, const QList<ChosenNote> &notes, Target &target) const;

    // The profile the picker's search runs on: delivery notes of customers.
    static const KindProfile &searchProfile();

private:
    QSqlDatabase m_database;
    DocumentSearch m_search;
};

} // namespace amb::invoicing
