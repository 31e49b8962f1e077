/*
 * A five-page wizard widget for composing documents: welcome, target kind, source kind with
 * supplier and warehouse-movement data, source document search, and summary. Each button slot
 * checks its page, fills the next one and calls showPage, which leaves only the shown page
 * enabled. m_flow carries the chosen kinds, the movement choice and the closing behaviour across
 * pages. The search page lists documents through a PagedRecordModel; the row remembered in
 * m_chosenRow feeds compositionRequest. compose hands that request to the injected
 * DocumentComposer, or one made by DocumentComposer::create, and reports the result. Database
 * errors reach the user as critical message boxes through reportDatabase.
 */
#include "AutoComp.h"

#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "Dialogs.h"
#include "KeyFilter.h"
#include "ProgramState.h"
#include "SearchPeriod.h"
#include "SourceSearch.h"
#include "SupplierMovementCheck.h"
#include "WaitCursor.h"
#include "WizardArchive.h"
#include "WizardKinds.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace amb::wizard {

namespace {

// In a QLineEdit input mask each 9 is a digit, so date boxes take two, two and four digits around
// fixed slashes.
const QString kDateMask = QStringLiteral("99/99/9999");

// Bold title, with its point size scaled by 1.3 from the inherited font.
QLabel *titleLabel(QWidget *page, const char *name, const char *text)
{
    auto *label = new QLabel(QString::fromUtf8(text), page);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

// A text box that only shows a fixed text.
QLineEdit *fixedText(QWidget *page, const char *name, const QString &text)
{
    // Read-only, frameless, never focused and with a transparent base, so the box reads like a
    // caption.
    auto *box = new QLineEdit(text, page);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setFrame(false);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    box->setPalette(palette);
    return box;
}

QLineEdit *lineBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A field is named, for screen readers and automated checks, after the
// label that stands before it (its caption without the closing colon); a
// label of its own becomes its buddy.
void nameAfter(QWidget *field, const QString &caption)
{
    // For example, "Scelta del Tipo di Documento da Creare :" becomes "Scelta del Tipo di
    // Documento da Creare": the colon is chopped and the remaining space trimmed again.
    QString name = caption.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name = name.chopped(1).trimmed();
    field->setAccessibleName(name);
}

void nameAfter(QWidget *field, QLabel *label)
{
    label->setBuddy(field);
    nameAfter(field, label->text());
}

QStatusBar *statusBar(QWidget *page, const char *name)
{
    // The size grip is off because the bar sits inside a page, not at the window's corner.
    auto *bar = new QStatusBar(page);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setSizeGripEnabled(false);
    return bar;
}

// The internal number and the amounts, which the grid aligns on the right.
bool numericColumn(const QString &column)
{
    // NumInt matches in any letter case, as does any name ending in Lire or lEURO; such columns
    // are passed as numeric to the record list.
    return column.compare(QLatin1String("NumInt"), Qt::CaseInsensitive) == 0 ||
           column.endsWith(QLatin1String("Lire"), Qt::CaseInsensitive) ||
           column.endsWith(QLatin1String("lEURO"), Qt::CaseInsensitive);
}

} // namespace

// The pages are added in the order whose indexes 0 to 4 showPage and the slots use. All of them
// start disabled, and showPage(0) then enables the first.
AutoComp::AutoComp(IBase &base, std::unique_ptr<DocumentComposer> composer, QWidget *parent)
    : QWidget(parent)
    , m_base(base)
    , m_composer(composer ? std::move(composer) : DocumentComposer::create(base))
{
    setObjectName(QStringLiteral("AutoComp"));
    // The open-forms count is raised here and lowered again in the destructor.
    m_base.setOpenFormsCount(m_base.openFormsCount() + 1);
    m_base.registerForm(this);
    m_base.registerWindowHandle(qintptr(this));
    setWindowTitle(m_base.values().appTitle + QStringLiteral(" : Autocomposizione Documenti"));

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_pages->addWidget(buildWelcomePage());
    m_pages->addWidget(buildTargetPage());
    m_pages->addWidget(buildSourcePage());
    m_pages->addWidget(buildSearchPage());
    m_pages->addWidget(buildSummaryPage());
    // Names pages PB0 onward and disables each one; the count comes from WizardFlow::kPages and
    // indexes the pages just added.
    for (int i = 0; i < WizardFlow::kPages; ++i) {
        m_pages->widget(i)->setObjectName(QStringLiteral("PB%1").arg(i));
        m_pages->widget(i)->setEnabled(false);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    showPage(0);
    resize(1000, 580);
}

AutoComp::~AutoComp()
{
    // Pairs the constructor's registration: the base is told the form closed and the count goes
    // back down.
    m_base.notifyFormClosed();
    m_base.setOpenFormsCount(m_base.openFormsCount() - 1);
}

QWidget *AutoComp::page(int index) const
{
    return m_pages->widget(index);
}

// --- pages -----------------------------------------------------------------------

QPushButton *AutoComp::button(const char *name, const char *caption, void (AutoComp::*action)())
{
    // Buttons are parented to the wizard and reparented when buttonRow lays them out; the clicked
    // signal calls the given member slot.
    auto *push = new QPushButton(QString::fromUtf8(caption), this);
    push->setObjectName(QString::fromLatin1(name));
    push->setMinimumWidth(110);
    connect(push, &QPushButton::clicked, this, action);
    return push;
}

QWidget *AutoComp::buttonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The leading stretch pushes the buttons to the right edge.
    layout->addStretch(1);
    for (QPushButton *push : buttons)
        layout->addWidget(push);
    return row;
}

QWidget *AutoComp::buildWelcomePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // Read-only, unfocusable welcome text whose font is scaled by 1.2; it takes all the free
    // height.
    Text1 = new QPlainTextEdit(WizardFlow::welcomeText(), page);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    QFont font = Text1->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    Text1->setFont(font);
    layout->addWidget(Text1, 1);
    // startAgain is also used after a successful composition to begin again from the target page.
    layout->addWidget(buttonRow({button("CMD1", "Avanti   >", &AutoComp::startAgain),
                                 button("CMD2", "Esci", &AutoComp::exitWizard)}));
    return page;
}

