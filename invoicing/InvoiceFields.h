#pragma once

#include <QString>

// The names of the fields of every invoice kind that the controller uses
// besides the parts that own them. The owning parts name the fields through
// these too, so that the test of every kind's fields covers them.
namespace amb::invoicing::invoicefield {

inline const QString Date = QStringLiteral("TDataReg");
inline const QString Number = QStringLiteral("TNumReg");
inline const QString InternalNumber = QStringLiteral("tNumInt");
inline const QString Causal = QStringLiteral("tCausale");
inline const QString MovementDate = QStringLiteral("tDtMag");
inline const QString MovementCausal = QStringLiteral("tCauMag");
inline const QString RowType = QStringLiteral("CBTipoRiga");
inline const QString ItemCode = QStringLiteral("tArt");
inline const QString RowDescription = QStringLiteral("tDescRig");

} // namespace amb::invoicing::invoicefield
