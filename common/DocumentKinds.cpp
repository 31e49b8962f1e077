/*
 * Keeps the registry of document kinds: the built-in kDocumentKinds, then the kinds added at run
 * time, held as one list of pointers that lookups scan in order, so the first match wins. add
 * checks a kind with clashOf and throws Error with the reason. A kind is refused when its key,
 * tool or report is missing, when its register is negative or already used by the stock and order
 * registers, or when its key, table, register or tool already belongs to a kind. Otherwise the
 * kind is stored in a deque, so its address stays fixed. inStatistics keeps the kinds that have a
 * statistics group and orders them.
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
    // Built once, on first use, with pointers into kDocumentKinds; add appends its kinds after
    // these.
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
    for (const DocumentKind *kind : kindList()) {
        if (matches(*kind))
            return kind;
    }
    return nullptr;
}

// Why `kind` cannot join the kinds there are; empty when it can.
QString clashOf(const DocumentKind &kind)
{
    const QString key = kind.keyText();
    if (key.isEmpty() || kind.menuTool.empty() || kind.reportProject.empty())
        return QStringLiteral("Il tipo di documento \"%1\" non ha chiave, strumento o stampa.").arg(key);
    if (kind.registerNumber < 0)
        return QStringLiteral("Il tipo di documento \"%1\" non ha un numeratore valido.").arg(key);
    for (const DocumentRegister &taken : DocumentRegisters::ofStockAndOrders()) {
        if (taken.type == kind.registerNumber)
            return QStringLiteral("Il numeratore %1 del tipo di documento \"%2\" è già dei documenti \"%3\".")
                .arg(kind.registerNumber)
                .arg(key, taken.description);
    }
    for (const DocumentKind *known : kindList()) {
        // Keys and header tables compare without regard to case, so two kinds whose keys differ
        // only in case clash.
        if (known->keyText().compare(key, Qt::CaseInsensitive) == 0
            || known->headerTable().compare(kind.headerTable(), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Il tipo di documento \"%1\" esiste già.").arg(key);
        if (known->registerNumber == kind.registerNumber)
            return QStringLiteral("Il numeratore %1 del tipo di documento \"%2\" è già del tipo \"%3\".")
                .arg(kind.registerNumber)
                .arg(key, known->keyText());
        if (known->menuTool == kind.menuTool)
            return QStringLiteral("Lo strumento del tipo di documento \"%1\" è già del tipo \"%2\".")
                .arg(key, known->keyText());
    }
    return {};
}

} // namespace

const QList<const DocumentKind *> &DocumentKinds::all()
{
    return kindList();
}

const DocumentKind &DocumentKinds::add(const DocumentKind &kind)
{
    if (const QString clash = clashOf(kind); !clash.isEmpty())
        throw Error(clash);
    // The kind is stored before its pointer is listed; push_back on a deque leaves the elements
    // already stored at their addresses.
    addedKinds().push_back(kind);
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
    // Kinds without a note come first, then lower group numbers. stable_sort keeps list order
    // among equals, so two noted kinds of the same group stay in registry order, built-in kinds
    // before added ones.
    std::stable_sort(kinds.begin(), kinds.end(), [](const DocumentKind *a, const DocumentKind *b) {
        if (a->statistics.note != b->statistics.note)
            return !a->statistics.note;
        return int(a->statistics.group) < int(b->statistics.group);
    });
    return kinds;
}

const DocumentKind *DocumentKinds::byKey(const QString &key)
{
    return findKind([&](const DocumentKind &kind) { return kind.keyText() == key; });
}

const DocumentKind *DocumentKinds::byRegister(int registerNumber)
{
    return findKind([&](const DocumentKind &kind) { return kind.registerNumber == registerNumber; });
}

const DocumentKind *DocumentKinds::byDueDateCode(const QString &code)
{
    return findKind([&](const DocumentKind &kind) {
        // Kinds with no due-date code are skipped, and this comparison ignores case, unlike byKey
        // and byMenuTool.
        return !kind.dueDateCode.empty() && DocumentKind::text(kind.dueDateCode).compare(code, Qt::CaseInsensitive) == 0;
    });
}

const DocumentKind *DocumentKinds::byMenuTool(const QString &tool)
{
    return findKind([&](const DocumentKind &kind) { return DocumentKind::text(kind.menuTool) == tool; });
}

} // namespace amb
