#pragma once

#include "Error.h"
#include "PreviousEdition.h"

#include <QSqlDatabase>
#include <functional>
#include <optional>

namespace amb::settings {

class PreviousEditionFile;

// The import of the registries and code tables from the previous edition
// into data.mdb, and their zeroing. No widgets: the import window shows
// what these report.
class RegistryImport
{
public:
    explicit RegistryImport(QSqlDatabase database);

    // What the import tells as it goes.
    struct Listener
    {
        // The file is being read before any table is copied (a Jet file, in
        // its reader program): the rows read so far, several times a second.
        std::function<void(qint64 rowsRead)> fileRead;
        // A table is about to be copied (index counts from 0 among `tables`).
        std::function<void(const ImportTable &table, int index, int total)> starting;
        // Rows read so far of the table being copied, where it goes row by row.
        std::function<void(qint64 rowsRead)> rowRead;
        // A table has been copied and stored: how many rows it added, how many the source holds.
        std::function<void(const ImportTable &table, int added, qint64 sourceRows)> imported;
    };

    // Why the import stopped: the table (its caption; "" for the file as a
    // whole), the reason, where it lies and the file chosen.
    struct Failure
    {
        enum class Cause {
            File,    // what the file holds is not what the import reads
            Reading, // the file could not be read, for a reason not in it
            Target,  // data.mdb refused the table
        };
        QString table;
        QString reason;
        Cause cause = Cause::File;
        QString file;
        // The box's text: the first line blames the file only where the
        // file is at fault; the file is named where it is concerned.
        QString message() const;
        // The failure `error` of `table` ("" for the file as a whole) of
        // the import of `file`.
        static Failure of(const QString &table, const amb::Error &error, const QString &file);
    };

    // Copies `tables` in their order, each in one transaction: a table that
    // fails is left as it was and stops the import (the tables before it
    // stay imported). Every table to copy is first read, or checked to read
    // whole, in the file, so a damaged file changes nothing. Nothing when all
    // went in.
    std::optional<Failure> importTables(PreviousEditionFile &file, const QList<ImportTable> &tables,
                                        const Listener &listener = {});

    // Empties `tables` (the depots keep the default depot "DEP", the VAT
    // codes those that stored documents use), all in one transaction; the
    // number of VAT codes kept. Throws DbError.
    int clearTables(const QList<ImportTable> &tables);

private:
    QSqlDatabase m_database;
};

} // namespace amb::settings
