// Benchmark of a sales invoice's rows as they come in, one by one, into
// documents of 250, 1,000 and 4,000 rows, measured in the same run in
// processor time, the sizes taking turns round after round:
//  - rows-entered: each row entered on the rows page as a user enters it
//    ("Nuovo", the row's type, code, quantity, "Salva"), the grid and the
//    totals shown again after each one, in the editor shown on screen;
//  - rows-from-notes: the document's rows brought in from its customer's
//    delivery notes (fifty rows a note, its reference row included), as the
//    picker's OK brings them.
// A row should cost the same whatever the length of its document: 4,000 rows
// in at most four times the time of 1,000. Each measure's ratio is the time
// of the 4,000-row document against four times that of the 1,000-row one,
// the fastest quarter of the rounds of each (bench::Comparison), that is the
// time of a row of the long document against a row of the short one (limit
// 1.5: a row of the long document may cost half as much again, no more).
// Both sizes are checked to end with every row in the grid and the same
// totals a row's amounts make. Prints each size's time and the two RESULT
// lines of each measure (the fastest quarter, and "-rounds", the rounds as a
// whole); exits with 1 when a ratio is over its limit. Under
// tools/bench-instructions.sh, "<name>-instructions", the same ratio in
// instructions, on documents of 50, 100 and 400 rows, one round.
//
//   build/bench/bench_rows [entered] [notes] [--rounds N]
// runs the measures named (both when none is), with N rounds instead of
// their own count.
#include "BaseFixture.h"
#include "Amounts.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "DeliveryNotes.h"
#include "DocumentController.h"
#include "DocumentEditor.h"
#include "KindBehaviour.h"
#include "KindProfile.h"
#include "RowsParts.h"
#include "WorkingCopy.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <cstdio>
#include <cstdlib>

using namespace amb;
using namespace amb::invoicing;

namespace {

constexpr int kTimedSizes[] = {250, 1000, 4000};
// While the run counts instructions a row costs some fifty times as much:
// smaller documents, four times as long as each other again.
constexpr int kCountedSizes[] = {50, 100, 400};
constexpr int kSizeCount = 3;
// The sizes of this run.
const int *sizes()
{
    return bench::timedOrCounted<const int *>(kTimedSizes, kCountedSizes);
}
constexpr int kShort = 1; // the 1,000-row document
constexpr int kLong = 2;  // the 4,000-row document
// Rounds of each measure: a round enters 5,250 rows one by one.
constexpr int kEnteredRounds = 9;
constexpr int kNotesRounds = 21;
constexpr int kCountedRounds = 1;
constexpr double kLimit = 1.5;
// The most each measure may run in instructions against its bare limit: a
// few per cent above what the code counts today, which repeats.
constexpr double kEnteredInstructions = 1.05;
constexpr double kNotesInstructions = 1.04;
// The rows of a delivery note, and with its reference row in the invoice.
constexpr int kNoteRows = 49;
constexpr int kRowsPerNote = kNoteRows + 1;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_rows: %s\n", qPrintable(what));
    std::exit(2);
}

QLineEdit *box(DocumentEditor &editor, const char *name)
{
    auto *line = editor.findChild<QLineEdit *>(QString::fromLatin1(name));
    if (!line)
        fail(QStringLiteral("nessun campo %1").arg(QString::fromLatin1(name)));
    return line;
}

void press(QAction *action, const char *key)
{
    if (!action || !action->isEnabled())
        fail(QStringLiteral("pulsante %1 non disponibile").arg(QString::fromLatin1(key)));
    action->trigger();
}

// A new invoice for customer C001, dated today, as "Nuovo" starts it.
void newInvoice(DocumentEditor &editor)
{
    press(editor.action(QStringLiteral("BNuovo")), "BNuovo");
    box(editor, "TNumReg")->setText(QStringLiteral("9001"));
    box(editor, "tCodCli")->setText(QStringLiteral("C001"));
}

