#include "plan_geometry.h"

namespace stellpult {

PlanGeometry ComputePlanGeometry(const Layout& layout) {
    const double s = layout.scale;
    PlanGeometry plan;
    plan.windowWidth = layout.scale * layout.gridWidth;
    plan.windowHeight = layout.scale * (layout.gridHeight + 1);
    plan.endeLeft = plan.windowWidth - kEndeWidth;

    const auto line = [s](GridPoint a, GridPoint b) { return TwipLine{s * a.x, s * a.y, s * b.x, s * b.y}; };
    for (const TrackRecord& r : layout.tracks()) {
        plan.tracks.push_back(line(r.from, r.to));
    }
    for (const SectionRecord& r : layout.sections()) {
        const TwipLine l = line(r.from, r.to);
        plan.sections.push_back(l);
        plan.sectionButtons.push_back({(l.x1 + l.x2 - kElementButtonSize) / 2, (l.y1 + l.y2 - kElementButtonSize) / 2,
                                       kElementButtonSize, kElementButtonSize});
    }
    for (const TurnoutRecord& r : layout.turnouts()) {
        plan.legs1.push_back(line(r.tip, r.leg1End));
        plan.legs2.push_back(line(r.tip, r.leg2End));
        plan.turnoutButtons.push_back({s * r.tip.x - kElementButtonSize / 2.0, s * r.tip.y - kElementButtonSize / 2.0,
                                       kElementButtonSize, kElementButtonSize});
    }
    for (const ThrottleRecord& r : layout.throttles()) {
        plan.throttleFrames.push_back({layout.scale * r.frame.x, layout.scale * r.frame.y});
    }
    for (const RouteRecord& r : layout.routes()) {
        plan.routeButtons.push_back({s * r.place.x, s * r.place.y, kRouteButtonWidth, kElementButtonSize});
    }
    return plan;
}

}  // namespace stellpult
