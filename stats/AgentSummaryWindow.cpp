/*
 * The agent summary window: a criteria page with the period, customer, agent, percentage, the nine
 * sums and the two commissions, and a lists page with one paged grid for each kind. Elabora runs
 * the checks, then AgentSummary::run. The result fills the sum boxes and m_totals, from which the
 * commissions are computed, and the three list models, which read the work table a page at a time.
 * The customer and agent fields keep the code, name and hidden id in step: a typed code looks up
 * the name and id, a set id writes the code back, and a double click opens the registry lookup.
 * Printing needs valid boxes and a non-empty last run; it hands the report that run's agent and
 * period together with the commissions shown now. Most handlers do nothing when the window has no
 * base.
 */
#include "AgentSummaryWindow.h"

#include "AgentSummaryInput.h"
#include "AgentSummaryReport.h"
#include "Amounts.h"
#include "Clock.h"
#include "Database.h"
#include "Dialogs.h"
#include "FieldLabel.h"
#include "KeyFilter.h"
#include "StatisticsPages.h"
#include "StatsWidgets.h"
#include "SummaryDocumentsModel.h"
#include "WaitCursor.h"
#include "WindowFitting.h"
#include "WindowedGrid.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace amb::stats {

namespace {

// A box the window fills itself: read only, numbers to the right.
QLineEdit *resultBox(const QString &name, const QString &text)
{
    auto *box = named(new QLineEdit(text), name);
    box->setReadOnly(true);
    // Click focus only, so tabbing skips boxes the user cannot edit.
    box->setFocusPolicy(Qt::ClickFocus);
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(120);
    // Wide enough for the largest sum, first digit included.
    fitAmountBox(box);
    return box;
}

QLineEdit *codeBox(const QString &name)
{
    auto *box = named(new QLineEdit, name);
    box->setFixedWidth(100);
    return box;
}

QLineEdit *nameBox(const QString &name)
{
    auto *box = named(new QLineEdit, name);
    box->setReadOnly(true);
    // The name is filled only by the code look-up, so the box is read only and left out of the tab
    // order.
    box->setFocusPolicy(Qt::ClickFocus);
    box->setMinimumWidth(280);
    return box;
}

} // namespace

AgentSummaryWindow::AgentSummaryWindow(IBase *base, QWidget *parent)
    : StatsWindow(parent)
{
    setObjectName(QStringLiteral("FRMRIEPAGE"));
    buildWindow();
    if (base)
        setWindowTitle(base->values().appTitle + QStringLiteral(" : Riepilogo per Agente"));
    // The window always opens on the criteria page.
    m_tabs->setCurrentIndex(0);
    // The fitted size is used, but never smaller than 800 by 540.
    resize(fittedSize(this).expandedTo(QSize(800, 540)));
    load(base);
    // The report exists only with a base; report() and printEntry dereference m_report, and
    // printEntry returns earlier when there is no base.
    if (base)
        m_report = std::make_unique<AgentSummaryReport>(*base, this);
}

AgentSummaryWindow::~AgentSummaryWindow() = default;

AgentSummaryReport &AgentSummaryWindow::report()
{
    return *m_report;
}

// --- building ------------------------------------------------------------------------------

void AgentSummaryWindow::buildWindow()
{
    m_tabs = named(new QTabWidget, QStringLiteral("TabDoc"));
    m_tabs->addTab(buildCriteriaPage(), QStringLiteral("Elaborazione"));
    m_tabs->addTab(buildListsPage(), QStringLiteral("Elenco Documenti"));
    // The Elabora button runs the checks and then the summary; the toolbar's print button passes
    // the chosen entry to printEntry.
    layOut(QStringLiteral("   Elabora   "), [this] { elabora(); }, m_tabs, QStringLiteral("ErrBarRic"),
           QStringLiteral("ErrBarRicPanel1"), [this](QToolBar *toolbar) {
               addPrintButton(toolbar, this, QStringLiteral("Stampa"), [this](PrintEntry entry) { printEntry(entry); });
           });
}

