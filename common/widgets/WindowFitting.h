#pragma once

#include "AmbrivoWidgets.h"

#include <QSize>

class QLineEdit;
class QScrollArea;
class QString;
class QTableView;
class QWidget;

namespace amb {

// The size at which `window` shows all it holds: every tool button of its
// toolbars (none left in an overflow menu), every page of its tab widgets,
// every column of its grids (not of a grid it hides), and its whole title
// (titleWidth). Never smaller than the window's own size hint.
AMB_WIDGETS_EXPORT QSize fittedSize(QWidget *window);

// The width a window needs for the window manager to show its whole title:
// the title in the application's font (bold, as title bars mostly draw it)
// plus room for the title bar's icon and buttons.
AMB_WIDGETS_EXPORT int titleWidth(const QWidget *window);

// The program's main window, above which its other windows stay (see
// keepAboveMainWindow). Null while there is none.
AMB_WIDGETS_EXPORT void setMainWindow(QWidget *window);
AMB_WIDGETS_EXPORT QWidget *mainWindow();

// Makes `window`, before it is first shown, a child window of the main
// window: the window manager keeps it above the main window (transient for
// it, as a dialog), and an ordinary window keeps its minimise and maximise
// buttons. A window with an owner of its own, the main window itself, and
// every window while there is no main window, are left as they are.
AMB_WIDGETS_EXPORT void keepAboveMainWindow(QWidget *window);

// Moves `window` where it lies whole on its screen, with room for its title
// bar and frame; a window on the screen already stays where it is.
AMB_WIDGETS_EXPORT void keepOnScreen(QWidget *window);

// Makes every top-level window of the application, the first time it is
// shown, at least as large as fittedSize() (within the screen it opens on),
// and keeps it on that screen. Windows shown maximised, and windows that
// size themselves larger, are left as they are.
AMB_WIDGETS_EXPORT void installWindowFitting();

// A frameless scroll area around `content` that asks for the room to show
// `content` whole but lets its window be smaller, scrolling then: a page of
// fields that stays usable on a small screen.
AMB_WIDGETS_EXPORT QScrollArea *scrollingWhenCramped(QWidget *content);

// The widest amount a box of amounts may have to show: the 15 significant
// digits amounts keep, negative, with `decimals` decimals and digit grouping
// ("-9.999.999.999.999,99" for 2).
AMB_WIDGETS_EXPORT QString largestAmountText(int decimals);

// Makes an amount box at least wide enough to show the largest amount
// whole, with no decimals or with two, in its own font.
AMB_WIDGETS_EXPORT void fitAmountBox(QLineEdit *box);

// Keeps every column of `grid` at least as wide as its title, whenever the
// model gives it columns or titles.
AMB_WIDGETS_EXPORT void keepTitlesVisible(QTableView *grid);

// Widens the columns of a grid kept by keepTitlesVisible for the rows
// `first` to `last` alone, as far as its fitting to what the rows hold would
// widen them for these rows: a row added to a long grid is measured, the
// rows already shown are not measured again.
AMB_WIDGETS_EXPORT void widenColumnsForRows(QTableView *grid, int first, int last);

} // namespace amb
