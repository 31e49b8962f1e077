// Composing a sales invoice from a 1,000-row delivery note through the
// wizard's composition (number, header, rows and the header's totals worked
// out of the rows, in one transaction), against the bare writes of the same
// invoice in one transaction: a number of a register of its own, the
// totals worked out of the note's rows as the composition works them out
// (the rows grouped by VAT code, each group's VAT the sum of its rows' VAT
// to the cent, each lire total the euro one converted), the header written
// with them and the 1,000 rows copied by one insert-select. Both are work
// of this process, measured in the same run in processor time; what each
// side wrote is checked after its timed round, outside it. Prints each
// side's time (the mean of its fastest rounds, bench::fastest), "RESULT
// compose <ratio> limit 2.30 ok" (or OVER), the ratio of those times, and
// "RESULT compose-rounds", the ratio of the rounds as a whole
// (bench::Comparison); exits with 1 when the two did not write the same
// rows and the same totals, or either ratio is over 2.3. Under
// tools/bench-instructions.sh, "RESULT compose-instructions", the
// instructions of ten rounds of each side against its own limit.
//
//   build/bench/bench_compose
#include "Amounts.h"
#include "BaseFixture.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "DocumentComposer.h"
#include "WizardKinds.h"

#include <cstdio>

using namespace amb;
using namespace amb::wizard;

