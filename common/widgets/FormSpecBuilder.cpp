#include "FormSpecBuilder.h"

#include "Database.h"

#include <QHash>
#include <QRegularExpression>

namespace amb {

namespace {

// Keys are compared with the lower-cased column name, so IdCliente finds idcliente. Several
// spellings share one caption, e.g. desc and descrizione both give Descrizione.
const QHash<QString, QString> &captions()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("codice"), QStringLiteral("Codice")},
        {QStringLiteral("desc"), QStringLiteral("Descrizione")},
        {QStringLiteral("descrizione"), QStringLiteral("Descrizione")},
        {QStringLiteral("denominazione"), QStringLiteral("Denominazione")},
        {QStringLiteral("perc"), QStringLiteral("Aliquota %")},
        {QStringLiteral("dtin"), QStringLiteral("Inizio Esercizio")},
        {QStringLiteral("dtfi"), QStringLiteral("Fine Esercizio")},
        {QStringLiteral("password"), QStringLiteral("Password")},
        {QStringLiteral("esercizio"), QStringLiteral("Esercizio")},
        {QStringLiteral("tipo"), QStringLiteral("Tipo")},
        {QStringLiteral("cambio"), QStringLiteral("Cambio")},
        {QStringLiteral("decimali"), QStringLiteral("Decimali")},
        {QStringLiteral("indirizzo"), QStringLiteral("Indirizzo")},
        {QStringLiteral("indirizzo1"), QStringLiteral("Indirizzo")},
        {QStringLiteral("indirizzo2"), QStringLiteral("Indirizzo (2)")},
        {QStringLiteral("localita"), QStringLiteral("Località")},
        {QStringLiteral("localita1"), QStringLiteral("Località")},
        {QStringLiteral("localita2"), QStringLiteral("Località (2)")},
        {QStringLiteral("idstato1"), QStringLiteral("Stato")},
        {QStringLiteral("idstato2"), QStringLiteral("Stato (2)")},
        {QStringLiteral("idpv1"), QStringLiteral("Provincia")},
        {QStringLiteral("idpv2"), QStringLiteral("Provincia (2)")},
        {QStringLiteral("idcap1"), QStringLiteral("C.A.P.")},
        {QStringLiteral("idcap2"), QStringLiteral("C.A.P. (2)")},
        {QStringLiteral("telefono"), QStringLiteral("Telefono")},
        {QStringLiteral("telefono1"), QStringLiteral("Telefono")},
        {QStringLiteral("fax"), QStringLiteral("Fax")},
        {QStringLiteral("contatto"), QStringLiteral("Contatto")},
        {QStringLiteral("contattocogn"), QStringLiteral("Contatto")},
        {QStringLiteral("piva"), QStringLiteral("Partita IVA")},
        {QStringLiteral("codfiscale"), QStringLiteral("Codice Fiscale")},
        {QStringLiteral("email"), QStringLiteral("E-Mail")},
        {QStringLiteral("http"), QStringLiteral("Sito Web")},
        {QStringLiteral("sconto"), QStringLiteral("Sconto %")},
        {QStringLiteral("fido"), QStringLiteral("Fido")},
        {QStringLiteral("provvag"), QStringLiteral("Provvigione %")},
        {QStringLiteral("esenteiva"), QStringLiteral("Riferimento Esenzione")},
        {QStringLiteral("esente"), QStringLiteral("Esente I.V.A.")},
        {QStringLiteral("note"), QStringLiteral("Note")},
        {QStringLiteral("notedoc"), QStringLiteral("Note")},
        {QStringLiteral("idpagamento"), QStringLiteral("Tipo Pagamento")},
        {QStringLiteral("idmodpag"), QStringLiteral("Modalità Pagamento")},
        {QStringLiteral("idagente"), QStringLiteral("Agente")},
        {QStringLiteral("idzona"), QStringLiteral("Zona")},
        {QStringLiteral("zona"), QStringLiteral("Zona")},
        {QStringLiteral("iddeposito"), QStringLiteral("Deposito")},
        {QStringLiteral("deposito"), QStringLiteral("Deposito")},
        {QStringLiteral("prezzoven"), QStringLiteral("Prezzo Vendita Lire")},
        {QStringLiteral("prezzoveneuro"), QStringLiteral("Prezzo Vendita Euro")},
        {QStringLiteral("prezzoacq"), QStringLiteral("Prezzo Acquisto Lire")},
        {QStringLiteral("prezzoacqeuro"), QStringLiteral("Prezzo Acquisto Euro")},
        {QStringLiteral("idumven"), QStringLiteral("U.M. Vendita")},
        {QStringLiteral("idumacq"), QStringLiteral("U.M. Acquisto")},
        {QStringLiteral("idivaven"), QStringLiteral("I.V.A. Vendita")},
        {QStringLiteral("idivaacq"), QStringLiteral("I.V.A. Acquisto")},
        {QStringLiteral("puntogiacenzaminima"), QStringLiteral("Scorta Minima")},
        {QStringLiteral("puntogiacenzamax"), QStringLiteral("Scorta Massima")},
        {QStringLiteral("prezzoeuro"), QStringLiteral("Prezzo Euro")},
        {QStringLiteral("tipoart"), QStringLiteral("Tipo (A/M/S)")},
        {QStringLiteral("articolo"), QStringLiteral("Articolo (id)")},
        {QStringLiteral("datareg"), QStringLiteral("Data Registrazione")},
        {QStringLiteral("numint"), QStringLiteral("Numero Interno")},
        {QStringLiteral("numero"), QStringLiteral("Numero")},
        {QStringLiteral("idcausaledoc"), QStringLiteral("Causale")},
        {QStringLiteral("idesercizio"), QStringLiteral("Esercizio")},
        {QStringLiteral("idcliente"), QStringLiteral("Cliente (id)")},
        {QStringLiteral("idfornitore"), QStringLiteral("Fornitore (id)")},
        {QStringLiteral("dscli"), QStringLiteral("Cliente")},
        {QStringLiteral("dsfor"), QStringLiteral("Fornitore")},
        {QStringLiteral("stato"), QStringLiteral("Stato")},
        {QStringLiteral("pv"), QStringLiteral("Provincia")},
        {QStringLiteral("cap"), QStringLiteral("C.A.P.")},
        {QStringLiteral("idlistino"), QStringLiteral("Listino (id)")},
        {QStringLiteral("percsconto"), QStringLiteral("Sconto %")},
        {QStringLiteral("dtcons"), QStringLiteral("Data Consegna")},
        {QStringLiteral("riga"), QStringLiteral("Riga")},
        {QStringLiteral("tiporiga"), QStringLiteral("Tipo Riga")},
        {QStringLiteral("idarticolo"), QStringLiteral("Articolo (id)")},
        {QStringLiteral("um"), QStringLiteral("U.M.")},
        {QStringLiteral("cdiva"), QStringLiteral("I.V.A.")},
        {QStringLiteral("quantita"), QStringLiteral("Quantità")},
        {QStringLiteral("punitlit"), QStringLiteral("Prezzo Lire")},
        {QStringLiteral("punitEuro"), QStringLiteral("Prezzo Euro")},
        {QStringLiteral("puniteuro"), QStringLiteral("Prezzo Euro")},
        {QStringLiteral("segno"), QStringLiteral("Segno (+/-)")},
        {QStringLiteral("abi"), QStringLiteral("A.B.I.")},
        {QStringLiteral("cab"), QStringLiteral("C.A.B.")},
        {QStringLiteral("cin"), QStringLiteral("C.I.N.")},
        {QStringLiteral("conto"), QStringLiteral("Conto Corrente")},
        {QStringLiteral("iban"), QStringLiteral("I.B.A.N.")},
        {QStringLiteral("agenzia"), QStringLiteral("Agenzia")},
    };
    return table;
}

