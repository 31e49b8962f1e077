/*
 * Loads the live-update shared library from the program folder by its absolute path and calls its
 * C entry once with three strings in the local encoding. Each step that can fail has its own
 * Outcome and, when asked, passes on the loader's message.
 */
#include "LiveUpdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace amb::liveupdate {

namespace {
using Entry = int (*)(const char *, const char *, const char *);

// dlerror() gives the last loader error and clears it, so it is read right after the failing
// dlopen or dlsym; with no error pending the answer is an empty string.
QString loaderError()
{
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}
} // namespace

// The folder is made absolute here, so the path handed to dlopen always contains a folder.
LiveUpdate::LiveUpdate(const QString &programFolder)
    : m_folder(QDir(programFolder).absolutePath())
{
}

QString LiveUpdate::libraryPath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(kLibraryFile));
}

LiveUpdate::Outcome LiveUpdate::run(const QString &productCode, const QString &productName,
                                    const QString &programPath, QString *error) const
{
    const QString path = libraryPath();
    // Checked before loading so that a missing file gets a readable message rather than the
    // loader's.
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("%1: file non trovato").arg(QDir::toNativeSeparators(path));
        return Outcome::LibraryMissing;
    }
    // A path with a folder in it is opened as it stands: no search path is
    // consulted.
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        if (error)
            *error = loaderError();
        return Outcome::LibraryMissing;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(library, kEntry));
    if (!entry) {
        if (error)
            *error = loaderError();
        dlclose(library);
        return Outcome::EntryMissing;
    }
    // The byte arrays live until the entry returns, so the pointers passed to it stay valid for
    // the whole call.
    const QByteArray code = productCode.toLocal8Bit();
    const QByteArray name = productName.toLocal8Bit();
    const QByteArray program = programPath.toLocal8Bit();
    entry(code.constData(), name.constData(), program.constData());
    // The library stays loaded: it may have left threads or handlers behind.
    return Outcome::Called;
}

} // namespace amb::liveupdate
