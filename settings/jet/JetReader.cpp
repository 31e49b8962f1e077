/*
 * Reads Jet tables through libmdb and checks at each step that the file is whole. The constructor
 * checks the signature and that the size is a whole number of pages. It then opens the file with
 * libmdb and reads the catalog table MSysObjects in full before trusting its list of tables.
 * Private keeps the libmdb handle and the page count. definition() loads a table and rejects any
 * page outside the file. scan() walks the data pages, converts each live row through value() and
 * compares the rows found with the count the definition records.
 */
#include "JetReader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <mdbtools.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace amb::settings {

namespace {

// Byte offsets in the file's first page: the 16-byte signature, and the byte that picks the page
// size in the constructor.
constexpr int kSignatureOffset = 4;
constexpr int kVersionOffset = 0x14;
// The page of the table definition of the catalog, MSysObjects.
constexpr unsigned long kCatalogPage = 2;
// Row offsets on a data page: the flags of a deleted row and the offset bits.
constexpr int kDeletedRow = 0x4000;
// Keeps only the row's offset within the page, without the flag bits.
constexpr int kOffsetMask = 0x1fff;
// Room for a memo's text as libmdb converts it: 65,535 characters of up to
// three bytes each.
constexpr size_t kMemoBytes = 65535 * 3 + 16;

// The single message for every kind of damage or truncation.
QString damaged()
{
    return QStringLiteral("Il file è danneggiato o incompleto.");
}

// The first days of a Jet date count from 30 December 1899; the fraction is
// the time of day, taken positive for the days before.
QDateTime jetDateTime(double value)
{
    // Example: -1.25 gives days -1 and seconds round(0.25 × 86400) = 21600, so 29 December 1899 at
    // 06:00.
    const double days = std::trunc(value);
    qint64 seconds = std::llround(std::fabs(value - days) * 86400.0);
    QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    // Rounding can reach a whole day (a fraction of 0.999999999 rounds to 86400 s), which becomes
    // midnight of the next day.
    if (seconds >= 86400) {
        date = date.addDays(1);
        seconds -= 86400;
    }
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)), Qt::UTC);
}

template <typename T>
T readLittleEndian(const unsigned char *page, int start)
{
    // Jet stores numbers little-endian; qFromLittleEndian also reads from an unaligned position in
    // the page.
    return qFromLittleEndian<T>(page + start);
}

QString utf8(const char *text)
{
    QString value = QString::fromUtf8(text);
    // Text that is there but empty is not Null.
    return value.isNull() ? QStringLiteral("") : value;
}

// Owns one MdbTableDef and frees it with mdb_free_tabledef. It cannot be copied, so the definition
// is freed once, even when a JetError is thrown after it was read.
struct TableDef
{
    MdbTableDef *table = nullptr;
    explicit TableDef(MdbTableDef *definition)
        : table(definition)
    {
    }
    ~TableDef() { mdb_free_tabledef(table); }
    TableDef(const TableDef &) = delete;
    TableDef &operator=(const TableDef &) = delete;
};

} // namespace

// pages is the file's size in pages, set by the constructor; definition() rejects any page number
// at or beyond it.
struct JetReader::Private
{
    MdbHandle *mdb = nullptr;
    qint64 pages = 0;

    ~Private()
    {
        // Null when the constructor threw before mdb_open succeeded.
        if (mdb)
            mdb_close(mdb);
    }

