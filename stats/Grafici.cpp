/*
 * Builds and runs the statistics window. It has one tab per StatisticsPage, each with a period, an
 * optional party code with a hidden id box and a read-only name, the balance document kinds, and a
 * month/year split. Only the current tab's panel is enabled; changing tabs clears the other panels
 * and fills in a default period. Typing a code decodes it into the hidden id, and the id's change
 * decodes the name. Elabora validates the page, asks for confirmation, runs ChartAggregator with a
 * progress bar, and on success opens VisGrafici set up for the page's axis and grid columns.
 */
#include "Grafici.h"


#include "ChartAggregator.h"
#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "Dialogs.h"
#include "FieldLabel.h"
#include "KeyFilter.h"
#include "StatsWidgets.h"
#include "VisGrafici.h"
#include "WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace amb::stats {

namespace {

// A control of a control array: "tCodAna(1)".
QString indexed(const char *name, int index)
{
    // The index is the zero-based page, so indexed("optMeseC", 0) gives "optMeseC(0)". The panel
    // and date box names use page + 1 instead.
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(name)).arg(index);
}

} // namespace

Grafici::Grafici(IBase *base, QWidget *parent)
    : StatsWindow(parent)
{
    setObjectName(QStringLiteral("Grafici"));
    setWindowTitle(QStringLiteral("Statistiche e Grafici"));
    // The tabs and every page's boxes are built before load is given the base, and the window is
    // sized once they exist.
    buildWindow();
    resize(660, 420);
    load(base);
}

Grafici::~Grafici() = default;

// --- building ------------------------------------------------------------------------------

void Grafici::buildWindow()
{
    m_tabs = named(new QTabWidget, QStringLiteral("GraficiTab"));
    // Tabs are added in page order, so a tab index is also the page number used by currentPage and
    // m_pages.
    for (int page = 0; page < StatisticsPage::kCount; ++page)
        m_tabs->addTab(buildPage(page), StatisticsPage::at(page).caption);
    // This is connected after the tabs are added. Otherwise adding the first tab would call
    // onPageChanged while the window is still being built.
    connect(m_tabs, &QTabWidget::currentChanged, this, &Grafici::onPageChanged);
    // layOut is given the Elabora caption and handler and returns the status bar that holds the
    // error line. The progress bar is then added to it as a permanent widget.
    QStatusBar *errorBar = layOut(QStringLiteral("  Elabora  "), [this] { elabora(); }, m_tabs,
                                  QStringLiteral("ErrorBar"), QStringLiteral("ErrorBarPanel1"));
    m_progress = named(new QProgressBar, QStringLiteral("Progress"));
    m_progress->setFixedWidth(220);
    QSizePolicy policy = m_progress->sizePolicy();
    // Keeping the size while hidden stops the status bar's layout from shifting when the bar is
    // shown for a run and hidden again.
    policy.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(policy);
    m_progress->hide();
    errorBar->addPermanentWidget(m_progress);
}

