/*
 * Checks the supplier and movement page in a fixed order and stops at the first failure, giving
 * its message and the field to focus. A passed result records whether a movement was asked for,
 * with its date and causal type. The fiscal year and causal are checked only when a movement is
 * asked for.
 */
#include "SupplierMovementCheck.h"

#include "Dates.h"
#include "WizardKinds.h"

namespace amb::wizard {

namespace {
SupplierMovementCheck failure(const char *message, SupplierMovementCheck::Field focus)
{
    SupplierMovementCheck check;
    check.message = QString::fromUtf8(message);
    check.focus = focus;
    return check;
}
} // namespace

bool SupplierMovementCheck::movementAsked(const SupplierMovementInput &input)
{
    const TargetKind *kind = WizardKinds::target(input.targetKind);
    // An unknown target kind, or one without movement fields, never asks for a movement; otherwise
    // a typed date or a causal code is enough.
    return kind && kind->movementFields
           && (!Dates::isEmptyMask(input.movementDate) || !input.causalCode.isEmpty());
}

SupplierMovementCheck SupplierMovementCheck::run(const SupplierMovementInput &input)
{
    const TargetKind *kind = WizardKinds::target(input.targetKind);
    // The supplier is checked only for a kind with supplier fields; a missing name means the code
    // was not found.
    if (kind && kind->supplierFields && (input.supplierName.isEmpty() || input.supplierCode.isEmpty()))
        return failure("Codice Fornitore Errato", Field::SupplierCode);

    SupplierMovementCheck passed;
    // Without a movement, passing leaves movementRequested false and the date empty.
    if (!movementAsked(input))
        return passed;

    // Day first and strict: 31/02 is no date.
    const QDate date = Dates::fromDisplay(input.movementDate);
    if (!date.isValid())
        return failure("Data Movimento Magazzino Errata", Field::MovementDate);
    if (!input.fiscalYear)
        return failure("Esercizio Azienda non Definito", Field::MovementDate);
    // Both ends of the fiscal year are included.
    if (date < input.fiscalYear->first || date > input.fiscalYear->last)
        return failure("Data Movimento Magazzino Errata per Esercizio", Field::MovementDate);
    // A typed code with no description is rejected before the causal itself is looked at.
    if (input.causalDescription.isEmpty() && !input.causalCode.isEmpty())
        return failure("Causale Mov. Magazzino Errata", Field::Causal);
    if (!input.causal)
        return failure("Causale Mov. Magazzino Errata", Field::Causal);
    // kind is not null here, since movementAsked returned true only for a known kind.
    if (!kind->acceptsSign(input.causal->sign))
        return failure("Causale con Segno Operazione Errata", Field::Causal);

    passed.movementRequested = true;
    passed.causalType = input.causal->type;
    passed.movementDate = date;
    return passed;
}

} // namespace amb::wizard