    // A linear, case-insensitive search over the user tables in the catalog; null when the catalog
    // has not been read or no table matches.
    MdbCatalogEntry *entry(const QString &name) const
    {
        if (!mdb->catalog)
            return nullptr;
        for (guint i = 0; i < mdb->catalog->len; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry)
                && QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
                return entry;
        }
        return nullptr;
    }

    // The definition and the columns of a table, its pages checked to lie
    // in the file.
    std::unique_ptr<TableDef> definition(MdbCatalogEntry *entry) const
    {
        auto table = std::make_unique<TableDef>(mdb_read_table(entry));
        // A table libmdb cannot read, or whose columns it cannot read, counts as damage.
        if (!table->table || !mdb_read_columns(table->table))
            throw JetError(damaged());
        MdbTableDef *def = table->table;
        // mdb_map_find_next gives the next page in the table's usage map after `page`, and a value
        // of 0 or below ends the loop. Example: in a 100-page file the pages are 0 to 99, so a map
        // that names page 100 throws.
        for (gint32 page = 0; (page = mdb_map_find_next(mdb, def->usage_map, guint(def->map_sz), guint32(page))) > 0;) {
            if (page >= pages)
                throw JetError(damaged());
        }
        return table;
    }

    std::unique_ptr<TableDef> definition(const QString &name) const
    {
        MdbCatalogEntry *found = entry(name);
        // A missing table has its own message, not the one for damage.
        if (!found)
            throw JetError(QStringLiteral("La tabella %1 non è presente nel file.").arg(name));
        return definition(found);
    }

    QVariant value(const MdbColumn *column, const MdbField &field) const
    {
        // Fields point into the page that scan() last loaded into pg_buf, so value() is valid only
        // for the current page.
        const unsigned char *page = mdb->pg_buf;
        // A yes/no value lives in the null bit: not null means yes, so it never comes back as
        // Null.
        if (column->col_type == MDB_BOOL)
            return QVariant(!field.is_null);
        if (field.is_null)
            return QVariant();
        const int start = field.start;
        switch (column->col_type) {
        case MDB_BYTE:
            return int(page[start]);
        case MDB_INT:
            return int(readLittleEndian<qint16>(page, start));
        case MDB_LONGINT:
        case MDB_COMPLEX:
            return int(readLittleEndian<qint32>(page, start));
        case MDB_MONEY:
            // Currency is stored in ten-thousandths: a raw value of 25000 gives 2.5.
            return double(readLittleEndian<qint64>(page, start)) / 10000.0;
        case MDB_FLOAT:
            return double(readLittleEndian<float>(page, start));
        case MDB_DOUBLE:
            return readLittleEndian<double>(page, start);
        case MDB_DATETIME:
            return jetDateTime(readLittleEndian<double>(page, start));
        case MDB_TEXT: {
            if (field.siz <= 0)
                return QStringLiteral("");
            // Up to three bytes per source byte, plus slack, as with kMemoBytes.
            std::vector<char> text(size_t(field.siz) * 3 + 16);
            mdb_unicode2ascii(mdb, reinterpret_cast<const char *>(page) + start, size_t(field.siz), text.data(),
                              text.size());
            return utf8(text.data());
        }
        case MDB_MEMO: {
            // libmdb allocates the text; it is copied into a QString before g_free releases it.
            char *text = mdb_col_to_string(mdb, mdb->pg_buf, start, MDB_MEMO, field.siz);
            const QString memo = utf8(text);
            g_free(text);
            return memo;
        }
        case MDB_NUMERIC: {
            char *text = mdb_numeric_to_string(mdb, start, column->col_scale, column->col_prec);
            // Text that does not parse as a number gives 0.
            const double number = QByteArray(text).toDouble();
            g_free(text);
            return number;
        }
        case MDB_REPID: {
            char *text = mdb_col_to_string(mdb, mdb->pg_buf, start, MDB_REPID, field.siz);
            const QString id = utf8(text);
            g_free(text);
            return id;
        }
        case MDB_BINARY:
            return QByteArray(reinterpret_cast<const char *>(page) + start, field.siz);
        default:
            // Other types, OLE objects among them, come back as Null.
            return QVariant();
        }
    }

    // Every row of a table, in stored order; the rows found must not fall
    // short of those the definition records.
    qint64 scan(MdbTableDef *table, const RowHandler &row) const
    {
        const int columnCount = int(table->num_cols);
        // At least one element, so data() points to valid memory even for a table with no columns.
        std::vector<MdbField> fields(size_t(qMax(columnCount, 1)));
        QVariantList values;
        qint64 found = 0;
        mdb_rewind_table(table);
        while (mdb_read_next_dpg(table)) {
            // The number of row slots, read from the data page's header.
            const int rows = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
            for (int slot = 0; slot < rows; ++slot) {
                int start = 0;
                size_t size = 0;
                // Slots that libmdb cannot locate, that are empty or that are flagged deleted are
                // skipped and not counted.
                if (mdb_find_row(mdb, slot, &start, &size) != 0 || size == 0 || (start & kDeletedRow))
                    continue;
                // Only the offset bits are passed; a negative result means the row could not be
                // split into fields.
                const int cracked = mdb_crack_row(table, start & kOffsetMask, size, fields.data());
                if (cracked < 0)
                    throw JetError(damaged());
                // Counted before the handler check, so countRows() checks completeness just as
                // readRows() does.
                ++found;
                if (!row)
                    continue;
                values.clear();
                values.reserve(columnCount);
                // Every column starts as Null, so a column that no cracked field names stays Null,
                // and a field with an out-of-range column number is dropped.
                for (int i = 0; i < columnCount; ++i)
                    values.append(QVariant());
                for (int i = 0; i < columnCount; ++i) {
                    const int index = fields[size_t(i)].colnum;
                    if (index < 0 || index >= columnCount)
                        continue;
                    const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, guint(index)));
                    values[index] = value(column, fields[size_t(i)]);
                }
                // An exception from the handler leaves scan() at once; the caller's TableDef still
                // frees the definition.
                row(values);
            }
        }
        // Fewer rows than the definition records means damage; more are accepted.
        if (found < qint64(table->num_rows))
            throw JetError(damaged());
        return found;
    }
};

