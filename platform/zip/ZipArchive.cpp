/*
 * Wraps libzip for writing and reading archives and turns its failures into ZipError, with Italian
 * text and the system's error number where libzip kept one. ZipWriter::write opens a new archive,
 * queues every input as a file source and lets zip_close do the packing, while the WriteState
 * callbacks relay progress and cancellation. A failure after opening discards the archive, and a
 * failed close also removes the path. ZipReader lists the entries when it opens. extract and
 * verify both go through read, which streams an entry in 64 KiB blocks and checks its length.
 */
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace amb::zip {

namespace {

// The library's error in Italian where the user may meet it, in the
// library's own words otherwise.
QString errorText(zip_error_t *error)
{
    static const QHash<int, QString> texts = {
        {ZIP_ER_NOZIP, QStringLiteral("non è un archivio zip")},
        {ZIP_ER_NOENT, QStringLiteral("file non trovato")},
        {ZIP_ER_EXISTS, QStringLiteral("il file esiste già")},
        {ZIP_ER_OPEN, QStringLiteral("impossibile aprire il file")},
        {ZIP_ER_READ, QStringLiteral("errore di lettura")},
        {ZIP_ER_WRITE, QStringLiteral("errore di scrittura")},
        {ZIP_ER_TMPOPEN, QStringLiteral("impossibile creare il file temporaneo")},
        {ZIP_ER_RENAME, QStringLiteral("impossibile rinominare il file temporaneo")},
        {ZIP_ER_CRC, QStringLiteral("errore di CRC: il contenuto è danneggiato")},
        {ZIP_ER_INCONS, QStringLiteral("archivio zip incoerente o troncato")},
        {ZIP_ER_EOF, QStringLiteral("fine del file inattesa: archivio troncato")},
        {ZIP_ER_COMPNOTSUPP, QStringLiteral("metodo di compressione non supportato")},
        {ZIP_ER_ENCRNOTSUPP, QStringLiteral("cifratura non supportata")},
        {ZIP_ER_NOPASSWD, QStringLiteral("voce cifrata")},
        {ZIP_ER_WRONGPASSWD, QStringLiteral("voce cifrata")},
        {ZIP_ER_ZLIB, QStringLiteral("dati compressi danneggiati")},
        {ZIP_ER_MEMORY, QStringLiteral("memoria insufficiente")},
        {ZIP_ER_CANCELLED, QStringLiteral("operazione interrotta")},
    };
    // Codes missing from the table fall back to libzip's own message. A listed system error also
    // gets the system's reason in parentheses; a system code of zero adds nothing.
    const auto found = texts.constFind(zip_error_code_zip(error));
    if (found == texts.cend())
        return QString::fromLocal8Bit(zip_error_strerror(error));
    QString text = found.value();
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(zip_error_code_system(error))));
    return text;
}

// The system's error number that the library kept with `code` (the errno
// of the failed step); 0 when the failure is not the system's.
int systemCodeOf(int code)
{
    zip_error_t error;
    // For system-type codes, zip_error_init_with_code takes the system part from the current
    // errno. This must therefore run right after the failing call, before anything else can change
    // errno.
    zip_error_init_with_code(&error, code);
    const int system = zip_error_system_type(&error) == ZIP_ET_SYS ? zip_error_code_system(&error) : 0;
    zip_error_fini(&error);
    return system;
}

int systemCodeOf(zip_error_t *error)
{
    return zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
}

