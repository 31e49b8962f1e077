#pragma once

#include "AmbrivoCore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace amb {

// A hidden temporary folder "<prefix>XXXXXX" in which a piece of work
// prepares its files. Its first content is a marker file naming it as this
// program's work folder and the workstation that made it: clean-up only ever
// removes folders that carry it, never a folder of the user's that happens
// to share the prefix. The work holds an advisory lock (flock) on the folder
// while it runs, so that a program starting meanwhile tells it from the
// leftover of work cut short, which nobody holds. Removed with its content
// when it goes, unless kept. Throws FileError when it cannot be made.
class AMB_CORE_EXPORT WorkFolder
{
public:
    static constexpr const char *kMarkerFile = ".ambrivo-cartella-di-lavoro";
    static constexpr const char *kMarkerTitle = "Ambrivo V: cartella di lavoro temporanea";

    WorkFolder(const QString &parent, const QString &prefix);
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    QString path() const { return m_path; }
    QString name() const;
    QString filePath(const QString &fileName) const;
    // The marker's content for a folder made on `workstation`.
    static QByteArray markerText(const QString &workstation);
    // This workstation, as the marker names it (the machine's id, else its
    // host name).
    static QString thisWorkstation();
    // Leaves the folder in place: a journal names it and the next start
    // finishes the work from it.
    void keep() { m_keep = true; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_keep = false;
};

// The journal of a restore: it names the work folder holding the restored
// archives and the archives they replace, each with the size and SHA-256 of
// the restored file. Written and synced (file and folder) only once every
// restored file and the work folder are on the disk, and before the first
// archive is replaced, it lets the next start finish a restore cut short, so
// that the archives are all from the backup or all as before, never a mix.
// Held (flock) while the restore runs.
class AMB_CORE_EXPORT RestoreJournal
{
public:
    static constexpr const char *kFileName = "ripristino.journal";
    // What a start leaves when the files of a journal are no longer all
    // there and whole: the archives may be a mix of the backup and of the
    // state before, and stay so until the backup is restored again. Holds
    // the Italian text that tells the user which is which.
    static constexpr const char *kUnfinishedFile = "ripristino.incompleto";

    // One archive the restore puts in place, as the journal records it.
    struct Entry
    {
        QString archive;
        qint64 size = 0;
        QByteArray sha256; // hexadecimal
    };

    // Syncs the restored `archives` of the work folder `workFolderName` of
    // `folder`, the work folder and `folder`, then writes the journal in
    // `folder` with the size and checksum of each. Throws FileError.
    RestoreJournal(const QString &folder, const QString &workFolderName, const QStringList &archives);
    ~RestoreJournal();
    RestoreJournal(const RestoreJournal &) = delete;
    RestoreJournal &operator=(const RestoreJournal &) = delete;

    // Puts each archive of the work folder in the place of the folder's (a
    // rollback journal of the archive replaced goes with it), then removes
    // the work folder and the journal. `afterEach` runs after each
    // replacement with their count so far. Throws FileError; the journal
    // then stays for the next start.
    void complete(const std::function<void(int replaced)> &afterEach = {});

    // The size and checksum of the file at `path`; throws FileError.
    static Entry entryOf(const QString &archive, const QString &path);

private:
    friend class InterruptedWork;
    RestoreJournal() = default;

    QString m_folder;
    QString m_work;
    QList<Entry> m_entries;
    int m_fd = -1;
};

// What a program of the suite does on a folder of archives before it opens
// them: finish a restore cut short, and remove what work cut short left
// behind while no live program holds the folder's lock files.
class AMB_CORE_EXPORT InterruptedWork
{
public:
    static constexpr const char *kRestorePrefix = ".ripristino-";
    static constexpr const char *kBackupPrefix = ".backup-";
    // The work folders of the compaction's copy and of the update's work file.
    static constexpr const char *kCompactionPrefix = ".compattazione-";
    static constexpr const char *kUpdatePrefix = ".aggiornamento-";

    // Finishes an interrupted restore of `folder` and removes the leftovers:
    // this workstation's work folders nobody holds, and the SQLite master
    // journals whose databases lie in `folder` and are settled (`password`
    // opens them to play their journals back). Files are never removed for
    // their name alone: a user's file named like a copy of the maintenance
    // stays.
    // A folder that does not exist has nothing to recover. False, with the
    // Italian text in `problem`, when the folder is not a full path or cannot
    // be read, or a restore could not be finished, or was found unfinishable
    // and the backup is still to be restored again: the archives must then
    // stay closed.
    static bool recover(const QString &folder, const QString &password, QString *problem);

    // Removes the work folders of `folder` named "<prefix>XXXXXX" exactly
    // that carry the marker of a WorkFolder made on this workstation and
    // that nobody holds. Anything else is left alone: a folder of the user's,
    // or the work of another workstation sharing the folder over the network,
    // whose lock this one may not see. A work folder whose master journal
    // still tells how to play back a database's journal stays until that
    // journal is played back (`password` opens its database). Does nothing
    // on a relative path.
    static void removeAbandonedFolders(const QString &folder, const QString &prefix, const QString &password = {});

    // The text a start showed when it found a restore it could not finish,
    // while the backup has not been restored again; empty otherwise.
    static QString unfinishedRestore(const QString &folder);

    // How long a start waits for a restore that holds its journal.
    static constexpr int kWaitMs = 3000;

private:
    static bool finishRestore(const QString &folder, QString *problem);
    static QString giveUpRestore(const RestoreJournal &journal);
    static void removeLeftovers(const QString &folder, const QString &password);
    static bool settleMasterJournals(const QString &folder, const QStringList &databaseFolders,
                                     const QString &password);
};

} // namespace amb
