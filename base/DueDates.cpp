/*
 * Splits a document total into dated instalments from a payment method read from data.ModPag,
 * converts them into a print currency and turns them into report variable pairs.
 * BaseClass::declareDueDateVariables calls readMethod(), then instalments(), then
 * reportVariables(), which calls convertedAmounts() itself. After conversion the instalments are
 * adjusted so their sum matches the converted total.
 */
#include "DueDates.h"

#include "Amounts.h"
#include "Database.h"
#include "Dates.h"

#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace amb::base {

QList<Instalment> DueDates::instalments(const QDate &documentDate, double total, const PaymentMethod &method)
{
    // A negative count becomes 0, which returns no instalments; counts above kMaxInstalments are
    // capped.
    const int count = qBound(0, method.instalments, kMaxInstalments);
    QList<Instalment> result;
    if (count == 0 || !documentDate.isValid())
        return result;

    // Example: total 100 in 3 instalments gives a share of 33.33, so the first two are 33.33 and
    // the last 100 - 66.66 = 33.34.
    const double share = Amounts::round(total / count, 2);
    double allotted = 0.0;
    for (int i = 0; i < count; ++i) {
        // A missing day offset counts as 0, so that instalment falls on the document date.
        QDate due = documentDate.addDays(method.days.value(i, 0));
        if (method.endOfMonth)
            due = QDate(due.year(), due.month(), due.daysInMonth());
        const bool last = i == count - 1;
        // The last takes what the others left, in cents.
        const double amount = last ? Amounts::round(total - allotted, 2) : share;
        allotted = Amounts::round(allotted + amount, 2);
        result.append({due, amount});
    }
    return result;
}

std::optional<PaymentMethod> DueDates::readMethod(const QSqlDatabase &database, const QString &code)
{
    const auto rows = Sql::records(database, QStringLiteral("SELECT * FROM data.ModPag WHERE Codice = ?"), {code});
    // No method with that code gives nullopt.
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord &row = rows.first();
    PaymentMethod method;
    method.code = row.value(QStringLiteral("Codice")).toString();
    method.description = row.value(QStringLiteral("Desc")).toString();
    method.instalments = row.value(QStringLiteral("Rate")).toInt();
    method.endOfMonth = row.value(QStringLiteral("FineMese")).toInt() != 0;
    // The day offsets are read from Scad1 up to Scad and kMaxInstalments, one per possible
    // instalment.
    for (int i = 1; i <= kMaxInstalments; ++i)
        method.days << row.value(QStringLiteral("Scad%1").arg(i)).toInt();
    return method;
}

QList<double> DueDates::convertedAmounts(const QList<Instalment> &instalments, const PrintCurrency &currency)
{
    QList<double> amounts;
    double euroSum = 0.0;
    double sum = 0.0;
    for (const Instalment &instalment : instalments) {
        amounts.append(currency.converted(instalment.amount));
        euroSum += instalment.amount;
        sum += amounts.last();
    }
    const double unit = std::pow(10.0, -currency.decimals);
    // The number of last-decimal units by which the converted parts miss the converted total.
    // Example: parts 333 + 333 + 333 against a total of 1000 at 0 decimals gives units = 1.
    const qint64 units = qRound64((currency.converted(Amounts::round(euroSum, 2)) - sum) / unit);
    if (units == 0)
        return amounts;
    const double step = units > 0 ? unit : -unit;
    // How far rounding moved each the other way from its exact conversion.
    const auto moved = [&](qsizetype i) { return (instalments[i].amount * currency.factor - amounts[i]) * (units > 0 ? 1 : -1); };
    QList<qsizetype> order(amounts.size());
    std::iota(order.begin(), order.end(), 0);
    // The instalments whose rounding moved them farthest against the needed direction are adjusted
    // first; stable_sort keeps ties in instalment order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return moved(a) > moved(b); });
    qint64 left = std::abs(units);
    for (const qsizetype i : std::as_const(order)) {
        if (left == 0)
            break;
        const double sign = instalments[i].amount > 0 ? 1.0 : instalments[i].amount < 0 ? -1.0 : 0.0;
        const double changed = Amounts::round(amounts[i] + step, currency.decimals);
        // Zero instalments are never changed, and neither is an amount whose sign a step would
        // flip, so some units may stay unplaced.
        if (sign == 0.0 || changed * sign < 0.0)
            continue;
        amounts[i] = changed;
        --left;
    }
    return amounts;
}

QList<std::pair<QString, QString>> DueDates::reportVariables(const QList<Instalment> &instalments,
                                                             const PrintCurrency &currency, const QString &prefix)
{
    const QList<double> converted = convertedAmounts(instalments, currency);
    QList<std::pair<QString, QString>> variables;
    // The fixed keys let a report lay out every slot. Slots beyond the instalment count get empty
    // strings, and Rate holds the real count.
    variables.append({prefix + QStringLiteral(".Rate"), QString::number(instalments.size())});
    for (int i = 0; i < kMaxInstalments; ++i) {
        const bool present = i < instalments.size();
        variables.append({prefix + QStringLiteral(".Data%1").arg(i + 1),
                          present ? Dates::toDisplay(instalments[i].date) : QString()});
        variables.append({prefix + QStringLiteral(".Importo%1").arg(i + 1),
                          present ? Amounts::plainText(instalments[i].amount) : QString()});
        variables.append({prefix + QStringLiteral(".ImportoValuta%1").arg(i + 1),
                          present ? Amounts::plainText(converted[i]) : QString()});
    }
    return variables;
}

} // namespace amb::base
