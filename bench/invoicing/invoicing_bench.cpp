// Benchmarks of the document editor's storage, search and print, each
// against the bare work that gives the same result, measured in the same run
// on an archive of 100,000 sales invoices of this year:
//  - search: one customer's invoices of one month, through the editor's
//    search, against the bare query with the same join and columns
//    (limit 1.5);
//  - search-year-memory: the whole year (100,000 hits) in the search grid:
//    the peak memory until its first rows are in the grid against stepping
//    the same query to its end, each side in a process of its own that has
//    searched one day before, never the year (limit 1.5, the median of the
//    rounds' own ratios, bench::MemoryComparison; a bare side under 1 MB
//    counts as 1 MB); the search's times far down a long list are in
//    search_bench;
//  - save: a new 1,000-row invoice with its warehouse movement saved as the
//    editor does it (checks, totals, number, movement and stock, header,
//    rows) with a whole-year search open, against the same writes in bare
//    SQL in one transaction (limit 1.8); save-credit-note the same for a
//    credit note (limit 1.8); both sides are checked to have written the
//    same rows; a new editor every second round, so that the first save of
//    each session is half of the saves;
//  - print: a 1,000-row invoice printed to PDF through the editor, against
//    the same pages through the report engine alone, fed the definitions
//    the editor gave (limit 1.5); both sides are checked to print the same
//    pages with the same texts.
// The search, the save and the print, work done in the process, are timed in
// its processor time, each measure the ratio of each side's fastest rounds
// and, in its "-rounds" line, that of the rounds as a whole
// (bench::Comparison), both against its limit. Under
// tools/bench-instructions.sh each of them counts instead the instructions
// of all its rounds, "<name>-instructions", on an archive of 20,000
// invoices and documents of 250 rows, the saves over sixteen rounds after
// the first; the memory measure does not run there. Prints the RESULT
// lines; exits with 1 when a ratio is over its limit.
//
//   build/bench/bench_invoicing [search] [save] [print] [--rounds N]
// runs the measures named (all of them when none is; the print prints an
// invoice the save stored, and runs the save first), with N rounds of each
// instead of their own counts: a few, for a profiler.
#include "BaseFixture.h"
#include "BenchMemory.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "DocumentController.h"
#include "DocumentModel.h"
#include "DocumentSearch.h"
#include "DocumentStore.h"
#include "DocumentEditor.h"
#include "DocumentPrint.h"
#include "KindBehaviour.h"
#include "KindProfile.h"
#include "PagedRecordModel.h"
#include "ProgramSettings.h"
#include "ReportEngine.h"
#include "ReportSink.h"
#include "WindowFitting.h"
#include "WorkingCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <optional>

using namespace amb;
using namespace amb::invoicing;

namespace {

// The rows of a document saved or printed, and the invoices of the archive;
// while the run counts instructions, which it runs some fifty times slower,
// fewer of both.
int documentRows()
{
    return bench::timedOrCounted(1000, 250);
}
int invoiceCount()
{
    return bench::timedOrCounted(100000, 20000);
}
constexpr int kCustomers = 500;
// The rounds of each measure: many for the search, a fraction of a
// millisecond, so that enough of them run undisturbed on a busy machine.
constexpr int kSearchRounds = 301;
constexpr int kSaveRounds = 201;
constexpr int kPrintRounds = 61;
// The rounds of each measure while the run counts instructions: a count
// repeats, and a round runs some fifty times slower. The saves' cover
// sixteen saves after the first, eight sessions of two, so that a cost paid
// once in sixteen saves, or in a session's first save, is in the count.
constexpr int kCountedSearchRounds = 20;
constexpr int kCountedSaveRounds = 16;
constexpr int kCountedPrintRounds = 3;
// The most each measure may run in instructions against its bare side: a
// few per cent above the unchanged code's count, which repeats run to run.
constexpr double kSearchInstructions = 0.87;
constexpr double kSaveInstructions = 1.78;
constexpr double kSaveCreditNoteInstructions = 1.58;
constexpr double kPrintInstructions = 1.38; // its count moved by 6 % between runs
// The saves of each editor session: a new editor (a user opening the
// window again) every second round, so that what the first save of a
// session pays weighs on half of our rounds.
constexpr int kSessionSaves = 2;

// The columns of `table` in the schema `alias`, quoted, in table order.
QString rowColumns(const QSqlDatabase &database, const QString &table, const QString &alias = QStringLiteral("data"))
{
    QStringList names;
    for (const QSqlRecord &record :
         Sql::records(database, QStringLiteral("SELECT name FROM pragma_table_info(?, ?) ORDER BY cid"), {table, alias}))
        names << Sql::identifier(record.value(0).toString());
    return names.join(QStringLiteral(", "));
}

// The stored counts a save leaves: document rows, movement headers and
// movement rows, and a digest of the document rows' values but their date
// and number, to check both sides did the same work.
struct Written
{
    int documentRows = 0;
    int movements = 0;
    int movementRows = 0;
    QByteArray rows;
    bool operator==(const Written &) const = default;
};

// The digest of a stored document's rows, in Riga order, each row's values
// but its date and number.
QByteArray rowsDigest(const QSqlDatabase &database, const QString &rig, const QVariant &dataReg, const QVariant &numInt)
{
    QStringList columns = rowColumns(database, rig).split(QStringLiteral(", "));
    columns.removeAll(Sql::identifier(QStringLiteral("DataReg")));
    columns.removeAll(Sql::identifier(QStringLiteral("NumInt")));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QSqlRecord &record : Sql::records(
             database, QStringLiteral("SELECT %1 FROM data.%2 WHERE DataReg = ? AND NumInt = ? ORDER BY Riga")
                           .arg(columns.join(QStringLiteral(", ")), rig),
             {dataReg, numInt})) {
        for (int i = 0; i < record.count(); ++i)
            hash.addData(record.value(i).toString().toUtf8().append('\x1f'));
    }
    return hash.result();
}