QString errorText(int code)
{
    zip_error_t error;
    // The string from zip_error_strerror lives in the struct until zip_error_fini, so it is copied
    // into a QString first.
    zip_error_init_with_code(&error, code);
    const QString text = errorText(&error);
    zip_error_fini(&error);
    return text;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What the library's callbacks during zip_close share with the writer.
struct WriteState
{
    const Progress *progress = nullptr;
    // The sum of the input file sizes, used to turn libzip's fraction into bytes.
    qint64 total = 0;
    bool cancelled = false;
};

void onWriteProgress(zip_t *, double fraction, void *state)
{
    auto *write = static_cast<WriteState *>(state);
    if (write->cancelled || !*write->progress)
        return;
    // Example: a fraction of 0.25 with a total of 4,000,000 reports 1,000,000. Once progress
    // answers false, it is not called again, and onWriteCancel tells libzip to stop.
    if (!(*write->progress)(qint64(fraction * double(write->total)), write->total))
        write->cancelled = true;
}

int onWriteCancel(zip_t *, void *state)
{
    // A nonzero return makes libzip abandon zip_close, which is why the close failure is then
    // checked for ZIP_ER_CANCELLED.
    return static_cast<WriteState *>(state)->cancelled ? 1 : 0;
}

} // namespace

ZipError::ZipError(const QString &message, int systemCode, std::source_location where)
    : Error(message, where)
    , m_systemCode(systemCode)
{
}

bool ZipError::permissionDenied() const
{
    return m_systemCode == EACCES || m_systemCode == EPERM;
}

ZipCancelled::ZipCancelled()
    : ZipError(QStringLiteral("Operazione interrotta"))
{
}

void ZipWriter::write(const QString &zipPath, const QList<ZipInput> &inputs, int level, const Progress &progress)
{
    int code = 0;
    // ZIP_EXCL makes the open fail when the path already exists, so an existing file is never
    // overwritten.
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        const int system = systemCodeOf(code);
        throw ZipError(QStringLiteral("%1: %2").arg(shown(zipPath), errorText(code)), system);
    }
    // zip_discard closes without writing, and nulling the pointer makes a second call do nothing.
    auto discard = [&archive] {
        if (archive)
            zip_discard(archive);
        archive = nullptr;
    };

    WriteState state;
    state.progress = &progress;
    for (const ZipInput &input : inputs) {
        const QFileInfo file(input.filePath);
        if (!file.isFile() || !file.isReadable()) {
            discard();
            throw ZipError(QStringLiteral("%1: file non leggibile").arg(shown(input.filePath)));
        }
        // The sizes give progress its total; the bytes themselves are read and compressed only in
        // zip_close.
        state.total += file.size();
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(input.filePath).constData(), 0, -1);
        if (!source) {
            const QString text = errorText(zip_get_error(archive));
            discard();
            throw ZipError(QStringLiteral("%1: %2").arg(shown(input.filePath), text));
        }
        const zip_int64_t index = zip_file_add(archive, input.entryName.toUtf8().constData(), source,
                                               ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that zip_file_add refused still belongs to the caller and must be freed
            // here; once it is added, the archive owns it.
            zip_source_free(source);
            const QString text = errorText(zip_get_error(archive));
            discard();
            throw ZipError(QStringLiteral("%1: %2").arg(input.entryName, text));
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level)) != 0) {
            const QString text = errorText(zip_get_error(archive));
            discard();
            throw ZipError(text);
        }
    }
    // The callbacks are registered only after every input is added, because they fire during
    // zip_close; progress is reported when the fraction changes by at least 0.001.
    zip_register_progress_callback_with_state(archive, 0.001, onWriteProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(archive, onWriteCancel, nullptr, &state);
    // The library writes a temporary file beside the archive and gives it
    // the archive's name only once everything is written.
    if (zip_close(archive) != 0) {
        // The error details are read before discard, which frees the archive and its error with
        // it.
        const bool cancelled = state.cancelled || zip_error_code_zip(zip_get_error(archive)) == ZIP_ER_CANCELLED;
        const QString text = errorText(zip_get_error(archive));
        const int system = systemCodeOf(zip_get_error(archive));
        discard();
        // Removes whatever is at the path, so a failed close leaves no archive behind.
        QFile::remove(zipPath);
        if (cancelled)
            throw ZipCancelled();
        throw ZipError(QStringLiteral("%1: %2").arg(shown(zipPath), text), system);
    }
    if (progress)
        progress(state.total, state.total);
}

