#include "RowTypes.h"

#include <array>

namespace amb::invoicing {

const RowTypeInfo *rowTypeInfo(QChar letter)
{
    static const std::array<RowTypeInfo, 4> types = {{
        {QLatin1Char('A'), QStringLiteral("Articolo"), QStringLiteral("Articoli"), lookup::ArticlePrices,
         &IBase::openArticleLookup},
        {QLatin1Char('D'), QStringLiteral("Distinta"), QStringLiteral("Articoli"), 0, &IBase::openBillOfMaterialsLookup},
        {QLatin1Char('M'), QStringLiteral("Materiale"), QStringLiteral("Materiali"), lookup::MaterialPrices,
         &IBase::openMaterialLookup},
        {QLatin1Char('S'), QStringLiteral("Servizio"), QStringLiteral("Servizi"), lookup::ServicePrices,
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
