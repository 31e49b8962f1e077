/*
 * Wires the code fields of a document model to the host's base object and archive. codeTable() and
 * registry() connect to the model's changed signal and register double-click look-ups through the
 * host, so editing one field decodes into the fields beside it. lookupInto(), decodeId() and the
 * currency twins each do a single step. Database failures become a critical message box through
 * report(). Every step that needs the base object does nothing when the host has none.
 */
#include "FieldLinks.h"

#include "Amounts.h"
#include "Dialogs.h"
#include "DocumentModel.h"
#include "PartHost.h"

namespace amb::invoicing {

FieldLinks::FieldLinks(PartHost &host)
    : m_host(host)
{
}

DocumentModel &FieldLinks::model() const
{
    return m_host.model();
}

const ArchiveReader &FieldLinks::archive() const
{
    return m_host.archive();
}

void FieldLinks::toLire(const QString &euroField, const QString &lireField)
{
    // Without a base the lire field keeps its text. toLire passes true to convertCurrency and
    // toEuro passes false.
    if (IBase *base = m_host.base())
        model().setText(lireField, base->convertCurrency(model().text(euroField), true));
}

void FieldLinks::toEuro(const QString &lireField, const QString &euroField)
{
    if (IBase *base = m_host.base())
        model().setText(euroField, base->convertCurrency(model().text(lireField), false));
}

void FieldLinks::showEuro(const QString &euroField, const QString &lireField, double euro)
{
    model().setText(euroField, Amounts::plainText(euro));
    // The lire twin is converted from the text just written, so both fields start from the same
    // plainText form.
    toLire(euroField, lireField);
}

void FieldLinks::report(const DbError &error) const
{
    ui::showMessage(error.shown(), m_host.title(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                    m_host.dialogParent());
}

void FieldLinks::lookupInto(const QString &target, int lookupNumber, const LookupFilter &filter, int result)
{
    IBase *base = m_host.base();
    // When the target is not in the model, no look-up opens.
    if (!base || !model().has(target))
        return;
    const QString error = base->openLookup(lookupNumber, filter);
    if (!error.isEmpty()) {
        ui::showMessage(error, m_host.title(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                        m_host.dialogParent());
        return;
    }
    // An empty result leaves the target as it was.
    const QString chosen = base->lookupResult(result);
    if (!chosen.isEmpty())
        model().setText(target, chosen);
}

void FieldLinks::codeTable(const QString &code, const QString &description, const QString &table, int lookupNumber)
{
    // If either field is missing from the model, nothing is connected or registered.
    if (!model().has(code) || !model().has(description))
        return;
    // The slot runs on every change of any field and filters by name. The names are captured by
    // value, and `this` as context ends the connection with this object.
    connect(&model(), &DocumentModel::changed, this, [this, code, description, table](const QString &name) {
        if (name != code)
            return;
        IBase *base = m_host.base();
        if (!base)
            return;
        try {
            model().setText(description, base->decodeCode(QStringLiteral("Codice"), model().text(code), table,
                                                          QStringLiteral("Desc"), true));
        } catch (const DbError &error) {
            // On a failure the description is emptied before the message, so no stale description
            // stays beside the code.
            model().setText(description, QString());
            report(error);
        }
    });
    const auto lookup = [this, code, lookupNumber] { lookupInto(code, lookupNumber); };
    m_host.onField(code, PartHost::FieldEvent::DoubleClick, lookup);
    m_host.onField(description, PartHost::FieldEvent::DoubleClick, lookup);
}

void FieldLinks::decodeId(const Registry &registry)
{
    IBase *base = m_host.base();
    if (!base || !model().has(registry.id) || !model().has(registry.code))
        return;
    try {
        model().setText(registry.code, base->decodeCode(QStringLiteral("id"), model().text(registry.id), registry.table,
                                                        QStringLiteral("Codice"), false));
    } catch (const DbError &error) {
        report(error);
    }
}

void FieldLinks::registry(const Registry &registry)
{
    if (!model().has(registry.code) || !model().has(registry.description) || !model().has(registry.id))
        return;
    connect(&model(), &DocumentModel::changed, this, [this, registry](const QString &name) {
        // A change of the id decodes it into the code; it does not run the lookup below.
        if (name == registry.id) {
            decodeId(registry);
            return;
        }
        if (name != registry.code)
            return;
        const QString code = model().text(registry.code);
        std::optional<QSqlRecord> found;
        try {
            // byCode gives an empty optional for a code that matches nothing, which empties the
            // description below.
            found = archive().byCode(registry.table, code);
        } catch (const DbError &error) {
            // Not a wrong code: the archive could not be read.
            model().setText(registry.description, QString());
            report(error);
            return;
        }
        model().setText(registry.description,
                        found ? DocumentModel::textOf(found->value(registry.descriptionColumn)) : QString());
        // In browse the id is never written, so showing a stored document leaves its id alone.
        // Outside browse, a code that matches nothing keeps the old id unless the registry is
        // optional and the code is empty.
        if (m_host.state() != PartHost::Browse) {
            if (found)
                model().setText(registry.id, found->value(QStringLiteral("id")).toString());
            else if (registry.optional && code.isEmpty())
                model().setText(registry.id, QString());
        }
        // looked runs in every state, including browse, after the description is shown.
        if (registry.looked)
            registry.looked(found);
    });
    const auto lookup = [this, registry] {
        if (!registry.openLookup)
            return;
        registry.openLookup();
        IBase *base = m_host.base();
        // The registry's choice is always read as look-up result 1.
        const QString chosen = base ? base->lookupResult(1) : QString();
        if (chosen.isEmpty())
            return;
        // The choice is decoded even when it is the id already held.
        if (model().text(registry.id) == chosen)
            decodeId(registry);
        else
            model().setText(registry.id, chosen);
    };
    m_host.onField(registry.code, PartHost::FieldEvent::DoubleClick, lookup);
    m_host.onField(registry.description, PartHost::FieldEvent::DoubleClick, lookup);
}

} // namespace amb::invoicing
