#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace amb::wizard {

// The current fiscal year's first and last day.
struct FiscalYearSpan
{
    QDate first;
    QDate last;
};

// The warehouse causal named on the page.
struct MovementCausal
{
    QString sign; // "+" loads the warehouse, "-" unloads it
    QString type; // handed on to the movement
};

// What the "Avanti" of the supplier and movement page looks at, as plain
// values: the boxes' texts and what the database holds for them.
struct SupplierMovementInput
{
    int targetKind = 0;
    QString supplierCode;
    QString supplierName;
    QString movementDate; // the masked box's text; blanks and slashes only when empty
    QString causalCode;
    QString causalDescription;
    // The fiscal year whose code is the current one; none when no row has it.
    std::optional<FiscalYearSpan> fiscalYear;
    // The causal whose code is `causalCode`; none when no row has it.
    std::optional<MovementCausal> causal;
};

// The outcome: the first failure's message and the box that gets the
// focus, or, when everything passed, whether a movement is requested and
// with which causal type.
struct SupplierMovementCheck
{
    enum class Field { None, SupplierCode, MovementDate, Causal };

    QString message;
    Field focus = Field::None;
    bool movementRequested = false;
    QString causalType;
    QDate movementDate;

    bool ok() const { return message.isEmpty(); }

    // Whether the user asks for a movement: the kind offers one and either
    // a date or a causal is given. Only then are the fiscal year and the
    // causal needed.
    static bool movementAsked(const SupplierMovementInput &input);

    // The checks, in order, stopping at the first failure.
    static SupplierMovementCheck run(const SupplierMovementInput &input);
};

} // namespace amb::wizard