QWidget *Grafici::buildPage(int page)
{
    const StatisticsPage &parts = StatisticsPage::at(page);
    // This fills m_pages[page]. On a page without a party, code, id and name stay null, and the
    // later handlers test code for that reason.
    PageBoxes &boxes = m_pages[page];
    auto *tab = new QWidget;
    auto *tabLayout = new QVBoxLayout(tab);
    boxes.panel = named(new QGroupBox, QStringLiteral("Pannello%1").arg(page + 1));
    tabLayout->addWidget(boxes.panel);
    auto *grid = new QGridLayout(boxes.panel);
    // Column 5 takes the spare width, so the labels and date boxes in columns 0 to 4 keep their
    // size.
    grid->setColumnStretch(5, 1);

    boxes.start = dateBox(QStringLiteral("tDataDal%1").arg(page + 1));
    boxes.end = dateBox(QStringLiteral("tDataAl%1").arg(page + 1));
    grid->addWidget(new QLabel(QStringLiteral("Periodo")), 0, 0);
    grid->addWidget(labelFor(boxes.start, QStringLiteral("dal"), QStringLiteral("Periodo dal")), 0, 1, Qt::AlignRight);
    grid->addWidget(boxes.start, 0, 2);
    grid->addWidget(labelFor(boxes.end, QStringLiteral("al"), QStringLiteral("Periodo al")), 0, 3, Qt::AlignRight);
    grid->addWidget(boxes.end, 0, 4);

    int row = 1;
    if (parts.hasParty()) {
        boxes.code = named(new QLineEdit, indexed("tCodAna", page));
        grid->addWidget(labelFor(boxes.code, parts.partyLabel), row, 0);
        boxes.code->setFixedWidth(100);
        // The hidden id box holds the decoded party id, and its textChanged drives the name
        // lookup.
        boxes.id = named(new QLineEdit, indexed("tAppoAna", page));
        boxes.id->hide();
        boxes.name = named(new QLineEdit, indexed("TDescAna", page));
        boxes.name->setReadOnly(true);
        // The name is filled from the id and is read-only. Tab skips it, but a click still reaches
        // it, so a double-click on it can open the lookup.
        boxes.name->setFocusPolicy(Qt::ClickFocus);
        boxes.name->setAccessibleName(parts.partyLabel.simplified() + QStringLiteral(" - Denominazione"));
        grid->addWidget(boxes.code, row, 1, 1, 2);
        grid->addWidget(boxes.name, row, 3, 1, 3);
        grid->addWidget(boxes.id, row, 6);
        connect(boxes.code, &QLineEdit::textChanged, this, [this, page] { onCodeChanged(page); });
        connect(boxes.id, &QLineEdit::textChanged, this, [this, page] { onIdChanged(page); });
        // Both boxes report to eventFilter, where a double-click opens the party lookup.
        boxes.code->installEventFilter(this);
        boxes.name->installEventFilter(this);
        // Each key typed into the code passes through the base's filterTextKey. With no base the
        // key is returned unchanged.
        KeyFilter::install(boxes.code, [this](int key, bool) {
            IBase *b = base();
            return b ? b->filterTextKey(key) : key;
        });
        ++row;
    }
    if (parts.isBalance()) {
        grid->addWidget(new QLabel(QStringLiteral("su documenti")), row, 0, Qt::AlignTop);
        auto *kinds = new QVBoxLayout;
        // One check box for each document kind counted in statistics, all ticked at first.
        // m_balanceKinds pairs each box with its kind for validatePanel and criteria.
        for (const DocumentKind *kind : DocumentKinds::inStatistics()) {
            auto *box = named(new QCheckBox(DocumentKind::text(kind->statistics.balanceCaption)),
                              DocumentKind::text(kind->statistics.balanceBox));
            box->setChecked(true);
            kinds->addWidget(box);
            m_balanceKinds.append({box, kind});
        }
        grid->addLayout(kinds, row, 1, 1, 4);
        ++row;
    }

    boxes.split = named(new QGroupBox(QStringLiteral("Suddivisione per")), indexed("frmPeriodo", page));
    auto *split = new QHBoxLayout(boxes.split);
    boxes.month = named(new QRadioButton(QStringLiteral("Mese")), indexed("optMeseC", page));
    boxes.year = named(new QRadioButton(QStringLiteral("Anno")), indexed("optAnnoC", page));
    // Year is the split selected at first.
    boxes.year->setChecked(true);
    split->addWidget(boxes.month);
    split->addWidget(boxes.year);
    split->addStretch(1);
    grid->addWidget(boxes.split, row, 0, 1, 5);
    ++row;

    // Page 0 gets the credit-note box and page 1 the debit-note box. criteria reads them back by
    // the same page numbers.
    if (page == 0) {
        m_creditNotes = named(new QCheckBox(QStringLiteral("Calcola Nota Credito")), QStringLiteral("chkNotaCr"));
        grid->addWidget(m_creditNotes, row++, 0, 1, 5);
    } else if (page == 1) {
        m_debitNotes = named(new QCheckBox(QStringLiteral("Calcola Nota Debito")), QStringLiteral("chkNotaDe"));
        grid->addWidget(m_debitNotes, row++, 0, 1, 5);
    }
    // The row after the last control takes the spare height, keeping the controls at the top.
    grid->setRowStretch(row, 1);
    return tab;
}

