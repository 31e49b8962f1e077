/*
 * Defines the wizard's fixed texts and its one-time activation flag. takeFirstActivation sets
 * m_activated, so only its first call returns true. Every other function here is static and builds
 * page or message text from constant strings and the caller's values.
 */
#include "WizardFlow.h"

#include "Dates.h"

namespace amb::wizard {

const QString WizardFlow::kComposeQuestion = QStringLiteral("Si Desidera Eseguire la Creazione del Documento ?");
const QString WizardFlow::kFinalTitle = QStringLiteral("Documento Creato in Automatico");
const QString WizardFlow::kExitQuestion =
    QStringLiteral("Si Desidera Interrompere l' Autocomposizione Guidata dei Documenti ?");
const QString WizardFlow::kExitTitle = QStringLiteral("Uscita da Autocomposizione");
const QString WizardFlow::kNoticeHeading =
    QStringLiteral("Attenzione : Righe senza Prezzo di Vendita in Anagrafica, da Completare a Mano :");
const QString WizardFlow::kUncreditedVatHeading =
    QStringLiteral("Attenzione : IVA della Nota di Credito diversa da quella della Fattura, da Verificare :");
const QString WizardFlow::kNoDocuments = QStringLiteral("Nessun Documento da Elaborare....");

// Returns true only on the first call; later calls see m_activated and return false.
bool WizardFlow::takeFirstActivation()
{
    if (m_activated)
        return false;
    m_activated = true;
    return true;
}

QString WizardFlow::welcomeText()
{
    const QStringList lines = {
        QStringLiteral("Benvenuti nell 'Autocomposizione Guidata dei Documenti :"),
        QString(),
        QString(),
        QStringLiteral("Questa procedura permette di creare Automaticamente altri Documenti."),
        QString(),
        QString(),
        QStringLiteral("Premere Avanti per scegliere l' operazione da eseguire oppure Esci "),
        QStringLiteral("per abbandonare l' Autocomposizione."),
    };
    // Every line ends with its line break, the last one too.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The seven captions follow the summary labels' order: source heading, source text, registration
// date through Dates::toDisplay, number, target heading, target text, and the button hint.
QStringList WizardFlow::summary(const QString &sourceText, const QDate &dataReg, const QString &numero,
                                const QString &targetText)
{
    return {
        QStringLiteral("Documento di Partenza : "),
        sourceText,
        QStringLiteral("Del    : ") + Dates::toDisplay(dataReg),
        QStringLiteral("Numero : ") + numero,
        QStringLiteral("Creazione del Documento :"),
        targetText,
        QStringLiteral("Premere 'Fine' per Elaborare , 'Indietro' per Modificare le Scelte"),
    };
}

QString WizardFlow::finalMessage(const QString &targetText, const QString &resultText, const QStringList &notice,
                                const QStringList &uncreditedVat)
{
    // For a target "Nota di Credito" this starts "Nota di Credito Creato in Automatico " followed
    // by a blank line and the result text.
    QString text = targetText + QStringLiteral(" Creato in Automatico \n\n") + resultText;
    // Each heading is paired with its list by pointer so one loop covers both blocks in a fixed
    // order, notices before VAT codes. An empty list adds neither its heading nor its blank line,
    // so with both empty only the question follows the result text.
    for (const auto &[heading, lines] :
         {std::pair{&kNoticeHeading, &notice}, std::pair{&kUncreditedVatHeading, &uncreditedVat}}) {
        if (!lines->isEmpty())
            text += QStringLiteral("\n\n") + *heading + QLatin1Char('\n') + lines->join(QLatin1Char('\n'));
    }
    return text + QStringLiteral("\n\nSi Desidera Creare altri Documenti ?");
}

} // namespace amb::wizard