// What the save of one kind writes: its tables and the warehouse causal of
// its movement (of the sign the kind books), and the bare side's own causal.
struct SavedKind
{
    const DocumentKind &kind;
    QString causal;
    QString bareCausal;
    double stockSign;
};

// A new document in the editor's controller: its header as a user fills it
// (customer 1, causal VEN, the kind's warehouse causal dated today) and documentRows()
// article rows in the working copy, as the rows page stores them. The first
// document of a kind enters every row so, and its rows are kept; a later one
// gets the kept rows at once, all but the last, which it enters as the page
// does, and the working copy then reads them all as it reads an opened
// document's, its header still being added: the same rows, sooner.
void newInvoice(DocumentController &controller, const QString &number, const QString &causal)
{
    controller.runCommand(QStringLiteral("BNuovo"));
    DocumentModel &model = controller.model();
    model.setText(QStringLiteral("TNumReg"), number);
    model.setText(QStringLiteral("tCausale"), QStringLiteral("VEN"));
    model.setText(QStringLiteral("tAppoCli"), QStringLiteral("1"));
    model.setText(QStringLiteral("tCauMag"), causal);
    model.setText(QStringLiteral("tDtMag"), Dates::toDisplay(Clock::today()));
    WorkingCopy &copy = controller.workingCopy();
    const QSqlDatabase database = copy.database();
    const QString rig = controller.profile().rowsTable;
    const QString kept = QStringLiteral("Kept") + rig;
    const bool rowsKept =
        Sql::exists(database, QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE name = ?"), {kept});
    const QString dataReg = Dates::toIso(Clock::today());
    const int numInt = model.text(QStringLiteral("tNumInt")).toInt();
    Transaction transaction(database);
    if (rowsKept) {
        const QString columns = rowColumns(database, rig, QStringLiteral("main"));
        QString selected = columns;
        selected.replace(QStringLiteral("\"NumInt\""), QStringLiteral("?"));
        Sql::change(database,
                    QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM temp.%4 WHERE Riga < ? ORDER BY Riga")
                        .arg(rig, columns, selected, kept),
                    {numInt, documentRows()});
    }
    for (int riga = rowsKept ? documentRows() : 1; riga <= documentRows(); ++riga) {
        copy.addRow(riga);
        const QList<QPair<const char *, QVariant>> values = {
            {"DataReg", dataReg}, {"NumInt", numInt}, {"Deposito", QStringLiteral("DEP")}, {"TipoRiga", QStringLiteral("A")},
            {"idArticolo", 1}, {"Descrizione", QStringLiteral("Articolo di prova numero %1").arg(riga)},
            {"UM", QStringLiteral("PZ")}, {"CdIva", QStringLiteral("22")}, {"Quantita", 2}, {"PUnitLit", 19363},
            {"PUnitEuro", 10}, {"Sconto", 0}, {"TotScontiEuro", 0}, {"ValoreLit", 38725}, {"ValoreEuro", 20},
            {"ImpostaLit", 8520}, {"ImpostaEuro", 4.4}, {"TotRigaLit", 47245}, {"TotRigaEuro", 24.4}};
        for (const auto &[column, value] : values)
            copy.setRowValue(QString::fromLatin1(column), value);
        copy.storeRow();
    }
    if (!rowsKept)
        Sql::exec(database, QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM main.%2").arg(kept, rig));
    transaction.commit();
    if (rowsKept) {
        copy.refresh();
        copy.editHeader();
    }
    controller.workingCopy().setRowCounter(documentRows());
    controller.showWorkingCopy();
}

// The whole save as the editor runs it (checks, totals, the number, the
// warehouse movement with its stock, the header and the rows) against the
// same writes in bare SQL in one transaction.
std::optional<bench::Comparison> saveRounds(base::BaseClass &base, const SavedKind &saved, int rounds)
{
    const KindProfile &profile = KindProfile::of(saved.kind);
    const QString tes = profile.headerTable, rig = profile.rowsTable;
    const QSqlDatabase database = base.database();
    const QString year = base.values().fiscalYearCode;
    const QString today = Dates::toIso(Clock::today());
    // The bare side's documents are dated another day, so that their keys
    // never meet the editor's.
    const QString bareDay = Dates::toIso(Clock::today().addDays(-1));
    // The editor of the session (see kSessionSaves), its search page holding
    // the whole year, as a user leaves it.
    std::unique_ptr<DocumentController> session;
    const auto openSession = [&] {
        session.reset();
        session = std::make_unique<DocumentController>(&base, profile);
        session->activate();
        session->model().setText(QStringLiteral("RicDT1"), QStringLiteral("01/01/%1").arg(Clock::today().year()));
        session->model().setText(QStringLiteral("RicDT2"), QStringLiteral("31/12/%1").arg(Clock::today().year()));
        session->runCommand(QStringLiteral("BRicerca"));
    };
    const QString columns = rowColumns(database, rig);
    QString selected = columns;
    selected.replace(QStringLiteral("\"NumInt\""), QStringLiteral("?"));
    selected.replace(QStringLiteral("\"DataReg\""), QStringLiteral("?"));

    // The bare writes of one save: the two numbers, the movement, its stock,
    // the header and the rows, from the same working copy, which is then
    // emptied as the editor empties it after a save.
    int bareNumber = 1000000;
    auto bare = [&] {
        const int number = ++bareNumber;
        Transaction transaction(database);
        Sql::change(database, QStringLiteral("UPDATE data.Numeratori SET Progressivo = Progressivo + 1 WHERE idTipo = '*' "
                                             "AND idCodice = ? AND idEsercizio = ?"), {profile.stem, year});
        Sql::change(database, QStringLiteral("UPDATE data.Numeratori SET Progressivo = Progressivo + 1 WHERE idTipo = 'M' "
                                             "AND idCodice = ? AND idEsercizio = ?"), {saved.bareCausal, year});
        Sql::change(database, QStringLiteral("INSERT INTO data.MovMagaTes (DataReg, idCausaleDoc, NumInt, idEsercizio, Numero, "
                                             "NoteDoc, TotMovLire, TotMovEuro) SELECT ?, ?, ?, ?, ?, ?, sum(TotRigaLit), "
                                             "sum(TotRigaEuro) FROM main.%1").arg(rig),
                    {bareDay, saved.bareCausal, number, year, number, QStringLiteral("Movimento %1").arg(number)});
        Sql::change(database,
                    QStringLiteral("INSERT INTO data.MovMagaRig (DataReg, idCausaleDoc, NumInt, Riga, Deposito, TipoRiga, "
                                   "idArticolo, UM, Quantita, PUnitLit, PUnitEuro, TotRigaLit, TotRigaEuro) SELECT ?, ?, ?, "
                                   "Riga, Deposito, TipoRiga, idArticolo, UM, Quantita, PUnitLit, PUnitEuro, TotRigaLit, "
                                   "TotRigaEuro FROM main.%1 ORDER BY Riga").arg(rig),
                    {bareDay, saved.bareCausal, number});
        Sql::change(database,
                    QStringLiteral("UPDATE data.Giacenze SET Quantita = Quantita + ? * (SELECT sum(Quantita) FROM main.%1) "
                                   "WHERE idArticolo = 1 AND TipoRiga = 'A' AND Deposito = 'DEP' AND idEsercizio = ?").arg(rig),
                    {saved.stockSign, year});
        Sql::change(database, QStringLiteral("INSERT INTO data.%1 (DataReg, NumInt, Numero, idEsercizio, idCliente, "
                                             "MMDataReg, MMidCausaleDoc, MMNumInt) VALUES (?, ?, ?, ?, 1, ?, ?, ?)").arg(tes),
                    {bareDay, number, QString::number(number), year, bareDay, saved.bareCausal, number});
        Sql::change(database,
                    QStringLiteral("INSERT INTO data.%3 (%1) SELECT %2 FROM main.%3 ORDER BY Riga").arg(columns, selected, rig),
                    {bareDay, number});
        transaction.commit();
        Transaction emptied(database);
        Sql::exec(database, QStringLiteral("DELETE FROM main.%1").arg(tes));
        Sql::exec(database, QStringLiteral("DELETE FROM main.%1").arg(rig));
        emptied.commit();
    };

    bench::Comparison measured;
    Written bareWritten, saveWritten;
    QByteArray firstRows;
    for (int round = 0; round <= rounds; ++round) {
        if (round % kSessionSaves == 0)
            openSession();
        DocumentController &controller = *session;
        // Each side on an invoice of its own in the working copy, the bare
        // side first in even rounds.
        const auto bareSide = [&] {
            newInvoice(controller, QStringLiteral("X%1").arg(round), saved.causal);
            measured.addBare(bench::sample(bare));
            controller.runCommand(QStringLiteral("BAnnulla"));
        };
        Outcome outcome;
        const auto saveSide = [&] {
            newInvoice(controller, QStringLiteral("B%1").arg(round), saved.causal);
            measured.addOurs(bench::sample([&] { outcome = controller.save(); }));
        };
        bench::inTurn(round, bareSide, saveSide);
        if (!outcome.message.isEmpty() || controller.state() != DocumentController::Browse) {
            std::fprintf(stderr, "salvataggio fallito: %s\n", qPrintable(outcome.message));
            return std::nullopt;
        }
        bareWritten.documentRows = Sql::value(database, QStringLiteral("SELECT count(*) FROM data.%1 WHERE DataReg = ? "
                                                                       "AND NumInt = ?").arg(rig), {bareDay, bareNumber}).toInt();
        bareWritten.movements = Sql::value(database, QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE NumInt = ? "
                                                                    "AND idCausaleDoc = ?"), {bareNumber, saved.bareCausal}).toInt();
        const QSqlRecord stored = Sql::records(database, QStringLiteral("SELECT NumInt, MMNumInt FROM data.%1 "
                                                                        "WHERE Numero = ?").arg(tes), {QStringLiteral("B%1").arg(round)}).value(0);
        saveWritten.documentRows = Sql::value(database, QStringLiteral("SELECT count(*) FROM data.%1 WHERE DataReg = ? "
                                                                       "AND NumInt = ?").arg(rig), {today, stored.value(0)}).toInt();
        saveWritten.movements = Sql::value(database, QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE NumInt = ? "
                                                                    "AND idCausaleDoc = ?"), {stored.value(1), saved.causal}).toInt();
        saveWritten.movementRows = Sql::value(database, QStringLiteral("SELECT count(*) FROM data.MovMagaRig WHERE NumInt = ? "
                                                                       "AND idCausaleDoc = ?"), {stored.value(1), saved.causal}).toInt();
        bareWritten.movementRows = Sql::value(database, QStringLiteral("SELECT count(*) FROM data.MovMagaRig WHERE NumInt = ? "
                                                                       "AND idCausaleDoc = ?"), {bareNumber, saved.bareCausal}).toInt();
        // Every round writes the rows of the first; while the run counts
        // instructions, which it runs some fifty times slower, their values
        // are compared in the first round and the last, their counts in all.
        if (!bench::instructions::counting() || round == 0 || round == rounds) {
            saveWritten.rows = rowsDigest(database, rig, today, stored.value(0));
            bareWritten.rows = rowsDigest(database, rig, bareDay, bareNumber);
        } else {
            saveWritten.rows = bareWritten.rows = firstRows;
        }
        if (round == 0)
            firstRows = saveWritten.rows;
        const Written expected{documentRows(), 1, documentRows(), firstRows};
        if (!(saveWritten == expected) || !(bareWritten == saveWritten)) {
            std::fprintf(stderr, "i due lati non hanno scritto lo stesso: %d/%d/%d contro %d/%d/%d\n", saveWritten.documentRows,
                         saveWritten.movements, saveWritten.movementRows, bareWritten.documentRows, bareWritten.movements,
                         bareWritten.movementRows);
            return std::nullopt;
        }
    }
    // The first round warms the caches.
    measured.dropFirstRound();
    std::printf("salvataggio %s di %d righe con movimento: %.2f ms, scritture semplici %.2f ms\n", qPrintable(profile.stem),
                documentRows(), measured.oursFastest(), measured.bareFastest());
    return measured;
}

