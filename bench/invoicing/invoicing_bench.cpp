// Benchmarks of the document editor's storage and search, each against the
// bare SQL that does the same work, measured in the same run:
//  - saving a 1,000-row invoice from the working copy into the archive,
//    against the bare insert-select of the same rows in one transaction
//    (limit: 3 times);
//  - the search of one customer's invoices of one month among 100,000 stored
//    invoices, against the bare indexed query (limit: 2 times).
// Prints the median times and the ratios; exits with 1 when a ratio is over
// its limit.
#include "BaseFixture.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "Dialogs.h"
#include "DocumentSearch.h"
#include "DocumentStore.h"
#include "KindProfile.h"
#include "WorkingCopy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace amb;
using namespace amb::invoicing;
using bench::median;
using bench::millis;

namespace {

constexpr int kRows = 1000;
constexpr int kInvoices = 100000;
constexpr int kCustomers = 500;
constexpr int kRounds = 15;

QString rowColumns(const QSqlDatabase &database)
{
    QStringList names;
    for (const QSqlRecord &record :
         Sql::records(database, QStringLiteral("SELECT name FROM pragma_table_info('FATVERig', 'data') ORDER BY cid")))
        names << Sql::identifier(record.value(0).toString());
    return names.join(QStringLiteral(", "));
}

// A working copy holding one invoice of kRows rows.
void fillWorkingCopy(WorkingCopy &copy, const QSqlDatabase &database, const QString &dataReg)
{
    copy.clear();
    Transaction transaction(database);
    for (int riga = 1; riga <= kRows; ++riga) {
        Sql::exec(database,
                  QStringLiteral("INSERT INTO main.FATVERig (DataReg, NumInt, Riga, Deposito, TipoRiga, idArticolo, "
                                 "Descrizione, UM, CdIva, Quantita, PUnitLit, PUnitEuro, Sconto, TotScontiEuro, ValoreLit, "
                                 "ValoreEuro, ImpostaLit, ImpostaEuro, TotRigaLit, TotRigaEuro) "
                                 "VALUES (?, 0, ?, 'DEP', 'A', 1, ?, 'PZ', '22', 2, 19363, 10, 0, 0, 38725, 20, 8520, 4.4, "
                                 "47245, 24.4)"),
                  {dataReg, riga, QStringLiteral("Articolo di prova numero %1").arg(riga)});
    }
    transaction.commit();
    copy.refresh();
}

double saveRatio(base::BaseClass &base)
{
    const KindProfile &profile = KindProfile::of(DocKind::FATVE);
    const QSqlDatabase database = base.database();
    WorkingCopy copy(database, profile);
    DocumentStore store(base, copy);
    const QString dataReg = Dates::toIso(Clock::today());
    fillWorkingCopy(copy, database, dataReg);
    const QString columns = rowColumns(database);
    QString selected = columns;
    selected.replace(QStringLiteral("\"NumInt\""), QStringLiteral("?"));

    QSqlRecord header = copy.emptyHeader();
    header.setValue(QStringLiteral("DataReg"), dataReg);
    header.setValue(QStringLiteral("Numero"), QStringLiteral("B1"));
    header.setValue(QStringLiteral("idEsercizio"), base.values().fiscalYearCode);
    header.setValue(QStringLiteral("idCliente"), 1);

    int bareNumber = 1000000;
    auto bare = [&] {
        Transaction transaction(database);
        Sql::change(database,
                    QStringLiteral("INSERT INTO data.FATVERig (%1) SELECT %2 FROM main.FATVERig").arg(columns, selected),
                    {++bareNumber});
        transaction.commit();
    };
    auto save = [&] {
        DocumentStore::SaveRequest request;
        request.isNew = true;
        request.header = header;
        const DocumentStore::SaveResult result = store.save(request);
        if (!result.ok)
            std::fprintf(stderr, "salvataggio fallito: %s\n", qPrintable(result.message));
    };
    bare();
    save();
    QList<double> bareTimes, saveTimes;
    for (int round = 0; round < kRounds; ++round) {
        bareTimes << millis(bare);
        saveTimes << millis(save);
    }
    const double bareMs = median(bareTimes), saveMs = median(saveTimes);
    std::printf("salvataggio fattura di %d righe: %.2f ms, insert-select semplice %.2f ms\n", kRows, saveMs, bareMs);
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
    return searchMs / bareMs;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::setUp();

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    const double save = saveRatio(*base);
    const double search = searchRatio(*base);
    std::printf("rapporto salvataggio / insert-select: %.2f (limite 3)\n", save);
    std::printf("rapporto ricerca / query indicizzata: %.2f (limite 2)\n", search);
    base.reset();
    return save <= 3.0 && search <= 2.0 ? 0 : 1;
}
