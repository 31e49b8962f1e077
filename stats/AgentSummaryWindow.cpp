#include "AgentSummaryWindow.h"

#include "AgentSummaryInput.h"
#include "AgentSummaryReport.h"
#include "Amounts.h"
#include "Clock.h"
#include "Database.h"
#include "Dialogs.h"
#include "KeyFilter.h"
#include "StatisticsPages.h"
#include "StatsWidgets.h"
#include "SummaryDocumentsModel.h"
#include "WaitCursor.h"
#include "WindowFitting.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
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
    box->setFocusPolicy(Qt::ClickFocus);
    box->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(110);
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
    box->setFocusPolicy(Qt::ClickFocus);
    box->setMinimumWidth(280);
    return box;
}

} // namespace

AgentSummaryWindow::AgentSummaryWindow(IBase *base, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FRMRIEPAGE"));
    buildWindow();
    if (base)
        setWindowTitle(base->values().appTitle + QStringLiteral(" : Riepilogo per Agente"));
    m_tabs->setCurrentIndex(0);
    resize(fittedSize(this).expandedTo(QSize(780, 560)));
    m_registration.load(base, this);
    if (base)
        m_report = std::make_unique<AgentSummaryReport>(*base, this);
}

AgentSummaryWindow::~AgentSummaryWindow() = default;

IBase *AgentSummaryWindow::base() const
{
    return m_registration.base();
}

AgentSummaryReport &AgentSummaryWindow::report()
{
    return *m_report;
}

// --- building ------------------------------------------------------------------------------