ZipReader::ZipReader(const QString &zipPath)
    : m_path(zipPath)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        const int system = systemCodeOf(code);
        throw ZipError(QStringLiteral("%1: %2").arg(shown(zipPath), errorText(code)), system);
    }
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The raw name bytes come from stat. On failure the archive is discarded and m_zip is
        // nulled here, because a throwing constructor never runs the destructor.
        if (zip_stat_index(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &stat) != 0) {
            const QString text = errorText(zip_get_error(m_zip));
            zip_discard(m_zip);
            m_zip = nullptr;
            throw ZipError(QStringLiteral("%1: %2").arg(shown(zipPath), text));
        }
        ZipEntry entry;
        entry.index = i;
        entry.rawName = QByteArray(stat.name ? stat.name : "");
        const char *guessed = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        entry.name = QString::fromUtf8(guessed ? guessed : "");
        // Fields that libzip does not mark valid default to 0 or false, so totalSize counts such
        // entries as empty.
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
        entry.crc = (stat.valid & ZIP_STAT_CRC) ? stat.crc : 0;
        entry.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
        m_entries << entry;
    }
}

ZipReader::~ZipReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

qint64 ZipReader::totalSize() const
{
    qint64 total = 0;
    for (const ZipEntry &entry : m_entries)
        total += entry.size;
    return total;
}

template<typename Sink>
void ZipReader::read(const ZipEntry &entry, Sink &&sink)
{
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(entry.index), 0);
    if (!file)
        throw ZipError(QStringLiteral("%1: %2").arg(entry.name, errorText(zip_get_error(m_zip))));
    // zip_fclose runs on every exit, including a throw from the sink or from the checks below.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> guard(file, zip_fclose);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 read = 0;
    for (;;) {
        // The library checks the entry's checksum when it reaches its end.
        const zip_int64_t got = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0)
            throw ZipError(QStringLiteral("%1: %2").arg(entry.name, errorText(zip_file_get_error(file))));
        if (got == 0)
            break;
        read += got;
        // Checked block by block, so more data than the directory states is refused before the
        // excess reaches the sink; a shortfall is caught after the loop.
        if (read > entry.size)
            throw ZipError(QStringLiteral("%1: %2").arg(entry.name, errorText(ZIP_ER_INCONS)));
        sink(buffer.constData(), got, read);
    }
    if (read != entry.size)
        throw ZipError(QStringLiteral("%1: %2").arg(entry.name, errorText(ZIP_ER_INCONS)));
}

void ZipReader::extract(const ZipEntry &entry, const QString &targetPath, const Progress &progress, qint64 done,
                        qint64 total)
{
    // Unbuffered: a write that fails (a full disk) says so at once, with the
    // system's reason still in errno.
    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        // errno is copied before the message is built, before any further call can change it.
        const int system = errno;
        throw ZipError(QStringLiteral("%1: %2").arg(shown(targetPath), target.errorString()), system);
    }
    // A total of zero or less falls back to this entry's size. Example: done 1000 with 500 bytes
    // read reports 1500 of overall.
    const qint64 overall = total > 0 ? total : entry.size;
    read(entry, [&](const char *data, qint64 length, qint64 read) {
        if (target.write(data, length) != length) {
            const int system = errno;
            throw ZipError(QStringLiteral("%1: %2").arg(shown(targetPath), target.errorString()), system);
        }
        if (progress && !progress(done + read, overall))
            throw ZipCancelled();
    });
}

void ZipReader::verify()
{
    // Reads the entries in directory order, writes nothing, and throws at the first entry that
    // fails.
    for (const ZipEntry &entry : std::as_const(m_entries))
        read(entry, [](const char *, qint64, qint64) {});
}

} // namespace amb::zip