QWidget *AutoComp::buildTargetPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(titleLabel(page, "Label2", "Passo 1 di 4"));
    QLineEdit *caption = fixedText(page, "Text2", QStringLiteral("Scelta del Tipo di Documento da Creare :"));
    layout->addWidget(caption);
    CBLista1 = new QComboBox(page);
    CBLista1->setObjectName(QStringLiteral("CBLista1"));
    nameAfter(CBLista1, caption->text());
    // Items follow WizardKinds::targets order, and fillSourcePage passes the combo's index to
    // WizardKinds::sourcePage, so both orders must agree.
    for (const TargetKind &kind : WizardKinds::targets())
        CBLista1->addItem(kind.text);
    CBLista1->setMinimumWidth(320);
    auto *line = new QHBoxLayout;
    line->addWidget(CBLista1);
    line->addStretch(1);
    layout->addLayout(line);
    layout->addStretch(1);
    layout->addWidget(buttonRow({button("CMD3", "<  Indietro", &AutoComp::backToWelcome),
                                 button("CMD4", "Avanti   >", &AutoComp::fillSourcePage),
                                 button("CMD5", "Esci", &AutoComp::exitWizard)}));
    // Cleared by startAgain each time the target page is shown from the welcome page or after a
    // composition.
    ErrBar = statusBar(page, "ErrBar");
    layout->addWidget(ErrBar);
    return page;
}

