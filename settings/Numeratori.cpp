/*
 * Opens the numbering registry of the current fiscal year as a RecordForm with a fixed panel of
 * read-only boxes and one editable number. Each shown record toggles the causal row according to
 * the register type, and a change in the causal code box refreshes its description. Saves go
 * through a check hook that passes the typed number and the current stored row to
 * NumberingRegistry::checkNumerator. On the first show, an empty registry produces a message and
 * the window closes.
 */
#include "Numeratori.h"

#include "Database.h"
#include "Dialogs.h"
#include "NumberingRegistry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace amb::settings {

namespace {
// A display-only box: read-only and out of the focus chain, so only the number box takes focus.
QLineEdit *shownBox(QWidget *parent, const QString &name, int width)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setMinimumWidth(width);
    return box;
}
} // namespace

Numeratori::Numeratori(IBase *base, QWidget *parent)
    : RecordForm(base, NumberingRegistry::spec(base->database(), base->values().fiscalYearCode),
                 NumberingRegistry::look(), parent)
{
    setObjectName(QStringLiteral("Numeratori"));

    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("Pannello"));
    auto *grid = new QGridLayout(panel);
    QLineEdit *kind = shownBox(panel, QStringLiteral("Desc"), 300);
    auto *number = new QLineEdit(panel);
    number->setObjectName(QStringLiteral("Progressivo"));
    number->setAlignment(Qt::AlignRight);
    number->setMaximumWidth(110);
    QLineEdit *year = shownBox(panel, QStringLiteral("idEsercizio"), 60);
    year->setMaxLength(5);
    year->setMaximumWidth(80);
    m_causal = shownBox(panel, QStringLiteral("idCodice"), 70);
    m_causal->setMaximumWidth(90);
    m_causalDescription = shownBox(panel, QStringLiteral("tDesc"), 260);
    m_causalLabel = new QLabel(QStringLiteral("Causale"), panel);
    m_causalLabel->setObjectName(QStringLiteral("lblCausale"));

    grid->addWidget(new QLabel(QStringLiteral("Tipo Numeratore"), panel), 0, 0);
    grid->addWidget(kind, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ultimo Numero Utilizzato "), panel), 1, 0);
    grid->addWidget(number, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Esercizio"), panel), 2, 0);
    grid->addWidget(year, 2, 1, Qt::AlignLeft);
    grid->addWidget(m_causalLabel, 3, 0);
    grid->addWidget(m_causal, 3, 1);
    grid->addWidget(m_causalDescription, 3, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);

    connect(this, &RecordForm::recordShown, this, &Numeratori::showCausalFields);
    connect(m_causal, &QLineEdit::textChanged, this, &Numeratori::showCausalDescription);
    // The map keys are column names of data.Numeratori, tying each box to its column. The
    // description box tDesc is not bound and is filled only by showCausalDescription.
    bindFields(panel,
               {{QStringLiteral("Desc"), kind},
                {QStringLiteral("Progressivo"), number},
                {QStringLiteral("idEsercizio"), year},
                {QStringLiteral("idCodice"), m_causal}},
               {panel});

    // The hook ignores the editor state and passes the stored row, whose idEsercizio, idTipo,
    // idCodice and TabellaContr choose the documents the typed number is compared with.
    setCheckHook([this, base](RecordEditor::State, RecordEditor::Typed &typed) {
        return NumberingRegistry::checkNumerator(base->database(), editor().currentRecord(),
                                                 typed.value(QStringLiteral("Progressivo")));
    });
}

void Numeratori::showCausalFields()
{
    // With no record there is no type to read.
    if (editor().count() == 0)
        return;
    const auto shows = NumberingRegistry::showsCausal(editor().currentRecord().value(QStringLiteral("idTipo")).toString());
    // An unknown type returns here, leaving the causal widgets as the previous record left them.
    if (!shows)
        return;
    m_causal->setVisible(*shows);
    m_causalDescription->setVisible(*shows);
    m_causalLabel->setVisible(*shows);
    showCausalDescription();
}

void Numeratori::showCausalDescription()
{
    const QSqlRecord row = editor().currentRecord();
    if (row.isEmpty())
        return;
    const QString type = row.value(QStringLiteral("idTipo")).toString();
    // Registers of type "*" or of an unknown type skip the lookup, and the description box keeps
    // its previous text.
    if (!NumberingRegistry::showsCausal(type).value_or(false))
        return;
    try {
        m_causalDescription->setText(NumberingRegistry::causalDescription(base()->database(), type, m_causal->text()));
    } catch (const DbError &error) {
        m_causalDescription->clear();
        setStatus(error.shown());
    }
}

void Numeratori::showEvent(QShowEvent *event)
{
    RecordForm::showEvent(event);
    // Only the first show checks for an empty registry; later shows after a hide skip the check.
    if (m_activated)
        return;
    m_activated = true;
    // The zero-delay timer runs the message and the close after this event returns, from the event
    // loop.
    if (editor().count() == 0)
        QTimer::singleShot(0, this, &Numeratori::closeWhenEmpty);
}

void Numeratori::closeWhenEmpty()
{
    ui::showMessage(QStringLiteral("Creare dei Documenti prima di Accedere ai Numeratori"), base()->values().appTitle,
                    ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, this);
    close();
}

} // namespace amb::settings
