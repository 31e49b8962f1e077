/*
 * Builds, once and for the program's life, the fixed list of tables the import copies from the
 * previous edition. Each entry maps target columns to the previous edition's columns, either by
 * name or as a constant. After the list is built, each column is stamped with its text width.
 * table() finds an entry by its box, and importedMessage and failureMessage put together the texts
 * the import shows from that entry's words.
 */
#include "PreviousEdition.h"

namespace amb::settings {

namespace {

// A column copied from a differently named source column; its width is a placeholder 0 that
// withWidths overwrites.
ImportColumn from(const char *target, const char *source)
{
    return {QString::fromLatin1(target), QString::fromLatin1(source), {}, 0};
}

// Used where both editions share the column's name, e.g. "Indirizzo1".
ImportColumn same(const char *name)
{
    return from(name, name);
}

// The empty source is what marks the column as a constant: the readers bind `value` to every row
// instead of reading one, e.g. "DEP" as each article's idDeposito.
ImportColumn fixed(const char *target, const QVariant &value)
{
    return {QString::fromLatin1(target), QString(), value, 0};
}

// The widths of the target's text columns, in characters: those of the boxes
// that show the column or the document fields it is copied into (registry
// codes 10, article codes 30, code-table codes 5, names 200, addresses and
// article descriptions 100); the other texts take the widest Jet text
// column, 255. Numbers and notes (memos) have none.
int textWidth(const QString &table, const QString &column)
{
    // Checked before any name rule, so a memo such as "Note" gets 0 rather than the 255 fallback.
    static const QStringList unlimited = {"Sconto",    "Fido",          "ProvvAg",
                                          "Esente",    "PrezzoVen",     "PrezzoVenEuro",
                                          "PrezzoAcq", "PrezzoAcqEuro", "PuntoGiacenzaMinima",
                                          "PuntoGiacenzaMax", "Perc",   "Note"};
    static const QStringList registries = {"Clienti", "Fornitori", "Agenti"};
    if (unlimited.contains(column))
        return 0;
    // Codice depends on the table: Articoli 30, Clienti, Fornitori and Agenti 10, any other table
    // (Iva, Zone, Depositi…) 5.
    if (column == QLatin1String("Codice"))
        return table == QLatin1String("Articoli") ? 30 : registries.contains(table) ? 10 : 5;
    // Five, like the code-table codes, so the "DEP" constant (three characters) fits.
    if (column == QLatin1String("idDeposito"))
        return 5;
    if (column == QLatin1String("Denominazione"))
        return 200;
    // The prefix also covers Depositi's single "Indirizzo", not just Indirizzo1 and Indirizzo2.
    if (column.startsWith(QLatin1String("Indirizzo")) || column == QLatin1String("Descrizione"))
        return 100;
    // E.g. Telefono1, EMAIL or Desc fall through to here.
    return 255;
}

// Takes the list by value and returns the changed copy; both the table and the column name decide
// a width, so the same "Codice" gets 30 in Articoli and 5 in Zone.
QList<ImportTable> withWidths(QList<ImportTable> tables)
{
    for (ImportTable &table : tables) {
        for (ImportColumn &column : table.columns)
            column.width = textWidth(table.target, column.target);
    }
    return tables;
}

} // namespace

const QString PreviousEdition::kFileName = QStringLiteral("AmbrivoIV.mdb");
const QString PreviousEdition::kFileFilter = QStringLiteral("Database di Ambrivo IV (AmbrivoIV.mdb)");
const QString PreviousEdition::kChooseFile = QStringLiteral("Selezionare il Database di Ambrivo IV");
const QString PreviousEdition::kNothingToImport = QStringLiteral("Selezionare le Tabelle da Importare");
const QString PreviousEdition::kNothingToClear = QStringLiteral("Selezionare le Tabelle da Azzerare i Dati");
const QString PreviousEdition::kClearQuestion =
    QStringLiteral("Si desidera Azzerare i Dati\n\ndelle Tabelle Selezionate ?");
const QString PreviousEdition::kClearDone = QStringLiteral("Azzeramento Dati Completato");
const QString PreviousEdition::kUsedVatCodesKept =
    QStringLiteral("I codici I.V.A. usati da documenti registrati non sono stati eliminati.");
const QString PreviousEdition::kFailure =
    QStringLiteral("ATTENZIONE, Il File di Importazione è Errato o non correttamente funzionante.\n"
                   "Si Consiglia di Ritentare");

const QList<ImportTable> &PreviousEdition::tables()
{
    // Entries give box, caption, target, source, columns, kindText, then keptCode and
    // keepsUsedVatCodes; only Iva sets the latter, and only Depositi keeps a code, the same "DEP"
    // the articles' constant carries.
    static const QList<ImportTable> list = withWidths({
        {QStringLiteral("OpAgenti"), QStringLiteral("Agenti"), QStringLiteral("Agenti"), QStringLiteral("Agenti"),
         {from("Codice", "CodiceAgente"), from("Denominazione", "RagioneSociale"), same("Indirizzo1"),
          same("Indirizzo2"), from("Telefono1", "Telefono"), same("Fax"), from("Piva", "PartitaIVA"),
          from("CodFiscale", "CodiceFiscale"), from("EMAIL", "email"), from("HTTP", "http"),
          from("ProvvAg", "Provvigione"), same("Note")},
         QStringLiteral(" Agenti su "), QString()},
        {QStringLiteral("OpArticoli"), QStringLiteral("Articoli"), QStringLiteral("Articoli"), QStringLiteral("Articoli"),
         {from("Codice", "CodiceArticolo"), same("Descrizione"), fixed("idDeposito", QStringLiteral("DEP")),
          from("PrezzoVen", "Prezzo1"), from("PrezzoVenEuro", "Euro1"), from("PrezzoAcq", "PrezzoDiAcquisto"),
          from("PrezzoAcqEuro", "PrezzoDiAcquistoEuro"), from("PuntoGiacenzaMinima", "ScortaMinima"),
          from("PuntoGiacenzaMax", "ScortaMassima"), same("Note")},
         QStringLiteral(" Articoli su "), QString()},
        {QStringLiteral("OpClienti"), QStringLiteral("Clienti"), QStringLiteral("Clienti"), QStringLiteral("clienti"),
         {from("Codice", "CodiceCliente"), from("Denominazione", "RagioneSociale"), same("Indirizzo1"),
          same("Indirizzo2"), from("Telefono1", "Telefono"), same("Fax"), from("Piva", "PartitaIVA"),
          from("CodFiscale", "CodiceFiscale"), from("ContattoCogn", "Contatto"), from("EMAIL", "email"),
          from("HTTP", "http"), from("Sconto", "ScontoPercentuale"), same("Fido"), from("ProvvAg", "Provvigione"),
          from("EsenteIVA", "Esenzione"), from("Esente", "EsenteDaIVA"), same("Note")},
         QStringLiteral(" Clienti su "), QString()},
        {QStringLiteral("OpDepositi"), QStringLiteral("Depositi"), QStringLiteral("Depositi"), QStringLiteral("Depositi"),
         {from("Codice", "CodiceDeposito"), from("Indirizzo", "Indirizzo1"), same("Telefono"), from("FAX", "Fax"),
          same("Contatto")},
         QStringLiteral(" Depositi su "), QStringLiteral("DEP")},
        {QStringLiteral("OpFornitori"), QStringLiteral("Fornitori"), QStringLiteral("Fornitori"),
         QStringLiteral("fornitori"),
         {from("Codice", "CodiceFornitore"), from("Denominazione", "RagioneSociale"), same("Indirizzo1"),
          same("Indirizzo2"), from("Telefono1", "Telefono"), same("Fax"), from("ContattoCogn", "Contatto"),
          from("Piva", "PartitaIVA"), from("CodFiscale", "CodiceFiscale"), from("EMAIL", "email"),
          from("HTTP", "http"), same("Note")},
         QStringLiteral(" Fornitori su "), QString()},
        {QStringLiteral("OpIva"), QStringLiteral("Aliquote IVA"), QStringLiteral("Iva"), QStringLiteral("IVA"),
         {from("Codice", "CodiceIVA"), from("Desc", "Descrizione"), from("Perc", "Aliquota")},
         QStringLiteral(" Aliquote I.V.A. su "), QString(), true},
        {QStringLiteral("OpMerc"), QStringLiteral("Sett. Merceologici"), QStringLiteral("SettMerc"),
         QStringLiteral("SettoriMerceologici"), {from("Desc", "SettoreMerceologico"), from("Codice", "ID")},
         QStringLiteral(" Settori Merceologici su "), QString()},
        {QStringLiteral("OpUnita"), QStringLiteral("Unità di Misura"), QStringLiteral("UM"),
         QStringLiteral("UnitaDiMisura"), {from("Codice", "Breve"), from("Desc", "Descrizione")},
         QStringLiteral(" Unità di Misura su "), QString()},
        {QStringLiteral("OpZone"), QStringLiteral("Zone"), QStringLiteral("Zone"), QStringLiteral("zone"),
         {from("Codice", "ID"), from("Desc", "Zona")}, QStringLiteral(" Zone su "), QString()},
    });
    // A reference to the function-local static, so callers may keep it and pointers into it.
    return list;
}

// Exact, case-sensitive match on the box name; nullptr for a box not listed.
const ImportTable *PreviousEdition::table(const QString &box)
{
    for (const ImportTable &table : tables()) {
        if (table.box == box)
            return &table;
    }
    return nullptr;
}

QString PreviousEdition::importedMessage(const ImportTable &table, int added, qint64 sourceRows)
{
    // kindText ends with a blank and one more is added, which gives the double space before the
    // source count.
    return QStringLiteral("Sono Stati Importati ") + QString::number(added) + table.kindText + QLatin1Char(' ')
           + QString::number(sourceRows);
}

QString PreviousEdition::failureMessage(const QString &caption, const QString &reason)
{
    QString message = kFailure;
    // With no reason the fixed text stands alone, and a caption alone is not shown.
    if (!reason.isEmpty()) {
        message += QStringLiteral("\n\n");
        // E.g. caption "Clienti", reason "r" gives kFailure + "\n\nTabella Clienti: r".
        if (!caption.isEmpty())
            message += QStringLiteral("Tabella ") + caption + QStringLiteral(": ");
        message += reason;
    }
    return message;
}

} // namespace amb::settings
