#include "JetProcessReader.h"

#include "ProgramLocation.h"

#include "AddressSanitizer.h"
#include "JetStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace amb::settings {

namespace js = jetstream;

namespace {

#ifdef AMB_ADDRESS_SANITIZER
// A build with AddressSanitizer reserves terabytes of address space as it
// starts, which no limit of the address space allows. There the sanitizer
// itself holds the reader: it refuses to map more than seven eighths of the
// limit, which with the shadow the sanitizer keeps for every mapped byte
// stays within the limit at every allocation; its watch of the resident
// memory, which looks only every tenth of a second, is the last guard.
//
// libmdb reads bytes of its own buffers it never filled when a damaged
// file's catalog is short (valgrind shows it in mdb_kkd_to_props). The plain
// reader finds zeros there, from fresh pages; the sanitizer fills new blocks
// with 0xbe, and the same file then takes another way through libmdb. New
// blocks start zeroed here too, so a file means the same to both builds.
constexpr bool kLimitAddressSpace = false;

void limitSanitizedMemory(QProcess &process, qint64 bytes)
{
    const qint64 megabytes = bytes / (1024 * 1024);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList options = environment.value(QStringLiteral("ASAN_OPTIONS")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    options << QStringLiteral("mmap_limit_mb=%1").arg(megabytes * 7 / 8)
            << QStringLiteral("hard_rss_limit_mb=%1").arg(megabytes) << QStringLiteral("malloc_fill_byte=0")
            << QStringLiteral("max_malloc_fill_size=%1").arg(bytes);
    environment.insert(QStringLiteral("ASAN_OPTIONS"), options.join(QLatin1Char(':')));
    process.setProcessEnvironment(environment);
}
#else
constexpr bool kLimitAddressSpace = true;

void limitSanitizedMemory(QProcess &, qint64) {}
#endif

// How often the wait for the reader looks up and tells how far it got.
constexpr int kPollMs = 100;

QString damaged()
{
    return QStringLiteral("Il file è danneggiato o incompleto.");
}

JetReadError cannotRead(const QString &reason)
{
    return JetReadError(QStringLiteral("Impossibile leggere il file: %1.").arg(reason)).notTheFile();
}

QString key(const QString &table)
{
    return table.toLower();
}

void stop(QProcess &process)
{
    process.kill();
    process.waitForFinished(-1);
}

QString interrupted()
{
    return QStringLiteral("La lettura del file è stata interrotta prima della fine e nulla è stato importato: si può "
                          "riprovare.");
}

// The file could not be read because of how the reader ended: `why` for the
// log. Only an end from outside leaves the file's state unknown.
JetReadError readerEnded(JetReaderEnd end, const QString &why)
{
    return JetReadError(end == JetReaderEnd::Interrupted ? interrupted() : damaged(), end,
                        QStringLiteral("il programma %1 %2").arg(JetProcessReader::kProgramName, why));
}

// Whether `signal` is one a program gets for a fault of its own (what it
// read led it astray, it wrote a file it may not), rather than one sent
// from outside to end it.
bool isOwnFault(int signal)
{
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXFSZ, SIGXCPU}) {
        if (signal == fault)
            return true;
    }
    return false;
}

// How the reader ended by itself, when that was not as it should: its exit
// code or the signal that ended it. Nothing for a reader that ended well.
std::optional<JetReadError> endOf(const QProcess &process, qint64 memoryBytes)
{
    if (process.exitStatus() == QProcess::CrashExit)
        return readerEnded(isOwnFault(process.exitCode()) ? JetReaderEnd::Failed : JetReaderEnd::Interrupted,
                           QStringLiteral("è terminato con il segnale %1").arg(process.exitCode()));
    if (process.exitCode() == int(js::ReaderExit::OutOfMemory))
        return readerEnded(JetReaderEnd::MemoryLimit, QStringLiteral("ha esaurito il suo limite di memoria di %1 MB")
                                                          .arg(memoryBytes / (1024 * 1024)));
    if (process.exitCode() != int(js::ReaderExit::Done))
        return readerEnded(JetReaderEnd::Failed, QStringLiteral("è terminato con il codice %1").arg(process.exitCode()));
    return std::nullopt;
}

} // namespace

