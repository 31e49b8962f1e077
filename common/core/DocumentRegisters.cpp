/*
 * Lists the numbering registers from two sources: the compile-time table of the warehouse's and
 * the orders' registers, and each document kind's register from DocumentKinds. all() merges the
 * two lists and sorts them by type number. ofType and ofTable rebuild that list on every call and
 * return its first match.
 */
#include "DocumentRegisters.h"

#include "DocumentKinds.h"

#include <algorithm>

namespace amb {

QList<DocumentRegister> DocumentRegisters::ofStockAndOrders()
{
    QList<DocumentRegister> list;
    for (const OwnedRegister &owned : kStockAndOrderRegisters)
        list.append({owned.type, DocumentKind::text(owned.table), DocumentKind::text(owned.description)});
    return list;
}

QList<DocumentRegister> DocumentRegisters::all()
{
    // The warehouse's and the orders' registers, and the invoicing kinds'
    // from the kinds table.
    QList<DocumentRegister> list = ofStockAndOrders();
    for (const DocumentKind *kind : DocumentKinds::all())
        list.append({kind->registerNumber, kind->headerTable(), DocumentKind::text(kind->registerName)});
    // A stable sort keeps the program's own register ahead of a kind's when the two share a type
    // number, so ofType finds the program's own register first.
    std::stable_sort(list.begin(), list.end(),
                     [](const DocumentRegister &a, const DocumentRegister &b) { return a.type < b.type; });
    return list;
}

std::optional<DocumentRegister> DocumentRegisters::ofType(int type)
{
    for (const DocumentRegister &known : all()) {
        if (known.type == type)
            return known;
    }
    return std::nullopt;
}

std::optional<DocumentRegister> DocumentRegisters::ofTable(const QString &table)
{
    for (const DocumentRegister &known : all()) {
        if (known.table.compare(table, Qt::CaseInsensitive) == 0)
            return known;
    }
    return std::nullopt;
}

} // namespace amb
