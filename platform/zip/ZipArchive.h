#pragma once

#include "Error.h"

#include <QList>
#include <QString>
#include <functional>

typedef struct zip zip_t;

namespace amb::zip {

// A failure of the zip library or of a file it reads or writes.
class ZipError : public Error
{
public:
    using Error::Error;
    // `systemCode`: the system's error number behind the failure.
    ZipError(const QString &message, int systemCode, std::source_location where = std::source_location::current());

    // The system's error number behind the failure (errno); 0 when none.
    int systemCode() const { return m_systemCode; }
    // Whether a file could not be read or written for lack of permission.
    bool permissionDenied() const;

private:
    int m_systemCode = 0;
};

// The caller stopped the operation through its progress callback.
class ZipCancelled : public ZipError
{
public:
    ZipCancelled();
};

// Done and total bytes; answering false stops the operation.
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct ZipInput
{
    QString entryName; // the name inside the archive
    QString filePath;  // the file packed under it
};

// Packs files into a new zip archive.
class ZipWriter
{
public:
    // Writes a new archive at `zipPath`, which must not exist yet, holding
    // the inputs in their order, compressed with deflate at `level` (0-9).
    // Throws ZipError (ZipCancelled when `progress` stopped it); no archive
    // is left behind then.
    static void write(const QString &zipPath, const QList<ZipInput> &inputs, int level, const Progress &progress = {});
};

struct ZipEntry
{
    qint64 index = -1;
    QString name;     // as stored, UTF-8 or guessed
    QByteArray rawName;
    qint64 size = 0;  // uncompressed
    quint32 crc = 0;
    bool encrypted = false;
};

// Reads an existing zip archive.
class ZipReader
{
public:
    // Opens and checks the archive's directory against its entries; throws
    // ZipError for a file that is not a zip archive, is truncated or is
    // inconsistent.
    explicit ZipReader(const QString &zipPath);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    const QList<ZipEntry> &entries() const { return m_entries; }
    qint64 totalSize() const;

    // Writes the entry's content into `targetPath` (created or truncated),
    // checking its length and its checksum. `done` offsets the bytes handed
    // to `progress`, so several entries report one running total.
    void extract(const ZipEntry &entry, const QString &targetPath, const Progress &progress = {}, qint64 done = 0,
                 qint64 total = 0);
    // Reads every entry to its end, so that its checksum is checked.
    void verify();

private:
    template<typename Sink>
    void read(const ZipEntry &entry, Sink &&sink);

    QString m_path;
    zip_t *m_zip = nullptr;
    QList<ZipEntry> m_entries;
};

} // namespace amb::zip
