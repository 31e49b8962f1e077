/*
 * Decides whether a VAT code's rate may change or the code be removed, refusing either only when
 * VatCodeUse reports that documents use the code. checkRate first compares the stored rate with
 * the new one, so the use query runs only for an actual change.
 */
#include "VatCodeRates.h"

#include "Amounts.h"
#include "Database.h"
#include "VatCodeUse.h"

#include <cmath>
#include <optional>

namespace amb::base {

namespace {
std::optional<double> numberOf(const QVariant &value)
{
    // A missing or null value means no rate; text is parsed as typed with Amounts::parse, and
    // anything else is read as a number.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString)
        return Amounts::parse(value.toString());
    return value.toDouble();
}

QString deletionMessage(const QString &code)
{
    return QStringLiteral("Il codice I.V.A. %1 è usato da documenti registrati: non può essere eliminato.").arg(code);
}

QString usedCodeMessage(const QString &code)
{
    return QStringLiteral("Il codice I.V.A. %1 è usato da documenti registrati: la sua aliquota non può essere "
                          "cambiata. Per la nuova aliquota create un nuovo codice I.V.A.")
        .arg(code);
}
} // namespace

VatCodeRates::VatCodeRates(QSqlDatabase database)
    : m_database(std::move(database))
{
}

std::optional<Refusal> VatCodeRates::checkRate(const QString &code, const QVariant &percent) const
{
    const auto stored = Sql::records(m_database, QStringLiteral("SELECT %1 FROM %2 WHERE Codice = ?")
                                                     .arg(Sql::identifier(rateColumn()),
                                                          Sql::table(db::Data, QStringLiteral("Iva"))),
                                     {code});
    // A code with no stored row has no rate to protect.
    if (stored.isEmpty())
        return std::nullopt;
    const std::optional<double> before = numberOf(stored.first().value(0));
    const std::optional<double> after = numberOf(percent);
    // Both absent, or both present and within 1e-9, count as unchanged: stored 22 and typed "22"
    // match, stored null and typed 10 do not.
    const bool same = before.has_value() == after.has_value() && (!before || std::abs(*before - *after) < 1e-9);
    if (same || !VatCodeUse::usedByDocuments(m_database, code))
        return std::nullopt;
    return Refusal(usedCodeMessage(code), rateColumn(), Refusal::Display::MessageBox);
}

std::optional<Refusal> VatCodeRates::checkDeletion(const QString &code) const
{
    // Only use by documents blocks deletion.
    if (!VatCodeUse::usedByDocuments(m_database, code))
        return std::nullopt;
    return Refusal(deletionMessage(code), QString(), Refusal::Display::MessageBox);
}

} // namespace amb::base
