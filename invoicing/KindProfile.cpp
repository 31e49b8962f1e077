#include "KindProfile.h"

namespace amb::invoicing {

namespace {

const QString kSearch = QStringLiteral("Ricerca Documenti");
const QString kHeader = QStringLiteral("Testata Documenti");
const QString kRowsShort = QStringLiteral("Dett. Documenti");
const QString kRows = QStringLiteral("Dettaglio Documenti");
const QString kRowsWithKey = QStringLiteral("&Dettaglio Documenti"); // the pro-forma's caption

const RowType kNone{QStringLiteral("Nessuno"), QLatin1Char('N')};
const RowType kArticle{QStringLiteral("Articolo"), QLatin1Char('A')};
const RowType kBill{QStringLiteral("Distinta Base"), QLatin1Char('D')};
const RowType kMaterial{QStringLiteral("Materiale"), QLatin1Char('M')};
const RowType kService{QStringLiteral("Servizio"), QLatin1Char('S')};

const PartyControls kCustomerHeader{QStringLiteral("tCodCli"), QStringLiteral("TDescCli"), QStringLiteral("tAppoCli")};
const PartyControls kSupplierHeader{QStringLiteral("tCodFor"), QStringLiteral("TDescFor"), QStringLiteral("tAppoFor")};
const PartyControls kCustomerSearch{QStringLiteral("tRicCodCli"), QStringLiteral("tRicDescCli"),
                                    QStringLiteral("tAppoRicCli")};
const PartyControls kSupplierSearch{QStringLiteral("tRicCodFor"), QStringLiteral("tRicDescFor"),
                                    QStringLiteral("tAppoRicFor")};

// The values every kind derives from its stem the same way.
KindProfile base(DocKind kind, const QString &stem, const QString &suffix, const QString &lockDescription,
                 int docKindCode)
{
    KindProfile p;
    p.kind = kind;
    p.stem = stem;
    p.window = QStringLiteral("FRM") + stem;
    p.member = QStringLiteral("obj") + stem;
    p.menuKey = stem;
    p.headerTable = stem + QStringLiteral("Tes");
    p.rowsTable = stem + QStringLiteral("Rig");
    p.captionSuffix = suffix;
    p.numberingStem = stem;
    p.docKindCode = docKindCode;
    p.numberingTable = p.headerTable;
    p.lockModule = QStringLiteral("MODULO FATTURE");
    p.lockDescription = lockDescription;
    p.searchLireTotal = QStringLiteral("Tot") + stem + QStringLiteral("Lire");
    p.lireTotals = {QStringLiteral("Impon") + stem + QStringLiteral("Lire"),
                    QStringLiteral("Imposta") + stem + QStringLiteral("Lire"),
                    QStringLiteral("Tot") + stem + QStringLiteral("Lire")};
    p.searchDateCaption = QStringLiteral("Data Fattura");
    p.searchTotalCaption = QStringLiteral("Tot. Fattura");
    p.newRowPriceFields = {QStringLiteral("idUMVen"), QStringLiteral("PrezzoVeneuro"), QStringLiteral("idIvaVen")};
    p.previewConfirmation = QStringLiteral("Sicuro di voler visualizzare l'anteprima della Stampa?");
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

// Euro totals with the lower-case "l" before EURO (FATVE, FATNC, FATPRO, FATSE)
// or without it (FATND, FATAC).
void euroTotals(KindProfile &p, bool withL)
{
    const QString euro = withL ? QStringLiteral("lEURO") : QStringLiteral("EURO");
    p.euroTotals = {QStringLiteral("Impon") + p.stem + euro, QStringLiteral("Imposta") + p.stem + euro,
                    QStringLiteral("Tot") + p.stem + euro};
    p.searchEuroTotal = p.euroTotals.at(2);
}

// One report project, its variable prefix and due-date code, and the print
// menu every kind but the sales invoice has: preview, direct print, layout.
void printing(KindProfile &p, const QString &project, const QString &prefix, const QString &kindCode,
              const QString &printQuestion, const QString &layoutProject = QString())
{
    using A = PrintMenuEntry::Action;
    const QString layout = layoutProject.isEmpty() ? project : layoutProject;
    p.reportProjects = {project};
    p.layoutProjects = {layout};
    p.reportPrefix = prefix;
    p.printKindCode = kindCode;
    p.printMenu = {
        {QStringLiteral("Anteprima"), QStringLiteral("BAnteprima"),
         QStringLiteral("Sicuro di voler visualizzare l'anteprima della Stampa?"), A::Preview, project},
        {QStringLiteral("Stampa Diretta"), QStringLiteral("BStampa"), printQuestion, A::Print, project},
        {QStringLiteral("Modifica Layout"), QStringLiteral("BModifica"),
         QStringLiteral("Sicuro di voler modificare la Stampa?"), A::Layout, layout},
    };
}

void stock(KindProfile &p, char refused, char atCreation, char atDeletion, const QString &note)
{
    p.features.warehouseMovement = true;
    p.refusedCausalSign = QLatin1Char(refused);
    p.stockSignAtCreation = QLatin1Char(atCreation);
    p.stockSignAtDeletion = QLatin1Char(atDeletion);
    p.movementNotePrefix = note;
}

KindProfile salesInvoice()
{
    KindProfile p = base(DocKind::FATVE, QStringLiteral("FATVE"), QStringLiteral(" : Fattura di Vendita/Accompagnatoria"),
                         QStringLiteral("Fattura di Vendita/Accompagnatoria"), 5);
    customer(p);
    euroTotals(p, true);
    p.pages = {{kSearch, QStringLiteral("PanRicerca")},
               {kHeader, QStringLiteral("PanTestata")},
               {kRowsShort, QStringLiteral("PanDettaglio")},
               {QStringLiteral("Rif. Trasporto"), QStringLiteral("PanTras")},
               {QStringLiteral("Spese"), QStringLiteral("PanSpesa")}};
    p.setupPanels = {QStringLiteral("PanTestata"), QStringLiteral("PanTras"), QStringLiteral("PanSpesa")};
    p.paymentPanel = QStringLiteral("PanTras");
    p.warehousePanel = QStringLiteral("PanTestata");
    p.rowTypes = {kNone, kArticle, kBill, kMaterial, kService};
    p.features.discounts = true;
    p.features.discountRangeChecked = true;
    p.features.partyGivesDiscount = true;
    p.documentDiscountError = QStringLiteral("Errore : % Sconto sul Documento Errato");
    p.rowDiscountError = QStringLiteral("Errore : Sconto Errato");
    p.expenseCaptions = {QStringLiteral("Spesedi Trasporto "), QStringLiteral("Spese di Imballaggio "),
                         QStringLiteral("Spese 1 "), QStringLiteral("Spese 2 ")};
    p.features.priceList = true;
    p.features.deliveryDate = true;
    p.features.agent = true;
    p.features.vatExemptionRefusal = true;
    p.features.stockQuestion = true;
    p.features.transportPage = true;
    p.features.expensesPage = true;
    p.features.ddtImport = true;
    p.features.rowDiscountTotalField = true;
    p.features.depotRequired = true;
    p.features.placeFillOverwrites = true;
    p.features.keepDeletedDocument = true;
    p.features.printChoosesProject = false;
    stock(p, '+', '-', '+', QStringLiteral("Movimento creato in Automatico dalla Fattura di Vendita Del "));
    p.hideWarehouseAtActivation = true;
    p.copyText = QStringLiteral("Fattura di Vendita Del ");
    p.reportProjects = {QStringLiteral("FatVe.lst"), QStringLiteral("FatAcc.lst")};
    p.layoutProjects = p.reportProjects;
    p.reportPrefix = QStringLiteral("FATTURE_VE");
    p.printKindCode = QStringLiteral("FV");
    p.previewConfirmation =
        QStringLiteral("Sicuro di voler visualizzare l'anteprima della Stampa della Fattura di Vendita?");

    using A = PrintMenuEntry::Action;
    const QString preview = QStringLiteral("Si Vuole Visualizzare Anteprima della Fattura ");
    const QString print = QStringLiteral("Si Vuole Stampare la Fattura ");
    const QString layout = QStringLiteral("Si Vuole Modificare la Stampa ");
    const QString sales = QStringLiteral("di Vendita ?");
    const QString accompanying = QStringLiteral("Accompagnatoria ?");
    const QString fatVe = QStringLiteral("FatVe.lst");
    const QString fatAcc = QStringLiteral("FatAcc.lst");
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
KindProfile reduced(DocKind kind, const QString &stem, const QString &suffix, const QString &lockDescription,
                    int docKindCode, const QString &otherCaption)
{
    KindProfile p = base(kind, stem, suffix, lockDescription, docKindCode);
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

KindProfile creditNote()
{
    KindProfile p = reduced(DocKind::FATNC, QStringLiteral("FATNC"), QStringLiteral(" : Nota Credito"),
                            QStringLiteral("Nota Credito"), 8, QStringLiteral("Altri Rif."));
    customer(p);
    euroTotals(p, true);
    p.searchDateCaption = QStringLiteral("Data N.C.");
    p.searchTotalCaption = QStringLiteral("Tot. Nota Credito");
    p.features.agent = true;
    p.features.vatExemptionRefusal = true;
    stock(p, '-', '+', '-', QStringLiteral("Movimento creato in Automatico da Nota di Credito Del "));
    p.copyText = QStringLiteral("Nota Credito Del ");
    printing(p, QStringLiteral("NotaCr.lst"), QStringLiteral("FATTURE_NC"), QStringLiteral("NC"),
             QStringLiteral("Sicuro di voler stampare la Nota Credito ?"));
    return p;
}

const QString kInvoicePrintQuestion = QStringLiteral("Sicuro di voler stampare il Fattura ?");

KindProfile debitNote()
{
    KindProfile p = reduced(DocKind::FATND, QStringLiteral("FATND"), QStringLiteral(" : Note Debito"),
                            QStringLiteral("Note Debito"), 9, QStringLiteral("Altri Rif."));
    supplier(p);
    euroTotals(p, false);
    p.searchDateCaption = QStringLiteral("Data N.D.");
    p.searchTotalCaption = QStringLiteral("Tot. Nota Debito");
    p.newRowPriceFields = {QStringLiteral("idUMAcq"), QStringLiteral("PrezzoAcqeuro"), QStringLiteral("idIvaAcq")};
    p.features.priceList = true;
    p.features.deliveryDate = true;
    stock(p, '+', '-', '+', QStringLiteral("Movimento creato in Automatico da Nota di Debito Del "));
    printing(p, QStringLiteral("NotaDe.lst"), QStringLiteral("FATTURE_ND"), QStringLiteral("ND"), kInvoicePrintQuestion,
             QStringLiteral("NotaDE.lst"));
    return p;
}

KindProfile purchaseInvoice()
{
    KindProfile p = reduced(DocKind::FATAC, QStringLiteral("FATAC"), QStringLiteral(" : Fatture di Acquisto"),
                            QStringLiteral("Fatture di Acquisto"), 4, QStringLiteral("Altri Riferimenti"));
    supplier(p);
    euroTotals(p, false);
    p.newRowPriceFields = {QStringLiteral("idUMAcq"), QStringLiteral("PrezzoAcqEuro"), QStringLiteral("idIvaAcq")};
    p.features.priceList = true;
    p.features.deliveryDate = true;
    stock(p, '-', '+', '-', QStringLiteral("Movimento creato in Automatico dalla Fattura di Acquisto Del "));
    printing(p, QStringLiteral("FatAcq.lst"), QStringLiteral("FATTURE_AC"), QStringLiteral("FA"), kInvoicePrintQuestion);
    return p;
}

KindProfile proformaInvoice()
{
    KindProfile p = base(DocKind::FATPRO, QStringLiteral("FATPRO"), QStringLiteral(" : Fatture Proforma"),
                         QStringLiteral("Fatture Proforma"), 6);
    customer(p);
    euroTotals(p, true);
    p.pages = {{kSearch, QStringLiteral("PanRicerca")},
               {kHeader, QStringLiteral("PanTestata")},
               {kRowsWithKey, QStringLiteral("PanDettaglio")}};
    p.setupPanels = {QStringLiteral("PanTestata")};
    p.paymentPanel = QStringLiteral("PanTestata");
    p.rowTypes = {kNone, kArticle, kMaterial};
    p.features.priceList = true;
    p.features.agent = true;
    p.features.vatExemptionRefusal = true;
    p.copyText = QStringLiteral("Fattura Del ");
    // No due-date variables for the pro-forma.
    printing(p, QStringLiteral("FatPro.lst"), QStringLiteral("PROFORMA"), QString(), kInvoicePrintQuestion);
    return p;
}

KindProfile serviceInvoice()
{
    KindProfile p = base(DocKind::FATSE, QStringLiteral("FATSE"), QStringLiteral(" : Fatture di Servizi"),
                         QStringLiteral("Fatture di Servizi"), 7);
    customer(p);
    euroTotals(p, true);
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
    p.features.discounts = true;
    p.documentDiscountError = QStringLiteral("Errore : % Sconto Errato");
    p.rowDiscountError = QStringLiteral("Errore : % Sconto Errato");
    p.features.priceList = true;
    p.features.agent = true;
    p.features.vatExemptionRefusal = true;
    p.features.expensesPage = true;
    p.features.rowDiscountTotalField = true;
    p.features.rowDescriptionLongText = true;
    p.features.lireShown = true;
    p.expenseCaptions = {QStringLiteral("Spese 1"), QStringLiteral("Spese 2"), QStringLiteral("Spese 3 "),
                         QStringLiteral("Spese 4 ")};
    p.copyText = QStringLiteral("Fattura Del ");
    printing(p, QStringLiteral("FatSe.lst"), QStringLiteral("FATTURE_SE"), QStringLiteral("FS"), kInvoicePrintQuestion);
    p.exitCaption = QStringLiteral(" Esci ");
    return p;
}

} // namespace

const QList<KindProfile> &KindProfile::all()
{
    // In the order of DocKind.
    static const QList<KindProfile> profiles = {salesInvoice(),    creditNote(),     debitNote(),
                                                proformaInvoice(), serviceInvoice(), purchaseInvoice()};
    return profiles;
}

const KindProfile &KindProfile::of(DocKind kind)
{
    return all().at(int(kind));
}

const KindProfile *KindProfile::find(const QString &name)
{
    for (const KindProfile &profile : all()) {
        for (const QString &candidate : {profile.stem, profile.window, profile.member, profile.menuKey}) {
            if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                return &profile;
        }
    }
    return nullptr;
}

int KindProfile::pageOf(const QString &panel) const
{
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i).panel == panel)
            return i;
    }
    return -1;
}

QStringList KindProfile::documentPanels() const
{
    QStringList panels;
    for (int i = 1; i < pages.size(); ++i)
        panels << pages.at(i).panel;
    return panels;
}

QString KindProfile::rowTypeText(QChar letter) const
{
    for (const RowType &type : rowTypes) {
        if (type.letter == letter.toUpper())
            return type.text;
    }
    return {};
}

QString KindProfile::rowTypeGridText(const QString &letter)
{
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
