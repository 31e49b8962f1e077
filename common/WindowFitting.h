#pragma once

#include "AmbrivoCommon.h"

#include <QSize>

class QLineEdit;
class QString;
class QTableView;
class QWidget;

namespace amb {

// The size at which `window` shows all it holds: every tool button of its
// toolbars (none left in an overflow menu), every page of its tab widgets,
// every column of its grids (not of a grid it hides), and its whole title
// (titleWidth). Never smaller than the window's own size hint.
AMB_COMMON_EXPORT QSize fittedSize(QWidget *window);

// The width a window needs for the window manager to show its whole title:
// the title in the application's font (bold, as title bars mostly draw it)
// plus room for the title bar's icon and buttons.
AMB_COMMON_EXPORT int titleWidth(const QWidget *window);

// Makes every top-level window of the application, the first time it is
// shown, at least as large as fittedSize() (within the screen it opens on),
// and keeps it on that screen. Windows shown maximised, and windows that
// size themselves larger, are left as they are.
AMB_COMMON_EXPORT void installWindowFitting();

// The widest amount a box of amounts may have to show: the 15 significant
// digits amounts keep, negative, with `decimals` decimals and digit grouping
// ("-9.999.999.999.999,99" for 2).
AMB_COMMON_EXPORT QString largestAmountText(int decimals);

// Makes an amount box at least wide enough to show the largest amount
// whole, with no decimals or with two, in its own font.
AMB_COMMON_EXPORT void fitAmountBox(QLineEdit *box);

// Keeps every column of `grid` at least as wide as its title, whenever the
// model gives it columns or titles.
AMB_COMMON_EXPORT void keepTitlesVisible(QTableView *grid);

} // namespace amb
