/*
 * Dialog for editing a report project. It shows a list of the objects, a canvas with a laid-out
 * sample page where objects can be dragged or sized, and property boxes for the selected object.
 * Edits go through applyProperties and readBoxes into the document's project. A box whose text
 * does not read keeps that text as "unread" for that object and box, and it is reported among the
 * warnings. select applies what the boxes hold before switching objects. loadProperties refills
 * the boxes with m_loading set, so their change signals do not write back. save and reject both
 * apply the boxes first, and a save is refused while any problem remains.
 */
#include "ReportDesigner.h"

#include "DesignerInput.h"
#include "Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace amb::report {

namespace {

// Screen pixels within which the sizing corner of an object is caught.
constexpr double kHandlePixels = 6.0;
// Lines of the fields the full preview of the designer shows, enough to break pages.
constexpr int kPreviewLines = 60;

// These are the indices of the property stack's panels. buildUi inserts the panels at these
// indices and loadProperties switches between them by the same values, so the two must agree.
enum Page { PagePage, PageText, PageTable, PageColumn };

// A new widget under the name tests and style sheets find it by.
template<typename Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QComboBox *combo(const char *name, const QList<std::pair<QString, int>> &entries)
{
    auto *box = named(new QComboBox, name);
    for (const auto &[text, value] : entries)
        box->addItem(text, value);
    return box;
}

void setComboValue(QComboBox *box, int value)
{
    // findData gives -1 for a value that is not among the entries, and qMax then shows the first
    // entry instead. For the paper box that means A4.
    box->setCurrentIndex(qMax(0, box->findData(value)));
}

QList<std::pair<QString, int>> alignments()
{
    return {{ReportDesigner::tr("Sinistra"), int(Align::Left)},
            {ReportDesigner::tr("Centro"), int(Align::Center)},
            {ReportDesigner::tr("Destra"), int(Align::Right)}};
}

// A box of numbers: a line taken as typed, never filtered key by key nor
// brought within a range (DesignerInput says why a text gives no value).
QLineEdit *numberBox(const char *name)
{
    auto *box = named(new QLineEdit, name);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(110);
    return box;
}

// A box with its unit beside it.
QWidget *withUnit(QWidget *box, const QString &unit)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(new QLabel(unit));
    layout->addStretch(1);
    return row;
}

void setNumber(QLineEdit *box, double value)
{
    // The box is only rewritten when its text differs. A box already showing this value, perhaps
    // in the user's own spelling, keeps its text and its cursor.
    const QString text = DesignerInput::numberText(value, box->locale());
    if (box->text() != text)
        box->setText(text);
}

// The text of a box of several lines as typed: its lines parted by "\n",
// and every other character as it is (a no-break space, which keeps two
// words on one line, included).
QString typedText(const QPlainTextEdit *box)
{
    QString text = box->document()->toRawText();
    // A document's raw text separates its blocks with paragraph separators, and soft breaks are
    // line separators. Both become '\n' so the text compares equal to the content stored in the
    // project.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// The last part of a dotted name, as a column's title.
QString shortName(const QString &name)
{
    // For example, "cliente.nome" gives "nome"; a name without a dot comes back whole.
    return name.section(QLatin1Char('.'), -1);
}

} // namespace

// --- font editor ---------------------------------------------------------------------------

FontEditor::FontEditor(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    // Every child's name is this editor's name plus a suffix. showUnread and readBoxes depend on
    // that to pair each child box with its unread text.
    setObjectName(name);
    m_family = new QFontComboBox(this);
    m_family->setObjectName(name + QStringLiteral("Famiglia"));
    m_size = new QLineEdit(this);
    m_size->setObjectName(name + QStringLiteral("Dimensione"));
    m_size->setAlignment(Qt::AlignRight);
    m_size->setMaximumWidth(60);
    m_bold = new QCheckBox(tr("Grassetto"), this);
    m_bold->setObjectName(name + QStringLiteral("Grassetto"));
    m_italic = new QCheckBox(tr("Corsivo"), this);
    m_italic->setObjectName(name + QStringLiteral("Corsivo"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_family, 1);
    layout->addWidget(m_size);
    layout->addWidget(m_bold);
    layout->addWidget(m_italic);
    connect(m_family, &QFontComboBox::currentFontChanged, this, &FontEditor::changed);
    // Finishing an edit in the family box also reports a change, so a typed family that is missing
    // from the list is still taken.
    connect(m_family->lineEdit(), &QLineEdit::editingFinished, this, &FontEditor::changed);
    connect(m_size, &QLineEdit::editingFinished, this, &FontEditor::changed);
    connect(m_bold, &QCheckBox::toggled, this, &FontEditor::changed);
    connect(m_italic, &QCheckBox::toggled, this, &FontEditor::changed);
}

void FontEditor::setFont(const FontSpec &font)
{
    // Signals are blocked so that loading a font emits no changed, which would otherwise send
    // half-loaded values to applyProperties.
    const QSignalBlocker blockFamily(m_family), blockSize(m_size), blockBold(m_bold), blockItalic(m_italic);
    m_family->setCurrentFont(QFont(font.family));
    // A family the system lacks is kept as the project names it.
    m_family->setEditText(font.family);
    setNumber(m_size, font.size);
    m_bold->setChecked(font.bold);
    m_italic->setChecked(font.italic);
}

bool FontEditor::bold() const
{
    return m_bold->isChecked();
}

bool FontEditor::italic() const
{
    return m_italic->isChecked();
}

QLineEdit *FontEditor::familyEdit() const
{
    return m_family->lineEdit();
}

// --- canvas --------------------------------------------------------------------------------

DesignCanvas::DesignCanvas(DesignDocument *document, QWidget *parent)
    : PageView(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("canvas"));
    setMouseTracking(true);
    // A click takes the focus, so that a box being typed in is done first.
    setFocusPolicy(Qt::ClickFocus);
    // The sample page is laid out at once, so the canvas has a page and a paper size before it is
    // first shown.
    refresh();
}

