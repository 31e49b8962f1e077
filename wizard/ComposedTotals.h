#pragma once

#include "DocumentTotals.h"

#include <QSqlDatabase>
#include <QVariant>

namespace amb {
class IBase;
}

namespace amb::wizard {

struct TargetKind;

// The header totals of a composed document: worked out from the rows the
// composition wrote, by the rule the target kind's own save uses, in euro
// and, converted, in lire, so that the document saved again unchanged
// stores the figures it was composed with. Runs in the composition's
// transaction; throws DbError.
class ComposedTotals
{
public:
    ComposedTotals(QSqlDatabase database, IBase &base);

    // The totals of the stored document `dataReg`, `numInt` of `target`'s tables.
    HeaderTotals compute(const TargetKind &target, const QVariant &dataReg, qint32 numInt) const;
    // Computes them and writes them on the document's header.
    void write(const TargetKind &target, const QVariant &dataReg, qint32 numInt) const;

private:
    QSqlDatabase m_database;
    IBase &m_base;
};

} // namespace amb::wizard