// Follows the frames of the reader's output as they arrive, and keeps the
// output in the spool.
class JetProcessReader::Receiver
{
public:
    Receiver(QTemporaryFile &spool, QHash<QString, Table> &tables)
        : m_spool(spool)
        , m_tables(tables)
    {
    }

    // False when the bytes are not a stream of frames, or follow its end.
    bool take(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return true;
        if (m_spool.write(bytes) != bytes.size())
            return false;
        m_pending += bytes;
        qsizetype at = 0;
        while (m_pending.size() - at >= js::kHeaderSize) {
            const auto kind = js::Frame(m_pending.at(at));
            const quint32 length = qFromBigEndian<quint32>(m_pending.constData() + at + 1);
            if (length > js::kMaxPayload)
                return false;
            if (m_pending.size() - at - js::kHeaderSize < qsizetype(length))
                break;
            const QByteArray payload = m_pending.mid(at + js::kHeaderSize, length);
            at += js::kHeaderSize + length;
            m_position += js::kHeaderSize + length;
            if (!handle(kind, payload))
                return false;
        }
        m_pending.remove(0, at);
        return true;
    }

    bool done() const { return m_done && m_pending.isEmpty() && !m_current; }
    QString fileError() const { return m_fileError; }
    qint64 rowsRead() const { return m_rowsRead; }

private:
    bool handle(js::Frame kind, const QByteArray &payload)
    {
        if (m_done)
            return false;
        switch (kind) {
        case js::Frame::Table: {
            if (m_current)
                return false;
            const js::TableHeader header = js::readTable(payload);
            Table &table = m_tables[key(header.name)];
            table = Table{};
            if (header.storedName.isEmpty())
                return true;
            table.state = State::Damaged; // until it is read whole
            table.columns = header.columns;
            table.firstRow = m_position;
            m_current = &table;
            return true;
        }
        case js::Frame::Row:
            if (!m_current)
                return false;
            ++m_current->rows;
            ++m_rowsRead;
            return true;
        case js::Frame::TableEnd:
            if (!m_current || js::readRowCount(payload) != m_current->rows)
                return false;
            m_current->state = State::Whole;
            m_current = nullptr;
            return true;
        case js::Frame::TableDamaged:
            m_tables[key(js::readText(payload))].state = State::Damaged;
            m_current = nullptr;
            return true;
        case js::Frame::FileError:
            m_fileError = js::readText(payload);
            return !m_fileError.isEmpty();
        case js::Frame::Done:
            m_done = true;
            return true;
        }
        return false;
    }

    QTemporaryFile &m_spool;
    QHash<QString, Table> &m_tables;
    QByteArray m_pending;
    qint64 m_position = 0;
    Table *m_current = nullptr;
    qint64 m_rowsRead = 0;
    QString m_fileError;
    bool m_done = false;
};

const QString JetProcessReader::kProgramName = QStringLiteral("AmbrivoJetReader");

// The reader lies beside the programs: in the program folder of a build, in
// the read-only folder of the programs of an installation (never in the
// folder the suite writes there).
static QString readerProgram(const QString &programFolder)
{
    const ProgramLocation location = ProgramLocation::of(QCoreApplication::applicationDirPath());
    const QString folder = location.isInstalled() ? location.moduleFolder() : programFolder;
    return QDir(folder).filePath(JetProcessReader::kProgramName);
}

JetProcessReader::JetProcessReader(const QString &programFolder, const JetReadLimits &limits)
    : m_program(readerProgram(programFolder))
    , m_limits(limits)
{
}

JetProcessReader::~JetProcessReader() = default;

