/*
 * Describes each look-up of the base module as a LookupSource and reads its rows. numbered and
 * registry pick a source by number or by kind, built mostly by three helpers that each fix one
 * column layout. rows adds the caller's filters and the ordering to the source's query and turns
 * every value into text, and matches decides which of those rows a typed search keeps. The columns
 * before hiddenColumns are read but never shown or searched, so they can carry an id or a price as
 * a result.
 */
#include "LookupCatalog.h"

#include "Database.h"
#include "FormFields.h"

namespace amb::base {

namespace {

// A code table: Codice and the quoted "Desc" column (DESC is an SQL keyword), then extraColumns,
// which the caller passes with its leading comma, such as ", Perc". The captions line up one for
// one with the columns, none is hidden, and the default results take column 0, the code.
LookupSource codeTable(const QString &caption, const QString &table, const QString &extraColumns = QString(),
                       const QStringList &extraCaptions = {})
{
    LookupSource source;
    source.caption = caption;
    source.sql = QStringLiteral("SELECT Codice, \"Desc\"%1 FROM data.%2").arg(extraColumns, table);
    source.captions = QStringList{QStringLiteral("Codice"), QStringLiteral("Descrizione")} + extraCaptions;
    source.orderBy = QStringLiteral("Codice");
    return source;
}

// A price list joined to its item table and narrowed by TipoArt. The item's id and the price come
// first and stay hidden, so the window shows Codice, Descrizione and the price again; results 0
// and 1 give the id and the price.
LookupSource priceList(const QString &caption, const QString &type, const QString &itemTable)
{
    LookupSource source;
    source.caption = caption;
    source.sql = QStringLiteral("SELECT %1.id, ListiniRighe.PrezzoEuro, %1.Codice, %1.Descrizione, ListiniRighe.PrezzoEuro "
                                "FROM data.ListiniRighe JOIN data.%1 ON ListiniRighe.Articolo = %1.id "
                                "WHERE ListiniRighe.TipoArt = '%2'")
                     .arg(itemTable, type);
    source.captions = {QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Prezzo Euro")};
    source.hiddenColumns = 2;
    source.results[0] = 0;
    source.results[1] = 1;
    // Both filter keys compare with ListiniRighe.Codice; since this query already holds a WHERE,
    // rows() joins them with AND.
    source.filters = {{QStringLiteral("Codice"), QStringLiteral("ListiniRighe.Codice")},
                      {QStringLiteral("Listini.id"), QStringLiteral("ListiniRighe.Codice")}};
    source.orderBy = itemTable + QStringLiteral(".Codice");
    return source;
}

// A registry: the record's id, hidden, then Codice and the name column, so the default result is
// the id. join, when given, follows the table name directly and so starts with a space.
LookupSource registryOf(const QString &caption, const QString &table, const QString &nameColumn,
                        const QString &nameCaption, const QString &join = QString())
{
    LookupSource source;
    source.caption = caption;
    source.sql = QStringLiteral("SELECT %1.id, %1.Codice, %1.%2 FROM data.%1%3").arg(table, nameColumn, join);
    source.captions = {QStringLiteral("Codice"), nameCaption};
    source.hiddenColumns = 1;
    source.orderBy = table + QStringLiteral(".Codice");
    return source;
}

} // namespace

// Unknown numbers give no look-up.
std::optional<LookupSource> LookupCatalog::numbered(int number)
{
    switch (number) {
    case lookup::Zones:
        return codeTable(QStringLiteral("Zone"), QStringLiteral("Zone"));
    case lookup::Units:
        return codeTable(QStringLiteral("Unità di Misura"), QStringLiteral("UM"));
    case lookup::PaymentTypes:
        return codeTable(QStringLiteral("Tipi di Pagamento"), QStringLiteral("TipoPag"));
    case lookup::VatCodes:
        return codeTable(QStringLiteral("Codici I.V.A."), QStringLiteral("Iva"), QStringLiteral(", Perc"),
                         {QStringLiteral("Aliquota %")});
    case lookup::DocumentCausals:
        return codeTable(QStringLiteral("Causali Documenti"), QStringLiteral("CausaliDoc"));
    case lookup::FiscalYears: {
        LookupSource source;
        source.caption = QStringLiteral("Esercizi Azienda");
        // Fiscal years are listed by start date, not by code.
        source.sql = QStringLiteral("SELECT Codice, DTIn, DTFi FROM data.Esercizio");
        source.captions = {QStringLiteral("Esercizio"), QStringLiteral("Inizio"), QStringLiteral("Fine")};
        source.orderBy = QStringLiteral("DTIn");
        return source;
    }
    case lookup::Depots:
        return codeTable(QStringLiteral("Depositi"), QStringLiteral("Depositi"));
    case lookup::PaymentMethods:
        return codeTable(QStringLiteral("Modalità di Pagamento"), QStringLiteral("ModPag"));
    case lookup::States: {
        LookupSource source;
        source.caption = QStringLiteral("Stati");
        // The id itself is shown as the code; nothing is hidden here.
        source.sql = QStringLiteral("SELECT id, Descrizione FROM data.Stati");
        source.captions = {QStringLiteral("Codice"), QStringLiteral("Stato")};
        source.orderBy = QStringLiteral("Descrizione");
        return source;
    }
    case lookup::Provinces: {
        LookupSource source;
        source.caption = QStringLiteral("Province");
        source.sql = QStringLiteral("SELECT id, Descrizione, idStato FROM data.Provincie");
        source.captions = {QStringLiteral("Sigla"), QStringLiteral("Provincia"), QStringLiteral("Stato")};
        // The second result also takes column 0, the Sigla; the idStato filter lets a caller list
        // one state's provinces.
        source.results[1] = 0;
        source.filters = {{QStringLiteral("idStato"), QStringLiteral("idStato")}};
        source.orderBy = QStringLiteral("Descrizione");
        return source;
    }
    case lookup::PostalCodes: {
        LookupSource source;
        source.caption = QStringLiteral("Codici di Avviamento Postale");
        source.sql = QStringLiteral("SELECT CAP, Descrizione, idProvincia, idStato FROM data.CAP");
        source.captions = {QStringLiteral("C.A.P."), QStringLiteral("Località"), QStringLiteral("Provincia"),
                           QStringLiteral("Stato")};
        // The third result takes column 0, the C.A.P.; the filters narrow by state, by province or
        // by both.
        source.results[2] = 0;
        source.filters = {{QStringLiteral("idStato"), QStringLiteral("idStato")},
                          {QStringLiteral("idProvincia"), QStringLiteral("idProvincia")}};
        source.orderBy = QStringLiteral("Descrizione");
        return source;
    }
    case lookup::WarehouseCausals:
        return codeTable(QStringLiteral("Causali di Magazzino"), QStringLiteral("CauMag"), QStringLiteral(", Segno, Tipo"),
                         {QStringLiteral("Segno"), QStringLiteral("Tipo")});
    case lookup::ArticlePrices:
        return priceList(QStringLiteral("Listino Articoli"), QStringLiteral("A"), QStringLiteral("Articoli"));
    case lookup::MaterialPrices:
        return priceList(QStringLiteral("Listino Materiali"), QStringLiteral("M"), QStringLiteral("Materiali"));
    case lookup::ServicePrices:
        return priceList(QStringLiteral("Listino Servizi"), QStringLiteral("S"), QStringLiteral("Servizi"));
    default:
        return std::nullopt;
    }
}

std::optional<LookupSource> LookupCatalog::registry(const QString &kind)
{
    // The kind is compared in lower case, so "Clienti" and "clienti" give the same look-up; any
    // other kind gives none.
    const QString name = kind.toLower();
    if (name == QLatin1String("clienti"))
        return registryOf(QStringLiteral("Clienti"), QStringLiteral("Clienti"), QStringLiteral("Denominazione"),
                          QStringLiteral("Denominazione"));
    if (name == QLatin1String("fornitori"))
        return registryOf(QStringLiteral("Fornitori"), QStringLiteral("Fornitori"), QStringLiteral("Denominazione"),
                          QStringLiteral("Denominazione"));
    if (name == QLatin1String("agenti"))
        return registryOf(QStringLiteral("Agenti"), QStringLiteral("Agenti"), QStringLiteral("Denominazione"),
                          QStringLiteral("Denominazione"));
    if (name == QLatin1String("vettori"))
        return registryOf(QStringLiteral("Vettori"), QStringLiteral("Vettori"), QStringLiteral("Denominazione"),
                          QStringLiteral("Denominazione"));
    if (name == QLatin1String("articoli"))
        return registryOf(QStringLiteral("Articoli"), QStringLiteral("Articoli"), QStringLiteral("Descrizione"),
                          QStringLiteral("Descrizione"));
    if (name == QLatin1String("materiali"))
        return registryOf(QStringLiteral("Materiali"), QStringLiteral("Materiali"), QStringLiteral("Descrizione"),
                          QStringLiteral("Descrizione"));
    if (name == QLatin1String("servizi"))
        return registryOf(QStringLiteral("Servizi"), QStringLiteral("Servizi"), QStringLiteral("Descrizione"),
                          QStringLiteral("Descrizione"));
    if (name == QLatin1String("listini"))
        return registryOf(QStringLiteral("Listini"), QStringLiteral("Listini"), QStringLiteral("\"Desc\""),
                          QStringLiteral("Descrizione"));
    // An inner join, so only articles with a DistintaTes row are listed.
    if (name == QLatin1String("distinta"))
        return registryOf(QStringLiteral("Distinte Base"), QStringLiteral("Articoli"), QStringLiteral("Descrizione"),
                          QStringLiteral("Descrizione"),
                          QStringLiteral(" JOIN data.DistintaTes ON DistintaTes.idArticolo = Articoli.id"));
    return std::nullopt;
}

QList<QStringList> LookupCatalog::rows(const QSqlDatabase &database, const LookupSource &source,
                                       const LookupFilter &filter)
{
    QString sql = source.sql;
    QVariantList values;
    // Each filter key must be one the source takes, compared without letter case; when several
    // match, the last one's expression is used. An unknown key throws before any query runs.
    for (const auto &condition : filter.equals) {
        QString expression;
        for (const auto &allowed : source.filters) {
            if (allowed.first.compare(condition.first, Qt::CaseInsensitive) == 0)
                expression = allowed.second;
        }
        if (expression.isEmpty())
            throw DbError(QStringLiteral("Filtro non previsto per la ricerca: %1").arg(condition.first));
        // Only the source's own expression goes into the text and the value is bound, in the same
        // order. Example: Provinces with idStato gives "SELECT id, Descrizione, idStato FROM
        // data.Provincie WHERE idStato = ? ORDER BY Descrizione"; a price list, whose query
        // already holds " WHERE ", gets " AND " instead.
        sql += (sql.contains(QLatin1String(" WHERE ")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE "))
               + expression + QStringLiteral(" = ?");
        values << condition.second;
    }
    // The ordering goes last, after every condition.
    if (!source.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + source.orderBy;
    QList<QStringList> rows;
    const auto records = Sql::records(database, sql, values);
    for (const QSqlRecord &record : records) {
        QStringList row;
        // Hidden columns are converted too, so a chosen row carries its id and price as text.
        for (int i = 0; i < record.count(); ++i)
            row << FormFields::displayText(record.value(i));
        rows.append(row);
    }
    return rows;
}

bool LookupCatalog::matches(const LookupSource &source, const QStringList &row, const QString &search)
{
    // Spaces around the typed text are ignored, and a blank search keeps every row.
    const QString wanted = search.trimmed();
    if (wanted.isEmpty())
        return true;
    // The search starts after the hidden columns, so a hidden id or price never matches; it is a
    // substring test, so "ros" matches "Rossi".
    for (int i = source.hiddenColumns; i < row.size(); ++i) {
        if (row[i].contains(wanted, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace amb::base
