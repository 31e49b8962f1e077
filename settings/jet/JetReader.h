#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace amb::settings {

// Why a Jet file could not be read, in words the user is shown. The reader
// program that runs it needs no more than Qt Core and libmdb, so this is not
// one of the suite's own errors.
class JetError : public std::runtime_error
{
public:
    explicit JetError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Reads the tables of a Jet (Access) database file, the previous edition's
// format, through libmdb. The file is opened read-only and never written.
// A damaged file can make libmdb loop for ever or fill memory: the suite
// runs this reader only in its own program, AmbrivoJetReader, which the
// import starts with a time and a memory limit (JetProcessReader).
// Letter case is ignored in table and column names, as Jet ignores it.
//
// Values come typed: Null as a null QVariant; text and memo as QString (an
// empty text is not Null); byte, integer and long integer as int; single,
// double and decimal as double; currency as double (its four decimals
// kept); date and time as a QDateTime without time zone (Qt::UTC); yes/no
// as bool; binary as QByteArray. OLE objects (pictures, documents) are not
// read: they come as Null.
//
// A file cut short is told from a whole one: its size must be whole pages,
// every page a table's map names must lie in the file, and a table must give
// every row its definition records.
class JetReader
{
public:
    // Whether a file's first bytes are those of a Jet or ACE database.
    static bool isJetHeader(const QByteArray &start);

    // Opens `path` and reads its catalog. Throws JetError when the file is
    // not a Jet database or is damaged or incomplete.
    explicit JetReader(const QString &path);
    ~JetReader();
    JetReader(const JetReader &) = delete;
    JetReader &operator=(const JetReader &) = delete;

    // 3 for Jet 3 (Access 97), 4 for Jet 4 and later.
    int jetVersion() const;
    // The user tables, in catalog order (no system tables).
    QStringList tables() const;
    // The stored name of the table `name`; empty when the file has none.
    QString tableName(const QString &name) const;
    // The columns of a table, in their order. Throws JetError when the
    // table is missing or its definition cannot be read.
    QStringList columns(const QString &table) const;

    using RowHandler = std::function<void(const QVariantList &values)>;
    // Hands every row of a table to `row`, in stored order, one value per
    // column of columns(); returns how many. Throws JetError when the table
    // is missing, a page cannot be read or rows are missing; an exception
    // thrown by `row` stops the reading and goes on to the caller.
    qint64 readRows(const QString &table, const RowHandler &row) const;
    // Reads a table whole, checking it as readRows does; its number of rows.
    qint64 countRows(const QString &table) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace amb::settings
