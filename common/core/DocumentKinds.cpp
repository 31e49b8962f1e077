/*
 * Keeps the registry of document kinds: pointers into the program's constant table first, then
 * kinds added at run time, which are copied into a deque. Look-ups scan that list in order and
 * return the first match. Before add stores a kind, it checks the kind against the whole current
 * list with kinds_table::faultOf; a refused kind raises an Error carrying reasonOf's Italian text.
 */
#include "DocumentKinds.h"

#include "DocumentRegisters.h"
#include "Error.h"

#include <algorithm>
#include <deque>

namespace amb {

namespace {

// The kinds added at run time; a deque keeps each one where it was put, so
// the pointers handed out stay valid.
std::deque<DocumentKind> &addedKinds()
{
    static std::deque<DocumentKind> kinds;
    return kinds;
}

QList<const DocumentKind *> &kindList()
{
    // Built once, on first use, from kDocumentKinds; those entries live for the whole program, so
    // the pointers never dangle.
    static QList<const DocumentKind *> list = [] {
        QList<const DocumentKind *> kinds;
        for (const DocumentKind &kind : kDocumentKinds)
            kinds << &kind;
        return kinds;
    }();
    return list;
}

template <class Matches> const DocumentKind *findKind(Matches matches)
{
    // The first match in list order wins, so the program's kinds are found before the added ones.
    for (const DocumentKind *kind : kindList()) {
        if (matches(*kind))
            return kind;
    }
    return nullptr;
}

} // namespace

const QList<const DocumentKind *> &DocumentKinds::all()
{
    return kindList();
}

QString DocumentKinds::reasonOf(const DocumentKind &kind, const kinds_table::Fault &fault)
{
    using kinds_table::Rule;
    const QString key = kind.keyText();
    // Only a clash with another kind sets fault.other; for the other rules this stays empty.
    const QString other = fault.other ? fault.other->keyText() : QString();
    switch (fault.rule) {
    case Rule::None:
        break;
    case Rule::Unnamed:
        return QStringLiteral("Il tipo di documento \"%1\" non ha chiave, strumento o stampa.").arg(key);
    case Rule::NoRegister:
        return QStringLiteral("Il tipo di documento \"%1\" non ha un numeratore valido.").arg(key);
    case Rule::OwnedRegister:
        return QStringLiteral("Il numeratore %1 del tipo di documento \"%2\" è già dei documenti \"%3\": dare al tipo "
                              "il primo numeratore libero.")
            .arg(kind.registerNumber)
            .arg(key, DocumentKind::text(fault.owned->description));
    case Rule::SharedKey:
        // SharedKey has three sources, tried in the order faultOf tests them: a warehouse's or
        // orders' register, a main window's tool, then another kind.
        if (fault.owned)
            return QStringLiteral("La chiave del tipo di documento \"%1\" è quella dei documenti \"%2\", che hanno "
                                  "la tabella %3: dare al tipo una chiave che nessun altro documento ha.")
                .arg(key, DocumentKind::text(fault.owned->description), DocumentKind::text(fault.owned->table));
        if (!fault.mainWindowTool.empty())
            return QStringLiteral("La chiave del tipo di documento \"%1\" è quella dello strumento %2 della finestra "
                                  "principale: dare al tipo una chiave che nessuno strumento ha.")
                .arg(key, DocumentKind::text(fault.mainWindowTool));
        return QStringLiteral("Il tipo di documento \"%1\" esiste già (chiave \"%2\", maiuscole e minuscole a parte): "
                              "dare al nuovo tipo una chiave che nessun altro tipo ha.")
            .arg(key, other);
    case Rule::SharedRegister:
        return QStringLiteral("Il numeratore %1 del tipo di documento \"%2\" è già del tipo \"%3\": dare al tipo il "
                              "primo numeratore libero.")
            .arg(kind.registerNumber)
            .arg(key, other);
    case Rule::SharedMenuTool:
        if (!fault.mainWindowTool.empty())
            return QStringLiteral("Lo strumento %1 del tipo di documento \"%2\" è già della finestra principale: dare "
                                  "al tipo uno strumento proprio, \"B\" e la sua chiave.")
                .arg(DocumentKind::text(kind.menuTool), key);
        return QStringLiteral("Lo strumento %1 del tipo di documento \"%2\" è già del tipo \"%3\": dare al tipo uno "
                              "strumento proprio, \"B\" e la sua chiave.")
            .arg(DocumentKind::text(kind.menuTool), key, other);
    case Rule::UnmadeShape:
        // The shape is shown as its enum value, e.g. EditorShape::PlainNote prints as 6.
        return QStringLiteral("Il tipo di documento \"%1\" non ha la forma del suo editor (%2).")
            .arg(key)
            .arg(int(kind.editor));
    }
    // Rule::None, and any value outside the cases, gives an empty text.
    return {};
}

const DocumentKind &DocumentKinds::add(const DocumentKind &kind)
{
    // The makers of the editors are the invoicing module's: a kind whose
    // shape has none is let in, and its editor alone refuses to open.
    if (const kinds_table::Fault fault = kinds_table::faultOf(kind, kindList()); fault.rule != kinds_table::Rule::None)
        throw Error(reasonOf(kind, fault));
    // Pushing at the back of a deque keeps earlier elements where they are, so pointers handed out
    // before stay valid. The copy's string_views still point at the caller's texts.
    addedKinds().push_back(kind);
    // The copy must be stored first, because the list keeps a pointer to the deque's element, not
    // to the caller's argument.
    kindList() << &addedKinds().back();
    return addedKinds().back();
}

QList<const DocumentKind *> DocumentKinds::inStatistics()
{
    QList<const DocumentKind *> kinds;
    for (const DocumentKind *kind : kindList()) {
        if (kind->statistics.group != StatisticsGroup::None)
            kinds << kind;
    }
    // Invoices come before notes, then groups in enum order; the stable sort keeps table order for
    // ties. With the program's table, FATPRO is left out (no group), and the result is FATVE,
    // FATAC, FATSE, FATNC, FATND.
    std::stable_sort(kinds.begin(), kinds.end(), [](const DocumentKind *a, const DocumentKind *b) {
        if (a->statistics.note != b->statistics.note)
            return !a->statistics.note;
        return int(a->statistics.group) < int(b->statistics.group);
    });
    return kinds;
}

const DocumentKind *DocumentKinds::byKey(const QString &key)
{
    // The match is exact: "fatve" finds nothing, even though add would refuse it as sharing
    // FATVE's key.
    return findKind([&](const DocumentKind &kind) { return kind.keyText() == key; });
}

const DocumentKind *DocumentKinds::byRegister(int registerNumber)
{
    return findKind([&](const DocumentKind &kind) { return kind.registerNumber == registerNumber; });
}

const DocumentKind *DocumentKinds::byDueDateCode(const QString &code)
{
    return findKind([&](const DocumentKind &kind) {
        // Kinds with no code are skipped, so an empty code never matches (FATPRO has none). Codes
        // are not checked for uniqueness, so the first kind in list order wins.
        return !kind.dueDateCode.empty() && DocumentKind::text(kind.dueDateCode).compare(code, Qt::CaseInsensitive) == 0;
    });
}

const DocumentKind *DocumentKinds::byMenuTool(const QString &tool)
{
    // faultOf refuses a second kind with the same tool, so at most one kind matches.
    return findKind([&](const DocumentKind &kind) { return DocumentKind::text(kind.menuTool) == tool; });
}

} // namespace amb
