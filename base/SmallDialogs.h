#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPlainTextEdit;

namespace amb::base {

// A modal choice among a few lines (lstScelta); -1 when cancelled.
class ListChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    ListChoiceDialog(const QString &title, const QString &prompt, const QStringList &items, QWidget *parent = nullptr);
    int chosenRow() const { return m_chosen; }

private:
    QListWidget *m_list = nullptr;
    int m_chosen = -1;
};

// A long text edited in a window of its own (txtTesto).
class LongTextDialog : public QDialog
{
    Q_OBJECT

public:
    LongTextDialog(const QString &title, const QString &text, QWidget *parent = nullptr);
    QString text() const;

private:
    QPlainTextEdit *m_edit = nullptr;
};

} // namespace amb::base
