#pragma once

#include "Database.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A second workstation acting while the first holds its write transaction.
// The second runs on its own thread and connection; the test goes on (and
// commits the first workstation's transaction) only once the second has been
// seen waiting for the database, or has finished without waiting. Which of the
// two happened is deterministic for a given locking scheme: nothing depends on
// two threads happening to overlap.
class SecondWorkstation
{
public:
    // `act` runs on the second workstation's thread with its own connection
    // to the three archives of the folder given.
    SecondWorkstation(QString user, QString data, QString local, QString password,
                      std::function<void(QSqlDatabase &database)> act);
    ~SecondWorkstation();

    // Blocks until the second workstation waits for the database or has
    // finished; false when neither happened within `limit`.
    bool waitUntilBlockedOrDone(std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool wasBlocked() const;
    void join();

private:
    static int onBusy(void *self, int count);
    void run();

    QString m_user, m_data, m_local, m_password;
    std::function<void(QSqlDatabase &)> m_act;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_blocked = false;
    bool m_done = false;
    std::thread m_thread;
};
