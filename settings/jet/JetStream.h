#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace amb::settings::jetstream {

// What the reader program AmbrivoJetReader writes to its standard output:
// a stream of frames, each a kind byte, the payload's length (32 bits, big
// endian) and the payload. For each table asked for, in the order asked:
// Table (the name asked for, the stored name, empty when the file has no
// such table, and the columns), then its rows and TableEnd (how many), or
// TableDamaged where a table cannot be read whole. FileError says why the
// file cannot be read at all. Done ends a stream that was written whole.
enum class Frame : quint8 {
    Table = 'T',
    Row = 'R',
    TableEnd = 'E',
    TableDamaged = 'D',
    FileError = 'F',
    Done = 'Z',
};

// How the reader program ends: its exit codes. A reader that ends in any
// other way (a signal, another code) failed.
enum class ReaderExit : int {
    Done = 0, // its frames written, Done the last
    Usage = 1, // no file named
    OutputClosed = 2, // its standard output closed under it: the import is gone
    OutOfMemory = 3, // its memory limit refused it memory, and it could not go on
};

constexpr int kHeaderSize = 5;
// No frame is larger: a row holds at most 255 columns of up to 64 KiB of
// text each.
constexpr quint32 kMaxPayload = 64u * 1024 * 1024;

// A whole frame of `kind` with `payload`.
QByteArray frame(Frame kind, const QByteArray &payload = {});

// The payloads.
QByteArray table(const QString &name, const QString &storedName, const QStringList &columns);
QByteArray row(const QVariantList &values);
QByteArray rowCount(qint64 rows);
QByteArray text(const QString &value);

struct TableHeader
{
    QString name;
    QString storedName;
    QStringList columns;
};
TableHeader readTable(const QByteArray &payload);
// A row's values, typed as JetReader gives them (Null, text, whole
// number, number, date and time, yes/no, binary).
QVariantList readRow(const QByteArray &payload);
qint64 readRowCount(const QByteArray &payload);
QString readText(const QByteArray &payload);

} // namespace amb::settings::jetstream
