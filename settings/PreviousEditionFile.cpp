#include "PreviousEditionFile.h"

#include "Database.h"
#include "FileHandles.h"
#include "JetProcessReader.h"
#include "JetReader.h"
#include "Logging.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QtEndian>

namespace amb::settings {

namespace {

// The name the SQLite source is attached under.
const QString kAlias = QStringLiteral("ambiv");
const QByteArray kSqliteHeader = QByteArrayLiteral("SQLite format 3\0");
constexpr int kSqliteHeaderSize = 100;

QString notADatabase()
{
    return QStringLiteral("Il file non è un database.");
}

QString damaged()
{
    return QStringLiteral("Il file è danneggiato o incompleto.");
}

// The same, said of one table.
QString damagedTable()
{
    return QStringLiteral("i suoi dati nel file sono danneggiati o incompleti.");
}

// An SQLite file cut short lacks pages its header counts, or, where the
// header's count is not kept, ends inside a page.
bool sqliteFileIsWhole(const QByteArray &header, qint64 size)
{
    if (header.size() < kSqliteHeaderSize || size < kSqliteHeaderSize)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(header.constData());
    quint32 pageSize = qFromBigEndian<quint16>(bytes + 16);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const quint32 changeCounter = qFromBigEndian<quint32>(bytes + 24);
    const quint32 pages = qFromBigEndian<quint32>(bytes + 28);
    const quint32 validFor = qFromBigEndian<quint32>(bytes + 92);
    if (pages > 0 && validFor == changeCounter)
        return size >= qint64(pages) * pageSize;
    return size % pageSize == 0;
}

// The source opened as immutable: SQLite then reads it without locking it
// and creates nothing beside it (a database in WAL mode would otherwise get
// its -shm and -wal files written there, even when opened read-only).
QString immutableUri(const QString &path)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=ro&immutable=1"));
    return url.toString(QUrl::FullyEncoded);
}

// The file beside the source that holds changes not yet in it, or "": a
// rollback journal left by a write that did not end (a hot journal: not
// empty, its header not cleared), or a write-ahead log that is not empty.
// An immutable source is read without them, so such a source is refused.
QString pendingChanges(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal"}) {
        QFile side(path + QLatin1String(suffix));
        if (!side.exists() || side.size() == 0)
            continue;
        if (side.open(QIODevice::ReadOnly) && qstrcmp(suffix, "-journal") == 0 && side.read(1) == QByteArray(1, '\0'))
            continue;
        return QFileInfo(side).fileName();
    }
    return {};
}

// The SQLite file, attached read-only and immutable: each table is copied
// by the database itself, in one INSERT..SELECT.
class SqliteEditionFile : public PreviousEditionFile
{
public:
    SqliteEditionFile(const QString &path, const QSqlDatabase &database)
        : PreviousEditionFile(database, path)
    {
        const QString pending = pendingChanges(path);
        if (!pending.isEmpty())
            throw ImportReadError(QStringLiteral("Il file è in uso o non è stato chiuso correttamente: accanto ad esso "
                                             "c'è %1, con modifiche non ancora salvate nel file. Chiudere il "
                                             "programma che lo usa e riprovare.")
                                  .arg(pending));
        detachLeftOver();
        try {
            Sql::exec(m_database, QStringLiteral("ATTACH DATABASE ? AS %1").arg(kAlias), {immutableUri(path)});
        } catch (const DbError &error) {
            throw ImportReadError(QStringLiteral("Impossibile aprire il file: %1.").arg(error.message()), error);
        }
        m_attached = true;
        try {
            const QVariant check = Sql::value(m_database, QStringLiteral("PRAGMA %1.quick_check(1)").arg(kAlias));
            if (check.toString() != QLatin1String("ok"))
                throw ImportError(damaged());
        } catch (const DbError &error) {
            throw ImportError(damaged(), error);
        }
    }

    ~SqliteEditionFile() override
    {
        if (!m_attached)
            return;
        try {
            Sql::exec(m_database, QStringLiteral("DETACH DATABASE %1").arg(kAlias));
        } catch (const DbError &error) {
            qCWarning(lcSettings).noquote() << "The previous edition's file stays attached:" << error.where()
                                            << error.message() << error.detail();
        }
    }

