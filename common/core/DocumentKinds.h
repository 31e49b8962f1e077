#pragma once

#include "AmbrivoCore.h"
#include "DocumentRegisters.h"
#include "MainWindowTools.h"

#include <QList>
#include <QString>

#include <iterator>
#include <span>
#include <string_view>

namespace amb {

// Who a kind's documents are made out to.
enum class KindParty { Customer, Supplier };

// The statistic a kind's documents are counted in; None for a kind the
// statistics leave out.
enum class StatisticsGroup { None, Sales, Purchases, Services };

// The shape of a kind's editor: its pages, parts and texts. The invoicing
// module makes each shape's profile; a kind takes the shape of the program's
// kind it is like, or the plain note's (header, rows, other references with
// payment and movement, the customer's with the agent, the supplier's with
// price list and delivery date). A shape a kind of the table names without a
// maker does not compile (invoicing/KindProfile.cpp).
enum class EditorShape {
    SalesInvoice,
    ServiceInvoice,
    ProformaInvoice,
    PurchaseInvoice,
    CreditNote,
    DebitNote,
    PlainNote,
};

// How a kind's documents count in the statistics. An invoice adds to its
// group; a note is subtracted from it when the user asks for the notes, and
// from the balance. The balance's check box of the kind is named here.
struct KindStatistics
{
    StatisticsGroup group = StatisticsGroup::None;
    bool note = false;
    std::string_view balanceBox;     // object name of the balance page's check box
    std::string_view balanceCaption; // its caption
};

// How the agent summary lists a kind's documents of one agent: the kind's
// letter in the work table RiepAgente, the stem of the window's controls of
// its list ("VE": TotVE1, GridVE), the list's caption, the name of one such
// document, and the sign the kind takes in the turnover and the commission
// (+1 adds, -1 lowers them). A kind the summary leaves out has no letter.
struct KindAgentSummary
{
    std::string_view letter;
    std::string_view stem;
    std::string_view caption;
    std::string_view documentName;
    int sign = 0;
};

// One kind of document the invoicing module edits, described once for every
// module that names it: the main window's menu, the module's members, the
// editor, the numbering, the due dates on print, the wizard, the statistics
// and the agent summary.
struct DocumentKind
{
    // "FATVE": the menu key, the numbering code, and the stem of the kind's
    // tables ("FATVETes", "FATVERig"), totals ("TotFATVELire") and members
    // ("objFATVE", "FRMFATVE").
    std::string_view key;
    KindParty party;
    EditorShape editor;             // the shape of its editor
    int registerNumber;             // the numbering register's type number
    std::string_view registerName;  // the register's description
    std::string_view title;         // the editor's caption after the program's title, and its lock text
    std::string_view menuTool;      // the main window's tool
    std::string_view menuCaption;
    std::string_view menuDescription;
    std::string_view reportProject;       // the report project; the sales invoice has a second one
    std::string_view secondReportProject; // "" for one project
    std::string_view reportPrefix;        // the prefix of the report's variables
    std::string_view dueDateCode;         // the due dates' print code; "" for none
    char movementSign;                    // the warehouse causal's sign: '-' goods out, '+' goods in, 0 no movement
    KindStatistics statistics;
    KindAgentSummary agentSummary;
    std::string_view schema; // the template of its tables, data/schema/documents/<schema>.sql

    // What the key takes to name the kind's header table.
    static constexpr std::string_view headerSuffix = "Tes";

    // Two entries are the same kind when their keys are.
    constexpr bool operator==(const DocumentKind &other) const { return key == other.key; }

    static QString text(std::string_view value) { return QString::fromUtf8(value.data(), qsizetype(value.size())); }

