/*
 * Encodes and decodes the frames and payloads that go between the reader program and the import. A
 * frame is a kind byte, then the payload length as 32 bits big-endian, then the payload. Each
 * payload is a QDataStream written and read at the same fixed version, and every writer has a
 * reader that takes it apart: table/readTable, row/readRow, rowCount/readRowCount and
 * text/readText. Row values carry a tag byte, so readRow gives back the same types that JetReader
 * produced.
 */
#include "JetStream.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QtEndian>

#include <functional>

namespace amb::settings::jetstream {

namespace {

// How each value of a row is tagged.
enum class Value : quint8 { Null, Text, Whole, Number, DateTime, YesNo, Binary };

// Fixed on both sides, so that the reader program and the import agree whatever Qt's default
// stream version is.
constexpr QDataStream::Version kVersion = QDataStream::Qt_6_0;

QByteArray written(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(kVersion);
    write(stream);
    return bytes;
}

// A payload to read, in the version it was written in.
struct Reading : QDataStream
{
    explicit Reading(const QByteArray &payload)
        : QDataStream(payload)
    {
        setVersion(kVersion);
    }
};

} // namespace

QByteArray frame(Frame kind, const QByteArray &payload)
{
    // Example: a 10-byte Row payload becomes 'R', 00 00 00 0A, then the 10 bytes.
    QByteArray bytes(kHeaderSize, Qt::Uninitialized);
    bytes[0] = char(kind);
    qToBigEndian<quint32>(quint32(payload.size()), bytes.data() + 1);
    return bytes + payload;
}

QByteArray table(const QString &name, const QString &storedName, const QStringList &columns)
{
    return written([&](QDataStream &stream) { stream << name << storedName << columns; });
}

// A count, then for each value a tag and, unless the value is Null, its data in the matching type.
QByteArray row(const QVariantList &values)
{
    return written([&](QDataStream &stream) {
        stream << quint32(values.size());
        for (const QVariant &value : values) {
            // A yes/no value is never written as Null, even when its QVariant reports null.
            if (value.isNull() && value.typeId() != QMetaType::Bool) {
                stream << quint8(Value::Null);
                continue;
            }
            switch (value.typeId()) {
            case QMetaType::QString:
                stream << quint8(Value::Text) << value.toString();
                break;
            case QMetaType::Int:
                stream << quint8(Value::Whole) << qint32(value.toInt());
                break;
            case QMetaType::Double:
                stream << quint8(Value::Number) << value.toDouble();
                break;
            case QMetaType::QDateTime:
                // Milliseconds since the epoch; readRow rebuilds them as UTC, as JetReader gives
                // them.
                stream << quint8(Value::DateTime) << value.toDateTime().toMSecsSinceEpoch();
                break;
            case QMetaType::Bool:
                stream << quint8(Value::YesNo) << value.toBool();
                break;
            case QMetaType::QByteArray:
                stream << quint8(Value::Binary) << value.toByteArray();
                break;
            // A type that has no tag is written as Null.
            default:
                stream << quint8(Value::Null);
            }
        }
    });
}

QByteArray rowCount(qint64 rows)
{
    return written([&](QDataStream &stream) { stream << rows; });
}

QByteArray text(const QString &value)
{
    return written([&](QDataStream &stream) { stream << value; });
}

TableHeader readTable(const QByteArray &payload)
{
    TableHeader header;
    Reading stream(payload);
    stream >> header.name >> header.storedName >> header.columns;
    return header;
}

QVariantList readRow(const QByteArray &payload)
{
    Reading stream(payload);
    quint32 count = 0;
    stream >> count;
    QVariantList values;
    // The reservation is capped at 255 so that a corrupt count cannot reserve huge memory; the
    // list still grows past 255 if more values follow.
    values.reserve(int(qMin<quint32>(count, 255)));
    // Reading stops at the first stream error, so a payload cut short gives fewer values than its
    // count.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        quint8 tag = 0;
        stream >> tag;
        switch (Value(tag)) {
        case Value::Text: {
            QString text;
            stream >> text;
            // An empty text stays empty rather than null, as JetReader gives it.
            values << (text.isNull() ? QStringLiteral("") : text);
            break;
        }
        case Value::Whole: {
            qint32 number = 0;
            stream >> number;
            values << int(number);
            break;
        }
        case Value::Number: {
            double number = 0;
            stream >> number;
            values << number;
            break;
        }
        case Value::DateTime: {
            qint64 msecs = 0;
            stream >> msecs;
            values << QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
            break;
        }
        case Value::YesNo: {
            bool yes = false;
            stream >> yes;
            values << yes;
            break;
        }
        case Value::Binary: {
            QByteArray bytes;
            stream >> bytes;
            values << bytes;
            break;
        }
        default:
            // An unknown tag, or a Null, becomes a null QVariant.
            values << QVariant();
        }
    }
    return values;
}

qint64 readRowCount(const QByteArray &payload)
{
    qint64 rows = 0;
    // A payload too short for the count leaves rows at 0.
    Reading stream(payload);
    stream >> rows;
    return rows;
}

QString readText(const QByteArray &payload)
{
    QString value;
    Reading stream(payload);
    stream >> value;
    return value;
}

} // namespace amb::settings::jetstream