QWidget *AgentSummaryWindow::buildCriteriaPage()
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);

    auto *criteria = named(new QGroupBox(QStringLiteral(" Criteri di Selezione ")), QStringLiteral("PanCriteri"));
    auto *grid = new QGridLayout(criteria);
    // Column 4 takes the spare width, so the boxes stay at their own widths on the left.
    grid->setColumnStretch(4, 1);
    m_start = dateBox(QStringLiteral("RicDT1"));
    m_end = dateBox(QStringLiteral("RicDT2"));
    grid->addWidget(labelFor(m_start, QStringLiteral("Documenti"), QStringLiteral("Documenti dal")), 0, 0);
    grid->addWidget(m_start, 0, 1);
    auto *to = new QHBoxLayout;
    to->addWidget(labelFor(m_end, QStringLiteral("Al"), QStringLiteral("Documenti al")));
    to->addWidget(m_end);
    to->addStretch(1);
    grid->addLayout(to, 0, 2, 1, 3);

    // Builds a customer or agent row: the code, then the name across columns 2 to 4, with the
    // hidden id kept outside the layout.
    const auto codeRow = [&](CodeField &field, int row, const char *label, const char *code, const char *name,
                             const char *id) {
        addCodeField(field, QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(id));
        grid->addWidget(labelFor(field.code, QString::fromLatin1(label)), row, 0);
        field.name->setAccessibleName(QString::fromLatin1(label) + QStringLiteral(" - Denominazione"));
        field.id->setParent(page); // hidden, out of the layout
        field.id->hide();
        grid->addWidget(field.code, row, 1);
        grid->addWidget(field.name, row, 2, 1, 3);
    };
    // The customer goes on row 1 and the agent on row 2; the handlers refer to these two members,
    // which live as long as the window.
    codeRow(m_customer, 1, "Cliente", "tRicCodCli", "tRicDescCli", "tAppoRicCli");
    codeRow(m_agent, 2, "Agente", "tAgente", "tDescAgente", "tAgenteAppo");

    m_percentage = codeBox(QStringLiteral("tperc"));
    grid->addWidget(labelFor(m_percentage, QStringLiteral("% Agente")), 3, 0);
    m_percentage->setAlignment(Qt::AlignRight);
    grid->addWidget(m_percentage, 3, 1);
    pageLayout->addWidget(criteria);

    // The nine sums, a frame per kind.
    auto *sums = new QHBoxLayout;
    // The order of the three labels is the order of m_totalBoxes[i][j] that showTotals relies on:
    // 0 taxable, 1 tax, 2 total.
    const char *const labels[3] = {"Imponibile", "Imposta", "Totale"};
    for (int i = 0; i < kSummaryKinds; ++i) {
        const SummaryKindInfo &kind = SummaryKindInfo::at(i);
        auto *frame = named(new QGroupBox(QLatin1Char(' ') + kind.caption + QLatin1Char(' ')),
                            QStringLiteral("Frame") + kind.stem);
        auto *form = new QGridLayout(frame);
        for (int j = 0; j < 3; ++j) {
            // The names follow the kind's stem: for "VE" they are TotVE1, TotVE2 and TotVE3.
            m_totalBoxes[i][j] = resultBox(QStringLiteral("Tot%1%2").arg(kind.stem).arg(j + 1), QStringLiteral("0"));
            const QString label = QString::fromLatin1(labels[j]);
            form->addWidget(labelFor(m_totalBoxes[i][j], label, label + QStringLiteral(" - ") + kind.caption), j, 0);
            form->addWidget(m_totalBoxes[i][j], j, 1);
        }
        sums->addWidget(frame);
    }
    pageLayout->addLayout(sums);

    auto *commission = named(new QGroupBox(QStringLiteral(" Provvigioni Agente (Euro) ")), QStringLiteral("PanProvv"));
    auto *row = new QHBoxLayout(commission);
    m_commissionOnTaxable = resultBox(QStringLiteral("TotAgeImponEuro"), QStringLiteral("0"));
    row->addWidget(labelFor(m_commissionOnTaxable, QStringLiteral("Calcolo su Imponibile"),
                            QStringLiteral("Provvigioni Agente - Calcolo su Imponibile")));
    row->addWidget(m_commissionOnTaxable);
    row->addSpacing(24);
    m_commissionOnTotal = resultBox(QStringLiteral("TotAgeEuro"), QStringLiteral("0"));
    row->addWidget(labelFor(m_commissionOnTotal, QStringLiteral("Calcolo sul Totale"),
                            QStringLiteral("Provvigioni Agente - Calcolo sul Totale")));
    row->addWidget(m_commissionOnTotal);
    row->addStretch(1);
    pageLayout->addWidget(commission);
    pageLayout->addStretch(1);

    // The filter asks the base at each key press, so a key passes through unchanged while no base
    // is attached.
    const auto filtered = [this](QLineEdit *box, int (IBase::*filter)(int)) {
        KeyFilter::install(box, [this, filter](int key, bool) {
            IBase *b = base();
            return b ? (b->*filter)(key) : key;
        });
    };
    filtered(m_start, &IBase::filterDigitKey);
    filtered(m_end, &IBase::filterDigitKey);
    // The percentage uses the number filter, which is also told whether the key came from the
    // keypad.
    KeyFilter::install(m_percentage, [this](int key, bool keypad) {
        IBase *b = base();
        return b ? b->filterNumberKey(key, keypad) : key;
    });

    // Each edit of the percentage recomputes the commissions from the last run's m_totals without
    // running again; this includes a rate set by the agent look-up.
    connect(m_percentage, &QLineEdit::textChanged, this, &AgentSummaryWindow::computeCommissions);
    return page;
}

