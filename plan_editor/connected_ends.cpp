#include "connected_ends.h"

#include <algorithm>
#include <cmath>

namespace stellpult {
namespace {

bool Leads(ElementKind kind) { return kind == ElementKind::Turnout || kind == ElementKind::Section; }

GridPoint GridOf(TwipPoint at, int scale) {
    const auto grid = [scale](int twips) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(double(twips) / scale)), 0, 255));
    };
    return {grid(at.x), grid(at.y)};
}

// Every track end at `point`, but those of the tracks in `except`.
void TrackEndsAt(const Layout& layout, GridPoint point, std::span<const ElementRef> except,
                 std::vector<ElementPoint>& out) {
    const auto tracks = layout.tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const ElementRef track{ElementKind::Track, static_cast<int>(i)};
        if (std::find(except.begin(), except.end(), track) != except.end()) continue;
        if (tracks[i].from == point) out.push_back({track, 0});
        if (tracks[i].to == point) out.push_back({track, 1});
    }
}

}  // namespace

std::vector<GridPoint> PointsOf(const Layout& layout, ElementRef e) {
    const auto i = static_cast<std::size_t>(e.index);
    switch (e.kind) {
        case ElementKind::Track:
            if (i < layout.tracks().size()) return {layout.tracks()[i].from, layout.tracks()[i].to};
            break;
        case ElementKind::Section:
            if (i < layout.sections().size()) return {layout.sections()[i].from, layout.sections()[i].to};
            break;
        case ElementKind::Turnout:
            if (i < layout.turnouts().size()) {
                const TurnoutRecord& t = layout.turnouts()[i];
                return {t.tip, t.leg1End, t.leg2End};
            }
            break;
        case ElementKind::Throttle:
            if (i < layout.throttles().size()) return {layout.throttles()[i].frame};
            break;
        case ElementKind::AllOffButton:
            return {GridOf(layout.allOffButton.value_or(kDesignAllOffButton), layout.scale)};
        case ElementKind::ResetButton:
            return {GridOf(layout.resetButton.value_or(kDesignResetButton), layout.scale)};
        case ElementKind::Route:
            if (i < layout.routes().size()) return {layout.routes()[i].place};
            break;
        default:
            break;
    }
    return {};
}

std::vector<ElementPoint> EndsMeeting(const Layout& layout, std::span<const ElementRef> moving) {
    std::vector<ElementPoint> ends;
    for (const ElementRef& element : moving) {
        if (!Leads(element.kind)) continue;
        for (GridPoint point : PointsOf(layout, element)) TrackEndsAt(layout, point, moving, ends);
    }
    return ends;
}

std::vector<PointPlace> WithFollowingEnds(const Layout& layout, std::vector<PointPlace> places) {
    const std::size_t own = places.size();
    for (std::size_t k = 0; k < own; ++k) {
        const PointPlace place = places[k];
        if (!Leads(place.point.element.kind)) continue;
        const std::vector<GridPoint> points = PointsOf(layout, place.point.element);
        const auto p = static_cast<std::size_t>(place.point.point);
        if (p >= points.size()) continue;
        std::vector<ElementPoint> ends;
        TrackEndsAt(layout, points[p], {}, ends);
        for (const ElementPoint& end : ends) places.push_back({end, place.x, place.y});
    }
    return places;
}

}  // namespace stellpult
