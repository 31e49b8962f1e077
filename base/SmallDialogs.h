#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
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

// A long text edited in a window of its own (txtTesto). With a maximum
// length (that of the box it was opened on) it takes no more characters
// than that and shows how many are left (lblRimasti).
class LongTextDialog : public QDialog
{
    Q_OBJECT

public:
    LongTextDialog(const QString &title, const QString &text, int maxLength = 0, QWidget *parent = nullptr);
    QString text() const;

    static QString remainingText(int remaining);

private:
    void keepWithinLimit();

    QPlainTextEdit *m_edit = nullptr;
    QLabel *m_remaining = nullptr;
    int m_maxLength = 0;
};

} // namespace amb::base
