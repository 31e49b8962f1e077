// The invoicing module's class: its members by name, the module-wide base
// object and windows, and the windows loaded at Show and unloaded on close.
#include "InvoicingFixture.h"
#include "KindBehaviour.h"
#include "ModuleLoader.h"
#include "VeltoClass.h"

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;

namespace {
// Reads the named property through Meta and returns it as a QObject pointer, which is null when
// the property holds no object.
QObject *member(QObject *module, const QString &name)
{
    return Meta::property(module, name).value<QObject *>();
}

// Calls the window's Show with no arguments. It counts as success only when the call itself
// succeeds and returns true, so a missing method and a false result both fail.
bool show(QObject *window)
{
    QVariant result;
    return Meta::invoke(window, QStringLiteral("Show"), {}, &result) && result.toBool();
}

// Closed windows are destroyed through posted deferred-delete events. Sending them here makes the
// unload visible before the handle state and form counts are checked.
void processDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// The demo workstation is opened once before the first slot and closed after the last. Each slot
// therefore closes the windows it opens, so openFormsCount starts at zero for the next one.
class TestModule : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;

private Q_SLOTS:
    void initTestCase() { m_demo.open(); }
    void cleanupTestCase() { m_demo.close(); }

    void membersAreModuleWideAndFoundInAnyCase()
    {
        VeltoClass first;
        // A fresh module has no base object and an MDI handle of 0. The base is shared by all
        // module objects, and this slot clears it again at its end.
        QCOMPARE(member(&first, QStringLiteral("ObjBase")), nullptr);
        QCOMPARE(Meta::property(&first, QStringLiteral("mdihwnd")).toLongLong(), 0);
        VeltoClass second;
        for (const QString &name : VeltoClass::memberNames()) {
            QObject *window = member(&first, name);
            QVERIFY2(window, qPrintable(name));
            // Member names are matched regardless of case: the lower- and upper-case spellings
            // return the same object.
            QCOMPARE(member(&first, name.toLower()), window);
            QCOMPARE(member(&first, name.toUpper()), window);
            // Two class objects hand out the same window objects.
            QCOMPARE(member(&second, name), window);
        }

        // No window loads before the base object is set; a foreign object is refused.
        QVERIFY(!show(member(&first, QStringLiteral("objFATVE"))));
        QObject notABase;
        // An object that is not a base object is ignored, so ObjBase stays null afterwards.
        Meta::setProperty(&first, QStringLiteral("objbase"), QVariant::fromValue<QObject *>(&notABase));
        QCOMPARE(member(&first, QStringLiteral("ObjBase")), nullptr);
        QVERIFY(Meta::setProperty(&first, QStringLiteral("OBJBASE"), QVariant::fromValue<QObject *>(m_demo.base.get())));
        // Setting the base through first is visible through second, because the base is
        // module-wide.
        QCOMPARE(member(&second, QStringLiteral("objBase")), m_demo.base.get());
        // The MDI handle is set and read through differently cased names, and it holds a plain
        // integer.
        QVERIFY(Meta::setProperty(&first, QStringLiteral("MDIhwnd"), 123456));
        QCOMPARE(Meta::property(&first, QStringLiteral("MDIHWND")).toLongLong(), 123456);

        // A third object made later works with the same base object.
        VeltoClass third;
        QCOMPARE(member(&third, QStringLiteral("ObjBase")), m_demo.base.get());

        // The agent summary's member loads its window as well.
        auto *summary = qobject_cast<FormHandle *>(member(&first, QStringLiteral("objriepage")));
        QVERIFY(show(summary));
        QCOMPARE(summary->window()->objectName(), QStringLiteral("FRMRIEPAGE"));
        summary->window()->close();
        // The summary window is closed and deleted so no form stays open for the next slot.
        processDeletes();

        // Setting no object empties the base object again.
        QVERIFY(Meta::setProperty(&second, QStringLiteral("ObjBase"), QVariant::fromValue<QObject *>(nullptr)));
        QCOMPARE(member(&first, QStringLiteral("ObjBase")), nullptr);
    }