// The boxes of a code field, with their decoding, look-up and key filter.
void AgentSummaryWindow::addCodeField(CodeField &field, const QString &code, const QString &name, const QString &id)
{
    field.code = codeBox(code);
    field.name = nameBox(name);
    field.id = named(new QLineEdit, id);
    // The lambdas capture the field by reference; m_customer and m_agent are members, so the
    // reference lives as long as the connections.
    connect(field.code, &QLineEdit::textChanged, this, [this, &field] { onCodeChanged(field); });
    connect(field.id, &QLineEdit::textChanged, this, [this, &field] { onIdChanged(field); });
    // Both the code box and the name box are watched so that a double click on either one opens
    // the lookup.
    field.code->installEventFilter(this);
    field.name->installEventFilter(this);
    KeyFilter::install(field.code, [this](int key, bool) {
        IBase *b = base();
        return b ? b->filterTextKey(key) : key;
    });
}

QWidget *AgentSummaryWindow::buildListsPage()
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    // m_lists[i] and m_grids[i] follow the kind order, so index i is SummaryKind(i), as in the
    // totals.
    for (int i = 0; i < kSummaryKinds; ++i) {
        const SummaryKindInfo &kind = SummaryKindInfo::at(i);
        auto *frame = new QGroupBox(kind.caption);
        auto *frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(4, 4, 4, 4);
        m_lists[i] = new SummaryDocumentsModel(kind.kind, this);
        // A page the grid asks for as it scrolls, told once the grid is done.
        connect(
            m_lists[i], &NumberedRecordModel::readFailed, this, [this](const QString &text) { showDbError(text); },
            Qt::QueuedConnection);
        // The grid knows only the rows in sight, its scroll bar the whole list.
        auto *windowed = new WindowedGrid(m_lists[i]);
        m_grids[i] = named(windowed->view(), QStringLiteral("Grid") + kind.stem);
        m_grids[i]->setAccessibleName(kind.caption);
        m_grids[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grids[i]->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grids[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grids[i]->verticalHeader()->setDefaultSectionSize(22);
        m_grids[i]->verticalHeader()->hide();
        // The short columns narrow, the name taking the rest.
        const int widths[SummaryDocumentsModel::ColumnCount] = {88, 70, 60, 64, 70, 0, 90};
        for (int column = 0; column < SummaryDocumentsModel::ColumnCount; ++column) {
            if (widths[column])
                m_grids[i]->horizontalHeader()->resizeSection(column, widths[column]);
        }
        m_grids[i]->horizontalHeader()->setSectionResizeMode(SummaryDocumentsModel::Denominazione, QHeaderView::Stretch);
        m_grids[i]->setMinimumHeight(110);
        m_grids[i]->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents); // wide enough for its columns
        keepTitlesVisible(m_grids[i]);
        frameLayout->addWidget(windowed);
        pageLayout->addWidget(frame, 1);
    }
    return page;
}

// --- load, activation, unload --------------------------------------------------------------

