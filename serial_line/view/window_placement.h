// Where a helper window goes beside another: fully on the screen, clear of
// the other window when there is room, as large as its content but never
// beyond the screen. Only geometry, so that any screen can be tried.
#pragma once

#include <QMargins>
#include <QRect>
#include <functional>
#include <optional>
#include <vector>

namespace stellpult {

struct PlacementRequest {
    QRect screen;                // the screen's available area
    std::optional<QRect> other;  // the other window's frame, if there is one
    // Parts of the screen the window never covers while it can stand
    // elsewhere, even over the other window: its command buttons.
    std::vector<QRect> keepClear;
    QMargins frame;  // the window manager's frame around the window
    // The content's size with a number of columns, 1 to maxColumns; wider with more.
    std::function<QSize(int columns)> contentFor;
    int maxColumns = 1;
    int scrollBarWidth = 0;
    int smallestScrollingHeight = 0;  // a window that scrolls is at least this tall inside
    int gap = 8;                      // between the two windows
};

struct Placement {
    QPoint framePosition;  // the frame's top left corner
    QSize inner;           // the window's inner size
    int columns = 1;
    bool scrolls = false;  // the content is taller than the window
};

// Beside the other window (right, then left, level with its top), then below
// it; the fewest columns whose content fits the height, else with a scroll
// bar. Clear of the other window before not scrolling. Else over the other
// window but clear of `keepClear` (right of it, left, below, above), in that
// room's bottom right corner; at worst in the screen's bottom right corner.
// Nothing when not even the screen holds one column.
std::optional<Placement> PlaceWindow(const PlacementRequest& request);

}  // namespace stellpult
