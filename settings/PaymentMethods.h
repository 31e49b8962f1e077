#pragma once

#include "IBase.h"
#include "RecordForm.h"

#include <QSqlDatabase>

namespace amb::settings {

// The payment methods (data.ModPag): code, description, number of
// instalments, end of month, and the days of up to twelve due dates.
class PaymentMethods
{
public:
    static constexpr int kDueDays = 12;

    static FormSpec spec(const QSqlDatabase &database);
    static RecordFormLook look();

    // The column of due-date box i (1..12): "Scad<i>".
    static QString dueDayColumn(int i);

    // Whether a method with `code` is stored (letter case ignored).
    static bool paymentCodeExists(const QSqlDatabase &database, const QString &code);

    // The checks of a save, in order: the refusal of the first that fails
    // (naming the column at fault, none where the focus stays), none when
    // all pass. An empty number of instalments with no days becomes "0".
    static std::optional<Refusal> checkPaymentMethod(const QSqlDatabase &database, RecordEditor::State state,
                                                     RecordEditor::Typed &typed);
};

} // namespace amb::settings
