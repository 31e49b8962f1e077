/*
 * Describes the payment-method form over data.ModPag and the checks a save must pass. spec sets
 * captions, lengths and input filters by column name. look sets the toolbar and the questions
 * asked before losing edits or deleting. checkPaymentMethod ties the number of instalments to the
 * filled due-day boxes Scad1 to Scad12, which must be filled from the first with no gaps.
 */
#include "PaymentMethods.h"

#include "Database.h"
#include "FormSpecBuilder.h"

namespace amb::settings {

QString PaymentMethods::dueDayColumn(int i)
{
    // For i = 7 this gives "Scad7"; no range check is made here.
    return QStringLiteral("Scad%1").arg(i);
}

FormSpec PaymentMethods::spec(const QSqlDatabase &database)
{
    FormSpec spec = FormSpecBuilder::fromTable(database, db::Data, QStringLiteral("ModPag"),
                                               QStringLiteral("Modalità Pagamento"));
    spec.lockModule = QStringLiteral("AMBRIVO V");
    spec.lockDescription = QStringLiteral("Modalità Pagamento");
    for (FieldSpec &field : spec.fields) {
        // Column names are matched lower-cased, so Codice, CODICE and codice get the same
        // settings; columns matching none of the branches keep the table's defaults.
        const QString name = field.column.toLower();
        if (name == QLatin1String("codice")) {
            field.caption = QStringLiteral("Codice");
            field.maxLength = 5;
            field.filter = FieldSpec::Filter::Text;
        } else if (name == QLatin1String("desc")) {
            field.caption = QStringLiteral("Descrizione");
            field.maxLength = 100;
            field.filter = FieldSpec::Filter::Text;
        } else if (name == QLatin1String("rate")) {
            field.caption = QStringLiteral("Numero delle Rate");
            field.maxLength = 2;
            field.filter = FieldSpec::Filter::Digit;
            field.selectOnFocus = true;
        } else if (name == QLatin1String("finemese")) {
            field.caption = QStringLiteral("Fine Mese");
        } else if (name.startsWith(QLatin1String("scad"))) {
            // The number after "scad" comes from the lower-cased name, so Scad12 becomes "Giorni
            // Scadenza Rata 12".
            field.caption = QStringLiteral("Giorni Scadenza Rata %1").arg(name.mid(4));
            field.maxLength = 3;
            field.filter = FieldSpec::Filter::Digit;
            field.selectOnFocus = true;
        }
    }
    return spec;
}

RecordFormLook PaymentMethods::look()
{
    RecordFormLook look;
    look.tools = QList<RecordFormLook::Tool>{{QStringLiteral("BNuovo"), QStringLiteral("Nuovo")},
                                             {QStringLiteral("BModifica"), QStringLiteral(" Modifica ")},
                                             {QStringLiteral("BAnnulla"), QStringLiteral("Annulla")},
                                             {QStringLiteral("BSalva"), QStringLiteral("Salva")},
                                             {QStringLiteral("BElimina"), QStringLiteral("Elimina")}}
                 + RecordFormLook::navigationTools()
                 + QList<RecordFormLook::Tool>{{QStringLiteral("BEsci"), QStringLiteral("Esci")}};
    look.toolbarName = QStringLiteral("AnagToolbar");
    look.statusName = QStringLiteral("SBMess");
    look.showList = false;
    look.newWhenEmpty = true;
    look.firstAfterDelete = true;
    look.titleSuffix = QStringLiteral(": Modalità Pagamento");
    const QString leave = QStringLiteral("\n\nSi Desidera Uscire Perdendo le Modifiche?");
    look.editQuestion = QStringLiteral("I Dati Sono Stati Modificati.") + leave;
    look.newQuestion = QStringLiteral("E' Stato Inserito una Nuova Modalità.") + leave;
    look.deleteQuestion = QStringLiteral("Si Desidera Cancellare la Modalità di Pagamento?");
    look.deleteRefusalInBox = true;
    return look;
}

bool PaymentMethods::paymentCodeExists(const QSqlDatabase &database, const QString &code)
{
    // Only the typed code is upper-cased; the stored Codice is compared as the database compares
    // text.
    return Sql::exists(database, QStringLiteral("SELECT 1 FROM data.ModPag WHERE Codice = ?"), {code.toUpper()});
}

std::optional<Refusal> PaymentMethods::checkPaymentMethod(const QSqlDatabase &database, RecordEditor::State state,
                                                          RecordEditor::Typed &typed)
{
    const QString code = typed.value(QStringLiteral("Codice"));
    if (code.trimmed().isEmpty())
        return Refusal(QStringLiteral("Codice non Inserito"), QStringLiteral("Codice"));
    // The duplicate check runs only for a new record; editing an existing method never checks its
    // code against the others.
    if (state == RecordEditor::State::New && paymentCodeExists(database, code))
        return Refusal(QStringLiteral("Codice già esistente"), QStringLiteral("Codice"));
    if (typed.value(QStringLiteral("Desc")).trimmed().isEmpty())
        return Refusal(QStringLiteral("Descrizione non Inserita"), QStringLiteral("Desc"));

    // The filled due-date boxes, wherever they stand.
    int filled = 0;
    for (int i = 1; i <= kDueDays; ++i)
        filled += typed.value(dueDayColumn(i)).trimmed().isEmpty() ? 0 : 1;

    // This is a reference into typed, so the "0" written below goes back to the caller and is what
    // gets saved.
    QString &instalments = typed[QStringLiteral("Rate")];
    // Empty instalments with any day filled are refused. With no day filled they become 0, which
    // then matches filled = 0.
    if (instalments.trimmed().isEmpty()) {
        if (filled > 0)
            return Refusal(QStringLiteral("Numero Rate non Inserito"));
        instalments = QStringLiteral("0");
    }
    bool whole = false;
    const int count = instalments.trimmed().toInt(&whole);
    // Example: Rate "3" with Scad1, Scad2 and Scad4 filled gives filled = 3 and passes here. The
    // gap test below then refuses it, because Scad3 is empty and Scad4 is not. "2a" fails as not
    // whole, and "-1" fails because it can never equal a count.
    if (!whole || count != filled)
        return Refusal(QStringLiteral("Numero Rate Diverso da Giorni Scadenze Rate"));
    // The loop stops at kDueDays - 1 because each step also reads box i + 1.
    for (int i = 1; i < kDueDays; ++i) {
        if (typed.value(dueDayColumn(i)).trimmed().isEmpty() && !typed.value(dueDayColumn(i + 1)).trimmed().isEmpty())
            return Refusal(QStringLiteral("Giorni di Scadenza Rate non Inserite Correttamente"));
    }
    return std::nullopt;
}

} // namespace amb::settings
