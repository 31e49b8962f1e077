// Benchmarks of the document editor's storage and search, each against the
// bare SQL that does the same work, measured in the same run:
//  - saving a new 1,000-row invoice with its warehouse movement as the editor
//    does (checks, totals, number, movement and stock, header, rows), against
//    the same writes in bare SQL in one transaction (limit: 2 times); both
//    sides are checked to have written the same rows;
//  - the search of one customer's invoices of one month among 100,000 stored
//    invoices, against the bare indexed query (limit: 2 times).
// Prints the median times and the ratios; exits with 1 when a ratio is over
// its limit.
#include "BaseFixture.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "DocumentController.h"
#include "DocumentModel.h"
#include "DocumentSearch.h"
#include "DocumentStore.h"
#include "KindProfile.h"
#include "WorkingCopy.h"

#include <QRandomGenerator>
#include <cstdio>

using namespace amb;
using namespace amb::invoicing;
using bench::median;
using bench::millis;

namespace {

constexpr int kRows = 1000;
constexpr int kInvoices = 100000;
constexpr int kCustomers = 500;
constexpr int kRounds = 15;

QString rowColumns(const QSqlDatabase &database, const QString &table)
{
    QStringList names;
    for (const QSqlRecord &record :
         Sql::records(database, QStringLiteral("SELECT name FROM pragma_table_info(?, 'data') ORDER BY cid"), {table}))
        names << Sql::identifier(record.value(0).toString());
    return names.join(QStringLiteral(", "));
}

// The stored counts a save leaves: document rows, movement headers and
// movement rows, to check both sides did the same work.
struct Written
{
    int documentRows = 0;
    int movements = 0;
    int movementRows = 0;
    bool operator==(const Written &) const = default;
};

// What the save of one kind writes: its tables and the warehouse causal of
// its movement (of the sign the kind books), and the bare side's own causal.
struct SavedKind
{
    DocKind kind;
    QString causal;
    QString bareCausal;
    double stockSign;
};

// A new document in the editor's controller: its header as a user fills it
// (customer 1, causal VEN, the kind's warehouse causal dated today) and kRows
// article rows in the working copy, as the rows page stores them.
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
    const QString dataReg = Dates::toIso(Clock::today());
    const int numInt = model.text(QStringLiteral("tNumInt")).toInt();
    Transaction transaction(copy.database());
    for (int riga = 1; riga <= kRows; ++riga) {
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
    transaction.commit();
    controller.setRowCounter(kRows);
    controller.showWorkingCopy();
}

// The whole save as the editor runs it (checks, totals, the number, the
// warehouse movement with its stock, the header and the rows) against the
// same writes in bare SQL in one transaction.
double saveRatio(base::BaseClass &base, const SavedKind &saved)
{
    const KindProfile &profile = KindProfile::of(saved.kind);
    const QString tes = profile.headerTable, rig = profile.rowsTable;
    const QSqlDatabase database = base.database();
    const QString year = base.values().fiscalYearCode;
    const QString today = Dates::toIso(Clock::today());
    // The bare side's documents are dated another day, so that their keys
    // never meet the editor's.
    const QString bareDay = Dates::toIso(Clock::today().addDays(-1));
    DocumentController controller(&base, profile);
    controller.activate();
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

    QList<double> bareTimes, saveTimes;
    Written bareWritten, saveWritten;
    for (int round = 0; round <= kRounds; ++round) {
        newInvoice(controller, QStringLiteral("X%1").arg(round), saved.causal);
        bareTimes << millis(bare);
        controller.runCommand(QStringLiteral("BAnnulla"));
        newInvoice(controller, QStringLiteral("B%1").arg(round), saved.causal);
        bareWritten.documentRows = Sql::value(database, QStringLiteral("SELECT count(*) FROM data.%1 WHERE DataReg = ? "
                                                                       "AND NumInt = ?").arg(rig), {bareDay, bareNumber}).toInt();
        bareWritten.movements = Sql::value(database, QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE NumInt = ? "
                                                                    "AND idCausaleDoc = ?"), {bareNumber, saved.bareCausal}).toInt();
        Outcome outcome;
        saveTimes << millis([&] { outcome = controller.save(); });
        if (!outcome.message.isEmpty() || controller.state() != DocumentController::Browse) {
            std::fprintf(stderr, "salvataggio fallito: %s\n", qPrintable(outcome.message));
            return -1.0;
        }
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
        if (!(saveWritten == Written{kRows, 1, kRows}) || !(bareWritten == saveWritten)) {
            std::fprintf(stderr, "i due lati non hanno scritto lo stesso: %d/%d/%d contro %d/%d/%d\n", saveWritten.documentRows,
                         saveWritten.movements, saveWritten.movementRows, bareWritten.documentRows, bareWritten.movements,
                         bareWritten.movementRows);
            return -1.0;
        }
    }
    // The first round warms the caches.
    bareTimes.removeFirst();
    saveTimes.removeFirst();
    const double bareMs = median(bareTimes), saveMs = median(saveTimes);
    std::printf("salvataggio %s di %d righe con movimento: %.2f ms, scritture semplici %.2f ms\n", qPrintable(profile.stem),
                kRows, saveMs, bareMs);
    return saveMs / bareMs;
}

