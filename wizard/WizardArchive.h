#pragma once

#include "SupplierMovementCheck.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <optional>

namespace amb::wizard {

// The registry rows the supplier and movement page reads, each by a value
// the user typed (always bound). Every member throws DbError.
class WizardArchive
{
public:
    explicit WizardArchive(QSqlDatabase database);

    struct Supplier
    {
        qint64 id = 0;
        QString code;
        QString name;
    };
    // The supplier with this code (letter case ignored); none when no row has it.
    std::optional<Supplier> supplierByCode(const QString &code) const;
    // The whole registry record of the supplier with this code.
    std::optional<QSqlRecord> supplierRecord(const QString &code) const;
    // The fiscal year with this code; none when no row has it.
    std::optional<FiscalYearSpan> fiscalYear(const QString &code) const;
    // The warehouse causal with this code; none when no row has it.
    std::optional<MovementCausal> causal(const QString &code) const;

private:
    QSqlDatabase m_database;
};

} // namespace amb::wizard