void DesignCanvas::refresh()
{
    const ReportDocument sample = m_document->sample();
    // The first sample page is kept in a member because setPage receives only a pointer to it. A
    // sample with no pages shows no page.
    m_sample = sample.page(0);
    setPage(sample.pageCount() == 0 ? nullptr : &m_sample, m_document->project().pageSize(),
            m_zoom);
}

void DesignCanvas::setSelection(const DesignItem &item)
{
    m_selection = item;
    update();
}

void DesignCanvas::setZoom(double zoom)
{
    // Zoom is held between a quarter and four times. The designer's ×1.25 steps stop at those
    // bounds.
    m_zoom = qBound(0.25, zoom, 4.0);
    refresh();
}

QPointF DesignCanvas::toWidget(const QPointF &mm) const
{
    // Millimetres are scaled to pixels and then shifted by where the paper begins in the widget;
    // toPaper below does the reverse.
    return mm * dotsPerMm() + QPointF(paperOrigin());
}

QPointF DesignCanvas::toPaper(const QPointF &pos) const
{
    return (pos - QPointF(paperOrigin())) / dotsPerMm();
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    bool onHandle = false;
    m_pressed = toPaper(event->position());
    // The handle tolerance is converted from screen pixels to millimetres, so it stays the same
    // size on screen at every zoom. At 4 dots per mm, 6 pixels is 1.5 mm.
    const DesignItem item = m_document->hitTest(m_pressed, kHandlePixels / dotsPerMm(), &onHandle);
    m_selection = item;
    // The press point and the object's rect at the press are both kept. Every move is then
    // computed from them, not from the previous move, so no error builds up over many mouse
    // events.
    m_startRect = m_document->rect(item);
    // The page itself is never dragged. A press on the sizing corner resizes the object; anywhere
    // else moves it.
    m_drag = item.kind == DesignItem::Page ? Drag::None : onHandle ? Drag::Resize : Drag::Move;
    // A column is only sized; moving it moves the table.
    if (item.kind == DesignItem::Column && m_drag == Drag::Move)
        m_drag = Drag::None;
    // The kind is sent as an int; ReportDesigner casts it back to DesignItem::Kind.
    Q_EMIT picked(item.kind, item.index);
    update();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // With no drag in progress, only the cursor changes over a sizing corner. The hit test's item
    // is not used.
    if (m_drag == Drag::None) {
        bool onHandle = false;
        m_document->hitTest(toPaper(event->position()), kHandlePixels / dotsPerMm(), &onHandle);
        setCursor(onHandle ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    const QPointF delta = toPaper(event->position()) - m_pressed;
    if (m_drag == Drag::Move)
        m_document->moveTo(m_selection, m_startRect.topLeft() + delta);
    else
        m_document->resizeTo(m_selection, m_startRect.size() + QSizeF(delta.x(), delta.y()));
    // The sample page is laid out again on each move, so text flows into the new place while
    // dragging.
    refresh();
    Q_EMIT moved();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    m_drag = Drag::None;
}

void DesignCanvas::paintOver(QPainter &painter)
{
    const double scale = dotsPerMm();
    // Paper rects are only scaled here, unlike in toWidget, which also adds the paper's origin.
    const auto outline = [&](const QRectF &mm) {
        return QRectF(mm.topLeft() * scale, mm.size() * scale);
    };
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(120, 120, 200), 1, Qt::DashLine));
    for (const DesignItem &item : m_document->items()) {
        if (item.kind == DesignItem::Text || item.kind == DesignItem::Table || item.kind == DesignItem::Column)
            painter.drawRect(outline(m_document->rect(item)));
    }
    // The page, or a selection the document no longer holds, gets no highlight and no handle.
    if (m_selection.kind == DesignItem::Page || !m_document->isValid(m_selection))
        return;
    const QRectF selected = outline(m_document->rect(m_selection));
    painter.setPen(QPen(QColor(0, 90, 220), 2));
    painter.drawRect(selected);
    // The handle is a square 2×kHandlePixels wide, centred on the bottom-right corner. It matches
    // the area in which hitTest catches a press.
    painter.fillRect(QRectF(selected.bottomRight() - QPointF(kHandlePixels, kHandlePixels),
                            QSizeF(2 * kHandlePixels, 2 * kHandlePixels)),
                     QColor(0, 90, 220));
}

// --- the designer window -------------------------------------------------------------------

ReportDesigner::ReportDesigner(const DesignerRequest &request, QWidget *parent)
    : QDialog(parent)
    , m_document(request.project, request.variables, request.fields)
    , m_path(request.path)
    , m_title(request.title.isEmpty() ? tr("Modifica Stampa") : request.title)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setSizeGripEnabled(true);
    resize(1400, 950);
    buildUi();
    fillObjectList();
    // The page is selected first, which fills the boxes with the page's properties and shows the
    // warnings for the project as opened.
    select({DesignItem::Page, -1});
    updateTitle();
}

