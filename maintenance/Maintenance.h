#pragma once

#include "ArchiveLock.h"
#include "Dialogs.h"

#include <QString>
#include <functional>
#include <memory>

namespace amb::maint {

class MaintenanceView;

// The maintenance program's operations on the archives of its program
// folder, with their questions and messages (through the dialogs seam) and
// their progress (through the view). No widget of its own: the main window
// calls it, and so do the tests.
class Maintenance
{
public:
    // The program's title: the main window's caption and the title of its
    // messages.
    static QString programTitle();
    // Product code and name handed to the live-update library.
    static constexpr const char *kProductCode = "AMBV5";
    static constexpr const char *kProductName = ui::kProgramTitle;

    enum class Operation { Compact, Update, ReleaseLocks, Backup, LiveUpdate };
    // What the archives are wanted for: a change of any kind, or the
    // restore of a backup.
    enum class Purpose { Change, Restore };

    Maintenance(const QString &programFolder, MaintenanceView *view);

    QString programFolder() const { return m_folder; }
    // The database password, from the program folder's settings file.
    QString password() const { return m_password; }
    QString path(const QString &fileName) const;

    // What the program does on its folder before anything opens an archive:
    // finishes a restore cut short and removes what work cut short left
    // behind. False, once the reason is shown, when the archives must stay
    // closed: the program then ends. A restore found unfinishable is shown
    // and the program goes on, so that the backup can be restored again.
    bool recoverInterruptedWork();

    // Opens each archive in turn and closes it at once; the first that cannot
    // be opened is reported and ends the test.
    void testOpenArchives();

    // True when no program holds a lock file ("*.ldb") of the program folder;
    // otherwise says so and answers false. Lock files nobody holds are left
    // by programs that ended abnormally and are removed. A restore that is
    // still to be finished keeps the archives busy too.
    bool archivesFree(Purpose purpose = Purpose::Change);
    // The same check, which when the archives are free also holds them
    // exclusively: until the hold is let go no other program can open them,
    // so an operation that replaces them loses nothing saved meanwhile.
    // Null, once the reason is shown, when they are not free. After a
    // restore found unfinishable the archives are a mix, free only for the
    // restore that makes them whole again.
    std::unique_ptr<ExclusiveArchiveHold> holdArchives(Purpose purpose = Purpose::Change);
    // The text of a restore found unfinishable, while the backup is still
    // to be restored again; empty otherwise.
    QString unfinishedRestore() const;

    void run(Operation operation);
    void compactArchives();
    void updateArchives();
    void releaseAllLocks();
    void openBackup();
    void runLiveUpdate();

    // Shows the backup window (set by the main window); called by openBackup
    // once the archives are free.
    std::function<void()> showBackupWindow;

private:
    void endProgress();
    void showError(const QString &text);
    // The window the questions and messages open over.
    QWidget *boxParent() const;

    QString m_folder;
    QString m_password;
    MaintenanceView *m_view;
};

} // namespace amb::maint