// --- load, activation, unload --------------------------------------------------------------

void Grafici::firstActivation()
{
    // The blocker stops setCurrentIndex from emitting currentChanged. onPageChanged(0) is then
    // called directly, once every panel has been cleared.
    const QSignalBlocker blocker(m_tabs);
    m_tabs->setCurrentIndex(0);
    for (int page = 0; page < StatisticsPage::kCount; ++page)
        clearPanel(page);
    m_progress->setValue(1);
    onPageChanged(0);
}

// --- pages ---------------------------------------------------------------------------------

int Grafici::currentPage() const
{
    return m_tabs->currentIndex();
}

void Grafici::setPage(int page)
{
    m_tabs->setCurrentIndex(page);
}

void Grafici::clearPanel(int page)
{
    // at() requires a page in range. code and name are created together, so testing code covers
    // name too.
    PageBoxes &boxes = m_pages.at(page);
    boxes.start->setText(QString::fromLatin1(Dates::kEmptyMask));
    boxes.end->setText(QString::fromLatin1(Dates::kEmptyMask));
    if (boxes.code) {
        boxes.code->clear();
        boxes.name->clear();
    }
}

void Grafici::onPageChanged(int page)
{
    IBase *b = base();
    // QTabWidget sends -1 when no tab is current.
    if (!b || page < 0)
        return;
    // The other pages lose their period and party and are disabled, so only the shown page holds
    // input.
    for (int other = 0; other < StatisticsPage::kCount; ++other) {
        if (other != page)
            clearPanel(other);
    }
    for (int i = 0; i < StatisticsPage::kCount; ++i)
        m_pages[i].panel->setEnabled(i == page);
    PageBoxes &boxes = m_pages[page];
    boxes.start->setFocus();
    setError(QString());
    try {
        // The default period comes from the fiscal year code and today's date. On a DbError the
        // error is shown and the boxes keep what they held.
        const PeriodText period = defaultPeriod(b->database(), b->values().fiscalYearCode, Clock::today());
        boxes.start->setText(period.start);
        boxes.end->setText(period.end);
    } catch (const DbError &error) {
        showDbError(error.shown());
    }
}

// --- party boxes -----------------------------------------------------------------------------

void Grafici::onCodeChanged(int page)
{
    IBase *b = base();
    PageBoxes &boxes = m_pages[page];
    if (!b)
        return;
    const QString table = StatisticsPage::at(page).partyTable;
    try {
        // The code is looked up in the page's party table by its "Codice" column, and the id is
        // returned. Writing it into the id box fires onIdChanged, which fills the name.
        boxes.id->setText(b->decodeCode(QStringLiteral("Codice"), boxes.code->text(), table, QStringLiteral("id"), true));
    } catch (const DbError &error) {
        showDbError(error.shown());
    }
    // A single party is summed into one row: no split to choose.
    boxes.split->setEnabled(boxes.name->text().isEmpty());
}

void Grafici::onIdChanged(int page)
{
    IBase *b = base();
    PageBoxes &boxes = m_pages[page];
    if (!b)
        return;
    // Writing "0" emits textChanged again and re-enters here. The recursion stops there because
    // "0" is not empty.
    if (boxes.id->text().isEmpty()) {
        boxes.id->setText(QStringLiteral("0")); // decoded by the change it makes
        return;
    }
    const QString table = StatisticsPage::at(page).partyTable;
    try {
        boxes.name->setText(
            b->decodeCode(QStringLiteral("id"), boxes.id->text(), table, QStringLiteral("Denominazione"), false));
    } catch (const DbError &error) {
        showDbError(error.shown());
    }
}

