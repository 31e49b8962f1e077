/*
 * Routes double-click, focus-in and focus-out events of registered widgets to callbacks, through
 * one event filter per widget. Each event kind has its own hash keyed by the widget, so a widget
 * can have one callback of each kind. A double-click that has a callback is consumed, while focus
 * events still pass on after theirs.
 */
#include "PageEvents.h"

#include <QFocusEvent>
#include <QWidget>

namespace amb::invoicing {

PageEvents::PageEvents(QObject *parent)
    : QObject(parent)
{
}

// All three hashes are checked, so the filter is installed only the first time any event is
// registered for a box; this is why each caller calls watch before inserting.
void PageEvents::watch(QWidget *box)
{
    if (!m_doubleClick.contains(box) && !m_focusIn.contains(box) && !m_focusOut.contains(box))
        box->installEventFilter(this);
}

void PageEvents::onDoubleClick(QWidget *box, std::function<void()> act)
{
    if (!box)
        return;
    watch(box);
    // QHash::insert replaces an earlier callback for the same box, so registering twice keeps only
    // the latest.
    m_doubleClick.insert(box, std::move(act));
}

void PageEvents::onFocusIn(QWidget *box, std::function<void()> act)
{
    if (!box)
        return;
    watch(box);
    m_focusIn.insert(box, std::move(act));
}

void PageEvents::onFocusOut(QWidget *box, std::function<void()> act)
{
    if (!box)
        return;
    watch(box);
    m_focusOut.insert(box, std::move(act));
}

bool PageEvents::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // value() gives an empty std::function for a box with no callback, which tests false.
        if (const auto act = m_doubleClick.value(watched)) {
            act();
            // Returning true keeps the widget from seeing the double-click.
            return true;
        }
        break;
    case QEvent::FocusIn:
        if (const auto act = m_focusIn.value(watched))
            act();
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (const auto act = m_focusOut.value(watched))
            act();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace amb::invoicing