    std::optional<QStringList> columns(const QString &table) override
    {
        const QString stored = storedName(table);
        if (stored.isEmpty())
            return std::nullopt;
        QStringList names;
        const auto rows =
            Sql::records(m_database, QStringLiteral("PRAGMA %1.table_info(%2)").arg(kAlias, Sql::quoted(stored)));
        for (const QSqlRecord &row : rows)
            names << row.value(QStringLiteral("name")).toString();
        return names;
    }

    qint64 count(const QString &table) override
    {
        return Sql::value(m_database, QStringLiteral("SELECT count(*) FROM %1").arg(source(table))).toLongLong();
    }

    int copy(const ImportTable &table, const QStringList &sourceColumns, const RowProgress &) override
    {
        QStringList selected;
        QStringList fitting;
        QVariantList constants;
        for (int i = 0; i < table.columns.size(); ++i) {
            const ImportColumn &column = table.columns.at(i);
            if (column.source.isEmpty()) {
                selected << QStringLiteral("?");
                constants << column.constant;
                continue;
            }
            const QString value = Sql::quoted(sourceColumns.at(i));
            selected << value;
            if (column.width > 0)
                fitting << QStringLiteral("(%1 IS NULL OR length(%1) <= %2)").arg(value).arg(column.width);
        }
        return Sql::change(m_database,
                           insertInto(table) + QStringLiteral(" SELECT ") + selected.join(QStringLiteral(", "))
                               + QStringLiteral(" FROM ") + source(table.source)
                               + (fitting.isEmpty() ? QString()
                                                    : QStringLiteral(" WHERE ") + fitting.join(QStringLiteral(" AND "))),
                           constants);
    }

private:
    void detachLeftOver()
    {
        for (const QSqlRecord &row : Sql::records(m_database, QStringLiteral("PRAGMA database_list"))) {
            if (row.value(QStringLiteral("name")).toString() == kAlias)
                Sql::exec(m_database, QStringLiteral("DETACH DATABASE %1").arg(kAlias));
        }
    }

    // The stored name of a plain table of the file (views and virtual
    // tables, which could run code of the file's own, are not read).
    QString storedName(const QString &table) const
    {
        const auto rows = Sql::records(m_database,
                                       QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'table' "
                                                      "AND name = ? COLLATE NOCASE")
                                           .arg(kAlias),
                                       {table});
        for (const QSqlRecord &row : rows) {
            if (!row.value(1).toString().trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
                return row.value(0).toString();
        }
        return {};
    }

    QString source(const QString &table) const
    {
        const QString stored = storedName(table);
        if (stored.isEmpty())
            throw ImportError(QStringLiteral("la tabella %1 non è presente nel file.").arg(table));
        return kAlias + QLatin1Char('.') + Sql::quoted(stored);
    }

    bool m_attached = false;
};

