#pragma once

#include "FieldLinks.h"
#include "InvoiceFields.h"
#include "KindBehaviour.h"

namespace amb::invoicing {

// The automatic warehouse movement of a kind that moves stock: the movement
// frame (date and causal) on the page the profile names, its check with the
// header (a date in the fiscal year and a causal of the kind's sign, both or
// neither, where a movement is wanted), the check that some row moves under
// the causal given, the movement written inside the
// save's transaction and deleted, with its stock given back, inside the
// delete's.
class MovementPart : public FieldPart, public WarehousePart
{
public:
    using FieldPart::FieldPart;

    void describe(EditorLayout &layout) const override;
    void attach() override;
    void readHeader(HeaderFields &fields) const override;
    bool checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const override;
    int headerCheckPlace() const override { return checkorder::Movement; }

    std::optional<Outcome> checkRowsToMove() override;
    qint32 writeMovement(const DocumentStore::SaveContext &context) override;
    void deleteMovement() override;

private:
    // The fields the part uses.
    const QString m_tDtMag = useField(invoicefield::MovementDate);
    const QString m_tCauMag = useField(invoicefield::MovementCausal);
    const QString m_tDescCauMag = useField(QStringLiteral("tDescCauMag"));
    const QString m_TDataReg = useField(invoicefield::Date);
};

} // namespace amb::invoicing