bool isFlag(const QString &column)
{
    const QString name = column.toLower();
    // Flags are matched by name alone and in any case: esente, finemese and any name starting with
    // calcpond, so CalcPondMedio is a flag.
    return name == QLatin1String("esente") || name == QLatin1String("finemese") || name.startsWith(QLatin1String("calcpond"));
}

} // namespace

QString FormSpecBuilder::captionFor(const QString &column)
{
    // A column missing from the table keeps its own name as caption, unchanged: Matricola stays
    // Matricola, while DESCRIZIONE becomes Descrizione.
    return captions().value(column.toLower(), column);
}

FieldSpec::Kind FormSpecBuilder::kindFor(const QString &column, const QString &declaredType)
{
    // Case-sensitive: an optional MM, then Data, DT or Dt, then an upper-case letter. DataReg,
    // DTIn and MMDataFine match; datareg, Dt and Datario do not.
    static const QRegularExpression date(QStringLiteral("^(MM)?(Data|DT|Dt)[A-Z]"));
    // The name is tested before the declared type, so a date-named column is a Date even when
    // declared INTEGER.
    if (date.match(column).hasMatch())
        return FieldSpec::Kind::Date;
    if (isFlag(column))
        return FieldSpec::Kind::Flag;
    // Substring tests on the upper-cased type, in this order: anything containing INT gives
    // Integer; REAL, DOUB or NUM gives Number; anything else, an empty type included, gives Text.
    const QString type = declaredType.toUpper();
    if (type.contains(QLatin1String("INT")))
        return FieldSpec::Kind::Integer;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("DOUB")) || type.contains(QLatin1String("NUM")))
        return FieldSpec::Kind::Number;
    return FieldSpec::Kind::Text;
}

