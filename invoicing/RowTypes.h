#pragma once

#include "IBase.h"

#include <QChar>
#include <QString>

namespace amb::invoicing {

// What a row type (the rows' TipoRiga letter) means wherever an item row is
// read: the word the row messages use, the registry its items come from, the
// price-list look-up of its items and the base object's look-up of them.
struct RowTypeInfo
{
    QChar letter;
    QString word;          // "Articolo", "Distinta", ...
    QString registry;      // "Articoli", ...; a bill of materials is an article
    int priceListLookup;   // 0: its items have no price-list rows
    void (IBase::*lookup)();
};

// Null for a text row ('N'), no type or an unknown letter.
const RowTypeInfo *rowTypeInfo(QChar letter);

// The type's word in the row messages ("" for a text row or no type).
QString rowTypeWord(QChar letter);
// Article, bill-of-materials and material rows move stock.
bool movesStock(QChar letter);

} // namespace amb::invoicing