    QString keyText() const { return text(key); }
    QString headerTable() const { return keyText() + text(headerSuffix); }
    QString rowsTable() const { return keyText() + QStringLiteral("Rig"); }
    QString member() const { return QStringLiteral("obj") + keyText(); }
    QString window() const { return QStringLiteral("FRM") + keyText(); }
    // The euro twin of a total column: the customer kinds write "lEURO", the
    // supplier kinds "EURO" ("TotFATVElEURO", "TotFATACEURO").
    QString euroSuffix() const
    {
        return party == KindParty::Customer ? QStringLiteral("lEURO") : QStringLiteral("EURO");
    }
    // A total column: `amount` is "Impon", "Imposta" or "Tot".
    QString lireColumn(const QString &amount) const { return amount + keyText() + QStringLiteral("Lire"); }
    QString euroColumn(const QString &amount) const { return amount + keyText() + euroSuffix(); }
};

// The program's kinds, in the order of the module's members and of the main
// window's menu. Adding a kind starts here.
inline constexpr DocumentKind kDocumentKinds[] = {
    {"FATAC", KindParty::Supplier, EditorShape::PurchaseInvoice, 4, "Fatture di Acquisto", "Fatture di Acquisto",
     "BFATAC", "Fattura &Acquisto", "Fatture d' Acquisto", "FatAcq.lst", "", "FATTURE_AC", "FA", '+',
     {StatisticsGroup::Purchases, false, "chkAcquistato", "Fatture di Acquisto"}, {},
     "30-supplier-document"},
    {"FATVE", KindParty::Customer, EditorShape::SalesInvoice, 5, "Fatture di Vendita",
     "Fattura di Vendita/Accompagnatoria", "BFATVE", "Fatture &Vendita/Accompagantoria",
     "Fatture di Vendita/Accompagnatoria", "FatVe.lst", "FatAcc.lst", "FATTURE_VE", "FV", '-',
     {StatisticsGroup::Sales, false, "chkVenduto", "Fatture di Vendita"},
     {"V", "VE", "Fatture di Vendita", "Fattura di Vendita", +1},
     "10-sales-invoice"},
    {"FATPRO", KindParty::Customer, EditorShape::ProformaInvoice, 6, "Fatture Proforma", "Fatture Proforma",
     "BFATPRO", "Fattura &Proforma", "Fatture Proforma", "FatPro.lst", "", "PROFORMA", "", 0, {}, {},
     "50-proforma-invoice"},
    {"FATSE", KindParty::Customer, EditorShape::ServiceInvoice, 7, "Fatture di Servizi", "Fatture di Servizi",
     "BFATSE", "Fattura &Servizi", "Fattura Servizi", "FatSe.lst", "", "FATTURE_SE", "FS", 0,
     {StatisticsGroup::Services, false, "chkServizi", "Fatture Servizi"},
     {"S", "SE", "Fatture di Servizi", "Fattura di Servizi", +1},
     "60-service-invoice"},
    {"FATNC", KindParty::Customer, EditorShape::CreditNote, 8, "Note di Credito", "Nota Credito", "BFATNC",
     "Note &Credito", "Note di Credito", "NotaCr.lst", "", "FATTURE_NC", "NC", '+',
     {StatisticsGroup::Sales, true, "chkCredito", "Nota Credito"},
     {"N", "NC", "Note di Credito", "Nota di Credito", -1},
     "20-credit-note"},
    {"FATND", KindParty::Supplier, EditorShape::DebitNote, 9, "Note di Debito", "Note Debito", "BFATND",
     "Note &Debito", "Note di Debito", "NotaDe.lst", "", "FATTURE_ND", "ND", '-',
     {StatisticsGroup::Purchases, true, "chkDebito", "Nota Debito"}, {},
     "30-supplier-document"},
};

// The rules the kinds table keeps, each written once in faultOf: an entry
// is checked against the registers of the warehouse's and the orders'
// documents, the main window's own tools and the entries before it. The table is checked below
// while compiling, a kind breaking a rule does not build; a kind added at
// run time is checked by DocumentKinds::add against the kinds there are.
namespace kinds_table {

// The same key, letter case ignored: the database's table names ignore it.
constexpr bool sameKey(std::string_view a, std::string_view b)
{
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

// Whether `key` names `table` as a kind's key names its header table,
// letter case ignored.
constexpr bool namesHeaderTable(std::string_view key, std::string_view table)
{
    const std::string_view suffix = DocumentKind::headerSuffix;
    return table.size() == key.size() + suffix.size() && sameKey(table.substr(0, key.size()), key)
           && sameKey(table.substr(key.size()), suffix);
}

// The rule an entry breaks.
enum class Rule {
    None,
    Unnamed,        // it has no key, menu tool or report project
    NoRegister,     // its register number is negative
    OwnedRegister,  // it numbers on a register of the warehouse's or the orders' documents
    SharedKey,      // another kind, the warehouse's or orders' documents or a main window's tool has its key
                    // (letter case ignored), and so its tables or its menu entry
    SharedRegister, // another kind numbers on its register
    SharedMenuTool, // another kind or the main window has its menu tool: the menu would open that one
    UnmadeShape,    // the invoicing module has no maker of its editor's shape
};

// Why an entry cannot join the others: the rule it breaks and what it
// clashes with.
struct Fault
{
    Rule rule = Rule::None;
    const DocumentKind *other = nullptr;   // the kind it shares a name or register with
    const OwnedRegister *owned = nullptr;  // the warehouse's or orders' register it shares a number or key with
    std::string_view mainWindowTool = {};  // the main window's tool it shares a name or key with
};

// Whether the invoicing module makes an editor of that shape. Common does
// not know the makers: its checks take every shape as made, and the module
// checks the table again with its own (invoicing/KindProfile.cpp).
using ShapeIsMade = bool (*)(EditorShape shape);
constexpr bool everyShapeIsMade(EditorShape) { return true; }

constexpr const DocumentKind &entryOf(const DocumentKind &kind) { return kind; }
constexpr const DocumentKind &entryOf(const DocumentKind *kind) { return *kind; }

// Why `kind` cannot follow `earlier` (entries or pointers to them); Rule::None
// when it can.
template <class Kinds>
constexpr Fault faultOf(const DocumentKind &kind, const Kinds &earlier, ShapeIsMade isMade = everyShapeIsMade)
{
    if (kind.key.empty() || kind.menuTool.empty() || kind.reportProject.empty())
        return {Rule::Unnamed};
    if (kind.registerNumber < 0)
        return {Rule::NoRegister};
    if (const OwnedRegister *owned = DocumentRegisters::ownerOf(kind.registerNumber))
        return {Rule::OwnedRegister, nullptr, owned};
    for (const OwnedRegister &owned : kStockAndOrderRegisters) {
        if (namesHeaderTable(kind.key, owned.table))
            return {Rule::SharedKey, nullptr, &owned};
    }
    for (const MainWindowTool &tool : kMainWindowTools) {
        if (!tool.key.empty() && sameKey(tool.key, kind.key))
            return {Rule::SharedKey, nullptr, nullptr, tool.name};
    }
    if (isMainWindowTool(kind.menuTool))
        return {Rule::SharedMenuTool, nullptr, nullptr, kind.menuTool};
    for (const auto &item : earlier) {
        const DocumentKind &other = entryOf(item);
        if (sameKey(other.key, kind.key))
            return {Rule::SharedKey, &other};
        if (other.registerNumber == kind.registerNumber)
            return {Rule::SharedRegister, &other};
        if (other.menuTool == kind.menuTool)
            return {Rule::SharedMenuTool, &other};
    }
    if (!isMade(kind.editor))
        return {Rule::UnmadeShape};
    return {};
}

// The first fault of a table, each entry checked against those before it.
template <size_t N>
constexpr Fault firstFault(const DocumentKind (&kinds)[N], ShapeIsMade isMade = everyShapeIsMade)
{
    for (size_t i = 0; i < N; ++i) {
        if (const Fault fault = faultOf(kinds[i], std::span<const DocumentKind>(kinds, i), isMade);
            fault.rule != Rule::None)
            return fault;
    }
    return {};
}

// Whether the program's table keeps `rule`.
constexpr bool keeps(Rule rule, ShapeIsMade isMade = everyShapeIsMade)
{
    return firstFault(kDocumentKinds, isMade).rule != rule;
}

} // namespace kinds_table

static_assert(kinds_table::keeps(kinds_table::Rule::Unnamed),
              "a document kind has no key, menu tool or report project: give it all three");
static_assert(kinds_table::keeps(kinds_table::Rule::NoRegister),
              "a document kind has a negative register number: give it the first free register");
static_assert(kinds_table::keeps(kinds_table::Rule::OwnedRegister),
              "a document kind numbers on a register of the warehouse's or the orders' documents "
              "(kStockAndOrderRegisters in DocumentRegisters.h): give it the first free register");
static_assert(kinds_table::keeps(kinds_table::Rule::SharedKey),
              "a document kind has the key of another kind, of the warehouse's or the orders' documents "
              "(kStockAndOrderRegisters in DocumentRegisters.h) or of a main window's tool (kMainWindowTools in "
              "MainWindowTools.h), letter case ignored: a kind's key names its tables and its menu entry; give the "
              "new kind a key no other kind, register or tool has");
static_assert(kinds_table::keeps(kinds_table::Rule::SharedRegister),
              "two document kinds number on one register: give the new kind the first free register");
static_assert(kinds_table::keeps(kinds_table::Rule::SharedMenuTool),
              "a document kind has the menu tool of another kind or of the main window (kMainWindowTools in "
              "MainWindowTools.h): the menu would open that one; give the new kind a tool of its own, \"B\" and "
              "its key");

class AMB_CORE_EXPORT DocumentKinds
{
public:
    // The program's own kinds (kDocumentKinds); the fixed members and
    // properties of the modules are made for these.
    static constexpr int count = int(std::size(kDocumentKinds));