ReportDesigner::~ReportDesigner()
{
    // A box being typed in takes its text as the window goes: nothing of the
    // window is there to take it by then.
    const QList<QObject *> children = findChildren<QObject *>();
    // Every child's connections to this window are cut before the children are destroyed. An
    // editingFinished sent as a box loses focus during teardown then reaches no slot.
    for (QObject *child : children)
        child->disconnect(this);
}

void ReportDesigner::buildUi()
{
    auto *toolbar = new QToolBar(this);
    const auto add = [&](const QString &text, const char *name, auto slot) {
        QAction *action = toolbar->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
    };
    add(tr("Salva"), "actSalva", [this] { save(); });
    add(tr("Anteprima"), "actAnteprima", [this] {
        // What is typed is taken before the preview is laid out. The layout receives kPreviewLines
        // copies of the current fields, enough to show page breaks.
        applyProperties();
        ReportDocument document = ReportLayoutEngine::layout(
            m_document.project(), m_document.variables(), QList<Definitions>(kPreviewLines, m_document.fields()),
            QFileInfo(m_path).fileName());
        ReportUi::current().preview(this, document);
    });
    toolbar->addSeparator();
    add(tr("Nuovo testo"), "actNuovoTesto", [this] { addItem(m_document.addText()); });
    add(tr("Nuova tabella"), "actNuovaTabella", [this] { addItem(m_document.addTable()); });
    add(tr("Nuova colonna"), "actNuovaColonna", [this] { addItem(m_document.addColumn()); });
    add(tr("Elimina"), "actElimina", [this] {
        if (m_selection.kind == DesignItem::Page)
            return;
        // The document decides which object to select after the removal.
        const DesignItem next = m_document.remove(m_selection);
        // The boxes are of the object removed: nothing of them is taken.
        m_boxesLoaded = false;
        fillObjectList();
        select(next);
        // The list has already been refilled above, so afterChange is not asked to refill it
        // again.
        afterChange(false);
    });
    toolbar->addSeparator();
    // Each step multiplies or divides the zoom by 1.25. setZoom keeps the result within its bounds
    // and lays the page out again.
    add(tr("Ingrandisci"), "actIngrandisci", [this] { m_canvas->setZoom(m_canvas->zoom() * 1.25); });
    add(tr("Riduci"), "actRiduci", [this] { m_canvas->setZoom(m_canvas->zoom() / 1.25); });
    toolbar->addSeparator();
    add(tr("Chiudi"), "actChiudi", [this] { reject(); });

    // Left: the objects.
    m_objects = named(new QListWidget, "objectList");
    connect(m_objects, &QListWidget::currentRowChanged, this, [this](int row) {
        const auto items = m_document.items();
        // While fillObjectList or select set the row themselves, m_loading is set, so the list's
        // signal does not call select a second time.
        if (!m_loading && row >= 0 && row < items.size())
            select(items[row]);
    });

    // Centre: the page.
    m_canvas = new DesignCanvas(&m_document);
    connect(m_canvas, &DesignCanvas::picked, this,
            [this](int kind, int index) { select({DesignItem::Kind(kind), index}); });
    connect(m_canvas, &DesignCanvas::moved, this, [this] {
        // The mouse gave the place: what was typed for it is done with.
        for (const char *box : {"geoX", "geoY", "geoLarghezza", "geoAltezza"})
            m_document.forgetUnread(m_selection, QString::fromLatin1(box));
        loadProperties();
        showWarnings();
        updateTitle();
    });
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_canvas);
    scroll->setAlignment(Qt::AlignHCenter);
    scroll->setBackgroundRole(QPalette::Dark);

    // Right: position, properties, values.
    m_x = numberBox("geoX");
    m_y = numberBox("geoY");
    m_width = numberBox("geoLarghezza");
    m_height = numberBox("geoAltezza");
    auto *geometry = new QFormLayout;
    geometry->addRow(tr("Sinistra"), withUnit(m_x, tr("mm")));
    geometry->addRow(tr("Alto"), withUnit(m_y, tr("mm")));
    geometry->addRow(tr("Larghezza"), withUnit(m_width, tr("mm")));
    geometry->addRow(tr("Altezza"), withUnit(m_height, tr("mm")));
    // A place is taken once typed (Enter, or the focus elsewhere);
    // meanwhile the warnings say whether it reads.
    for (QLineEdit *box : {m_x, m_y, m_width, m_height}) {
        connect(box, &QLineEdit::textEdited, this, &ReportDesigner::showBoxProblems);
        // textEdited fires only for the user's own typing, not for setText, so loading values does
        // not trigger a live check. The value itself is taken only on editingFinished.
        connect(box, &QLineEdit::editingFinished, this, &ReportDesigner::applyProperties);
    }

    m_stack = named(new QStackedWidget, "properties");

    auto *pagePanel = new QWidget;
    auto *pageForm = new QFormLayout(pagePanel);
    m_description = named(new QLineEdit, "pageDescrizione");
    // Each entry's data is a QPageSize id. setComboValue and readBoxes go by that id, not by the
    // text shown.
    m_paper = combo("pageFoglio", {{QStringLiteral("A4"), QPageSize::A4},
                                   {QStringLiteral("A3"), QPageSize::A3},
                                   {QStringLiteral("A5"), QPageSize::A5},
                                   {QStringLiteral("Letter"), QPageSize::Letter},
                                   {QStringLiteral("Legal"), QPageSize::Legal}});
    m_orientation = combo("pageOrientamento",
                          {{tr("Verticale"), QPageLayout::Portrait}, {tr("Orizzontale"), QPageLayout::Landscape}});
    pageForm->addRow(tr("Descrizione"), m_description);
    pageForm->addRow(tr("Foglio"), m_paper);
    pageForm->addRow(tr("Orientamento"), m_orientation);

    auto *textPanel = new QWidget;
    auto *textForm = new QFormLayout(textPanel);
    m_textName = named(new QLineEdit, "txtNome");
    m_textPages = combo("txtPagine", {{tr("Tutte le pagine"), int(PageSet::All)},
                                      {tr("Solo la prima pagina"), int(PageSet::First)},
                                      {tr("Solo l'ultima pagina"), int(PageSet::Last)},
                                      {tr("La prima e l'ultima pagina"), int(PageSet::FirstAndLast)}});
    m_textAlign = combo("txtAllineamento", alignments());
    m_textFrame = named(new QCheckBox(tr("Cornice")), "txtCornice");
    m_textFont = new FontEditor(QStringLiteral("txtCarattere"));
    m_textContent = named(new QPlainTextEdit, "txtContenuto");
    // "70 sinistra; 22 destra": the content's lines become rows, and the
    // parts of a line between tabs the cells of these columns.
    m_textColumns = named(new QLineEdit, "txtColonne");
    m_textColumns->setPlaceholderText(tr("nessuna (es. 70 sinistra; 22 destra)"));
    textForm->addRow(tr("Nome"), m_textName);
    textForm->addRow(tr("Pagine"), m_textPages);
    textForm->addRow(tr("Allineamento"), m_textAlign);
    textForm->addRow(QString(), m_textFrame);
    textForm->addRow(tr("Carattere"), m_textFont);
    textForm->addRow(tr("Contenuto"), m_textContent);
    textForm->addRow(tr("Colonne"), m_textColumns);

    auto *tablePanel = new QWidget;
    auto *tableForm = new QFormLayout(tablePanel);
    m_tableName = named(new QLineEdit, "tabNome");
    m_tableGrid = named(new QCheckBox(tr("Bordi delle celle")), "tabBordi");
    m_tableFont = new FontEditor(QStringLiteral("tabCarattere"));
    m_headingFont = new FontEditor(QStringLiteral("tabCarattereTitoli"));
    tableForm->addRow(tr("Nome"), m_tableName);
    tableForm->addRow(QString(), m_tableGrid);
    tableForm->addRow(tr("Carattere righe"), m_tableFont);
    tableForm->addRow(tr("Carattere titoli"), m_headingFont);

    auto *columnPanel = new QWidget;
    auto *columnForm = new QFormLayout(columnPanel);
    m_columnTitle = named(new QLineEdit, "colTitolo");
    m_columnAlign = combo("colAllineamento", alignments());
    m_columnContent = named(new QLineEdit, "colContenuto");
    columnForm->addRow(tr("Titolo"), m_columnTitle);
    columnForm->addRow(tr("Allineamento"), m_columnAlign);
    columnForm->addRow(tr("Contenuto"), m_columnContent);

    m_stack->insertWidget(PagePage, pagePanel);
    m_stack->insertWidget(PageText, textPanel);
    m_stack->insertWidget(PageTable, tablePanel);
    m_stack->insertWidget(PageColumn, columnPanel);

    // These boxes are applied on every keystroke, unlike the place and column boxes, which wait
    // for the edit to finish.
    for (QLineEdit *edit : {m_description, m_textName, m_tableName, m_columnTitle, m_columnContent})
        connect(edit, &QLineEdit::textChanged, this, &ReportDesigner::applyProperties);
    // Columns are taken once typed: a keystroke that makes them read is no
    // value the user gave. Meanwhile the warnings say whether they read.
    connect(m_textColumns, &QLineEdit::textChanged, this, &ReportDesigner::showBoxProblems);
    connect(m_textColumns, &QLineEdit::editingFinished, this, &ReportDesigner::applyProperties);
    for (QComboBox *box : {m_paper, m_orientation, m_textPages, m_textAlign, m_columnAlign})
        connect(box, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyProperties);
    for (QCheckBox *box : {m_textFrame, m_tableGrid})
        connect(box, &QCheckBox::toggled, this, &ReportDesigner::applyProperties);
    for (FontEditor *editor : {m_textFont, m_tableFont, m_headingFont})
        connect(editor, &FontEditor::changed, this, &ReportDesigner::applyProperties);
    connect(m_textContent, &QPlainTextEdit::textChanged, this, &ReportDesigner::applyProperties);

    m_definitions = named(new QTreeWidget, "definitionList");
    m_definitions->setHeaderLabels({tr("Nome"), tr("Valore attuale")});
    m_definitions->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Group rows have no parent. insertDefinition ignores them and inserts only the entries below
    // a group.
    const auto fillGroup = [this](const QString &title, const Definitions &definitions) {
        auto *group = new QTreeWidgetItem(m_definitions, {title});
        for (const Definitions::Entry &entry : definitions.entries())
            new QTreeWidgetItem(group, {entry.name, entry.value});
        group->setExpanded(true);
    };
    fillGroup(tr("Variabili"), m_document.variables());
    fillGroup(tr("Campi"), m_document.fields());
    connect(m_definitions, &QTreeWidget::itemDoubleClicked, this, &ReportDesigner::insertDefinition);
    auto *insert = new QPushButton(tr("Inserisci"));
    insert->setObjectName(QStringLiteral("BInserisci"));
    connect(insert, &QPushButton::clicked, this, &ReportDesigner::insertDefinition);
    m_warnings = named(new QLabel, "lblAvvisi");
    m_warnings->setWordWrap(true);
    m_warnings->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // However many objects a change leaves off the paper, the warnings keep
    // to a few lines of the window and scroll.
    m_warningsArea = named(new QScrollArea, "avvisi");
    m_warningsArea->setWidget(m_warnings);
    m_warningsArea->setWidgetResizable(true);
    m_warningsArea->setFrameShape(QFrame::NoFrame);
    // The warning area is capped at eight text lines and scrolls beyond that. It stays hidden
    // until showWarnings has something to show.
    m_warningsArea->setMaximumHeight(8 * m_warnings->fontMetrics().lineSpacing());
    m_warningsArea->hide();

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->addLayout(geometry);
    rightLayout->addWidget(m_stack);
    rightLayout->addWidget(new QLabel(tr("Variabili e campi definiti")));
    rightLayout->addWidget(m_definitions, 1);
    rightLayout->addWidget(insert, 0, Qt::AlignRight);
    rightLayout->addWidget(m_warningsArea);

    auto *splitter = new QSplitter;
    splitter->addWidget(m_objects);
    splitter->addWidget(scroll);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // These are the starting widths of the list, canvas and properties. The canvas's stretch
    // factor gives it any extra width as the window grows.
    splitter->setSizes({220, 750, 430});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
}

