/*
 * Lists the print currencies in a fixed order: the euro, then the base currency unless it is empty
 * or the euro, then the currency table's rows by code.
 */
#include "PrintCurrencies.h"

#include "Database.h"

namespace amb::base {

QList<CurrencyChoice> PrintCurrencies::list(const QSqlDatabase &database, const IBase::Values &values)
{
    QList<CurrencyChoice> choices;
    const PrintCurrency euro = PrintCurrency::euro();
    choices.append({euro.name, QStringLiteral("Euro"), euro.factor, euro.decimals});
    if (!values.baseCurrency.isEmpty() && !PrintCurrency{values.baseCurrency}.isEuro())
        choices.append({values.baseCurrency, QStringLiteral("Valuta di Base"), values.euroRate, values.baseDecimals});
    const auto rows = Sql::records(database, QStringLiteral("SELECT Codice, \"Desc\", Cambio, Decimali FROM data.Valute "
                                                            "ORDER BY Codice"));
    for (const QSqlRecord &row : rows) {
        const QString code = row.value(0).toString();
        bool known = false;
        for (const CurrencyChoice &choice : choices)
            known = known || choice.name.compare(code, Qt::CaseInsensitive) == 0;
        // Codes already listed, compared without letter case, are skipped, and so are rows with no
        // exchange rate.
        if (known || row.value(2).isNull())
            continue;
        choices.append({code, row.value(1).toString(), row.value(2).toDouble(), row.value(3).toInt()});
    }
    return choices;
}

} // namespace amb::base
