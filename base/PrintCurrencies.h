#pragma once

#include "IBase.h"

#include <QSqlDatabase>

namespace amb::base {

// The currencies a document can be printed in: the euro, the company's base
// currency at the company's rate, and the rows of the currency table.
struct CurrencyChoice
{
    QString name;
    QString description;
    double factor = 1.0;
    int decimals = 2;

    PrintCurrency currency() const { return {name, factor, decimals}; }
    // "factor;decimals" as the print reads it.
    QString resultText() const { return currency().lookupText(); }
};

class PrintCurrencies
{
public:
    static QList<CurrencyChoice> list(const QSqlDatabase &database, const IBase::Values &values);
};

} // namespace amb::base
