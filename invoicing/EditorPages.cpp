/*
 * Builds an editor's tab pages straight from a KindProfile, using local Field and Line
 * descriptions instead of an EditorLayout. Builder turns each Field into a line edit. As it goes,
 * it records each bound box's name and column in whichever Built list the caller passes (header or
 * row), and each box's key filter in the one filter list. build makes one tab per PageSpec and
 * picks the page function by panel name. The payment and warehouse frames go on whichever page's
 * panel the profile names for them. Only the first page stays enabled and visible.
 */
#include "EditorPages.h"

#include "RowTypes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace amb::invoicing {

namespace {

enum class Box { Text, Date, Hidden, Shown, Description };

// One box: its control name, the column it binds, its maximum length (0 means no limit), its key
// filter and its look.
struct Field
{
    QString name;
    QString column; // "" = not bound
    int max = 0;
    KeyKind keys = KeyKind::None;
    Box box = Box::Text;
};

struct Line
{
    QString caption;
    QList<Field> fields;
};

// Text boxes default to the Text key filter, so a box that wants none must pass KeyKind::None, as
// the Porto and a Cura lines do.
Field text(const QString &name, const QString &column, int max, KeyKind keys = KeyKind::Text)
{
    return {name, column, max, keys, Box::Text};
}
// A date box never takes a column, so it is never added to any bindings; only its key filter is
// recorded.
Field date(const QString &name, KeyKind keys = KeyKind::Digits)
{
    return {name, QString(), 10, keys, Box::Date};
}
Field hidden(const QString &name, const QString &column, int max = 0)
{
    return {name, column, max, KeyKind::None, Box::Hidden};
}
Field shown(const QString &name, const QString &column, int max = 10)
{
    return {name, column, max, KeyKind::None, Box::Shown};
}
Field description(const QString &name)
{
    return {name, QString(), 0, KeyKind::None, Box::Description};
}
// Makes a QString from a UTF-8 literal, for captions with accented letters such as Modalità.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

class Builder
{
public:
    // Key filters go straight into the Built given here, while each call names the binding list it
    // fills.
    explicit Builder(EditorPages::Built &built)
        : m_built(built)
    {
    }

    // A grid of caption + boxes lines on `parent`.
    QGridLayout *grid(QWidget *parent)
    {
        auto *layout = new QGridLayout(parent);
        layout->setColumnStretch(2, 1);
        return layout;
    }

    // Each line starts at the grid's current row count. Calling lines again on the same grid
    // stacks the new lines below the old ones, and frames added later go lower still.
    void lines(QGridLayout *layout, const QList<Line> &lines, QList<EditorPages::Binding> &bindings)
    {
        for (const Line &line : lines) {
            const int row = layout->rowCount();
            if (!line.caption.isEmpty())
                layout->addWidget(new QLabel(line.caption), row, 0);
            int column = 1;
            for (const Field &field : line.fields) {
                QLineEdit *box = make(field, bindings);
                // Hidden boxes are owned by the grid's widget but take no cell, so the column does
                // not advance for them.
                if (field.box == Box::Hidden)
                    box->setParent(layout->parentWidget());
                else
                    layout->addWidget(box, row, column++);
            }
        }
    }