// The document abandoned, the working copy emptied.
void abandon(DocumentEditor &editor)
{
    press(editor.action(QStringLiteral("BAnnulla")), "BAnnulla");
}

// One row entered as a user enters it: a service of 32 euro at 10% VAT,
// quantity 1 or 2 turn by turn.
void enterRow(DocumentEditor &editor, QComboBox *types, int riga)
{
    press(editor.rowAction(QStringLiteral("BNuovo")), "BNuovo (righe)");
    types->setCurrentIndex(types->findText(QStringLiteral("Servizio")));
    box(editor, "tArt")->setText(QStringLiteral("INST"));
    box(editor, "tQNT")->setText(riga % 2 == 0 ? QStringLiteral("2") : QStringLiteral("1"));
    press(editor.rowAction(QStringLiteral("BSalva")), "Salva (righe)");
}

// The grid shows every row and the totals shown: what a size must end with.
void checkShown(DocumentEditor &editor, int rows, const QString &taxable)
{
    auto *grid = editor.findChild<QTableView *>(QStringLiteral("GridLoc"));
    if (editor.workingCopy().rowCount() != rows || grid->model()->rowCount() != rows)
        fail(QStringLiteral("%1 righe attese, %2 nella copia di lavoro, %3 nella griglia")
                 .arg(rows)
                 .arg(editor.workingCopy().rowCount())
                 .arg(grid->model()->rowCount()));
    const QString shown = box(editor, "tTotImportoEuro")->text();
    if (shown != taxable)
        fail(QStringLiteral("imponibile %1 atteso, %2 mostrato").arg(taxable, shown));
}

// The taxable amount of the entered rows: 32 euro a row, 64 every second.
QString enteredTaxable(int rows)
{
    return Amounts::plainText(32.0 * rows + 32.0 * (rows / 2));
}

// What a document of `rows` rows entered one by one cost.
bench::Sample enterDocument(DocumentEditor &editor, QComboBox *types, int rows)
{
    newInvoice(editor);
    const bench::Sample taken = bench::sample([&] {
        for (int riga = 1; riga <= rows; ++riga)
            enterRow(editor, types, riga);
    });
    checkShown(editor, rows, enteredTaxable(rows));
    abandon(editor);
    return taken;
}

// The delivery notes of customer 1, yesterday, numbered from 1: as many as
// the long document takes, each of kNoteRows service rows of 5 euro.
QList<ChosenNote> storeNotes(const QSqlDatabase &database)
{
    const QDate day = Clock::today().addDays(-1);
    const int notes = sizes()[kLong] / kRowsPerNote;
    QList<ChosenNote> chosen;
    Transaction transaction(database);
    for (int note = 1; note <= notes; ++note) {
        Sql::exec(database,
                  QStringLiteral("INSERT INTO data.DDTTes (DataReg, NumInt, Numero, idCliente) VALUES (?, ?, ?, 1)"),
                  {Dates::toIso(day), 900000 + note, note});
        for (int riga = 1; riga <= kNoteRows; ++riga) {
            Sql::exec(database,
                      QStringLiteral("INSERT INTO data.DDTRig (DataReg, NumInt, Riga, Deposito, TipoRiga, idArticolo, "
                                     "Descrizione, UM, CdIva, Quantita, PUnitLit, PUnitEuro, Sconto, TotScontiLit, "
                                     "TotScontiEuro, ValoreLit, ValoreEuro, ImpostaLit, ImpostaEuro, TotRigaLit, "
                                     "TotRigaEuro) VALUES (?, ?, ?, NULL, 'S', 1, ?, 'ORE', '10', 1, 9681, 5, 0, 0, 0, "
                                     "9681, 5, 968, 0.5, 10650, 5.5)"),
                      {Dates::toIso(day), 900000 + note, riga, QStringLiteral("Intervento %1 della bolla %2").arg(riga).arg(note)});
        }
        chosen.append({Dates::toDisplay(day), 900000 + note});
    }
    transaction.commit();
    return chosen;
}

