#pragma once

#include <QList>
#include <optional>

namespace amb::wizard {

// A row of one VAT code as the spread sees it.
struct SpreadRow
{
    double taxable = 0.0;
    double vat = 0.0;
};

// How the rows of one VAT code carry a difference in their VAT, at the
// thousandth a row's VAT keeps: as thinly as the rows allow (a thousandth a
// row wherever there are rows enough, at most a cent on any one), the
// largest rows by taxable amount taking the more (of equal ones the first),
// never a row without a taxable amount, and never so much that a row's VAT
// turns the other sign. Gives each row's move in thousandths, signed, in the
// rows' order; nothing when the difference needs more than a cent on a row.
std::optional<QList<int>> spreadThousandths(const QList<SpreadRow> &rows, double difference);

} // namespace amb::wizard