    QLineEdit *make(const Field &field, QList<EditorPages::Binding> &bindings)
    {
        auto *box = new QLineEdit;
        box->setObjectName(field.name);
        if (field.max > 0)
            box->setMaxLength(field.max);
        switch (field.box) {
        case Box::Date:
            box->setInputMask(QStringLiteral("99/99/9999"));
            break;
        case Box::Hidden:
            box->setVisible(false);
            break;
        case Box::Shown:
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::NoFocus);
            box->setAlignment(Qt::AlignRight);
            break;
        case Box::Description:
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::NoFocus);
            break;
        case Box::Text:
            break;
        }
        // Example: tCausale, bound to idCausaleDoc with the default Text filter, adds {tCausale,
        // idCausaleDoc} to the given bindings and {tCausale, Text} to the filters. A description
        // box adds neither.
        if (!field.column.isEmpty())
            bindings.append({field.name, field.column});
        // There is one filter list whatever binding list the caller passes, so search criteria and
        // row boxes get their key filters recorded as well.
        if (field.keys != KeyKind::None)
            m_built.filters.append({field.name, field.keys});
        return box;
    }

    QGroupBox *frame(const QString &name, const QString &title, const QList<Line> &content,
                     QList<EditorPages::Binding> &bindings)
    {
        auto *box = new QGroupBox(title);
        box->setObjectName(name);
        // The group box's layout is the grid made here; buildExpenses relies on this when it casts
        // the layout back to add its check box.
        lines(grid(box), content, bindings);
        return box;
    }

    static QStatusBar *errorLine(const QString &name)
    {
        auto *bar = new QStatusBar;
        bar->setObjectName(name);
        bar->setSizeGripEnabled(false);
        return bar;
    }

private:
    EditorPages::Built &m_built;
};

QList<Line> paymentLines()
{
    return {{QStringLiteral("Tipo"), {text(QStringLiteral("tCodPag"), QStringLiteral("idPagamento"), 5),
                                      description(QStringLiteral("tDescPag"))}},
            {s("Modalità"), {text(QStringLiteral("tCodModPag"), QStringLiteral("idModPag"), 5),
                             description(QStringLiteral("tDescModPag"))}}};
}

QList<Line> warehouseLines()
{
    return {{QStringLiteral("Data"), {date(QStringLiteral("tDtMag"), KeyKind::None)}},
            {QStringLiteral("Causale"), {text(QStringLiteral("tCauMag"), QStringLiteral("MMidCausaleDoc"), 5),
                                         description(QStringLiteral("tDescCauMag"))}}};
}

// The agent code box is not bound; its hidden companion tAgenteAppo carries the idAgente column.
Line agentLine()
{
    return {QStringLiteral("Agente"), {text(QStringLiteral("tAgente"), QString(), 10), description(QStringLiteral("tDescAgente")),
                                      hidden(QStringLiteral("tAgenteAppo"), QStringLiteral("idAgente"), 10)}};
}

void addFrames(Builder &builder, QGridLayout *layout, const KindProfile &profile, const QString &panel,
               EditorPages::Built &built)
{
    // Each frame spans four columns on the next free row, under the page's lines, and binds into
    // the header list. Only the page whose panel name matches the profile's gets it.
    if (profile.paymentPanel == panel)
        layout->addWidget(builder.frame(QStringLiteral("FRMPagam"), QStringLiteral("Pagamento "), paymentLines(), built.header),
                          layout->rowCount(), 0, 1, 4);
    if (profile.warehousePanel == panel)
        layout->addWidget(builder.frame(QStringLiteral("FRMMag"), QStringLiteral("Rif. Movimento di Magazzino"),
                                        warehouseLines(), built.header),
                          layout->rowCount(), 0, 1, 4);
}

// A page of fields: its lines, the frames the kind puts on its panel, and its error line.
void fieldsPage(Builder &builder, QWidget *panel, const KindProfile &profile, const QList<Line> &lines,
                const QString &errorLine, EditorPages::Built &built)
{
    auto *outer = new QVBoxLayout(panel);
    auto *fields = new QWidget;
    QGridLayout *layout = builder.grid(fields);
    builder.lines(layout, lines, built.header);
    // Frames are matched by the panel's object name, which build sets before it calls the page
    // function.
    addFrames(builder, layout, profile, panel->objectName(), built);
    outer->addWidget(fields, 1);
    outer->addWidget(Builder::errorLine(errorLine));
}