void ReportDesigner::fillObjectList()
{
    // m_loading is held while the list is cleared and refilled, so the row changes this causes do
    // not select anything.
    m_loading = true;
    m_objects->clear();
    for (const DesignItem &item : m_document.items())
        m_objects->addItem(m_document.label(item));
    // A selection the list does not contain gives indexOf -1, which leaves no row current.
    m_objects->setCurrentRow(int(m_document.items().indexOf(m_selection)));
    m_loading = false;
}

void ReportDesigner::select(const DesignItem &item)
{
    // What the boxes show of the object left is taken first.
    applyProperties();
    // An item the document no longer holds, for example after a removal, falls back to a default
    // DesignItem.
    m_selection = m_document.isValid(item) ? item : DesignItem{};
    m_canvas->setSelection(m_selection);
    // The row is set under m_loading so the list's currentRowChanged does not call select again.
    m_loading = true;
    m_objects->setCurrentRow(int(m_document.items().indexOf(m_selection)));
    m_loading = false;
    loadProperties();
    showWarnings();
}

void ReportDesigner::loadGeometry()
{
    // The previous m_loading is restored at the end. This is needed because the method runs both
    // inside loadProperties, which is already loading, and on its own after a page change.
    const bool loading = m_loading;
    m_loading = true;
    const QRectF rect = m_document.rect(m_selection);
    // Only texts and tables have a place of their own. A column only has a width, and the page has
    // neither, so those boxes are disabled. A disabled box is then neither read nor refused in
    // readBoxes.
    const bool placed = m_selection.kind == DesignItem::Text || m_selection.kind == DesignItem::Table;
    setNumber(m_x, rect.left());
    setNumber(m_y, rect.top());
    setNumber(m_width, rect.width());
    setNumber(m_height, rect.height());
    m_x->setEnabled(placed);
    m_y->setEnabled(placed);
    m_height->setEnabled(placed);
    m_width->setEnabled(placed || m_selection.kind == DesignItem::Column);
    m_loading = loading;
}

