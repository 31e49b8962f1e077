/*
 * Tests the module loader against a test library copied into the shared temporary folder m_folder.
 * initTestCase must run first: it copies libambtestmodule.so there and calls its DllRegisterServer
 * export, and every later slot relies on that registration. The tests check creation by ProgId in
 * any letter case, case-blind property and method access through Meta, and canUnloadNow while an
 * object lives and after it is released. They also check that failed creations report an error,
 * and that unregistering removes the entry. The unregister test registers again at its end so that
 * the folder is left as initTestCase made it.
 */
#include "ModuleLoader.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QtTest>

using namespace amb;

namespace {
// Folder of the built test libraries, set at build time; copyIn takes its files from here.
const QString kModulesDir = QStringLiteral(AMB_TEST_MODULES_DIR);
using RegisterFunction = int (*)();
} // namespace

class TestModuleLoader : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so what initTestCase registers here is still there for the
    // later slots.
    QTemporaryDir m_folder;

    QString copyIn(const QString &fileName)
    {
        const QString target = m_folder.filePath(fileName);
        // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
        QFile::remove(target);
        if (!QFile::copy(QDir(kModulesDir).filePath(fileName), target))
            return {};
        return target;
    }

    int callExport(const QString &library, const char *name)
    {
        QLibrary lib(library);
        auto function = reinterpret_cast<RegisterFunction>(lib.resolve(name));
        // -1 stands for a library that would not load or has no such export, so the comparison
        // with module::Ok fails.
        return function ? function() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        const QString library = copyIn(QStringLiteral("libambtestmodule.so"));
        QVERIFY(!library.isEmpty());
        // The library registers itself in the registry file of its own folder.
        QCOMPARE(callExport(library, "DllRegisterServer"), module::Ok);
        // The registry holds the bare file name, not the path of the copy.
        QCOMPARE(ModuleRegistry(m_folder.path()).libraryFor(QStringLiteral("Test.ModuleClass")),
                 QStringLiteral("libambtestmodule.so"));
    }

    void createsByProgIdAndReachesMembersInAnyCase()
    {
        ModuleLoader loader(m_folder.path());
        QString error;
        // The ProgId was registered as "Test.ModuleClass"; the all-capitals lookup shows that
        // matching ignores case.
        std::unique_ptr<QObject> module = loader.create(QStringLiteral("TEST.MODULECLASS"), &error);
        QVERIFY2(module, qPrintable(error));
        // False while the created object is still alive.
        QCOMPARE(loader.canUnloadNow(QStringLiteral("test.moduleclass")), module::False);

        QObject base;
        QVERIFY(Meta::setProperty(module.get(), QStringLiteral("objbase"), QVariant::fromValue<QObject *>(&base)));
        QCOMPARE(Meta::property(module.get(), QStringLiteral("OBJBASE")).value<QObject *>(), &base);
        // The property starts at 0 before it is first set.
        QCOMPARE(Meta::property(module.get(), QStringLiteral("mdihwnd")).toInt(), 0);
        QVERIFY(Meta::setProperty(module.get(), QStringLiteral("MDIHWND"), 1234));
        QCOMPARE(Meta::property(module.get(), QStringLiteral("MDIhwnd")).toInt(), 1234);
        // Unknown names fail both ways: setProperty returns false and property returns an invalid
        // QVariant.
        QVERIFY(!Meta::setProperty(module.get(), QStringLiteral("NoSuchProperty"), 1));
        QVERIFY(!Meta::property(module.get(), QStringLiteral("NoSuchProperty")).isValid());

        QVariant result;
        // Arguments go in a list and the result comes back through the pointer: "ab" repeated 3
        // times gives "ababab".
        QVERIFY(Meta::invoke(module.get(), QStringLiteral("describe"), {QStringLiteral("ab"), 3}, &result));
        QCOMPARE(result.toString(), QStringLiteral("ababab"));
        QVERIFY(Meta::invoke(module.get(), QStringLiteral("SHOW")));
        QVERIFY(Meta::invoke(module.get(), QStringLiteral("shownCount"), {}, &result));
        // The count of 1 shows that the capitalised SHOW reached the same method.
        QCOMPARE(result.toInt(), 1);
        // Show takes no argument, so a call with one argument does not match and fails.
        QVERIFY(!Meta::invoke(module.get(), QStringLiteral("Show"), {1}));
        QVERIFY(!Meta::invoke(module.get(), QStringLiteral("Nothing")));

        module.reset();
        // Releasing the only object lets the library unload.
        QCOMPARE(loader.canUnloadNow(QStringLiteral("test.moduleclass")), module::Ok);
    }

    void absentModules_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("registeredFile");
        QTest::addColumn<QByteArray>("fileContent");
        // An empty registeredFile means no registry entry; a non-empty fileContent is written in
        // place of the library.
        QTest::newRow("not registered") << "no.suchclass" << QString() << QByteArray();
        // Registered, but no file is ever written under that name.
        QTest::newRow("library missing") << "gone.class" << "libgone.so" << QByteArray();
        QTest::newRow("not a library") << "broken.class" << "libbroken.so" << QByteArray("this is no library");
        // A real library, copied in by absentModules, that lacks the module exports.
        QTest::newRow("library without exports") << "plain.class" << "libambtestnoexports.so" << QByteArray();
        // The entry points at the real library, which does not create this class.
        QTest::newRow("library serving another class") << "other.class" << "libambtestmodule.so" << QByteArray();
    }

    void absentModules()
    {
        QFETCH(QString, progId);
        QFETCH(QString, registeredFile);
        QFETCH(QByteArray, fileContent);
        if (!registeredFile.isEmpty()) {
            QVERIFY(ModuleRegistry(m_folder.path()).add(progId, registeredFile));
            if (!fileContent.isEmpty()) {
                QFile file(m_folder.filePath(registeredFile));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(fileContent);
            } else if (registeredFile == QLatin1String("libambtestnoexports.so")) {
                QVERIFY(!copyIn(registeredFile).isEmpty());
            }
        }
        QString error;
        // create returns no object and must fill error for each row.
        QVERIFY(!ModuleLoader(m_folder.path()).create(progId, &error));
        QVERIFY(!error.isEmpty());
    }

    void unregisterRemovesTheEntry()
    {
        const QString library = m_folder.filePath(QStringLiteral("libambtestmodule.so"));
        QCOMPARE(callExport(library, "DllUnregisterServer"), module::Ok);
        QCOMPARE(ModuleRegistry(m_folder.path()).libraryFor(QStringLiteral("test.moduleclass")), QString());
        // create without an error pointer, which must be allowed.
        QVERIFY(!ModuleLoader(m_folder.path()).create(QStringLiteral("test.moduleclass")));
        // Restores the registration so that the folder is as initTestCase left it.
        QCOMPARE(callExport(library, "DllRegisterServer"), module::Ok);
    }

    void registryIgnoresCommentsAndCase()
    {
        // Its own folder, so m_folder's registry stays untouched.
        QTemporaryDir folder;
        QFile file(QDir(folder.path()).filePath(QStringLiteral("modules.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        // A comment, a blank line, blanks around "=" and a line without "=": only the key=value
        // line counts, and it is found by a lower-case ProgId with its value trimmed.
        file.write("# comment\n\nBase.BaseClass = libbase.so\nbad line\n");
        file.close();
        QCOMPARE(ModuleRegistry(folder.path()).libraryFor(QStringLiteral("base.baseclass")),
                 QStringLiteral("libbase.so"));
    }
};

QTEST_GUILESS_MAIN(TestModuleLoader)
#include "tst_moduleloader.moc"
