#include "VatSpread.h"

#include <algorithm>
#include <cmath>

namespace amb::wizard {

namespace {
// The most a row takes: a cent, in thousandths.
constexpr int kMostOnARow = 10;

int thousandths(double amount)
{
    return int(std::llround(std::fabs(amount) * 1000.0));
}
} // namespace

std::optional<QList<int>> spreadThousandths(const QList<SpreadRow> &rows, double difference)
{
    QList<int> moves(rows.size(), 0);
    const int units = thousandths(difference);
    if (units == 0)
        return moves;
    const int direction = difference > 0.0 ? 1 : -1;

    // The rows that may take a share, the largest first.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].taxable != 0.0)
            order << i;
    }
    std::stable_sort(order.begin(), order.end(), [&rows](qsizetype a, qsizetype b) {
        return std::fabs(rows[a].taxable) > std::fabs(rows[b].taxable);
    });
    // How far each can go: a cent away from zero, toward it no further than zero.
    QList<int> room;
    for (qsizetype i : std::as_const(order)) {
        const SpreadRow &row = rows[i];
        const double sign = row.vat != 0.0 ? row.vat : row.taxable;
        const bool away = (sign > 0.0) == (direction > 0);
        room << (away ? kMostOnARow : std::min(kMostOnARow, thousandths(row.vat)));
    }

    // The fewest thousandths on the row that takes the most.
    for (int level = 1; level <= kMostOnARow; ++level) {
        int fits = 0;
        for (int most : std::as_const(room))
            fits += std::min(most, level);
        if (fits < units)
            continue;
        int left = units;
        for (qsizetype k = 0; k < order.size(); ++k) {
            const int taken = std::min(room[k], level - 1);
            moves[order[k]] = taken;
            left -= taken;
        }
        for (qsizetype k = 0; k < order.size() && left > 0; ++k) {
            if (room[k] >= level) {
                ++moves[order[k]];
                --left;
            }
        }
        for (int &move : moves)
            move *= direction;
        return moves;
    }
    return std::nullopt;
}

} // namespace amb::wizard
