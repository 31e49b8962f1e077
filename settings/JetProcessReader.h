#pragma once

#include "Error.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariantList>
#include <functional>
#include <memory>

namespace amb::settings {

// How the reader program ended, where the import could not take its
// tables.
enum class JetReaderEnd {
    Whole, // it ended as it should; what it handed over tells the rest
    TimeLimit, // it handed over nothing for longer than its limit, and was ended
    MemoryLimit, // its memory limit refused it memory, and it could not go on
    Interrupted, // a signal from outside ended it (a user's kill, a shutdown): nothing says the file is damaged
    Failed, // it ended in another way: a fault of its own, a code of its own, its output cut short
    BadOutput, // what it handed over was not what it writes
};

// Why the tables of a Jet file could not be read: the message for the user
// and, where the reader program was the cause, how it ended, told in
// detail() for the log.
class JetReadError : public Error
{
public:
    explicit JetReadError(const QString &message, JetReaderEnd end = JetReaderEnd::Whole, const QString &why = {},
                          std::source_location where = std::source_location::current())
        : Error(message, where)
        , m_end(end)
        , m_why(why)
    {
    }

    JetReaderEnd end() const { return m_end; }
    // Whether the reading failed for what the file holds, rather than for
    // the reading itself (ended from outside, its program missing).
    bool fileAtFault() const { return m_end != JetReaderEnd::Interrupted && !m_notTheFile; }
    JetReadError &notTheFile()
    {
        m_notTheFile = true;
        return *this;
    }
    QString detail() const override { return m_why; }

private:
    JetReaderEnd m_end;
    QString m_why;
    bool m_notTheFile = false;
};

// How long and how large the reader program may grow.
struct JetReadLimits
{
    // The longest the reader may go without handing over a byte: a whole
    // file's catalog, or a thousand rows, take milliseconds.
    int quietMs = 10000;
    // Its address space: it keeps one page and one row at a time.
    qint64 memoryBytes = qint64(256) * 1024 * 1024;
};

// Reads tables of a Jet file in a child process, the program
// AmbrivoJetReader of the program folder, since libmdb can loop for ever
// and fill memory on a damaged file. The child is ended when it passes its
// limits; what it writes to standard error is thrown away. The rows it
// hands over are kept in a private unnamed temporary file, so that the
// tables are known to read whole before any of them is copied.
class JetProcessReader
{
public:
    static const QString kProgramName; // "AmbrivoJetReader"

    explicit JetProcessReader(const QString &programFolder, const JetReadLimits &limits = {});
    ~JetProcessReader();
    JetProcessReader(const JetProcessReader &) = delete;
    JetProcessReader &operator=(const JetProcessReader &) = delete;

    // Told the rows read so far, several times a second while the reader runs.
    using Waiting = std::function<void(qint64 rowsRead)>;

    // Reads `tables` of the file at `path`, waiting for the reader. Throws
    // JetReadError with the reason when the file cannot be read (not a Jet
    // file, damaged, or the reader passed its limits or failed); where the
    // reader's end was the cause, the error tells how it ended: ended at
    // the time limit by this reader, refused memory by its memory limit
    // (it says so by its exit code), ended from outside by a signal (the
    // message then says that the reading was interrupted and can be tried
    // again), or otherwise.
    void read(const QString &path, const QStringList &tables, const Waiting &waiting = {});

    enum class State { Missing, Whole, Damaged };
    // What was found of a table asked for (names without regard to case).
    State state(const QString &table) const;
    QStringList columns(const QString &table) const;
    qint64 rowCount(const QString &table) const;

    // Hands the rows of a table read whole to `row`, one value per column.
    using RowHandler = std::function<void(const QVariantList &values)>;
    void readRows(const QString &table, const RowHandler &row);

private:
    struct Table
    {
        State state = State::Missing;
        QStringList columns;
        qint64 firstRow = 0; // where its rows start in the spool
        qint64 rows = 0;
    };

    class Receiver;
    const Table &table(const QString &name) const;

    QString m_program;
    JetReadLimits m_limits;
    std::unique_ptr<QTemporaryFile> m_spool;
    QHash<QString, Table> m_tables; // by lower-case name
};

} // namespace amb::settings
