/*
 * Builds the KindProfile for each kind of the kinds table: the values a document editor reads to
 * know its pages, panels, counterparty fields, totals columns, row types, parts, features, stock
 * signs and print menu. base() fills what every kind takes from its entry and hands the party side
 * to customer() or supplier(). The shape makers then overlay their own values, and call stock()
 * and printing() for a movement and a three-item print menu. kMakers ties each editor shape to its
 * maker, and a static_assert checks the kinds table against it. all() builds profiles lazily in a
 * deque, and of() and find() look them up, throwing for a kind whose shape has no maker.
 */
#include "KindProfile.h"

#include "DocumentKinds.h"
#include "DocumentTotals.h"
#include "Error.h"
#include "ItemPrices.h"

#include <utility>

namespace amb::invoicing {

namespace {

// Page captions shared by the shapes' page lists; each shape picks which rows caption its rows
// page shows.
const QString kSearch = QStringLiteral("Ricerca Documenti");
const QString kHeader = QStringLiteral("Testata Documenti");
const QString kRowsShort = QStringLiteral("Dett. Documenti");
const QString kRows = QStringLiteral("Dettaglio Documenti");
const QString kRowsWithKey = QStringLiteral("&Dettaglio Documenti"); // the pro-forma's caption

// Row types as the "Tipo" list shows them; a shape's rowTypes picks a subset, and rowTypeText
// matches the upper-cased letter against it.
const RowType kNone{QStringLiteral("Nessuno"), QLatin1Char('N')};
const RowType kArticle{QStringLiteral("Articolo"), QLatin1Char('A')};
const RowType kBill{QStringLiteral("Distinta Base"), QLatin1Char('D')};
const RowType kMaterial{QStringLiteral("Materiale"), QLatin1Char('M')};
const RowType kService{QStringLiteral("Servizio"), QLatin1Char('S')};

// Control names of the code, name and hidden id boxes on the header and search pages; customer()
// and supplier() each take one header and one search set.
const PartyControls kCustomerHeader{QStringLiteral("tCodCli"), QStringLiteral("TDescCli"), QStringLiteral("tAppoCli")};
const PartyControls kSupplierHeader{QStringLiteral("tCodFor"), QStringLiteral("TDescFor"), QStringLiteral("tAppoFor")};
const PartyControls kCustomerSearch{QStringLiteral("tRicCodCli"), QStringLiteral("tRicDescCli"),
                                    QStringLiteral("tAppoRicCli")};
const PartyControls kSupplierSearch{QStringLiteral("tRicCodFor"), QStringLiteral("tRicDescFor"),
                                    QStringLiteral("tAppoRicFor")};

// Declared ahead because base() calls them before their definitions.
void customer(KindProfile &p);
void supplier(KindProfile &p);

// The values every kind takes from its entry of the kinds table, or derives
// from its stem the same way.
KindProfile base(const DocumentKind &entry)
{
    // The stem also becomes the menu key and the numbering stem, so find() matching the stem
    // matches the menu key as well.
    const QString stem = entry.keyText();
    KindProfile p;
    p.entry = &entry;
    p.stem = stem;
    p.window = entry.window();
    p.member = entry.member();
    p.menuKey = stem;
    p.headerTable = entry.headerTable();
    p.rowsTable = entry.rowsTable();
    p.captionSuffix = QStringLiteral(" : ") + DocumentKind::text(entry.title);
    p.numberingStem = stem;
    p.docKindCode = entry.registerNumber;
    // Numbers are kept in the header table itself.
    p.numberingTable = p.headerTable;
    p.lockModule = QStringLiteral("MODULO FATTURE");
    p.lockDescription = DocumentKind::text(entry.title);
    // Any party other than Customer takes the supplier side, which also changes the delivery date
    // caption.
    if (entry.party == KindParty::Customer)
        customer(p);
    else
        supplier(p);
    // Columns are named by suffix, and both lists keep the header's order taxable, VAT, total.
    // This is why at(2) below is the euro total column the search page shows.
    p.searchLireTotal = entry.lireColumn(QStringLiteral("Tot"));
    p.lireTotals = {entry.lireColumn(QStringLiteral("Impon")), entry.lireColumn(QStringLiteral("Imposta")),
                    entry.lireColumn(QStringLiteral("Tot"))};
    p.euroTotals = {entry.euroColumn(QStringLiteral("Impon")), entry.euroColumn(QStringLiteral("Imposta")),
                    entry.euroColumn(QStringLiteral("Tot"))};
    p.searchEuroTotal = p.euroTotals.at(2);
    p.searchDateCaption = QStringLiteral("Data Fattura");
    p.searchTotalCaption = QStringLiteral("Tot. Fattura");
    // Sales columns are the default; the purchase-side shapes replace them with the purchase unit,
    // price and VAT code.
    p.newRowPriceFields = ItemPrices::salesColumns();
    p.previewConfirmation = QStringLiteral("Sicuro di voler visualizzare l'anteprima della Stampa?");
    // Printing: the kind's report projects (the sales invoice has a second
    // one, the accompanying invoice), opened as they are by the designer,
    // its variables' prefix and due-date code.
    p.reportProjects = {DocumentKind::text(entry.reportProject)};
    // The second project is appended only when the entry has one, so reportProjects holds one or
    // two files.
    if (const QString second = DocumentKind::text(entry.secondReportProject); !second.isEmpty())
        p.reportProjects << second;
    // Copied as is here; printing() later replaces it with a single file for every kind but the
    // sales invoice.
    p.layoutProjects = p.reportProjects;
    p.reportPrefix = DocumentKind::text(entry.reportPrefix);
    p.printKindCode = DocumentKind::text(entry.dueDateCode);
    // The kinds whose totals take expenses have the expenses page.
    if (totalsRuleOf(entry) == TotalsRule::RowsAndExpenses)
        p.parts.append(KindPart::ExpensesPage);
    return p;
}

void customer(KindProfile &p)
{
    p.partyRegistry = QStringLiteral("Clienti");
    p.partyKeyField = QStringLiteral("idCliente");
    p.partyNameColumn = QStringLiteral("DSCli");
    p.headerParty = kCustomerHeader;
    p.searchParty = kCustomerSearch;
    p.partyLookup = PartyLookup::Customer;
    p.searchError = QStringLiteral("Errore : Codice Cliente Errato");
    p.partyKind = QStringLiteral("C");
    p.partyCaption = QStringLiteral("Cliente");
    // The customer side also joins Agenti, which the supplier's list below leaves out.
    p.headerQueryJoins = {QStringLiteral("CausaliDoc"), QStringLiteral("Clienti"), QStringLiteral("ModPag"),
                          QStringLiteral("TipoPag"), QStringLiteral("Agenti")};
}

void supplier(KindProfile &p)
{
    p.partyRegistry = QStringLiteral("Fornitori");
    p.partyKeyField = QStringLiteral("idFornitore");
    p.partyNameColumn = QStringLiteral("DSFor");
    p.headerParty = kSupplierHeader;
    p.searchParty = kSupplierSearch;
    p.partyLookup = PartyLookup::Supplier;
    p.searchError = QStringLiteral("Errore : Codice Fornitore Errato");
    p.deliveryDateCaption = QStringLiteral("Data Consegna Merce");
    p.partyKind = QStringLiteral("F");
    p.partyCaption = QStringLiteral("Fornitore");
    p.headerQueryJoins = {QStringLiteral("CausaliDoc"), QStringLiteral("Fornitori"), QStringLiteral("ModPag"),
                          QStringLiteral("TipoPag")};
}

// The print menu every kind but the sales invoice has: preview, direct
// print, layout (of `layoutProject` where the designer opens another file).
void printing(KindProfile &p, const QString &printQuestion, const QString &layoutProject = QString())
{
    using A = PrintMenuEntry::Action;
    // value(0) yields an empty string when no project is listed. Preview and print use the kind's
    // project, and only the layout item uses the override: debitNote passes "NotaDE.lst", so its
    // layout item and layoutProjects name that file while preview and print keep the entry's
    // project.
    const QString project = p.reportProjects.value(0);
    const QString layout = layoutProject.isEmpty() ? project : layoutProject;
    p.layoutProjects = {layout};
    // Replaces the whole menu with three items in the order preview, print, layout.
    p.printMenu = {
        {QStringLiteral("Anteprima"), QStringLiteral("BAnteprima"),
         QStringLiteral("Sicuro di voler visualizzare l'anteprima della Stampa?"), A::Preview, project},
        {QStringLiteral("Stampa Diretta"), QStringLiteral("BStampa"), printQuestion, A::Print, project},
        {QStringLiteral("Modifica Layout"), QStringLiteral("BModifica"),
         QStringLiteral("Sicuro di voler modificare la Stampa?"), A::Layout, layout},
    };
}

// The automatic movement: the causal's sign the kind's goods take, given to
// the stock at creation; the opposite sign is refused and given back at a
// delete.
void stock(KindProfile &p, const QString &note)
{
    // Any sign other than '-' gets '-' as its opposite. For example, '+' gives a refused causal
    // sign '-', '+' at creation and '-' at deletion; '-' gives '+', '-', '+'.
    const char sign = p.entry->movementSign;
    const char opposite = sign == '-' ? '+' : '-';
    p.parts.append(KindPart::WarehouseMovement);
    p.refusedCausalSign = QLatin1Char(opposite);
    p.stockSignAtCreation = QLatin1Char(sign);
    p.stockSignAtDeletion = QLatin1Char(opposite);
    p.movementNotePrefix = note;
}

KindProfile salesInvoice(const DocumentKind &entry)
{
    KindProfile p = base(entry);
    // Five pages with the search page first, as in every shape; documentPanels() relies on that
    // and skips index 0.
    p.pages = {{kSearch, QStringLiteral("PanRicerca")},
               {kHeader, QStringLiteral("PanTestata")},
               {kRowsShort, QStringLiteral("PanDettaglio")},
               {QStringLiteral("Rif. Trasporto"), QStringLiteral("PanTras")},
               {QStringLiteral("Spese"), QStringLiteral("PanSpesa")}};
    p.setupPanels = {QStringLiteral("PanTestata"), QStringLiteral("PanTras"), QStringLiteral("PanSpesa")};
    // The payment frame sits on the transport page, and the movement frame on the header.
    p.paymentPanel = QStringLiteral("PanTras");
    p.warehousePanel = QStringLiteral("PanTestata");
    p.rowTypes = {kNone, kArticle, kBill, kMaterial, kService};
    // Appends six parts after whatever base() and the expenses rule already put in the list.
    p.parts += {KindPart::DeliveryDate, KindPart::Discount,      KindPart::PriceList,
                KindPart::Agent,        KindPart::TransportPage, KindPart::DeliveryNoteImport};
    p.features.discountRangeChecked = true;
    p.features.partyGivesDiscount = true;
    p.documentDiscountError = QStringLiteral("Errore : % Sconto sul Documento Errato");
    p.rowDiscountError = QStringLiteral("Errore : Sconto Errato");
    p.expenseCaptions = {QStringLiteral("Spesedi Trasporto "), QStringLiteral("Spese di Imballaggio "),
                         QStringLiteral("Spese 1 "), QStringLiteral("Spese 2 ")};
    p.features.vatExemptionRefusal = true;
    p.features.stockQuestion = true;
    p.features.rowDiscountTotalField = true;
    p.features.depotRequired = true;
    p.features.placeFillOverwrites = true;
    p.features.keepDeletedDocument = true;
    // The only kind with this false: the sales invoice asks for the printer, not the project file.
    p.features.printChoosesProject = false;
    stock(p, QStringLiteral("Movimento creato in Automatico dalla Fattura di Vendita Del "));
    p.hideWarehouseAtActivation = true;
    p.copyText = QStringLiteral("Fattura di Vendita Del ");
    // Two projects, the sales and the accompanying invoice, each with its
    // own entries on the print menu.
    const QString fatVe = p.reportProjects.value(0);
    const QString fatAcc = p.reportProjects.value(1);
    // Overrides the generic question set by base().
    p.previewConfirmation =
        QStringLiteral("Sicuro di voler visualizzare l'anteprima della Stampa della Fattura di Vendita?");

    using A = PrintMenuEntry::Action;
    const QString preview = QStringLiteral("Si Vuole Visualizzare Anteprima della Fattura ");
    const QString print = QStringLiteral("Si Vuole Stampare la Fattura ");
    const QString layout = QStringLiteral("Si Vuole Modificare la Stampa ");
    const QString sales = QStringLiteral("di Vendita ?");
    const QString accompanying = QStringLiteral("Accompagnatoria ?");
    // Seven items: three for each project and a "-" separator between them with empty key,
    // question and project. printing() is not called, so layoutProjects keeps both files from
    // base().
    p.printMenu = {
        {QStringLiteral("Anteprima Fatt. Vendita"), QStringLiteral("BAnteprima"), preview + sales, A::Preview, fatVe},
        {QStringLiteral("Stampa Diretta Fatt. Vendita"), QStringLiteral("BStampa"), print + sales, A::Print, fatVe},
        {QStringLiteral("Modifica Layout Fatt. Vendita"), QStringLiteral("BModifica"), layout + sales, A::Layout, fatVe},
        {QStringLiteral("-"), QString(), QString(), A::Preview, QString()},
        {QStringLiteral("Anteprima Fatt. Accompagnatoria"), QStringLiteral("BAnteprima2"), preview + accompanying,
         A::Preview, fatAcc},
        {QStringLiteral("Stampa Diretta Fatt. Accompagnatoria"), QStringLiteral("BStampa2"), print + accompanying,
         A::Print, fatAcc},
        {QStringLiteral("Modifica Layout Fatt. Accompagnatoria"), QStringLiteral("BModifica2"), layout + accompanying,
         A::Layout, fatAcc},
    };
    return p;
}

// Credit note, debit note and purchase invoice: search, header, rows and the
// other references with payment and movement.
KindProfile reduced(const DocumentKind &entry, const QString &otherCaption)
{
    // Four pages; the other-references page carries both the payment and the movement frame. Bill
    // of materials and service rows are left out, and euro sums are grouped with two decimals.
    KindProfile p = base(entry);
    p.pages = {{kSearch, QStringLiteral("PanRicerca")},
               {kHeader, QStringLiteral("PanTestata")},
               {kRows, QStringLiteral("PanDettaglio")},
               {otherCaption, QStringLiteral("PanAltriRif")}};
    p.setupPanels = {QStringLiteral("PanTestata"), QStringLiteral("PanAltriRif")};
    p.paymentPanel = QStringLiteral("PanAltriRif");
    p.warehousePanel = QStringLiteral("PanAltriRif");
    p.rowTypes = {kNone, kArticle, kMaterial};
    p.copyText = QStringLiteral("Fattura Del ");
    p.features.groupedEuroTotals = true;
    return p;
}

KindProfile creditNote(const DocumentKind &entry)
{
    // The caption passed names the fourth page; the purchase invoice passes the longer "Altri
    // Riferimenti".
    KindProfile p = reduced(entry, QStringLiteral("Altri Rif."));
    p.searchDateCaption = QStringLiteral("Data N.C.");
    p.searchTotalCaption = QStringLiteral("Tot. Nota Credito");
    p.parts.append(KindPart::Agent);
    p.features.vatExemptionRefusal = true;
    // Called before printing(), which touches only the print fields, so the two can run in either
    // order.
    stock(p, QStringLiteral("Movimento creato in Automatico da Nota di Credito Del "));
    p.copyText = QStringLiteral("Nota Credito Del ");
    printing(p, QStringLiteral("Sicuro di voler stampare la Nota Credito ?"));
    return p;
}

// Print question shared by the debit note, purchase invoice, pro-forma, service invoice and plain
// note.
const QString kInvoicePrintQuestion = QStringLiteral("Sicuro di voler stampare il Fattura ?");

KindProfile debitNote(const DocumentKind &entry)
{
    KindProfile p = reduced(entry, QStringLiteral("Altri Rif."));
    p.searchDateCaption = QStringLiteral("Data N.D.");
    p.searchTotalCaption = QStringLiteral("Tot. Nota Debito");
    p.newRowPriceFields = {QStringLiteral("idUMAcq"), QStringLiteral("PrezzoAcqeuro"), QStringLiteral("idIvaAcq")};
    p.parts.append(KindPart::PriceList);
    p.parts.append(KindPart::DeliveryDate);
    stock(p, QStringLiteral("Movimento creato in Automatico da Nota di Debito Del "));
    // The only shape whose layout item opens a file other than its report project.
    printing(p, kInvoicePrintQuestion, QStringLiteral("NotaDE.lst"));
    return p;
}

KindProfile purchaseInvoice(const DocumentKind &entry)
{
    KindProfile p = reduced(entry, QStringLiteral("Altri Riferimenti"));
    p.newRowPriceFields = {QStringLiteral("idUMAcq"), QStringLiteral("PrezzoAcqEuro"), QStringLiteral("idIvaAcq")};
    p.parts.append(KindPart::PriceList);
    p.parts.append(KindPart::DeliveryDate);
    stock(p, QStringLiteral("Movimento creato in Automatico dalla Fattura di Acquisto Del "));
    printing(p, kInvoicePrintQuestion);
    return p;
}

KindProfile proformaInvoice(const DocumentKind &entry)
{
    // Three pages and no other-references page, so the payment frame goes on the header. stock()
    // is not called, so warehousePanel stays empty and no movement part is added.
    KindProfile p = base(entry);
    p.pages = {{kSearch, QStringLiteral("PanRicerca")},
               {kHeader, QStringLiteral("PanTestata")},
               {kRowsWithKey, QStringLiteral("PanDettaglio")}};
    p.setupPanels = {QStringLiteral("PanTestata")};
    p.paymentPanel = QStringLiteral("PanTestata");
    p.rowTypes = {kNone, kArticle, kMaterial};
    p.parts.append(KindPart::PriceList);
    p.parts.append(KindPart::Agent);
    p.features.vatExemptionRefusal = true;
    p.copyText = QStringLiteral("Fattura Del ");
    // No due-date variables for the pro-forma (its entry has no due-date code).
    printing(p, kInvoicePrintQuestion);
    return p;
}

KindProfile serviceInvoice(const DocumentKind &entry)
{
    KindProfile p = base(entry);
    // Four pages with an expenses page but no transport page; base() may also have added
    // ExpensesPage through the totals rule.
    p.pages = {{kSearch, QStringLiteral("PanRicerca")},
               {kHeader, QStringLiteral("PanTestata")},
               {kRows, QStringLiteral("PanDettaglio")},
               {QStringLiteral("Spese"), QStringLiteral("PanSpesa")}};
    p.setupPanels = {QStringLiteral("PanTestata"), QStringLiteral("PanSpesa")};
    p.paymentPanel = QStringLiteral("PanTestata");
    // Free text or a service of the Servizi registry; no depot.
    p.rowTypes = {kNone, kService};
    // Both discounts are checked as numbers only; the customer's own
    // discount does not come with the customer.
    p.parts.append(KindPart::Discount);
    // The document discount and row discount share one message here, unlike the sales invoice.
    p.documentDiscountError = QStringLiteral("Errore : % Sconto Errato");
    p.rowDiscountError = QStringLiteral("Errore : % Sconto Errato");
    p.parts.append(KindPart::PriceList);
    p.parts.append(KindPart::Agent);
    p.features.vatExemptionRefusal = true;
    p.features.rowDiscountTotalField = true;
    p.features.rowDescriptionLongText = true;
    p.features.lireShown = true;
    p.expenseCaptions = {QStringLiteral("Spese 1"), QStringLiteral("Spese 2"), QStringLiteral("Spese 3 "),
                         QStringLiteral("Spese 4 ")};
    p.copyText = QStringLiteral("Fattura Del ");
    printing(p, kInvoicePrintQuestion);
    // Set after printing(); the padded caption replaces the default "Esci" on the main toolbar's
    // exit button.
    p.exitCaption = QStringLiteral(" Esci ");
    return p;
}

// The plain note: the reduced kinds' pages, on the customer's side with the
// agent, on the supplier's with price list and delivery date, a movement
// when its entry gives a sign.
KindProfile plainNote(const DocumentKind &entry)
{
    // Starts from the reduced shape; the party side decides which extra parts follow.
    KindProfile p = reduced(entry, QStringLiteral("Altri Rif."));
    if (entry.party == KindParty::Customer) {
        p.parts.append(KindPart::Agent);
    } else {
        p.newRowPriceFields = {QStringLiteral("idUMAcq"), QStringLiteral("PrezzoAcqeuro"), QStringLiteral("idIvaAcq")};
        p.parts.append(KindPart::PriceList);
        p.parts.append(KindPart::DeliveryDate);
    }
    // A zero sign means the entry gives no movement, so stock() is skipped and the three sign
    // fields stay '\0'.
    if (entry.movementSign)
        stock(p, QStringLiteral("Movimento creato in Automatico da ") + DocumentKind::text(entry.title)
                     + QStringLiteral(" Del "));
    printing(p, kInvoicePrintQuestion);
    return p;
}

// The maker of each editor shape: the one place that says which shapes have
// one. A kind of the table whose shape is not here does not compile.
struct ShapeMaker
{
    // The shape this maker builds, and a plain function pointer so the table can be constexpr.
    EditorShape shape;
    KindProfile (*make)(const DocumentKind &entry);
};

// Searched in order by makerOf(); the first entry with a matching shape wins.
constexpr ShapeMaker kMakers[] = {
    {EditorShape::SalesInvoice, salesInvoice},       {EditorShape::ServiceInvoice, serviceInvoice},
    {EditorShape::ProformaInvoice, proformaInvoice}, {EditorShape::PurchaseInvoice, purchaseInvoice},
    {EditorShape::CreditNote, creditNote},           {EditorShape::DebitNote, debitNote},
    {EditorShape::PlainNote, plainNote},
};

// constexpr so the static_assert below can call it at compile time; returns null for a shape with
// no entry in kMakers.
constexpr const ShapeMaker *makerOf(EditorShape shape)
{
    for (const ShapeMaker &maker : kMakers) {
        if (maker.shape == shape)
            return &maker;
    }
    return nullptr;
}

constexpr bool isMade(EditorShape shape)
{
    return makerOf(shape) != nullptr;
}

// The build stops with this message unless kinds_table::keeps reports the UnmadeShape rule kept,
// using isMade as the test.
static_assert(kinds_table::keeps(kinds_table::Rule::UnmadeShape, isMade),
              "a document kind's editor shape has no maker: add the shape's maker to kMakers in KindProfile.cpp");

} // namespace

const std::deque<KindProfile> &KindProfile::all()
{
    // The profiles made so far, of the kinds whose shape has a maker. A
    // deque keeps each profile where it was made: a profile lives as long as
    // the program, and a kind added later adds its profile at the end.
    static std::deque<KindProfile> made;
    // Counts the kinds already visited, so each call builds profiles only for kinds appended since
    // the last call. For example, after seven kinds, adding an eighth builds just one profile. A
    // kind with no maker is counted but never retried.
    static qsizetype kindsSeen = 0;
    const QList<const DocumentKind *> &kinds = DocumentKinds::all();
    for (; kindsSeen < kinds.size(); ++kindsSeen) {
        const DocumentKind &kind = *kinds.at(kindsSeen);
        if (const ShapeMaker *maker = makerOf(kind.editor))
            made.push_back(maker->make(kind));
    }
    return made;
}

const KindProfile &KindProfile::of(const DocumentKind &kind)
{
    // all() runs first so that kinds added since the last call get their profiles. Matching is by
    // the entry's address, not its key.
    for (const KindProfile &profile : all()) {
        if (profile.entry == &kind)
            return profile;
    }
    // A kind added at run time with a shape no maker makes: that kind alone
    // has no editor, rather than the shape of some other kind.
    if (!isMade(kind.editor))
        throw Error(DocumentKinds::reasonOf(kind, {kinds_table::Rule::UnmadeShape}));
    // Every kind of DocumentKinds::all() with a maker has its profile; an
    // entry that is not there is a programming error.
    throw Error(QStringLiteral("Tipo di documento sconosciuto: %1").arg(kind.keyText()));
}

const KindProfile *KindProfile::find(const QString &name)
{
    // Each kind is tried against its key text, window and member, in table order; the first
    // case-insensitive match is returned through of(), which may throw.
    for (const DocumentKind *kind : DocumentKinds::all()) {
        for (const QString &candidate : {kind->keyText(), kind->window(), kind->member()}) {
            if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                return &of(*kind);
        }
    }
    return nullptr;
}

int KindProfile::pageOf(const QString &panel) const
{
    // Linear scan giving the first page holding the panel; for the sales invoice, "PanTras" gives
    // 3.
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i).panel == panel)
            return i;
    }
    return -1;
}

