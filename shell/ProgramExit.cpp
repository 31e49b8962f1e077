#include "ProgramExit.h"

#include "ProgramState.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace amb::shell {

namespace {
ProgramExit::Handler &handler()
{
    static ProgramExit::Handler h;
    return h;
}
std::function<void()> &release()
{
    static std::function<void()> r;
    return r;
}
} // namespace

void ProgramExit::now(int code)
{
    if (ProgramState::isEnding())
        return;
    ProgramState::setEnding(true);
    if (handler()) {
        handler()(code);
        return;
    }
    // Each window closes now (the main window writes its exit records); none is
    // deleted here, since the caller may be a window's own handler, several
    // calls deep and inside a modal loop. Every event loop ends; finish()
    // deletes the windows and releases the modules once the stack has unwound.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->close();
    QCoreApplication::exit(code);
}

void ProgramExit::finish()
{
    // The windows go first, while the base object they call still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->parentWidget())
            windows << window;
    }
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    if (release())
        release()();
}

bool ProgramExit::isEnding()
{
    return ProgramState::isEnding();
}

void ProgramExit::setHandler(Handler h)
{
    handler() = std::move(h);
}

void ProgramExit::setRelease(std::function<void()> r)
{
    release() = std::move(r);
}

void ProgramExit::reset()
{
    ProgramState::setEnding(false);
    handler() = nullptr;
    release() = nullptr;
}

} // namespace amb::shell