QWidget *AutoComp::buildSourcePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(titleLabel(page, "Label1", "Passo 2 di 4"));
    QLineEdit *caption = fixedText(page, "Text3", QStringLiteral("Scelta del Tipo di Documento da Importare :"));
    layout->addWidget(caption);
    // Filled by fillSourcePage with the texts of the sources the chosen target accepts.
    CBLista2 = new QComboBox(page);
    CBLista2->setObjectName(QStringLiteral("CBLista2"));
    nameAfter(CBLista2, caption->text());
    CBLista2->setMinimumWidth(320);
    auto *line = new QHBoxLayout;
    line->addWidget(CBLista2);
    line->addStretch(1);
    layout->addLayout(line);

    FRMDatiFor = new QGroupBox(QStringLiteral("Dati Necessari per l' Importazione "), page);
    FRMDatiFor->setObjectName(QStringLiteral("FRMDatiFor"));
    auto *supplier = new QGridLayout(FRMDatiFor);
    auto *supplierLabel = new QLabel(QStringLiteral("Fornitore"), FRMDatiFor);
    supplierLabel->setObjectName(QStringLiteral("Label45"));
    tRicCodFor = lineBox(FRMDatiFor, "tRicCodFor");
    tRicCodFor->setMaximumWidth(140);
    tRicDescFor = lineBox(FRMDatiFor, "tRicDescFor");
    // The name only ever comes from the code: a typed name would stand for
    // a supplier the code does not name.
    tRicDescFor->setReadOnly(true);
    nameAfter(tRicCodFor, supplierLabel);
    nameAfter(tRicDescFor, QStringLiteral("Descrizione Fornitore"));
    // Hidden box holding the supplier id. decodeSupplierCode writes it, and its textChanged runs
    // decodeSupplierId, which writes the code box back from the id.
    tAppoRicFor = lineBox(FRMDatiFor, "tAppoRicFor");
    tAppoRicFor->setVisible(false);
    supplier->addWidget(supplierLabel, 0, 0);
    supplier->addWidget(tRicCodFor, 0, 1);
    supplier->addWidget(tRicDescFor, 0, 2);
    supplier->setColumnStretch(2, 1);
    layout->addWidget(FRMDatiFor);

    FRMDatiMag = new QGroupBox(QStringLiteral("Dati Necessari per la generazione della Movimentazione del Magazzino"),
                               page);
    FRMDatiMag->setObjectName(QStringLiteral("FRMDatiMag"));
    auto *movement = new QGridLayout(FRMDatiMag);
    auto *dateLabel = new QLabel(QStringLiteral("Data Mov. Maga"), FRMDatiMag);
    dateLabel->setObjectName(QStringLiteral("Label46"));
    tDtMag = lineBox(FRMDatiMag, "tDtMag");
    tDtMag->setInputMask(kDateMask);
    tDtMag->setMaximumWidth(140);
    auto *causalLabel = new QLabel(QStringLiteral("Causale"), FRMDatiMag);
    causalLabel->setObjectName(QStringLiteral("Label47"));
    tCauMag = lineBox(FRMDatiMag, "tCauMag");
    tCauMag->setMaximumWidth(140);
    tDescCauMag = lineBox(FRMDatiMag, "tDescCauMag");
    tDescCauMag->setReadOnly(true);
    nameAfter(tDtMag, dateLabel);
    nameAfter(tCauMag, causalLabel);
    nameAfter(tDescCauMag, QStringLiteral("Descrizione Causale"));
    movement->addWidget(dateLabel, 0, 0);
    movement->addWidget(tDtMag, 0, 1);
    movement->addWidget(causalLabel, 1, 0);
    movement->addWidget(tCauMag, 1, 1);
    movement->addWidget(tDescCauMag, 1, 2);
    movement->setColumnStretch(2, 1);
    layout->addWidget(FRMDatiMag);
    layout->addStretch(1);

    // Both frames stay hidden until fillSourcePage applies the chosen target's setup.
    FRMDatiFor->setVisible(false);
    FRMDatiMag->setVisible(false);

    // Which keys are let through is decided by the base: text keys for the codes, digit keys for
    // the date.
    KeyFilter::install(tRicCodFor, [this](int key, bool) { return m_base.filterTextKey(key); });
    KeyFilter::install(tCauMag, [this](int key, bool) { return m_base.filterTextKey(key); });
    KeyFilter::install(tDtMag, [this](int key, bool) { return m_base.filterDigitKey(key); });
    // The wizard watches these boxes for double-clicks, which open the supplier or causal lookup
    // in eventFilter.
    for (QLineEdit *box : {tRicCodFor, tRicDescFor, tCauMag})
        box->installEventFilter(this);
    // Each change of the code, the hidden id or the causal code decodes at once, so a typed code
    // immediately shows its description or clears it.
    connect(tRicCodFor, &QLineEdit::textChanged, this, &AutoComp::decodeSupplierCode);
    connect(tAppoRicFor, &QLineEdit::textChanged, this, &AutoComp::decodeSupplierId);
    connect(tCauMag, &QLineEdit::textChanged, this, &AutoComp::decodeCausal);

    layout->addWidget(buttonRow({button("CMD6", "<  Indietro", &AutoComp::backToTargets),
                                 button("CMD7", "Avanti   >", &AutoComp::checkSourcePage),
                                 button("CMD8", "Esci", &AutoComp::exitWizard)}));
    ErrBar2 = statusBar(page, "ErrBar2");
    layout->addWidget(ErrBar2);
    return page;
}

