#include "window_placement.h"

#include <algorithm>
#include <vector>

namespace stellpult {
namespace {

enum class Side { Right, Left, Below, Anywhere };

// Rooms are tried in the order of their kind, each first without a scroll bar.
enum class Clear { OfOther, OfKeepClear, Nothing };

struct Room {
    Side side;
    QRect area;  // for the window's frame
    Clear clear;
};

// The inner size and columns in `area`: the fewest columns whose content fits
// its height; with `scrolling`, else the most that fit its width, as tall as the area.
std::optional<Placement> FitIn(const PlacementRequest& request, const QRect& area, bool scrolling) {
    const int width = area.width() - request.frame.left() - request.frame.right();
    const int height = area.height() - request.frame.top() - request.frame.bottom();
    std::optional<Placement> widest;
    for (int columns = 1; columns <= request.maxColumns; ++columns) {
        const QSize content = request.contentFor(columns);
        if (content.width() + (scrolling ? request.scrollBarWidth : 0) > width) break;
        if (content.height() <= height) return Placement{{}, content, columns, false};
        widest = Placement{{}, QSize(content.width() + request.scrollBarWidth, height), columns, true};
    }
    if (!scrolling || height < request.smallestScrollingHeight) return std::nullopt;
    return widest;
}

}  // namespace

std::optional<Placement> PlaceWindow(const PlacementRequest& request) {
    const QRect& screen = request.screen;
    std::vector<Room> rooms;
    if (request.other) {
        const QRect& other = *request.other;
        rooms.push_back({Side::Right,
                         QRect(QPoint(other.right() + 1 + request.gap, screen.top()), screen.bottomRight()),
                         Clear::OfOther});
        rooms.push_back({Side::Left, QRect(screen.topLeft(), QPoint(other.left() - 1 - request.gap, screen.bottom())),
                         Clear::OfOther});
        rooms.push_back({Side::Below,
                         QRect(QPoint(screen.left(), other.bottom() + 1 + request.gap), screen.bottomRight()),
                         Clear::OfOther});
    }
    if (!request.keepClear.empty()) {
        QRect kept;
        for (const QRect& part : request.keepClear) kept |= part;
        const int gap = request.gap;
        for (const QRect& area : {QRect(QPoint(kept.right() + 1 + gap, screen.top()), screen.bottomRight()),
                                  QRect(screen.topLeft(), QPoint(kept.left() - 1 - gap, screen.bottom())),
                                  QRect(QPoint(screen.left(), kept.bottom() + 1 + gap), screen.bottomRight()),
                                  QRect(screen.topLeft(), QPoint(screen.right(), kept.top() - 1 - gap))}) {
            rooms.push_back({Side::Anywhere, area.intersected(screen), Clear::OfKeepClear});
        }
    }
    rooms.push_back({Side::Anywhere, screen, Clear::Nothing});

    // Clear of the other window comes first, even with a scroll bar.
    for (const Clear clear : {Clear::OfOther, Clear::OfKeepClear, Clear::Nothing}) {
        for (const bool scrolling : {false, true}) {
            for (const Room& room : rooms) {
                if (room.clear != clear || !room.area.isValid()) continue;
                std::optional<Placement> placement = FitIn(request, room.area, scrolling);
                if (!placement) continue;
                const QSize frame = placement->inner.grownBy(request.frame);
                const QRect& area = room.area;
                const int top = request.other
                                    ? std::clamp(request.other->top(), area.top(), area.bottom() + 1 - frame.height())
                                    : area.top();
                switch (room.side) {
                    case Side::Right:
                        placement->framePosition = {area.left(), top};
                        break;
                    case Side::Left:
                        placement->framePosition = {area.right() + 1 - frame.width(), top};
                        break;
                    case Side::Below:
                        placement->framePosition = {
                            std::clamp(request.other->left(), area.left(), area.right() + 1 - frame.width()),
                            area.top()};
                        break;
                    case Side::Anywhere:
                        placement->framePosition = {area.right() + 1 - frame.width(),
                                                    area.bottom() + 1 - frame.height()};
                        break;
                }
                return placement;
            }
        }
    }
    return std::nullopt;
}

}  // namespace stellpult