namespace {

constexpr int kRows = 1000;
constexpr int kRounds = 401;
// While the run counts instructions: a count repeats, a round runs some
// fifty times slower.
constexpr int kCountedRounds = 10;
constexpr double kLimit = 2.3;
// Within a few per cent of the composition's count against the bare writes.
constexpr double kInstructionsLimit = 1.83;
constexpr int kNoteNumber = 900;

const char *const kRowColumns = "Deposito, TipoRiga, idArticolo, Descrizione, UM, CdIva, Quantita, PUnitLit, PUnitEuro, "
                                "Sconto, TotScontiLit, TotScontiEuro, ValoreLit, ValoreEuro, ImpostaLit, ImpostaEuro, "
                                "TotRigaLit, TotRigaEuro";

// A delivery note of kRows rows, registered on `dataReg`.
void addDeliveryNote(const QSqlDatabase &database, const QString &dataReg)
{
    Transaction transaction(database);
    Sql::exec(database,
              QStringLiteral("INSERT INTO data.DDTTes (DataReg, NumInt, Numero, idCausaleDoc, idEsercizio, idCliente, DSCli, "
                             "ImponDDTLire, ImponDDTlEURO, ImpostaDDTLire, ImpostaDDTlEURO, TotDDTLire, TotDDTlEURO) "
                             "VALUES (?, ?, ?, 'VEN', '2001', 1, 'Cliente di prova', 38725000, 20000, 8519500, 4400, "
                             "47244500, 24400)"),
              {dataReg, kNoteNumber, kNoteNumber});
    for (int riga = 1; riga <= kRows; ++riga) {
        Sql::exec(database,
                  QStringLiteral("INSERT INTO data.DDTRig (DataReg, NumInt, Riga, %1) VALUES (?, ?, ?, 'DEP', 'A', 1, ?, "
                                 "'PZ', '22', 2, 19363, 10, 0, 0, 0, 38725, 20, 8520, 4.4, 47245, 24.4)")
                      .arg(QString::fromLatin1(kRowColumns)),
                  {dataReg, kNoteNumber, riga, QStringLiteral("Articolo di prova numero %1").arg(riga)});
    }
    transaction.commit();
}

// The six totals stored on an invoice's header (euro and lire of the
// taxable, the VAT and the total).
QList<double> totalsOf(const QSqlDatabase &database, const TargetKind &target, const QString &dataReg, qint32 numInt)
{
    QStringList columns;
    for (const QString &part : target.totals)
        columns << Sql::identifier(target.euroTotal(part)) << Sql::identifier(target.lireTotal(part));
    const QSqlRecord stored = Sql::records(database,
                                           QStringLiteral("SELECT %1 FROM %2 WHERE DataReg = ? AND NumInt = ?")
                                               .arg(columns.join(QStringLiteral(", ")),
                                                    Sql::table(db::Data, target.headerTable)),
                                           {dataReg, numInt})
                                  .value(0);
    QList<double> totals;
    for (int i = 0; i < stored.count(); ++i)
        totals << stored.value(i).toDouble();
    return totals;
}

int rowsOf(const QSqlDatabase &database, const QString &dataReg, qint32 numInt)
{
    return Sql::value(database, QStringLiteral("SELECT count(*) FROM data.FATVERig WHERE DataReg = ? AND NumInt = ?"),
                      {dataReg, numInt})
        .toInt();
}

// The bare side's register: numbers of its own, so that its invoices never
// meet the composition's.
const QString kBareRegister = QStringLiteral("BARE");

// The rounds of the composition and of the bare side, in turn; `sameWork`
// tells whether both wrote the same rows every time and the same totals.
// What each side wrote is checked after it was timed.
bench::Comparison composeRounds(base::BaseClass &base, bool &sameWork)
{
    const QSqlDatabase database = base.database();
    const QDate noteDate = Clock::today().addDays(-1);
    addDeliveryNote(database, Dates::toIso(noteDate));
    const QString today = Dates::toIso(Clock::today());
    // The bare side's invoices are dated another day, so that their keys
    // never meet the composition's.
    const QString bareDay = Dates::toIso(noteDate.addDays(-1));
    const QString year = base.values().fiscalYearCode;
    const double euroRate = base.values().euroRate;

    CompositionRequest request;
    request.source = WizardKinds::source(1);
    request.target = WizardKinds::target(1);
    request.sourceText = request.source->text;
    request.targetText = request.target->text;
    request.sourceDataReg = noteDate;
    request.sourceNumInt = kNoteNumber;
    request.sourceNumero = QString::number(kNoteNumber);
    const std::unique_ptr<DocumentComposer> composer = DocumentComposer::create(base);
    CompositionResult composed;
    auto compose = [&] { composed = composer->compose(request); };
    // What the composition wrote, read after its round was timed.
    QList<double> composedTotals;
    auto checkComposed = [&] {
        if (composed.status != CompositionResult::Status::Composed) {
            std::fprintf(stderr, "composizione fallita: %s\n", qPrintable(composed.text));
            sameWork = false;
            return;
        }
        const qint32 number = composed.text.section(QLatin1Char(' '), -1).toInt();
        sameWork = sameWork && rowsOf(database, today, number) == kRows;
        composedTotals = totalsOf(database, *request.target, today, number);
    };

    // The bare side: a number of its register, the invoice's totals worked
    // out of the delivery note's rows as the sales invoice's rule does it
    // (the rows grouped by VAT code, each group's VAT the sum of its rows'
    // VAT to the cent; the rows without a code add their own amounts; each
    // lire total the euro one converted), the header written with them
    // from the note's header, and the rows copied, in one transaction.
    Sql::exec(database, QStringLiteral("INSERT INTO data.Numeratori (idTipo, idCodice, idEsercizio, Progressivo) "
                                       "VALUES ('*', ?, ?, 1000000)"),
              {kBareRegister, year});
    const QString columns = QString::fromLatin1(kRowColumns);
    const QString sourceKey = QStringLiteral("DataReg = ? AND NumInt = ?");
    qint32 bareNumber = 0;
    int bareRows = 0;
    auto bare = [&] {
        Transaction transaction(database);
        bareNumber = Sql::value(database, QStringLiteral("UPDATE data.Numeratori SET Progressivo = Progressivo + 1 "
                                                         "WHERE idTipo = '*' AND idCodice = ? AND idEsercizio = ? "
                                                         "RETURNING Progressivo"),
                                {kBareRegister, year})
                         .toInt();
        double taxable = 0.0, vat = 0.0;
        QSqlQuery groups = Sql::exec(database,
                                     QStringLiteral("SELECT coalesce(CdIva, '') <> '', SUM(ValoreEuro), SUM(ImpostaEuro) "
                                                    "FROM data.DDTRig WHERE %1 GROUP BY CdIva")
                                         .arg(sourceKey),
                                     {Dates::toIso(noteDate), kNoteNumber});
        while (groups.next()) {
            taxable += groups.value(1).toDouble();
            vat += groups.value(0).toBool() ? Amounts::round(groups.value(2).toDouble(), 2) : groups.value(2).toDouble();
        }
        groups.finish();
        const double total = taxable + vat;
        const auto lire = [euroRate](double euro) { return Amounts::round(euro * euroRate, 0); };
        Sql::change(database,
                    QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idCausaleDoc, idEsercizio, idCliente, "
                                   "DSCli, ImponFATVElEURO, ImponFATVELire, ImpostaFATVElEURO, ImpostaFATVELire, "
                                   "TotFATVElEURO, TotFATVELire) SELECT ?, ?, ?, idCausaleDoc, ?, idCliente, DSCli, ?, ?, "
                                   "?, ?, ?, ? FROM data.DDTTes WHERE %1")
                        .arg(sourceKey),
                    {bareDay, bareNumber, QString::number(bareNumber), year, taxable, lire(taxable), vat, lire(vat), total,
                     lire(total), Dates::toIso(noteDate), kNoteNumber});
        bareRows = Sql::change(database,
                               QStringLiteral("INSERT INTO data.FATVERig (DataReg, NumInt, Riga, %1) SELECT ?, ?, Riga, %1 "
                                              "FROM data.DDTRig WHERE %2")
                                   .arg(columns, sourceKey),
                               {bareDay, bareNumber, Dates::toIso(noteDate), kNoteNumber});
        transaction.commit();
    };
    auto checkBare = [&] { sameWork = sameWork && bareRows == kRows; };
    bare();
    checkBare();
    compose();
    checkComposed();
    // Both sides work out the same totals, those the composition stored.
    sameWork = sameWork && !composedTotals.isEmpty()
               && composedTotals == totalsOf(database, *request.target, bareDay, bareNumber);
    return bench::compare(
        bench::rounds(kRounds, kCountedRounds),
        [&] {
            const bench::Sample taken = bench::sample(bare);
            checkBare();
            return taken;
        },
        [&] {
            const bench::Sample taken = bench::sample(compose);
            checkComposed();
            return taken;
        });
}

} // namespace

int main(int argc, char **argv)
{
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    bench::Application app(argc, argv);

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    bool sameWork = true;
    const bench::Comparison measured = composeRounds(*base, sameWork);
    std::printf("composizione fattura da D.D.T. di %d righe: %.2f ms, scrittura semplice %.2f ms (processore)\n", kRows,
                measured.oursFastest(), measured.bareFastest());
    if (!sameWork)
        std::printf("le due parti non hanno scritto le stesse righe e gli stessi totali\n");
    base.reset();
    const bool fast = bench::result("compose", measured, {kLimit, kInstructionsLimit});
    return sameWork && fast ? 0 : 1;
}
