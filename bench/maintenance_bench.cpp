// Benchmarks of the maintenance program on a program folder whose data.mdb
// holds about 50 MB, each against the bare work measured in the same run:
//  - the backup of the three archives, against `zip -6` of the same files,
//    in processor time, zip's counted with the benchmark's (limit: 1.25
//    times);
//  - the compaction of data.mdb, against a bare VACUUM INTO a new file put
//    in place of the last one by a rename, its folder then synced (the least
//    a compaction that replaces an archive must do), in processor time and in
//    time less the time the work stood waiting for a processor, which keeps
//    its waits for the disk (limit: 1.2 times each);
//  - the update of data.mdb to a new edition, against the bare insert-selects
//    of every table in one transaction, in processor time (limit: 2 times).
// Each measure is the ratio of each side's fastest rounds and, in its
// "-rounds" line, that of the rounds as a whole (bench::Comparison), both
// against its limit. Prints those times with their spread and the machine's
// load, and the RESULT lines (bench::result); exits with 1 when a ratio is
// over its limit or when the two sides did not do the same work. Both sides
// run in one process, set up as Torvane sets up its own. Under
// tools/bench-instructions.sh each measure counts instead the instructions
// of two rounds of each side on an archive of 3 MB (10,000 customers), zip's counted whole
// ("<name>-instructions"; the compaction's once).
//
//   build/bench/bench_maintenance [backup] [compaction] [update]
#include "ArchiveCompaction.h"
#include "ArchiveUpdate.h"
#include "BackupArchive.h"
#include "BenchTiming.h"
#include "Database.h"
#include "MaintenanceView.h"
#include "ProgramSettings.h"
#include "ZipArchive.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace amb;
using namespace amb::maint;
using bench::inTurn;

