/*
 * Finds module libraries through a registry file kept in the program folder, loads them with
 * QLibrary and asks each one's exported DllGetClassObject for an object. ModuleRegistry reads the
 * whole file on every lookup and rewrites the whole file on every add or remove, so changes to it
 * count from the next call. ModuleExports holds the library side of the four exports: it counts
 * live objects for DllCanUnloadNow and records a library in the registry of the folder it was
 * loaded from. Meta reaches properties and methods by name, ignoring case, through Qt's
 * meta-object system.
 */
#include "ModuleLoader.h"

#include "FileHandles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMetaMethod>
#include <QMetaProperty>
#include "AtomicFile.h"
#include <QTextStream>

#include <dlfcn.h>

namespace amb {

namespace {

using GetClassObject = int (*)(const char *, QObject **);
using CanUnloadNow = int (*)();

// Asks the dynamic linker which loaded object contains `address`. Gives that object's absolute
// folder, and its bare file name through `fileName`, or an empty string when dladdr finds no
// object or no file name, which callers treat as failure.
QString folderOfAddress(const void *address, QString *fileName)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    const QFileInfo library(QString::fromLocal8Bit(info.dli_fname));
    if (fileName)
        *fileName = library.fileName();
    return library.absolutePath();
}

// Returns the first public slot or invokable method whose name matches ignoring case and whose
// parameter count equals `argumentCount`, so "Print" with two arguments picks print(a, b) over
// print(a). Signals never match; -1 when nothing matches.
int findMember(const QMetaObject *meta, const QString &name, int argumentCount)
{
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public)
            continue;
        if (method.methodType() != QMetaMethod::Slot && method.methodType() != QMetaMethod::Method)
            continue;
        if (method.parameterCount() != argumentCount)
            continue;
        if (QString::fromLatin1(method.name()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// propertyCount() includes inherited properties, so names such as objectName are found too.
int findProperty(const QMetaObject *meta, const QString &name)
{
    for (int i = 0; i < meta->propertyCount(); ++i) {
        if (QString::fromLatin1(meta->property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// --- registry -------------------------------------------------------------

ModuleRegistry::ModuleRegistry(const QString &programFolder)
    : m_path(QDir(programFolder).filePath(QString::fromLatin1(kFileName)))
{
}

// Lines are trimmed, and blank ones and those starting with '#' or ';' are skipped. A line with no
// '=', or one starting with '=', is also skipped. Keys are lowercased, so "Amb.Base = base.so"
// gives "amb.base" → "base.so". A later duplicate key replaces an earlier one.
QMap<QString, QString> ModuleRegistry::entries(QString *problem) const
{
    QMap<QString, QString> result;
    QFile file(m_path);
    // Never opened unless it is a file: a pipe would wait for a writer.
    files::Entry opened;
    if (!files::openRegularToRead(file, &opened)) {
        if (problem) {
            *problem = opened.state == files::Entry::State::Unusable
                           ? QStringLiteral("Impossibile leggere il registro dei moduli %1: %2.")
                                 .arg(files::shown(m_path), opened.reason)
                           : QStringLiteral("Il registro dei moduli %1 non c'è: file non trovato.").arg(files::shown(m_path));
        }
        return result;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        result.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1).trimmed());
    }
    // The empty-registry message is set only when the file opened; an unopened file already set
    // its own message above.
    if (problem && result.isEmpty())
        *problem = QStringLiteral("Il registro dei moduli %1 è vuoto: non registra alcun modulo.").arg(files::shown(m_path));
    return result;
}

// Empty both when the ProgID is not registered and when the registry cannot be read.
QString ModuleRegistry::libraryFor(const QString &progId) const
{
    return entries().value(progId.trimmed().toLower());
}

// Reads the whole file, changes one entry and writes the file back. A missing registry reads as an
// empty map, so the first add creates the file with this single entry.
bool ModuleRegistry::add(const QString &progId, const QString &libraryFile)
{
    auto all = entries();
    all.insert(progId.trimmed().toLower(), libraryFile);
    return write(all);
}

// The file is rewritten even when the ProgID was not registered.
bool ModuleRegistry::remove(const QString &progId)
{
    auto all = entries();
    all.remove(progId.trimmed().toLower());
    return write(all);
}

// Entries are written in QMap key order after one header comment. Comment lines and skipped lines
// of the earlier file are not kept.
bool ModuleRegistry::write(const QMap<QString, QString> &entries) const
{
    QByteArray text = "# ProgID = module library of this folder\n";
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    return writeWholeFile(m_path, text);
}

// --- loader ---------------------------------------------------------------

ModuleLoader::ModuleLoader(const QString &programFolder)
    : m_folder(programFolder)
{
}

// Reads the registry anew on each call. A registry problem is reported before a plain "not
// registered", because an empty map hides every ProgID.
QString ModuleLoader::libraryPath(const QString &progId, QString *error) const
{
    const ModuleRegistry registry(m_folder);
    QString problem;
    const QString file = registry.entries(&problem).value(progId.trimmed().toLower());
    if (file.isEmpty()) {
        if (error)
            *error = !problem.isEmpty() ? problem
                                        : QStringLiteral("Modulo %1 non registrato in %2.")
                                              .arg(progId, files::shown(registry.filePath()));
        return {};
    }
    // Only libraries of the program folder itself are loaded.
    const QString path = QDir(m_folder).filePath(QFileInfo(file).fileName());
    // A registered "sub/base.so" has already been reduced to "base.so" in the program folder; that
    // file must be in state There, and an absent file is reported as not found.
    if (const files::Entry library = files::entryAt(path); library.state != files::Entry::State::There) {
        if (error)
            *error = QStringLiteral("Impossibile caricare il modulo %1: %2.")
                         .arg(files::shown(path), library.state == files::Entry::State::Absent
                                                      ? QStringLiteral("file non trovato")
                                                      : library.reason);
        return {};
    }
    return path;
}

// Loads the library, resolves DllGetClassObject and asks it for an object. Any failure gives null,
// with a reason in `error`.
std::unique_ptr<QObject> ModuleLoader::create(const QString &progId, QString *error) const
{
    const QString path = libraryPath(progId, error);
    if (path.isEmpty())
        return nullptr;
    QLibrary library(path);
    if (!library.load()) {
        if (error)
            *error = QStringLiteral("Impossibile caricare il modulo %1: %2.").arg(files::shown(path), library.errorString());
        return nullptr;
    }
    auto getClassObject = reinterpret_cast<GetClassObject>(library.resolve("DllGetClassObject"));
    if (!getClassObject) {
        if (error)
            *error = QStringLiteral("Modulo non valido: %1").arg(path);
        return nullptr;
    }
    QObject *object = nullptr;
    // The ProgID is passed trimmed and lowercased; the library side compares it without regard to
    // case.
    const QByteArray id = progId.trimmed().toLower().toUtf8();
    const int result = getClassObject(id.constData(), &object);
    // Only module::Ok with a non-null object counts as success. An object handed back with any
    // other result is deleted here.
    if (result != module::Ok || !object) {
        if (error)
            *error = QStringLiteral("Classe non disponibile: %1").arg(progId);
        delete object;
        return nullptr;
    }
    // The library stays loaded for the rest of the run: its code backs the object.
    return std::unique_ptr<QObject>(object);
}

// Never calls load() itself; QLibrary::resolve loads the library when needed. An unregistered
// module, or one without DllCanUnloadNow, answers module::Failed.
int ModuleLoader::canUnloadNow(const QString &progId) const
{
    const QString path = libraryPath(progId, nullptr);
    if (path.isEmpty())
        return module::Failed;
    QLibrary library(path);
    auto function = reinterpret_cast<CanUnloadNow>(library.resolve("DllCanUnloadNow"));
    return function ? function() : module::Failed;
}

// --- exports --------------------------------------------------------------

int ModuleExports::getClassObject(const char *requested, const char *progId, QObject **object,
                                  std::atomic<int> &liveObjects, const Factory &factory)
{
    // With no place for the result nothing is created and module::Failed is returned.
    if (!object)
        return module::Failed;
    *object = nullptr;
    // A null or different ProgID leaves `*object` null and answers ClassNotAvailable.
    if (!requested || QString::fromUtf8(requested).compare(QString::fromUtf8(progId), Qt::CaseInsensitive) != 0)
        return module::ClassNotAvailable;
    QObject *created = factory();
    if (!created)
        return module::Failed;
    // The count rises before the object is handed out and falls when it is destroyed, so
    // DllCanUnloadNow answers Ok only after every object created here is gone.
    ++liveObjects;
    QObject::connect(created, &QObject::destroyed, [&liveObjects] { --liveObjects; });
    *object = created;
    return module::Ok;
}

int ModuleExports::canUnloadNow(const std::atomic<int> &liveObjects)
{
    // module::Ok (0) with no live objects, otherwise module::False (1).
    return liveObjects.load() == 0 ? module::Ok : module::False;
}

// `address` is an exported function of the library, which locates the library's own folder. Only
// the file name is recorded, matching libraryPath, which keeps only the file name.
int ModuleExports::registerServer(const char *progId, const void *address)
{
    QString fileName;
    const QString folder = folderOfAddress(address, &fileName);
    if (folder.isEmpty())
        return module::Failed;
    return ModuleRegistry(folder).add(QString::fromUtf8(progId), fileName) ? module::Ok : module::Failed;
}

// Only the folder is needed here; the entry is removed by ProgID.
int ModuleExports::unregisterServer(const char *progId, const void *address)
{
    const QString folder = folderOfAddress(address, nullptr);
    if (folder.isEmpty())
        return module::Failed;
    return ModuleRegistry(folder).remove(QString::fromUtf8(progId)) ? module::Ok : module::Failed;
}

// --- members by name ------------------------------------------------------

bool Meta::hasProperty(const QObject *object, const QString &name)
{
    // A null object has no properties.
    return object && findProperty(object->metaObject(), name) >= 0;
}

QVariant Meta::property(const QObject *object, const QString &name)
{
    if (!object)
        return {};
    const int index = findProperty(object->metaObject(), name);
    // Reads the property at the matched index; an invalid QVariant when the name matches none.
    return index < 0 ? QVariant() : object->metaObject()->property(index).read(object);
}

bool Meta::setProperty(QObject *object, const QString &name, const QVariant &value)
{
    if (!object)
        return false;
    const int index = findProperty(object->metaObject(), name);
    if (index < 0)
        return false;
    const QMetaProperty property = object->metaObject()->property(index);
    // A read-only property answers false without writing. write() can also fail when the value
    // does not convert to the property's type.
    return property.isWritable() && property.write(object, value);
}

// At most ten arguments, because QMetaMethod::invoke takes ten argument slots.
bool Meta::invoke(QObject *object, const QString &name, const QVariantList &arguments, QVariant *result)
{
    constexpr int kMaxArguments = 10;
    if (!object || arguments.size() > kMaxArguments)
        return false;
    const QMetaObject *meta = object->metaObject();
    // The name together with the argument count selects the method; a name with no overload of
    // that count fails.
    const int index = findMember(meta, name, int(arguments.size()));
    if (index < 0)
        return false;
    const QMetaMethod method = meta->method(index);

    QVariantList converted;
    for (int i = 0; i < arguments.size(); ++i) {
        QVariant value = arguments.at(i);
        const QMetaType type = method.parameterMetaType(i);
        // QVariant parameters take the value as it is. Other values are converted to the parameter
        // type, and one that does not convert, such as "abc" for an int, stops the call before
        // anything is invoked.
        if (type.id() != QMetaType::QVariant && value.metaType() != type && !value.convert(type))
            return false;
        converted << value;
    }
    // Slots past the argument count stay default-constructed, which invoke treats as absent.
    QGenericArgument args[kMaxArguments];
    for (int i = 0; i < converted.size(); ++i) {
        // A reference into `converted`, which outlives the call, so the pointers stored in `args`
        // stay valid.
        const QVariant &value = converted.at(i);
        if (method.parameterMetaType(i).id() == QMetaType::QVariant)
            args[i] = QGenericArgument("QVariant", &value);
        else
            args[i] = QGenericArgument(value.metaType().name(), value.constData());
    }

    QVariant returned;
    QGenericReturnArgument returnArgument;
    const QMetaType returnType = method.returnMetaType();
    // A void method keeps an empty return argument. Otherwise QVariant(returnType)
    // default-constructs storage of that type for invoke to write into.
    if (returnType.isValid() && returnType.id() != QMetaType::Void) {
        returned = returnType.id() == QMetaType::QVariant ? QVariant() : QVariant(returnType);
        returnArgument = returnType.id() == QMetaType::QVariant
                             ? QGenericReturnArgument("QVariant", &returned)
                             : QGenericReturnArgument(returnType.name(), returned.data());
    }
    // DirectConnection runs the method in this thread before returning, so `returned` is filled on
    // return.
    const bool ok = method.invoke(object, Qt::DirectConnection, returnArgument, args[0], args[1], args[2], args[3],
                                  args[4], args[5], args[6], args[7], args[8], args[9]);
    // `result` is touched only on success.
    if (ok && result)
        *result = returned;
    return ok;
}

} // namespace amb
