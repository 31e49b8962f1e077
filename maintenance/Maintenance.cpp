/*
 * Carries out the maintenance operations on the archives of one program folder. It asks the user
 * through the dialog helpers and reports progress through the view. Every changing operation first
 * gets an exclusive hold from holdArchives, keeps it in a local, and lets it go when the method
 * returns. holdArchives refuses while a restore is unfinished, while the restore journal file
 * exists, or while a program holds a lock file. Database failures become message text in described
 * and are shown with a common prefix by showError. run sends each Operation to its method.
 */
#include "Maintenance.h"

#include "ArchiveCompaction.h"
#include "ArchiveFiles.h"
#include "ArchiveLock.h"
#include "ArchiveUpdate.h"
#include "Database.h"
#include "Dialogs.h"
#include "InterruptedWork.h"
#include "LiveUpdate.h"
#include "MaintenanceView.h"
#include "ProgramSettings.h"
#include "WaitCursor.h"

#include <QDir>
#include <QFileInfo>

namespace amb::maint {

namespace {

// Connection names given to Session::open and Session::close; each method closes its connection on
// every path, so the same name is free again on the next call.
const QString kTestConnection = QStringLiteral("torvane-test-open");
const QString kLocksConnection = QStringLiteral("torvane-locks");
// kSuccess is shown after an operation completes; kErrorPrefix goes in front of every text passed
// to showError.
const QString kSuccess = QStringLiteral("L'Operazione è avvenuta con Successo");
const QString kErrorPrefix = QStringLiteral("Attenzione, si è verificato l'Errore: ");

// The error as this program reports it: the message, and for a failure of
// the database engine the engine's own description after it.
QString described(const Error &error)
{
    const QString message = error.shown();
    // Only a DbError carries the engine's description; any other Error, such as a FileError, is
    // reported by its shown text alone.
    if (const auto *database = dynamic_cast<const DbError *>(&error))
        return database->withEngineText();
    return message;
}

} // namespace

QString Maintenance::programTitle()
{
    return QString::fromLatin1(ui::kProgramTitle) + QStringLiteral(" - Manutenzione Archivi");
}

// The folder is made absolute once here, so every path built later by path() is absolute whatever
// the working directory.
Maintenance::Maintenance(const QString &programFolder, MaintenanceView *view)
    : m_folder(QDir(programFolder).absolutePath())
    , m_view(view)
{
    // The database password is the installation's setting, as for the main
    // program; without it every archive fails to open.
    m_password = ProgramSettings(m_folder).databasePassword().value_or(QString());
}

QString Maintenance::path(const QString &fileName) const
{
    // QDir::filePath only joins the name to the folder; it does not check that the file exists.
    return QDir(m_folder).filePath(fileName);
}

QWidget *Maintenance::boxParent() const
{
    // Without a view the boxes open with no parent window.
    return m_view ? m_view->boxParent() : nullptr;
}

void Maintenance::showError(const QString &text)
{
    ui::showMessage(kErrorPrefix + text, programTitle(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                    boxParent());
}

void Maintenance::endProgress()
{
    // Needs a view: unlike boxParent, this calls m_view directly.
    m_view->setStatus(QString());
    m_view->setProgressValue(0);
}

void Maintenance::testOpenArchives()
{
    // The files are tried in this order and the test stops at the first failure; e.g. if
    // locdata.mdb cannot be opened, user.mdb is never tried and only that one error is shown.
    for (const QString &file : {QStringLiteral("data.mdb"), QStringLiteral("locdata.mdb"), QStringLiteral("user.mdb")}) {
        try {
            Session::open(kTestConnection, path(file), {}, m_password);
            Session::close(kTestConnection);
        } catch (const DbError &error) {
            // Closed on the error path as well, so the connection name is free for the next test.
            Session::close(kTestConnection);
            showError(described(error));
            return;
        }
    }
}

bool Maintenance::recoverInterruptedWork()
{
    QString problem;
    // recover answers true when all went well; otherwise problem holds the text to show.
    if (InterruptedWork::recover(m_folder, m_password, &problem))
        return true;
    ui::showMessage(problem, programTitle(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, boxParent());
    // After a failure the program still goes on only when an unfinished restore is recorded: the
    // archives then stay reachable for restoring the backup again. Any other failure returns false
    // and the caller ends.
    return !unfinishedRestore().isEmpty();
}

QString Maintenance::unfinishedRestore() const
{
    return InterruptedWork::unfinishedRestore(m_folder);
}

bool Maintenance::archivesFree(Purpose purpose)
{
    // The hold is made and at once destroyed, so this only answers whether the archives could be
    // held now, with the same messages as holdArchives.
    return holdArchives(purpose) != nullptr;
}

std::unique_ptr<ExclusiveArchiveHold> Maintenance::holdArchives(Purpose purpose)
{
    // Purpose::Restore skips this check, because restoring the backup again is the one way out of
    // an unfinished restore.
    if (purpose != Purpose::Restore) {
        if (const QString unfinished = unfinishedRestore(); !unfinished.isEmpty()) {
            ui::showMessage(unfinished, programTitle(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                            boxParent());
            return nullptr;
        }
    }
    // The restore journal on disk blocks every purpose, Restore included: the user is told to
    // restart the program so that it can finish the restore.
    if (QFileInfo::exists(path(QString::fromLatin1(RestoreJournal::kFileName)))) {
        ui::showMessage(QStringLiteral("Il Ripristino degli Archivi non è stato completato: chiudere il programma e "
                                       "avviarlo di nuovo per completarlo."),
                        programTitle(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, boxParent());
        return nullptr;
    }
    // When some program holds a lock file the hold is not even tried, and control falls through to
    // the not-available message below.
    if (ArchiveLock::heldIn(m_folder).isEmpty()) {
        // The hold covers every archive in archiveNames, by full path in the program folder.
        QStringList archives;
        for (const ArchiveName &archive : archiveNames())
            archives << path(archive.file);
        try {
            // A program that opened an archive since the look above makes
            // the hold fail: the archives are then just as busy.
            auto hold = std::make_unique<ExclusiveArchiveHold>(archives);
            // A hold that was not taken also falls through to the not-available message.
            if (hold->held())
                return hold;
        } catch (const DbError &error) {
            // A database error while taking the hold is shown in place of the not-available
            // message.
            showError(described(error));
            return nullptr;
        }
    }
    // Reached both when a lock file is held and when the exclusive hold could not be taken.
    ui::showMessage(QStringLiteral("I File di archiviazione non sono attualmente disponibili.\n"
                                   "Se si è su una Postazione Client, chiudere Ambrivo V.\n"
                                   "Se si è su una macchina Server è possibile che siano connessi altri Utenti."),
                    programTitle(), ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, boxParent());
    return nullptr;
}

void Maintenance::run(Operation operation)
{
    // Each case returns the result of a void call; a value outside these five does nothing.
    switch (operation) {
    case Operation::Compact:
        return compactArchives();
    case Operation::Update:
        return updateArchives();
    case Operation::ReleaseLocks:
        return releaseAllLocks();
    case Operation::Backup:
        return openBackup();
    case Operation::LiveUpdate:
        return runLiveUpdate();
    }
}

void Maintenance::compactArchives()
{
    // Yes is the default button; a No answer only clears the progress.
    if (!ui::askYesNo(QStringLiteral("Attenzione, Si Desidera Comprimere e Rispristinare gli Archivi Locali?"),
                      programTitle(), ui::Icon::Question, ui::Button::Yes, boxParent())) {
        endProgress();
        return;
    }
    // Kept until the method returns, so the hold covers all three compactions below.
    const auto hold = holdArchives();
    if (!hold) {
        endProgress();
        return;
    }
    // Indexes 0 to 2 are used below, so archiveNames must hold at least three entries; any further
    // entry is not compacted.
    const QList<ArchiveName> &archives = archiveNames();
    // Records the archive being compacted so the error message can name it; it stays null if a
    // failure comes before the first compaction.
    const ArchiveName *current = nullptr;
    auto compact = [this, &current](const ArchiveName &archive) {
        current = &archive;
        ArchiveCompaction::compactInWorkFolder(path(archive.file), archive.compactionCopy, m_password);
    };
    auto status = [this](const ArchiveName &archive) {
        m_view->setStatus(QStringLiteral("Elaborazione : ") + archive.label);
    };
    ui::WaitCursor wait;
    // The bar runs from 0 to 6 and moves before and after each compaction.
    m_view->setProgressRange(0, 6);
    m_view->setProgressValue(0);
    try {
        m_view->setProgressValue(1);
        status(archives[0]);
        compact(archives[0]);
        m_view->setProgressValue(2);
        m_view->setProgressValue(3);
        status(archives[1]);
        compact(archives[1]);
        m_view->setProgressValue(4);
        status(archives[2]);
        m_view->setProgressValue(5);
        compact(archives[2]);
        m_view->setProgressValue(6);
    } catch (const Error &error) {
        // The wait cursor is let go before the message box, so the box shows the normal pointer.
        wait.release();
        endProgress();
        // A file step that failed (a full disk, a folder that may not be
        // written) reports the system's words: what failed comes first.
        if (dynamic_cast<const FileError *>(&error) && current) {
            showError(QStringLiteral("impossibile comprimere %1: l'archivio e quelli non ancora compressi sono rimasti "
                                     "com'erano.\n")
                          .arg(current->file)
                      + error.shown());
        } else {
            showError(described(error));
        }
        return;
    }
    wait.release();
    ui::showMessage(kSuccess, programTitle(), ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, boxParent());
    endProgress();
}

void Maintenance::updateArchives()
{
    // Taken before the update copies are looked for, and held across the whole loop.
    const auto hold = holdArchives();
    if (!hold)
        return;
    // An archive is pending when its update copy exists as a regular file; a folder with that name
    // does not count.
    QList<ArchiveName> pending;
    for (const ArchiveName &archive : archiveNames()) {
        if (QFileInfo(path(archive.updateCopy)).isFile())
            pending << archive;
    }
    if (pending.isEmpty()) {
        ui::showMessage(QStringLiteral("Non ci sono Archivi da aggiornare."), programTitle(), ui::Icon::Information,
                        ui::Button::Ok, ui::Button::NoButton, boxParent());
        return;
    }
    if (!ui::askYesNo(QStringLiteral("E' presente l'aggiornamento di un archivio. E' necessario aggiornare l'archivio "
                                     "alla nuova versione.\n\nSi desidera iniziare ora l'aggiornamento?"),
                      QStringLiteral("Aggiornamento Archivi"), ui::Icon::Question, ui::Button::Yes, boxParent())) {
        return;
    }

    bool failed = false;
    // std::as_const keeps the range-for from detaching the QList.
    for (const ArchiveName &archive : std::as_const(pending)) {
        m_view->setStatus(QStringLiteral("Aggiornamento : ") + archive.label);
        m_view->setProgressValue(0);
        // Checked again just before use: a copy gone since the list was built is reported and
        // skipped, and it does not set failed.
        if (!QFileInfo(path(archive.updateCopy)).isFile()) {
            ui::showMessage(QStringLiteral("Impossibile trovare l'archivio utilizzato per l'aggiornamento\n"
                                           "%1: file non trovato.\nRipetere l'installazione")
                                .arg(QDir::toNativeSeparators(path(archive.updateCopy))),
                            programTitle(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, boxParent());
            continue;
        }
        ui::WaitCursor wait;
        try {
            ArchiveUpdate update(path(archive.file), path(archive.updateCopy), m_password, m_view);
            // An older edition does not count as a failure: after the message the copy is removed
            // and failed stays false, so the final success message still appears.
            if (update.run() == ArchiveUpdate::Result::OlderEdition) {
                wait.release();
                ui::showMessage(QStringLiteral("E' stata installata una versione antecedente all'attuale. "
                                               "Impossibile continuare con l'aggiornamento."),
                                programTitle(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, boxParent());
                // With the update copy gone the main program starts again.
                FileSteps::removeIfPresent(path(archive.updateCopy));
            }
        } catch (const UpdateError &error) {
            // UpdateError is caught before Error because it is the narrower type; a non-empty
            // table is named with the archive, e.g. "label, tabella X".
            failed = true;
            wait.release();
            const QString where = error.table().isEmpty()
                                      ? archive.label
                                      : QStringLiteral("%1, tabella %2").arg(archive.label, error.table());
            ui::showMessage(QStringLiteral("Aggiornamento di %1 non riuscito:\n%2\n"
                                           "L'archivio e il suo aggiornamento non sono stati modificati.")
                                .arg(where, error.shown()),
                            programTitle(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, boxParent());
        } catch (const Error &error) {
            // The refused update copy could not be removed.
            failed = true;
            wait.release();
            showError(QStringLiteral("impossibile rimuovere l'aggiornamento %1 di una versione antecedente: %2 è "
                                     "rimasto com'era.\n")
                          .arg(archive.updateCopy, archive.file)
                      + described(error));
        }
    }

    // One closing message after the per-archive ones; the archives that did update stay updated.
    if (failed) {
        // The archives are held for the whole update, so no client is the
        // cause: each failure has said its own.
        ui::showMessage(QStringLiteral("Impossibile aggiornare la base di dati alla nuova versione\n"
                                       "Gli Archivi non aggiornati sono rimasti com'erano: correggere quanto indicato "
                                       "nel messaggio precedente, poi eseguire di nuovo l'aggiornamento."),
                        programTitle(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, boxParent());
        endProgress();
        return;
    }
    endProgress();
    ui::showMessage(kSuccess, programTitle(), ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, boxParent());
}

void Maintenance::releaseAllLocks()
{
    if (!ui::askYesNo(QStringLiteral("Attenzione, Si Desidera Eliminare tutti gli Accessi al Programma?"),
                      programTitle(), ui::Icon::Question, ui::Button::Yes, boxParent()))
        return;
    // Held until the registry is emptied: a workstation starting meanwhile
    // would lose the accesses it has just taken.
    const auto hold = holdArchives();
    if (!hold)
        return;
    try {
        {
            // The inner block destroys database and transaction before Session::close, so no
            // handle to the connection is still alive when it is closed.
            QSqlDatabase database = Session::open(kLocksConnection, path(QStringLiteral("user.mdb")), {}, m_password);
            Transaction transaction(database);
            // Removes every row of main.Accessi in user.mdb; commit is reached only when the
            // delete succeeds.
            Sql::change(database, QStringLiteral("DELETE FROM main.Accessi"));
            transaction.commit();
        }
        Session::close(kLocksConnection);
    } catch (const DbError &error) {
        Session::close(kLocksConnection);
        showError(described(error));
        return;
    }
    ui::showMessage(kSuccess, programTitle(), ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, boxParent());
}

// Checks with Purpose::Restore, so an unfinished restore does not block the window; the window
// opens only when showBackupWindow has been set.
void Maintenance::openBackup()
{
    // The backup window is where the backup is restored again.
    if (archivesFree(Purpose::Restore) && showBackupWindow)
        showBackupWindow();
}

void Maintenance::runLiveUpdate()
{
    if (!ui::askYesNo(QStringLiteral("Attenzione, Si Desidera Eseguire il Live Update?"), programTitle(),
                      ui::Icon::Question, ui::Button::Yes, boxParent()))
        return;
    const liveupdate::LiveUpdate library(m_folder);
    QString error;
    const auto outcome = library.run(QString::fromLatin1(kProductCode), QString::fromLatin1(kProductName),
                                     path(QStringLiteral("AmbrivoV")), &error);
    // On Called nothing more is shown; the other outcomes fall to the message below.
    if (outcome == liveupdate::LiveUpdate::Outcome::Called)
        return;
    const QString fileName = QString::fromLatin1(liveupdate::LiveUpdate::kLibraryFile);
    // Every outcome other than LibraryMissing gets the missing-function text, which names kEntry.
    const QString text =
        outcome == liveupdate::LiveUpdate::Outcome::LibraryMissing
            ? QStringLiteral("Il Live Update non è disponibile: la libreria %1 non si trova nella cartella del programma "
                             "o non può essere caricata.")
                  .arg(fileName)
            : QStringLiteral("Il Live Update non è disponibile: la libreria %1 non contiene la funzione %2.")
                  .arg(fileName, QString::fromLatin1(liveupdate::LiveUpdate::kEntry));
    ui::showMessage(text, programTitle(), ui::Icon::Warning, ui::Button::Ok, ui::Button::NoButton, boxParent());
}

} // namespace amb::maint
