#pragma once

#include "WizardKinds.h"

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>

namespace amb::wizard {

// Where a column of a composed document takes its value from.
enum class Fill {
    Source,     // the source record's column `from`, unchanged: Null stays Null
    Value,      // `value`
    RowNumber,  // 1, 2, 3... in the source's row order
    Today,      // the composition's date
    NewNumber,  // the number drawn for the new document
    FiscalYear, // the current fiscal year's code
    SupplierId, // the supplier chosen on page two
    Supplier,   // the supplier registry's column `from`; not written when no supplier has the code
    // A source row written where no discount column keeps its discounts: its
    // unit price is its taxable amount over its quantity (unitPriceFor), so
    // that the target's own rule, quantity x price, gives its amount and
    // keeps its discount when the quantity changes.
    NetUnitPrice,
    NetUnitPriceLire, // the same converted into lire
    NetRowTotal,      // quantity x that price, to the cent (a return note's row total)
    NetRowTotalLire,  // the same converted into lire
};

// One column of the new document and what fills it.
struct ColumnFill
{
    QString column;
    Fill fill = Fill::Source;
    QString from;
    QVariant value;

    bool operator==(const ColumnFill &other) const = default;
};

// The columns one (source kind, target kind) pair writes: the new header's
// and each new row's. Columns no list names keep the table's default; the
// header's totals are worked out from the rows written (ComposedTotals).
struct CopyList
{
    QList<ColumnFill> header;
    QList<ColumnFill> rows;

    bool isEmpty() const { return header.isEmpty(); }
};

// What the fills other than Source and RowNumber stand for in one composition.
struct FillValues
{
    double euroRate = 0.0; // the lire of one euro, for the fills in lire
    int lireDecimals = 0;
    QDate today;
    qint32 number = 0;
    QString fiscalYear;
    qint64 supplierId = 0;
    std::optional<QSqlRecord> supplier; // the registry's record for the supplier code
};

// The copy lists of every pair the wizard composes. The composer is chosen
// by the source kind; each source kind's list tells its targets apart.
class CopyLists
{
public:
    // The lists of the pair; empty when the source kind is not offered for the target.
    static CopyList of(const SourceKind &source, const TargetKind &target);

    // The list with every fill but Source, RowNumber and the net fills turned
    // into its Value (a fill in lire takes the rate as its value); the
    // supplier's columns are left out when no record was found.
    static QList<ColumnFill> resolve(const QList<ColumnFill> &fills, const FillValues &values);
};

} // namespace amb::wizard
