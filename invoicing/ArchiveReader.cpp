/*
 * Reads single records and values for the document pages from the archive's data schema. Every
 * query goes through the Sql helpers with bound values. A caller-given table name passes through
 * Sql::identifier and Sql::table before it enters the SQL text. The local first() helper turns an
 * empty result into nothing and otherwise keeps only the first record. Bill-of-materials items
 * take their own join; other row types use the registry their RowTypeInfo names. Places, VAT
 * percentages and fiscal years are delegated to helpers that take the same database.
 */
#include "ArchiveReader.h"

#include "CounterpartyFields.h"
#include "Database.h"
#include "Dates.h"
#include "DocumentTotals.h"
#include "SearchPeriod.h"
#include "RowTypes.h"

namespace amb::invoicing {

namespace {
// An empty list gives nothing; otherwise only the first record is kept, whatever the query
// returned after it.
std::optional<QSqlRecord> first(const QList<QSqlRecord> &records)
{
    if (records.isEmpty())
        return std::nullopt;
    return records.first();
}
} // namespace

ArchiveReader::ArchiveReader(QSqlDatabase database)
    : m_database(std::move(database))
{
}

std::optional<QSqlRecord> ArchiveReader::byCode(const QString &table, const QString &code) const
{
    // Only the code is a bound value; the table name is fitted into the text after Sql::identifier
    // and Sql::table. LIMIT 1 caps the result at one record.
    return first(Sql::records(
        m_database, QStringLiteral("SELECT * FROM %1 WHERE Codice = ? LIMIT 1").arg(Sql::table(db::Data, Sql::identifier(table))), {code}));
}

std::optional<QSqlRecord> ArchiveReader::byId(const QString &table, qint64 id) const
{
    return first(Sql::records(
        m_database, QStringLiteral("SELECT * FROM %1 WHERE id = ? LIMIT 1").arg(Sql::table(db::Data, Sql::identifier(table))), {id}));
}

std::optional<QSqlRecord> ArchiveReader::item(QChar rowType, const QString &code) const
{
    // The letter is upper-cased, so 'd' also takes this path. An article counts as a bill of
    // materials only when a DistintaTes row points at its id through idArticolo; only the
    // article's columns are returned.
    if (rowType.toUpper() == QLatin1Char('D')) {
        return first(Sql::records(m_database, QStringLiteral("SELECT Articoli.* FROM data.DistintaTes "
                                                             "JOIN data.Articoli ON DistintaTes.idArticolo = Articoli.id "
                                                             "WHERE Articoli.Codice = ? LIMIT 1"),
                                  {code}));
    }
    // Every other letter uses the registry table its row type names. A letter with no RowTypeInfo
    // gives nothing without querying.
    const RowTypeInfo *type = rowTypeInfo(rowType);
    if (!type)
        return std::nullopt;
    return byCode(type->registry, code);
}

std::optional<QString> ArchiveReader::place(const QString &state, const QString &province, const QString &postalCode) const
{
    return CounterpartyFields::placeOf(m_database, state, province, postalCode);
}

std::optional<double> ArchiveReader::vatPercent(const QString &code) const
{
    return vatPercentOf(m_database, code);
}

std::optional<FiscalYear> ArchiveReader::fiscalYear(const QString &code) const
{
    return FiscalYear::find(m_database, code);
}

std::optional<WarehouseCausal> ArchiveReader::warehouseCausal(const QString &code) const
{
    // Segno and Tipo are then read by position 0 and 1, so the order of the select list matters.
    const auto found = first(Sql::records(
        m_database, QStringLiteral("SELECT Segno, Tipo FROM data.CauMag WHERE Codice = ? LIMIT 1"), {code}));
    if (!found)
        return std::nullopt;
    return WarehouseCausal{found->value(0).toString(), found->value(1).toString()};
}

bool ArchiveReader::priceListHasRows(qint64 priceList, QChar itemType) const
{
    // The item type goes in as a one-character string. Only the existence of a row is asked, not
    // how many there are.
    return Sql::exists(m_database, QStringLiteral("SELECT 1 FROM data.ListiniRighe WHERE Codice = ? AND TipoArt = ?"),
                       {priceList, QString(itemType)});
}

int ArchiveReader::countNumbers(const QString &headerTable, const QDate &start, const QDate &end, const QString &number,
                                std::optional<qint32> except) const
{
    // The period condition on DataReg comes first and the Numero test second. The bound values
    // follow the same order: the period's bounds, then the number.
    QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 AND Numero = ?")
                      .arg(Sql::table(db::Data, Sql::identifier(headerTable)),
                           SearchPeriod::sqlCondition(QStringLiteral("DataReg")));
    QVariantList values = SearchPeriod::sqlBounds(start, end) << number;
    // With an exception of, say, 12, the clause " AND NumInt <> ?" is appended and 12 becomes the
    // last bound value, so the document being edited is not counted against itself.
    if (except) {
        sql += QStringLiteral(" AND NumInt <> ?");
        values << *except;
    }
    return Sql::value(m_database, sql, values).toInt();
}

} // namespace amb::invoicing
