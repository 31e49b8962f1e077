/*
 * Sets the wait cursor only when a GUI application exists and restores it exactly once, from
 * release or the destructor.
 */
#include "WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace amb::ui {

WaitCursor::WaitCursor()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_active = true;
    }
}

WaitCursor::~WaitCursor()
{
    release();
}

void WaitCursor::release()
{
    if (m_active) {
        QGuiApplication::restoreOverrideCursor();
        m_active = false;
    }
}

} // namespace amb::ui
