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

    // The checks of a save, in order; true when a check failed (its message
    // and the column at fault, "" where the focus stays). An empty number of
    // instalments with no days becomes "0".
    static bool validatePaymentMethod(const QSqlDatabase &database, RecordEditor::State state,
                                      RecordEditor::Typed &typed, QString *message, QString *column);
};

} // namespace amb::settings
