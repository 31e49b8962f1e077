#pragma once

#include "AmbrivoCore.h"

#include <QDir>
#include <QString>
#include <functional>
#include <optional>

namespace amb {

// The files an installation ships (settings file, shipped databases, report
// projects, grid layouts, pictures, help pages) and their copies in the
// program folder the suite writes.
//
// The program folder keeps a record of what was shipped into it: each file
// with the hash of the copy last delivered. When the installation ships
// something else (a newer package), every copy the user has not changed
// since it was shipped is replaced by the new one, and every copy the user
// changed is kept. The settings file is the user's once it is there: it is
// only copied while it is missing. A shipped database ("data2.mdb") becomes
// its archive ("data.mdb") at the first start; a new edition of it is later
// put beside the archive under the shipped name, where the maintenance
// program's update finds it, and the archive itself is never touched.
//
// A shipped database is put beside its archive whenever it holds a newer
// edition (its table Versione) than the archive, whatever the record says,
// and never when it cannot be read or its own edition does not read; such a
// one never becomes an archive either.
//
// The installation ships the list of its files, made by the build: a file
// it names is shipped whatever stands in its place, so that a first start
// also knows the files it cannot use. A shipped file that is listed but
// missing, or there but cannot be used (it cannot be read, is a link that
// leads nowhere, a folder or anything else that is not a file) is left out:
// what the program folder holds is used as it is, and the record keeps what
// it said of that file. Where a first start needs it (a shipped database
// that is to become an archive, the settings file, the list itself) no
// start can go on; a later start without the list goes on with the files
// the shared folder holds.
//
// Nothing in the program folder is opened before it is known to be a file,
// and nothing is put over what is not one. Where a copy goes, the settings
// file and the shipped databases' copies included, and where the record
// goes, something that is not a file (a folder, a link that leads nowhere,
// a pipe) is left as it is and named at every start; so is what stands
// where a folder of copies goes (a file, a link that leads nowhere). Where
// the settings file goes, or the copy a first start makes an archive of,
// it stops the start.
//
// Every copy is written in a work folder beside its place, synced, and takes
// its name in one step, so a file is always whole, old or new; the work
// folder of a start cut short is removed at the next start, which then
// completes the work: what was already delivered is recognised by its
// contents.
class AMB_CORE_EXPORT ShippedFiles
{
public:
    // The record, in the program folder.
    static constexpr const char *kRecordFile = ".forniti";
    // The work folders the copies are written in (see WorkFolder).
    static constexpr const char *kPartFolderPrefix = ".preparazione-";

    // `shippedList`: the list of the shipped files, one a line relative to
    // the shared folder; empty when the installation has none, and the
    // shipped files are then those the shared folder holds.
    ShippedFiles(const QString &sharedFolder, const QString &programFolder, const QString &shippedList = {});

    // A shipped file left out: its path, and why, in Italian.
    struct LeftOut
    {
        QString file;
        QString reason;
    };
    // The shipped database `file` left out because its own edition does not read.
    static LeftOut withoutEdition(const QString &file);

    // The shipped files left out because they cannot be used, or, for a
    // shipped database, its own edition does not read.
    struct Damaged
    {
        // Databases beside an archive: the archives are used as they are.
        QList<LeftOut> besideArchives;
        // Other files: the copies the program folder holds (or none) are
        // used as they are.
        QList<LeftOut> otherFiles;
        // Databases where there is no archive yet: none can be made from them.
        QList<LeftOut> noArchive;
        // Copies (and the record) whose place in the program folder holds
        // something that is not a file (a folder, a link that leads nowhere,
        // a pipe): left as they are, with the place's path and what stands
        // there.
        QList<LeftOut> placesTaken;
        // Folders of copies whose place holds something that is not a
        // folder (a file, a link that leads nowhere): left as they are, and
        // none of their copies made.
        QList<LeftOut> waysTaken;
        // Whether this was the first start in the program folder: it held
        // no settings file yet, and no copy of the files left out.
        bool firstStart = false;
    };

    // Brings the program folder up to the shipped files, the settings file
    // last. Throws FileError, whose text names the file and the reason; so
    // it does when a first start cannot use the shipped settings file or
    // the list of the shipped files, when something that is not a file
    // stands where the settings file goes, and at a first start where the
    // copy of a shipped database goes that is to become an archive.
    Damaged deliver() const;

    // What the user is told, in one box, of the shipped files `damaged` left
    // out while the start goes on (beside the archives, and other files):
    // which files and why, that the work goes on with what the program
    // folder holds (at a first start: that it was prepared without them),
    // and that the administrator is to repair the installation; and of the
    // places in the program folder that a copy or a folder of copies could
    // not take: which, what stands there, and that the user is to take it
    // away. Empty when none was.
    static QString leftOutText(const Damaged &damaged);
    // What the user is told when archives cannot be made from the shipped
    // databases `files`: which files and why, that nothing was made, and
    // that the installation must be repaired.
    static QString noArchiveText(const QList<LeftOut> &files);

    // Tests only: runs when the copy of a shipped file is whole beside
    // `target`, just before it takes the target's name, so that a test can
    // put another program's step, or a failure, exactly there.
    static void setBeforePlaceHook(std::function<void(const QString &target)> hook);

private:
    // The part of leftOutText that speaks of the shipped files themselves.
    static QString shippedLeftOutText(const Damaged &damaged);
    // The part of leftOutText that speaks of the places copies could not take.
    static QString placesTakenText(const QList<LeftOut> &placesTaken);
    // The shipped files, the settings file last: those the shared folder
    // holds and those the list names (`listed`), there or not; also a
    // folder where a shipped database or a file the record names
    // (`recorded`) belongs.
    QStringList shippedFiles(const QStringList &recorded, const QStringList &listed) const;
    // The names the list of the shipped files holds; none when the list
    // cannot be used, `why` then saying why, in Italian.
    std::optional<QStringList> listedFiles(QString *why) const;
    void removeLeftCopies(const QStringList &files) const;

    QDir m_shared;
    QDir m_program;
    QString m_list;
};

} // namespace amb
