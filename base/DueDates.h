#pragma once

// Due dates and instalments of a document from its payment method.

#include "PrintCurrency.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <utility>

namespace amb::base {

// A payment method as data.ModPag keeps it.
struct PaymentMethod
{
    QString code;
    QString description;
    int instalments = 0;      // Rate
    bool endOfMonth = false;  // FineMese
    QList<int> days;          // Scad1, Scad2, ...: days from the document date
};

struct Instalment
{
    QDate date;
    double amount = 0.0;

    bool operator==(const Instalment &) const = default;
};

class DueDates
{
public:
    static constexpr int kMaxInstalments = 12;

    // The instalments of a document of `total` euro dated `documentDate`:
    // one for each of the method's instalments (at most twelve), due its days
    // after the document date, moved to that month's last day when the method
    // pays at the end of the month. The total is shared evenly in cents and
    // the remainder goes on the last, so the amounts add up to the total. A
    // method without instalments, or a document without a date, has none.
    static QList<Instalment> instalments(const QDate &documentDate, double total, const PaymentMethod &method);

    // The payment method of data.ModPag with that code (letter case ignored);
    // nothing when there is none. Throws DbError.
    static std::optional<PaymentMethod> readMethod(const QSqlDatabase &database, const QString &code);

    // The instalments' amounts in a print currency, adding up to their euro
    // sum converted, as the document's total prints: each is its euro amount
    // converted, and the units its rounding leaves the sum short (or over)
    // go one to an instalment, to those that rounding moved furthest the
    // other way, so that none is more than a unit from its exact conversion
    // and none changes sign.
    static QList<double> convertedAmounts(const QList<Instalment> &instalments, const PrintCurrency &currency);

    // Report variables for the instalments: "<prefix>.Rate" (how many), then
    // "<prefix>.Data<n>" (dd/MM/yyyy), "<prefix>.Importo<n>" (in euro) and
    // "<prefix>.ImportoValuta<n>" (in the print currency, see
    // convertedAmounts), the amounts as plain number text, for n from 1 to 12,
    // empty beyond the last instalment so that a layout never shows the due
    // dates of an earlier document.
    static QList<std::pair<QString, QString>> reportVariables(const QList<Instalment> &instalments,
                                                              const PrintCurrency &currency = PrintCurrency::euro(),
                                                              const QString &prefix = QStringLiteral("Scadenze"));
};

} // namespace amb::base
