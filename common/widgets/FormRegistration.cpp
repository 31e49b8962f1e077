/*
 * Counts a window in and out of an IBase at most once, and skips telling the base when that base
 * is a QObject already destroyed.
 */
#include "FormRegistration.h"

#include "IBase.h"

#include <QWidget>

namespace amb {

FormRegistration::~FormRegistration()
{
    unload();
}

void FormRegistration::load(IBase *base, QWidget *window)
{
    m_base = base;
    m_object = dynamic_cast<QObject *>(base);
    // Only a base that is a QObject can be watched; these fields are set before the early return,
    // so a repeated load replaces the stored base.
    m_isObject = !m_object.isNull();
    if (!base || m_loaded)
        return;
    base->setOpenFormsCount(base->openFormsCount() + 1);
    base->registerForm(window);
    base->registerWindowHandle(qintptr(window->winId()));
    m_loaded = true;
}

void FormRegistration::unload()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    if (IBase *b = base()) {
        b->notifyFormClosed();
        b->setOpenFormsCount(b->openFormsCount() - 1);
    }
}

IBase *FormRegistration::base() const
{
    // A watched base that is gone gives null; an unwatched base is returned as stored.
    return m_isObject && !m_object ? nullptr : m_base;
}

} // namespace amb
