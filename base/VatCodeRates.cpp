#include "VatCodeRates.h"

#include "Amounts.h"
#include "Database.h"

#include <QSqlRecord>
#include <cmath>

namespace amb::base {

namespace {
// The columns of the archive's document tables that hold a VAT code: a
// row's code, and the four expenses' codes of the kinds with expenses.
const QString kRowCode = QStringLiteral("CdIva");
const QStringList kExpenseCodes = {QStringLiteral("IVASpesa1"), QStringLiteral("IVASpesa2"),
                                   QStringLiteral("IVASpesa3"), QStringLiteral("IVASpesa4")};

std::optional<double> numberOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString)
        return Amounts::parse(value.toString());
    return value.toDouble();
}
} // namespace

VatCodeRates::VatCodeRates(QSqlDatabase database)
    : m_database(std::move(database))
{
}

bool VatCodeRates::usedByDocuments(const QString &code) const
{
    if (code.isEmpty())
        return false;
    for (const QString &table : Sql::tables(m_database, db::Data)) {
        QStringList columns;
        const auto info =
            Sql::records(m_database, QStringLiteral("PRAGMA %1.table_info(%2)").arg(db::Data, Sql::identifier(table)));
        for (const QSqlRecord &column : info) {
            const QString name = column.value(QStringLiteral("name")).toString();
            if (name.compare(kRowCode, Qt::CaseInsensitive) == 0
                || kExpenseCodes.contains(name, Qt::CaseInsensitive))
                columns << Sql::identifier(name) + QStringLiteral(" = ?");
        }
        if (columns.isEmpty())
            continue;
        if (Sql::exists(m_database,
                        QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                            .arg(Sql::table(db::Data, table), columns.join(QStringLiteral(" OR "))),
                        QVariantList(columns.size(), code)))
            return true;
    }
    return false;
}

std::optional<QString> VatCodeRates::refusal(const QString &code, const QVariant &percent) const
{
    const auto stored = Sql::records(m_database, QStringLiteral("SELECT Perc FROM %1 WHERE Codice = ?")
                                                     .arg(Sql::table(db::Data, QStringLiteral("Iva"))),
                                     {code});
    if (stored.isEmpty())
        return std::nullopt;
    const std::optional<double> before = numberOf(stored.first().value(0));
    const std::optional<double> after = numberOf(percent);
    const bool same = before.has_value() == after.has_value() && (!before || std::abs(*before - *after) < 1e-9);
    if (same || !usedByDocuments(code))
        return std::nullopt;
    return usedCodeMessage(code);
}

std::optional<QString> VatCodeRates::deletionRefusal(const QString &code) const
{
    if (!usedByDocuments(code))
        return std::nullopt;
    return deletionMessage(code);
}

QString VatCodeRates::deletionMessage(const QString &code)
{
    return QStringLiteral("Il codice I.V.A. %1 è usato da documenti registrati: non può essere eliminato.").arg(code);
}

QString VatCodeRates::usedCodeMessage(const QString &code)
{
    return QStringLiteral("Il codice I.V.A. %1 è usato da documenti registrati: la sua aliquota non può essere "
                          "cambiata. Per la nuova aliquota create un nuovo codice I.V.A.")
        .arg(code);
}

} // namespace amb::base