QWidget *AutoComp::buildSearchPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(titleLabel(page, "Label3", "Passo 3 di 4"));
    // Filled by checkSourcePage with the chosen source kind's search caption.
    Text4 = fixedText(page, "Text4", QString());
    layout->addWidget(Text4);

    auto *period = new QHBoxLayout;
    auto *fromLabel = new QLabel(QStringLiteral("Documenti Dal"), page);
    fromLabel->setObjectName(QStringLiteral("Label25"));
    RicDT1 = lineBox(page, "RicDT1");
    auto *toLabel = new QLabel(QStringLiteral("Al"), page);
    toLabel->setObjectName(QStringLiteral("Label24"));
    RicDT2 = lineBox(page, "RicDT2");
    nameAfter(RicDT1, fromLabel);
    nameAfter(RicDT2, toLabel);
    // Both period boxes share the date mask, width and digit key filter.
    for (QLineEdit *box : {RicDT1, RicDT2}) {
        box->setInputMask(kDateMask);
        box->setMaximumWidth(120);
        KeyFilter::install(box, [this](int key, bool) { return m_base.filterDigitKey(key); });
    }
    QPushButton *search = button("CMDRic", "Ricerca Doc.", &AutoComp::refreshSearch);
    period->addWidget(fromLabel);
    period->addWidget(RicDT1);
    period->addSpacing(12);
    period->addWidget(toLabel);
    period->addWidget(RicDT2);
    period->addSpacing(12);
    period->addWidget(search);
    period->addStretch(1);
    layout->addLayout(period);

    m_list = new PagedRecordModel(this);
    // Queued, so the message box opens after the model's read has returned rather than inside it.
    connect(m_list, &PagedRecordModel::readFailed, this, &AutoComp::reportDatabase, Qt::QueuedConnection);
    GridRic = makeRecordList(page, QStringLiteral("GridRic"), m_list);
    GridRic->setWordWrap(false);
    nameAfter(GridRic, QStringLiteral("Documenti Trovati"));
    // Only a valid index within the model's rows updates the choice; an invalid current index
    // leaves m_chosenRow as it was.
    connect(GridRic->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &index) {
                if (index.isValid() && index.row() < m_list->rowCount())
                    m_chosenRow = index.row();
            });
    layout->addWidget(GridRic, 1);

    layout->addWidget(buttonRow({button("CMD10", "<  Indietro", &AutoComp::backToSources),
                                 button("CMD9", "Avanti   >", &AutoComp::showSummary),
                                 button("CMD11", "Esci", &AutoComp::exitWizard)}));
    ErrBarRic = statusBar(page, "ErrBarRic");
    layout->addWidget(ErrBarRic);
    return page;
}

