#include "plan_painter.h"

#include <QPainter>

#include "line_widths.h"
#include "twips.h"

namespace stellpult {
namespace {

QPointF At(double x, double y) { return {x / kTwipsPerPixel, y / kTwipsPerPixel}; }

}  // namespace

QRect LineBounds(const TwipLine& l, int width) {
    const QRect box = QRectF(At(l.x1, l.y1), At(l.x2, l.y2)).normalized().toAlignedRect();
    return box.adjusted(-width, -width, width, width);
}

void PaintPlan(QPainter& painter, const PlanGeometry& plan, const PanelState& state, const QRect& dirty) {
    const auto draw = [&](const TwipLine& l, Rgb colour, int width) {
        // Most repaints cover one element; lines elsewhere are passed over.
        if (!LineBounds(l, width).intersects(dirty)) return;
        painter.setPen(QPen(ToQColor(colour), width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(At(l.x1, l.y1), At(l.x2, l.y2));
    };
    for (std::size_t i = 0; i < plan.tracks.size(); ++i) draw(plan.tracks[i], state.trackColours[i], kActiveWidth);
    for (std::size_t i = 0; i < plan.sections.size(); ++i) {
        draw(plan.sections[i], state.SectionColour(static_cast<int>(i)), kActiveWidth);
    }
    // Inactive legs first, so that an active leg is never hidden under one.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < plan.legs1.size(); ++i) {
            const int t = static_cast<int>(i);
            const TurnoutLeg active = state.turnouts[i].leg;
            const TurnoutLeg leg = pass == 0 ? OtherLeg(active) : active;
            draw(leg == TurnoutLeg::Leg1 ? plan.legs1[i] : plan.legs2[i], state.LegColour(t, leg),
                 LegWidth(state, t, leg));
        }
    }
}

}  // namespace stellpult
