#pragma once

#include "AmbrivoCommon.h"

#include <QSize>

class QTableView;
class QWidget;

namespace amb {

// The size at which `window` shows all it holds: every tool button of its
// toolbars (none left in an overflow menu), every page of its tab widgets,
// every column of its grids (not of a grid it hides). Never smaller than the
// window's own size hint.
AMB_COMMON_EXPORT QSize fittedSize(QWidget *window);

// Makes every top-level window of the application, the first time it is
// shown, at least as large as fittedSize() (within the screen it opens on),
// and keeps it on that screen. Windows shown maximised, and windows that
// size themselves larger, are left as they are.
AMB_COMMON_EXPORT void installWindowFitting();

// Keeps every column of `grid` at least as wide as its title, whenever the
// model gives it columns or titles.
AMB_COMMON_EXPORT void keepTitlesVisible(QTableView *grid);

} // namespace amb
