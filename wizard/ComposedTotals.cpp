/*
 * Works out a composed document's header totals from its stored rows and writes them, in euro and
 * lire, onto its header. `compute` sums the rows either through `DocumentRows` or, for
 * `RowTotalsSummed`, row by row, and `write` calls it before building a single UPDATE over the
 * target's total columns.
 */
#include "ComposedTotals.h"

#include "Amounts.h"
#include "Database.h"
#include "IBase.h"
#include "WizardKinds.h"

namespace amb::wizard {

namespace {
// Both queries bind `dataReg` then `numInt` to these placeholders.
const QString kKey = QStringLiteral("DataReg = ? AND NumInt = ?");
}

ComposedTotals::ComposedTotals(QSqlDatabase database, IBase &base)
    : m_database(std::move(database))
    , m_base(base)
{
}

HeaderTotals ComposedTotals::compute(const TargetKind &target, const QVariant &dataReg, qint32 numInt) const
{
    const QString rows = Sql::table(db::Data, target.rowsTable);
    const QVariantList key{dataReg, numInt};
    if (target.totalsRule != TotalsRule::RowTotalsSummed) {
        // No copy list writes an expense: a composed document has none.
        return HeaderTotals::of(target.totalsRule, DocumentRows(m_database, rows, kKey, key).sumsFor(target.totalsRule))
            .asWritten();
    }
    // Each row's own amounts, those its table has (a return note's rows
    // have a total only).
    RowSums sums;
    for (const QSqlRecord &row :
         Sql::records(m_database, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(rows, kKey), key)) {
        // A column the rows table lacks reads as a null QVariant rather than a missing field, so
        // tables without `ValoreEuro` or `ImpostaEuro` still sum.
        const auto amount = [&row](const QString &column) {
            return row.contains(column) ? row.value(column) : QVariant();
        };
        sums.addAmounts(amount(QStringLiteral("ValoreEuro")), amount(QStringLiteral("ImpostaEuro")),
                        amount(QStringLiteral("TotRigaEuro")));
    }
    return HeaderTotals::of(target.totalsRule, sums).asWritten();
}

void ComposedTotals::write(const TargetKind &target, const QVariant &dataReg, qint32 numInt) const
{
    const HeaderTotals totals = compute(target, dataReg, numInt);
    QStringList assignments;
    QVariantList values;
    for (const QString &part : target.totals) {
        // Any part other than "Impon" or "Imposta" takes the total.
        const double euro = part == QLatin1String("Impon")     ? totals.taxable
                            : part == QLatin1String("Imposta") ? totals.vat
                                                               : totals.total;
        // The lire twin is the euro figure converted, as the editors convert it.
        const double lire =
            Amounts::parse(m_base.convertCurrency(Amounts::plainText(euro), true)).value_or(0.0);
        // Each part adds two placeholders, euro then lire, matching the two values appended below.
        assignments << Sql::identifier(target.euroTotal(part)) + QStringLiteral(" = ?")
                    << Sql::identifier(target.lireTotal(part)) + QStringLiteral(" = ?");
        values << euro << lire;
    }
    // The key goes last because the WHERE placeholders follow every SET placeholder.
    values << dataReg << numInt;
    const int changed = Sql::change(m_database,
                                    QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                        .arg(Sql::table(db::Data, target.headerTable),
                                             assignments.join(QStringLiteral(", ")), kKey),
                                    values);
    // Both no header found (0) and more than one header updated count as a failure.
    if (changed != 1)
        throw DbError(QStringLiteral("Errore in Scrittura Dati (Totali)"));
}

} // namespace amb::wizard