void AgentSummaryWindow::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = named(new QToolBar, QStringLiteral("Toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *run = toolbar->addAction(QStringLiteral("   Elabora   "));
    run->setObjectName(QStringLiteral("BElabora"));
    connect(run, &QAction::triggered, this, &AgentSummaryWindow::elabora);
    addPrintButton(toolbar, this, QStringLiteral("Stampa"), [this](PrintEntry entry) { printEntry(entry); });
    QAction *exit = toolbar->addAction(QStringLiteral("Esci"));
    exit->setObjectName(QStringLiteral("BEsci"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    layout->addWidget(toolbar);

    m_tabs = named(new QTabWidget, QStringLiteral("TabDoc"));
    m_tabs->addTab(buildCriteriaPage(), QStringLiteral("Elaborazione"));
    m_tabs->addTab(buildListsPage(), QStringLiteral("Elenco Documenti"));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->addWidget(m_tabs);
    layout->addLayout(body, 1);

    m_errorBar = named(new QStatusBar, QStringLiteral("ErrBarRic"));
    m_errorBar->setSizeGripEnabled(false);
    m_errorLine = named(new QLabel, QStringLiteral("ErrBarRicPanel1"));
    m_errorBar->addWidget(m_errorLine, 1);
    layout->addWidget(m_errorBar);
}

QWidget *AgentSummaryWindow::buildCriteriaPage()
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);

    auto *criteria = named(new QGroupBox(QStringLiteral(" Criteri di Selezione ")), QStringLiteral("PanCriteri"));
    auto *grid = new QGridLayout(criteria);
    grid->setColumnStretch(4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Documenti")), 0, 0);
    m_start = dateBox(QStringLiteral("RicDT1"));
    grid->addWidget(m_start, 0, 1);
    auto *to = new QHBoxLayout;
    to->addWidget(new QLabel(QStringLiteral("Al")));
    m_end = dateBox(QStringLiteral("RicDT2"));
    to->addWidget(m_end);
    to->addStretch(1);
    grid->addLayout(to, 0, 2, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("Cliente")), 1, 0);
    m_customerCode = codeBox(QStringLiteral("tRicCodCli"));
    m_customerName = nameBox(QStringLiteral("tRicDescCli"));
    m_customerId = named(new QLineEdit(page), QStringLiteral("tAppoRicCli")); // hidden, out of the layout
    m_customerId->hide();
    grid->addWidget(m_customerCode, 1, 1);
    grid->addWidget(m_customerName, 1, 2, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("Agente")), 2, 0);
    m_agentCode = codeBox(QStringLiteral("tAgente"));
    m_agentName = nameBox(QStringLiteral("tDescAgente"));
    m_agentId = named(new QLineEdit(page), QStringLiteral("tAgenteAppo"));
    m_agentId->hide();
    grid->addWidget(m_agentCode, 2, 1);
    grid->addWidget(m_agentName, 2, 2, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("% Agente")), 3, 0);
    m_percentage = codeBox(QStringLiteral("tperc"));
    m_percentage->setAlignment(Qt::AlignRight);
    grid->addWidget(m_percentage, 3, 1);
    pageLayout->addWidget(criteria);

    // The nine sums, a frame per kind.
    auto *sums = new QHBoxLayout;
    const char *const labels[3] = {"Imponibile", "Imposta", "Totale"};
    for (int i = 0; i < kSummaryKinds; ++i) {
        const SummaryKindInfo &kind = SummaryKindInfo::at(i);
        auto *frame = named(new QGroupBox(QLatin1Char(' ') + kind.caption + QLatin1Char(' ')),
                            QStringLiteral("Frame") + kind.stem);
        auto *form = new QGridLayout(frame);
        for (int j = 0; j < 3; ++j) {
            form->addWidget(new QLabel(QString::fromLatin1(labels[j])), j, 0);
            m_totalBoxes[i][j] = resultBox(QStringLiteral("Tot%1%2").arg(kind.stem).arg(j + 1), QStringLiteral("0"));
            form->addWidget(m_totalBoxes[i][j], j, 1);
        }
        sums->addWidget(frame);
    }
    pageLayout->addLayout(sums);

    auto *commission = named(new QGroupBox(QStringLiteral(" Provvigioni Agente (Euro) ")), QStringLiteral("PanProvv"));
    auto *row = new QHBoxLayout(commission);
    row->addWidget(new QLabel(QStringLiteral("Calcolo su Imponibile")));
    m_commissionOnTaxable = resultBox(QStringLiteral("TotAgeImponEuro"), QStringLiteral("0"));
    row->addWidget(m_commissionOnTaxable);
    row->addSpacing(24);
    row->addWidget(new QLabel(QStringLiteral("Calcolo sul Totale")));
    m_commissionOnTotal = resultBox(QStringLiteral("TotAgeEuro"), QStringLiteral("0"));
    row->addWidget(m_commissionOnTotal);
    row->addStretch(1);
    pageLayout->addWidget(commission);
    pageLayout->addStretch(1);

    const auto filtered = [this](QLineEdit *box, int (IBase::*filter)(int)) {
        KeyFilter::install(box, [this, filter](int key, bool) {
            IBase *b = base();
            return b ? (b->*filter)(key) : key;
        });
    };
    filtered(m_start, &IBase::filterDigitKey);
    filtered(m_end, &IBase::filterDigitKey);
    filtered(m_customerCode, &IBase::filterTextKey);
    filtered(m_agentCode, &IBase::filterTextKey);
    KeyFilter::install(m_percentage, [this](int key, bool keypad) {
        IBase *b = base();
        return b ? b->filterNumberKey(key, keypad) : key;
    });

    connect(m_customerCode, &QLineEdit::textChanged, this, &AgentSummaryWindow::onCustomerCodeChanged);
    connect(m_customerId, &QLineEdit::textChanged, this, &AgentSummaryWindow::onCustomerIdChanged);
    connect(m_agentCode, &QLineEdit::textChanged, this, &AgentSummaryWindow::onAgentCodeChanged);
    connect(m_agentId, &QLineEdit::textChanged, this, &AgentSummaryWindow::onAgentIdChanged);
    connect(m_percentage, &QLineEdit::textChanged, this, &AgentSummaryWindow::computeCommissions);
    for (QLineEdit *box : {m_customerCode, m_customerName, m_agentCode, m_agentName})
        box->installEventFilter(this);
    return page;
}