// The first activation after the load: the work table and the lists
// emptied, the period of the current fiscal year.
void AgentSummaryWindow::firstActivation()
{
    IBase *b = base();
    // The lists and the last run are dropped before the work table is emptied, so printing refuses
    // until a new run is made.
    for (SummaryDocumentsModel *list : m_lists)
        list->clear();
    m_lastRun.reset();
    try {
        clearAgentSummary();
        // The period defaults to the fiscal year named by the base's code, resolved against
        // today's date.
        const PeriodText period = defaultPeriod(b->database(), b->values().fiscalYearCode, Clock::today());
        m_start->setText(period.start);
        m_end->setText(period.end);
    } catch (const DbError &error) {
        showDbError(error.shown());
    }
}

void AgentSummaryWindow::clearAgentSummary()
{
    // Without a base nothing is emptied, and no error is raised.
    if (IBase *b = base())
        AgentSummary(b->database()).clear();
}

// --- customer and agent ----------------------------------------------------------------------

// A code typed: the registry's name and id (and an agent's rate as the
// percentage), or no name when none matches: the id stays, and the check
// refuses the code. Failures of the search leave the boxes as they are.
void AgentSummaryWindow::onCodeChanged(CodeField &field)
{
    IBase *b = base();
    if (!b)
        return;
    try {
        const auto entry = AgentSummary(b->database()).find(field.registry, field.code->text());
        // The id is left as it was; the check then refuses the code because the name is empty.
        if (!entry) {
            field.name->clear();
            return;
        }
        field.name->setText(entry->name);
        field.id->setText(QString::number(entry->id));
        // Only a non-null rate replaces the percentage, which recomputes the commissions through
        // textChanged; the header gives a rate only to agents.
        if (!entry->rate.isNull())
            m_percentage->setText(Amounts::plainText(entry->rate.toDouble()));
    } catch (const DbError &error) {
        // Not a wrong code: the archive could not be read.
        field.name->clear();
        showDbError(error.shown());
    }
}

// An id set: the registry's code into the code box.
void AgentSummaryWindow::onIdChanged(CodeField &field)
{
    IBase *b = base();
    if (!b)
        return;
    const QString table = field.registry == Registry::Agents ? QStringLiteral("Agenti") : QStringLiteral("Clienti");
    try {
        // The code box gets the Codice of the registry row whose id is the hidden id.
        field.code->setText(b->decodeCode(QStringLiteral("id"), field.id->text(), table, QStringLiteral("Codice"), false));
    } catch (const DbError &error) {
        showDbError(error.shown());
    }
}

void AgentSummaryWindow::openLookup(CodeField &field)
{
    IBase *b = base();
    if (!b)
        return;
    if (field.registry == Registry::Agents)
        b->openAgentLookup();
    else
        b->openCustomerLookup();
    // The lookup leaves the chosen id in result 1; an empty result means nothing was chosen, and
    // the boxes then stay as they are.
    const QString chosen = b->lookupResult(1);
    if (chosen.isEmpty())
        return;
    field.id->setText(chosen);
    // The code is decoded from the new id, and the code box's textChanged then fills in the name.
    onIdChanged(field);
}

bool AgentSummaryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a code or name box is consumed by the lookup; every other event goes
        // to the base class.
        for (CodeField *field : {&m_customer, &m_agent}) {
            if (watched == field->code || watched == field->name) {
                openLookup(*field);
                return true;
            }
        }
    }
    return StatsWindow::eventFilter(watched, event);
}

// --- checks, run and commission ----------------------------------------------------------------

SummaryInput AgentSummaryWindow::input() const
{
    // The order must match SummaryInput's fields: period, customer code, name and id, then agent
    // code, name and id, then the percentage.
    return {m_start->text(),        m_end->text(),       m_customer.code->text(),
            m_customer.name->text(), m_customer.id->text(), m_agent.code->text(),
            m_agent.name->text(),    m_agent.id->text(),    m_percentage->text()};
}

