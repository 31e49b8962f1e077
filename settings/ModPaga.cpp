/*
 * Builds the payment-method record form on RecordForm, with the record's spec and look taken from
 * PaymentMethods. The panel holds the code, the description, the number of instalments, an
 * end-of-month box and PaymentMethods::kDueDays due-day boxes. Each widget is filed in the map
 * handed to bindFields under its field's column name. Every check of a record is handed to
 * PaymentMethods::checkPaymentMethod with the base's database.
 */
#include "ModPaga.h"

#include "PaymentMethods.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace amb::settings {

ModPaga::ModPaga(IBase *base, QWidget *parent)
    : RecordForm(base, PaymentMethods::spec(base->database()), PaymentMethods::look(), parent)
{
    setObjectName(QStringLiteral("ModPaga"));
    QMap<QString, QWidget *> boxes;
    QWidget *panel = buildPanel(&boxes);
    bindFields(panel, boxes, {panel});
    // The hook reads base->database() at each check rather than once here.
    setCheckHook([base](RecordEditor::State state, RecordEditor::Typed &typed) {
        return PaymentMethods::checkPaymentMethod(base->database(), state, typed);
    });
}

QWidget *ModPaga::buildPanel(QMap<QString, QWidget *> *boxes)
{
    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("FRMDati"));
    auto *grid = new QGridLayout(panel);

    auto *code = new QLineEdit(panel);
    code->setObjectName(QStringLiteral("tCod"));
    code->setMaximumWidth(90);
    auto *description = new QLineEdit(panel);
    description->setObjectName(QStringLiteral("tDesc"));
    description->setMinimumWidth(360);
    auto *instalments = new QLineEdit(panel);
    instalments->setObjectName(QStringLiteral("tRate"));
    instalments->setMaximumWidth(50);
    instalments->setAlignment(Qt::AlignRight);
    auto *endOfMonth = new QCheckBox(QStringLiteral("Fine Mese"), panel);
    endOfMonth->setObjectName(QStringLiteral("tFineMese"));

    grid->addWidget(new QLabel(QStringLiteral("Codice"), panel), 0, 0);
    grid->addWidget(code, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Descrizione"), panel), 1, 0);
    grid->addWidget(description, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Numero delle Rate"), panel), 2, 0);
    grid->addWidget(instalments, 2, 1, Qt::AlignLeft);
    grid->addWidget(endOfMonth, 2, 2);

    auto *days = new QGroupBox(QStringLiteral("Giorni di Scadenze Rate "), panel);
    days->setObjectName(QStringLiteral("FRMScad"));
    auto *daysGrid = new QGridLayout(days);
    boxes->insert(QStringLiteral("Codice"), code);
    boxes->insert(QStringLiteral("Desc"), description);
    boxes->insert(QStringLiteral("Rate"), instalments);
    boxes->insert(QStringLiteral("FineMese"), endOfMonth);
    for (int i = 1; i <= PaymentMethods::kDueDays; ++i) {
        auto *day = new QLineEdit(days);
        day->setObjectName(QStringLiteral("R%1").arg(i));
        day->setAlignment(Qt::AlignRight);
        day->setMaximumWidth(60);
        // Four due days per row, each a label and a box side by side: day 6 goes to row 1, its
        // label in grid column 2 and its box in column 3.
        const int row = (i - 1) / 4;
        const int column = (i - 1) % 4;
        daysGrid->addWidget(new QLabel(QStringLiteral("%1ª").arg(i), days), row, column * 2, Qt::AlignRight);
        daysGrid->addWidget(day, row, column * 2 + 1);
        // The box is filed under its due day's column name.
        boxes->insert(PaymentMethods::dueDayColumn(i), day);
    }
    // The due days span all four columns below the instalments row; the stretch on row 4 keeps the
    // fields at the top.
    grid->addWidget(days, 3, 0, 1, 4);
    grid->setRowStretch(4, 1);
    return panel;
}

} // namespace amb::settings
