/*
 * Two small modal dialogs share okCancel for their buttons. ListChoiceDialog keeps the row picked
 * from a list; LongTextDialog edits a text and, with a positive limit, cuts what goes past it and
 * shows how many characters remain.
 */
#include "SmallDialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace amb::base {

namespace {
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("BOK"));
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BAnnulla"));
    // Only Annulla is wired here; each dialog wires accepted itself, because what OK does differs.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
} // namespace

ListChoiceDialog::ListChoiceDialog(const QString &title, const QString &prompt, const QStringList &items,
                                   QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstScelta"));
    m_list->addItems(items);
    if (!items.isEmpty())
        m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    QDialogButtonBox *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // currentRow is -1 when nothing is current, as for an empty list.
        m_chosen = m_list->currentRow();
        accept();
    });
    // Activating an item, such as by a double-click, chooses it like OK.
    connect(m_list, &QListWidget::itemActivated, this, [this] {
        m_chosen = m_list->currentRow();
        accept();
    });
    layout->addWidget(buttons);
}

LongTextDialog::LongTextDialog(const QString &title, const QString &text, int maxLength, QWidget *parent)
    : QDialog(parent)
    , m_maxLength(maxLength)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("txtTesto"));
    layout->addWidget(m_edit);
    // The counter and the check exist only for a positive limit; keepWithinLimit returns early
    // otherwise, so the label is never used when it was not created.
    if (m_maxLength > 0) {
        m_remaining = new QLabel(this);
        m_remaining->setObjectName(QStringLiteral("lblRimasti"));
        layout->addWidget(m_remaining);
        connect(m_edit, &QPlainTextEdit::textChanged, this, &LongTextDialog::keepWithinLimit);
    }
    m_edit->setPlainText(text);
    // Called once directly, because the starting text may already pass the limit and the counter
    // needs its first value.
    keepWithinLimit();
    QDialogButtonBox *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, 360);
}

QString LongTextDialog::text() const
{
    return m_edit->toPlainText();
}

QString LongTextDialog::remainingText(int remaining)
{
    // Singular for one character, plural otherwise, 0 included.
    return remaining == 1 ? QStringLiteral("Rimane 1 carattere") : QStringLiteral("Rimangono %1 caratteri").arg(remaining);
}

void LongTextDialog::keepWithinLimit()
{
    if (m_maxLength <= 0)
        return;
    const QString text = m_edit->toPlainText();
    if (text.size() > m_maxLength) {
        // What was typed or pasted last, past the limit, is left out: the
        // characters just before the cursor.
        QTextCursor cursor = m_edit->textCursor();
        const int excess = int(text.size()) - m_maxLength;
        const int end = cursor.position();
        // Example: limit 10 and 13 characters with the cursor at 8 after a paste: characters 5 to
        // 7 go and the cursor returns to 5. When the cursor is nearer the start than the excess,
        // what is still over is cut from the end.
        const int start = qMax(0, end - excess);
        QString kept = text;
        kept.remove(start, end - start);
        if (kept.size() > m_maxLength)
            kept.truncate(m_maxLength);
        // Signals are blocked so that replacing the text does not run this method again.
        const QSignalBlocker block(m_edit);
        m_edit->setPlainText(kept);
        cursor = m_edit->textCursor();
        cursor.setPosition(qMin(start, int(kept.size())));
        m_edit->setTextCursor(cursor);
    }
    m_remaining->setText(remainingText(m_maxLength - int(m_edit->toPlainText().size())));
}

} // namespace amb::base
