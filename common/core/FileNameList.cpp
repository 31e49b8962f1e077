/*
 * Lists the regular files of a folder whose names match wildcard patterns, either at once
 * (listFileNames) or away from the caller's thread through FileNameLister, which answers with its
 * listed signal. Hidden names are skipped and the rest sorted in natural order; any failure gives
 * an empty list with a reason in Italian. The lister gives each listing to its runner, and a
 * shared QPromise carries the result back to a QFutureWatcher that the lister replaces on each
 * list() call.
 */
#include "FileNameList.h"

#include "FileHandles.h"

#include <QCollator>
#include <QFile>
#include <QFutureWatcher>
#include <QPromise>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <system_error>
#include <thread>

namespace amb {

namespace {

// Why `folder` could not be opened for listing (errno `error`).
QString unlistableReason(const QString &folder, int error)
{
    switch (error) {
    // opendir's ENOENT while lstat still finds the entry means the entry is a link whose target is
    // missing.
    case ENOENT: {
        struct stat link;
        return ::lstat(QFile::encodeName(folder).constData(), &link) == 0
                   ? QStringLiteral("il collegamento porta a una cartella che non esiste")
                   : QStringLiteral("la cartella non esiste");
    }
    case ENOTDIR:
        return QStringLiteral("il percorso non è una cartella");
    case EACCES:
    case EPERM:
        return QStringLiteral("permesso negato");
    default:
        return QStringLiteral("errore del sistema: %1").arg(files::systemError(error));
    }
}

// Whether the entry is a file, or a link to one (told by a stat, never an open).
bool isFile(DIR *dir, const dirent *entry)
{
    // DT_UNKNOWN comes from file systems that do not fill d_type; fstatat with no flags follows
    // links, relative to the open folder, so a link to a file counts and a link to a folder does
    // not.
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat status;
    return ::fstatat(::dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

} // namespace

FileNameList listFileNames(const QString &folder, const QStringList &patterns)
{
    FileNameList list{folder, {}, {}};
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        list.error = unlistableReason(folder, errno);
        return list;
    }
    const auto closeDir = qScopeGuard([dir] { ::closedir(dir); });
    QList<QRegularExpression> wanted;
    for (const QString &pattern : patterns)
        wanted << QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                     QRegularExpression::CaseInsensitiveOption);
    const auto matches = [&wanted](const QString &name) {
        return std::any_of(wanted.cbegin(), wanted.cend(),
                           [&name](const QRegularExpression &pattern) { return pattern.match(name).hasMatch(); });
    };
    // readdir returns null both at the end and on a failure, so errno is cleared before each call
    // to tell them apart.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.startsWith(QLatin1Char('.')) && matches(name) && isFile(dir, entry))
            list.names << name;
        errno = 0;
    }
    // A read that failed partway drops the names gathered so far rather than return part of the
    // folder.
    if (errno != 0) {
        list.names.clear();
        list.error = QStringLiteral("errore del sistema: %1").arg(files::systemError(errno));
        return list;
    }
    QCollator order;
    // Numeric mode puts "foto2" before "foto10".
    order.setNumericMode(true);
    order.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(list.names.begin(), list.names.end(), order);
    return list;
}

FileNameLister::FileNameLister(const QStringList &patterns, QObject *parent)
    : QObject(parent)
    , m_patterns(patterns)
    // A thread for each folder, left to end on its own: one that hangs holds
    // only itself, and a program that ends does not wait for it.
    , m_runner([](std::function<void()> listing) { std::thread(std::move(listing)).detach(); })
{
}

void FileNameLister::setRunner(Runner runner)
{
    m_runner = std::move(runner);
}

void FileNameLister::list(const QString &folder)
{
    // The watcher of the earlier folder goes, and its answer with it.
    delete m_watcher;
    auto *watcher = new QFutureWatcher<FileNameList>(this);
    m_watcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { Q_EMIT listed(watcher->result()); });
    // Shared so the task keeps the promise alive after list() returns, while the thread still
    // runs.
    auto promise = std::make_shared<QPromise<FileNameList>>();
    watcher->setFuture(promise->future());
    promise->start();
    try {
        // The patterns are copied into the task, so the listing never touches the lister.
        m_runner([promise, folder, patterns = m_patterns] {
            promise->addResult(listFileNames(folder, patterns));
            promise->finish();
        });
    } catch (const std::system_error &error) {
        promise->addResult(FileNameList{folder, {}, QStringLiteral("errore del sistema: %1").arg(files::systemError(error.code().value()))});
        promise->finish();
    }
}

} // namespace amb