QList<FieldSpec> FormSpecBuilder::fields(const QSqlDatabase &database, const QString &alias, const QString &table)
{
    const QString name = Sql::identifier(table);
    // Columns with a unique index of their own.
    QStringList unique;
    const auto indexes = Sql::records(database, QStringLiteral("PRAGMA %1.index_list(%2)").arg(alias, name));
    for (const QSqlRecord &index : indexes) {
        // Indexes that do not enforce uniqueness, and the index backing the primary key, are
        // skipped. Key columns are therefore never marked unique through this path.
        if (index.value(QStringLiteral("unique")).toInt() != 1 || index.value(QStringLiteral("origin")).toString() == QLatin1String("pk"))
            continue;
        const auto columns = Sql::records(database, QStringLiteral("PRAGMA %1.index_info(%2)")
                                                        .arg(alias, Sql::identifier(index.value(QStringLiteral("name")).toString())));
        // Only single-column indexes count: a unique index on (Codice, Esercizio) marks neither
        // column unique.
        if (columns.size() == 1)
            unique << columns.first().value(QStringLiteral("name")).toString();
    }

    const auto columns = Sql::records(database, QStringLiteral("PRAGMA %1.table_info(%2)").arg(alias, name));
    // In table_info, pk is the column's 1-based position in the primary key and 0 for other
    // columns; counting the positives tells a single-column key from a composite one.
    int keyCount = 0;
    for (const QSqlRecord &column : columns)
        keyCount += column.value(QStringLiteral("pk")).toInt() > 0 ? 1 : 0;

    QList<FieldSpec> fields;
    for (const QSqlRecord &column : columns) {
        FieldSpec field;
        field.column = column.value(QStringLiteral("name")).toString();
        field.caption = captionFor(field.column);
        const QString type = column.value(QStringLiteral("type")).toString();
        field.kind = kindFor(field.column, type);
        field.key = column.value(QStringLiteral("pk")).toInt() > 0;
        // Holds only for a lone key declared exactly INTEGER and named id in any case, the form
        // SQLite makes a rowid alias. A key declared id INT, or a composite key (id, riga), is not
        // auto.
        field.autoKey = field.key && keyCount == 1 && type.toUpper() == QLatin1String("INTEGER")
                        && field.column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0;
        // Every key column except the auto key is required, as is any NOT NULL column; riga in an
        // (idDocumento, riga) key is required even without NOT NULL.
        field.required = (field.key && !field.autoKey) || column.value(QStringLiteral("notnull")).toInt() == 1;
        // Matched without regard to case against the names collected from index_info.
        field.unique = unique.contains(field.column, Qt::CaseInsensitive);
        // A uniquely indexed Codice column, in any case, must be filled even when the table
        // accepts NULL there.
        if (field.unique && field.column.compare(QLatin1String("Codice"), Qt::CaseInsensitive) == 0)
            field.required = true;
        // Only the auto key stays out of the grid; every other column, other keys included, is
        // shown.
        field.inGrid = !field.autoKey;
        fields.append(field);
    }
    return fields;
}

FormSpec FormSpecBuilder::fromTable(const QSqlDatabase &database, const QString &alias, const QString &table,
                                    const QString &caption)
{
    FormSpec spec;
    spec.alias = alias;
    spec.table = table;
    spec.caption = caption;
    // The lock description starts out equal to the form caption.
    spec.lockDescription = caption;
    spec.fields = fields(database, alias, table);
    return spec;
}

} // namespace amb
