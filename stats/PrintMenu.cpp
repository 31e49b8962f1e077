/*
 * Maps each print entry to the Yes/No question it asks and what it does on Yes, and builds the
 * toolbar's split print button. The button's own click and each of its menu items all report the
 * chosen PrintEntry through one callback.
 */
#include "PrintMenu.h"

#include "ReportEngine.h"
#include "StatsWidgets.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace amb::stats {

PrintAction printAction(PrintEntry entry, const QString &directQuestion)
{
    // The button and the Anteprima entry share this question. Only Anteprima also asks for a
    // project.
    const QString preview = QStringLiteral("Si desidera visualizzare l'anteprima della Stampa?");
    switch (entry) {
    case PrintEntry::Button:
        return {preview, report::ReportEngine::ToPreview, false, false};
    case PrintEntry::Preview:
        return {preview, report::ReportEngine::ToPreview, true, false};
    case PrintEntry::Direct:
        return {directQuestion, report::ReportEngine::ToPrinter, false, false};
    case PrintEntry::Layout:
        break;
    }
    // Layout falls through to the designer action: mode 0, with both the project choice and design
    // turned on.
    return {QStringLiteral("Si desidera modificare la Stampa?"), 0, true, true};
}

QToolButton *addPrintButton(QToolBar *toolbar, QWidget *owner, const QString &caption,
                            std::function<void(PrintEntry)> chosen)
{
    auto *print = named(new QAction(caption, owner), QStringLiteral("BStampa"));
    auto *menu = named(new QMenu(owner), QStringLiteral("MenuStampa"));
    // items and entries are parallel arrays, so index i pairs an object name and caption with its
    // PrintEntry. The loop count of 3 must match their length.
    const std::pair<const char *, const char *> items[] = {
        {"BAnteprima", "Anteprima"}, {"BStampa", "Stampa Diretta"}, {"BModifica", "Modifica Layout"}};
    const PrintEntry entries[] = {PrintEntry::Preview, PrintEntry::Direct, PrintEntry::Layout};
    for (int i = 0; i < 3; ++i) {
        QAction *item = menu->addAction(QString::fromUtf8(items[i].second));
        item->setObjectName(QString::fromLatin1(items[i].first));
        // Each lambda holds its own copy of chosen and its own entry. Because owner is the context
        // object, Qt disconnects it when owner is destroyed.
        QObject::connect(item, &QAction::triggered, owner, [chosen, entry = entries[i]] { chosen(entry); });
    }
    print->setMenu(menu);
    auto *button = named(new QToolButton(toolbar), QStringLiteral("BStampaButton"));
    button->setDefaultAction(print);
    // In this mode a click on the button triggers print, which sends Button, and the arrow opens
    // the menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addWidget(button);
    QObject::connect(print, &QAction::triggered, owner, [chosen] { chosen(PrintEntry::Button); });
    return button;
}

} // namespace amb::stats
