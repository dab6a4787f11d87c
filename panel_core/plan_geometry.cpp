#include "plan_geometry.h"

namespace stellpult {

PlanGeometry ComputePlanGeometry(const Layout& layout) {
    const double s = layout.Scale;
    PlanGeometry plan;
    plan.windowWidth = layout.Scale * layout.GridWidth;
    plan.windowHeight = layout.Scale * (layout.GridHeight + 1);
    plan.endeLeft = plan.windowWidth - kEndeWidth;

    const auto line = [s](int x1, int y1, int x2, int y2) { return TwipLine{s * x1, s * y1, s * x2, s * y2}; };
    for (std::size_t i = 0; i < layout.TrackCount; ++i) {
        const LayoutRecord& r = layout.Tracks[i];
        plan.tracks.push_back(line(r.X1, r.Y1, r.X2, r.Y2));
    }
    for (std::size_t i = 0; i < layout.SectionCount; ++i) {
        const LayoutRecord& r = layout.Sections[i];
        const TwipLine l = line(r.X1, r.Y1, r.X2, r.Y2);
        plan.sections.push_back(l);
        plan.sectionButtons.push_back({(l.x1 + l.x2 - kElementButtonSize) / 2, (l.y1 + l.y2 - kElementButtonSize) / 2,
                                       kElementButtonSize, kElementButtonSize});
    }
    for (std::size_t i = 0; i < layout.TurnoutCount; ++i) {
        const LayoutRecord& r = layout.Turnouts[i];
        plan.legs1.push_back(line(r.X1, r.Y1, r.X2, r.Y2));
        plan.legs2.push_back(line(r.X1, r.Y1, r.X3, r.Y3));
        plan.turnoutButtons.push_back({s * r.X1 - kElementButtonSize / 2.0, s * r.Y1 - kElementButtonSize / 2.0,
                                       kElementButtonSize, kElementButtonSize});
    }
    for (std::size_t t = 0; t < layout.ThrottleCount; ++t) {
        const LayoutRecord& r = layout.Throttles[t];
        plan.throttleFrames.push_back({layout.Scale * r.X1, layout.Scale * r.Y1});
    }
    return plan;
}

}  // namespace stellpult
