// The maintenance program's main window: start-up, the five options, the
// archives-free rule in front of four of them, the live update, and the
// backup window.
#include "ArchiveLock.h"
#include "BackupWindow.h"
#include "FileNameList.h"
#include "FileOpenWatch.h"
#include "LiveUpdate.h"
#include "MaintenanceFixture.h"
#include "ManutWindow.h"
#include "ModalDriver.h"
#include "ScriptedDialogs.h"
#include "WindowFitting.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

#include <dlfcn.h>

using namespace amb;
using namespace amb::maint;

namespace {
// Asked before every live update; the update starts only on Yes.
const QString kLiveQuestion = QStringLiteral("Attenzione, Si Desidera Eseguire il Live Update?");
const QStringList kOptions = {QStringLiteral("OptRip"), QStringLiteral("OptAgg"), QStringLiteral("OptAcc"),
                              QStringLiteral("OptBack"), QStringLiteral("OptLiveUpdate")};

// Returns null when the window has no option by that name; the first test checks that each exists.
QRadioButton *option(ManutWindow &window, const QString &name)
{
    return window.findChild<QRadioButton *>(name);
}

// Triggers the Conferma action as pressing the button would.
void confirm(ManutWindow &window)
{
    window.action(QStringLiteral("BConferma"))->trigger();
}

// Reads the display text of column 0 of each row under the list's root index, which is the shown
// folder.
QStringList shownFiles(BackupWindow &backup)
{
    QStringList names;
    const auto *list = backup.findChild<QListView *>(QStringLiteral("File"));
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        names << list->model()->index(row, 0, list->rootIndex()).data().toString();
    return names;
}

// A folder for the backup window to show, of files typed by their contents
// beside a zip archive, and the maintenance of a program folder.
struct ShownFolder
{
    // The archives give the Maintenance a program folder; the folder that is shown is a separate
    // one.
    MaintenanceFolder archives;
    RecordingView view;
    // Members are initialized in declaration order, so archives and view already exist when the
    // Maintenance is built from them.
    Maintenance maintenance{archives.folder(), &view};
    QTemporaryDir folder;

    // Fills the shown folder with files whose type comes from their contents, beside a zip
    // archive.
    ShownFolder() { testfiles::writeFilesTypedByContents(folder.path()); }
    QString path() const { return folder.path(); }
};

QString fileStatus(BackupWindow &backup)
{
    const auto *status = backup.findChild<QLabel *>(QStringLiteral("FileStatus"));
    // Returns a marker text when the label is missing, so a comparison fails with a readable value
    // and never dereferences null.
    return status ? status->text() : QStringLiteral("<no status>");
}
} // namespace

// Each test builds its own folder and window, and init installs fresh scripted dialogs.
class TestWindow : public QObject
{
    Q_OBJECT

private:
    ScriptedDialogs *m_dialogs = nullptr;

private Q_SLOTS:
    // Runs before each test, so every test starts with an empty record of boxes and no queued
    // answers.
    void init() { m_dialogs = ScriptedDialogs::install(); }

