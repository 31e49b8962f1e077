#pragma once

#include "Error.h"
#include "JetProcessReader.h"
#include "PreviousEdition.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace amb::settings {

// Why the previous edition's file, or one of its tables, cannot be imported:
// what the file holds is not what the import reads.
class ImportError : public Error
{
public:
    using Error::Error;
};

// The file could not be read for a reason that is not in the file: the user
// may not read it, a program has it in use, its reading was ended from
// outside.
class ImportReadError : public ImportError
{
public:
    using ImportError::ImportError;
};

// The previous edition's database chosen for the import, opened read-only
// and never written. Two formats are read: the Jet (Access) file the
// previous edition kept, read in a child process (JetProcessReader) and
// inserted row by row, and an SQLite file with the same
// tables, attached to the workstation's connection under the name "ambiv"
// for as long as this object lives. Table and column names are compared
// without regard to letter case.
class PreviousEditionFile
{
public:
    virtual ~PreviousEditionFile();

    // Opens `path`, telling the format from the file's first bytes. A Jet
    // file is read by the reader program of `programFolder` within `limits`
    // (JetProcessReader). Throws ImportReadError when the file cannot be
    // read, ImportError when it is not a database, or is damaged or cut short.
    static std::unique_ptr<PreviousEditionFile> open(const QString &path, const QSqlDatabase &database,
                                                     const QString &programFolder,
                                                     const JetReadLimits &limits = {});

    // Reads the tables the import will copy, where the format needs them
    // read first (a Jet file's, in the reader program); `waiting` is told
    // the rows read so far, several times a second. Throws ImportError when
    // the file cannot be read (ImportReadError where the file is not at fault).
    using Waiting = std::function<void(qint64 rowsRead)>;
    virtual void load(const QStringList &tables, const Waiting &waiting);

    // Checks that a table, when the file has it, reads whole: the import
    // checks every table it will copy before it writes any. Throws
    // ImportError.
    virtual void verify(const QString &table);

    // The columns of a table as the file names them; nothing when the file
    // has no such table.
    virtual std::optional<QStringList> columns(const QString &table) = 0;
    // How many rows a table holds. Throws ImportError or DbError.
    virtual qint64 count(const QString &table) = 0;

    // Adds the rows of `table.source` to `table.target` of data.mdb, column
    // by column as `table` maps them (`sourceColumns` are the file's names
    // for them, in the same order), every value bound; the rows the target
    // refuses (a code it already has) are left out. Runs inside the caller's
    // transaction and returns how many rows were added. `row` is told of
    // each row read, where the copy goes row by row. Throws ImportError or
    // DbError.
    using RowProgress = std::function<void(qint64 rowsRead)>;
    virtual int copy(const ImportTable &table, const QStringList &sourceColumns, const RowProgress &row) = 0;

    // The file, as it was chosen.
    QString path() const { return m_path; }

protected:
    PreviousEditionFile(QSqlDatabase database, QString path);

    // "INSERT OR IGNORE INTO data.<target> (<columns>)".
    static QString insertInto(const ImportTable &table);

    QSqlDatabase m_database;
    QString m_path;
};

} // namespace amb::settings
