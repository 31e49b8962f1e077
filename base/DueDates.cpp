#include "DueDates.h"

#include "Amounts.h"
#include "Database.h"
#include "Dates.h"

#include <QSqlRecord>

namespace amb::base {

QList<Instalment> DueDates::instalments(const QDate &documentDate, double total, const PaymentMethod &method)
{
    const int count = qBound(0, method.instalments, kMaxInstalments);
    QList<Instalment> result;
    if (count == 0 || !documentDate.isValid())
        return result;

    const double share = Amounts::round(total / count, 2);
    double allotted = 0.0;
    for (int i = 0; i < count; ++i) {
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
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord &row = rows.first();
    PaymentMethod method;
    method.code = row.value(QStringLiteral("Codice")).toString();
    method.description = row.value(QStringLiteral("Desc")).toString();
    method.instalments = row.value(QStringLiteral("Rate")).toInt();
    method.endOfMonth = row.value(QStringLiteral("FineMese")).toInt() != 0;
    for (int i = 1; i <= kMaxInstalments; ++i)
        method.days << row.value(QStringLiteral("Scad%1").arg(i)).toInt();
    return method;
}

QList<std::pair<QString, QString>> DueDates::reportVariables(const QList<Instalment> &instalments, const QString &prefix)
{
    QList<std::pair<QString, QString>> variables;
    variables.append({prefix + QStringLiteral(".Rate"), QString::number(instalments.size())});
    for (int i = 0; i < kMaxInstalments; ++i) {
        const bool present = i < instalments.size();
        variables.append({prefix + QStringLiteral(".Data%1").arg(i + 1),
                          present ? Dates::toDisplay(instalments[i].date) : QString()});
        variables.append({prefix + QStringLiteral(".Importo%1").arg(i + 1),
                          present ? Amounts::plainText(instalments[i].amount) : QString()});
    }
    return variables;
}

} // namespace amb::base