// 100,000 sales invoices of this year over 500 customers, in random date order.
void fillArchive(base::BaseClass &base)
{
    const QSqlDatabase database = base.database();
    const int year = Clock::today().year();
    Transaction transaction(database);
    for (int id = 100; id < 100 + kCustomers; ++id)
        Sql::exec(database, QStringLiteral("INSERT INTO data.Clienti (id, Codice, Denominazione) VALUES (?, ?, ?)"),
                  {id, QStringLiteral("B%1").arg(id), QStringLiteral("Cliente %1").arg(id)});
    QRandomGenerator random(42);
    const QDate first(year, 1, 1);
    // A few thousand invoices a statement, handed over as one JSON array:
    // filling is no part of any measure.
    constexpr int kChunk = 5000;
    const int invoices = invoiceCount();
    for (int from = 1000; from < 1000 + invoices; from += kChunk) {
        QJsonArray rows;
        for (int number = from; number < qMin(from + kChunk, 1000 + invoices); ++number) {
            const QString dataReg = Dates::toIso(first.addDays(random.bounded(365)));
            rows.append(QJsonArray{dataReg, number, QString::number(number), QString::number(year),
                                   100 + int(random.bounded(kCustomers))});
        }
        Sql::exec(database,
                  QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idCausaleDoc, idEsercizio, "
                                 "idCliente, TotFATVELire, TotFATVElEURO) SELECT value ->> 0, value ->> 1, value ->> 2, "
                                 "'VEN', value ->> 3, value ->> 4, 193627, 100 FROM json_each(?)"),
                  {QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
    }
    transaction.commit();
}

// The search's select with its join and columns, without paging.
const QString kBareSearch = QStringLiteral(
    "SELECT T.DataReg, T.NumInt, T.Numero, T.idCausaleDoc, P.Codice, P.Denominazione, T.TotFATVELire, "
    "T.TotFATVElEURO FROM data.FATVETes AS T LEFT JOIN data.Clienti AS P ON T.idCliente = P.id "
    "WHERE T.DataReg >= ? AND T.DataReg <= ?");

// The editor's search on its search page, with these criteria.
void setSearch(DocumentController &controller, const QString &from, const QString &to, const QString &code)
{
    DocumentModel &model = controller.model();
    model.setText(QStringLiteral("RicDT1"), from);
    model.setText(QStringLiteral("RicDT2"), to);
    model.setText(controller.profile().searchParty.code, code);
}

std::optional<bench::Comparison> searchRounds(base::BaseClass &base, int rounds)
{
    const QSqlDatabase database = base.database();
    const int year = Clock::today().year();
    DocumentController controller(&base, KindProfile::of(DocumentKinds::of("FATVE")));
    controller.activate();
    setSearch(controller, QStringLiteral("01/05/%1").arg(year), QStringLiteral("31/05/%1").arg(year),
              QStringLiteral("B321"));
    QStringList found, bareFound;
    auto bare = [&] {
        bareFound.clear();
        const auto records = Sql::records(database, kBareSearch + QStringLiteral(" AND P.Codice = ? ORDER BY T.DataReg, T.NumInt"),
                                          {QStringLiteral("%1-05-01").arg(year), QStringLiteral("%1-05-31").arg(year),
                                           QStringLiteral("B321")});
        for (const QSqlRecord &record : records)
            bareFound << record.value(1).toString();
    };
    auto run = [&] {
        controller.search(true);
        found.clear();
        for (const QSqlRecord &record : controller.searchList().result().records())
            found << record.value(QStringLiteral("NumInt")).toString();
    };
    bare();
    run();
    const bench::Comparison measured = bench::compare(rounds, [&] { return bench::sample(bare); }, [&] { return bench::sample(run); });
    const double bareMs = measured.bareFastest(), searchMs = measured.oursFastest();
    std::printf("ricerca su %d fatture (%lld trovate): %.3f ms, query semplice con lo stesso join %.3f ms (%lld)\n",
                invoiceCount(), qsizetype(found.size()), searchMs, bareMs, qsizetype(bareFound.size()));
    if (found != bareFound || found.isEmpty()) {
        std::fprintf(stderr, "le due ricerche non hanno trovato le stesse fatture\n");
        return std::nullopt;
    }
    return measured;
}

// The rounds of the year search's memory, each side in a process of its own.
constexpr int kMemoryRounds = 9;
const QString kMemorySide = QStringLiteral("--memory-side");

// One side of the whole year's memory, in a process of its own on the
// program folder the parent filled, with a working copy of its own: the
// editor's search of the whole year until its first rows are in the grid
// ("search"), or stepping the same query to its end ("bare"). Before it, the
// same work on one day of the year, so that what the first search of a
// process pays whatever it finds (the grid's first drawing, the statements'
// code) is paid; then the peak the year adds to the process. Prints
// "PEAK <KB> <rows stepped> <the first rows' numbers>".
int memorySide(const QString &side, const QString &folder)
{
    const QString password = ProgramSettings(folder).databasePassword().value_or(QString());
    QTemporaryDir local;
    const QString copy = local.filePath(QStringLiteral("locdata.mdb"));
    if (!QFile::copy(QDir(folder).filePath(QStringLiteral("locdata.mdb")), copy))
        return 1;
    auto base = makeBase(folder, password, QStringLiteral("ADMIN"), QStringLiteral("PC9"));
    base->values().localDbPath = copy;
    const QSqlDatabase database = base->database();
    const int year = Clock::today().year();
    DocumentController controller(base.get(), KindProfile::of(DocumentKinds::of("FATVE")));
    controller.activate();
    QTableView grid;
    grid.setModel(&controller.searchList().result());
    keepTitlesVisible(&grid);
    grid.resize(900, 600);
    grid.show();

    QStringList firstRows;
    int stepped = 0;
    auto bare = [&](const QString &from, const QString &to) {
        QSqlQuery query = Sql::exec(database, kBareSearch + QStringLiteral(" ORDER BY T.DataReg, T.NumInt"), {from, to});
        stepped = 0;
        firstRows.clear();
        while (query.next()) {
            if (stepped++ < PagedRecordModel::kDefaultPageSize)
                firstRows << query.value(1).toString();
        }
        query.finish();
    };
    auto search = [&](const QString &from, const QString &to) {
        setSearch(controller, Dates::toDisplay(Dates::fromIso(from)), Dates::toDisplay(Dates::fromIso(to)), QString());
        controller.search(true);
        grid.viewport()->repaint();
        firstRows.clear();
        const PagedRecordModel &shown = controller.searchList().result();
        for (int row = 0; row < shown.rowCount() && row < PagedRecordModel::kDefaultPageSize; ++row)
            firstRows << shown.record(row).value(QStringLiteral("NumInt")).toString();
    };
    const auto work = side == QLatin1String("bare") ? std::function<void(const QString &, const QString &)>(bare)
                                                    : std::function<void(const QString &, const QString &)>(search);
    const QString day = QStringLiteral("%1-06-15").arg(year);
    work(day, day);
    const qint64 grownKb =
        bench::peakGrowthKb([&] { work(QStringLiteral("%1-01-01").arg(year), QStringLiteral("%1-12-31").arg(year)); });
    std::printf("PEAK %lld %d %s\n", grownKb, stepped, qPrintable(firstRows.join(QLatin1Char(','))));
    return 0;
}

// The whole year in the search grid: the peak memory until its first rows
// are in the grid, against stepping the same query to its end, each in a
// process of its own that has not yet searched the year (see memorySide).
double searchYearMemory(const ProgramFixture &folder, base::BaseClass &base)
{
    const int year = Clock::today().year();
    const int hits = Sql::value(base.database(), QStringLiteral("SELECT count(*) FROM data.FATVETes WHERE DataReg >= ? AND "
                                                                "DataReg <= ?"),
                                {QStringLiteral("%1-01-01").arg(year), QStringLiteral("%1-12-31").arg(year)})
                         .toInt();
    bench::MemoryComparison measured{{}, {}, 1024.0};
    QByteArray firstRows;
    bool same = true;
    const auto side = [&](const char *name, QList<double> &peaks) {
        const std::optional<QByteArray> line =
            bench::runAgain({kMemorySide, QLatin1String(name), folder.folder()}, "PEAK ");
        const QList<QByteArray> parts = line.value_or(QByteArray()).split(' ');
        peaks << parts.value(0).toDouble();
        if (firstRows.isEmpty())
            firstRows = parts.value(2);
        same = same && line && parts.value(2) == firstRows && !firstRows.isEmpty()
               && (qstrcmp(name, "bare") != 0 || parts.value(1).toInt() == hits);
    };
    for (int round = 0; round < kMemoryRounds; ++round)
        bench::inTurn(round, [&] { side("bare", measured.barePeaks); }, [&] { side("search", measured.ourPeaks); });
    std::printf("ricerca dell'anno (%d trovate): prime righe nella griglia con %.0f KB (mediana di %d processi), "
                "scorrere la query %.0f KB\n",
                hits, bench::median(measured.ourPeaks), kMemoryRounds, bench::median(measured.barePeaks));
    if (!same || hits < invoiceCount()) {
        std::fprintf(stderr, "la ricerca dell'anno non mostra le prime righe della query\n");
        return -1.0;
    }
    return measured.ratio();
}

// What an engine was told, in order: definitions and operations.
struct Told
{
    bool operation = false;
    bool field = false;
    QString name;
    QString value;
};

class TellingSink : public report::ReportSink
{
public:
    QList<Told> told;
    QStringList pages;

    void operation(const QString &name, int) override { told.append({true, false, name, {}}); }
    void defined(bool field, const QString &name, const QString &value) override
    {
        told.append({false, field, name, value});
    }
    void pagePrinted(const report::ReportPage &page) override { pages << page.plainText(); }
};

// The same job on an engine alone: every definition and operation the
// editor's print gave, to a PDF file.
void replay(report::ReportEngine &engine, const QList<Told> &told, const QString &project, const QString &pdf)
{
    using report::ReportEngine;
    for (const Told &step : told) {
        if (!step.operation) {
            if (step.field)
                engine.defineField(step.name, step.value);
            else
                engine.defineVariable(step.name, step.value);
        } else if (step.name == QLatin1String("clearVariables")) {
            engine.clearVariables();
        } else if (step.name == QLatin1String("clearFields")) {
            engine.clearFields();
        } else if (step.name == QLatin1String("startJob")) {
            engine.setPdfFile(pdf);
            engine.startJob(project, ReportEngine::ToPdf, QStringLiteral("Stampa Fattura"), nullptr);
        } else if (step.name == QLatin1String("printOptionsDialog")) {
            engine.printOptionsDialog(nullptr, QStringLiteral("Configurazione Stampante"));
        } else if (step.name == QLatin1String("printPage")) {
            engine.printPage();
        } else if (step.name == QLatin1String("printTableLine")) {
            engine.printTableLine();
        } else if (step.name == QLatin1String("finishTable")) {
            engine.finishTable();
        } else if (step.name == QLatin1String("endJob")) {
            engine.endJob();
        }
    }
}

// Euro in the print-currency list, as soon as the list is shown.
void chooseEuroAtOnce()
{
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        QWidget *dialog = QApplication::activeModalWidget();
        auto *list = dialog ? dialog->findChild<QListWidget *>(QStringLiteral("lstScelta")) : nullptr;
        if (!list)
            return;
        timer->stop();
        timer->deleteLater();
        list->setCurrentRow(0);
        Q_EMIT list->itemActivated(list->currentItem());
    });
    timer->start();
}

