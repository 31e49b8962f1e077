// Composing a sales invoice from a 1,000-row delivery note through the
// wizard's composition (number, header, rows and the header's totals worked
// out of the rows, in one transaction), against the bare insert-select of
// the same 1,000 rows and the bare sums by VAT code that give the same
// totals, in one transaction, measured in the same run in processor time
// (both are work of this process). Prints each side's time (the mean of its
// fastest rounds, bench::fastest) and "RESULT compose <ratio> limit 3.00 ok"
// (or OVER), the ratio of those times; exits with 1 when the two did not
// write the same rows and work out the same totals, or the ratio is over 3.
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

// The euro taxable, VAT and total stored on a composed invoice's header.
QList<double> totalsOf(const QSqlDatabase &database, const TargetKind &target, const QString &dataReg, qint32 numInt)
{
    QList<double> totals;
    for (const QString &part : target.totals)
        totals << Sql::value(database,
                             QStringLiteral("SELECT %1 FROM %2 WHERE DataReg = ? AND NumInt = ?")
                                 .arg(Sql::identifier(target.euroTotal(part)), Sql::table(db::Data, target.headerTable)),
                             {dataReg, numInt})
                      .toDouble();
    return totals;
}

int rowsOf(const QSqlDatabase &database, const QString &dataReg, qint32 numInt)
{
    return Sql::value(database, QStringLiteral("SELECT count(*) FROM data.FATVERig WHERE DataReg = ? AND NumInt = ?"),
                      {dataReg, numInt})
        .toInt();
}

// The ratio of the composition's fastest rounds to the bare insert-select's;
// `sameWork` tells whether both wrote the same rows every time and the same totals.
double composeRatio(base::BaseClass &base, bool &sameWork)
{
    const QSqlDatabase database = base.database();
    const QDate noteDate = Clock::today().addDays(-1);
    addDeliveryNote(database, Dates::toIso(noteDate));
    const QString today = Dates::toIso(Clock::today());

    CompositionRequest request;
    request.source = WizardKinds::source(1);
    request.target = WizardKinds::target(1);
    request.sourceText = request.source->text;
    request.targetText = request.target->text;
    request.sourceDataReg = noteDate;
    request.sourceNumInt = kNoteNumber;
    request.sourceNumero = QString::number(kNoteNumber);
    const std::unique_ptr<DocumentComposer> composer = DocumentComposer::create(base);
    QList<double> composedTotals;

    auto compose = [&] {
        const CompositionResult result = composer->compose(request);
        if (result.status != CompositionResult::Status::Composed) {
            std::fprintf(stderr, "composizione fallita: %s\n", qPrintable(result.text));
            sameWork = false;
            return;
        }
        const qint32 number = result.text.section(QLatin1Char(' '), -1).toInt();
        sameWork = sameWork && rowsOf(database, today, number) == kRows;
        composedTotals = totalsOf(database, *request.target, today, number);
    };
    const QString columns = QString::fromLatin1(kRowColumns);
    qint32 bareNumber = 1000000;
    double bareTotals[3] = {};
    auto bare = [&] {
        ++bareNumber;
        Transaction transaction(database);
        const int rows = Sql::change(database,
                                     QStringLiteral("INSERT INTO data.FATVERig (DataReg, NumInt, Riga, %1) SELECT ?, ?, Riga, "
                                                    "%1 FROM data.DDTRig WHERE DataReg = ? AND NumInt = ?")
                                         .arg(columns),
                                     {today, bareNumber, Dates::toIso(noteDate), kNoteNumber});
        // The invoice's totals: its rows' taxable by VAT code, each code's
        // VAT at its rate, rounded to the cent.
        double taxable = 0.0, vat = 0.0;
        for (const QSqlRecord &group :
             Sql::records(database,
                          QStringLiteral("SELECT SUM(r.ValoreEuro), Iva.Perc FROM data.FATVERig AS r LEFT JOIN data.Iva "
                                         "ON r.CdIva = Iva.Codice WHERE r.DataReg = ? AND r.NumInt = ? GROUP BY r.CdIva"),
                          {today, bareNumber})) {
            const double groupTaxable = Amounts::round(group.value(0).toDouble(), 2);
            taxable += groupTaxable;
            vat += Amounts::round(groupTaxable * group.value(1).toDouble() / 100.0, 2);
        }
        bareTotals[0] = Amounts::round(taxable, 2);
        bareTotals[1] = Amounts::round(vat, 2);
        bareTotals[2] = Amounts::round(taxable + vat, 2);
        transaction.commit();
        sameWork = sameWork && rows == kRows;
    };
    bare();
    compose();
    // Both sides work out the same totals, those the composition stored.
    sameWork = sameWork && composedTotals == QList<double>{bareTotals[0], bareTotals[1], bareTotals[2]};
    const bench::Comparison measured =
        bench::compare(kRounds, [&] { return bench::cpuMillis(bare); }, [&] { return bench::cpuMillis(compose); });
    std::printf("composizione fattura da D.D.T. di %d righe: %.2f ms, insert-select semplice %.2f ms (processore)\n", kRows,
                measured.oursFastest(), measured.bareFastest());
    return measured.ratio();
}

} // namespace

int main(int argc, char **argv)
{
    bench::Application app(argc, argv);

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    bool sameWork = true;
    const double ratio = composeRatio(*base, sameWork);
    if (!sameWork)
        std::printf("le due parti non hanno scritto le stesse righe\n");
    base.reset();
    const bool fast = bench::result("compose", ratio, 3.0);
    return sameWork && fast ? 0 : 1;
}