// What a document of `rows` rows brought in from delivery notes cost.
bench::Sample importDocument(DocumentEditor &editor, const QList<ChosenNote> &notes, int rows)
{
    newInvoice(editor);
    DeliveryNoteImportPart *part = editor.controller().behaviour().find<DeliveryNoteImportPart>();
    const QList<ChosenNote> chosen = notes.mid(0, rows / kRowsPerNote);
    const bench::Sample taken = bench::sample([&] { part->appendRows(chosen); });
    checkShown(editor, rows, Amounts::plainText(5.0 * kNoteRows * double(chosen.size())));
    abandon(editor);
    return taken;
}

// Rounds of the three sizes, each round taking them in another order; the
// long document's times against four times the short one's.
bench::Comparison measure(const char *name, int rounds, const std::function<bench::Sample(int rows)> &document)
{
    QList<bench::Sample> taken[kSizeCount];
    for (int round = 0; round < rounds; ++round) {
        for (int step = 0; step < kSizeCount; ++step) {
            const int size = (round + step) % kSizeCount;
            taken[size] << document(sizes()[size]);
        }
    }
    QList<double> times[kSizeCount];
    for (int size = 0; size < kSizeCount; ++size) {
        double instructions = 0.0;
        for (const bench::Sample &one : taken[size]) {
            times[size] << one.ms;
            instructions += one.instructions;
        }
        if (bench::instructions::counting())
            std::printf("%s: %5d righe, %.0f istruzioni a riga\n", name, sizes()[size],
                        instructions / double(taken[size].size()) / sizes()[size]);
        else
            std::printf("%s: %5d righe in %.1f ms di processore (%.3f ms a riga)\n", name, sizes()[size],
                        bench::fastest(times[size]), bench::fastest(times[size]) / sizes()[size]);
    }
    // The long document against the short one's cost as many times over as
    // it is longer.
    const double longer = double(sizes()[kLong]) / sizes()[kShort];
    bench::Comparison measured;
    for (qsizetype round = 0; round < taken[kShort].size(); ++round) {
        const bench::Sample &one = taken[kShort].at(round);
        measured.addBare({one.ms * longer, one.instructions * longer});
        measured.addOurs(taken[kLong].at(round));
    }
    return measured;
}

} // namespace

int main(int argc, char **argv)
{
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    bench::Application app(argc, argv);
    QStringList wanted;
    int rounds = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--rounds") && i + 1 < argc)
            rounds = QString::fromLocal8Bit(argv[++i]).toInt();
        else
            wanted << arg;
    }
    const auto runs = [&wanted](const char *name) { return wanted.isEmpty() || wanted.contains(QLatin1String(name)); };

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    bool ok = true;
    {
        DocumentEditor editor(base.get(), KindProfile::of(DocumentKinds::of("FATVE")));
        editor.show();
        auto *types = editor.findChild<QComboBox *>(QStringLiteral("CBTipoRiga"));
        if (runs("entered")) {
            const bench::Comparison measured =
                measure("righe inserite", rounds > 0 ? rounds : bench::rounds(kEnteredRounds, kCountedRounds),
                        [&](int rows) { return enterDocument(editor, types, rows); });
            ok = bench::result("rows-entered", measured, {kLimit, kEnteredInstructions}) && ok;
        }
        if (runs("notes")) {
            const QList<ChosenNote> notes = storeNotes(base->database());
            const bench::Comparison measured =
                measure("righe dalle bolle", rounds > 0 ? rounds : bench::rounds(kNotesRounds, kCountedRounds),
                        [&](int rows) { return importDocument(editor, notes, rows); });
            ok = bench::result("rows-from-notes", measured, {kLimit, kNotesInstructions}) && ok;
        }
    }
    base.reset();
    return ok ? 0 : 1;
}
