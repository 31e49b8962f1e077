/*
 * The backup window's two actions, run against a BackupView and the Maintenance object. `create`
 * checks the typed folder and file name, asks before creating a folder or overwriting a file, and
 * stops if an archive lock is held or a restore is unfinished; only then does it hand the packing
 * to BackupArchive. `restore` asks once, then gives BackupArchive a callback that takes the
 * exclusive hold on the archives at its last check. Every failure that reaches the archive step is
 * turned into an Italian message chosen by its error type or kind. A BusyProgress guard wraps each
 * archive call.
 */
#include "BackupController.h"

#include "ArchiveFiles.h"
#include "ArchiveLock.h"
#include "BackupArchive.h"
#include "Dialogs.h"
#include "FileHandles.h"
#include "GroupShare.h"
#include "HiddenCharacters.h"
#include "Maintenance.h"

#include <QDir>
#include <QFileInfo>

namespace amb::maint {

namespace {

// Appended to both "not available" messages in `create`: the lock found before packing and the
// ArchiveUnavailable thrown during it.
const QString kUnavailable = QStringLiteral("Riavviare il Programma prima di eseguire il Backup");

// Progress of the packing or unpacking in the window; the window is busy
// from the first report until the guard goes.
class BusyProgress
{
public:
    explicit BusyProgress(BackupView *view)
        : m_view(view)
    {
    }
    // Runs on every way out of the try block that owns the guard, a thrown error included, so the
    // window is not left disabled and the bar is cleared even when no report came.
    ~BusyProgress()
    {
        if (m_busy)
            m_view->setBusy(false);
        m_view->setProgress(0, 0);
    }
    zip::Progress callback()
    {
        // The lambda captures `this`, so it may only be called while the guard lives; both callers
        // keep the guard alive across the whole BackupArchive call it is passed to. It returns
        // true on every report.
        return [this](qint64 done, qint64 total) {
            // The window turns busy at the first report only. If the work fails before any report,
            // `m_busy` stays false and the destructor does not call setBusy(false).
            if (!m_busy) {
                m_view->setBusy(true);
                m_busy = true;
            }
            m_view->setProgress(done, total);
            return true;
        };
    }

private:
    BackupView *m_view;
    bool m_busy = false;
};

} // namespace

BackupController::BackupController(Maintenance &maintenance, BackupView *view)
    : m_maintenance(maintenance)
    , m_view(view)
{
}

QString BackupController::caption()
{
    return Maintenance::programTitle() + QStringLiteral(" : Backup");
}

bool BackupController::askCreateFolder(const QString &folder)
{
    // An existing folder, or a root, is accepted without a question.
    if (QFileInfo(folder).isDir() || QDir(folder).isRoot())
        return true;
    if (!ui::askYesNo(QStringLiteral("La Directory '%1' Non Esiste.\nSi desidera Crearla?").arg(folder),
                      Maintenance::programTitle(), ui::Icon::Question, ui::Button::Yes, m_view->boxParent()))
        return false;
    // In a folder its group shares, each folder made is the group's too.
    const GroupShare::MadeFolders made = GroupShare::makeFolders(folder);
    if (made.permissionDenied()) {
        // The refused folder gets a trailing '/' so the message shows it as a folder, in the same
        // form `create` gives the typed folder.
        showWriteDenied(made.refusedIn.endsWith(QLatin1Char('/')) ? made.refusedIn
                                                                  : made.refusedIn + QLatin1Char('/'));
        return false;
    }
    // A failure that is not a permission refusal is shown with the folder where creation stopped
    // and the system's error text.
    if (!made.made()) {
        ui::showMessage(
            QStringLiteral("Non è stato possibile creare la Directory. Verificare che l'Unità sia disponibile.\n\n"
                           "%1: impossibile crearvi una cartella (errore del sistema: %2).")
                .arg(files::shown(made.refusedIn), files::systemError(made.error)),
            Maintenance::programTitle(), ui::Icon::None, ui::Button::Ok, ui::Button::NoButton, m_view->boxParent());
        return false;
    }
    return true;
}

void BackupController::showWriteDenied(const QString &folder)
{
    ui::showMessage(QStringLiteral("Permesso negato: non si hanno i permessi per scrivere nella Directory '%1'.\n"
                                   "Il file di Backup non è stato creato.")
                        .arg(QDir::toNativeSeparators(folder)),
                    Maintenance::programTitle(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                    m_view->boxParent());
}

QString BackupController::folderRefusal(const QString &folder)
{
    // The checks run in this order and the first that fails gives the reason. For example,
    // "backup" passes the first two and is refused as not a full path.
    if (folder.isEmpty())
        return QStringLiteral("Manca la Directory dell'Archivio: scriverla o sceglierla nell'elenco delle cartelle.");
    // The name is shown through withCodesShown, so hidden characters in the folder are visible in
    // every message built on it.
    const QString named = QStringLiteral("La Directory dell'Archivio «%1»").arg(files::shownShort(text::withCodesShown(folder)));
    if (const QString lookAlike = text::lookAlikeProblem(folder); !lookAlike.isEmpty())
        return QStringLiteral("%1 %2: sarebbe un'altra cartella da quella che si legge.").arg(named, lookAlike);
    if (!QDir::isAbsolutePath(folder))
        return QStringLiteral("%1 non è un percorso completo: deve iniziare con «/».").arg(named);
    const files::Entry place = files::entryAt(folder, files::Entry::Kind::Folder);
    if (place.state == files::Entry::State::Unusable)
        return QStringLiteral("%1 non si può usare: %2.").arg(named, place.reason);
    return {};
}

void BackupController::create()
{
    QString folder = m_view->directoryText();
    // What the user typed is used, or refused with the reason.
    if (const QString refusal = folderRefusal(folder); !refusal.isEmpty()) {
        ui::showMessage(refusal + QStringLiteral("\nIl file di Backup non è stato creato."), caption(),
                        ui::Icon::Warning, ui::Button::Ok, ui::Button::NoButton, m_view->boxParent());
        return;
    }
    // `zipPath` is plain concatenation, so the slash is needed: "/home/a" with "Backup.zip" would
    // give "/home/aBackup.zip". The slash is also written back so the box shows the folder used.
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
        m_view->setDirectoryText(folder);
    }
    if (!askCreateFolder(folder))
        return;

    QString fileName = m_view->fileNameText();
    if (fileName.isEmpty()) {
        ui::showMessage(QStringLiteral("Manca il Nome dell'Archivio: scriverlo, poi premere di nuovo Crea."), caption(),
                        ui::Icon::Warning, ui::Button::Ok, ui::Button::NoButton, m_view->boxParent());
        return;
    }
    // A '/' would place the file in another folder than the one that was checked.
    if (fileName.contains(QLatin1Char('/'))) {
        ui::showMessage(QStringLiteral("Il Nome dell'Archivio non può contenere il carattere '/'."), caption(),
                        ui::Icon::Warning, ui::Button::Ok, ui::Button::NoButton, m_view->boxParent());
        return;
    }
    // The question names the file the backup writes, so the name it will
    // have is the one looked for.
    if (fileName.right(4).toUpper() != QLatin1String(".ZIP")) {
        fileName += QStringLiteral(".ZIP");
        m_view->setFileNameText(fileName);
    }
    const QString zipPath = folder + fileName;
    const bool exists = QFileInfo(zipPath).isFile();
    const QString question = exists ? QStringLiteral("Il File di Backup verrà sovrascritto. Continuare comunque?\n%1")
                                    : QStringLiteral("Si desidera creare il file di Backup?\n%1");
    if (!ui::askYesNo(question.arg(files::shown(zipPath)), Maintenance::programTitle(), ui::Icon::Question,
                      ui::Button::Yes, m_view->boxParent()))
        return;
    // Any lock found in the program folder stops the backup before anything is written.
    if (!ArchiveLock::heldIn(m_maintenance.programFolder()).isEmpty()) {
        ui::showMessage(QStringLiteral("I File di archiviazione non sono attualmente disponibili\n") + kUnavailable,
                        Maintenance::programTitle(), ui::Icon::None, ui::Button::Ok, ui::Button::NoButton,
                        m_view->boxParent());
        return;
    }
    // A backup of archives from two states would take the place of a sound one.
    if (const QString unfinished = m_maintenance.unfinishedRestore(); !unfinished.isEmpty()) {
        ui::showMessage(unfinished, Maintenance::programTitle(), ui::Icon::Critical, ui::Button::Ok,
                        ui::Button::NoButton, m_view->boxParent());
        return;
    }

    // Checked only after the questions, since askCreateFolder may have just made the folder. The
    // list is refreshed here because that folder may now exist.
    if (!QFileInfo(folder).isWritable()) {
        showWriteDenied(folder);
        m_view->refreshFiles();
        return;
    }
    try {
        BusyProgress busy(m_view);
        BackupArchive::create(m_maintenance.programFolder(), zipPath, busy.callback());
    } catch (const ArchiveUnavailable &error) {
        ui::showMessage(
            QStringLiteral("Il File %1\n non è attualmente disponibile\n").arg(error.fileName()) + kUnavailable,
            Maintenance::programTitle(), ui::Icon::None, ui::Button::Ok, ui::Button::NoButton, m_view->boxParent());
    } catch (const Error &error) {
        // ArchiveUnavailable is caught first because it is also an Error. Of the rest, only a zip
        // error that reports a denied permission gets the "Permesso negato" wording.
        const auto *zipError = dynamic_cast<const zip::ZipError *>(&error);
        QString text = zipError && zipError->permissionDenied()
                         ? QStringLiteral("Permesso negato: impossibile scrivere il file di Backup.\n") + error.shown()
                         : QStringLiteral("Impossibile creare il file di Backup.\n") + error.shown();
        // BackupArchive::create puts its work over `zipPath` only in its last steps, so a file
        // still there after a failure is reported as the earlier backup.
        if (QFileInfo(zipPath).isFile())
            text += QStringLiteral("\nIl file di Backup precedente non è stato modificato.");
        ui::showMessage(text, Maintenance::programTitle(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                        m_view->boxParent());
    }
    m_view->refreshFiles();
}

void BackupController::restore()
{
    // The question comes before the fields are read. Empty fields then end the restore without any
    // message.
    if (!ui::askYesNo(QStringLiteral("Non sarà possibile Annullare tale Operazione. Continuare comunque?"),
                      Maintenance::programTitle(), ui::Icon::Question, ui::Button::Yes, m_view->boxParent()))
        return;
    const QString folder = m_view->directoryText();
    const QString fileName = m_view->fileNameText();
    if (fileName.isEmpty() || folder.isEmpty())
        return;
    // QDir::filePath joins the two whether or not the folder ends in '/'.
    const QString zipPath = QDir(folder).filePath(fileName);
    // Taken at the last check before the archives are replaced and held
    // until the restore ends: nobody can open them in between.
    std::unique_ptr<ExclusiveArchiveHold> hold;
    try {
        BusyProgress busy(m_view);
        BackupArchive::restore(
            m_maintenance.programFolder(), zipPath, m_maintenance.password(),
            [this, &hold] {
                // A null hold makes the callback return false, which BackupArchive turns into
                // ArchivesBusy.
                hold = m_maintenance.holdArchives(Maintenance::Purpose::Restore);
                return hold != nullptr;
            },
            busy.callback());
    } catch (const RestoreError &error) {
        const QString detail = error.shown();
        const QString unchanged = QStringLiteral("\nGli Archivi del Programma non sono stati modificati.");
        QString text;
        switch (error.kind()) {
        case RestoreError::Kind::ArchivesBusy:
            // The text stays empty, so the check at the end shows nothing.
            break; // the archives-free rule has said so
        case RestoreError::Kind::ForeignEntries:
            text = QStringLiteral("Il file Selezionato non contiene gli Archivi del Programma\n") + detail
                 + unchanged;
            break;
        case RestoreError::Kind::PermissionDenied:
            text = QStringLiteral("Permesso negato: non si hanno i permessi per leggere il file Selezionato.\n")
                 + detail + unchanged;
            break;
        case RestoreError::Kind::NotABackup:
            text = QStringLiteral("Il file Selezionato non è un file di Backup valido o è danneggiato:\n")
                 + detail + unchanged;
            break;
        case RestoreError::Kind::DamagedArchive:
            text = QStringLiteral("Il file Selezionato contiene un archivio danneggiato:\n") + detail + unchanged;
            break;
        case RestoreError::Kind::NoSpace:
            text = QStringLiteral("Spazio su disco insufficiente nella cartella del Programma per ripristinare il "
                                  "file Selezionato:\n")
                 + detail + unchanged;
            break;
        // This message already says the archives were not changed, so `unchanged` is not appended.
        case RestoreError::Kind::Failed:
            text = QStringLiteral("Impossibile ripristinare il file Selezionato: gli Archivi del Programma non sono "
                                  "stati modificati.\n")
                 + detail;
            break;
        // Nothing is said to be unchanged, since the replacement had begun and the next start
        // completes it.
        case RestoreError::Kind::Unfinished:
            text = QStringLiteral("Il Ripristino non è stato completato:\n%1\n"
                                  "Gli Archivi saranno ripristinati al prossimo avvio: chiudere il programma e "
                                  "avviarlo di nuovo.")
                       .arg(detail);
            break;
        }
        if (!text.isEmpty())
            ui::showMessage(text, Maintenance::programTitle(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                            m_view->boxParent());
    }
    // Reached after success and after every caught kind, ArchivesBusy included.
    m_view->refreshFiles();
}

} // namespace amb::maint