    // The kind's place in the table; -1 for a key no kind has. Usable in
    // constant expressions, so that fixed lists (properties, members) take
    // their places from the table.
    static constexpr int indexOf(std::string_view key)
    {
        for (int i = 0; i < count; ++i) {
            if (kDocumentKinds[i].key == key)
                return i;
        }
        return -1;
    }
    // The place of a kind the program names: a key no kind has does not compile.
    static consteval int placeOf(std::string_view key)
    {
        const int index = indexOf(key);
        if (index < 0)
            throw "no such document kind";
        return index;
    }
    // The kind the program names by key, checked as placeOf.
    static consteval const DocumentKind &of(std::string_view key) { return kDocumentKinds[placeOf(key)]; }
    static constexpr const DocumentKind &at(int index) { return kDocumentKinds[index]; }

    // Every kind: the program's, in the table's order, then those added with
    // add() in the order they came. Numbering, statistics and the editors'
    // profiles read this list, never a list of their own.
    static const QList<const DocumentKind *> &all();
    // Adds a kind that is not in the program's table (a kind a test makes).
    // Its texts must last as long as the program. Refused with an Error, by
    // the rules the program's table keeps (kinds_table::faultOf), when its
    // key, tables, register or tool is already taken (its key and tables by
    // a kind, by the warehouse's and the orders' documents or by a tool of
    // the main window, its register by a kind or by those documents, its
    // tool by a kind or by the main window), or when it lacks them.
    static const DocumentKind &add(const DocumentKind &kind);
    // What the user is told of `kind` breaking the rule `fault` names.
    static QString reasonOf(const DocumentKind &kind, const kinds_table::Fault &fault);

    // The kinds counted in the statistics, in the balance's order: the
    // invoices before the notes, each by group (sales, purchases, services),
    // then as listed.
    static QList<const DocumentKind *> inStatistics();

    // The look-ups each module uses, over all(); null when no kind matches.
    // By key, exactly (letter case counts, as on the menu).
    static const DocumentKind *byKey(const QString &key);
    // By the numbering register's type number.
    static const DocumentKind *byRegister(int registerNumber);
    // By the due dates' print code, letter case ignored.
    static const DocumentKind *byDueDateCode(const QString &code);
    // By the main window's tool name.
    static const DocumentKind *byMenuTool(const QString &tool);
};

} // namespace amb
