/*
 * Lets a function decide each character typed into a box. install makes a KeyFilter owned by the
 * box, and eventFilter hands each single-character press without Ctrl or Alt to that function. It
 * then passes the press on, swallows it (0), or sends the box a new press carrying the answer.
 */
#include "KeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace amb {

KeyFilter::KeyFilter(Function filter, QObject *parent)
    : QObject(parent)
    , m_filter(std::move(filter))
{
}

void KeyFilter::install(QWidget *box, Function filter)
{
    box->installEventFilter(new KeyFilter(std::move(filter), box));
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Shortcuts and keys without a character (arrows, F-keys) are not filtered.
    if (text.size() != 1 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const int typed = text.at(0).unicode();
    const int result = m_filter(typed, key->modifiers().testFlag(Qt::KeypadModifier));
    if (result == typed)
        return false;
    if (result == 0)
        return true;
    // Replace the character with the filter's answer.
    QKeyEvent replacement(QEvent::KeyPress, 0, key->modifiers() & ~Qt::KeypadModifier, QString(QChar(result)));
    QObject *target = watched;
    QCoreApplication::sendEvent(target, &replacement);
    return true;
}

} // namespace amb
