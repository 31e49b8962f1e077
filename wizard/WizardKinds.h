#pragma once

#include "DocumentTotals.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace amb::wizard {

// Which composer turns a source document into a new one; chosen by the
// source kind alone (each composer tells the target kinds apart itself).
enum class Composer { FromDdt, FromCustomerOrder, FromQuote, FromInvoice, FromReturnNote };

// A kind of stored document the wizard composes from.
struct SourceKind
{
    int code = 0;          // 1..5
    QString text;          // its item in the source list
    QString headerTable;   // "DDTTes"
    QString rowsTable;     // "DDTRig"
    QString searchCaption; // the caption of the search page
    QString gridLayout;    // the named layout of the search grid
    QString stem;          // "DDT": the totals are Tot<stem>Lire and Tot<stem>lEURO
    bool searchesTaxes = false; // the search also lists taxable amounts and taxes
    Composer composer = Composer::FromDdt;

    // The columns of the search result, in order.
    QStringList searchColumns() const;
};

// A kind of document the wizard creates.
struct TargetKind
{
    int code = 0;          // 1..10; 6 is not assigned
    QString text;          // its item in the target list
    QString headerTable;
    QString rowsTable;
    QString numberingCode; // the register of the kind's numbers
    int kindNumber = 0;    // the numbering's kind number
    QList<int> sources;    // source kind codes, in list order
    bool supplierFields = false; // a supplier is required
    bool movementFields = false; // a warehouse movement may be requested
    QString causalSign;    // the sign a movement's causal must have; "" without movement
    // How the kind's save totals a document (the warehouse's and the
    // orders' documents: the sums of their rows' amounts), and the totals
    // its header keeps ("Impon", "Imposta", "Tot").
    TotalsRule totalsRule = TotalsRule::RowTotalsSummed;
    QStringList totals = {QStringLiteral("Impon"), QStringLiteral("Imposta"), QStringLiteral("Tot")};

    // The kind's tables and totals are named after its numbering code
    // ("FATVE": FATVETes, TotFATVELire).
    QString stem() const { return numberingCode; }
    // A header total in lire and its euro twin: "LEURO" in the customer-side
    // kinds, "EURO" in the supplier-side ones (the names compare without
    // regard to letter case).
    QString lireTotal(const QString &part) const { return part + stem() + QStringLiteral("Lire"); }
    QString euroTotal(const QString &part) const
    {
        return part + stem() + (supplierFields ? QStringLiteral("EURO") : QStringLiteral("LEURO"));
    }
    bool offers(int sourceKind) const { return sources.contains(sourceKind); }
    // Whether a causal whose sign column holds `sign` may move this kind's
    // goods: an exact match of the kind's sign, nothing else.
    bool acceptsSign(const QString &sign) const { return !causalSign.isEmpty() && sign == causalSign; }
};

// What page two shows for the target chosen on page one.
struct SourcePageSetup
{
    int targetKind = 0;
    QStringList sourceTexts; // the source list, first item selected
    bool supplierFrame = false;
    bool movementFrame = false;
};

// The wizard's two vocabularies: the kinds are fixed, in the program.
class WizardKinds
{
public:
    // In the order of the target list.
    static const QList<TargetKind> &targets();
    // By code, 1..5.
    static const QList<SourceKind> &sources();

    static const TargetKind *target(int code);
    static const TargetKind *targetAt(int item);
    static const SourceKind *source(int code);
    // The source kind whose list text is exactly `text` (same letters, same case).
    static const SourceKind *sourceByText(const QString &text);

    // Page two for the item chosen in the target list; an item outside the
    // list gives no target and an empty source list.
    static SourcePageSetup sourcePage(int targetItem);
};

} // namespace amb::wizard