void Grafici::openPartyLookup(int page)
{
    IBase *b = base();
    PageBoxes &boxes = m_pages[page];
    // Disabled panels, which are every page except the current one, ignore the double-click.
    if (!b || !boxes.panel->isEnabled())
        return;
    // A page whose party table is Fornitori opens the supplier lookup; every other party page
    // opens the customer lookup.
    if (StatisticsPage::at(page).partyTable == QLatin1String("Fornitori"))
        b->openSupplierLookup();
    else
        b->openCustomerLookup();
    const QString chosen = b->lookupResult(1);
    // An empty first lookup result means nothing was chosen.
    if (chosen.isEmpty())
        return;
    // Setting the id decodes the name. Setting the code then fires onCodeChanged, which decodes
    // the id again from the code.
    boxes.id->setText(chosen);
    try {
        boxes.code->setText(b->decodeCode(QStringLiteral("id"), chosen, StatisticsPage::at(page).partyTable,
                                          QStringLiteral("Codice"), false));
    } catch (const DbError &error) {
        showDbError(error.shown());
    }
    // This call is needed because setText emits nothing when the id already held this value, and
    // the name would then not be refreshed.
    onIdChanged(page);
}

bool Grafici::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int page = 0; page < StatisticsPage::kCount; ++page) {
            // Only party pages have a code box. A double-click on that page's code or name opens
            // the lookup and is consumed.
            if (m_pages[page].code && (watched == m_pages[page].code || watched == m_pages[page].name)) {
                openPartyLookup(page);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- checks and runs ---------------------------------------------------------------------------

QLineEdit *Grafici::boxOf(int page, CheckedBox box) const
{
    const PageBoxes &boxes = m_pages.at(page);
    switch (box) {
    case CheckedBox::PeriodStart:
        return boxes.start;
    case CheckedBox::PeriodEnd:
        return boxes.end;
    case CheckedBox::PartyCode:
        return boxes.code;
    // None gives null, and so does PartyCode on a page without a party. validatePanel then selects
    // no box.
    case CheckedBox::None:
        break;
    }
    return nullptr;
}

bool Grafici::validatePanel(int page)
{
    const PageBoxes &boxes = m_pages.at(page);
    PageInput input;
    input.start = boxes.start->text();
    input.end = boxes.end->text();
    if (boxes.code) {
        input.partyCode = boxes.code->text();
        input.partyName = boxes.name->text();
    }
    if (StatisticsPage::at(page).isBalance()) {
        // anyKindTicked is set only on the balance page; other pages keep PageInput's default.
        input.anyKindTicked = std::any_of(m_balanceKinds.cbegin(), m_balanceKinds.cend(),
                                          [](const auto &entry) { return entry.first->isChecked(); });
    }
    // The rules themselves are in validatePage. This method copies the box texts into PageInput
    // and shows the failure it returns.
    const std::optional<PageFailure> failure = validatePage(StatisticsPage::at(page), input);
    if (!failure)
        return true;
    setError(failure->message);
    if (QLineEdit *box = boxOf(page, failure->box)) {
        // The failing box is selected through the base. Without a base the message is still shown.
        if (IBase *b = base())
            b->selectControl(box);
    }
    return false;
}

StatisticCriteria Grafici::criteria(int page) const
{
    const PageBoxes &boxes = m_pages.at(page);
    StatisticCriteria criteria;
    criteria.from = Dates::fromMasked(boxes.start->text(), nullptr);
    criteria.to = Dates::fromMasked(boxes.end->text(), nullptr);
    // The id is used only when a code has been typed. toLongLong gives 0 for text that is not a
    // number.
    if (boxes.code && !boxes.code->text().isEmpty())
        criteria.partyId = boxes.id->text().trimmed().toLongLong();
    // Any state other than year being checked counts as a month split.
    criteria.split = boxes.year->isChecked() ? Split::Year : Split::Month;
    if (page == 0)
        criteria.subtractNotes = m_creditNotes->isChecked();
    else if (page == 1)
        criteria.subtractNotes = m_debitNotes->isChecked();
    // Ticked balance kinds are collected on every page, not only on the balance page.
    for (const auto &[box, kind] : m_balanceKinds) {
        if (box->isChecked())
            criteria.balanceKinds.insert(kind);
    }
    return criteria;
}

bool Grafici::aggregate(int page)
{
    IBase *b = base();
    if (!b)
        return false;
    ChartAggregator aggregator(b->database());
    aggregator.setDecimals(b->values().baseDecimals, b->values().euroDecimals);
    // The first callback receives the document count and sets the range; the second moves the
    // value as documents are done. For example, 250 documents give a range of 0 to 250 starting at
    // 1.
    aggregator.setProgress({[this](int documents) {
                                m_progress->setRange(0, documents);
                                m_progress->setValue(1);
                            },
                            [this](int done) { m_progress->setValue(done); }});
    return aggregator.run(StatisticsPage::at(page).statistic, criteria(page));
}

void Grafici::elabora()
{
    IBase *b = base();
    if (!b)
        return;
    const int page = currentPage();
    const StatisticsPage &parts = StatisticsPage::at(page);
    // Validation comes before the question, so the user is only asked about a page that passes its
    // check.
    if (!validatePanel(page))
        return;
    setError(QString());
    // Yes is the default button. Answering No puts the focus back on the period start.
    if (ui::showMessage(QStringLiteral("Si Desidera Effettuare l'Elaborazione ?"), b->values().appTitle,
                        ui::Icon::Question, ui::Button::Yes | ui::Button::No, ui::Button::Yes,
                        this) == ui::Button::No) {
        m_pages[page].start->setFocus();
        return;
    }
    m_progress->show();
    // The hourglass lasts for the run. release drops it before each message box and before the
    // modal viewer.
    ui::WaitCursor wait;
    bool found = false;
    try {
        // On a DbError the progress bar and the cursor go first, then the error is shown and no
        // viewer opens.
        found = aggregate(page);
    } catch (const DbError &error) {
        m_progress->hide();
        wait.release();
        showDbError(error.shown());
        return;
    }
    m_progress->hide();
    if (!found) {
        wait.release();
        ui::showMessage(QStringLiteral("Nessun Documento Trovato con i Dati Inseriti."), b->values().appTitle,
                        ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, this);
        return;
    }
    // The viewer shows the work table that aggregate has filled. The criteria are read again from
    // the boxes only to get the period.
    VisGrafici viewer(*b, this);
    viewer.setTag(parts.viewerTag);
    viewer.setChartTitle(parts.chartTitle);
    const StatisticCriteria chosen = criteria(page);
    viewer.setPeriod(chosen.from, chosen.to);
    // The axis is Mese for the balance page and idAnag otherwise. With a year split, Mese is
    // hidden and the balance axis becomes Anno. For example, balance by year gives axis Anno with
    // Mese and idAnag hidden; sales by month gives axis idAnag, Mese shown, and idAnag headed with
    // partyHeading.
    viewer.setAxisField(parts.isBalance() ? QStringLiteral("Mese") : QStringLiteral("idAnag"));
    if (!m_pages[page].month->isChecked()) {
        viewer.setGridColumnHidden(QStringLiteral("Mese"), true);
        if (parts.isBalance())
            viewer.setAxisField(QStringLiteral("Anno"));
    }
    if (parts.isBalance())
        viewer.setGridColumnHidden(QStringLiteral("idAnag"), true);
    else
        viewer.setGridColumnHeading(QStringLiteral("idAnag"), parts.partyHeading);
    wait.release();
    // exec is modal, so elabora returns only when the viewer closes.
    viewer.exec();
}

} // namespace amb::stats
