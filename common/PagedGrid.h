#pragma once

#include "AmbrivoCommon.h"

class QAbstractItemView;

namespace amb {

class PagedRecordModel;

// Lets a grid over a paged list scroll up past the rows the list holds:
// when the user scrolls to the top of rows that do not start the list (after
// "Ultimo"), the page before them is read and the rows in sight stay where
// they were, as the grid reads the next page at the bottom by itself. The Up
// arrow and Page Up on the first row held read it too.
AMB_COMMON_EXPORT void scrollPagesBefore(QAbstractItemView &grid, PagedRecordModel &model);

// Lets Ctrl+End and Ctrl+Home in a grid over a paged list go to the list's
// last or first row, not the last or first of the rows it holds: the list's
// last (first) page is read in place of the rows held, unless they end
// (start) the list already, and its last (first) row becomes current, in
// sight. A failure is told through the model's readFailed.
AMB_COMMON_EXPORT void keysReachTheListsEnds(QAbstractItemView &grid, PagedRecordModel &model);

} // namespace amb