// The result is inverted: true means a check failed, with the error shown and the box selected;
// false means the input passed.
bool AgentSummaryWindow::validateAgentSummary()
{
    setError(QString());
    const std::optional<SummaryFailure> failure = stats::validateAgentSummary(input());
    if (!failure)
        return false;
    setError(failure->message);
    // This array is indexed by SummaryField, so its order must stay PeriodStart, PeriodEnd,
    // CustomerCode, AgentCode, Percentage.
    QLineEdit *const boxes[] = {m_start, m_end, m_customer.code, m_agent.code, m_percentage};
    // The criteria page is made current so the selected box is visible.
    m_tabs->setCurrentIndex(0);
    if (IBase *b = base())
        b->selectControl(boxes[int(failure->field)]);
    return true;
}

void AgentSummaryWindow::runAgentSummary()
{
    IBase *b = base();
    if (!b)
        return;
    ui::WaitCursor wait;
    AgentSummaryResult result;
    try {
        // The run is one transaction: on failure the work table is unchanged, and m_totals and
        // m_lastRun keep the previous run.
        result = AgentSummary(b->database(), b->values().euroDecimals).run(criteriaOf(input()));
    } catch (const DbError &error) {
        // The busy cursor is released before the message is shown.
        wait.release();
        showDbError(error.shown());
        return;
    }
    // m_totals is kept apart from the result so that computeCommissions can recompute when only
    // the percentage changes.
    m_totals = result.totals;
    m_lastRun = std::move(result);
    showTotals();
    computeCommissions();
    // The lists read the work table the run has just written, a page at a time.
    try {
        // If a list fails, every list is emptied, but the sums, the commissions and m_lastRun stay
        // from the run.
        for (SummaryDocumentsModel *list : m_lists)
            list->showWorkTable(b->database(), *m_lastRun);
    } catch (const DbError &error) {
        for (SummaryDocumentsModel *list : m_lists)
            list->clear();
        wait.release();
        showDbError(error.shown());
    }
}

void AgentSummaryWindow::showTotals()
{
    for (int i = 0; i < kSummaryKinds; ++i) {
        m_totalBoxes[i][0]->setText(Amounts::plainText(m_totals[i].taxable));
        m_totalBoxes[i][1]->setText(Amounts::plainText(m_totals[i].tax));
        m_totalBoxes[i][2]->setText(Amounts::plainText(m_totals[i].total));
    }
}

void AgentSummaryWindow::computeCommissions()
{
    // Both commission boxes show "0" while the percentage is not a number.
    const Commissions commissions = stats::computeCommissions(m_totals, m_percentage->text());
    m_commissionOnTaxable->setText(commissions.onTaxable);
    m_commissionOnTotal->setText(commissions.onTotal);
}

void AgentSummaryWindow::elabora()
{
    // The summary runs only when no check failed.
    if (!validateAgentSummary())
        runAgentSummary();
}

// --- printing ------------------------------------------------------------------------------

void AgentSummaryWindow::printEntry(PrintEntry entry)
{
    IBase *b = base();
    // The checks run again before printing, so the boxes must still pass even though the print
    // uses the last run's criteria.
    if (!b || validateAgentSummary())
        return;
    const QString title = b->values().appTitle;
    // Printing is refused when there has been no run since the load or when the last run copied no
    // document.
    if (!m_lastRun || m_lastRun->isEmpty()) {
        ui::showMessage(QStringLiteral("Nessun Documento da Stampare"), title, ui::Icon::Information, ui::Button::Ok,
                        ui::Button::NoButton, this);
        return;
    }
    // The entry decides the question, the print mode, whether the project may be chosen, and
    // whether the designer opens instead.
    const PrintAction action = printAction(entry, QStringLiteral("Si desidera stampare il Riepilogo?"));
    if (!ui::askYesNo(action.question, title, ui::Icon::Question, ui::Button::Yes, this))
        return;
    // The rows and the agent of the last run, the percentage and commission shown now.
    AgentSummaryPrint summary;
    summary.agentId = m_lastRun->criteria.agentId;
    summary.from = m_lastRun->criteria.from;
    summary.to = m_lastRun->criteria.to;
    summary.percentage = m_percentage->text();
    summary.commissionOnTaxable = m_commissionOnTaxable->text();
    summary.commissionOnTotal = m_commissionOnTotal->text();
    // The designer and the print both read the rows the last run left in the work table.
    if (action.design)
        m_report->design(summary);
    else
        m_report->print(action.mode, action.chooseProject, summary);
}

} // namespace amb::stats