void buildSearch(Builder &builder, QWidget *panel, const KindProfile &profile, EditorPages::Built &built)
{
    auto *outer = new QVBoxLayout(panel);
    auto *criteria = new QWidget;
    // The criteria are not bound to columns, so their bindings go to this local list, which is
    // then dropped. Their key filters are still recorded in Built.
    QList<EditorPages::Binding> none;
    builder.lines(builder.grid(criteria),
                  {{QStringLiteral("Documenti"), {date(QStringLiteral("RicDT1"))}},
                   {QStringLiteral("Al"), {date(QStringLiteral("RicDT2"))}},
                   {profile.partyCaption, {text(profile.searchParty.code, QString(), 10),
                                           description(profile.searchParty.name), hidden(profile.searchParty.id, QString())}}},
                  none);
    outer->addWidget(criteria);
    auto *grid = new QTableView;
    grid->setObjectName(QStringLiteral("GridRic"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(grid, 1);
    outer->addWidget(Builder::errorLine(QStringLiteral("ErrBarRic")));
}

void buildHeader(Builder &builder, QWidget *panel, const KindProfile &profile, EditorPages::Built &built)
{
    const KindFeatures &f = profile.features;
    // These lines always appear. The party line's hidden id box binds the profile's partyKeyField,
    // and Denom. binds the profile's partyNameColumn.
    QList<Line> lines = {
        {QStringLiteral("Data"), {date(QStringLiteral("TDataReg"))}},
        {QStringLiteral("Numero"), {text(QStringLiteral("TNumReg"), QStringLiteral("Numero"), 15)}},
        {QStringLiteral("Causale"), {text(QStringLiteral("tCausale"), QStringLiteral("idCausaleDoc"), 5),
                                     description(QStringLiteral("tDescCausaleDoc"))}},
        {profile.partyCaption, {text(profile.headerParty.code, QString(), 10), description(profile.headerParty.name),
                                hidden(profile.headerParty.id, profile.partyKeyField, 10)}},
        {QStringLiteral("Denom."), {text(QStringLiteral("TDenom"), profile.partyNameColumn, 200)}},
        {QStringLiteral("Indirizzo"), {text(QStringLiteral("TInd"), QStringLiteral("Indirizzo"), 100)}},
        {s("Località"), {text(QStringLiteral("TLoc"), QStringLiteral("Localita"), 50)}},
        {QStringLiteral("Stato"), {text(QStringLiteral("TStato"), QStringLiteral("Stato"), 3)}},
        {QStringLiteral("PR"), {text(QStringLiteral("TPv"), QStringLiteral("PV"), 5)}},
        {QStringLiteral("C.A.P."), {text(QStringLiteral("TCAP"), QStringLiteral("CAP"), 6)}},
    };
    // Each optional line depends on one feature flag of the kind. A line that is not wanted is
    // never made, so its boxes, bindings and filters do not exist.
    if (f.priceList)
        lines.append({QStringLiteral("Listino"), {text(QStringLiteral("tListino"), QString(), 10),
                                                  description(QStringLiteral("tDescListino")),
                                                  hidden(QStringLiteral("tAppoListini"), QStringLiteral("idListino"))}});
    if (f.deliveryDate)
        lines.append({QStringLiteral("Data Consegna"), {date(QStringLiteral("tDtCons"))}});
    if (f.discounts)
        lines.append({QStringLiteral("% Sconto"), {text(QStringLiteral("tSconto"), QStringLiteral("PercSconto"), 5, KeyKind::Number)}});
    // When the kind has a transport page, buildTransport adds the agent line instead, so the line
    // is made on one page only.
    if (f.agent && !f.transportPage)
        lines.append(agentLine());
    lines.append({QStringLiteral("Note"), {text(QStringLiteral("TNote"), QStringLiteral("NoteDoc"), 0)}});
    // This line has no caption and only hidden boxes, so it shows nothing; its boxes still bind
    // idEsercizio, NumInt and the three lireTotals columns. value past the end of the list gives
    // an empty column, which leaves that box unbound.
    lines.append({QString(), {hidden(QStringLiteral("tEsercizio"), QStringLiteral("idEsercizio")),
                              hidden(QStringLiteral("tNumInt"), QStringLiteral("NumInt")),
                              hidden(QStringLiteral("tTotImporto"), profile.lireTotals.value(0), 10),
                              hidden(QStringLiteral("tTotIVA"), profile.lireTotals.value(1), 10),
                              hidden(QStringLiteral("tTotFatt"), profile.lireTotals.value(2), 10)}});
    // The read-only, right-aligned totals bind the euroTotals columns in the same positions 0, 1
    // and 2 as the hidden lireTotals boxes.
    lines.append({QStringLiteral("Imponibile"), {shown(QStringLiteral("tTotImportoEuro"), profile.euroTotals.value(0))}});
    lines.append({QStringLiteral("Imposta"), {shown(QStringLiteral("tTotIVAEuro"), profile.euroTotals.value(1))}});
    lines.append({QStringLiteral("Totale"), {shown(QStringLiteral("tTotFattEuro"), profile.euroTotals.value(2))}});
    fieldsPage(builder, panel, profile, lines, QStringLiteral("ErrBarTes"), built);
}

void buildRows(Builder &builder, QWidget *panel, const KindProfile &profile, EditorPages::Built &built)
{
    auto *outer = new QVBoxLayout(panel);

    auto *toolbar = new QToolBar;
    toolbar->setObjectName(QStringLiteral("ToolbarLoc"));
    const QList<QPair<QString, QString>> keys = {
        {QStringLiteral("BNuovo"), QStringLiteral("Nuovo")},     {QStringLiteral("BModifica"), QStringLiteral("Modifica")},
        {QStringLiteral("BAnnulla"), QStringLiteral("Annulla")}, {QStringLiteral("BSalva"), QStringLiteral("Salva")},
        {QStringLiteral("BDDT"), QStringLiteral("D.D.T.")},      {QStringLiteral("BElimina"), QStringLiteral("Elimina")}};
    for (const auto &[key, caption] : keys) {
        // The BDDT button is made only for kinds with ddtImport; the other five buttons are always
        // made.
        if (key == QLatin1String("BDDT") && !profile.features.ddtImport)
            continue;
        QAction *action = toolbar->addAction(caption);
        action->setObjectName(key);
    }
    outer->addWidget(toolbar);

    auto *frame = new QGroupBox;
    frame->setObjectName(QStringLiteral("FRMDati"));
    QGridLayout *layout = builder.grid(frame);
    auto *types = new QComboBox;
    types->setObjectName(QStringLiteral("CBTipoRiga"));
    // Each item shows the row type's text and carries its letter as item data.
    for (const RowType &type : profile.rowTypes)
        types->addItem(type.text, QString(type.letter));
    layout->addWidget(new QLabel(QStringLiteral("Tipo")), 0, 0);
    layout->addWidget(types, 0, 1);

    // The Deposito line appears when at least one of the kind's row types moves stock.
    bool movesStock = false;
    for (const RowType &type : profile.rowTypes)
        movesStock = movesStock || invoicing::movesStock(type.letter);

    // The first line has no caption: the article code box (not bound) and the row description
    // share it.
    QList<Line> lines = {
        {QString(), {text(QStringLiteral("tArt"), QString(), 30), text(QStringLiteral("tDescRig"), QStringLiteral("Descrizione"), 100)}},
        {QStringLiteral("UM"), {text(QStringLiteral("tUM"), QStringLiteral("UM"), 5), description(QStringLiteral("tDescUM"))}},
        {s("Quantità"), {text(QStringLiteral("tQNT"), QStringLiteral("Quantita"), 0, KeyKind::Number)}},
        {QStringLiteral("P.U. Euro"), {text(QStringLiteral("tPUEuro"), QStringLiteral("PUnitEuro"), 0, KeyKind::Number)}},
    };
    if (profile.features.discounts)
        lines.append({QStringLiteral("% Sconto"), {text(QStringLiteral("tScontoRiga"), QStringLiteral("Sconto"), 0, KeyKind::Number)}});
    lines.append({QStringLiteral("Cod. IVA"), {text(QStringLiteral("tIva"), QStringLiteral("CdIva"), 5),
                                               description(QStringLiteral("tDescIva"))}});
    if (movesStock)
        lines.append({QStringLiteral("Deposito"), {text(QStringLiteral("tDeposito"), QStringLiteral("Deposito"), 5),
                                                   description(QStringLiteral("tDescDeposito"))}});
    lines.append({QString(), {hidden(QStringLiteral("tAppoArt"), QStringLiteral("idArticolo")),
                              hidden(QStringLiteral("tPU"), QStringLiteral("PUnitLit")),
                              hidden(QStringLiteral("tImpRiga"), QStringLiteral("ValoreLit"), 10),
                              hidden(QStringLiteral("tImposRiga"), QStringLiteral("ImpostaLit"), 10),
                              hidden(QStringLiteral("tTotRiga"), QStringLiteral("TotRigaLit"), 10)}});
    lines.append({QStringLiteral("Imp. Euro"), {shown(QStringLiteral("tImpRigaEuro"), QStringLiteral("ValoreEuro"))}});
    lines.append({QStringLiteral("Imp. Euro"), {shown(QStringLiteral("tImposRigaEuro"), QStringLiteral("ImpostaEuro"))}});
    lines.append({QStringLiteral("Totale Euro"), {shown(QStringLiteral("tTotRigaEuro"), QStringLiteral("TotRigaEuro"))}});
    // Row boxes bind into built.row rather than built.header, which keeps row columns apart from
    // header columns.
    builder.lines(layout, lines, built.row);
    outer->addWidget(frame);

    auto *grid = new QTableView;
    grid->setObjectName(QStringLiteral("GridLoc"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(grid, 1);
    outer->addWidget(Builder::errorLine(QStringLiteral("ErrBarRig")));
}

void buildTransport(Builder &builder, QWidget *panel, const KindProfile &profile, EditorPages::Built &built)
{
    QList<Line> lines = {
        {QStringLiteral("Caus. Trasp."), {text(QStringLiteral("tCausTrasp"), QStringLiteral("CausaleTrasp"), 50)}},
        {QStringLiteral("Aspetto"), {text(QStringLiteral("tAspetto"), QStringLiteral("Aspetto"), 50)}},
        {QStringLiteral("Peso Kg."), {text(QStringLiteral("tPeso"), QStringLiteral("PesoKG"), 10)}},
        {QStringLiteral("Colli"), {text(QStringLiteral("tNumColli"), QStringLiteral("Colli"), 10)}},
    };
    // Two carrier blocks, for n = 1 and n = 2. For n = 1 they are tVett1, tDescVett1 and
    // tVett1Appo bound to idVett1, then tNote1 bound to NoteVett1.
    for (const QString &n : {QStringLiteral("1"), QStringLiteral("2")}) {
        lines.append({QStringLiteral(" Vettore"), {text(QStringLiteral("tVett") + n, QString(), 10),
                                                   description(QStringLiteral("tDescVett") + n),
                                                   hidden(QStringLiteral("tVett") + n + QStringLiteral("Appo"),
                                                          QStringLiteral("idVett") + n)}});
        lines.append({QStringLiteral("Note"), {text(QStringLiteral("tNote") + n, QStringLiteral("NoteVett") + n, 100)}});
    }
    // This is the only place the agent line is made when a transport page exists; buildHeader
    // skips it in that case.
    if (profile.features.agent)
        lines.append(agentLine());
    lines.append({QStringLiteral("Zona"), {text(QStringLiteral("tZona"), QStringLiteral("Zona"), 5),
                                           description(QStringLiteral("tDescZona"))}});
    lines.append({QStringLiteral("Porto"), {text(QStringLiteral("tPorto"), QStringLiteral("Porto"), 50, KeyKind::None)}});
    lines.append({QStringLiteral("a Cura"), {text(QStringLiteral("Text2"), QStringLiteral("ACura"), 50, KeyKind::None)}});
    fieldsPage(builder, panel, profile, lines, QStringLiteral("ErrBarTras"), built);
}

void buildExpenses(Builder &builder, QWidget *panel, EditorPages::Built &built)
{
    auto *outer = new QVBoxLayout(panel);
    const QStringList titles = {QStringLiteral("Spesedi Trasporto "), QStringLiteral("Spese di Imballaggio "),
                                QStringLiteral("Spese 1 "), QStringLiteral("Spese 2 ")};
    // Four expense frames, numbered 1 to 4 in their names. For i = 0 the frame is FRMSpesa1,
    // holding DSSpesa1, EURSpesa1 (Number keys), hidden IMPSpesa1 and IVASpesa1, each bound to the
    // column of the same name.
    for (int i = 0; i < titles.size(); ++i) {
        const QString n = QString::number(i + 1);
        QGroupBox *frame = builder.frame(
            QStringLiteral("FRMSpesa") + n, titles.at(i),
            {{QStringLiteral("Desc."), {text(QStringLiteral("DSSpesa") + n, QStringLiteral("DSSpesa") + n, 50)}},
             {QStringLiteral("Imp."), {text(QStringLiteral("EURSpesa") + n, QStringLiteral("EURSpesa") + n, 0, KeyKind::Number),
                                       hidden(QStringLiteral("IMPSpesa") + n, QStringLiteral("IMPSpesa") + n)}},
             {QStringLiteral("Cod. IVA"), {text(QStringLiteral("IVASpesa") + n, QStringLiteral("IVASpesa") + n, 5),
                                           description(QStringLiteral("DSIVASpesa") + n)}}},
            built.header);
        // The weighting check box is neither bound nor given a key filter, so Built does not list
        // it.
        auto *check = new QCheckBox(QStringLiteral("Calcolo Ponderato"));
        check->setObjectName(QStringLiteral("CHKSpesa") + n);
        // The cast holds because builder.frame always lays a frame's content into a QGridLayout on
        // the group box.
        auto *grid = static_cast<QGridLayout *>(frame->layout());
        grid->addWidget(check, grid->rowCount(), 1); // on a line of its own, under the VAT code
        outer->addWidget(frame);
    }
    auto *total = new QWidget;
    builder.lines(builder.grid(total),
                  {{QStringLiteral("Totale Spese"), {shown(QStringLiteral("tSpesaEuro"), QStringLiteral("SpeseEuro")),
                                                     hidden(QStringLiteral("tSpesaLit"), QStringLiteral("SpeseLire"))}}},
                  built.header);
    outer->addWidget(total);
    // The stretch keeps the frames and the total at the top of the page and the error line at the
    // bottom.
    outer->addStretch(1);
    outer->addWidget(Builder::errorLine(QStringLiteral("ErrBarSpese")));
}

} // namespace

EditorPages::Built EditorPages::build(QTabWidget *tabs, const KindProfile &profile)
{
    Built built;
    Builder builder(built);
    for (int i = 0; i < profile.pages.size(); ++i) {
        const PageSpec &spec = profile.pages.at(i);
        auto *page = new QWidget;
        // The tab page wraps the panel with no margins. The panel's object name is what the page
        // functions and addFrames go by, so it is set before they run.
        page->setObjectName(QStringLiteral("Page") + QString::number(i));
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *panel = new QWidget;
        panel->setObjectName(spec.panel);
        layout->addWidget(panel);
        // A panel not listed here stays an empty widget but still gets its tab.
        if (spec.panel == QLatin1String("PanRicerca"))
            buildSearch(builder, panel, profile, built);
        else if (spec.panel == QLatin1String("PanTestata"))
            buildHeader(builder, panel, profile, built);
        else if (spec.panel == QLatin1String("PanDettaglio"))
            buildRows(builder, panel, profile, built);
        else if (spec.panel == QLatin1String("PanTras"))
            buildTransport(builder, panel, profile, built);
        else if (spec.panel == QLatin1String("PanAltriRif")) // payment and movement frames only
            fieldsPage(builder, panel, profile, {}, QStringLiteral("ErrBarTras"), built);
        else if (spec.panel == QLatin1String("PanSpesa"))
            buildExpenses(builder, panel, built);
        // Only the first page starts out usable; every later panel is built disabled and hidden.
        if (i > 0) {
            panel->setEnabled(false);
            panel->setVisible(false);
        }
        tabs->addTab(page, spec.caption);
    }
    return built;
}

} // namespace amb::invoicing
