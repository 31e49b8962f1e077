#pragma once

// Expenses and VAT rates as the totals tests build them: the rates of codes
// "20", "10" and "4", and a document's four expense slots.
#include "DocumentTotals.h"

#include <QList>
#include <QString>
#include <optional>

namespace amb::test {

inline VatRateLookup rates()
{
    return [](const QString &code) -> std::optional<double> {
        if (code == QLatin1String("20"))
            return 20.0;
        if (code == QLatin1String("10"))
            return 10.0;
        if (code == QLatin1String("4"))
            return 4.0;
        return std::nullopt;
    };
}

inline Expense expense(const QString &description, const QString &euro, const QString &code = QString(),
                       bool weighted = false)
{
    Expense e;
    e.description = description;
    e.euroText = euro;
    e.vatCode = code;
    e.vatDescription = code.isEmpty() || !rates()(code) ? QString() : QStringLiteral("Aliquota ") + code;
    e.weighted = weighted;
    return e;
}

inline QList<Expense> noExpenses()
{
    return {expense({}, QStringLiteral("0")), expense({}, QStringLiteral("0")), expense({}, QStringLiteral("0")),
            expense({}, QStringLiteral("0"))};
}

} // namespace amb::test
