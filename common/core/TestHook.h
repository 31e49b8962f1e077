#pragma once

#include <QMutex>
#include <functional>

namespace amb {

// A step that tests put into the program's work at a known point (another
// program's step, a failure). Empty in the programs; set and run from any
// thread.
template <typename... Args>
class TestHook
{
public:
    void set(std::function<void(Args...)> hook)
    {
        QMutexLocker locker(&m_mutex);
        m_hook = std::move(hook);
    }

    void run(Args... args) const
    {
        std::function<void(Args...)> hook;
        {
            QMutexLocker locker(&m_mutex);
            hook = m_hook;
        }
        if (hook)
            hook(args...);
    }

private:
    mutable QMutex m_mutex;
    std::function<void(Args...)> m_hook;
};

} // namespace amb
