/*
 * Composes a new document from a stored source document inside one database transaction. compose
 * checks that the target kind offers the source kind, opens the transaction, finds the source
 * through findSource and hands it to dispatchComposer. It commits only when that call returns.
 * dispatchComposer checks today against the current fiscal year, takes a new number and optionally
 * writes a stock movement whose key goes into the new header. It then copies the header and rows
 * from the source, adds credit-note work for invoice and return-note sources, and writes the
 * totals. A DbError thrown anywhere on that path skips the commit and becomes a Failed result
 * carrying the error's shown text.
 */
#include "ArchiveComposer.h"

#include "Clock.h"
#include "ComposedTotals.h"
#include "CreditNoteRows.h"
#include "Database.h"
#include "Dates.h"
#include "DocumentCopier.h"
#include "FiscalYear.h"
#include "IBase.h"
#include "SearchPeriod.h"
#include "WizardArchive.h"
#include "WizardKinds.h"

namespace amb::wizard {

// Shared text for the NothingWritten result when no header matches the requested day and number,
// or when the matching header has no rows.
const QString ArchiveComposer::kNothingToCompose =
    QStringLiteral("Nessun documento creato: il documento di partenza non esiste più o non ha righe.");

ArchiveComposer::ArchiveComposer(IBase &base)
    : m_base(base)
{
}

CompositionResult ArchiveComposer::compose(const CompositionRequest &request)
{
    // A null target or source, or a pair the target does not offer, is answered before any
    // database access or lock.
    if (!request.target || !request.source || !request.target->offers(request.source->code))
        return {CompositionResult::Status::NothingWritten,
                QStringLiteral("Nessun documento creato: il tipo di documento di partenza non è previsto."), {}};
    try {
        const QSqlDatabase database = m_base.database();
        // The write lock is taken first: the source read below is the one
        // composed, and nobody numbers or writes in between.
        Transaction transaction(database);
        const std::optional<StoredSource> source = findSource(database, request);
        if (!source)
            return {CompositionResult::Status::NothingWritten, kNothingToCompose, {}};
        // dispatchComposer returns its NothingWritten result before any write, so committing that
        // result commits nothing.
        const CompositionResult result = dispatchComposer(database, request, *source);
        transaction.commit();
        return result;
    } catch (const DbError &error) {
        // This also catches the DbError thrown when the header or row copy counts do not match;
        // commit() has not run by then.
        return {CompositionResult::Status::Failed, error.shown(), {}};
    }
}

// The header is matched by the bounds of the requested day rather than by equality. The value
// actually stored (possibly with a time of day) then keys the row count, so rows are counted
// against the exact header key.
std::optional<ArchiveComposer::StoredSource> ArchiveComposer::findSource(const QSqlDatabase &database,
                                                                         const CompositionRequest &request) const
{
    const SourceKind &kind = *request.source;
    // The day as listed; a stored date may carry a time of day.
    const QVariant dataReg = Sql::value(database,
                                        QStringLiteral("SELECT DataReg FROM %1 WHERE %2 AND NumInt = ? LIMIT 1")
                                            .arg(Sql::table(db::Data, kind.headerTable),
                                                 SearchPeriod::sqlCondition(QStringLiteral("DataReg"))),
                                        SearchPeriod::sqlBounds(request.sourceDataReg, request.sourceDataReg)
                                            << request.sourceNumInt);
    // An invalid QVariant means no header in that day had the requested NumInt.
    if (!dataReg.isValid())
        return std::nullopt;
    const int rows = Sql::value(database,
                                QStringLiteral("SELECT count(*) FROM %1 WHERE DataReg = ? AND NumInt = ?")
                                    .arg(Sql::table(db::Data, kind.rowsTable)),
                                {dataReg, request.sourceNumInt})
                         .toInt();
    // A header without rows is treated like a missing source.
    if (rows == 0)
        return std::nullopt;
    // The row count is kept so that dispatchComposer can check that every row was copied.
    return StoredSource{dataReg, request.sourceNumInt, rows};
}

CompositionResult ArchiveComposer::dispatchComposer(const QSqlDatabase &database, const CompositionRequest &request,
                                                    const StoredSource &source)
{
    const TargetKind &target = *request.target;
    const SourceKind &kind = *request.source;
    FillValues values;
    // Conversion rate, decimals and today's date feed CopyLists::resolve for columns whose value
    // is computed rather than copied.
    values.euroRate = m_base.values().euroRate;
    values.lireDecimals = m_base.values().baseDecimals;
    values.today = Clock::today();
    // The new document is dated today and numbered in the current fiscal
    // year's register: today must lie in that year, as in the editors.
    const QString outside =
        FiscalYear::newDocumentDateError(FiscalYear::find(database, m_base.values().fiscalYearCode), values.today);
    // A non-empty error returns before assignNewNumber, so no number is taken for a document that
    // cannot be dated today.
    if (!outside.isEmpty())
        return {CompositionResult::Status::NothingWritten, outside, {}};
    // The number is taken with commit set, before the movement and before any copy.
    values.number = assignNewNumber(target);
    values.fiscalYear = m_base.values().fiscalYearCode;
    // Supplier values are filled only for targets with supplier fields; the record comes from the
    // archive by the request's code.
    if (target.supplierFields) {
        values.supplierId = request.supplierId;
        values.supplier = WizardArchive(database).supplierRecord(request.supplierCode);
    }

    const CopyList list = CopyLists::of(kind, target);
    const DocumentCopier copier(database);
    // Building this list calls linkStockMovement, so the movement is written here, before the
    // header copy, and its key columns travel with the header.
    const QList<ColumnFill> header = CopyLists::resolve(list.header, values) + linkStockMovement(request, source);
    // Exactly one header row must be written; any other count throws, so the uncommitted
    // transaction holds nothing of this document.
    if (copier.copy(target.headerTable, kind.headerTable, source.dataReg, source.numInt, header) != 1)
        throw DbError(QStringLiteral("Errore in Scrittura Dati (Testata)"));
    // The copied row count must equal the count findSource took under the same lock.
    const int rows = copier.copy(target.rowsTable, kind.rowsTable, source.dataReg, source.numInt,
                                 CopyLists::resolve(list.rows, values));
    if (rows != source.rows)
        throw DbError(QStringLiteral("Errore in Scrittura Dati (Righe)"));
    // The result text shows today in display form and the new number.
    CompositionResult result{CompositionResult::Status::Composed,
                             QStringLiteral("Data : %1 Numero : %2").arg(Dates::toDisplay(values.today)).arg(values.number),
                             {}};
    // A credit note credits what its source charged: an invoice's expenses
    // as rows, a return note's goods at the prices the editor gives them.
    const DocumentKey composed{Dates::toIso(values.today), values.number};
    const DocumentKey stored{source.dataReg, source.numInt};
    // Only invoice sources set uncreditedVat (they also receive the copied row count) and only
    // return-note sources set notice; other composers add nothing here.
    if (kind.composer == Composer::FromInvoice)
        result.uncreditedVat = CreditNoteRows(database, m_base, target, composed).creditInvoice(kind, stored, rows);
    else if (kind.composer == Composer::FromReturnNote)
        result.notice = CreditNoteRows(database, m_base, target, composed).priceReturnedRows(kind, stored);
    // The totals are the new document's own, as its kind's save makes them
    // from its rows, never the source's.
    ComposedTotals(database, m_base).write(target, composed.dataReg, composed.numInt);
    return result;
}

qint32 ArchiveComposer::assignNewNumber(const TargetKind &target)
{
    // The request names the target's numbering code, kind number and header table, and the current
    // fiscal year; commit is set so the number is taken at once.
    NumberRequest request;
    request.registerType = QStringLiteral("*");
    request.code = target.numberingCode;
    request.fiscalYear = m_base.values().fiscalYearCode;
    request.typeNumber = target.kindNumber;
    request.documentsTable = target.headerTable;
    request.commit = true;
    return m_base.nextNumber(request);
}

QList<ColumnFill> ArchiveComposer::linkStockMovement(const CompositionRequest &request, const StoredSource &source)
{
    // No movement and no key columns unless the user asked for one and the target has movement
    // fields.
    if (!request.movementRequested || !request.target->movementFields)
        return {};
    StockMovementRequest movement;
    movement.sourceKindName = request.sourceText;
    // The source date is read from its stored form and passed as ISO text.
    movement.sourceDataReg = Dates::toIso(Dates::fromDb(source.dataReg));
    movement.sourceNumero = request.sourceNumero;
    movement.sourceNumInt = source.numInt;
    movement.sourceRowsTable = request.source->rowsTable;
    movement.movementDate = request.movementDate;
    movement.causalCode = request.causalCode;
    movement.causalType = request.causalType;
    // The returned number becomes MMNumInt. The movement date is converted from the display text
    // the user typed into ISO form for MMDataReg.
    const qint32 number = m_base.writeStockMovement(movement);
    return {{QStringLiteral("MMDataReg"), Fill::Value, {}, Dates::toIso(Dates::fromDisplay(request.movementDate))},
            {QStringLiteral("MMidCausaleDoc"), Fill::Value, {}, request.causalCode},
            {QStringLiteral("MMNumInt"), Fill::Value, {}, number}};
}

} // namespace amb::wizard
