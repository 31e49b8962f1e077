#include "SmallDialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace amb::base {

namespace {
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("BOK"));
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BAnnulla"));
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
        m_chosen = m_list->currentRow();
        accept();
    });
    connect(m_list, &QListWidget::itemActivated, this, [this] {
        m_chosen = m_list->currentRow();
        accept();
    });
    layout->addWidget(buttons);
}

LongTextDialog::LongTextDialog(const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    m_edit = new QPlainTextEdit(text, this);
    m_edit->setObjectName(QStringLiteral("txtTesto"));
    layout->addWidget(m_edit);
    QDialogButtonBox *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, 360);
}

QString LongTextDialog::text() const
{
    return m_edit->toPlainText();
}

} // namespace amb::base
