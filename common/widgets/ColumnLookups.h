#pragma once

#include "AmbrivoWidgets.h"
#include "RecordForm.h"

namespace amb {

// Which look-up a column's box opens on a double-click, by the column's name
// (idModPag the payment methods, idCliente the customers, CdIva the VAT codes,
// ...), and what it puts in the box.
class AMB_WIDGETS_EXPORT ColumnLookups
{
public:
    // `causalTable` tells which causals a "idCausaleDoc" box offers
    // ("CauMag" for warehouse movements, else the document causals).
    static RecordForm::LookupProvider provider(IBase *base, const QString &causalTable = QString());
};

} // namespace amb
