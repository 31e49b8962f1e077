/*
 * Creates a window through the factory on the first Show and holds it in a guarded pointer that
 * goes null once the window is destroyed. Show then displays it without waiting, or modally and
 * blocking until it is gone.
 */
#include "FormHandle.h"

#include "WindowFitting.h"

#include <QDialog>
#include <QEventLoop>

namespace amb {

FormHandle::FormHandle(Factory factory, QObject *parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
}

FormHandle::~FormHandle()
{
    // data() is null once the window has been destroyed, and deleting null does nothing, so a
    // window the user already closed is not deleted twice.
    delete m_window.data();
}

bool FormHandle::Show(int modal)
{
    if (!m_window) {
        QWidget *window = m_factory ? m_factory() : nullptr;
        if (!window)
            return false;
        window->setAttribute(Qt::WA_DeleteOnClose);
        keepAboveMainWindow(window);
        m_window = window;
        Q_EMIT loaded(window);
        // A handler of loaded may destroy the window, and the guarded pointer then reads null.
        if (!m_window) // closed itself while loading
            return false;
    }
    if (modal == 1) {
        if (auto *dialog = qobject_cast<QDialog *>(m_window.data())) {
            dialog->exec();
            return true;
        }
        // Any other window: shown modal, and the call waits until it is closed.
        m_window->setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        // The wait ends on destruction rather than on hiding: WA_DeleteOnClose turns the user's
        // close into the destroyed signal that quits the loop.
        connect(m_window.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        m_window->show();
        m_window->raise();
        loop.exec();
        return true;
    }
    // Any other value of modal shows the window modeless, and the call returns at once.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

} // namespace amb
