// Importing 100,000 customers of a previous edition, each measure against
// the bare limit of the same work in the same run, the two sides in turn and
// checked to write the same rows:
//   import         from the Jet file the previous edition kept (written by
//                  jet_customers.py): the import (the file read in its reader
//                  program, the table counted, its rows copied in one
//                  transaction) against reading the same rows with libmdb
//                  alone and inserting them with one prepared statement in
//                  one transaction;
//   import_sqlite  from an SQLite file with the same rows: the import
//                  against the bare insert-select in one transaction.
// Each side is timed in processor time: the process's, with the reader
// program's where the import runs it; each measure is the ratio of each
// side's fastest rounds and, in its "-rounds" line, that of the rounds as a
// whole (bench::Comparison), both against its limit.
// Prints the RESULT lines (the timings on standard error); exits with 1 when
// the two sides of a measure did not write the same rows or a ratio is over
// its limit. Under tools/bench-instructions.sh each measure counts instead
// the instructions of one round of each side, the Jet reader's whole, on
// 10,000 customers ("<name>-instructions").
//
//   build/bench/bench_import
#include "BaseFixture.h"
#include "BenchSupport.h"
#include "Database.h"
#include "JetProcessReader.h"
#include "PreviousEditionFile.h"
#include "RegistryImport.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QUrl>

#include <mdbtools.h>

#include <clocale>
#include <cstdio>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// The import starts its Jet reader with no room to write files. Counted,
// the reader runs under valgrind, which writes small files of its own as it
// starts and would stop on SIGXFSZ: while this run counts, the file size
// limit is left as it is, every other limit set as asked. Runs between fork
// and exec too, so only a system call here.
namespace {
volatile bool keepFileSizeLimit = false;
}

extern "C" int setrlimit(__rlimit_resource_t resource, const struct rlimit *limit) noexcept
{
    if (keepFileSizeLimit && resource == RLIMIT_FSIZE)
        return 0;
    return int(::syscall(SYS_prlimit64, 0, int(resource), limit, nullptr));
}

using namespace amb;
using namespace amb::settings;
using bench::inTurn;
using Work = std::function<void()>;