namespace {

constexpr int kRounds = 21;
// The compaction's rounds are a fraction of a second: more of them.
constexpr int kCompactionRounds = 41;
constexpr qint64 kTargetBytes = 50LL * 1024 * 1024;
constexpr int kCustomers = 60000;
// While the run counts instructions, a round runs some fifty times slower
// and a count repeats: a few rounds, on an archive of 3 MB.
constexpr int kCountedRounds = 2;
constexpr int kCountedCustomers = 10000;
constexpr qint64 kCountedTargetBytes = 3LL * 1024 * 1024;
// The most each measure may run in instructions against its bare side.
constexpr double kBackupInstructions = 1.42;
constexpr double kCompactionInstructions = 1.10;
constexpr double kUpdateInstructions = 1.67;


QByteArray digest(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

[[noreturn]] void fail(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::exit(2);
}

// Customers and invoice rows until data.mdb holds about 50 MB, their text
// scattered as a hash scatters it but the same in every run, so that the
// archive's pages, and what zip and the compaction make of them, are the
// same from run to run.
void grow(const QString &path, const QString &password)
{
    {
        QSqlDatabase database = Session::open(QStringLiteral("grow"), path, {}, password);
        Sql::exec(database, QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO main.Clienti (Codice, Denominazione, Indirizzo1, Localita1, idStato1, idPv1, idCAP1, "
            "Telefono1, Piva, CodFiscale, EMAIL, Note, Sconto, Fido) "
            "SELECT 'B' || i, 'Cliente ' || i || ' ' || printf('%012X', i * 2654435761 % 281474976710656), 'Via Roma ' || (i % 300), "
            "'LOCALITA ' || (i % 900), 'IT', 'MB', '20900', '039 ' || (100000 + i), "
            "printf('%011d', i * 7), printf('CF%014d', i), 'cliente' || i || '@esempio.it', "
            "'Note del cliente ' || printf('%010X%010X', i * 2246822519 % 1099511627776, i * 3266489917 % 1099511627776), i % 20, i * 10 FROM n"),
            {bench::timedOrCounted(kCustomers, kCountedCustomers)});
        const qint64 target = bench::timedOrCounted(kTargetBytes, kCountedTargetBytes);
        for (int batch = 1; QFileInfo(path).size() < target; ++batch) {
            Sql::exec(database, QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                "INSERT INTO main.FATVERig (DataReg, NumInt, Riga, Deposito, TipoRiga, idArticolo, Descrizione, UM, "
                "CdIva, Quantita, PUnitLit, PUnitEuro, Sconto, ValoreLit, ValoreEuro, ImpostaLit, ImpostaEuro, "
                "TotRigaLit, TotRigaEuro) "
                "SELECT '2026-' || printf('%02d', 1 + i % 12) || '-15', ? * 10000 + i / 20, i % 20 + 1, 'DEP', 'A', "
                "i % 500, 'Articolo ' || (i % 500) || ' ' || printf('%08X', (? * 50000 + i) * 2654435761 % 4294967296), 'PZ', '22', i % 9 + 1, "
                "19363 * (i % 50), 10 * (i % 50), 0, 38725, 20 + i % 7, 8520, 4.4, 47245, 24.4 FROM n"),
                {batch, batch});
        }
    }
    Session::close(QStringLiteral("grow"));
}

// The bare update: the archive's tables inserted into a copy of the new
// edition by the columns both have, in one transaction.
void bareUpdate(const QString &work, const QString &archive, const QString &password)
{
    {
        QSqlDatabase database = Session::open(QStringLiteral("bare"), work, {{QStringLiteral("arc"), archive}}, password);
        Transaction transaction(database);
        for (const QString &table : Sql::tables(database, QStringLiteral("arc"))) {
            if (table == QLatin1String("Versione") || table == db::SecurityTable)
                continue;
            QStringList columns;
            for (const QSqlRecord &row :
                 Sql::records(database, QStringLiteral("PRAGMA arc.table_info(%1)").arg(Sql::quoted(table))))
                columns << Sql::quoted(row.value(QStringLiteral("name")).toString());
            Sql::exec(database, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM arc.%1")
                                    .arg(Sql::quoted(table), columns.join(QStringLiteral(", "))));
        }
        transaction.commit();
    }
    Session::close(QStringLiteral("bare"));
}

qint64 rows(const QString &path, const QString &password)
{
    qint64 total = 0;
    {
        QSqlDatabase database = Session::open(QStringLiteral("count"), path, {}, password);
        for (const QString &table : Sql::tables(database, db::Local)) {
            if (table != QLatin1String("Versione") && table != db::SecurityTable)
                total += Sql::value(database, QStringLiteral("SELECT count(*) FROM main.%1").arg(Sql::quoted(table))).toLongLong();
        }
    }
    Session::close(QStringLiteral("count"));
    return total;
}

QList<QPair<QString, qint64>> zipContent(const QString &path)
{
    QList<QPair<QString, qint64>> content;
    zip::ZipReader reader(path);
    for (const zip::ZipEntry &entry : reader.entries())
        content.append({entry.name, entry.size});
    return content;
}

bool report(const char *what, const bench::Comparison &measured, bench::Limits limits)
{
    if (!bench::instructions::counting()) {
        const auto [oursLeast, oursMost] = std::minmax_element(measured.oursMs.begin(), measured.oursMs.end());
        const auto [bareLeast, bareMost] = std::minmax_element(measured.bareMs.begin(), measured.bareMs.end());
        std::printf("%-15s ours %7.1f ms (%.0f..%.0f)   bare %7.1f ms (%.0f..%.0f)\n", what, measured.oursFastest(),
                    *oursLeast, *oursMost, measured.bareFastest(), *bareLeast, *bareMost);
    }
    return bench::result(what, measured, limits);
}

void printLoad(const char *when)
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (file.open(QIODevice::ReadOnly))
        std::printf("load average %s: %s\n", when, file.readLine().trimmed().constData());
}

} // namespace

