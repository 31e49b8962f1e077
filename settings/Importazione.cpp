/*
 * The import window offers one check box per table of PreviousEdition::tables(). Importa asks for
 * a previous-edition file, opens it as a PreviousEditionFile, and runs RegistryImport with
 * listener callbacks that drive the progress label and bar. Azzeramento, after a question, clears
 * the ticked tables. setRunning disables every action and box during an import, and closeEvent
 * refuses to close meanwhile unless the program is ending. The constructor raises the base's
 * open-form count and the destructor lowers it, so the two must stay paired.
 */
#include "Importazione.h"

#include "Database.h"
#include "Dialogs.h"
#include "PreviousEditionFile.h"
#include "ProgramState.h"
#include "RegistryImport.h"
#include "WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace amb::settings {

namespace {
// How often the rows read of a table are shown while it is copied row by row.
constexpr qint64 kRowsBetweenUpdates = 250;
} // namespace

Importazione::Importazione(IBase *base, const QString &programTitle, QWidget *parent)
    : QWidget(parent)
    , m_base(base)
    , m_programTitle(programTitle)
{
    // The target database is opened with the window: when it cannot be, the
    // window does not load (and is not counted).
    m_base->database();
    setObjectName(QStringLiteral("Importazione"));
    m_base->setOpenFormsCount(m_base->openFormsCount() + 1);
    m_base->registerForm(this);
    m_base->registerWindowHandle(qintptr(this));
    setWindowTitle(m_base->values().appTitle + QStringLiteral(" : Importazione da Ambrivo IV"));

    auto *layout = new QVBoxLayout(this);
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("Toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each entry binds an object name, a caption and the member that runs it. Every action, the
    // exit action included, is stored under its object name so action(key) can find it.
    const struct
    {
        const char *key;
        const char *text;
        void (Importazione::*run)();
    } tools[] = {{"BImporta", "Importa", &Importazione::importTables},
                 {"BElimina", "Azzeramento Dati", &Importazione::clearTables}};
    for (const auto &tool : tools) {
        QAction *action = toolbar->addAction(QString::fromUtf8(tool.text));
        action->setObjectName(QString::fromLatin1(tool.key));
        connect(action, &QAction::triggered, this, tool.run);
        m_actions.insert(action->objectName(), action);
    }
    QAction *exit = toolbar->addAction(QStringLiteral("   Esci   "));
    exit->setObjectName(QStringLiteral("BEsci"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    m_actions.insert(exit->objectName(), exit);
    layout->addWidget(toolbar);

    auto *frame = new QGroupBox(QStringLiteral("TABELLE GESTIBILI"), this);
    frame->setObjectName(QStringLiteral("FRMTabelle"));
    auto *grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(24);
    const QList<ImportTable> &tables = PreviousEdition::tables();
    // `i % 3` gives the row and `i / 3` the column, so the boxes fill three rows column by column:
    // the box at i = 4 lands on row 1, column 1.
    for (int i = 0; i < tables.size(); ++i) {
        auto *box = new QCheckBox(tables.at(i).caption, frame);
        box->setObjectName(tables.at(i).box);
        grid->addWidget(box, i % 3, i / 3);
        m_boxes.insert(box->objectName(), box);
    }
    layout->addWidget(frame);

    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("lblStato"));
    layout->addWidget(m_progressText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("PBImporta"));
    m_progress->setTextVisible(true);
    layout->addWidget(m_progress);
    layout->addStretch(1);
    // A range of 0 to 1 rather than 0 to 0 keeps QProgressBar from showing its busy indicator
    // while the bar is idle.
    showProgress(QString(), 0, 1);
}

Importazione::~Importazione()
{
    m_base->notifyFormClosed();
    m_base->setOpenFormsCount(m_base->openFormsCount() - 1);
}

QAction *Importazione::action(const QString &key) const
{
    return m_actions.value(key);
}

QCheckBox *Importazione::box(const QString &name) const
{
    return m_boxes.value(name);
}

// The tables are walked in PreviousEdition::tables() order, not in the order they were ticked.
// Every table has a box from the constructor, so the lookup in m_boxes finds one.
QList<ImportTable> Importazione::tickedTables(const QString &noneTicked)
{
    QList<ImportTable> ticked;
    for (const ImportTable &table : PreviousEdition::tables()) {
        if (m_boxes.value(table.box)->isChecked())
            ticked << table;
    }
    if (ticked.isEmpty())
        ui::showMessage(noneTicked, m_base->values().appTitle, ui::Icon::Information, ui::Button::Ok,
                        ui::Button::NoButton, this);
    return ticked;
}

// The exit action is disabled too, and the close event guards the other ways of closing. Ending a
// run also resets the progress to idle.
void Importazione::setRunning(bool running)
{
    m_running = running;
    for (QAction *action : std::as_const(m_actions))
        action->setEnabled(!running);
    for (QCheckBox *box : std::as_const(m_boxes))
        box->setEnabled(!running);
    if (!running)
        showProgress(QString(), 0, 1);
}

void Importazione::showProgress(const QString &text, int done, int total)
{
    m_progressText->setText(text);
    m_progress->setRange(0, total);
    m_progress->setValue(done);
    // With done 2 and total 5 the bar reads "2 di 5 tabelle". An empty text empties the format, so
    // the idle bar shows no numbers.
    m_progress->setFormat(text.isEmpty() ? QString() : QStringLiteral("%1 di %2 tabelle").arg(done).arg(total));
    // Painted now: no events are let in while a table is copied.
    m_progressText->repaint();
    m_progress->repaint();
}

void Importazione::showFailure(const QString &text)
{
    ui::showMessage(text, m_base->values().appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, this);
}

// The m_running guard stops a second import started from a callback while this one runs.
// Cancelling at the tick check or at the file choice changes nothing.
void Importazione::importTables()
{
    if (m_running)
        return;
    const QList<ImportTable> tables = tickedTables(PreviousEdition::kNothingToImport);
    if (tables.isEmpty())
        return;
    ui::showMessage(PreviousEdition::kChooseFile, m_programTitle, ui::Icon::None, ui::Button::Ok,
                    ui::Button::NoButton, this);
    const QString path = ui::Dialogs::current().openFile(this, {QString(), QString(), PreviousEdition::kFileFilter});
    if (path.isEmpty())
        return;

    setRunning(true);
    // The wait cursor is dropped before each table's completion message, so the message box shows
    // the normal cursor, and the starting callback creates it again for the next table.
    std::optional<ui::WaitCursor> wait(std::in_place);
    // A failure comes either from importTables' return value or from a thrown Error turned into a
    // Failure with the file path. It is shown only after the cursor is reset and the window is
    // enabled again.
    std::optional<RegistryImport::Failure> failure;
    try {
        const QSqlDatabase database = m_base->database();
        const std::unique_ptr<PreviousEditionFile> file =
            PreviousEditionFile::open(path, database, m_base->values().programFolder);
        RegistryImport import(database);
        QString current;
        RegistryImport::Listener listener;
        // While the file is being read the bar stays at 0 out of the number of ticked tables.
        listener.fileRead = [&](qint64 rows) {
            showProgress(QStringLiteral("Lettura del file in corso... %1 righe lette").arg(QLocale().toString(rows)), 0,
                         int(tables.size()));
            // The window stays painted while the reader program runs; the
            // user's input waits for the import's end.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        listener.starting = [&](const ImportTable &table, int index, int total) {
            if (!wait)
                wait.emplace();
            current = QStringLiteral("Importazione di %1 in corso...").arg(table.caption);
            showProgress(current, index, total);
        };
        // Only every 250th row is shown, for example rows 250 and 500. The bar's value and maximum
        // are passed back unchanged.
        listener.rowRead = [&](qint64 rows) {
            if (rows % kRowsBetweenUpdates == 0)
                showProgress(current + QStringLiteral(" %1 letti").arg(QLocale().toString(rows)), m_progress->value(),
                             m_progress->maximum());
        };
        // The bar advances one table, from its current value, before the per-table count message.
        listener.imported = [&](const ImportTable &table, int added, qint64 sourceRows) {
            showProgress(QStringLiteral("Importazione di %1 completata").arg(table.caption), m_progress->value() + 1,
                         m_progress->maximum());
            wait.reset();
            ui::showMessage(PreviousEdition::importedMessage(table, added, sourceRows), QString(), ui::Icon::None,
                            ui::Button::Ok, ui::Button::NoButton, this);
        };
        failure = import.importTables(*file, tables, listener);
    } catch (const Error &error) {
        failure = RegistryImport::Failure::of(QString(), error, path);
    }
    wait.reset();
    setRunning(false);
    if (failure)
        showFailure(failure->message());
}

void Importazione::clearTables()
{
    if (m_running)
        return;
    const QString appTitle = m_base->values().appTitle;
    const QList<ImportTable> tables = tickedTables(PreviousEdition::kNothingToClear);
    if (tables.isEmpty())
        return;
    if (ui::showMessage(PreviousEdition::kClearQuestion, appTitle, ui::Icon::None, ui::Button::Yes | ui::Button::No,
                        ui::Button::NoButton, this)
        != ui::Button::Yes)
        return;
    // Only a positive count of kept VAT codes adds the extra note. The wait cursor lives inside
    // the try, so it is restored before any message appears.
    int keptVatCodes = 0;
    try {
        ui::WaitCursor wait;
        keptVatCodes = RegistryImport(m_base->database()).clearTables(tables);
    } catch (const Error &error) {
        // After an error the done message is skipped entirely.
        showFailure(error.shown());
        return;
    }
    QString done = PreviousEdition::kClearDone;
    if (keptVatCodes > 0)
        done += QStringLiteral("\n\n") + PreviousEdition::kUsedVatCodesKept;
    ui::showMessage(done, appTitle, ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, this);
}

void Importazione::closeEvent(QCloseEvent *event)
{
    // The import runs to its end (its messages keep the user in it).
    if (m_running && !ProgramState::isEnding()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace amb::settings
