#pragma once

#include "AmbrivoModules.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

namespace amb {

// Results of the four functions every module library exports.
namespace module {
inline constexpr int Ok = 0;
inline constexpr int False = 1;
inline constexpr int ClassNotAvailable = -2147221231; // 0x80040111
inline constexpr int Failed = -2147467259;            // 0x80004005
} // namespace module

// The registry file of the program folder: which library serves which
// ProgID, one "progid=library file" a line. ProgIDs match without regard to
// letter case.
class AMB_MODULES_EXPORT ModuleRegistry
{
public:
    static constexpr const char *kFileName = "modules.ini";

    explicit ModuleRegistry(const QString &programFolder);

    QString libraryFor(const QString &progId) const; // "" when not registered
    // The entries; none, with `problem` saying why in Italian, when the file
    // is not there, cannot be read (not a file, no permission) or registers
    // no module.
    QMap<QString, QString> entries(QString *problem = nullptr) const;
    QString filePath() const { return m_path; }
    bool add(const QString &progId, const QString &libraryFile);
    bool remove(const QString &progId);

private:
    bool write(const QMap<QString, QString> &entries) const;
    QString m_path;
};

// Creates module objects by ProgID. A module whose library is missing, not
// registered, not loadable or without its exports is absent: create() gives
// null and says why.
class AMB_MODULES_EXPORT ModuleLoader
{
public:
    explicit ModuleLoader(const QString &programFolder);

    std::unique_ptr<QObject> create(const QString &progId, QString *error = nullptr) const;
    // The library's own answer to whether it may be unloaded (module::Ok / False);
    // module::Failed when it cannot be asked.
    int canUnloadNow(const QString &progId) const;

private:
    QString libraryPath(const QString &progId, QString *error) const;
    QString m_folder;
};

// Members and properties of module objects reached by name, without regard to
// letter case, as the suite's modules are called.
class AMB_MODULES_EXPORT Meta
{
public:
    static bool hasProperty(const QObject *object, const QString &name);
    static QVariant property(const QObject *object, const QString &name); // invalid when none
    static bool setProperty(QObject *object, const QString &name, const QVariant &value);
    // Calls a public slot or invokable method; arguments are converted to the
    // parameter types. False when no member of that name takes that many arguments.
    static bool invoke(QObject *object, const QString &name, const QVariantList &arguments = {},
                       QVariant *result = nullptr);
};

// The shared part of the four exports; see AMB_MODULE below.
class AMB_MODULES_EXPORT ModuleExports
{
public:
    using Factory = std::function<QObject *()>;
    static int getClassObject(const char *requested, const char *progId, QObject **object,
                              std::atomic<int> &liveObjects, const Factory &factory);
    static int canUnloadNow(const std::atomic<int> &liveObjects);
    // Adds or removes the library that holds `address` in the registry file of
    // its own folder.
    static int registerServer(const char *progId, const void *address);
    static int unregisterServer(const char *progId, const void *address);
};

} // namespace amb

// Declares the four exports of a module library serving one class.
#define AMB_MODULE(PROGID, CLASS)                                                                                   \
    namespace {                                                                                                     \
    std::atomic<int> ambModuleLiveObjects{0};                                                                       \
    }                                                                                                               \
    extern "C" Q_DECL_EXPORT int DllGetClassObject(const char *progId, QObject **object)                            \
    {                                                                                                               \
        return amb::ModuleExports::getClassObject(progId, PROGID, object, ambModuleLiveObjects,                    \
                                                  [] { return static_cast<QObject *>(new CLASS); });               \
    }                                                                                                               \
    extern "C" Q_DECL_EXPORT int DllCanUnloadNow()                                                                  \
    {                                                                                                               \
        return amb::ModuleExports::canUnloadNow(ambModuleLiveObjects);                                              \
    }                                                                                                               \
    extern "C" Q_DECL_EXPORT int DllRegisterServer()                                                                \
    {                                                                                                               \
        return amb::ModuleExports::registerServer(PROGID, reinterpret_cast<const void *>(&DllGetClassObject));      \
    }                                                                                                               \
    extern "C" Q_DECL_EXPORT int DllUnregisterServer()                                                              \
    {                                                                                                               \
        return amb::ModuleExports::unregisterServer(PROGID, reinterpret_cast<const void *>(&DllGetClassObject));    \
    }
