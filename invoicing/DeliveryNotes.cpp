/*
 * Imports the rows of chosen delivery notes into a sales invoice's working copy, and holds the
 * picker's search. That search uses the sales invoice profile, with the tables and total columns
 * switched to the delivery-note ones. append reads each note's rows from data.DDTRig by DataReg
 * and NumInt in line order. It then writes a reference row and copies each note row into the
 * working copy's row buffer by column position, stamping the invoice's key and the next line
 * number. All appends run in one Transaction on the working copy's database. A database error
 * re-reads the working copy and is thrown on.
 */
#include "DeliveryNotes.h"

#include "Database.h"
#include "Dates.h"

namespace amb::invoicing {

namespace {

bool movesStock(const QVariant &rowType)
{
    // The type is trimmed and upper-cased first. Only A, D and M move stock; any other value,
    // including an empty one, does not.
    const QString type = rowType.toString().trimmed().toUpper();
    return type == QLatin1String("A") || type == QLatin1String("D") || type == QLatin1String("M");
}

// Reads the working copy's rows again after a failed import, keeping the
// header in the edit it was in (its values live in the editor's boxes).
void resynchronise(WorkingCopy &workingCopy)
{
    // The mode is read before the refresh, so the header can be put back into edit afterwards if
    // it was in any edit mode.
    const WorkingCopy::EditMode headerMode = workingCopy.headerMode();
    workingCopy.refresh();
    if (headerMode != WorkingCopy::EditMode::None)
        workingCopy.editHeader();
}

} // namespace

const KindProfile &DeliveryNotes::searchProfile()
{
    // Built once, on the first call, and shared by every later call and by validate().
    static const KindProfile profile = [] {
        KindProfile p = KindProfile::of(DocumentKinds::of("FATVE"));
        p.headerTable = QStringLiteral("DDTTes");
        p.rowsTable = QStringLiteral("DDTRig");
        p.searchLireTotal = QStringLiteral("TotDDTLire");
        p.searchEuroTotal = QStringLiteral("TotDDTlEURO");
        return p;
    }();
    return profile;
}

// m_database is declared before m_search, so it copies the handle before the handle is moved into
// the search.
DeliveryNotes::DeliveryNotes(QSqlDatabase database)
    : m_database(database)
    , m_search(std::move(database), searchProfile())
{
}

SearchCheck DeliveryNotes::validate(const SearchCriteria &criteria)
{
    return DocumentSearch::validate(criteria, searchProfile());
}

DeliveryNotes::ImportResult DeliveryNotes::append(WorkingCopy &workingCopy, const QList<ChosenNote> &notes,
                                                  Target &target) const
{
    ImportResult result;
    // Rows go in through the working copy's row buffer, which must be free.
    if (workingCopy.rowMode() != WorkingCopy::EditMode::None)
        return result;
    const QStringList columns = workingCopy.rowColumns();
    const QString invoiceDate = Dates::toIso(target.dataReg);
    const QString key = QStringLiteral("DataReg = ? AND NumInt = ?");
    auto addRow = [&](const auto &fill) {
        workingCopy.addRow(++target.rowCounter);
        fill();
        workingCopy.setRowValue(QStringLiteral("Riga"), target.rowCounter);
        workingCopy.setRowValue(QStringLiteral("DataReg"), invoiceDate);
        workingCopy.setRowValue(QStringLiteral("NumInt"), target.numInt);
        workingCopy.storeRow();
        ++result.rowsAdded;
    };

    try {
        Transaction transaction(workingCopy.database());
        for (const ChosenNote &note : notes) {
            // A note with internal number 0 is skipped and not counted in notesHandled.
            if (note.numInt == 0)
                continue;
            ++result.notesHandled;
            // The picker's dd/MM/yyyy text becomes an ISO date. The values are ordered DataReg
            // then NumInt to match the key's placeholders.
            const QVariantList noteKey{Dates::toIso(Dates::fromDisplay(note.dateText.trimmed())), note.numInt};
            const QList<QSqlRecord> rows = Sql::records(
                m_database, QStringLiteral("SELECT * FROM data.DDTRig WHERE %1 ORDER BY Riga").arg(key), noteKey);
            if (rows.isEmpty())
                continue;
            // A note header without a Numero shows "0". The date in the text comes from the first
            // row's stored DataReg, not from the picker's text.
            const QVariant numero =
                Sql::value(m_database, QStringLiteral("SELECT Numero FROM data.DDTTes WHERE %1").arg(key), noteKey);
            const QString description =
                QStringLiteral("Rif. DDT n. %1 del %2")
                    .arg(numero.isValid() ? numero.toString() : QStringLiteral("0"),
                         Dates::toDisplay(Dates::fromDb(rows.first().value(QStringLiteral("DataReg")))));
            addRow([&] {
                workingCopy.setRowValue(QStringLiteral("TipoRiga"), QStringLiteral("N"));
                workingCopy.setRowValue(QStringLiteral("idArticolo"), 0);
                workingCopy.setRowValue(QStringLiteral("Descrizione"), description);
            });
            // A note row fills the invoice row column by column, in order.
            for (const QSqlRecord &row : rows) {
                addRow([&] {
                    // Columns are copied by position, up to the shorter of the two column lists. A
                    // 22-column note row filling a 20-column rows table copies its first 20
                    // values.
                    const int shared = qMin(int(columns.size()), row.count());
                    for (int i = 0; i < shared; ++i)
                        workingCopy.setRowValue(columns.at(i), row.value(i));
                });
                // Once any appended row moves stock, the flag stays true.
                result.stockRows = result.stockRows || movesStock(row.value(QStringLiteral("TipoRiga")));
            }
        }
        // The commit runs only after every note has been appended.
        transaction.commit();
    } catch (const DbError &) {
        // The rows are re-read before the error is rethrown, so the caller sees the failure with a
        // working copy that matches the archive.
        resynchronise(workingCopy);
        throw;
    }
    return result;
}

} // namespace amb::invoicing
