#pragma once

#include "AmbrivoCore.h"

#include <QString>
#include <QStringList>

#include <optional>

class QSqlError;

namespace amb {

// A file of the engine's that the system refused to read, write or make (see
// EngineFiles), and why.
struct EngineFileFailure
{
    int systemError = 0; // the system's error (errno); 0 when it gave none
    // One of the engine's temporary files (a sort, what a statement gathers),
    // not an archive's.
    bool temporary = false;
    // The folder of the file: the temporary folder, or the archive's.
    QString folder;
    // An archive's file (the archive, its journal) the system did not let
    // the engine open: its path; empty otherwise.
    QString unopened;
    // A temporary file whose folder is on the disk of an archive open in
    // this process.
    bool onArchiveDisk = false;
};

// What the database engine reported for a statement that failed: its result
// code (the extended one, which tells a duplicate key from a missing value)
// and its own text, which is English and meant for a developer.
struct AMB_CORE_EXPORT EngineError
{
    int code = 0; // 0 when the failure did not come from the engine
    QString text;
    // The file whose write failed, where the failure came from one.
    std::optional<EngineFileFailure> file = std::nullopt;

    int primaryCode() const { return code & 0xff; }
    bool isBusy() const;
    // A key that is already stored (a unique index or a primary key).
    bool isDuplicateKey() const;
    // The table and the columns a constraint failure names
    // ("UNIQUE constraint failed: T.a, T.b"); empty when it names none.
    QString constraintTable() const;
    QStringList constraintColumns() const;

    // The failure as the SQLite driver of Qt reports it: the native error
    // code is the engine's extended result code. Called on the thread that
    // ran the statement, right after it failed: it takes the file that
    // failed from EngineFiles.
    static EngineError of(const QSqlError &error);
};

// The messages a user reads for the engine's failures: what happened and
// what to do, in Italian. Widget-free: callers show the text their own way.
class AMB_CORE_EXPORT DatabaseErrors
{
public:
    static QString message(const EngineError &error);

    // The wait for another workstation ran out.
    static QString busy();
    // A document could not be stored under the number its register gave:
    // the register is behind the stored documents, and every new try would
    // clash the same way until it is corrected. `number` 0 when unknown.
    static QString registerBehind(const QString &documentsTable, qint64 number = 0);
};

} // namespace amb
