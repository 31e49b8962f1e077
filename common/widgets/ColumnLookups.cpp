/*
 * Builds the callback that turns a column name, compared in lower case, into a look-up on IBase.
 * Numbered tables open through openLookup, whose error text is shown in a critical box. Customers,
 * suppliers, agents, price lists, carriers and articles open through their own IBase methods. Both
 * kinds answer with lookupResult(1); an unknown column or a null base gives an empty string.
 */
#include "ColumnLookups.h"

#include "Dialogs.h"

#include <QApplication>

namespace amb {

RecordForm::LookupProvider ColumnLookups::provider(IBase *base, const QString &causalTable)
{
    // The callback keeps `base` as a raw pointer and a copy of `causalTable`, so `base` must
    // outlive the provider.
    return [base, causalTable](const QString &column) -> QString {
        if (!base)
            return {};
        const QString name = column.toLower();
        // Gives an empty string, after showing the error, when the look-up cannot open.
        auto numbered = [base](int number) -> QString {
            const QString error = base->openLookup(number);
            if (!error.isEmpty()) {
                // Over the record window whose column asked for the look-up.
                ui::showMessage(error, base->values().appTitle, ui::Icon::Critical, ui::Button::Ok,
                                ui::Button::NoButton, QApplication::activeWindow());
                return {};
            }
            return base->lookupResult(1);
        };
        // These look-ups report no error; their result is read right after they open.
        auto registry = [base](void (IBase::*open)()) -> QString {
            (base->*open)();
            return base->lookupResult(1);
        };
        // Some columns match by prefix: "IdIvaVendita" lowercases to "idivavendita", which starts
        // with "idiva" and opens the VAT codes.
        if (name == QLatin1String("idzona") || name == QLatin1String("zona"))
            return numbered(lookup::Zones);
        if (name == QLatin1String("um") || name.startsWith(QLatin1String("idum")))
            return numbered(lookup::Units);
        if (name == QLatin1String("idpagamento"))
            return numbered(lookup::PaymentTypes);
        if (name == QLatin1String("cdiva") || name.startsWith(QLatin1String("idiva")))
            return numbered(lookup::VatCodes);
        if (name == QLatin1String("idesercizio"))
            return numbered(lookup::FiscalYears);
        if (name == QLatin1String("deposito") || name == QLatin1String("iddeposito"))
            return numbered(lookup::Depots);
        if (name == QLatin1String("idmodpag"))
            return numbered(lookup::PaymentMethods);
        if (name.startsWith(QLatin1String("idstato")) || name == QLatin1String("stato"))
            return numbered(lookup::States);
        // "mmidcausaledoc" always opens the warehouse causals. "idcausaledoc" opens them only when
        // `causalTable` is "CauMag" in any case, such as "caumag"; otherwise it opens the document
        // causals.
        if (name == QLatin1String("idcausaledoc") || name == QLatin1String("mmidcausaledoc"))
            return numbered(causalTable.compare(QLatin1String("CauMag"), Qt::CaseInsensitive) == 0
                                    || name == QLatin1String("mmidcausaledoc")
                                ? lookup::WarehouseCausals
                                : lookup::DocumentCausals);
        if (name == QLatin1String("idcliente"))
            return registry(&IBase::openCustomerLookup);
        if (name == QLatin1String("idfornitore"))
            return registry(&IBase::openSupplierLookup);
        if (name == QLatin1String("idagente"))
            return registry(&IBase::openAgentLookup);
        if (name == QLatin1String("idlistino"))
            return registry(&IBase::openPriceListLookup);
        if (name == QLatin1String("idvett1") || name == QLatin1String("idvett2"))
            return registry(&IBase::openCarrierLookup);
        if (name == QLatin1String("idarticolo") || name == QLatin1String("articolo"))
            return registry(&IBase::openArticleLookup);
        // Any other column opens no look-up.
        return {};
    };
}

} // namespace amb