bool JetReader::isJetHeader(const QByteArray &start)
{
    // The 16 bytes at offset 4, NUL included, must spell one of the two signatures.
    const QByteArray signature = start.mid(kSignatureOffset, 16);
    return signature == QByteArrayLiteral("Standard Jet DB\0") || signature == QByteArrayLiteral("Standard ACE DB\0");
}

JetReader::JetReader(const QString &path)
    : d(std::make_unique<Private>())
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw JetError(QStringLiteral("Impossibile aprire il file: %1.").arg(file.errorString()));
    // Only the bytes up to the page-size byte are needed; the file is closed before libmdb opens
    // it on its own.
    const QByteArray start = file.read(kVersionOffset + 1);
    const qint64 size = file.size();
    file.close();
    if (!isJetHeader(start))
        throw JetError(QStringLiteral("Il file non è un database."));
    // A zero at offset 0x14 means 2048-byte pages, anything else 4096. Example: 409600 bytes at
    // 4096 gives 100 pages; 409601 bytes is damaged, and so is any file of 2 pages or fewer, which
    // cannot hold catalog page 2.
    const qint64 pageSize = start.size() > kVersionOffset && start.at(kVersionOffset) == 0 ? 2048 : 4096;
    // A Jet file is made of whole pages, the catalog's definition among the first.
    if (size % pageSize != 0 || size / pageSize <= qint64(kCatalogPage))
        throw JetError(damaged());
    d->pages = size / pageSize;

    d->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!d->mdb)
        throw JetError(QStringLiteral("Il file non è un database."));
    mdb_set_bind_size(d->mdb, kMemoBytes);
    // libmdb's own page size must match the one the header gave.
    if (d->mdb->fmt->pg_size != pageSize)
        throw JetError(damaged());

    // The catalog must read whole before its list of tables is believed.
    MdbCatalogEntry catalog;
    // A catalog entry built by hand for MSysObjects at page 2, so that its pages are checked and
    // its rows counted before mdb_read_catalog relies on it.
    std::memset(&catalog, 0, sizeof catalog);
    catalog.mdb = d->mdb;
    std::strcpy(catalog.object_name, "MSysObjects");
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = kCatalogPage;
    d->scan(d->definition(&catalog)->table, {});
    if (!mdb_read_catalog(d->mdb, MDB_TABLE))
        throw JetError(damaged());
}

JetReader::~JetReader() = default;

int JetReader::jetVersion() const
{
    // Every version other than Jet 3 reports 4.
    return d->mdb->f->jet_version == MDB_VER_JET3 ? 3 : 4;
}

QStringList JetReader::tables() const
{
    QStringList names;
    for (guint i = 0; i < d->mdb->catalog->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(d->mdb->catalog, i));
        // The same filter that entry() uses, so every name listed here can be looked up again.
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            names << QString::fromUtf8(entry->object_name);
    }
    return names;
}

QString JetReader::tableName(const QString &name) const
{
    const MdbCatalogEntry *entry = d->entry(name);
    return entry ? QString::fromUtf8(entry->object_name) : QString();
}

QStringList JetReader::columns(const QString &table) const
{
    const auto definition = d->definition(table);
    QStringList names;
    for (guint i = 0; i < definition->table->num_cols; ++i)
        names << QString::fromUtf8(static_cast<const MdbColumn *>(g_ptr_array_index(definition->table->columns, i))->name);
    return names;
}

qint64 JetReader::readRows(const QString &table, const RowHandler &row) const
{
    const auto definition = d->definition(table);
    // A null handler becomes a no-op so that every row is still converted; countRows() passes an
    // empty handler and skips conversion.
    return d->scan(definition->table, row ? row : RowHandler([](const QVariantList &) {}));
}

qint64 JetReader::countRows(const QString &table) const
{
    const auto definition = d->definition(table);
    return d->scan(definition->table, {});
}

} // namespace amb::settings
