/*
 * Checks one row's fields for a row-type letter in a fixed order and stops at the first failure,
 * recording its message and the box to select. The result carries a copy of the fields as
 * normalized up to that point: code cleared for text rows, empty numbers set to "0", depot cleared
 * where it has no meaning. A passing row also tells whether its stock should be checked.
 */
#include "RowValidation.h"

#include "Amounts.h"

namespace amb::invoicing {

RowCheck checkRow(const RowFields &fields, const RowContext &context)
{
    RowCheck check;
    check.fields = fields;
    RowFields &f = check.fields;
    const QChar type = f.type.toUpper();
    check.typeWord = rowTypeWord(type);
    check.textRow = type == QLatin1Char('N');
    if (check.textRow)
        f.code.clear();
    // Returns the check as it stands, so the caller returns early with the fields normalized so
    // far.
    auto fail = [&check](const QString &message, const QString &box) {
        check.error = FieldError{message, box};
        return check;
    };

    if (!check.textRow && f.code.isEmpty())
        return fail(QStringLiteral("Errore : Codice ") + check.typeWord + QStringLiteral(" non Inserito"), QStringLiteral("tArt"));
    // On an item row an empty description means the code did not decode, hence "Errato".
    if (f.description.isEmpty()) {
        if (check.textRow)
            return fail(QStringLiteral("Errore : Descrizione Riga non Inserita"), QStringLiteral("tDescRig"));
        return fail(QStringLiteral("Errore : Codice ") + check.typeWord + QStringLiteral(" Errato"), QStringLiteral("tArt"));
    }
    if (!f.unit.isEmpty() && f.unitDescription.isEmpty())
        return fail(QStringLiteral("Errore : Unità di Misura Errata"), QStringLiteral("tUM"));

    // An empty quantity counts as 0, so "" becomes "0" and parses.
    if (f.quantity.isEmpty())
        f.quantity = QStringLiteral("0");
    if (!Amounts::parse(f.quantity))
        return fail(QStringLiteral("Errore : Quantità Riga Errata"), QStringLiteral("tQNT"));
    if (f.unitPrice.isEmpty())
        f.unitPrice = QStringLiteral("0");
    if (!Amounts::parse(f.unitPrice))
        return fail(QStringLiteral("Errore : Prezzo Unitario Errato"), QStringLiteral("tPUEuro"));
    if (context.discounts) {
        if (f.discount.isEmpty())
            f.discount = QStringLiteral("0");
        const auto discount = Amounts::parse(f.discount);
        if (!discount)
            return fail(context.discountError, QStringLiteral("tScontoRiga"));
        // Only when asked, the discount must lie within 0..100: 100 passes, 100.5 fails.
        if (context.discountRangeChecked && (*discount < 0 || *discount > 100))
            return fail(context.discountError + QStringLiteral(" (0..100)"), QStringLiteral("tScontoRiga"));
    }

    // A VAT code must be one of Iva with its percentage: never computed as no rate.
    if (!f.vat.isEmpty() && (f.vatDescription.isEmpty() || !context.vatPercent))
        return fail(QStringLiteral("Errore : Codice Iva Errata"), QStringLiteral("tIva"));
    // An exempt customer's row may carry no VAT code only when refuseExemptVat is set.
    if (!f.vat.isEmpty() && context.customerExempt && context.refuseExemptVat)
        return fail(QStringLiteral("Errore : Cliente con Esenzione IVA"), QStringLiteral("tIva"));

    if (context.depotRequired) {
        // Text and service rows carry no depot, so it is cleared rather than required.
        if (check.textRow || type == QLatin1Char('S')) {
            f.depot.clear();
            f.depotDescription.clear();
        } else if (f.depot.isEmpty() || f.depotDescription.isEmpty()) {
            return fail(QStringLiteral("Errore : Codice Deposito Errato"), QStringLiteral("tDeposito"));
        }
    } else if (!f.depot.isEmpty() && f.depotDescription.isEmpty()) {
        return fail(QStringLiteral("Errore : Codice Deposito Errato"), QStringLiteral("tDeposito"));
    }

    // Stock is checked only for article and bill-of-materials rows, and only with a warehouse.
    check.checkStock = context.warehousePresent && (type == QLatin1Char('A') || type == QLatin1Char('D'));
    return check;
}

} // namespace amb::invoicing
