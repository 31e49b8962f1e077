/*
 * Turns one record window into the editor of whichever code table setupFor names. setupFor builds
 * the spec from the table's columns and reshapes the user table's fields. It installs or clears
 * the VAT-code hooks, loads a named grid layout and shows the currency label only for currencies.
 * Finally it sets the title, tag and help context. guardVatRates connects VatCodeRates to the
 * editor's check, save and remove hooks.
 */
#include "TableEditorForm.h"

#include "Database.h"
#include "FormSpecBuilder.h"
#include "VatCodeRates.h"

#include <QDir>
#include <QLabel>
#include <QLayout>

namespace amb::base {

namespace {
// Tables the editor serves, by TableId.
const char *const kCaptions[TableEditorForm::kTableCount] = {
    "Tabella Zone", "Tabella Unità di Misura", "Tabella Tipi di Pagamento", "Tabella Attività",
    "Tabella Settori Merceologici", "Tabella Codici ed Aliquote I.V.A.", "Gestione Accessi", "Causali Documenti",
    "Categoria Clienti", "Esercizi Azienda", "Tabella Valute", "Coordinate Bancarie", "Depositi",
    "Categoria Articoli", "Categoria Fornitori", "Categoria Agenti", "Categoria Materiali", "Categoria Servizi",
};
// Indices into kCaptions: 5 is the VAT codes, 6 the access table, 10 the currencies.
constexpr int kVatTable = 5;
constexpr int kPasswordTable = 6;
constexpr int kCurrencyTable = 10;
} // namespace

TableEditorForm::TableEditorForm(IBase *base)
    : RecordForm(base, FormSpec{})
{
    setObjectName(QStringLiteral("TableEditorForm"));
    // Built once and hidden; setupFor makes it visible only for the currencies' table.
    m_currencyLabel = new QLabel(this);
    m_currencyLabel->setObjectName(QStringLiteral("lblValuta"));
    m_currencyLabel->hide();
    layout()->addWidget(m_currencyLabel);
}

QString TableEditorForm::layoutName(int layoutIndex)
{
    // Only these layout indices have a named layout in Layout.grx; any other gives "", and
    // setupFor then loads no layout.
    switch (layoutIndex) {
    case 0:
        return QStringLiteral("base");
    case 2:
        return QStringLiteral("tipopag");
    case 5:
        return QStringLiteral("iva");
    case 6:
        return QStringLiteral("password");
    case 9:
        return QStringLiteral("esercizio");
    case 10:
        return QStringLiteral("valute");
    case 11:
        return QStringLiteral("banche");
    case 12:
        return QStringLiteral("depositi");
    default:
        return {};
    }
}

void TableEditorForm::setupFor(int tableId, const QString &table, int layoutIndex)
{
    // tableId indexes kCaptions, so it must be in 0..17.
    if (tableId < 0 || tableId >= kTableCount)
        throw DbError(QStringLiteral("Tabella non prevista: %1").arg(tableId));
    const bool users = tableId == kPasswordTable;
    const QString caption = QString::fromUtf8(kCaptions[tableId]);
    // The access table is read from the user database; every other table comes from the data
    // database.
    FormSpec spec = FormSpecBuilder::fromTable(base()->database(), users ? db::User : db::Data, table, caption);
    spec.lockModule = QStringLiteral("MODULO BASE");
    if (users) {
        for (FieldSpec &field : spec.fields) {
            // Column names are matched case-insensitively; the password gets the Password kind and
            // is kept out of the grid.
            if (field.column.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0) {
                field.kind = FieldSpec::Kind::Password;
                field.inGrid = false;
            } else if (field.column.compare(QLatin1String("Codice"), Qt::CaseInsensitive) == 0) {
                field.caption = QStringLiteral("Utente");
            } else if (field.column.compare(QLatin1String("Tipo"), Qt::CaseInsensitive) == 0) {
                field.caption = QStringLiteral("Tipo (A = Amministratore)");
                // The type holds a single character.
                field.maxLength = 1;
            }
        }
    }
    setSpec(spec);
    // Called for every table, because one window serves them in turn: switching away from the VAT
    // table clears the hooks it installed.
    guardVatRates(tableId == kVatTable);
    const QString layout = layoutName(layoutIndex);
    if (!layout.isEmpty())
        setGridLayout(GridLayout::load(QDir(base()->values().programFolder).filePath(QStringLiteral("Layout.grx")), layout));
    // The label is hidden again whenever another table replaces the currencies.
    m_currencyLabel->setVisible(tableId == kCurrencyTable);
    if (tableId == kCurrencyTable)
        m_currencyLabel->setText(QStringLiteral("Valuta / ") + base()->values().baseCurrency);
    setWindowTitle(base()->values().appTitle + QStringLiteral(" : ") + caption);
    m_tag = QString::number(tableId);
    // Each table has its own help context: the VAT table gets 2000 + 5 = 2005.
    m_helpContext = kHelpContextBase + tableId;
}

void TableEditorForm::guardVatRates(bool vatTable)
{
    if (!vatTable) {
        setCheckHook({});
        setSaveHook({});
        setRemoveHook({});
        return;
    }
    const QString code = QStringLiteral("Codice");
    const QString rate = VatCodeRates::rateColumn();
    // The code as stored: a change of its rate is judged on the code the
    // documents carry, even when the code is retyped.
    auto storedCode = [this, code] { return editor().currentRecord().value(code).toString(); };
    // Told at once, on the rate's box...
    setCheckHook([this, storedCode, rate](RecordEditor::State state, RecordEditor::Typed &typed) {
        // Only edits of a stored record are checked, and only when the rate is among the typed
        // values; an empty optional lets the value through.
        if (state != RecordEditor::State::Edit || !typed.contains(rate))
            return std::optional<Refusal>();
        return VatCodeRates(base()->database()).checkRate(storedCode(), typed.value(rate));
    });
    // ... and held inside the save's transaction, where no document can be
    // stored with the code between the check and the change.
    setSaveHook([this, storedCode, rate](RecordEditor::State state, QVariantMap &values, QList<QVariantMap> &) {
        // Same condition as the check hook, applied to the values being saved.
        if (state != RecordEditor::State::Edit || !values.contains(rate))
            return;
        if (const auto refusal = VatCodeRates(base()->database()).checkRate(storedCode(), values.value(rate)))
            throw *refusal;
    });
    // A code that documents use stays, asked when the deletion is and
    // again inside its transaction.
    setRemoveHook([this, code](const QSqlRecord &record) {
        // The code is read from the record being removed, not from the editor.
        if (const auto refusal = VatCodeRates(base()->database()).checkDeletion(record.value(code).toString()))
            throw *refusal;
    });
}

} // namespace amb::base