namespace {

constexpr int kCustomers = 100000;
// While the run counts instructions, which run some fifty times slower and
// grow with the rows alike on both sides: 10,000 customers.
constexpr int kCountedCustomers = 10000;
// Rounds of a second or two each, and the machine's own speed moves from
// round to round: enough that each side's fastest quarter is five rounds.
constexpr int kRounds = 21;
constexpr double kLimit = 2.0;
// While the run counts instructions, which repeat and run some fifty times
// slower: one round.
constexpr int kCountedRounds = 1;
// The most each import may run in instructions against its bare side.
constexpr double kJetInstructions = 1.01;
constexpr double kSqliteInstructions = 1.34;

const char *const kSourceColumns =
    "CodiceCliente, RagioneSociale, Indirizzo1, Indirizzo2, Telefono, Fax, PartitaIVA, CodiceFiscale, Contatto, "
    "email, http, ScontoPercentuale, Fido, Provvigione, Esenzione, EsenteDaIVA, Note";
const char *const kTargetColumns = "Codice, Denominazione, Indirizzo1, Indirizzo2, Telefono1, Fax, Piva, CodFiscale, "
                                   "ContattoCogn, EMAIL, HTTP, Sconto, Fido, ProvvAg, EsenteIVA, Esente, Note";

int customerCount()
{
    return bench::timedOrCounted(kCustomers, kCountedCustomers);
}

// The previous edition's file with customerCount() customers, codes B000001 on.
bool writeEdition(const QString &path)
{
    const QString connection = QStringLiteral("bench-edition");
    bool written = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        if (database.open()) {
            QSqlQuery query(database);
            written = query.exec(QStringLiteral(
                          "CREATE TABLE clienti (CodiceCliente TEXT, RagioneSociale TEXT, Indirizzo1 TEXT, Indirizzo2 "
                          "TEXT, Telefono TEXT, Fax TEXT, PartitaIVA TEXT, CodiceFiscale TEXT, Contatto TEXT, email "
                          "TEXT, http TEXT, ScontoPercentuale REAL, Fido REAL, Provvigione REAL, Esenzione TEXT, "
                          "EsenteDaIVA INTEGER, Note TEXT, Citta TEXT, CAP TEXT)"))
                      && query.exec(QStringLiteral("BEGIN"));
            query.prepare(QStringLiteral("INSERT INTO clienti VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                         "'MILANO', '20100')"));
            for (int i = 1; written && i <= customerCount(); ++i) {
                const QVariantList values = {
                    QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')),
                    QStringLiteral("Cliente di prova numero %1 S.r.l.").arg(i),
                    QStringLiteral("Via Garibaldi %1").arg(i % 300 + 1),
                    i % 4 == 0 ? QVariant(QStringLiteral("Magazzino Via Volta %1").arg(i % 90)) : QVariant(),
                    QStringLiteral("02 %1").arg(5000000 + i),
                    QVariant(),
                    QStringLiteral("%1").arg(10000000000LL + i, 11, 10, QLatin1Char('0')),
                    QStringLiteral("%1").arg(10000000000LL + i, 11, 10, QLatin1Char('0')),
                    QStringLiteral("Sig. Rossi"),
                    QStringLiteral("cliente%1@example.it").arg(i),
                    QVariant(),
                    double(i % 10),
                    double(1000 * (i % 50)),
                    2.5,
                    i % 20 == 0 ? QVariant(QStringLiteral("Art. 8 c.1")) : QVariant(),
                    i % 20 == 0 ? 1 : 0,
                    i % 7 == 0 ? QVariant(QStringLiteral("Cliente importato dalla versione precedente")) : QVariant(),
                };
                for (int v = 0; v < values.size(); ++v)
                    query.bindValue(v, values.at(v));
                written = query.exec();
            }
            written = written && query.exec(QStringLiteral("COMMIT"));
            if (!written)
                std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
            query.finish();
            database.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return written;
}

// What the imported customers hold, to tell that both sides wrote the same.
QString imported(const QSqlDatabase &database)
{
    const auto rows = Sql::records(
        database, QStringLiteral("SELECT count(*), total(Sconto), total(Fido), total(ProvvAg), total(Esente), "
                                 "sum(length(Codice || Denominazione || Indirizzo1 || ifnull(Indirizzo2, '') || Piva "
                                 "|| CodFiscale || EMAIL || ifnull(EsenteIVA, '') || ifnull(Note, ''))) "
                                 "FROM data.Clienti WHERE Codice LIKE 'B%'"));
    QStringList values;
    for (int i = 0; i < rows.first().count(); ++i)
        values << rows.first().value(i).toString();
    return values.join(QLatin1Char('|'));
}

void removeImported(const QSqlDatabase &database)
{
    Transaction transaction(database);
    Sql::exec(database, QStringLiteral("DELETE FROM data.Clienti WHERE Codice LIKE 'B%'"));
    transaction.commit();
}

// Reads the customers of the Jet file with libmdb alone, each value as
// libmdb's text, and inserts them with one prepared statement in one
// transaction. False when it failed.
bool bareJetImport(const QSqlDatabase &database, const QString &path)
{
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb || !mdb_read_catalog(mdb, MDB_TABLE))
        return false;
    gchar name[] = "clienti";
    MdbTableDef *table = mdb_read_table_by_name(mdb, name, MDB_TABLE);
    if (!table || !mdb_read_columns(table))
        return false;
    const QStringList columns = QString::fromLatin1(kSourceColumns).split(QStringLiteral(", "));
    std::vector<std::vector<char>> values(table->num_cols, std::vector<char>(MDB_BIND_SIZE));
    std::vector<int> lengths(table->num_cols);
    QList<int> positions;
    for (guint i = 0; i < table->num_cols; ++i) {
        mdb_bind_column(table, int(i) + 1, values[i].data(), &lengths[i]);
        const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
        const int at = int(columns.indexOf(QString::fromUtf8(column->name)));
        if (at >= 0) {
            positions.resize(qMax(positions.size(), qsizetype(at) + 1));
            positions[at] = int(i);
        }
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    bool done = false;
    {
        Transaction transaction(database);
        QSqlQuery insert(database);
        done = insert.prepare(QStringLiteral("INSERT INTO data.Clienti (%1) VALUES (%2)")
                                  .arg(QString::fromLatin1(kTargetColumns), marks.join(QStringLiteral(", "))));
        mdb_rewind_table(table);
        while (done && mdb_fetch_row(table)) {
            for (int i = 0; i < positions.size(); ++i) {
                const int at = positions.at(i);
                insert.bindValue(i, lengths[at] > 0 ? QVariant(QString::fromUtf8(values[at].data(), lengths[at]))
                                                    : QVariant());
            }
            done = insert.exec();
        }
        insert.finish();
        if (done)
            transaction.commit();
    }
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return done;
}

// Times `ours` and `bare` in turn, each followed by the check that it wrote
// the same customers as the other; prints the measure's RESULT line.
bool measure(const char *name, const QSqlDatabase &database, const Work &ours, const Work &bare, double instructionsLimit)
{
    QString expected;
    bool sameWork = true;
    auto check = [&](const char *side) {
        const QString now = imported(database);
        if (expected.isEmpty())
            expected = now;
        if (now != expected || !now.startsWith(QString::number(customerCount()) + QLatin1Char('|'))) {
            std::fprintf(stderr, "%s, %s: %s invece di %s\n", name, side, qPrintable(now), qPrintable(expected));
            sameWork = false;
        }
        removeImported(database);
    };
    bench::Comparison measured;
    for (int round = 0; round < bench::rounds(kRounds, kCountedRounds); ++round) {
        inTurn(
            round,
            [&] {
                measured.addBare(bench::sample(bare));
                check("limite");
            },
            [&] {
                measured.addOurs(bench::sample(ours));
                check("importazione");
            });
    }
    std::fprintf(stderr, "%s: importazione di %d clienti %.1f ms, limite %.1f ms (processore)\n", name, customerCount(),
                 measured.oursFastest(), measured.bareFastest());
    const bool ok = bench::result(name, measured, {kLimit, instructionsLimit});
    if (!sameWork)
        std::fprintf(stderr, "%s: le due parti non hanno scritto le stesse righe\n", name);
    return ok && sameWork;
}

} // namespace

int main(int argc, char **argv)
{
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    bench::Application app(argc, argv);
    // libmdb writes numbers as text with the C library's decimal point.
    std::setlocale(LC_NUMERIC, "C");

    ProgramFixture folder;
    // The Jet reader the import runs, counted while the run counts.
    keepFileSizeLimit = bench::instructions::counting();
    if (!bench::instructions::countProgramAt(QDir(folder.folder()).filePath(JetProcessReader::kProgramName))) {
        std::fprintf(stderr, "il lettore Jet non si conta\n");
        return 1;
    }
    QTemporaryDir work;
    const QString edition = work.filePath(QStringLiteral("AmbrivoIV.mdb"));
    if (!writeEdition(edition))
        return 1;
    const QString jetEdition = bench::timedOrCounted(QStringLiteral(AMB_BENCH_JET_CUSTOMERS),
                                                     QStringLiteral(AMB_BENCH_JET_COUNTED_CUSTOMERS));
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    QSqlDatabase database = base->database();
    const QList<ImportTable> customers = {*PreviousEdition::table(QStringLiteral("OpClienti"))};

    bool ok = true;
    auto import = [&](const QString &path) {
        return [&, path] {
            const auto file = PreviousEditionFile::open(path, database, folder.folder());
            const auto failure = RegistryImport(database).importTables(*file, customers);
            if (failure) {
                std::fprintf(stderr, "%s\n", qPrintable(failure->message()));
                ok = false;
            }
        };
    };
    ok = measure("import", database, import(jetEdition), [&] {
             if (!bareJetImport(database, jetEdition)) {
                 std::fprintf(stderr, "libmdb non ha letto %s\n", qPrintable(jetEdition));
                 ok = false;
             }
         }, kJetInstructions) && ok;

    QUrl url = QUrl::fromLocalFile(edition);
    url.setQuery(QStringLiteral("mode=ro"));
    const QString uri = url.toString(QUrl::FullyEncoded);
    ok = measure("import_sqlite", database, import(edition), [&] {
             Sql::exec(database, QStringLiteral("ATTACH DATABASE ? AS src"), {uri});
             {
                 Transaction transaction(database);
                 Sql::exec(database, QStringLiteral("INSERT INTO data.Clienti (%1) SELECT %2 FROM src.clienti")
                                         .arg(QString::fromLatin1(kTargetColumns), QString::fromLatin1(kSourceColumns)));
                 transaction.commit();
             }
             Sql::exec(database, QStringLiteral("DETACH DATABASE src"));
         }, kSqliteInstructions) && ok;

    database = QSqlDatabase();
    base.reset();
    return ok ? 0 : 1;
}