QWidget *AgentSummaryWindow::buildListsPage()
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    for (int i = 0; i < kSummaryKinds; ++i) {
        const SummaryKindInfo &kind = SummaryKindInfo::at(i);
        auto *frame = new QGroupBox(kind.caption);
        auto *frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(4, 4, 4, 4);
        m_lists[i] = new SummaryDocumentsModel(this);
        m_grids[i] = named(new QTableView, QStringLiteral("Grid") + kind.stem);
        m_grids[i]->setModel(m_lists[i]);
        m_grids[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grids[i]->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grids[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grids[i]->verticalHeader()->setDefaultSectionSize(22);
        m_grids[i]->verticalHeader()->hide();
        m_grids[i]->horizontalHeader()->setSectionResizeMode(SummaryDocumentsModel::Denominazione, QHeaderView::Stretch);
        m_grids[i]->setMinimumHeight(110);
        keepTitlesVisible(m_grids[i]);
        frameLayout->addWidget(m_grids[i]);
        pageLayout->addWidget(frame, 1);
    }
    return page;
}

// --- load, activation, unload --------------------------------------------------------------

bool AgentSummaryWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        firstActivation();
    return QWidget::event(event);
}

void AgentSummaryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    firstActivation();
}

// The first activation after the load: the work table and the lists
// emptied, the period of the current fiscal year.
void AgentSummaryWindow::firstActivation()
{
    IBase *b = base();
    if (m_activated || !b)
        return;
    m_activated = true;
    for (SummaryDocumentsModel *list : m_lists)
        list->setDocuments({});
    m_lastRun.reset();
    try {
        clearAgentSummary();
        const PeriodText period = defaultPeriod(b->database(), b->values().fiscalYearCode, Clock::today());
        m_start->setText(period.start);
        m_end->setText(period.end);
    } catch (const DbError &error) {
        showDbError(error.message());
    }
}

void AgentSummaryWindow::clearAgentSummary()
{
    if (IBase *b = base())
        AgentSummary(b->database()).clear();
}

// --- customer and agent ----------------------------------------------------------------------

// A code typed: the registry's name and id, or no name when none matches
// (the id stays, and the check refuses the code). Failures of the search
// leave the boxes as they are.
void AgentSummaryWindow::onCustomerCodeChanged()
{
    IBase *b = base();
    if (!b)
        return;
    try {
        const auto customer = AgentSummary(b->database()).findCustomer(m_customerCode->text());
        if (!customer) {
            m_customerName->clear();
            return;
        }
        m_customerName->setText(customer->name);
        m_customerId->setText(QString::number(customer->id));
    } catch (const DbError &) {
    }
}

// An id set: the registry's code into the code box.
void AgentSummaryWindow::onCustomerIdChanged()
{
    IBase *b = base();
    if (!b)
        return;
    try {
        m_customerCode->setText(b->decodeCode(QStringLiteral("id"), m_customerId->text(), QStringLiteral("Clienti"),
                                              QStringLiteral("Codice"), false));
    } catch (const DbError &) {
    }
}

void AgentSummaryWindow::onAgentCodeChanged()
{
    IBase *b = base();
    if (!b)
        return;
    try {
        const auto agent = AgentSummary(b->database()).findAgent(m_agentCode->text());
        if (!agent) {
            m_agentName->clear();
            return;
        }
        m_agentName->setText(agent->name);
        m_agentId->setText(QString::number(agent->id));
        // The agent's own rate; the commission follows the percentage.
        if (!agent->rate.isNull())
            m_percentage->setText(Amounts::plainText(agent->rate.toDouble()));
    } catch (const DbError &) {
    }
}

