#pragma once

// Shared by the sales invoice editor's page tests: the editor shown and
// active as a user has it, and short forms for what a user does on its
// pages (type, leave a box, enter a row).
#include "InvoicingFixture.h"
#include "KindProfile.h"
#include "ModalDriver.h"
#include "DocumentModel.h"
#include "KindBehaviour.h"
#include "RecordModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTabBar>
#include <QTableView>
#include <optional>

namespace salestest {

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;

// The demo workstation of each test, on 2 February of the demo year.
using SalesDemo = DemoWorkstation;

inline std::unique_ptr<DocumentEditor> openSales(IBase *base)
{
    auto editor = std::make_unique<DocumentEditor>(base, KindProfile::of(DocumentKinds::of("FATVE")));
    editor->show();
    QApplication::setActiveWindow(editor.get());
    if (!QTest::qWaitForWindowActive(editor.get()))
        qWarning("the editor did not become the active window");
    return editor;
}

// The focus into a box and out to the page control, as a user moving on.
inline void leave(DocumentEditor &editor, const QString &name)
{
    auto *control = editor.findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name));
    control->setFocus(Qt::TabFocusReason);
    editor.findChild<QTabWidget *>(QStringLiteral("TabDoc"))->tabBar()->setFocus(Qt::TabFocusReason);
}

// Types into a box through its key filter and leaves it.
inline void typeAndLeave(DocumentEditor &editor, const QString &name, const QString &keys)
{
    QLineEdit *line = box(editor, name);
    QVERIFY2(line, qPrintable(name));
    line->setFocus(Qt::TabFocusReason);
    line->clear();
    QTest::keyClicks(line, keys);
    leave(editor, name);
}

inline QComboBox *rowTypes(const DocumentEditor &editor)
{
    return editor.findChild<QComboBox *>(QStringLiteral("CBTipoRiga"));
}

inline void chooseType(DocumentEditor &editor, const QString &type)
{
    QComboBox *types = rowTypes(editor);
    types->setCurrentIndex(types->findText(type));
}

// A new invoice for a customer, dated today.
inline void newInvoice(DocumentEditor &editor, const QString &customer = QStringLiteral("C001"))
{
    QVERIFY(click(editor, QStringLiteral("BNuovo")));
    type(editor, QStringLiteral("tCodCli"), customer);
}

// A row as a user enters it; a box left out keeps what the item gave it.
struct RowEntry
{
    QString type = QStringLiteral("Nessuno");
    QString code;
    std::optional<QString> description;
    std::optional<QString> quantity;
    std::optional<QString> price;
    std::optional<QString> discount;
    std::optional<QString> vat;
    std::optional<QString> depot;
    std::optional<QString> unit;
};

// Opens a new row and fills its boxes (the row is not saved).
inline void openRow(DocumentEditor &editor, const RowEntry &row)
{
    QVERIFY(clickRow(editor, QStringLiteral("BNuovo")));
    chooseType(editor, row.type);
    if (row.type != QLatin1String("Nessuno"))
        type(editor, QStringLiteral("tArt"), row.code);
    const QList<QPair<QString, std::optional<QString>>> boxes = {
        {QStringLiteral("tDescRig"), row.description}, {QStringLiteral("tUM"), row.unit},
        {QStringLiteral("tQNT"), row.quantity},        {QStringLiteral("tPUEuro"), row.price},
        {QStringLiteral("tScontoRiga"), row.discount}, {QStringLiteral("tIva"), row.vat},
        {QStringLiteral("tDeposito"), row.depot}};
    for (const auto &[name, value] : boxes) {
        if (value)
            type(editor, name, *value);
    }
}

// Enters and saves a row.
inline void enterRow(DocumentEditor &editor, const RowEntry &row)
{
    openRow(editor, row);
    QVERIFY(clickRow(editor, QStringLiteral("BSalva")));
    QVERIFY2(editor.errorText(QStringLiteral("ErrBarRig")).isEmpty(), qPrintable(editor.errorText(QStringLiteral("ErrBarRig"))));
}

inline QCheckBox *check(const DocumentEditor &editor, const QString &name)
{
    return editor.findChild<QCheckBox *>(name);
}

inline int storedInvoices(amb::IBase &base)
{
    return count(base, QStringLiteral("SELECT count(*) FROM data.FATVETes"));
}

// Searches the whole year and puts the search result on one internal number.
inline bool openStored(DocumentEditor &editor, int numInt)
{
    type(editor, QStringLiteral("RicDT1"), shown(1, 1));
    type(editor, QStringLiteral("RicDT2"), shown(12, 31));
    editor.runCommand(QStringLiteral("BRicerca"));
    for (int i = 0; i < editor.searchResult().rowCount(); ++i) {
        if (editor.searchResult().record(i).value(QStringLiteral("NumInt")).toInt() == numInt) {
            editor.findChild<QTableView *>(QStringLiteral("GridRic"))->setCurrentIndex(editor.searchResult().index(i, 0));
            return click(editor, QStringLiteral("BOk"));
        }
    }
    return false;
}

inline QString focused(const DocumentEditor &editor)
{
    QWidget *widget = editor.focusWidget();
    return widget ? widget->objectName() : QString();
}

} // namespace salestest
