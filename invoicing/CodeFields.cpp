/*
 * Wires the line edits of a DocumentEditor's pages to code decoding and look-ups. Boxes are found
 * by object name among the editor's children, and a set-up whose boxes are not all found does
 * nothing. A code table's code change is decoded through the base object. A registry's code change
 * is read through the ArchiveReader and, outside browse, writes the id box; an id change is
 * decoded back into the code box. Double-clicks come through PageEvents and open the look-up,
 * whose result is read from the base object afterwards. The constructor takes the database from
 * the editor's base object, which must exist by then.
 */
#include "CodeFields.h"

#include "Amounts.h"
#include "Dialogs.h"
#include "DocumentEditor.h"
#include "FieldBinder.h"

#include <QLineEdit>

namespace amb::invoicing {

CodeFields::CodeFields(DocumentEditor &editor)
    : QObject(&editor)
    , m_editor(editor)
    , m_archive(editor.base()->database())
    , m_events(new PageEvents(this))
{
}

QLineEdit *CodeFields::box(const QString &name) const
{
    // An empty name gives null without searching, so a page that lacks a box can pass "" and every
    // helper here becomes a no-op.
    return name.isEmpty() ? nullptr : m_editor.findChild<QLineEdit *>(name);
}

QString CodeFields::text(const QString &name) const
{
    QLineEdit *line = box(name);
    return line ? line->text() : QString();
}

void CodeFields::setText(const QString &name, const QString &value)
{
    if (QLineEdit *line = box(name))
        line->setText(value);
}

void CodeFields::toLire(const QString &euroBox, const QString &lireBox)
{
    // The lire box gets the base object's conversion of the euro box's text. Without a base object
    // nothing changes.
    if (IBase *base = m_editor.base())
        setText(lireBox, base->convertCurrency(text(euroBox), true));
}

void CodeFields::showEuro(const QString &euroBox, const QString &lireBox, double euro)
{
    setText(euroBox, Amounts::plainText(euro));
    toLire(euroBox, lireBox);
}

void CodeFields::report(const DbError &error) const
{
    ui::showMessage(error.message(), m_editor.title(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, &m_editor);
}

void CodeFields::lookupInto(QLineEdit *target, int lookupNumber, const LookupFilter &filter, int result)
{
    IBase *base = m_editor.base();
    // The look-up is opened before its result is read. A non-empty text from openLookup is an
    // error: it is shown and nothing is taken.
    if (!base || !target)
        return;
    const QString error = base->openLookup(lookupNumber, filter);
    if (!error.isEmpty()) {
        ui::showMessage(error, m_editor.title(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, &m_editor);
        return;
    }
    const QString chosen = base->lookupResult(result);
    // An empty result leaves the target's text as it was.
    if (!chosen.isEmpty())
        target->setText(chosen);
}

void CodeFields::codeTable(const QString &code, const QString &description, const QString &table, int lookupNumber)
{
    QLineEdit *codeBox = box(code);
    QLineEdit *descriptionBox = box(description);
    if (!codeBox || !descriptionBox)
        return;
    connect(codeBox, &QLineEdit::textChanged, this, [this, codeBox, descriptionBox, table] {
        IBase *base = m_editor.base();
        if (!base)
            return;
        try {
            // The description comes from decoding Codice into Desc through the base object. On a
            // database error the description is emptied first and the failure is then shown.
            descriptionBox->setText(base->decodeCode(QStringLiteral("Codice"), codeBox->text(), table,
                                                     QStringLiteral("Desc"), true));
        } catch (const DbError &error) {
            descriptionBox->clear();
            report(error);
        }
    });
    // Both boxes open the same look-up. Its choice goes into the code box, whose change then
    // decodes the description through the connection above.
    const auto lookup = [this, codeBox, lookupNumber] { lookupInto(codeBox, lookupNumber); };
    m_events->onDoubleClick(codeBox, lookup);
    m_events->onDoubleClick(descriptionBox, lookup);
}

void CodeFields::decodeId(const Registry &registry)
{
    IBase *base = m_editor.base();
    QLineEdit *idBox = box(registry.id);
    QLineEdit *codeBox = box(registry.code);
    if (!base || !idBox || !codeBox)
        return;
    try {
        // The id is decoded into Codice. Writing the code box fires the registry's code-box
        // handler, which looks the code up and shows the description.
        codeBox->setText(base->decodeCode(QStringLiteral("id"), idBox->text(), registry.table, QStringLiteral("Codice"), false));
    } catch (const DbError &error) {
        report(error);
    }
}

void CodeFields::registry(const Registry &registry)
{
    QLineEdit *codeBox = box(registry.code);
    QLineEdit *descriptionBox = box(registry.description);
    QLineEdit *idBox = box(registry.id);
    if (!codeBox || !descriptionBox || !idBox)
        return;
    connect(codeBox, &QLineEdit::textChanged, this, [this, registry, codeBox, descriptionBox, idBox] {
        std::optional<QSqlRecord> found;
        try {
            // A database error leaves the description, the id box and the looked callback all
            // untouched.
            found = m_archive.byCode(registry.table, codeBox->text());
        } catch (const DbError &) {
            // A code that cannot be looked up ends the look-up quietly.
            return;
        }
        descriptionBox->setText(found ? FieldBinder::text(found->value(registry.descriptionColumn)) : QString());
        // In browse only the description follows the code. Elsewhere a match writes its id; an
        // emptied code clears the id only for an optional registry; a non-matching code keeps the
        // previous id.
        if (m_editor.state() != DocumentEditor::Browse) {
            if (found)
                idBox->setText(found->value(QStringLiteral("id")).toString());
            else if (registry.optional && codeBox->text().isEmpty())
                idBox->clear();
        }
        if (registry.looked)
            registry.looked(found);
    });
    connect(idBox, &QLineEdit::textChanged, this, [this, registry] { decodeId(registry); });
    const auto lookup = [this, registry, idBox] {
        if (!registry.openLookup)
            return;
        registry.openLookup();
        const QString chosen = m_editor.base() ? m_editor.base()->lookupResult(1) : QString();
        if (chosen.isEmpty())
            return;
        // The id box's signals are blocked so the connected decoder does not run on this write.
        // decodeId is then called directly, so a chosen id equal to the current one is decoded
        // too.
        const QSignalBlocker blocker(idBox);
        idBox->setText(chosen);
        decodeId(registry);
    };
    m_events->onDoubleClick(codeBox, lookup);
    m_events->onDoubleClick(descriptionBox, lookup);
}

} // namespace amb::invoicing