void AgentSummaryWindow::onAgentIdChanged()
{
    IBase *b = base();
    if (!b)
        return;
    try {
        m_agentCode->setText(b->decodeCode(QStringLiteral("id"), m_agentId->text(), QStringLiteral("Agenti"),
                                           QStringLiteral("Codice"), false));
    } catch (const DbError &) {
    }
}

void AgentSummaryWindow::openCustomerLookup()
{
    IBase *b = base();
    if (!b)
        return;
    b->openCustomerLookup();
    const QString chosen = b->lookupResult(1);
    if (chosen.isEmpty())
        return;
    m_customerId->setText(chosen);
    onCustomerIdChanged();
}

void AgentSummaryWindow::openAgentLookup()
{
    IBase *b = base();
    if (!b)
        return;
    b->openAgentLookup();
    const QString chosen = b->lookupResult(1);
    if (chosen.isEmpty())
        return;
    m_agentId->setText(chosen);
    onAgentIdChanged();
}

bool AgentSummaryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_customerCode || watched == m_customerName) {
            openCustomerLookup();
            return true;
        }
        if (watched == m_agentCode || watched == m_agentName) {
            openAgentLookup();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- checks, run and commission ----------------------------------------------------------------

SummaryInput AgentSummaryWindow::input() const
{
    return {m_start->text(),     m_end->text(),       m_customerCode->text(),
            m_customerName->text(), m_customerId->text(), m_agentCode->text(),
            m_agentName->text(),  m_agentId->text(),   m_percentage->text()};
}

bool AgentSummaryWindow::validateAgentSummary()
{
    setError(QString());
    const std::optional<SummaryFailure> failure = stats::validateAgentSummary(input());
    if (!failure)
        return false;
    setError(failure->message);
    QLineEdit *const boxes[] = {m_start, m_end, m_customerCode, m_agentCode, m_percentage};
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
        result = AgentSummary(b->database()).run(criteriaOf(input()));
    } catch (const DbError &error) {
        wait.release();
        showDbError(error.message());
        return;
    }
    m_totals = result.totals;
    for (int i = 0; i < kSummaryKinds; ++i)
        m_lists[i]->setDocuments(result.documents[i]);
    m_lastRun = std::move(result);
    showTotals();
    computeCommissions();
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
    const Commissions commissions = stats::computeCommissions(m_totals, m_percentage->text());
    m_commissionOnTaxable->setText(commissions.onTaxable);
    m_commissionOnTotal->setText(commissions.onTotal);
}

void AgentSummaryWindow::elabora()
{
    if (!validateAgentSummary())
        runAgentSummary();
}

// --- printing ------------------------------------------------------------------------------

void AgentSummaryWindow::printEntry(PrintEntry entry)
{
    IBase *b = base();
    if (!b || validateAgentSummary())
        return;
    const QString title = b->values().appTitle;
    if (!m_lastRun || m_lastRun->isEmpty()) {
        ui::showMessage(QStringLiteral("Nessun Documento da Stampare"), title, ui::Icon::Information, ui::Button::Ok,
                        ui::Button::NoButton, this);
        return;
    }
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
    if (action.design)
        m_report->design(summary);
    else
        m_report->print(action.mode, action.chooseProject, summary);
}

// --- messages ------------------------------------------------------------------------------

QString AgentSummaryWindow::errorLine() const
{
    return m_errorLine->text();
}

QAction *AgentSummaryWindow::action(const QString &key) const
{
    return findChild<QAction *>(key);
}

void AgentSummaryWindow::setError(const QString &text)
{
    m_errorLine->setText(text);
}

void AgentSummaryWindow::showDbError(const QString &text)
{
    IBase *b = base();
    ui::showMessage(text, b ? b->values().appTitle : QString(), ui::Icon::Critical, ui::Button::Ok,
                    ui::Button::NoButton, this);
}

} // namespace amb::stats
