#pragma once

#include "FiscalYear.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <optional>

namespace amb::invoicing {

struct WarehouseCausal
{
    QString sign; // "+" loads, "-" unloads
    QString type; // "T" every stock row, or one row type
};

// What the document pages read of the archive's registries and code tables
// (data.mdb). Codes are compared without regard to letter case, as the
// archive's collation does; every value is a bound parameter, so a code
// with quotes simply matches nothing. Each call throws DbError when the
// database fails.
class ArchiveReader
{
public:
    explicit ArchiveReader(QSqlDatabase database);

    // The first record of a registry or code table whose Codice is `code`.
    std::optional<QSqlRecord> byCode(const QString &table, const QString &code) const;
    // The record whose numeric id is `id`.
    std::optional<QSqlRecord> byId(const QString &table, qint64 id) const;

    // The item of a row type with this code: 'A' an article, 'D' an article
    // that is a bill of materials, 'M' a material, 'S' a service; nothing
    // for any other type.
    std::optional<QSqlRecord> item(QChar rowType, const QString &code) const;

    // The place of a postal code of a state and province.
    std::optional<QString> place(const QString &state, const QString &province, const QString &postalCode) const;
    // The percentage of a VAT code; nothing when the code is not in Iva or
    // has no percentage.
    std::optional<double> vatPercent(const QString &code) const;
    std::optional<FiscalYear> fiscalYear(const QString &code) const;
    std::optional<WarehouseCausal> warehouseCausal(const QString &code) const;
    // Whether the price list has rows of items of this type ('A', 'M', 'S').
    bool priceListHasRows(qint64 priceList, QChar itemType) const;
    // How many stored documents of `headerTable` dated from `start` to `end`
    // carry the printed number `number`, leaving out the internal number
    // `except` when given.
    int countNumbers(const QString &headerTable, const QDate &start, const QDate &end, const QString &number,
                     std::optional<qint32> except) const;

private:
    QSqlDatabase m_database;
};

} // namespace amb::invoicing