int main(int argc, char **argv)
{
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    if (!Session::useFromSeveralThreads())
        fail(QStringLiteral("SQLite was set up before the benchmark began"));
    QCoreApplication app(argc, argv);
    const int rounds = bench::rounds(kRounds, kCountedRounds);
    // An odd count: the last round takes the bare copy first and compacts
    // after it, as the check of the two files below asks.
    const int compactionRounds = bench::rounds(kCompactionRounds, kCountedRounds) | 1;
    printLoad("at the start");
    const QString built = QStringLiteral(AMB_BENCH_PROGRAM_DIR);
    const QString demo = QStringLiteral(AMB_BENCH_DEMO_DIR);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    QFile::copy(QDir(built).filePath(QStringLiteral("ambrivo.ini")), folder.filePath(QStringLiteral("ambrivo.ini")));
    for (const char *name : {"data.mdb", "locdata.mdb", "user.mdb"})
        QFile::copy(QDir(demo).filePath(QString::fromLatin1(name)), folder.filePath(QString::fromLatin1(name)));
    const QString password = ProgramSettings(folder.path()).databasePassword().value_or(QString());
    const QString data = folder.filePath(QStringLiteral("data.mdb"));
    grow(data, password);
    // Start from a compact archive, so that every round does the same work.
    ArchiveCompaction::compact(data, folder.filePath(QStringLiteral("data3.mdb")), password);
    std::printf("data.mdb: %.1f MB, %lld rows\n", double(QFileInfo(data).size()) / 1048576.0,
                static_cast<long long>(rows(data, password)));

    // The measures named on the command line ("backup", "compaction",
    // "update"), or all of them.
    const QStringList chosen = app.arguments().mid(1);
    const auto wanted = [&](const char *measure) { return chosen.isEmpty() || chosen.contains(QLatin1String(measure)); };
    bool within = true;

    // Backup against zip -6.
    if (wanted("backup")) {
        const QString ours = folder.filePath(QStringLiteral("ours.zip"));
        const QString bare = folder.filePath(QStringLiteral("bare.zip"));
        bench::Comparison measured;
        const auto zipCommand = bench::instructions::countedProgram(
            QStringLiteral("zip"), {QStringLiteral("-6"), QStringLiteral("-q"), bare, QStringLiteral("data.mdb"),
                                    QStringLiteral("locdata.mdb"), QStringLiteral("user.mdb")});
        for (int round = 0; round < rounds; ++round) {
            inTurn(
                round,
                [&] {
                    QFile::remove(bare);
                    measured.addBare(bench::sample([&] {
                        QProcess zip;
                        zip.setWorkingDirectory(folder.path());
                        zip.start(zipCommand.first, zipCommand.second);
                        if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
                            fail(QStringLiteral("zip failed"));
                    }));
                },
                [&] { measured.addOurs(bench::sample([&] { BackupArchive::create(folder.path(), ours); })); });
        }
        if (zipContent(ours) != zipContent(bare))
            fail(QStringLiteral("backup: the two archives differ in content"));
        std::printf("backup: ours %.1f MB, zip -6 %.1f MB\n", double(QFileInfo(ours).size()) / 1048576.0,
                    double(QFileInfo(bare).size()) / 1048576.0);
        within &= report("backup", measured, {1.25, kBackupInstructions});
        QFile::remove(ours);
        QFile::remove(bare);
    }

    // Compaction against a bare VACUUM INTO put in place, in processor time
    // and in time out of the processors' queue (both sides work in this
    // thread alone).
    if (wanted("compaction")) {
        const QString copy = folder.filePath(QStringLiteral("data3.mdb"));
        const QString bare = folder.filePath(QStringLiteral("bare.mdb"));
        const QString bareNew = folder.filePath(QStringLiteral("bare-new.mdb"));
        // The first round's bare copy has a file to replace, as ours has.
        QFile::copy(data, bare);
        // In time less the queue and in processor time; or in instructions.
        bench::Comparison time, cpu;
        const auto keep = [](const std::function<void()> &work, bench::Comparison &time, bench::Comparison &cpu,
                             bool bare) {
            bench::Sample unqueued, processor;
            if (bench::instructions::counting()) {
                processor.instructions = bench::instructions::count(work);
            } else {
                const bench::Cost spent = bench::cost(work);
                unqueued.ms = spent.unqueuedMs();
                processor.ms = spent.cpuMs;
            }
            if (bare) {
                time.addBare(unqueued);
                cpu.addBare(processor);
            } else {
                time.addOurs(unqueued);
                cpu.addOurs(processor);
            }
        };
        for (int round = 0; round < compactionRounds; ++round) {
            inTurn(
                round,
                [&] {
                    keep([&] {
                             {
                                 QSqlDatabase database = Session::open(QStringLiteral("vacuum"), data, {}, password);
                                 Sql::exec(database, QStringLiteral("VACUUM main INTO ?"), {bareNew});
                             }
                             Session::close(QStringLiteral("vacuum"));
                             if (std::rename(QFile::encodeName(bareNew).constData(), QFile::encodeName(bare).constData()) != 0)
                                 fail(QStringLiteral("compaction: the bare copy was not put in place"));
                             const int fd = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY);
                             if (fd < 0 || ::fsync(fd) != 0)
                                 fail(QStringLiteral("compaction: the folder was not synced"));
                             ::close(fd);
                         },
                         time, cpu, true);
                },
                [&] { keep([&] { ArchiveCompaction::compact(data, copy, password); }, time, cpu, false); });
        }
        // The archive was compact already: both sides wrote the same file.
        if (digest(data) != digest(bare))
            fail(QStringLiteral("compaction: the compacted archive and the bare copy differ"));
        if (bench::instructions::counting()) {
            within &= report("compaction", cpu, {1.2, kCompactionInstructions});
        } else {
            within &= report("compaction-cpu", cpu, {1.2, kCompactionInstructions});
            within &= report("compaction-time", time, {1.2, kCompactionInstructions});
        }
        QFile::remove(bare);
    }

    // Update against the bare insert-selects.
    if (wanted("update")) {
        const QString pristine = folder.filePath(QStringLiteral("pristine.mdb"));
        // The new edition as an installation ships it for an update: the
        // tables, empty, and the edition's date.
        QFile::copy(QDir(built).filePath(QStringLiteral("data2.mdb")), pristine);
        {
            QSqlDatabase database = Session::open(QStringLiteral("empty"), pristine, {}, password);
            for (const QString &table : Sql::tables(database, db::Local)) {
                if (table != QLatin1String("Versione") && table != db::SecurityTable)
                    Sql::exec(database, QStringLiteral("DELETE FROM main.%1").arg(Sql::quoted(table)));
            }
        }
        Session::close(QStringLiteral("empty"));
        const QString copy = folder.filePath(QStringLiteral("data2.mdb"));
        const QString bare = folder.filePath(QStringLiteral("bare.mdb"));
        const qint64 expected = rows(data, password);
        SilentView view;
        bench::Comparison measured;
        for (int round = 0; round < rounds; ++round) {
            inTurn(
                round,
                [&] {
                    QFile::remove(bare);
                    QFile::copy(pristine, bare);
                    measured.addBare(bench::sample([&] { bareUpdate(bare, data, password); }));
                },
                [&] {
                    QFile::copy(pristine, copy);
                    measured.addOurs(bench::sample([&] {
                        if (ArchiveUpdate(data, copy, password, &view).run() != ArchiveUpdate::Result::Updated)
                            fail(QStringLiteral("update refused"));
                    }));
                });
        }
        if (rows(data, password) != expected || rows(bare, password) != expected)
            fail(QStringLiteral("update: the rows carried differ"));
        within &= report("update", measured, {2.0, kUpdateInstructions});
    }
    printLoad("at the end");
    return within ? 0 : 1;
}
