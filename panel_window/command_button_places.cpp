#include "command_button_places.h"

#include <algorithm>
#include <array>
#include <limits>

namespace stellpult {
namespace {

// The place nearest to `wanted` where a `button` lies within `room`; the
// room's top left corner when the button is larger than the room.
QPoint Within(QRect room, QSize button, QPoint wanted) {
    const int lastX = std::max(room.left(), room.left() + room.width() - button.width());
    const int lastY = std::max(room.top(), room.top() + room.height() - button.height());
    return {std::clamp(wanted.x(), room.left(), lastX), std::clamp(wanted.y(), room.top(), lastY)};
}

}  // namespace

CommandButtonPlaces PlaceCommandButtons(QRect room, QSize button, QPoint allOffWanted, QPoint resetWanted) {
    const QPoint allOff = Within(room, button, allOffWanted);
    const QPoint reset = Within(room, button, resetWanted);
    const QRect allOffRect(allOff, button);
    if (!allOffRect.intersects(QRect(reset, button))) return {allOff, reset};

    // Beside "Alles aus", keeping one pixel between the two.
    const int w = button.width() + 1;
    const int h = button.height() + 1;
    const std::array<QPoint, 4> beside = {allOff + QPoint(w, 0), allOff - QPoint(w, 0), allOff + QPoint(0, h),
                                          allOff - QPoint(0, h)};
    QPoint best = reset;
    int bestDistance = std::numeric_limits<int>::max();
    for (const QPoint& candidate : beside) {
        if (!room.contains(QRect(candidate, button))) continue;
        const int distance = (candidate - resetWanted).manhattanLength();
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return {allOff, best};
}

}  // namespace stellpult