    // With all archives opening, creating the window shows no box.
    void theWindowOffersFiveOptionsAndChoosesNone()
    {
        MaintenanceFolder folder;
        ManutWindow window(folder.folder());
        QVERIFY(m_dialogs->boxes().isEmpty());
        QCOMPARE(window.objectName(), QStringLiteral("Manut"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Ambrivo V - Manutenzione Archivi"));
        QCOMPARE(window.findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(), QStringLiteral("Opzioni di Manutanzione"));
        const QStringList texts = {"Ripristino e Compressione Archivi", "Aggiornamento degli Archivi ad una Nuova Versione",
                                   "Rilascio degli Accessi", "Backup e Ripristino degli Archivi", "Quorbel Live Update"};
        for (int i = 0; i < kOptions.size(); ++i) {
            QRadioButton *button = option(window, kOptions[i]);
            QVERIFY(button);
            QCOMPARE(button->text(), texts[i]);
            // No option starts checked, so Conferma alone does nothing.
            QVERIFY(!button->isChecked());
        }
        QCOMPARE(window.action(QStringLiteral("BConferma"))->text(), QStringLiteral("Conferma"));
        // The spaces are part of the text and compared exactly.
        QCOMPARE(window.action(QStringLiteral("BEsci"))->text(), QStringLiteral("   Esci   "));
        QVERIFY(window.findChild<QStatusBar *>(QStringLiteral("MessBar")));
        QVERIFY(window.findChild<QProgressBar *>(QStringLiteral("ProgBar")));

        // "Conferma" with no option chosen does nothing; "Esci" closes without a question.
        window.show();
        // No option chosen: no box appears.
        confirm(window);
        QVERIFY(m_dialogs->boxes().isEmpty());
        // Esci hides the window without asking anything.
        window.action(QStringLiteral("BEsci"))->trigger();
        QVERIFY(!window.isVisible());
        QVERIFY(m_dialogs->boxes().isEmpty());
    }

    void theFirstArchiveThatDoesNotOpenIsReportedAtStart()
    {
        MaintenanceFolder folder;
        // Two archives are removed; only locdata.mdb, the first that fails to open, is reported.
        QVERIFY(QFile::remove(folder.path(QStringLiteral("locdata.mdb"))));
        QVERIFY(QFile::remove(folder.path(QStringLiteral("user.mdb"))));
        ManutWindow window(folder.folder());
        QCOMPARE(m_dialogs->texts(), QStringList({QStringLiteral("Attenzione, si è verificato l'Errore: Archivio non trovato: ")
                                                  + folder.path(QStringLiteral("locdata.mdb"))}));
        // The start-up error box has a critical icon and the window's title.
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Critical);
        QCOMPARE(m_dialogs->last().title, window.windowTitle());
        // The window opens all the same, with every operation.
        for (const QString &name : kOptions)
            QVERIFY(option(window, name)->isEnabled());
        // The window does not recreate the removed archives.
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb"}));
    }

    // The chosen option stays checked after a run, so a second Conferma asks the same question
    // again.
    void theChosenOptionStaysAndRunsAgain()
    {
        MaintenanceFolder folder;
        ManutWindow window(folder.folder());
        option(window, QStringLiteral("OptAcc"))->setChecked(true);
        // Answering No to each question leaves nothing done both times.
        m_dialogs->answer(ui::Button::No);
        confirm(window);
        m_dialogs->answer(ui::Button::No);
        confirm(window);
        QCOMPARE(m_dialogs->texts(),
                 QStringList(2, QStringLiteral("Attenzione, Si Desidera Eliminare tutti gli Accessi al Programma?")));
        QVERIFY(option(window, QStringLiteral("OptAcc"))->isChecked());
    }

    // One row per option, with the boxes expected while a lock file is held.
    void aLockFileInUseStopsFourOperationsButNotTheLiveUpdate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("texts");
        const QString missingLibrary = QStringLiteral(
            "Il Live Update non è disponibile: la libreria libQuorbelLU.so non si trova nella cartella del programma "
            "o non può essere caricata.");
        // Compaction asks first and finds the archives in use only after a Yes.
        QTest::newRow("compaction") << "OptRip"
                                    << QStringList{"Attenzione, Si Desidera Comprimere e Rispristinare gli Archivi Locali?", kArchivesInUse};
        // The update and the backup check for held archives before asking anything.
        QTest::newRow("update") << "OptAgg" << QStringList{kArchivesInUse};
        QTest::newRow("release of locks")
            << "OptAcc" << QStringList{"Attenzione, Si Desidera Eliminare tutti gli Accessi al Programma?", kArchivesInUse};
        QTest::newRow("backup") << "OptBack" << QStringList{kArchivesInUse};
        // The live update ignores the lock; with no library in the folder it reports that the
        // library is missing.
        QTest::newRow("live update") << "OptLiveUpdate" << QStringList{kLiveQuestion, missingLibrary};
    }

