#pragma once

#include "AmbrivoWidgets.h"

class QAbstractItemView;

namespace amb {

class PagedRecordModel;

// Lets a grid over a paged list scroll up past the rows the list holds:
// when the user scrolls to the top of rows that do not start the list (after
// "Ultimo"), the page before them is read and the rows in sight stay where
// they were, as the grid reads the next page at the bottom by itself. The Up
// arrow and Page Up on the first row held read it too.
AMB_WIDGETS_EXPORT void scrollPagesBefore(QAbstractItemView &grid, PagedRecordModel &model);

} // namespace amb
