// Benchmark of the sales invoice's totals: the expenses total, the VAT
// summary and the document totals recomputed from every row (as a save
// reads them from the working copy's table) for a document of 250, 500 and
// 1,000 rows, measured in the same run in
// processor time, the sizes taking turns round after round. The work should
// grow with the rows and no faster: the ratios of the times should stay at
// or below the ratios of the rows (2 and 4).
// Prints each size's time (the mean of its fastest quarter of recomputes,
// bench::fastest), the ratios of those times and the line
// "RESULT totals-rows": the 1,000-row document's time against its bare
// limit, four times the 250-row one's, that is the time of a row in the
// large document against a row in the small one (limit 1.5: a row of the
// large document may cost half as much again, no more), and
// "RESULT totals-rows-rounds", the same over the recomputes as a whole
// (bench::Comparison); exits with 1 when either is over. Under
// tools/bench-instructions.sh, "RESULT totals-rows-instructions", the same
// ratio in the instructions of two rounds of three recomputes.
#include "BaseFixture.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "DocumentEditor.h"
#include "KindBehaviour.h"
#include "KindProfile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <cstdio>

using namespace amb;
using namespace amb::invoicing;

namespace {

// Rounds of the three sizes, each round taking them in another order; the
// recomputes timed in each size of a round.
constexpr int kRounds = 41;
constexpr int kRepeats = 20;
// While the run counts instructions: a count repeats, a recompute runs some
// fifty times slower.
constexpr int kCountedRounds = 2;
constexpr int kCountedRepeats = 3;
constexpr double kLimit = 1.5;
// The most the large document may run in instructions against its bare
// limit: a few per cent above what the code counts today, which repeats.
constexpr double kInstructionsLimit = 0.87;
constexpr int kSizes[] = {250, 500, 1000};

// The working copy's rows: four VAT codes and, every seventh row, none.
void fillRows(const QSqlDatabase &database, int rows)
{
    static const QStringList codes = {QStringLiteral("22"), QStringLiteral("10"), QStringLiteral("4"), QStringLiteral("E10")};
    Transaction transaction(database);
    Sql::exec(database, QStringLiteral("DELETE FROM main.FATVERig"));
    for (int riga = 1; riga <= rows; ++riga) {
        const QVariant code = riga % 7 == 0 ? QVariant() : QVariant(codes.at(riga % codes.size()));
        const double value = 10.0 + riga % 13;
        Sql::exec(database,
                  QStringLiteral("INSERT INTO main.FATVERig (DataReg, NumInt, Riga, TipoRiga, Descrizione, CdIva, Quantita, "
                                 "PUnitEuro, ValoreEuro, ImpostaEuro, TotRigaEuro) VALUES (?, 1, ?, 'N', ?, ?, 1, ?, ?, ?, ?)"),
                  {Dates::toIso(Clock::today()), riga, QStringLiteral("Riga %1").arg(riga), code, value, value,
                   value * 0.22, value * 1.22});
    }
    transaction.commit();
}

void setText(DocumentEditor &editor, const char *name, const QString &text)
{
    editor.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
}

// The editor's totals recomputed on `rows` rows just written: the processor
// milliseconds (or instructions) of each of a few recomputes after a first
// one, each reading the rows from the table, as a save does.
QList<bench::Sample> recompute(DocumentEditor &editor, int rows)
{
    fillRows(editor.workingCopy().database(), rows);
    TotalsPart &totals = editor.controller().behaviour().totals();
    const auto fromTheTable = [&totals] {
        const SalesTotals::Hold read = totals.holdRowSums();
        totals.refreshTotals();
    };
    fromTheTable();
    QList<bench::Sample> times;
    const int repeats = bench::timedOrCounted(kRepeats, kCountedRepeats);
    for (int repeat = 0; repeat < repeats; ++repeat)
        times << bench::sample(fromTheTable);
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    bench::Application app(argc, argv);

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    bench::Comparison measured;
    {
        DocumentEditor editor(base.get(), KindProfile::of(DocumentKinds::of("FATVE")));
        editor.show();
        // A weighted expense, two with their own VAT code, one unused.
        setText(editor, "DSSpesa1", QStringLiteral("Trasporto"));
        setText(editor, "EURSpesa1", QStringLiteral("25"));
        editor.findChild<QCheckBox *>(QStringLiteral("CHKSpesa1"))->setChecked(true);
        setText(editor, "DSSpesa2", QStringLiteral("Imballo"));
        setText(editor, "EURSpesa2", QStringLiteral("8,5"));
        setText(editor, "IVASpesa2", QStringLiteral("22"));
        setText(editor, "DSSpesa3", QStringLiteral("Bolli"));
        setText(editor, "EURSpesa3", QStringLiteral("2"));
        setText(editor, "IVASpesa3", QStringLiteral("FC"));
        setText(editor, "EURSpesa4", QStringLiteral("0"));

        // The sizes of a round in turn, so that none always runs first; the
        // ratios are those of the sizes' fastest recomputes.
        QList<double> times[3];
        QList<double> counts[3];
        for (int round = 0; round < bench::rounds(kRounds, kCountedRounds); ++round) {
            for (int step = 0; step < 3; ++step) {
                const int size = (round + step) % 3;
                for (const bench::Sample &taken : recompute(editor, kSizes[size])) {
                    times[size] << taken.ms;
                    counts[size] << taken.instructions;
                }
            }
        }
        // Each size's figure: the fastest recomputes' time, or while the run
        // counts the mean instructions of a recompute.
        const bool counting = bench::instructions::counting();
        const auto figure = [&](int size) {
            return counting ? bench::Comparison::sum(counts[size]) / qMax<qsizetype>(1, counts[size].size())
                            : bench::fastest(times[size]);
        };
        for (int size = 0; size < 3; ++size) {
            recompute(editor, kSizes[size]);
            std::printf(counting ? "%5d righe: %.0f istruzioni (totale %s euro)\n"
                                 : "%5d righe: %.3f ms di processore (totale %s euro)\n",
                        kSizes[size], figure(size),
                        qPrintable(editor.findChild<QLineEdit *>(QStringLiteral("tTotFattEuro"))->text()));
        }
        std::printf("rapporto 500/250 righe: %.2f (righe x2)\n", figure(1) / qMax(1e-9, figure(0)));
        std::printf("rapporto 1000/500 righe: %.2f (righe x2)\n", figure(2) / qMax(1e-9, figure(1)));
        // Four times the rows, against four times the small document's time.
        QList<double> linear, linearCounts;
        for (double ms : times[0])
            linear << 4.0 * ms;
        for (double count : counts[0])
            linearCounts << 4.0 * count;
        measured = bench::Comparison{linear, times[2], linearCounts, counts[2]};
        Sql::exec(base->database(), QStringLiteral("DELETE FROM main.FATVERig"));
    }
    base.reset();
    return bench::result("totals-rows", measured, {kLimit, kInstructionsLimit}) ? 0 : 1;
}