    void aLockFileInUseStopsFourOperationsButNotTheLiveUpdate()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, texts);
        MaintenanceFolder folder;
        // An update copy gives the update something it could do.
        folder.addUpdateCopy(QStringLiteral("data"));
        // Taken before the window and the lock exist, so the lock's own file is the only
        // difference allowed.
        const auto before = folder.digests();
        ManutWindow window(folder.folder());
        // A lock file of any name counts.
        ArchiveLock held(folder.path(QStringLiteral("qualsiasi.mdb")));
        // Each row's option is chosen, and Yes answers any question.
        option(window, name)->setChecked(true);
        m_dialogs->answer(ui::Button::Yes);
        confirm(window);
        QCOMPARE(m_dialogs->texts(), texts);
        // Each over the program's window.
        for (const ScriptedDialogs::Box &box : m_dialogs->boxes())
            QCOMPARE(box.parent.data(), static_cast<QWidget *>(&window));
        // No modal widget is left open after the run.
        QVERIFY(!QApplication::activeModalWidget());
        // The status bar is empty after every option.
        QCOMPARE(window.statusText(), QString());
        auto after = folder.digests();
        // The lock file that ArchiveLock creates for qualsiasi.mdb is the one file the comparison
        // may ignore.
        after.remove(QStringLiteral("qualsiasi.ldb"));
        QCOMPARE(after, before);
    }

    void theLiveUpdateCallsTheLibraryOfTheProgramFolder()
    {
        MaintenanceFolder folder;
        // The library is looked for under kLibraryFile in the program folder.
        const QString library = folder.path(QString::fromLatin1(liveupdate::LiveUpdate::kLibraryFile));
        // Copies the library built at AMB_TEST_FAKE_LIVEUPDATE into the program folder under that
        // name.
        QVERIFY(QFile::copy(QStringLiteral(AMB_TEST_FAKE_LIVEUPDATE), library));
        ManutWindow window(folder.folder());
        option(window, QStringLiteral("OptLiveUpdate"))->setChecked(true);
        // The first Conferma is answered No and must not call the library; the second, answered
        // Yes, calls it.
        m_dialogs->answer(ui::Button::No);
        confirm(window);
        m_dialogs->answer(ui::Button::Yes);
        confirm(window);
        QCOMPARE(m_dialogs->texts(), QStringList({kLiveQuestion, kLiveQuestion}));
        QCOMPARE(m_dialogs->last().title, window.windowTitle());

        // The library loaded by its full path is the one that was called, once.
        void *handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(handle);
        // A function exported by the test library that returns the arguments of its last call.
        auto lastCall = reinterpret_cast<const char *(*)()>(dlsym(handle, "QuorbelTestLastCall"));
        QVERIFY(lastCall);
        // The arguments are joined with '|': a code, the program's title and a path inside the
        // program folder.
        QCOMPARE(QString::fromLocal8Bit(lastCall()),
                 QStringLiteral("AMBV5|Ambrivo V|") + folder.path(QStringLiteral("AmbrivoV")));
        // Drops the reference taken by the NOLOAD dlopen.
        dlclose(handle);
    }

    void aLibraryWithoutTheEntryIsReported()
    {
        MaintenanceFolder folder;
        // A library with no exports, copied under the expected name, so it loads but lacks the
        // entry function.
        QVERIFY(QFile::copy(QStringLiteral(AMB_TEST_NO_EXPORTS),
                            folder.path(QString::fromLatin1(liveupdate::LiveUpdate::kLibraryFile))));
        ManutWindow window(folder.folder());
        option(window, QStringLiteral("OptLiveUpdate"))->setChecked(true);
        m_dialogs->answer(ui::Button::Yes);
        confirm(window);
        QCOMPARE(m_dialogs->texts(),
                 QStringList({kLiveQuestion, "Il Live Update non è disponibile: la libreria libQuorbelLU.so non contiene "
                                             "la funzione QuorbelLiveUpdate."}));
    }

    // The backup window opens as a modal dialog over the main window and, once closed, leaves the
    // main window open.
    void theBackupWindowOpensOverTheMainWindow()
    {
        MaintenanceFolder folder;
        ManutWindow window(folder.folder());
        window.show();
        option(window, QStringLiteral("OptBack"))->setChecked(true);
        QString caption, directory, fileName, frame;
        QStringList keys;
        bool modal = false;
        // Runs when the next modal dialog is shown, while confirm is still running; Esci closes
        // the dialog so confirm can return.
        onNextModal([&](QWidget *dialog) {
            caption = dialog->windowTitle();
            modal = dialog->isModal();
            directory = dialog->findChild<QLineEdit *>(QStringLiteral("Directory"))->text();
            fileName = dialog->findChild<QLineEdit *>(QStringLiteral("Filename"))->text();
            frame = dialog->findChild<QGroupBox *>(QStringLiteral("Frame1"))->title();
            for (QAction *action : dialog->findChild<QToolBar *>(QStringLiteral("ContabToolbar"))->actions())
                keys << action->objectName() + QLatin1Char('=') + action->text();
            static_cast<BackupWindow *>(dialog)->runCommand(QStringLiteral("BEsci"));
        });
        confirm(window);
        // Opening the backup window shows no message box.
        QVERIFY(m_dialogs->boxes().isEmpty());
        QVERIFY(modal);
        QCOMPARE(caption, QStringLiteral("Ambrivo V - Manutenzione Archivi : Backup"));
        // The directory field starts at the user's home folder.
        QCOMPARE(directory, QDir::homePath());
        QCOMPARE(fileName, QStringLiteral("Backup.zip"));
        QCOMPARE(frame, QStringLiteral(" Posizione  degli  ARCHIVI  COMPRESSI "));
        // The toolbar's actions in order, each as object name and text.
        QCOMPARE(keys, QStringList({"BCrea=Crea", "BRipristina=Ripristina", "BEsci=Esci"}));
        QVERIFY(window.isVisible());
    }

    // The backup's questions open over the backup window, not the screen's corner.
    void theBackupsQuestionsOpenOverTheBackupWindow()
    {
        MaintenanceFolder folder;
        ManutWindow window(folder.folder());
        window.show();
        option(window, QStringLiteral("OptBack"))->setChecked(true);
        QStringList parents;
        // The backup's two questions are answered No, and the owner of each box is recorded before
        // the window is closed.
        onNextModal([&](QWidget *dialog) {
            auto *shown = static_cast<BackupWindow *>(dialog);
            // Points the backup at the archives folder, so Crea asks about a file there.
            shown->setDirectoryText(folder.folder());
            m_dialogs->answer(ui::Button::No);
            shown->runCommand(QStringLiteral("BCrea"));
            m_dialogs->answer(ui::Button::No);
            shown->runCommand(QStringLiteral("BRipristina"));
            // Backup is the object name of the backup window, so each box's owner can be checked
            // by name.
            for (const ScriptedDialogs::Box &box : m_dialogs->boxes())
                parents << (box.parent ? box.parent->objectName() : QStringLiteral("<none>"));
            shown->runCommand(QStringLiteral("BEsci"));
        });
        confirm(window);
        QCOMPARE(m_dialogs->texts(),
                 QStringList({QStringLiteral("Si desidera creare il file di Backup?\n") + folder.path(QStringLiteral("Backup.zip")),
                              "Non sarà possibile Annullare tale Operazione. Continuare comunque?"}));
        QCOMPARE(parents, QStringList(2, QStringLiteral("Backup")));
    }

    // The backup window is built directly on a Maintenance, without the main window.
    void theBackupWindowsFolderListFillsTheDirectory()
    {
        MaintenanceFolder folder;
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        BackupWindow backup(maintenance);
        // Showing a folder also fills the directory field.
        backup.showFolder(folder.folder());
        QCOMPARE(backup.directoryText(), folder.folder());
        // "Crea" there packs the archives into the folder itself.
        m_dialogs->answer(ui::Button::Yes);
        backup.runCommand(QStringLiteral("BCrea"));
        QCOMPARE(m_dialogs->texts(),
                 QStringList({QStringLiteral("Si desidera creare il file di Backup?\n") + folder.path(QStringLiteral("Backup.zip"))}));
        // The zip file is written in the shown folder.
        QVERIFY(QFileInfo(folder.path(QStringLiteral("Backup.zip"))).isFile());
        // The window is enabled again once Crea ends.
        QVERIFY(backup.isEnabled());
    }

    // A folder typed in "Directory dell'Archivio" and left with Tab is the
    // backup's: the lists follow it, and "Crea" asks for the file there and
    // writes it there.
    void theBackupGoesToTheFolderTyped()
    {
        MaintenanceFolder folder;
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        QTemporaryDir home;
        QTemporaryDir typed;
        const QByteArray homeBefore = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto back = qScopeGuard([&] { qputenv("HOME", homeBefore); });
        BackupWindow backup(maintenance);
        backup.show();
        // Waits until the window is exposed, so focus and key clicks reach the field.
        QVERIFY(QTest::qWaitForWindowExposed(&backup));
        auto *directory = backup.findChild<QLineEdit *>(QStringLiteral("Directory"));
        directory->setFocus();
        // Selects the default text, so typing replaces it instead of adding to it.
        directory->selectAll();
        QTest::keyClicks(directory, typed.path());
        // Tab leaves the field, and leaving it is what makes the typed folder the backup's.
        QTest::keyClick(directory, Qt::Key_Tab);
        QCOMPARE(backup.directoryText(), typed.path());
        const auto *tree = backup.findChild<QTreeView *>(QStringLiteral("DirList"));
        const auto *model = static_cast<const QFileSystemModel *>(tree->model());
        // The folder tree's current index follows the typed folder.
        QCOMPARE(model->filePath(tree->currentIndex()), typed.path());
        m_dialogs->answer(ui::Button::Yes);
        backup.runCommand(QStringLiteral("BCrea"));
        const QString written = QDir(typed.path()).filePath(QStringLiteral("Backup.zip"));
        QCOMPARE(m_dialogs->texts(), QStringList({QStringLiteral("Si desidera creare il file di Backup?\n") + written}));
        QVERIFY(QFileInfo(written).isFile());
        // Nothing was written in the home folder.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // The file list shows a folder's zip archive, and the folder tree the
    // folder's own folders, without either opening one of its files.
    void theBackupWindowOpensNoListedFile()
    {
        ShownFolder shown;
        // One subfolder, so the tree has exactly one child to show.
        QVERIFY(QDir(shown.path()).mkdir(QStringLiteral("vecchi")));
        // Records every file opened under the shown folder while it watches.
        testfiles::FileOpenWatch watch(shown.path());
        QVERIFY(watch.isWatching());

        BackupWindow backup(shown.maintenance);
        backup.show();
        backup.showFolder(shown.path());
        auto *tree = backup.findChild<QTreeView *>(QStringLiteral("DirList"));
        // Expanding the current index lists the shown folder's own folders.
        tree->expand(tree->currentIndex());
        // Listing happens in the background, so QTRY waits for the result.
        QTRY_COMPARE(tree->model()->rowCount(tree->currentIndex()), 1);
        QTRY_COMPARE(shownFiles(backup), QStringList{testfiles::kShownArchive});
        // Neither list opened any file to learn its type.
        QCOMPARE(watch.openedFiles(), QStringList());
        // An empty status means the folder was listed without a problem.
        QCOMPARE(fileStatus(backup), QString());
    }

    // A folder that cannot be listed (here one that is gone, which holds for
    // root too) empties the file list and says why; the next folder lists.
    void theBackupWindowSaysWhyAFolderCannotBeListed()
    {
        ShownFolder shown;
        // A folder that is never created.
        const QString gone = QDir(shown.path()).filePath(QStringLiteral("sparita"));

        BackupWindow backup(shown.maintenance);
        backup.showFolder(shown.path());
        QTRY_COMPARE(shownFiles(backup), QStringList{testfiles::kShownArchive});
        backup.showFolder(gone);
        // The field shows the missing folder even though it cannot be listed.
        QCOMPARE(backup.directoryText(), gone);
        // The file list is emptied at once, before the reason arrives.
        QCOMPARE(shownFiles(backup), QStringList());
        // The reason is set when the failed listing comes back, so QTRY waits for it.
        QTRY_COMPARE(fileStatus(backup), QStringLiteral("Impossibile leggere la cartella \"%1\": la cartella non esiste.").arg(gone));
        backup.showFolder(shown.path());
        QTRY_COMPARE(shownFiles(backup), QStringList{testfiles::kShownArchive});
        // Listing a readable folder clears the earlier reason.
        QCOMPARE(fileStatus(backup), QString());
    }

    // A folder that answers late does not replace the list of the folder
    // shown after it: the slow folder's listing is held until the fast
    // one's names are shown, then let go.
    void aSlowFolderAnsweringLateLeavesTheNextFoldersList()
    {
        ShownFolder shown;
        QTemporaryDir slow;
        // The slow folder holds a zip of its own, so its listing would show a different name if it
        // replaced the fast folder's list.
        testfiles::writeFile(QDir(slow.path()).filePath(QStringLiteral("lento.zip")), "PK");

        BackupWindow backup(shown.maintenance);
        // The lister inside the backup window runs each listing through a replaceable runner.
        auto *lister = backup.findChild<FileNameLister *>();
        QVERIFY(lister);
        QList<std::function<void()>> held;
        // The runner holds each listing instead of running it, so the test chooses the order in
        // which they finish.
        lister->setRunner([&held](std::function<void()> listing) { held << std::move(listing); });
        backup.showFolder(slow.path());
        // Counts the listings queued for the slow folder, before the fast one is shown.
        const qsizetype slowListings = held.size();
        backup.showFolder(shown.path());
        // Each folder queued at least one listing.
        QVERIFY(slowListings > 0 && held.size() > slowListings);
        // The fast folder's listings run first.
        for (qsizetype i = slowListings; i < held.size(); ++i)
            held[i]();
        QCoreApplication::processEvents();
        QCOMPARE(shownFiles(backup), QStringList{testfiles::kShownArchive});
        // The slow folder's listings run last; the list, the field and the status must still be
        // the fast folder's.
        for (qsizetype i = 0; i < slowListings; ++i)
            held[i]();
        QCoreApplication::processEvents();
        QCOMPARE(shownFiles(backup), QStringList{testfiles::kShownArchive});
        QCOMPARE(backup.directoryText(), shown.path());
        QCOMPARE(fileStatus(backup), QString());
    }

    // With the program's window fitting (which sizes every window to what it
    // holds when first shown), the backup window opens centred on its owner.
    // Last: the fitting stays installed for the rest of the program.
    void theBackupWindowOpensCentredOnItsOwner()
    {
        // Installed before the window is created, so both windows are fitted when first shown.
        amb::installWindowFitting();
        MaintenanceFolder folder;
        ManutWindow window(folder.folder());
        window.show();
        option(window, QStringLiteral("OptBack"))->setChecked(true);
        QRect owner, shown;
        onNextModal([&](QWidget *dialog) {
            // Both geometries are read while the backup window is shown.
            owner = window.frameGeometry();
            shown = dialog->frameGeometry();
            static_cast<BackupWindow *>(dialog)->runCommand(QStringLiteral("BEsci"));
        });
        confirm(window);
        QVERIFY(shown.isValid());
        // The two centres may differ by at most 4 pixels measured as a Manhattan length; the
        // message prints both rectangles when they do not.
        QVERIFY2((shown.center() - owner.center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("backup at %1,%2 %3x%4, owner at %5,%6 %7x%8")
                                .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                .arg(owner.x()).arg(owner.y()).arg(owner.width()).arg(owner.height())));
    }
};

// Builds the test runner's main function, creating the application object the widgets need.
QTEST_MAIN(TestWindow)
#include "tst_maintenance_window.moc"