QWidget *AutoComp::buildSummaryPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(titleLabel(page, "Label4", "Passo 4 di 4"));
    // Seven placeholder labels, LBL0 to LBL6, each filled with 26 dots. Labels 1 and 5 are bold,
    // and a gap precedes labels 4 and 6. showSummary fills them by index.
    for (int i = 0; i < 7; ++i) {
        auto *label = new QLabel(QString(26, QLatin1Char('.')), page);
        label->setObjectName(QStringLiteral("LBL%1").arg(i));
        if (i == 1 || i == 5) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        if (i == 4 || i == 6)
            layout->addSpacing(12);
        layout->addWidget(label);
        LBL << label;
    }
    layout->addStretch(1);
    layout->addWidget(buttonRow({button("CMD13", "<  Indietro", &AutoComp::backToSearch),
                                 button("CMD12", "Fine", &AutoComp::compose),
                                 button("CMD14", "Esci", &AutoComp::exitWizard)}));
    return page;
}

// --- page flow ----------------------------------------------------------------------

void AutoComp::showPage(int index)
{
    // The next page is enabled before it is shown and the previous one disabled afterwards, so
    // only one page is ever enabled. Showing the current page again leaves it enabled.
    QWidget *shown = m_pages->currentWidget();
    m_flow.goTo(index);
    QWidget *next = m_pages->widget(index);
    next->setEnabled(true);
    m_pages->setCurrentWidget(next);
    if (shown && shown != next)
        shown->setEnabled(false);
}

bool AutoComp::event(QEvent *event)
{
    // Only on the first activation: focus goes to the welcome page's CMD1 button, found by object
    // name, and the first target kind is selected.
    if (event->type() == QEvent::WindowActivate && m_flow.takeFirstActivation()) {
        findChild<QPushButton *>(QStringLiteral("CMD1"))->setFocus(Qt::ActiveWindowFocusReason);
        CBLista1->setCurrentIndex(0);
    }
    return QWidget::event(event);
}

void AutoComp::closeEvent(QCloseEvent *event)
{
    // Closes without asking while the program is ending or when the flow says no question is
    // needed; otherwise answering No keeps the window open.
    if (ProgramState::isEnding() || !m_flow.asksBeforeClosing()) {
        event->accept();
        return;
    }
    if (!ui::askYesNo(WizardFlow::kExitQuestion, WizardFlow::kExitTitle, ui::Icon::Question, ui::Button::Yes, this)) {
        event->ignore();
        return;
    }
    event->accept();
}

void AutoComp::exitWizard()
{
    close();
}

void AutoComp::startAgain()
{
    // Only the target page's bar is cleared; kinds, supplier and movement fields keep their
    // earlier values.
    ErrBar->clearMessage();
    showPage(1);
}

void AutoComp::backToWelcome()
{
    showPage(0);
}

void AutoComp::fillSourcePage()
{
    // The source page is reset first (list cleared, target kind zeroed, frames hidden, movement
    // date emptied), then rebuilt from the setup for the selected target. The supplier and causal
    // boxes are not cleared here.
    CBLista2->clear();
    m_flow.targetKind = 0;
    FRMDatiFor->setVisible(false);
    tDtMag->setText(QString());
    FRMDatiMag->setVisible(false);
    ErrBar2->clearMessage();
    const SourcePageSetup setup = WizardKinds::sourcePage(CBLista1->currentIndex());
    m_flow.targetKind = setup.targetKind;
    CBLista2->addItems(setup.sourceTexts);
    FRMDatiFor->setVisible(setup.supplierFrame);
    FRMDatiMag->setVisible(setup.movementFrame);
    CBLista2->setCurrentIndex(0);
    showPage(2);
}

void AutoComp::backToTargets()
{
    showPage(1);
}

