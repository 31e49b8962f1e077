#include "ProgramExit.h"

#include "ProgramState.h"

#include <QApplication>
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
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->close();
    // Windows closed above are deleted now, while the base object they call still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (release())
        release()();
    QCoreApplication::exit(code);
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