// A stored 1,000-row sales invoice printed to PDF through the editor, against
// the same pages through the report engine alone.
std::optional<bench::Comparison> printRounds(base::BaseClass &base, int rounds)
{
    using report::ReportEngine;
    const KindProfile &profile = KindProfile::of(DocumentKinds::of("FATVE"));
    QTemporaryDir folder;
    const QString ours = folder.filePath(QStringLiteral("editor.pdf")), alone = folder.filePath(QStringLiteral("engine.pdf"));
    DocumentEditor editor(&base, profile);
    editor.resize(1000, 700);
    editor.show();
    // The invoices the save measure stored today for customer 1 (C001).
    const QString today = Dates::toDisplay(Clock::today());
    setSearch(editor.controller(), today, today, QStringLiteral("C001"));
    editor.runCommand(QStringLiteral("BRicerca"));
    editor.runCommand(QStringLiteral("BOk"));
    if (editor.workingCopy().rowCount() != documentRows()) {
        std::fprintf(stderr, "fattura di %d righe non trovata (%d)\n", documentRows(), editor.workingCopy().rowCount());
        return std::nullopt;
    }
    editor.controller().behaviour().print().setReportProject(profile.reportProjects.value(0));
    auto *print = dynamic_cast<DocumentPrint *>(&editor.controller().behaviour().print());
    ReportEngine engine(print->engine().reportFolder());
    const QString project = editor.controller().behaviour().print().reportProject();

    TellingSink editorSink, engineSink;
    auto run = [&] {
        print->engine().setPdfFile(ours);
        chooseEuroAtOnce();
        print->printDocument(ReportEngine::ToPdf, false);
    };
    auto bare = [&] { replay(engine, editorSink.told, project, alone); };
    // A first round of each, watched: the same pages with the same texts.
    print->engine().setSink(&editorSink);
    run();
    engine.setSink(&engineSink);
    bare();
    print->engine().setSink(nullptr);
    engine.setSink(nullptr);
    // Some twenty pages for a thousand rows.
    if (editorSink.pages.size() < documentRows() / 50 || editorSink.pages != engineSink.pages) {
        std::fprintf(stderr, "le due stampe non hanno dato le stesse pagine (%lld, %lld)\n",
                     qsizetype(editorSink.pages.size()), qsizetype(engineSink.pages.size()));
        return std::nullopt;
    }
    const bench::Comparison measured =
        bench::compare(rounds, [&] { return bench::sample(bare); }, [&] { return bench::sample(run); });
    const double bareMs = measured.bareFastest(), printMs = measured.oursFastest();
    std::printf("stampa PDF di una fattura di %d righe (%lld pagine): editor %.1f ms, motore da solo %.1f ms\n", documentRows(),
                qsizetype(editorSink.pages.size()), printMs, bareMs);
    return measured;
}

} // namespace

