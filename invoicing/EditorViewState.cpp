/*
 * Keeps what the editor window shows as plain flags and two button tables, which the controller
 * sets and the window only reads. The constructor fills the main toolbar's table and addRowButtons
 * fills the rows toolbar's; the private setters change only keys already present. Several show
 * methods overwrite the same buttons, so the order of the calls decides the final state.
 */
#include "EditorViewState.h"

#include "EditorLayout.h"
#include "KindProfile.h"

namespace amb::invoicing {

// All main buttons start shown and enabled; the second loop then disables those that need a
// document or an edit in progress.
EditorViewState::EditorViewState()
{
    for (const char *key : {"BOk", "BPrimo", "BPrec", "BSucc", "BUltimo", "BRicerca", "BNuovo", "BCopia", "BModifica",
                            "BAnnulla", "BSalva", "BElimina", "BStampa", "BEsci"})
        m_buttons.insert(QString::fromLatin1(key), Button{});
    for (const char *key : {"BCopia", "BModifica", "BAnnulla", "BSalva", "BElimina", "BStampa"})
        setButton(QString::fromLatin1(key), false);
}

QList<RecordModel::Column> EditorViewState::rowsGridColumns(const KindProfile &profile)
{
    const auto amount = [](const QVariant &value) { return RecordModel::amountText(value); };
    QList<RecordModel::Column> columns = {
        {QStringLiteral("Riga"), QStringLiteral("Riga"), {}, true},
        {QStringLiteral("Tipo Riga"), QStringLiteral("TipoRiga"),
         [](const QVariant &value) { return KindProfile::rowTypeGridText(value.toString()); }},
        {QStringLiteral("Descrizione"), QStringLiteral("Descrizione")},
        {QStringLiteral("U.M."), QStringLiteral("UM")},
        {QStringLiteral("Quantità"), QStringLiteral("Quantita"), amount, true},
        {QStringLiteral("Prezzo Unitario"), QStringLiteral("PUnitEuro"), amount, true},
        {QStringLiteral("Cd. I.V.A."), QStringLiteral("CdIva")},
        {QStringLiteral("Deposito"), QStringLiteral("Deposito")},
    };
    // The discount column exists only for kinds with discounts and always comes before the three
    // amount columns, giving twelve columns for such a kind and eleven otherwise.
    if (profile.has(KindPart::Discount))
        columns.append({QStringLiteral("% Sconto"), QStringLiteral("Sconto"), amount, true});
    columns.append({QStringLiteral("Imponibile"), QStringLiteral("ValoreEuro"), amount, true});
    columns.append({QStringLiteral("Imposta"), QStringLiteral("ImpostaEuro"), amount, true});
    columns.append({QStringLiteral("Totale Riga"), QStringLiteral("TotRigaEuro"), amount, true});
    return columns;
}

void EditorViewState::addRowButtons(const EditorLayout &layout)
{
    for (const PageLayout &page : layout.pages()) {
        for (const PageLayout::RowButton &button : page.rowButtons)
            m_rowButtons.insert(button.key, Button{true, false});
    }
}

void EditorViewState::setButton(const QString &key, bool enabled)
{
    // Unknown keys are ignored rather than added by operator[], so button() keeps reading them as
    // shown and enabled.
    if (m_buttons.contains(key))
        m_buttons[key].enabled = enabled;
}

void EditorViewState::setRowButton(const QString &key, bool enabled)
{
    if (m_rowButtons.contains(key))
        m_rowButtons[key].enabled = enabled;
}

void EditorViewState::showPage(int page)
{
    m_page = page;
    showPageButtons(page == 0);
}

void EditorViewState::showPageButtons(bool searchPage)
{
    // Every key here exists from the constructor, so indexing adds none; BNuovo, BCopia and BEsci
    // keep their visibility on every page.
    for (const char *key : {"BOk", "BPrimo", "BPrec", "BSucc", "BUltimo", "BRicerca"})
        m_buttons[QString::fromLatin1(key)].visible = searchPage;
    for (const char *key : {"BModifica", "BAnnulla", "BSalva", "BElimina", "BStampa"})
        m_buttons[QString::fromLatin1(key)].visible = !searchPage;
}

void EditorViewState::showToolbars(bool editing, bool hasDocument, bool hasRows, bool found)
{
    for (const char *key : {"BNuovo", "BRicerca", "BModifica", "BStampa", "BElimina"})
        setButton(QString::fromLatin1(key), !editing);
    setButton(QStringLiteral("BAnnulla"), editing);
    setButton(QStringLiteral("BSalva"), editing);
    // This runs after the loop, so in browse without a document the three document actions end
    // disabled while BNuovo and BRicerca stay enabled.
    if (!hasDocument && !editing) {
        setButton(QStringLiteral("BModifica"), false);
        setButton(QStringLiteral("BStampa"), false);
        setButton(QStringLiteral("BElimina"), false);
    }
    setRowButton(QStringLiteral("BNuovo"), editing);
    setRowButton(QStringLiteral("BDDT"), editing);
    for (const char *key : {"BElimina", "BModifica", "BAnnulla", "BSalva"})
        setRowButton(QString::fromLatin1(key), !editing);
    // With editing true and no rows, only new row and delivery-note import stay enabled; having
    // rows turns change and delete back on.
    if (editing && hasRows) {
        setRowButton(QStringLiteral("BElimina"), true);
        setRowButton(QStringLiteral("BModifica"), true);
    }
    showFound(found);
    // This must follow showFound, which enables BCopia whenever found is true; placed after it,
    // copying stays disabled during an edit.
    setButton(QStringLiteral("BCopia"), found && !editing);
}

void EditorViewState::showFound(bool found)
{
    for (const char *key : {"BPrimo", "BPrec", "BSucc", "BUltimo", "BOk", "BCopia"})
        setButton(QString::fromLatin1(key), found);
}

void EditorViewState::showBrowsing()
{
    m_panelsEnabled = false;
    for (const char *key : {"BNuovo", "BRicerca"})
        setButton(QString::fromLatin1(key), true);
    for (const char *key : {"BAnnulla", "BSalva", "BCopia", "BModifica", "BStampa", "BElimina"})
        setButton(QString::fromLatin1(key), false);
    m_dateEnabled = true;
}

void EditorViewState::showRowEditing()
{
    for (const char *key : {"BNuovo", "BModifica", "BDDT", "BElimina"})
        setRowButton(QString::fromLatin1(key), false);
    setRowButton(QStringLiteral("BAnnulla"), true);
    setRowButton(QStringLiteral("BSalva"), true);
}

void EditorViewState::showRowsIdle(bool hasRows)
{
    m_rowEntryEnabled = false;
    setRowButton(QStringLiteral("BNuovo"), true);
    setRowButton(QStringLiteral("BModifica"), hasRows);
    setRowButton(QStringLiteral("BAnnulla"), false);
    setRowButton(QStringLiteral("BSalva"), false);
    setRowButton(QStringLiteral("BDDT"), true);
    setRowButton(QStringLiteral("BElimina"), hasRows);
}

void EditorViewState::hideWarehouse()
{
    m_movementFrameVisible = false;
    // Without the check, a layout lacking BDDT would gain a hidden but enabled entry.
    if (m_rowButtons.contains(QStringLiteral("BDDT")))
        m_rowButtons[QStringLiteral("BDDT")].visible = false;
}

void EditorViewState::setMovementFrame(bool enabled, bool visible)
{
    // A false visible hides the frame; a true visible shows it only when it is enabled. So with
    // enabled false the frame keeps its previous visibility, and a hidden frame stays hidden.
    m_movementFrameEnabled = enabled;
    if (!visible)
        m_movementFrameVisible = false;
    else if (enabled)
        m_movementFrameVisible = true;
}

bool EditorViewState::clearError(const QString &errorLine)
{
    // A missing line reads as empty, so both an unknown line and one holding empty text return
    // false, and nothing is removed.
    if (m_errors.value(errorLine).isEmpty())
        return false;
    m_errors.remove(errorLine);
    return true;
}

} // namespace amb::invoicing
