#pragma once

#include "DocumentKinds.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>

namespace amb::invoicing {

enum class PartyLookup { Customer, Supplier };

// One entry of the row-type list ("Tipo"): the list text and the TipoRiga letter.
struct RowType
{
    QString text;
    QChar letter;
};

// A page of the editor's tab control and the panel it holds.
struct PageSpec
{
    QString caption;
    QString panel;
};

// A code field: the visible code box, the name shown beside it and the
// hidden id box.
struct PartyControls
{
    QString code;
    QString name;
    QString id;
};

// An item of the drop-down menu of the toolbar's print button.
struct PrintMenuEntry
{
    enum class Action { Preview, Print, Layout };
    QString caption; // "-" marks a separator
    QString key;
    QString confirmation;
    Action action = Action::Preview;
    QString project;
};

// The parts an invoice kind may have beyond the ones every kind has (the
// header, the counterparty, the payment, the rows, the totals and printing).
// The kind's behaviour makes each part the kind lists, in one order for
// every kind.
enum class KindPart {
    DeliveryDate,       // tDtCons on the header
    Discount,           // header tSconto, row tScontoRiga, the rows grid's discount column
    PriceList,          // tListino
    Agent,              // tAgente
    TransportPage,      // goods, carriers, zone and terms (with the agent and the payment)
    DeliveryNoteImport, // rows button BDDT
    ExpensesPage,       // the expenses' totals and VAT summary, else the rows' sums
    WarehouseMovement,  // frame FRMMag
};

// How the parts of a kind behave where kinds differ.
struct KindFeatures
{
    bool discountRangeChecked = false; // discounts refused outside 0..100
    bool partyGivesDiscount = false;  // the customer's discount and zone fill the header
    bool vatExemptionRefusal = false; // rows refused for a VAT-exempt customer
    bool stockQuestion = false;       // availability question on rows
    bool rowDiscountTotalField = false; // report field "Totale Sconto Riga"
    bool rowDescriptionLongText = false; // a double-click on the row text opens the long-text editor
    bool lireShown = false;           // expense amounts typed in lire too, header totals shown in lire
    bool groupedEuroTotals = false;   // the rows' euro sums shown with two decimals and grouping
    bool depotRequired = false;       // goods rows need a depot (text rows have none)
    bool placeFillOverwrites = false; // the postal code's town replaces the one there
    bool keepDeletedDocument = false; // after a delete the document stays shown, the search as it was
    // A preview from the print menu, and the designer, first ask for the
    // project file (the sales invoice asks for the printer instead).
    bool printChoosesProject = true;
};

// The values that tell the document editors apart. Every editor step that
// depends on the kind reads it from here. Each kind of the kinds table has
// one, made by the maker of the editor's shape its entry names
// (DocumentKind::editor).
struct KindProfile
{
    // identity: the kind's entry of the kinds table
    const DocumentKind *entry = nullptr;
    QString stem;     // also the prefix of the two tables
    QString window;   // object name of the editor window
    QString member;   // VeltoClass member
    QString menuKey;  // the shell's menu key

    // tables (the same names in the archive and in the working copy)
    QString headerTable;
    QString rowsTable;

    QString captionSuffix; // after AppTitle

    // counterparty
    QString partyRegistry;   // "Clienti" / "Fornitori"
    QString partyKeyField;   // header column with the registry id
    QString partyNameColumn; // header column the name is copied into
    PartyControls headerParty;
    PartyControls searchParty;
    PartyLookup partyLookup = PartyLookup::Customer;
    QString searchError;
    QString partyKind;    // CounterpartyKind given at print: "C" / "F"
    QString partyCaption; // search grid column of the code
    QString deliveryDateCaption = QStringLiteral("Data Consegna");

    // search page
    QString searchLireTotal;
    QString searchEuroTotal;
    QString searchDateCaption;
    QString searchTotalCaption;

    // header totals: taxable, VAT, total
    QStringList euroTotals;
    QStringList lireTotals;

    // numbering
    QString numberingStem;
    int docKindCode = 0;
    QString numberingTable;

    // lock texts
    QString lockModule;
    QString lockDescription;

    // pages of TabDoc in order, and the panels handed to SetupPanel
    QList<PageSpec> pages;
    QStringList setupPanels;
    // where the payment frame (FRMPagam) and the movement frame (FRMMag) sit
    QString paymentPanel;
    QString warehousePanel; // "" when the kind has no movement

    // rows
    QList<RowType> rowTypes;
    QStringList newRowPriceFields; // unit, euro price, VAT code of the item
    // the discounts' check messages (a range check adds " (0..100)")
    QString documentDiscountError;
    QString rowDiscountError;

    // the expenses page: the four frames' titles
    QStringList expenseCaptions;

    QList<KindPart> parts; // the parts the kind has beyond every kind's
    KindFeatures features;

    // warehouse ('\0' where the kind has no movement)
    QChar refusedCausalSign;
    QChar stockSignAtCreation;
    QChar stockSignAtDeletion;
    QString movementNotePrefix;
    bool hideWarehouseAtActivation = false;

    // copy, printing
    QString copyText; // before the date in the copy question
    QStringList reportProjects;
    QStringList layoutProjects; // as the layout designer opens them
    QString reportPrefix;
    QString printKindCode; // "" = no due-date variables
    QString previewConfirmation;
    QList<PrintMenuEntry> printMenu;
    QStringList headerQueryJoins;
    QString exitCaption = QStringLiteral("Esci"); // the main toolbar's BEsci

    // Index of the page that holds `panel`; -1 when the kind has none.
    int pageOf(const QString &panel) const;
    bool hasPanel(const QString &panel) const { return pageOf(panel) >= 0; }
    bool has(KindPart part) const { return parts.contains(part); }
    // The document panels (every page but the search page).
    QStringList documentPanels() const;
    // The list text of a row type letter ("" for an unknown letter).
    QString rowTypeText(QChar letter) const;

    // The kind's profile. Throws an Error for a kind whose editor shape has
    // no maker (only a kind added at run time can lack one): that kind does
    // not open, every other kind does.
    static const KindProfile &of(const DocumentKind &kind);
    // By stem, window, member or menu key, letter case ignored; null when
    // none; throws as of() for a kind with no maker.
    static const KindProfile *find(const QString &name);
    // One profile for each kind of DocumentKinds::all() whose shape has a
    // maker, in its order.
    static const std::deque<KindProfile> &all();

    // How the rows grid shows a row type ("Distinta B." for "D").
    static QString rowTypeGridText(const QString &letter);
};

} // namespace amb::invoicing
