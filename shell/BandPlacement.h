#pragma once

#include <QRect>

namespace amb {

// Where a tool band left floating may come back, on the screen's coordinates.
//
// The strip of the main window that no floating band may cover: its title
// bar and its menu bar, across the window's frame. `frame` is the window with
// its frame, `client` without it, `menuBar` the menu bar. Before the window
// manager has framed the window the two are the same: the title bar is then
// taken to lie `titleBarHeight` above the client area.
QRect titleAndMenuStrip(const QRect &frame, const QRect &client, const QRect &menuBar, int titleBarHeight);

// Whether a floating band whose frame is `band` may be restored there: not
// where it would cover any of `strip` (the window's title and menus would
// lie under it, out of reach of the mouse).
bool mayFloatAt(const QRect &band, const QRect &strip);

} // namespace amb
