/*
 * Runs `act` on a thread started by the constructor, with a connection of its own. That thread
 * shares m_blocked and m_done with the test's thread under m_mutex and signals m_changed after
 * setting either, so waitUntilBlockedOrDone returns as soon as one is true. The destructor joins
 * the thread, so the object must outlive the work it started.
 */
#include "SecondWorkstation.h"

#include <QUuid>
#include <sqlite3.h>

SecondWorkstation::SecondWorkstation(QString user, QString data, QString local, QString password,
                                     std::function<void(QSqlDatabase &)> act)
    : m_user(std::move(user))
    , m_data(std::move(data))
    , m_local(std::move(local))
    , m_password(std::move(password))
    , m_act(std::move(act))
{
    // Started in the body, after every member the thread reads has been set.
    m_thread = std::thread([this] { run(); });
}

SecondWorkstation::~SecondWorkstation()
{
    join();
}

void SecondWorkstation::run()
{
    // A fresh name each run keeps several second workstations from sharing one connection.
    const QString connection = QStringLiteral("second-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        try {
            QSqlDatabase database = amb::Session::openWorkstation(connection, m_user, m_data, m_local, m_password);
            // Waits as a workstation does, but tells the test the first time it has to.
            sqlite3_busy_handler(amb::Session::handle(database), &SecondWorkstation::onBusy, this);
            m_act(database);
        } catch (...) {
            // `act` reports its own failures; a failed open leaves it unrun.
        }
    }
    // The database object has gone out of scope here, so this thread holds no copy of the
    // connection when it is closed.
    amb::Session::close(connection);
    {
        std::lock_guard lock(m_mutex);
        // Set even when opening or `act` threw, so a waiting test is never left hanging on a
        // failure.
        m_done = true;
    }
    m_changed.notify_all();
}

// SQLite calls this each time the database is locked. Every call marks the workstation blocked,
// then retries after 1 ms. After 20000 tries, returning 0 makes SQLite give up with a busy error.
int SecondWorkstation::onBusy(void *self, int count)
{
    auto *workstation = static_cast<SecondWorkstation *>(self);
    {
        std::lock_guard lock(workstation->m_mutex);
        workstation->m_blocked = true;
    }
    workstation->m_changed.notify_all();
    if (count > 20000)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

bool SecondWorkstation::waitUntilBlockedOrDone(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // The predicate covers a change that happened before the wait began, and spurious wakeups; the
    // result is false on timeout.
    return m_changed.wait_for(lock, limit, [this] { return m_blocked || m_done; });
}

bool SecondWorkstation::wasBlocked() const
{
    std::lock_guard lock(m_mutex);
    return m_blocked;
}

void SecondWorkstation::join()
{
    if (m_thread.joinable())
        m_thread.join();
}
