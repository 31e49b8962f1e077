#pragma once

#include <QString>
#include <functional>

class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

namespace amb::stats {

// The print button of a statistics window and the entries of its menu:
// the button previews, "Anteprima" previews after the project choice,
// "Stampa Diretta" prints, "Modifica Layout" opens the layout designer.
enum class PrintEntry { Button, Preview, Direct, Layout };

// What an entry asks (Yes/No) and what it does on Yes.
struct PrintAction
{
    QString question;
    int mode = 0; // the report engine's mode; unused by the designer
    bool chooseProject = false;
    bool design = false;
};

// The action of an entry; `directQuestion` is the window's own question
// before a direct print.
PrintAction printAction(PrintEntry entry, const QString &directQuestion);

// Adds the print button "BStampa" with its menu "MenuStampa" (entries
// "BAnteprima", "BStampa", "BModifica") to `toolbar`; `chosen` receives the
// button's click or the menu entry chosen.
QToolButton *addPrintButton(QToolBar *toolbar, QWidget *owner, const QString &caption,
                            std::function<void(PrintEntry)> chosen);

} // namespace amb::stats
