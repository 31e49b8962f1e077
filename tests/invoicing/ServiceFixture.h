#pragma once

// Shared by the service invoice's tests: a controller of the kind on the
// demo workstation, rows entered through its rows toolbar with both
// discounts, expenses typed on its expenses page, and a stored invoice found
// again on the search page.
#include "KindBehaviour.h"
#include "ReducedFixture.h"

namespace servicetest {

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;
using namespace reducedtest;

inline const KindProfile &serviceInvoice()
{
    return KindProfile::of(DocumentKinds::of("FATSE"));
}

inline std::unique_ptr<DocumentController> makeService(IBase *base)
{
    return makeController(base, DocumentKinds::of("FATSE"));
}

// A row as the user types it; a box left out keeps what the service gave it.
struct ServiceRow
{
    QString type = QStringLiteral("S"); // "S" service, "N" free text
    QString code;                       // the service's code (or the text of a text row)
    std::optional<QString> quantity;
    std::optional<QString> price;
    std::optional<QString> discount; // the row's own
    std::optional<QString> vat;
    std::optional<QString> unit;
};

// Opens a new row and fills it, leaving each amount box as a user does (so
// the row's amounts are computed as they are left); the row is not stored.
inline void openRow(DocumentController &c, const ServiceRow &row)
{
    const Outcome opened = c.runRowCommand(QStringLiteral("BNuovo"));
    QVERIFY2(opened.done, qPrintable(opened.message + c.view().errorText(QStringLiteral("ErrBarTes"))));
    DocumentModel &model = c.model();
    model.setText(QStringLiteral("CBTipoRiga"), row.type);
    model.setText(row.type == QLatin1String("N") ? QStringLiteral("tDescRig") : QStringLiteral("tArt"), row.code);
    const QList<QPair<QString, std::optional<QString>>> boxes = {
        {QStringLiteral("tUM"), row.unit},               {QStringLiteral("tQNT"), row.quantity},
        {QStringLiteral("tPUEuro"), row.price},          {QStringLiteral("tScontoRiga"), row.discount},
        {QStringLiteral("tIva"), row.vat}};
    for (const auto &[name, value] : boxes) {
        if (!value)
            continue;
        c.fieldEvent(name, DocumentController::FieldEvent::Entered);
        model.setText(name, *value);
        if (name == QLatin1String("tPUEuro"))
            c.fieldEvent(name, DocumentController::FieldEvent::Edited);
        c.fieldEvent(name, DocumentController::FieldEvent::Left);
    }
}

// Enters a row and stores it.
inline void addRow(DocumentController &c, const ServiceRow &row)
{
    openRow(c, row);
    const Outcome saved = c.runRowCommand(QStringLiteral("BSalva"));
    QVERIFY2(saved.done, qPrintable(c.view().errorText(QStringLiteral("ErrBarRig")) + saved.message));
}

// One expense as typed on the expenses page: its description, its amount
// in euro (or, with `inLire`, in lire), its VAT code and the weighted mark;
// each box is left as a user leaves it.
inline void setExpense(DocumentController &c, int n, const QString &description, const QString &amount,
                       const QString &vat, bool weighted, bool inLire = false)
{
    using E = DocumentController::FieldEvent;
    DocumentModel &model = c.model();
    const QString i = QString::number(n);
    model.setText(QStringLiteral("DSSpesa") + i, description);
    const QString amountBox = (inLire ? QStringLiteral("IMPSpesa") : QStringLiteral("EURSpesa")) + i;
    c.fieldEvent(amountBox, E::Entered);
    model.setText(amountBox, amount);
    c.fieldEvent(amountBox, E::Edited);
    c.fieldEvent(amountBox, E::Left);
    model.setText(QStringLiteral("IVASpesa") + i, vat);
    c.fieldEvent(QStringLiteral("IVASpesa") + i, E::Left);
    model.setChecked(QStringLiteral("CHKSpesa") + i, weighted);
    c.fieldEvent(QStringLiteral("CHKSpesa") + i, E::Left);
}

// A new service invoice to `customer`, numbered `number`.
inline void newInvoice(DocumentController &c, const QString &number, const QString &customer = QStringLiteral("C001"))
{
    newDocument(c, number, customer);
}

// A stored column of the archive's service invoice numbered `numero`.
inline QVariant stored(IBase &base, const QString &column, const QString &numero)
{
    return value(base, QStringLiteral("SELECT %1 FROM data.FATSETes WHERE Numero = ?").arg(column), {numero});
}

inline int storedInvoices(IBase &base)
{
    return storedDocuments(base, DocumentKinds::of("FATSE"));
}

// The invoice used by the totals, copy and print tests: C001's two hours
// of installation at 10% (64), an inspection at 22% less 10% (45), a text
// row of 10 without VAT code, and the expenses: 9,15 weighted (typed as
// 17717 lire), 5,25 at 10% and 0,125 at 4%.
inline void enterWorkedExample(DocumentController &c, const QString &number)
{
    newInvoice(c, number);
    ServiceRow work;
    work.code = QStringLiteral("INST");
    work.quantity = QStringLiteral("2");
    addRow(c, work);
    ServiceRow inspection;
    inspection.code = QStringLiteral("SOPR");
    inspection.quantity = QStringLiteral("1");
    inspection.discount = QStringLiteral("10");
    addRow(c, inspection);
    ServiceRow note;
    note.type = QStringLiteral("N");
    note.code = QStringLiteral("Rimborso chilometrico");
    note.quantity = QStringLiteral("1");
    note.price = QStringLiteral("10");
    addRow(c, note);
    setExpense(c, 1, QStringLiteral("Trasferta"), QStringLiteral("17717"), QString(), true, true);
    setExpense(c, 2, QStringLiteral("Materiale di consumo"), QStringLiteral("5,25"), QStringLiteral("10"), false);
    setExpense(c, 3, QStringLiteral("Bolli"), QStringLiteral("0,125"), QStringLiteral("4"), false);
}

} // namespace servicetest