void AutoComp::checkSourcePage()
{
    ErrBar2->clearMessage();
    SupplierMovementInput input;
    input.targetKind = m_flow.targetKind;
    input.supplierCode = tRicCodFor->text();
    input.supplierName = tRicDescFor->text();
    input.movementDate = tDtMag->text();
    input.causalCode = tCauMag->text();
    input.causalDescription = tDescCauMag->text();
    // The fiscal year and causal are read only when a movement is asked for; a read error stops on
    // this page.
    if (SupplierMovementCheck::movementAsked(input)) {
        try {
            const WizardArchive archive(m_base.database());
            input.fiscalYear = archive.fiscalYear(m_base.values().fiscalYearCode);
            input.causal = archive.causal(input.causalCode);
        } catch (const DbError &error) {
            reportDatabase(error.shown());
            return;
        }
    }
    const SupplierMovementCheck check = SupplierMovementCheck::run(input);
    if (!check.ok()) {
        // SupplierCode focuses the code box and MovementDate the date box; any other field focuses
        // the causal box.
        QWidget *focus = check.focus == SupplierMovementCheck::Field::SupplierCode ? tRicCodFor
                         : check.focus == SupplierMovementCheck::Field::MovementDate ? tDtMag
                                                                                      : tCauMag;
        fail(ErrBar2, check.message, focus);
        return;
    }
    m_flow.movementRequested = check.movementRequested;
    m_flow.causalType = check.causalType;

    // The source list offers only the kinds' own texts, so one always matches.
    m_flow.sourceKind = 0;
    ErrBarRic->clearMessage();
    const SourceKind *kind = WizardKinds::sourceByText(CBLista2->currentText());
    if (!kind)
        return;
    Text4->setText(kind->searchCaption);
    m_flow.gridLayout = kind->gridLayout;
    m_flow.sourceKind = kind->code;
    // The search is prepared, and already run once, before page 3 is shown.
    prepareSearch();
    showPage(3);
}

void AutoComp::backToSources()
{
    showPage(2);
}

void AutoComp::showSummary()
{
    // Refuses to go on when the search found nothing or no row is chosen.
    if (m_list->rowCount() == 0 || m_chosenRow < 0) {
        ErrBarRic->showMessage(WizardFlow::kNoDocuments);
        return;
    }
    const QSqlRecord row = m_list->record(m_chosenRow);
    // The summary is built from the source text, the chosen row's date and number, and the target
    // text. Labels without a caption become empty, because QStringList::value returns an empty
    // string past the end.
    const QStringList captions = WizardFlow::summary(CBLista2->currentText(), Dates::fromDb(row.value(QStringLiteral("DataReg"))),
                                                     row.value(QStringLiteral("Numero")).toString(),
                                                     CBLista1->currentText());
    for (int i = 0; i < LBL.size(); ++i)
        LBL[i]->setText(captions.value(i));
    showPage(4);
}

void AutoComp::backToSearch()
{
    showPage(3);
}

CompositionRequest AutoComp::compositionRequest() const
{
    CompositionRequest request;
    request.target = WizardKinds::target(m_flow.targetKind);
    request.source = WizardKinds::source(m_flow.sourceKind);
    request.targetText = CBLista1->currentText();
    request.sourceText = CBLista2->currentText();
    // Reads the chosen row, which compose has already checked is within the model's rows.
    const QSqlRecord row = m_list->record(m_chosenRow);
    request.sourceDataReg = Dates::fromDb(row.value(QStringLiteral("DataReg")));
    request.sourceNumInt = row.value(QStringLiteral("NumInt")).toInt();
    request.sourceNumero = row.value(QStringLiteral("Numero")).toString();
    if (request.target && request.target->supplierFields) {
        // Supplier data is sent only for targets with supplier fields. The id comes from the
        // hidden box, and text that is not a number becomes 0 through toLongLong.
        request.supplierId = tAppoRicFor->text().trimmed().toLongLong();
        request.supplierCode = tRicCodFor->text();
    }
    request.movementRequested = m_flow.movementRequested;
    // Movement date, causal code and type are sent only when checkSourcePage found a movement was
    // requested.
    if (request.movementRequested) {
        request.movementDate = tDtMag->text();
        request.causalCode = tCauMag->text();
        request.causalType = m_flow.causalType;
    }
    return request;
}

