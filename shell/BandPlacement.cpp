/*
 * Computes the screen strip that covers a window's title bar and menu bar, and tests whether a
 * floating band's frame stays clear of it. An empty strip lets a band float anywhere.
 */
#include "BandPlacement.h"

#include <algorithm>

namespace amb {

QRect titleAndMenuStrip(const QRect &frame, const QRect &client, const QRect &menuBar, int titleBarHeight)
{
    const bool framed = frame.top() < client.top();
    const int top = framed ? frame.top() : client.top() - std::max(0, titleBarHeight);
    const int bottom = menuBar.isValid() ? std::max(menuBar.bottom(), client.top() - 1) : client.top() - 1;
    const QRect across = frame.united(client);
    // An inverted range gives an empty rectangle.
    if (bottom < top)
        return {};
    return QRect(QPoint(across.left(), top), QPoint(across.right(), bottom));
}

bool mayFloatAt(const QRect &band, const QRect &strip)
{
    return !strip.isValid() || !band.intersects(strip);
}

} // namespace amb