int main(int argc, char **argv)
{
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    bench::Application app(argc, argv);
    QStringList chosen = app.arguments().mid(1);
    if (chosen.value(0) == kMemorySide)
        return memorySide(chosen.value(1), chosen.value(2));
    int rounds = 0;
    if (const qsizetype at = chosen.indexOf(QStringLiteral("--rounds")); at >= 0) {
        rounds = qMax(1, chosen.value(at + 1).toInt());
        chosen.remove(at, qMin<qsizetype>(2, chosen.size() - at));
    }
    const auto wanted = [&](const char *measure) { return chosen.isEmpty() || chosen.contains(QLatin1String(measure)); };
    const auto roundsOr = [rounds](int timed, int counted) { return rounds > 0 ? rounds : bench::rounds(timed, counted); };

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    fillArchive(*base);
    bool within = true;
    const auto measured = [&within](const char *name, const std::optional<bench::Comparison> &rounds,
                                    bench::Limits limits) {
        within = rounds && bench::result(name, *rounds, limits) && within;
    };
    if (wanted("search")) {
        const auto search = searchRounds(*base, roundsOr(kSearchRounds, kCountedSearchRounds));
        measured("search", search, {1.5, kSearchInstructions});
        // Memory is no matter of instructions, and callgrind's own would be in the peaks.
        if (!bench::instructions::counting()) {
            const double yearMemory = searchYearMemory(folder, *base);
            within = bench::result("search-year-memory", yearMemory, 1.5) && yearMemory >= 0 && within;
        }
    }
    if (wanted("save") || wanted("print")) {
        const int saves = roundsOr(kSaveRounds, kCountedSaveRounds);
        const auto sales = saveRounds(*base, {DocumentKinds::of("FATVE"), QStringLiteral("VEN"), QStringLiteral("SCA"), -1.0},
                                      saves);
        const auto credit = saveRounds(*base, {DocumentKinds::of("FATNC"), QStringLiteral("RES"), QStringLiteral("CAR"), 1.0},
                                       saves);
        measured("save", sales, {1.8, kSaveInstructions});
        measured("save-credit-note", credit, {1.8, kSaveCreditNoteInstructions});
    }
    if (wanted("print"))
        measured("print", printRounds(*base, roundsOr(kPrintRounds, kCountedPrintRounds)), {1.5, kPrintInstructions});
    base.reset();
    return within ? 0 : 1;
}