void AutoComp::compose()
{
    // The user confirms first; a stale or missing row choice then cancels quietly.
    if (!ui::askYesNo(WizardFlow::kComposeQuestion, QString(), ui::Icon::Question, ui::Button::Yes, this))
        return;
    if (m_chosenRow < 0 || m_chosenRow >= m_list->rowCount())
        return;
    const CompositionRequest request = compositionRequest();
    ui::WaitCursor wait;
    const CompositionResult result = m_composer->compose(request);
    // The wait cursor is released before any message box opens.
    wait.release();

    const QString title = m_base.values().appTitle;
    // NothingWritten is shown as information and Failed as critical; both keep the wizard on the
    // summary page.
    switch (result.status) {
    case CompositionResult::Status::NothingWritten:
        ui::showMessage(result.text, title, ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, this);
        return;
    case CompositionResult::Status::Failed:
        ui::showMessage(result.text, title, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, this);
        return;
    case CompositionResult::Status::Composed:
        break;
    }
    // Only a composition that included a movement tells the flow it was used.
    if (request.movementRequested)
        m_flow.movementUsed();
    // Yes starts again from the target page; No ends the flow and closes the window.
    if (ui::askYesNo(WizardFlow::finalMessage(request.targetText, result.text, result.notice, result.uncreditedVat),
                     WizardFlow::kFinalTitle, ui::Icon::Question, ui::Button::Yes, this)) {
        startAgain();
        return;
    }
    m_flow.end();
    close();
}

// --- search -------------------------------------------------------------------------

void AutoComp::prepareSearch()
{
    // Each new source kind starts with the default period around today, an empty list and no
    // chosen row. Its grid layout is read from Layout.grx in the program folder by the kind's
    // layout name.
    const QDate today = Clock::today();
    RicDT1->setText(SearchPeriod::defaultFrom(today));
    RicDT2->setText(SearchPeriod::defaultTo(today));
    // A new kind: the previous kind's list and layout are gone.
    m_list->clear();
    m_chosenRow = -1;
    m_gridLayout = GridLayout::load(QDir(m_base.values().programFolder).filePath(QStringLiteral("Layout.grx")),
                                    m_flow.gridLayout);
    if (const SourceKind *kind = WizardKinds::source(m_flow.sourceKind))
        showSearchResult(*kind);
    refreshSearch();
}

void AutoComp::refreshSearch()
{
    ErrBarRic->clearMessage();
    // A failing period check puts focus on the To box when that field is named, and otherwise on
    // the From box.
    const SearchPeriod::Check check = SearchPeriod::check(RicDT1->text(), RicDT2->text());
    if (!check.ok()) {
        fail(ErrBarRic, check.message, check.field == SearchPeriod::Field::To ? RicDT2 : RicDT1);
        return;
    }
    const SourceKind *kind = WizardKinds::source(m_flow.sourceKind);
    if (!kind)
        return;
    try {
        m_list->setQuery(m_base.database(), SourceSearch(m_base.database())
                                                .query(*kind, Dates::fromDisplay(RicDT1->text()),
                                                       Dates::fromDisplay(RicDT2->text())));
    } catch (const DbError &error) {
        reportDatabase(error.shown());
        return;
    }
    // A successful search chooses its first row, or none when it found nothing.
    m_chosenRow = m_list->rowCount() > 0 ? 0 : -1;
    showSearchResult(*kind);
}

void AutoComp::showSearchResult(const SourceKind &kind)
{
    // The stored layout is copied, so filling it in with default columns does not change
    // m_gridLayout.
    GridLayout layout = m_gridLayout;
    if (layout.columns.isEmpty()) {
        // No layout by that name: every column of the result, by its name.
        for (const QString &column : kind.searchColumns())
            layout.columns.append({column, column, 0});
    }
    // Signals are blocked so that resetting the columns does not move m_chosenRow through
    // currentRowChanged.
    const QSignalBlocker blocker(GridRic->selectionModel());
    QList<RecordColumn> columns;
    for (const auto &column : layout.columns) {
        const QString name = column.column;
        // Each cell's text comes from SourceSearch::cellText for its column name; numericColumn
        // decides the alignment.
        columns.append({column.caption, name, [name](const QVariant &value) { return SourceSearch::cellText(name, value); },
                        numericColumn(name)});
    }
    m_list->setColumns(columns);
    for (int i = 0; i < layout.columns.size(); ++i) {
        // A width of 0, as in the default layout, keeps the view's own width for that column.
        if (layout.columns[i].width > 0)
            GridRic->setColumnWidth(i, layout.columns[i].width);
    }
    // Reselects the chosen row; the signal blocker keeps this from reaching the currentRowChanged
    // handler.
    if (m_chosenRow >= 0)
        GridRic->setCurrentIndex(m_list->index(m_chosenRow, 0));
}