// A value read from the Jet file as SQLite stores it: a date and time as
// ISO text ("yyyy-MM-dd", with the time when it has one).
QVariant storable(const QVariant &value)
{
    if (value.typeId() != QMetaType::QDateTime)
        return value;
    const QDateTime moment = value.toDateTime();
    return moment.time() == QTime(0, 0) ? moment.date().toString(Qt::ISODate)
                                        : moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Whether a value fits a text column `width` characters wide (0: any
// width), its characters counted as SQLite's length() counts them.
bool fits(const QVariant &value, int width)
{
    if (width <= 0 || value.isNull())
        return true;
    const QString text = value.toString();
    return text.size() <= width || text.toUcs4().size() <= width;
}

// The Jet file of the previous edition: the tables the import asks for are
// read whole by the reader program first, then inserted row by row with
// bound values.
class JetEditionFile : public PreviousEditionFile
{
public:
    JetEditionFile(const QString &path, const QSqlDatabase &database, const QString &programFolder,
                   const JetReadLimits &limits)
        : PreviousEditionFile(database, path)
        , m_reader(programFolder, limits)
    {
    }

    void load(const QStringList &tables, const Waiting &waiting) override
    {
        try {
            m_reader.read(m_path, tables, waiting);
        } catch (const JetReadError &error) {
            if (!error.fileAtFault())
                throw ImportReadError(error.message(), error);
            throw ImportError(error.message(), error);
        }
    }

    void verify(const QString &table) override
    {
        if (m_reader.state(table) == JetProcessReader::State::Damaged)
            throw ImportError(damagedTable());
    }

    std::optional<QStringList> columns(const QString &table) override
    {
        verify(table);
        if (m_reader.state(table) == JetProcessReader::State::Missing)
            return std::nullopt;
        return m_reader.columns(table);
    }

    qint64 count(const QString &table) override
    {
        verify(table);
        return m_reader.rowCount(table);
    }

    int copy(const ImportTable &table, const QStringList &sourceColumns, const RowProgress &row) override
    {
        const QStringList stored = m_reader.columns(table.source);
        // Where each target column's value is in a row read (-1 for a constant).
        QList<int> positions;
        for (int i = 0; i < table.columns.size(); ++i)
            positions << (table.columns.at(i).source.isEmpty()
                              ? -1
                              : int(stored.indexOf(sourceColumns.at(i))));
        QStringList marks;
        for (int i = 0; i < table.columns.size(); ++i)
            marks << QStringLiteral("?");

        QSqlQuery insert(m_database);
        if (!insert.prepare(insertInto(table) + QStringLiteral(" VALUES (") + marks.join(QStringLiteral(", "))
                            + QLatin1Char(')')))
            throw DbError(EngineError::of(insert.lastError()));
        int added = 0;
        qint64 read = 0;
        try {
            m_reader.readRows(table.source, [&](const QVariantList &values) {
                bool fitting = true;
                for (int i = 0; i < positions.size(); ++i) {
                    if (positions.at(i) < 0) {
                        insert.bindValue(i, table.columns.at(i).constant);
                        continue;
                    }
                    const QVariant value = storable(values.value(positions.at(i)));
                    fitting = fitting && fits(value, table.columns.at(i).width);
                    insert.bindValue(i, value);
                }
                if (row)
                    row(++read);
                if (!fitting)
                    return;
                if (!insert.exec())
                    throw DbError(EngineError::of(insert.lastError()));
                added += insert.numRowsAffected();
            });
        } catch (const JetReadError &) {
            insert.finish();
            throw ImportError(damagedTable());
        } catch (...) {
            insert.finish();
            throw;
        }
        insert.finish();
        return added;
    }

private:
    JetProcessReader m_reader;
};

} // namespace

PreviousEditionFile::PreviousEditionFile(QSqlDatabase database, QString path)
    : m_database(std::move(database))
    , m_path(std::move(path))
{
}

PreviousEditionFile::~PreviousEditionFile() = default;

void PreviousEditionFile::load(const QStringList &, const Waiting &)
{
}

void PreviousEditionFile::verify(const QString &)
{
}

QString PreviousEditionFile::insertInto(const ImportTable &table)
{
    QStringList targets;
    for (const ImportColumn &column : table.columns)
        targets << Sql::identifier(column.target);
    return QStringLiteral("INSERT OR IGNORE INTO %1 (%2)")
        .arg(Sql::table(db::Data, Sql::identifier(table.target)), targets.join(QStringLiteral(", ")));
}

std::unique_ptr<PreviousEditionFile> PreviousEditionFile::open(const QString &path, const QSqlDatabase &database,
                                                               const QString &programFolder,
                                                               const JetReadLimits &limits)
{
    QFile file(path);
    files::Entry opened;
    if (!files::openRegularToRead(file, &opened)) {
        throw ImportReadError(QStringLiteral("Impossibile aprire il file: %1.")
                                  .arg(opened.state == files::Entry::State::Absent ? QStringLiteral("file non trovato")
                                                                                   : opened.reason));
    }
    const QByteArray header = file.read(kSqliteHeaderSize);
    const qint64 size = file.size();
    file.close();
    if (header.startsWith(kSqliteHeader)) {
        if (!sqliteFileIsWhole(header, size))
            throw ImportError(damaged());
        return std::make_unique<SqliteEditionFile>(path, database);
    }
    if (JetReader::isJetHeader(header))
        return std::make_unique<JetEditionFile>(path, database, programFolder, limits);
    throw ImportError(notADatabase());
}

} // namespace amb::settings