    void windowLoadsAtShowAndUnloadsOnClose()
    {
        VeltoClass module;
        Meta::setProperty(&module, QStringLiteral("ObjBase"), QVariant::fromValue<QObject *>(m_demo.base.get()));
        auto *handle = qobject_cast<FormHandle *>(member(&module, QStringLiteral("objfatve")));
        QVERIFY(handle);
        // The handle exists before the window does; the window is only created at Show.
        QVERIFY(!handle->isLoaded());
        QCOMPARE(m_demo.base->openFormsCount(), 0);

        QVERIFY(show(handle));
        QWidget *window = handle->window();
        QCOMPARE(window->objectName(), QStringLiteral("FRMFATVE"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Ambrivo V : Fattura di Vendita/Accompagnatoria"));
        QVERIFY(window->isVisible());
        QVERIFY(!window->parentWidget());
        QCOMPARE(m_demo.base->openFormsCount(), 1);
        // A second Show shows the same window.
        type(*window, QStringLiteral("RicDT1"), QStringLiteral("05/05/2020"));
        QVERIFY(show(handle));
        QCOMPARE(handle->window(), window);
        QCOMPARE(m_demo.base->openFormsCount(), 1);

        // Closed, it is unloaded; the next Show loads it afresh.
        QVERIFY(window->close());
        processDeletes();
        QVERIFY(!handle->isLoaded());
        QCOMPARE(m_demo.base->openFormsCount(), 0);
        QVERIFY(show(handle));
        QCOMPARE(m_demo.base->openFormsCount(), 1);
        // After the reload the field holds the default start date again rather than the typed one,
        // so this is a new window.
        QCOMPARE(text(*handle->window(), QStringLiteral("RicDT1")), DocumentSearch::defaultFrom(Clock::today()));

        // A kind opens its own editor once its own procedures are built;
        // until then its member opens nothing.
        int opened = 0;
        // Every kind's member is shown except the FATVE handle, which is already open. Show must
        // succeed exactly when KindBehaviour::exists reports the kind's procedures.
        for (const KindProfile &profile : KindProfile::all()) {
            auto *kindHandle = qobject_cast<FormHandle *>(member(&module, profile.member));
            if (kindHandle == handle)
                continue;
            QCOMPARE(show(kindHandle), KindBehaviour::exists(profile));
            if (kindHandle->isLoaded()) {
                QCOMPARE(kindHandle->window()->objectName(), profile.window);
                ++opened;
            }
        }
        // The count is the FATVE window plus each kind editor that loaded.
        QCOMPARE(m_demo.base->openFormsCount(), 1 + opened);
        for (const KindProfile &profile : KindProfile::all()) {
            // Every loaded window is closed, including FATVE, so the count returns to zero.
            if (auto *kindHandle = qobject_cast<FormHandle *>(member(&module, profile.member)); kindHandle->isLoaded())
                kindHandle->window()->close();
        }
        processDeletes();
        QCOMPARE(m_demo.base->openFormsCount(), 0);
    }

    void moduleIsCreatedByItsProgId()
    {
        // The module is created by its ProgID from the built program folder rather than
        // constructed directly; error receives the reason when creation fails.
        ModuleLoader loader(ProgramFixture::builtProgramFolder());
        QString error;
        std::unique_ptr<QObject> module = loader.create(QStringLiteral("Velto.VeltoClass"), &error);
        QVERIFY2(module, qPrintable(error));
        for (const QString &name : VeltoClass::memberNames())
            QVERIFY2(member(module.get(), name.toLower()), qPrintable(name));
        QVERIFY(Meta::setProperty(module.get(), QStringLiteral("ObjBase"), QVariant::fromValue<QObject *>(m_demo.base.get())));
        QVERIFY(show(member(module.get(), QStringLiteral("objFATVE"))));
        QCOMPARE(m_demo.base->openFormsCount(), 1);
        // Destroying the module object is expected to close its windows at once: the count is
        // checked with no deferred-delete processing.
        module.reset();
        QCOMPARE(m_demo.base->openFormsCount(), 0);
    }
};

QTEST_MAIN(TestModule)
#include "tst_module.moc"