// --- supplier and causal ----------------------------------------------------------

void AutoComp::decodeSupplierCode()
{
    std::optional<WizardArchive::Supplier> supplier;
    try {
        // Runs on every change of the code box, including changes made by decodeSupplierId.
        supplier = WizardArchive(m_base.database()).supplierByCode(tRicCodFor->text());
    } catch (const DbError &error) {
        // Not a wrong code: the archive could not be read.
        tRicDescFor->clear();
        reportDatabase(error.shown());
        return;
    }
    if (!supplier) {
        tRicDescFor->clear();
        return; // the id stays as it was
    }
    // Setting the id triggers decodeSupplierId, which rewrites the code box from that id.
    tRicDescFor->setText(supplier->name);
    tAppoRicFor->setText(QString::number(supplier->id));
}

void AutoComp::decodeSupplierId()
{
    try {
        // The decoded text, looked up by the base from the hidden id, replaces the code box's
        // text.
        tRicCodFor->setText(m_base.decodeCode(QStringLiteral("id"), tAppoRicFor->text(), QStringLiteral("Fornitori"),
                                              QStringLiteral("Codice"), false));
    } catch (const DbError &error) {
        reportDatabase(error.shown());
    }
}

void AutoComp::chooseSupplier()
{
    // Field 1 of the lookup result is used; an empty value means nothing was chosen.
    m_base.openSupplierLookup();
    const QString id = m_base.lookupResult(1);
    if (id.isEmpty())
        return;
    if (tAppoRicFor->text() == id)
        decodeSupplierId(); // the same supplier again: the code comes back even if it was typed over
    else
        tAppoRicFor->setText(id);
}

void AutoComp::decodeCausal()
{
    try {
        // The description box always shows whatever the base decodes for the current causal code.
        tDescCauMag->setText(m_base.decodeCode(QStringLiteral("Codice"), tCauMag->text(), QStringLiteral("CauMag"),
                                               QStringLiteral("desc"), true));
    } catch (const DbError &error) {
        reportDatabase(error.shown());
    }
}

void AutoComp::chooseCausal()
{
    // A non-empty string from openLookup is an error; it is shown and no code is taken.
    const QString error = m_base.openLookup(lookup::WarehouseCausals);
    if (!error.isEmpty()) {
        ui::showMessage(error, m_base.values().appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                        this);
        return;
    }
    const QString code = m_base.lookupResult(1);
    // Setting the code runs decodeCausal through textChanged.
    if (!code.isEmpty())
        tCauMag->setText(code);
}

bool AutoComp::eventFilter(QObject *watched, QEvent *event)
{
    // Double-clicking the supplier code or name opens the supplier lookup, and double-clicking the
    // causal box opens the causal lookup; the event is consumed either way.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == tRicCodFor || watched == tRicDescFor) {
            chooseSupplier();
            return true;
        }
        if (watched == tCauMag) {
            chooseCausal();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- messages ---------------------------------------------------------------------

void AutoComp::fail(QStatusBar *bar, const QString &message, QWidget *focus)
{
    // The message goes to the page's own status bar, and the base moves the selection to the field
    // at fault.
    bar->showMessage(message);
    m_base.selectControl(focus);
}

void AutoComp::reportDatabase(const QString &message)
{
    // Every database error in the wizard ends up here as a critical message box titled with the
    // program's title.
    ui::showMessage(message, m_base.values().appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, this);
}

} // namespace amb::wizard
