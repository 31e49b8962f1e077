#pragma once

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

// What a user does in a window's boxes and buttons, in short forms.
namespace formtest {

// A button pressed as a user would: only when it is there and enabled.
inline bool press(QAction *action)
{
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

// A text box of a window by name, its text, and a text typed into it.
inline QLineEdit *box(const QWidget &window, const QString &name)
{
    return window.findChild<QLineEdit *>(name);
}

inline void type(const QWidget &window, const QString &name, const QString &text)
{
    QLineEdit *line = box(window, name);
    QVERIFY2(line, qPrintable(name));
    line->setText(text);
}

inline QString text(const QWidget &window, const QString &name)
{
    QLineEdit *line = box(window, name);
    return line ? line->text() : QStringLiteral("<no %1>").arg(name);
}

} // namespace formtest