void JetProcessReader::read(const QString &path, const QStringList &tables, const Waiting &waiting)
{
    m_tables.clear();
    m_spool = std::make_unique<QTemporaryFile>();
    if (!m_spool->open())
        throw cannotRead(m_spool->errorString());
    if (!QFileInfo(m_program).isExecutable())
        throw cannotRead(QStringLiteral("manca il programma %1 nella cartella del programma").arg(kProgramName));

    QProcess process;
    process.setProgram(m_program);
    process.setArguments(QStringList{QFileInfo(path).absoluteFilePath()} + tables);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const auto memory = rlim_t(m_limits.memoryBytes);
    limitSanitizedMemory(process, m_limits.memoryBytes);
    process.setChildProcessModifier([memory] {
        // Run between fork and exec: only calls that are safe there.
        if (kLimitAddressSpace) {
            const rlimit space{memory, memory};
            ::setrlimit(RLIMIT_AS, &space);
        }
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // It reads files and writes to its pipe only.
        ::setrlimit(RLIMIT_FSIZE, &none);
    });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(m_limits.quietMs))
        throw cannotRead(QStringLiteral("il programma %1 non si avvia (%2)").arg(kProgramName, process.errorString()));

    Receiver receiver(*m_spool, m_tables);
    const auto badOutput = [] {
        return readerEnded(JetReaderEnd::BadOutput, QStringLiteral("ha scritto dati che non sono i suoi"));
    };
    QElapsedTimer quiet;
    quiet.start();
    for (;;) {
        process.waitForReadyRead(kPollMs);
        const QByteArray bytes = process.readAllStandardOutput();
        if (!bytes.isEmpty())
            quiet.restart();
        if (!receiver.take(bytes)) {
            stop(process);
            throw badOutput();
        }
        if (process.state() == QProcess::NotRunning)
            break;
        if (quiet.elapsed() > m_limits.quietMs) {
            stop(process);
            // Unless it had ended by itself just before.
            if (process.exitStatus() == QProcess::NormalExit)
                break;
            throw readerEnded(JetReaderEnd::TimeLimit,
                              QStringLiteral("non ha dato dati per più di %1 ms ed è stato fermato").arg(m_limits.quietMs));
        }
        if (waiting)
            waiting(receiver.rowsRead());
    }
    if (auto ended = endOf(process, m_limits.memoryBytes))
        throw *ended;
    if (!receiver.take(process.readAllStandardOutput()))
        throw badOutput();
    if (!receiver.done())
        throw readerEnded(JetReaderEnd::Failed, QStringLiteral("è terminato prima della fine dei suoi dati"));
    if (!receiver.fileError().isEmpty())
        throw JetReadError(receiver.fileError());
    if (!m_spool->flush())
        throw cannotRead(m_spool->errorString());
}

const JetProcessReader::Table &JetProcessReader::table(const QString &name) const
{
    static const Table missing;
    const auto found = m_tables.constFind(key(name));
    return found == m_tables.cend() ? missing : *found;
}

JetProcessReader::State JetProcessReader::state(const QString &table) const
{
    return this->table(table).state;
}

QStringList JetProcessReader::columns(const QString &table) const
{
    return this->table(table).columns;
}

qint64 JetProcessReader::rowCount(const QString &table) const
{
    return this->table(table).rows;
}

void JetProcessReader::readRows(const QString &name, const RowHandler &row)
{
    const Table &table = this->table(name);
    if (table.state != State::Whole)
        throw JetReadError(damaged());
    if (!m_spool->seek(table.firstRow))
        throw cannotRead(m_spool->errorString());
    for (qint64 i = 0; i < table.rows; ++i) {
        const QByteArray header = m_spool->read(js::kHeaderSize);
        if (header.size() != js::kHeaderSize || js::Frame(header.at(0)) != js::Frame::Row)
            throw JetReadError(damaged());
        const auto length = qFromBigEndian<quint32>(header.constData() + 1);
        const QByteArray payload = m_spool->read(length);
        if (payload.size() != qsizetype(length))
            throw JetReadError(damaged());
        row(js::readRow(payload));
    }
}

} // namespace amb::settings