void ReportDesigner::showUnread()
{
    const bool loading = m_loading;
    m_loading = true;
    // The two lists run in parallel, so boxes[i] is the box named names[i]. Each font editor adds
    // its family and size boxes under the same names readBoxes records them by.
    QList<QLineEdit *> boxes{m_x, m_y, m_width, m_height, m_textColumns};
    QStringList names{QStringLiteral("geoX"), QStringLiteral("geoY"), QStringLiteral("geoLarghezza"),
                      QStringLiteral("geoAltezza"), QStringLiteral("txtColonne")};
    for (FontEditor *editor : {m_textFont, m_tableFont, m_headingFont}) {
        boxes << editor->familyEdit() << editor->sizeEdit();
        names << editor->objectName() + QStringLiteral("Famiglia") << editor->sizeEdit()->objectName();
    }
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        // unreadText gives the text refused earlier for this box of this object, if there is one.
        // Putting it back means returning to an object shows what was typed, not the value that
        // was kept.
        if (const QString *text = m_document.unreadText(m_selection, names[i]); text && boxes[i]->text() != *text)
            boxes[i]->setText(*text);
    }
    m_loading = loading;
}

void ReportDesigner::loadProperties()
{
    // m_loading stays set through the whole load, so the signals of every setter below do not
    // write half-loaded values back.
    m_loading = true;
    loadGeometry();
    const ReportProject &project = m_document.project();

    switch (m_selection.kind) {
    case DesignItem::Page:
        m_stack->setCurrentIndex(PagePage);
        m_description->setText(project.description);
        setComboValue(m_paper, project.paper);
        setComboValue(m_orientation, project.orientation);
        break;
    case DesignItem::Text: {
        // select has already checked the selection against the document, so the index is in range
        // for its kind.
        const TextObject &text = project.texts[m_selection.index];
        m_stack->setCurrentIndex(PageText);
        m_textName->setText(text.name);
        setComboValue(m_textPages, int(text.pages));
        setComboValue(m_textAlign, int(text.align));
        m_textFrame->setChecked(text.frame);
        m_textFont->setFont(text.font);
        // The content is only replaced when it differs. The user's cursor and undo history survive
        // a reload caused by their own typing.
        if (typedText(m_textContent) != text.content)
            m_textContent->setPlainText(text.content);
        // Columns typed in another form of the same stay as typed.
        if (DesignerInput::columns(m_textColumns->text(), m_textColumns->locale()).value != text.columns)
            m_textColumns->setText(DesignerInput::columnsText(text.columns, m_textColumns->locale()));
        break;
    }
    case DesignItem::Table:
        m_stack->setCurrentIndex(PageTable);
        m_tableName->setText(project.table->name);
        m_tableGrid->setChecked(project.table->grid);
        m_tableFont->setFont(project.table->font);
        m_headingFont->setFont(project.table->headingFont);
        break;
    case DesignItem::Column: {
        const TableColumn &column = project.table->columns[m_selection.index];
        m_stack->setCurrentIndex(PageColumn);
        m_columnTitle->setText(column.title);
        setComboValue(m_columnAlign, int(column.align));
        if (m_columnContent->text() != column.content)
            m_columnContent->setText(column.content);
        break;
    }
    }
    // Refused texts are put back last, over the stored values that were just loaded.
    showUnread();
    m_loading = false;
    // From here on applyProperties may write. Before, the boxes would not yet match the selected
    // object.
    m_boxesLoaded = true;
}

