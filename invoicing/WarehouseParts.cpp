/*
 * Provides the editor part for a document's warehouse movement reference. describe puts the date
 * and causal frame on the panel the profile names, and attach links the causal code to its
 * description from CauMag. readHeader copies the three fields into the header fields that
 * checkHeader then validates. Around saving, checkRowsToMove warns when no row moves under the
 * causal. writeMovement builds a WarehouseMovement source from the saved header and creates the
 * movement, and deleteMovement removes the movement that the working copy's header names.
 */
#include "WarehouseParts.h"

#include "Dates.h"
#include "DocumentModel.h"
#include "EditorLayout.h"
#include "PartHost.h"
#include "WarehouseMovement.h"
#include "WorkingCopy.h"

namespace amb::invoicing {

void MovementPart::describe(EditorLayout &layout) const
{
    using B = BoxSpec;
    layout.addFrame(layout.profile().warehousePanel,
                    {QStringLiteral("FRMMag"), QStringLiteral("Rif. Movimento di Magazzino"),
                     {{QStringLiteral("Data"), {B::date(m_tDtMag, QStringLiteral("MMDataReg"), KeyKind::None)}},
                      {QStringLiteral("Causale"), {B::text(m_tCauMag, QStringLiteral("MMidCausaleDoc"), 5),
                                                   B::description(m_tDescCauMag)}}},
                     20});
}

void MovementPart::attach()
{
    m_links.codeTable(m_tCauMag, m_tDescCauMag, QStringLiteral("CauMag"),
                      lookup::WarehouseCausals);
}

void MovementPart::readHeader(HeaderFields &fields) const
{
    const DocumentModel &model = m_links.model();
    fields.movementDate = model.text(m_tDtMag);
    fields.movementCausal = model.text(m_tCauMag);
    fields.movementCausalDescription = model.text(m_tDescCauMag);
}

bool MovementPart::checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const
{
    // With no warehouse, or no movement wanted, the check passes without looking at the fields.
    if (!context.warehousePresent || !context.movementWanted)
        return true;
    const auto fail = &HeaderValidation::fail;
    const ArchiveReader &archive = m_host.archive();
    // A date field still showing only its empty mask counts as no date given.
    const bool dateGiven = !Dates::isEmptyMask(fields.movementDate);
    if (dateGiven) {
        const auto moved = HeaderValidation::dateOf(fields.movementDate);
        if (!moved)
            return fail(check, QStringLiteral("Errore : Data Movimento Magazzino Errata"), m_tDtMag);
        const auto year = archive.fiscalYear(context.fiscalYearCode);
        // A missing fiscal year is reported on the document date field, not on the movement date.
        if (!year)
            return fail(check, QStringLiteral("Errore : Esercizio Azienda non Impostato"), m_TDataReg);
        if (!year->contains(*moved))
            return fail(check, QStringLiteral("Errore : Data Movimento Magazzino Errata per Esercizio"),
                        m_tDtMag);
    }
    // This is set whenever the check gets this far, even when no causal was typed.
    check.causalRead = true;
    const bool causalGiven = !fields.movementCausal.isEmpty();
    if (causalGiven) {
        const QString wrong = QStringLiteral("Errore : Causale Magazzino Errato");
        // A code without a description is refused before the archive is read.
        if (fields.movementCausalDescription.isEmpty())
            return fail(check, wrong, m_tCauMag);
        const auto causal = archive.warehouseCausal(fields.movementCausal);
        if (!causal)
            return fail(check, wrong, m_tCauMag);
        // The untrimmed sign is compared with the profile's refused sign taken as a one-character
        // string.
        if (causal->sign == QString(m_host.profile().refusedCausalSign))
            return fail(check, QStringLiteral("Errore : Causale con Segno Operazione Errata per Fattura"),
                        m_tCauMag);
        // The sign and the type of an accepted causal are passed on in the check for later use.
        check.causalSign = causal->sign;
        check.causalType = causal->type;
    }
    // Both or neither: a date without a causal, or a causal without a date, fails, and the error
    // is shown on the date field.
    if (dateGiven != causalGiven)
        return fail(check, QStringLiteral("Errore : Rif. Mov. Magazzino non Inseriti Completamente"), m_tDtMag);
    return true;
}

std::optional<Outcome> MovementPart::checkRowsToMove()
{
    // Errors are cleared first, so a passing check leaves none on screen.
    m_host.clearErrors();
    IBase *base = m_host.base();
    const KindProfile &profile = m_host.profile();
    // hasRowsToMove reads the archive and the rows table and can throw DbError.
    if (WarehouseMovement(*base, profile).hasRowsToMove(m_links.model().text(m_tCauMag)))
        return std::nullopt;
    // The movement date comes forward with the message.
    m_host.setPage(profile.pageOf(profile.warehousePanel));
    m_host.selectField(m_tDtMag);
    return Outcome::box(QStringLiteral("Attenzione : non ci sono Righe Documento da Movimentare in Magazzino\n"
                                       "secondo i parametri di Movimentazione Magazzino Inseriti."));
}

qint32 MovementPart::writeMovement(const DocumentStore::SaveContext &context)
{
    // Only for a document that wants one, with a causal given and the
    // warehouse module present.
    IBase *base = m_host.base();
    const QSqlRecord &header = context.header;
    // The causal is read from the header being saved, not from the editor fields.
    const QString causal = header.value(QStringLiteral("MMidCausaleDoc")).toString().trimmed();
    // 0 is the same "no movement" result that create gives, so callers need only one test.
    if (!base || !base->values().warehousePresent || !m_host.movementWanted() || causal.isEmpty())
        return 0;
    WarehouseMovement::Source source;
    source.movementDate = Dates::fromDb(header.value(QStringLiteral("MMDataReg")));
    source.causalCode = causal;
    // The document date is turned into display text for the movement's note.
    source.documentDate = Dates::toDisplay(Dates::fromDb(header.value(QStringLiteral("DataReg"))));
    source.documentNumber = header.value(QStringLiteral("Numero")).toString();
    source.rowsNumbered = context.rowsNumbered;
    return WarehouseMovement(*base, m_host.profile()).create(source);
}

void MovementPart::deleteMovement()
{
    // Nothing happens when the working copy's header names no causal.
    if (const auto link = WarehouseMovement::linkOf(m_host.workingCopy().header()))
        WarehouseMovement(*m_host.base(), m_host.profile()).remove(*link);
}

} // namespace amb::invoicing