double searchRatio(base::BaseClass &base)
{
    const KindProfile &profile = KindProfile::of(DocKind::FATVE);
    const QSqlDatabase database = base.database();
    const int year = Clock::today().year();
    {
        Transaction transaction(database);
        for (int id = 100; id < 100 + kCustomers; ++id)
            Sql::exec(database, QStringLiteral("INSERT INTO data.Clienti (id, Codice, Denominazione) VALUES (?, ?, ?)"),
                      {id, QStringLiteral("B%1").arg(id), QStringLiteral("Cliente %1").arg(id)});
        QRandomGenerator random(42);
        const QDate first(year, 1, 1);
        for (int number = 1000; number < 1000 + kInvoices; ++number) {
            Sql::exec(database,
                      QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idCausaleDoc, idEsercizio, "
                                     "idCliente, TotFATVELire, TotFATVElEURO) VALUES (?, ?, ?, 'VEN', ?, ?, 193627, 100)"),
                      {Dates::toIso(first.addDays(random.bounded(365))), number, QString::number(number),
                       QString::number(year), 100 + random.bounded(kCustomers)});
        }
        transaction.commit();
    }

    const SearchCriteria criteria{QStringLiteral("01/05/%1").arg(year), QStringLiteral("31/05/%1").arg(year),
                                  QStringLiteral("B321"), QStringLiteral("Cliente 321")};
    DocumentSearch search(database, profile);
    int found = 0, bareFound = 0;
    auto bare = [&] {
        bareFound = int(Sql::records(database,
                                     QStringLiteral("SELECT DataReg, NumInt, Numero, idCausaleDoc, TotFATVELire, "
                                                    "TotFATVElEURO FROM data.FATVETes WHERE idCliente = ? "
                                                    "AND DataReg >= ? AND DataReg <= ? ORDER BY DataReg, NumInt"),
                                     {321, QStringLiteral("%1-05-01").arg(year), QStringLiteral("%1-05-31").arg(year)})
                            .size());
    };
    auto run = [&] { found = int(search.run(criteria).size()); };
    bare();
    run();
    QList<double> bareTimes, searchTimes;
    for (int round = 0; round < kRounds * 4; ++round) {
        bareTimes << millis(bare);
        searchTimes << millis(run);
    }
    const double bareMs = median(bareTimes), searchMs = median(searchTimes);
    std::printf("ricerca su %d fatture (%d trovate): %.3f ms, query indicizzata semplice %.3f ms (%d)\n", kInvoices,
                found, searchMs, bareMs, bareFound);
    if (found != bareFound || found == 0) {
        std::fprintf(stderr, "le due ricerche non hanno trovato le stesse fatture\n");
        return -1.0;
    }
    return searchMs / bareMs;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Application app(argc, argv);

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    const double sales = saveRatio(*base, {DocKind::FATVE, QStringLiteral("VEN"), QStringLiteral("SCA"), -1.0});
    const double credit = saveRatio(*base, {DocKind::FATNC, QStringLiteral("RES"), QStringLiteral("CAR"), 1.0});
    const double search = searchRatio(*base);
    std::printf("rapporto salvataggio fattura / scritture semplici: %.2f (limite 2)\n", sales);
    std::printf("rapporto salvataggio nota credito / scritture semplici: %.2f (limite 2)\n", credit);
    std::printf("rapporto ricerca / query indicizzata: %.2f (limite 2)\n", search);
    base.reset();
    const bool within = sales > 0 && sales <= 2.0 && credit > 0 && credit <= 2.0 && search > 0 && search <= 2.0;
    return within ? 0 : 1;
}