void ReportDesigner::applyProperties()
{
    // applyProperties does nothing while boxes are being filled, before they first show an object,
    // or when the selection is gone.
    if (m_loading || !m_boxesLoaded || !m_document.isValid(m_selection))
        return;
    const QString label = m_document.label(m_selection);
    const bool modified = m_document.isModified();
    // The flag is cleared so that isModified afterwards tells whether this reading changed the
    // document, including through edit() and place(). The earlier state is then combined back in
    // below.
    m_document.setModified(false);
    // readBoxes writes straight into the project that edit() hands out. The read and refused box
    // names then update the unread texts kept for this object.
    const BoxReading reading = readBoxes(m_document.edit());
    for (const QString &box : reading.read)
        m_document.forgetUnread(m_selection, box);
    for (const BoxReading::Refused &refused : reading.refused)
        m_document.keepUnread(m_selection, refused.box, refused.label, refused.text, refused.problem);
    // The place is given even when unchanged. Refused sides were already reset to the kept rect in
    // readBoxes.
    if (m_selection.kind != DesignItem::Page)
        m_document.place(m_selection, reading.rect);
    const bool changed = reading.changed || m_document.isModified();
    m_document.setModified(modified || changed);
    // The page's size follows the sheet and the orientation picked.
    if (changed && m_selection.kind == DesignItem::Page)
        loadGeometry();
    if (changed)
        afterChange(m_document.label(m_selection) != label);
    else
        showWarnings();
}

namespace {

// Puts `value` in `target`, telling `changed` when it differs.
template <typename T>
void put(T &target, const T &value, bool &changed)
{
    // changed is set only when the value really differs. Reading boxes that still hold the stored
    // values leaves the project unmarked.
    if (target == value)
        return;
    target = value;
    changed = true;
}

} // namespace

