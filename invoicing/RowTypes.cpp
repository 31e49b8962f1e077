/*
 * Maps a row-type letter case-insensitively to a fixed table of four types, each with its word,
 * its registry from ItemPrices, a price-list look-up and an IBase look-up member; any other letter
 * gives null. rowTypeWord falls back to "", and movesStock is true for A, D and M.
 */
#include "RowTypes.h"

#include "ItemPrices.h"

#include <array>

namespace amb::invoicing {

const RowTypeInfo *rowTypeInfo(QChar letter)
{
    // The table is built once, on the first call; the 'D' entry's 0 price-list look-up means no
    // price-list rows.
    static const std::array<RowTypeInfo, 4> types = {{
        {QLatin1Char('A'), QStringLiteral("Articolo"), ItemPrices::registry(QLatin1Char('A')), lookup::ArticlePrices,
         &IBase::openArticleLookup},
        {QLatin1Char('D'), QStringLiteral("Distinta"), ItemPrices::registry(QLatin1Char('D')), 0,
         &IBase::openBillOfMaterialsLookup},
        {QLatin1Char('M'), QStringLiteral("Materiale"), ItemPrices::registry(QLatin1Char('M')), lookup::MaterialPrices,
         &IBase::openMaterialLookup},
        {QLatin1Char('S'), QStringLiteral("Servizio"), ItemPrices::registry(QLatin1Char('S')), lookup::ServicePrices,
         &IBase::openServiceLookup},
    }};
    const QChar upper = letter.toUpper();
    for (const RowTypeInfo &type : types) {
        if (type.letter == upper)
            return &type;
    }
    return nullptr;
}

QString rowTypeWord(QChar letter)
{
    const RowTypeInfo *type = rowTypeInfo(letter);
    return type ? type->word : QString();
}

bool movesStock(QChar letter)
{
    const QChar upper = letter.toUpper();
    return upper == QLatin1Char('A') || upper == QLatin1Char('D') || upper == QLatin1Char('M');
}

} // namespace amb::invoicing
