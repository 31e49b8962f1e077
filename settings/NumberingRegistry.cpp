/*
 * Builds the numbering-registry form and checks a typed last number against the documents already
 * stored. spec and look set up a RecordForm over data.Numeratori, filtered to one fiscal year, in
 * which only Progressivo can be edited. checkNumerator is the save check: it parses the typed text
 * and compares it with maxDocumentNumber. The register row's idTipo picks a causal table through
 * causalTable, which both supplies the causal description and limits the maximum to documents of
 * the register's causal.
 */
#include "NumberingRegistry.h"

#include "Database.h"
#include "DocumentRegisters.h"
#include "FormSpecBuilder.h"

#include <limits>

namespace amb::settings {

namespace {
const QString kProgressivo = QStringLiteral("Progressivo");

// Maps a register type to its causal table after trimming and upper-casing, so " m" gives CauMag.
// Any other type, "*" included, gives an empty name, which callers read as having no causal.
QString causalTable(const QString &type)
{
    const QString upper = type.trimmed().toUpper();
    if (upper == QLatin1String("M"))
        return QStringLiteral("CauMag");
    if (upper == QLatin1String("F"))
        return QStringLiteral("CauFat");
    if (upper == QLatin1String("P"))
        return QStringLiteral("CauPag");
    return {};
}
} // namespace

FormSpec NumberingRegistry::spec(const QSqlDatabase &database, const QString &fiscalYear)
{
    FormSpec spec = FormSpecBuilder::fromTable(database, db::Data, QStringLiteral("Numeratori"),
                                               QStringLiteral("Gestione Numeratori"));
    spec.lockModule = QStringLiteral("MODULO BASE");
    spec.lockDescription = QStringLiteral("Gestione Numeratori");
    spec.allowNew = false;
    spec.allowDelete = false;
    spec.condition = {{QStringLiteral("idEsercizio"), fiscalYear}};
    // Every column but Progressivo (compared ignoring case) becomes read-only and keeps the
    // settings taken from the table. Only the Progressivo field gets the caption, length, digit
    // filter and select-on-focus set below.
    for (FieldSpec &field : spec.fields) {
        // Only the last number is typed; the rest is shown.
        field.readOnly = field.column.compare(kProgressivo, Qt::CaseInsensitive) != 0;
        if (field.readOnly)
            continue;
        field.caption = QStringLiteral("Ultimo Numero Utilizzato");
        // A whole number of 32 bits.
        field.maxLength = 10;
        field.filter = FieldSpec::Filter::Digit;
        field.selectOnFocus = true;
    }
    return spec;
}

RecordFormLook NumberingRegistry::look()
{
    RecordFormLook look;
    look.tools = QList<RecordFormLook::Tool>{{QStringLiteral("BModifica"), QStringLiteral("Modifica")},
                                             {QStringLiteral("BAnnulla"), QStringLiteral("Annulla")},
                                             {QStringLiteral("BSalva"), QStringLiteral("Salva")}}
                 + RecordFormLook::navigationTools()
                 + QList<RecordFormLook::Tool>{{QStringLiteral("BEsci"), QStringLiteral("Esci")}};
    look.toolbarName = QStringLiteral("AnagToolbar");
    look.statusName = QStringLiteral("ErrorBar");
    look.showList = false;
    look.exitWhileEditing = false;
    look.titleSuffix = QStringLiteral(": Gestione Numeratori");
    return look;
}

QStringList NumberingRegistry::documentTables()
{
    QStringList names;
    for (const DocumentRegister &known : DocumentRegisters::all())
        names << known.table;
    return names;
}

std::optional<bool> NumberingRegistry::showsCausal(const QString &type)
{
    if (!causalTable(type).isEmpty())
        return true;
    // "*" is tested only after the causal types, and only after trimming. A type such as "X"
    // returns nothing, so the window leaves the causal widgets as they were.
    if (type.trimmed() == QLatin1String("*"))
        return false;
    return std::nullopt;
}

QString NumberingRegistry::causalDescription(const QSqlDatabase &database, const QString &type, const QString &code)
{
    const QString table = causalTable(type);
    if (table.isEmpty())
        return {};
    // The table name comes from causalTable, one of three fixed names; the code itself is bound as
    // a parameter.
    const QVariant description =
        Sql::value(database, QStringLiteral("SELECT \"Desc\" FROM data.%1 WHERE Codice = ? LIMIT 1").arg(table), {code});
    return description.toString();
}

qint64 NumberingRegistry::maxDocumentNumber(const QSqlDatabase &database, const QSqlRecord &row)
{
    const QString named = row.value(QStringLiteral("TabellaContr")).toString().trimmed();
    if (named.isEmpty())
        return 0;
    QString table;
    // The name read from the row only selects an entry of documentTables. The SQL then uses the
    // listed spelling, not the row's text, and a name matching no entry throws below.
    for (const QString &known : documentTables()) {
        if (known.compare(named, Qt::CaseInsensitive) == 0)
            table = known;
    }
    if (table.isEmpty())
        throw DbError(QStringLiteral("Tabella dei Documenti non Prevista : %1").arg(named));
    QString sql = QStringLiteral("SELECT Max(NumInt) FROM data.%1 WHERE idEsercizio = ?").arg(table);
    QVariantList values{row.value(QStringLiteral("idEsercizio"))};
    // Only registers of type M, F or P restrict the count to their causal code; "*" and unknown
    // types count every document of the year.
    if (showsCausal(row.value(QStringLiteral("idTipo")).toString()).value_or(false)) {
        sql += QStringLiteral(" AND idCausaleDoc = ?");
        values << row.value(QStringLiteral("idCodice"));
    }
    return Sql::value(database, sql, values).toLongLong();
}

std::optional<Refusal> NumberingRegistry::checkNumerator(const QSqlDatabase &database, const QSqlRecord &row,
                                                         const QString &typed)
{
    const QString column = QStringLiteral("Progressivo");
    bool ok = false;
    // toInt fails for text that is not a whole number or does not fit in 32 bits. Ten digits above
    // 2147483647 are therefore refused as "Numero Errato", just like letters or an empty box.
    const qint32 number = typed.trimmed().toInt(&ok);
    if (!ok || number < 0)
        return Refusal(QStringLiteral("Numero Errato"), column);
    // An equal number is allowed: with documents numbered up to 20, typing 20 saves and 19 is
    // refused. This call can throw DbError, which reaches the caller.
    if (number < maxDocumentNumber(database, row))
        return Refusal(QStringLiteral("Trovati Documenti con Numerazione Maggiore"), column);
    return std::nullopt;
}

} // namespace amb::settings