ReportDesigner::BoxReading ReportDesigner::readBoxes(ReportProject &project) const
{
    BoxReading reading;
    // A box's value, or `kept` when its text gives none, told in `reading`.
    const auto take = [&reading](QLineEdit *box, const QString &name, const QString &label, const auto &read,
                                 const auto &kept) {
        // read returns a value that may be missing, together with a problem. A missing value
        // records the box's name, label, typed text and problem, and `kept` is used instead. A
        // good value adds the box to `read`, converted to kept's type.
        const auto value = read(box->text());
        if (!value.value) {
            reading.refused.append({name, label, box->text(), value.problem});
            return kept;
        }
        reading.read << name;
        return std::decay_t<decltype(kept)>(*value.value);
    };
    const auto number = [&](QLineEdit *box, const QString &label, const DesignerInput::NumberBox &kind, double kept) {
        // A disabled box, such as the left edge while a column is selected, gives the kept value
        // and is recorded as neither read nor refused.
        if (!box->isEnabled())
            return kept;
        return take(box, box->objectName(), label,
                    [&](const QString &text) { return DesignerInput::number(text, kind, box->locale()); }, kept);
    };
    // Family and size can be refused like any box. Bold and italic are check boxes, so they are
    // always taken as shown.
    const auto font = [&](const FontEditor *editor, const FontSpec &kept, const QString &label) {
        FontSpec spec;
        spec.family = take(editor->familyEdit(), editor->objectName() + QStringLiteral("Famiglia"), label,
                           DesignerInput::fontFamily, kept.family);
        spec.size = number(editor->sizeEdit(), label, DesignerInput::kFontSize, kept.size);
        spec.bold = editor->bold();
        spec.italic = editor->italic();
        return spec;
    };

    const QRectF kept = m_document.rect(m_selection);
    QRectF rect(number(m_x, tr("Sinistra"), DesignerInput::kMillimetres, kept.left()),
                number(m_y, tr("Alto"), DesignerInput::kMillimetres, kept.top()),
                number(m_width, tr("Larghezza"), DesignerInput::kSize, kept.width()),
                number(m_height, tr("Altezza"), DesignerInput::kSize, kept.height()));
    // A place typed that takes the object off the paper keeps the object's,
    // with why: nothing else moves to make room for it.
    using Side = DesignDocument::Side;
    // offPaper names each side of the typed place that would take the object off the paper, with
    // the reason. Only those sides go back to the kept place. For example, a left of 250 on A4 is
    // refused and reset, while a width typed at the same time is still taken.
    const QMap<Side, QString> off = m_document.offPaper(m_selection, rect);
    for (auto it = off.cbegin(); it != off.cend(); ++it) {
        QLineEdit *box = it.key() == Side::Left ? m_x : it.key() == Side::Top ? m_y : it.key() == Side::Width ? m_width : m_height;
        const QString label = it.key() == Side::Left ? tr("Sinistra") : it.key() == Side::Top ? tr("Alto")
                              : it.key() == Side::Width ? tr("Larghezza") : tr("Altezza");
        reading.read.removeAll(box->objectName());
        reading.refused.append({box->objectName(), label, box->text(), it.value()});
        if (it.key() == Side::Left)
            rect.moveLeft(kept.left());
        else if (it.key() == Side::Top)
            rect.moveTop(kept.top());
        else if (it.key() == Side::Width)
            rect.setWidth(kept.width());
        else
            rect.setHeight(kept.height());
    }
    reading.rect = rect;

    bool &changed = reading.changed;
    const auto alignment = [](const QComboBox *box) { return Align(box->currentData().toInt()); };
    // A name, a content or a title as its file keeps it (the box shows it
    // so once saved or picked again).
    const auto asKept = [](const QString &typed) { return ReportProject::keptValue(typed); };
    // Each case writes only the selected object's own fields. The place was handled above and is
    // given to the document by applyProperties.
    switch (m_selection.kind) {
    case DesignItem::Page:
        put(project.description, asKept(m_description->text()), changed);
        put(project.paper, QPageSize::PageSizeId(m_paper->currentData().toInt()), changed);
        put(project.orientation, QPageLayout::Orientation(m_orientation->currentData().toInt()), changed);
        break;
    case DesignItem::Text: {
        TextObject &text = project.texts[m_selection.index];
        put(text.name, asKept(m_textName->text()), changed);
        put(text.pages, PageSet(m_textPages->currentData().toInt()), changed);
        put(text.align, alignment(m_textAlign), changed);
        put(text.frame, m_textFrame->isChecked(), changed);
        put(text.font, font(m_textFont, text.font, tr("Carattere")), changed);
        put(text.content, asKept(typedText(m_textContent)), changed);
        const auto columns = [this](const QString &typed) { return DesignerInput::columns(typed, m_textColumns->locale()); };
        QList<TextColumn> typed = take(m_textColumns, m_textColumns->objectName(), tr("Colonne"), columns, text.columns);
        // Columns, or a width, typed that would leave the columns wider than
        // the box keep the text's, with why.
        const auto refuse = [&](QLineEdit *box, const QString &label, const QString &why) {
            reading.read.removeAll(box->objectName());
            reading.refused.append({box->objectName(), label, box->text(), why});
        };
        // The typed columns are checked first, against the box's new width. Columns that were not
        // changed are never refused here.
        if (const QString why = DesignDocument::columnsBeyondBox(text, reading.rect, typed); !why.isEmpty() && typed != text.columns) {
            refuse(m_textColumns, tr("Colonne"), why);
            typed = text.columns;
        }
        // This check uses the columns left after the one above. If they still overflow because the
        // width shrank, the width is refused instead. For example, columns of 70 and 22 in a box
        // 100 mm wide make a typed width of 80 go back to 100.
        if (const QString why = DesignDocument::columnsBeyondBox(text, reading.rect, typed);
            !why.isEmpty() && reading.rect.width() != kept.width()) {
            refuse(m_width, tr("Larghezza"), why);
            reading.rect.setWidth(kept.width());
        }
        put(text.columns, typed, changed);
        break;
    }
    case DesignItem::Table: {
        TableObject &table = *project.table;
        put(table.name, asKept(m_tableName->text()), changed);
        put(table.grid, m_tableGrid->isChecked(), changed);
        put(table.font, font(m_tableFont, table.font, tr("Carattere righe")), changed);
        put(table.headingFont, font(m_headingFont, table.headingFont, tr("Carattere titoli")), changed);
        break;
    }
    case DesignItem::Column: {
        TableColumn &column = project.table->columns[m_selection.index];
        put(column.title, asKept(m_columnTitle->text()), changed);
        put(column.align, alignment(m_columnAlign), changed);
        put(column.content, asKept(m_columnContent->text()), changed);
        break;
    }
    }
    return reading;
}

void ReportDesigner::showBoxProblems()
{
    if (m_loading || !m_boxesLoaded || !m_document.isValid(m_selection))
        return;
    // The boxes are read into a copy of the project, so a live check stores nothing. Only the list
    // of read and refused boxes is used.
    ReportProject project = m_document.project();
    const BoxReading reading = readBoxes(project);
    showWarnings(&reading);
}

void ReportDesigner::afterChange(bool relist)
{
    if (relist)
        fillObjectList();
    m_canvas->refresh();
    showWarnings();
    updateTitle();
}

void ReportDesigner::showWarnings(const BoxReading *live)
{
    QStringList warnings;
    if (live) {
        // The selection's boxes as typed now, the other objects' as kept.
        DesignDocument others = m_document;
        for (const QString &box : live->read)
            others.forgetUnread(m_selection, box);
        for (const BoxReading::Refused &refused : live->refused)
            others.keepUnread(m_selection, refused.box, refused.label, refused.text, refused.problem);
        warnings = others.unreadProblems();
    } else {
        warnings = m_document.unreadProblems();
    }
    // Content, paper and file problems come from the stored project, not from the boxes as typed.
    warnings << m_document.contentProblems() << m_document.paperProblems() << m_document.fileProblems();
    const QStringList unknown = m_document.unknownNames();
    if (!unknown.isEmpty())
        warnings << tr("Non definiti in questa stampa: %1").arg(unknown.join(QStringLiteral(", ")));
    m_warnings->setText(warnings.join(QLatin1Char('\n')));
    m_warningsArea->setVisible(!warnings.isEmpty());
}