QStringList KindProfile::documentPanels() const
{
    QStringList panels;
    // Starts at 1 to skip the search page. For the reduced shapes this gives PanTestata,
    // PanDettaglio and PanAltriRif.
    for (int i = 1; i < pages.size(); ++i)
        panels << pages.at(i).panel;
    return panels;
}

QString KindProfile::rowTypeText(QChar letter) const
{
    for (const RowType &type : rowTypes) {
        // The letter is upper-cased, so 'a' finds "Articolo". Only the kind's own row types are
        // searched, so 'A' gives "" for the service invoice.
        if (type.letter == letter.toUpper())
            return type.text;
    }
    return {};
}

QString KindProfile::rowTypeGridText(const QString &letter)
{
    // Independent of the kind; trims and upper-cases, so " d" gives "Distinta B.". An unknown
    // letter comes back exactly as passed, untrimmed.
    const QString upper = letter.trimmed().toUpper();
    if (upper == QLatin1String("N"))
        return QStringLiteral("Nessuno");
    if (upper == QLatin1String("A"))
        return QStringLiteral("Articolo");
    if (upper == QLatin1String("D"))
        return QStringLiteral("Distinta B.");
    if (upper == QLatin1String("M"))
        return QStringLiteral("Materiale");
    if (upper == QLatin1String("S"))
        return QStringLiteral("Servizio");
    return letter;
}

} // namespace amb::invoicing
