/*
 * Describes the company-data window and checks its record. spec builds the form from the user
 * database's Azienda table and overrides each matching column's caption, length and filter from
 * kColumns. look sets the toolbar and the window's wording. checkCompanyData validates the typed
 * values and rewrites the euro rate in place. handOver copies the currency settings into the
 * shared base values, lookupFor says which lookup list serves the Stato, Pv and CAP boxes, and
 * isFolder tests a typed directory.
 */
#include "CompanyData.h"

#include "Amounts.h"
#include "Database.h"
#include "FormSpecBuilder.h"

#include <QFileInfo>
#include <QLocale>

namespace amb::settings {

namespace {

// The settings of one box, matched to a form field by column name regardless of case.
struct Column
{
    const char *name;
    const char *caption;
    int maxLength;
    FieldSpec::Filter filter;
};

// The boxes of the window in their tab order, with their limits and filters.
const Column kColumns[] = {
    {"Denominazione", "Denominazione", 100, FieldSpec::Filter::None},
    {"Indirizzo", "Indirizzo", 50, FieldSpec::Filter::None},
    {"Localita", "Località", 30, FieldSpec::Filter::None},
    {"Stato", "Stato", 3, FieldSpec::Filter::Text},
    {"Pv", "PR", 5, FieldSpec::Filter::Text},
    {"CAP", "C.A.P.", 10, FieldSpec::Filter::Text},
    {"PIVA", "Partita I.V.A.", 11, FieldSpec::Filter::Text},
    {"CodFisc", "Cd. Fiscale", 16, FieldSpec::Filter::Text},
    {"Telefono1", "Telefono", 30, FieldSpec::Filter::None},
    {"Telefono2", "Telefono", 30, FieldSpec::Filter::None},
    {"FAX", "FAX", 30, FieldSpec::Filter::None},
    {"LuogoCCIAA", "C.C.I.A.A.", 30, FieldSpec::Filter::Text},
    {"NumCCIAA", "Numero", 30, FieldSpec::Filter::None},
    {"Path", "Directory Doc.", 0, FieldSpec::Filter::None},
    {"ValutaBase", "Valuta Base", 5, FieldSpec::Filter::Text},
    {"DecimaliBase", "Dec. Valuta Base", 1, FieldSpec::Filter::Digit},
    {"CambioEuro", "Cambio Euro", 8, FieldSpec::Filter::Number},
    {"DecimaliEuro", "Dec. Euro", 1, FieldSpec::Filter::Digit},
    {"PathImg", "Logo dell ' Azienda", 255, FieldSpec::Filter::None},
};

// The largest count of decimals either currency may take; the refusal text states the same 3.
constexpr int kMaxDecimals = 3;

// A count of decimals: a whole number from 0 up (the maximum is checked apart).
std::optional<int> decimals(const QString &text)
{
    // " 2 " gives 2, while blank, non-numeric or negative text such as "-1" gives nullopt.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

FormSpec CompanyData::spec(const QSqlDatabase &database)
{
    FormSpec spec = FormSpecBuilder::fromTable(database, db::User, QStringLiteral("Azienda"),
                                               QStringLiteral("Dati Aziendali"));
    spec.lockModule = QStringLiteral("AMBRIVO V");
    spec.lockDescription = QStringLiteral("Dati Azienda");
    // No rows can be added or deleted through this form.
    spec.allowNew = false;
    spec.allowDelete = false;
    for (FieldSpec &field : spec.fields) {
        for (const Column &column : kColumns) {
            // Fields whose column is not listed keep what FormSpecBuilder gave them; the names in
            // kColumns are distinct, so at most one entry applies to any field.
            if (field.column.compare(QLatin1String(column.name), Qt::CaseInsensitive) != 0)
                continue;
            field.caption = QString::fromUtf8(column.caption);
            field.maxLength = column.maxLength;
            field.filter = column.filter;
            field.selectOnFocus = column.filter == FieldSpec::Filter::Digit || column.filter == FieldSpec::Filter::Number;
        }
        // The rate shows as it is written at save: grouped, with the euro decimals.
        if (field.column.compare(QLatin1String("CambioEuro"), Qt::CaseInsensitive) == 0)
            field.decimalsColumn = QStringLiteral("DecimaliEuro");
    }
    return spec;
}

RecordFormLook CompanyData::look()
{
    RecordFormLook look;
    look.tools = {{QStringLiteral("BModifica"), QStringLiteral("  Modifica  ")},
                  {QStringLiteral("BAnnulla"), QStringLiteral("Annulla")},
                  {QStringLiteral("BSalva"), QStringLiteral("Salva")},
                  {QStringLiteral("BEsci"), QStringLiteral("Esci")}};
    look.toolbarName = QStringLiteral("Toolbar");
    look.statusName = QStringLiteral("ErrorBar");
    look.showList = false;
    look.titleSuffix = QStringLiteral(": Dati Aziendali");
    look.focusOnEdit = QStringLiteral("Denominazione");
    look.editQuestion = QStringLiteral("Dati in Modifica. Uscire Perdendo le Modifiche ?");
    look.titledQuestion = false;
    return look;
}

std::optional<Refusal> CompanyData::checkCompanyData(RecordEditor::Typed &typed)
{
    // The checks run in this order and the first failure is returned, naming its column; fields
    // after it are not looked at.
    if (typed.value(QStringLiteral("ValutaBase")).trimmed().isEmpty())
        return Refusal(QStringLiteral("Valuta Base Non Inserita"), QStringLiteral("ValutaBase"));
    const auto baseDecimals = decimals(typed.value(QStringLiteral("DecimaliBase")));
    if (!baseDecimals)
        return Refusal(QStringLiteral("Numero Decimali Errato"), QStringLiteral("DecimaliBase"));
    // Example: "4" parses and is refused here with the maximum message, while "x" gets the generic
    // refusal above.
    if (*baseDecimals > kMaxDecimals)
        return Refusal(QStringLiteral("Valore Massimo Decimali = 3"), QStringLiteral("DecimaliBase"));

    // A reference into typed: the blank-to-"0" change and the regrouped text are written back into
    // the typed values, and the "0" stays even when a later check refuses.
    QString &rateText = typed[QStringLiteral("CambioEuro")];
    if (rateText.trimmed().isEmpty())
        rateText = QStringLiteral("0");
    const auto rate = Amounts::parse(rateText);
    // A text that does not parse and a negative rate get the same refusal; zero is accepted.
    if (!rate || *rate < 0)
        return Refusal(QStringLiteral("Cambio in Euro Errato"), QStringLiteral("CambioEuro"));

    const auto euroDecimals = decimals(typed.value(QStringLiteral("DecimaliEuro")));
    if (!euroDecimals)
        return Refusal(QStringLiteral("Numero Decimali Errato"), QStringLiteral("DecimaliEuro"));
    if (*euroDecimals > kMaxDecimals)
        return Refusal(QStringLiteral("Valore Massimo Decimali = 3"), QStringLiteral("DecimaliEuro"));

    // Written as the workstation writes numbers: digit grouping and the euro decimals.
    rateText = Amounts::groupedText(*rate, *euroDecimals);
    return std::nullopt;
}

void CompanyData::handOver(IBase &base, const QVariantMap &values)
{
    IBase::Values &shared = base.values();
    // The QVariant conversions give an empty string or 0 for a missing or non-numeric value, so
    // nothing here fails.
    shared.baseCurrency = values.value(QStringLiteral("ValutaBase")).toString();
    shared.baseDecimals = values.value(QStringLiteral("DecimaliBase")).toInt();
    shared.euroRate = values.value(QStringLiteral("CambioEuro")).toDouble();
    shared.euroDecimals = values.value(QStringLiteral("DecimaliEuro")).toInt();
}

std::optional<CompanyData::Lookup> CompanyData::lookupFor(const QString &column, const QString &state,
                                                          const QString &province)
{
    Lookup lookup;
    // Column names compare regardless of case. Each list is narrowed by what was already typed:
    // provinces by state, postal codes by state and province. Any other column has no lookup.
    if (column.compare(QLatin1String("Stato"), Qt::CaseInsensitive) == 0) {
        lookup.number = amb::lookup::States;
        lookup.result = 1;
    } else if (column.compare(QLatin1String("Pv"), Qt::CaseInsensitive) == 0) {
        lookup.number = amb::lookup::Provinces;
        lookup.result = 2;
        lookup.filter.equals.append({QStringLiteral("idStato"), state});
    } else if (column.compare(QLatin1String("CAP"), Qt::CaseInsensitive) == 0) {
        lookup.number = amb::lookup::PostalCodes;
        lookup.result = 3;
        lookup.filter.equals.append({QStringLiteral("idStato"), state});
        lookup.filter.equals.append({QStringLiteral("idProvincia"), province});
    } else {
        return std::nullopt;
    }
    return lookup;
}

bool CompanyData::isFolder(const QString &path)
{
    // A blank path is refused before the file system is asked; surrounding blanks are trimmed, and
    // only an existing directory counts.
    return !path.trimmed().isEmpty() && QFileInfo(path.trimmed()).isDir();
}

} // namespace amb::settings