void ReportDesigner::addItem(const DesignItem &item)
{
    fillObjectList();
    select(item);
    afterChange(false);
}

void ReportDesigner::insertDefinition()
{
    const QTreeWidgetItem *current = m_definitions->currentItem();
    // Nothing is inserted for a group row or when nothing is current. Otherwise what is typed is
    // taken first, so the insertion lands in the current content.
    if (!current || !current->parent())
        return;
    applyProperties();
    const QString name = current->text(0);
    switch (m_selection.kind) {
    case DesignItem::Page:
        // A new text showing the value.
        addItem(m_document.addText(QLatin1Char('{') + name + QLatin1Char('}')));
        return;
    case DesignItem::Table:
        // A new column showing the value.
        addItem(m_document.addColumn(shortName(name), QLatin1Char('{') + name + QLatin1Char('}')));
        return;
    case DesignItem::Text: {
        const int position = m_textContent->textCursor().position();
        m_document.insertReference(m_selection, name, position);
        loadProperties();
        QTextCursor cursor = m_textContent->textCursor();
        // The cursor goes just past the inserted name and its two braces, held within the text.
        // Inserting "totale" at position 5 puts it at 13.
        cursor.setPosition(qMin(position + int(name.size()) + 2, int(m_textContent->toPlainText().size())));
        m_textContent->setTextCursor(cursor);
        break;
    }
    case DesignItem::Column: {
        const int position = m_columnContent->cursorPosition();
        m_document.insertReference(m_selection, name, position);
        loadProperties();
        m_columnContent->setCursorPosition(position + int(name.size()) + 2);
        break;
    }
    }
    afterChange(false);
}

void ReportDesigner::updateTitle()
{
    // The title reads as the dialog title, the file's name, and " *" while there are unsaved
    // changes.
    setWindowTitle(QStringLiteral("%1 - %2%3").arg(m_title, QFileInfo(m_path).fileName(),
                                                   m_document.isModified() ? QStringLiteral(" *") : QString()));
}

bool ReportDesigner::save()
{
    const QFileInfo info(m_path);
    // What is saved is what the boxes show: a box whose text gives no value
    // stops the save, its text as typed (also one of an object left), and
    // so do a content that does not read, an object that would print
    // beyond the paper or out of its box, what the file could not hold and
    // a file that would not read back as the project is.
    applyProperties();
    QStringList problems = m_document.unreadProblems() + m_document.contentProblems() + m_document.paperProblems()
                           + m_document.fileProblems();
    // The project is serialized once. The same bytes are checked for reading back and then
    // written.
    const QByteArray text = m_document.project().serialize();
    if (problems.isEmpty()) {
        // Reading back is tried only when no other problem was found, so the message lists the
        // earlier causes first.
        if (const QString problem = m_document.readBackProblem(text); !problem.isEmpty())
            problems << problem;
    }
    if (!problems.isEmpty()) {
        ui::showMessage(tr("Il progetto di stampa \"%1\" non è stato salvato:\n%2\nCorreggere e salvare di nuovo.")
                            .arg(info.fileName(), problems.join(QLatin1Char('\n'))),
                        m_title, ui::Icon::Warning, ui::Button::Ok, ui::Button::Ok, this);
        return false;
    }
    // A name typed since the project was opened that this print does not
    // define (a field's, or that of a format's decimals) is most likely
    // misspelt: it is saved only when the user says so.
    if (const QStringList unknown = m_document.newUnknownNames(); !unknown.isEmpty()
        && !ui::askYesNo(tr("Il progetto di stampa \"%1\" nomina valori che questa stampa non definisce:\n%2\n"
                            "Salvarlo comunque?")
                             .arg(info.fileName(), unknown.join(QStringLiteral(", "))),
                         m_title, ui::Icon::Warning, ui::Button::No, this))
        return false;
    QString error;
    // The bytes are written into the folder of the project's path under the same file name. A
    // failure shows the reason set in `error` and keeps the changes unsaved.
    if (!ReportFolder(info.absolutePath()).save(text, info.fileName(), &error)) {
        ui::showMessage(error, m_title, ui::Icon::Critical, ui::Button::Ok, ui::Button::Ok, this);
        return false;
    }
    // Only a written file clears the modified mark.
    m_document.setModified(false);
    // The boxes show what the file now holds.
    loadProperties();
    updateTitle();
    return true;
}

void ReportDesigner::reject()
{
    // The boxes are applied first, so a value typed but not yet confirmed counts as a change when
    // closing.
    applyProperties();
    if (m_document.isModified()) {
        const ui::Button answer = ui::showMessage(
            tr("Il progetto di stampa \"%1\" è stato modificato.\nSalvare le modifiche?").arg(QFileInfo(m_path).fileName()),
            m_title, ui::Icon::Question, ui::Button::Yes | ui::Button::No | ui::Button::Cancel, ui::Button::Yes, this);
        // Cancel, or a save that was refused or failed, keeps the dialog open. No closes it and
        // drops the changes.
        if (answer == ui::Button::Cancel || (answer == ui::Button::Yes && !save()))
            return;
    }
    QDialog::reject();
}

} // namespace amb::report
