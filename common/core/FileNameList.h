#pragma once

#include "AmbrivoCore.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

template<typename T>
class QFutureWatcher;

namespace amb {

// The names of the files of a folder that match a set of patterns.
struct FileNameList
{
    QString folder;
    QStringList names; // in the order a person reads them
    QString error;     // why the folder could not be read, in Italian; empty when it was
};

// Reads the names of the files of `folder` that match one of `patterns`
// ("*.zip"; the case of a name does not count), leaving out hidden files and
// folders. Only the folder is read: no file of it is opened.
AMB_CORE_EXPORT FileNameList listFileNames(const QString &folder, const QStringList &patterns);

// Lists folders away from the caller's thread: a folder whose reading hangs
// (a network share that stopped answering) holds neither the window that asked
// nor the program's exit.
class AMB_CORE_EXPORT FileNameLister : public QObject
{
    Q_OBJECT

public:
    // Runs a listing away from the caller's thread: by default on a thread
    // of its own, left to end on its own. It may throw std::system_error.
    using Runner = std::function<void(std::function<void()> listing)>;

    explicit FileNameLister(const QStringList &patterns, QObject *parent = nullptr);

    // Starts listing `folder`; the answer for a folder asked for earlier and
    // not yet read is no longer given.
    void list(const QString &folder);
    // How the listings from now on are run (a test holds one back with it).
    void setRunner(Runner runner);

Q_SIGNALS:
    void listed(const amb::FileNameList &list);

private:
    QStringList m_patterns;
    Runner m_runner;
    QFutureWatcher<FileNameList> *m_watcher = nullptr;
};

} // namespace amb
