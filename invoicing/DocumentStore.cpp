/*
 * Moves one document, keyed by registration date and internal number, between the shared data
 * tables and the working copy's local tables. load and copy refill the working copy inside a
 * transaction and reread it on the way out, even after a failure. save writes the working copy's
 * header and rows back, either numbering a new document or replacing the stored one, and reports
 * the stage that failed. deleteDocument removes a stored document together with its movement. Only
 * the columns present in both the local and the data table are copied, and that list is cached per
 * table.
 */
#include "DocumentStore.h"

#include "Database.h"
#include "Dates.h"
#include "SqlLists.h"

namespace amb::invoicing {

namespace {

// A write that did not change what it had to.
class ShortWrite : public DbError
{
public:
    // Carries no text of its own; save puts the stage's message in front of what it shows.
    ShortWrite()
        : DbError(QString())
    {
    }
};

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The two texts are joined on a new line; when either is empty the other comes back alone, with no
// stray line break.
QString withDetail(const QString &message, const QString &detail)
{
    if (detail.isEmpty())
        return message;
    if (message.isEmpty())
        return detail;
    return message + QLatin1Char('\n') + detail;
}

} // namespace

DocumentKey DocumentKey::of(const QSqlRecord &record)
{
    // The date goes through the database form; a NumInt that is not a number becomes 0.
    return {Dates::fromDb(record.value(QStringLiteral("DataReg"))), record.value(QStringLiteral("NumInt")).toInt()};
}

DocumentStore::DocumentStore(IBase &base, WorkingCopy &workingCopy)
    : m_base(base)
    , m_workingCopy(workingCopy)
{
}

// A case-insensitive intersection that keeps the data table's order and spelling: local {DataReg,
// NumInt, WcRowId} and data {datareg, NumInt, Note} give {datareg, NumInt}. An empty result throws
// and is not cached, so it is queried again next time.
QStringList DocumentStore::copyColumns(const QString &table) const
{
    // The tables do not change while the program runs.
    const auto known = m_columns.constFind(table);
    if (known != m_columns.cend())
        return known.value();
    const QSqlDatabase database = m_workingCopy.database();
    const QStringList local = SqlLists::columns(database, db::Local, table);
    QStringList shared;
    for (const QString &column : SqlLists::columns(database, db::Data, table)) {
        if (std::any_of(local.cbegin(), local.cend(), [&](const QString &name) { return sameName(name, column); }))
            shared << column;
    }
    if (shared.isEmpty())
        throw DbError(QStringLiteral("Tabella %1 mancante").arg(table));
    m_columns.insert(table, shared);
    return shared;
}

int DocumentStore::copyIntoWorkingCopy(const QString &table, const DocumentKey &key, bool inRigaOrder)
{
    // The same column list names the target and the source, so the columns line up; rows are
    // inserted in Riga order. Returns the number of rows inserted.
    const QString columns = SqlLists::quoted(copyColumns(table));
    return Sql::change(m_workingCopy.database(),
                       QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE DataReg = ? AND NumInt = ?%4")
                           .arg(Sql::table(db::Local, table), columns, Sql::table(db::Data, table),
                                inRigaOrder ? QStringLiteral(" ORDER BY Riga") : QString()),
                       {Dates::toIso(key.dataReg), key.numInt});
}

namespace {
// Reads the working copy again when it goes out of scope, after the
// transaction it was made in has committed or rolled back.
struct RefreshOnExit
{
    // A reference, so the working copy must outlive the guard.
    WorkingCopy &copy;
    ~RefreshOnExit()
    {
        try {
            // Swallowing the error also keeps the destructor from throwing, which would terminate
            // the program during stack unwinding.
            copy.refresh();
        } catch (...) {
            // the failure that brought us here is the one to report
        }
    }
};
} // namespace

DocumentStore::LoadResult DocumentStore::load(const DocumentKey &key)
{
    LoadResult result;
    // The working copy shows the tables as they are, also after a failure rolled them back.
    const RefreshOnExit refresh(m_workingCopy);
    Transaction transaction(m_workingCopy.database());
    m_workingCopy.clear();
    // Both flags are false when the key matches nothing, and the working copy then stays empty.
    result.headerAdded = copyIntoWorkingCopy(profile().headerTable, key, false) > 0;
    result.rowsAdded = copyIntoWorkingCopy(profile().rowsTable, key, true) > 0;
    transaction.commit();
    return result;
}

DocumentStore::CopyResult DocumentStore::copy(const DocumentKey &key)
{
    CopyResult result = CopyResult::Copied;
    const RefreshOnExit refresh(m_workingCopy);
    Transaction transaction(m_workingCopy.database());
    m_workingCopy.clear();
    // Rows are copied only when a header was. On NoHeader or NoRows the working copy is emptied
    // again and committed empty, so copy never leaves a header without rows.
    if (copyIntoWorkingCopy(profile().headerTable, key, false) == 0)
        result = CopyResult::NoHeader;
    else if (copyIntoWorkingCopy(profile().rowsTable, key, true) == 0)
        result = CopyResult::NoRows;
    if (result != CopyResult::Copied)
        m_workingCopy.clear();
    transaction.commit();
    return result;
}

bool DocumentStore::hasMovementLink(const QSqlRecord &header)
{
    // Only a non-Null, non-blank MMidCausaleDoc counts as a link; "  " counts as none.
    const QVariant causal = header.value(QStringLiteral("MMidCausaleDoc"));
    return !causal.isNull() && !causal.toString().trimmed().isEmpty();
}

bool DocumentStore::movementExists(const QSqlRecord &header) const
{
    if (!hasMovementLink(header))
        return false;
    // The movement is found by the header's three MM columns, with the date turned from database
    // form into ISO.
    return Sql::exists(m_workingCopy.database(),
                       QStringLiteral("SELECT 1 FROM data.MovMagaTes WHERE DataReg = ? AND idCausaleDoc = ? AND NumInt = ?"),
                       {Dates::toIso(Dates::fromDb(header.value(QStringLiteral("MMDataReg")))),
                        header.value(QStringLiteral("MMidCausaleDoc")), header.value(QStringLiteral("MMNumInt"))});
}

qint32 DocumentStore::nextNumber(bool commit) const
{
    NumberRequest request;
    request.registerType = QStringLiteral("*");
    request.code = profile().numberingStem;
    request.fiscalYear = m_base.values().fiscalYearCode;
    request.typeNumber = profile().docKindCode;
    request.documentsTable = profile().numberingTable;
    request.commit = commit;
    // commit is passed through unchanged; save asks with true, inside its own transaction.
    return m_base.nextNumber(request);
}

// stage records what was under way when a DbError arrives. Only Header and Rows add their own
// message; the other stages show the error alone.
DocumentStore::SaveResult DocumentStore::save(const SaveRequest &request)
{
    const QSqlDatabase database = m_workingCopy.database();
    SaveResult result;
    SaveStage stage = SaveStage::WorkingCopy;
    qint32 number = 0;
    try {
        Transaction transaction(database);
        // The rows stored below are read from the working copy: they must be
        // the ones the editor shows.
        m_workingCopy.checkUnchanged();
        SaveContext context;
        context.header = request.header;
        context.isNew = request.isNew;
        context.rowsNumbered = m_workingCopy.rowsNumberedInTableOrder();
        // A new document draws the next number from the register. A stored one keeps its number
        // and has its stored header and rows deleted first, so the inserts below do not clash with
        // them.
        if (request.isNew) {
            stage = SaveStage::Number;
            context.number = nextNumber(true);
        } else {
            stage = SaveStage::Header;
            context.number = request.storedKey.numInt;
            deleteStored(request.storedKey);
        }
        context.header.setValue(QStringLiteral("NumInt"), context.number);
        number = context.number;

        stage = SaveStage::Movement;
        // writeMovement may be empty, in which case 0 means no movement and MMNumInt keeps the
        // request's value.
        const qint32 movement = request.writeMovement ? request.writeMovement(context) : 0;

        // The header, with the number it is stored under and the movement
        // just written. Only the archive is written: the working copy keeps
        // what it holds until the editor empties it after the save.
        stage = SaveStage::Header;
        QSqlRecord header = context.header;
        if (movement != 0)
            header.setValue(QStringLiteral("MMNumInt"), movement);
        // Values are taken from the header record by column name, so a column the record lacks
        // gives an invalid value. The insert must write exactly one row.
        const QStringList headerColumns = copyColumns(profile().headerTable);
        QVariantList headerValues;
        for (const QString &column : headerColumns)
            headerValues << header.value(column);
        const int headers = Sql::change(database,
                                        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(Sql::table(db::Data, profile().headerTable), SqlLists::quoted(headerColumns),
                                                 SqlLists::placeholders(headerColumns.size())),
                                        headerValues);
        if (headers != 1)
            throw ShortWrite();

        // The rows, under the header's key, numbered 1..n in Riga order;
        // rows numbered so in the table's order keep their numbers.
        stage = SaveStage::Rows;
        const QString localRows = Sql::table(db::Local, profile().rowsTable);
        // Counted before the insert, so the check below proves every local row was written.
        const int expected = Sql::value(database, QStringLiteral("SELECT count(*) FROM %1").arg(localRows)).toInt();
        const bool numbered = context.rowsNumbered;
        const QStringList rowColumns = copyColumns(profile().rowsTable);
        QStringList selected;
        QVariantList values;
        // DataReg and NumInt are bound from the header, so every row gets the header's key
        // whatever the local rows held. Riga is kept when the rows are already numbered in table
        // order. Otherwise it is renumbered by Riga with rowid breaking ties: Riga 5, 2, 9 become
        // 2, 1, 3.
        for (const QString &column : rowColumns) {
            if (sameName(column, QStringLiteral("DataReg"))) {
                selected << QStringLiteral("?");
                values << header.value(QStringLiteral("DataReg"));
            } else if (sameName(column, QStringLiteral("NumInt"))) {
                selected << QStringLiteral("?");
                values << context.number;
            } else if (sameName(column, QStringLiteral("Riga"))) {
                selected << (numbered ? Sql::identifier(column) : QStringLiteral("row_number() OVER (ORDER BY Riga, rowid)"));
            } else {
                selected << Sql::identifier(column);
            }
        }
        const int rows = Sql::change(database,
                                     QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4%5")
                                         .arg(Sql::table(db::Data, profile().rowsTable), SqlLists::quoted(rowColumns),
                                              selected.join(QStringLiteral(", ")), localRows,
                                              numbered ? QStringLiteral(" ORDER BY rowid") : QString()),
                                     values);
        if (rows != expected)
            throw ShortWrite();

        transaction.commit();
        result.ok = true;
        result.number = context.number;
        result.movementNumber = movement;
    } catch (const DbError &error) {
        result.ok = false;
        result.failedAt = stage;
        QString message;
        switch (stage) {
        case SaveStage::Header:
            message = QStringLiteral("Errore in Scrittura Dati (Testata)");
            break;
        case SaveStage::Rows:
            message = QStringLiteral("Errore in Scrittura Dati (Righe)");
            break;
        default:
            break;
        }
        // A new document whose number is already stored: the register is
        // behind, and the message says which number to correct it past.
        const bool registerBehind = stage == SaveStage::Header && request.isNew && error.engine().isDuplicateKey()
                                    && error.engine().constraintTable().compare(profile().headerTable, Qt::CaseInsensitive) == 0;
        result.message = withDetail(message, registerBehind
                                                 ? DatabaseErrors::registerBehind(profile().headerTable, number)
                                                 : error.shown());
    }
    return result;
}

void DocumentStore::deleteStored(const DocumentKey &key)
{
    const QSqlDatabase database = m_workingCopy.database();
    const QVariantList values{Dates::toIso(key.dataReg), key.numInt};
    Transaction transaction(database);
    // The header, then the rows, each with the same bound date and number.
    for (const QString &table : {profile().headerTable, profile().rowsTable}) {
        Sql::exec(database,
                  QStringLiteral("DELETE FROM %1 WHERE DataReg = ? AND NumInt = ?").arg(Sql::table(db::Data, table)),
                  values);
    }
    transaction.commit();
}

void DocumentStore::deleteDocument(const DocumentKey &key, const std::function<void()> &deleteMovement)
{
    Transaction transaction(m_workingCopy.database());
    // The movement is deleted first, under the same transaction as the document's own deletion.
    if (deleteMovement)
        deleteMovement();
    deleteStored(key);
    transaction.commit();
}

} // namespace amb::invoicing
