#include "route_marks.h"

#include <QPen>

#include "colours.h"
#include "twips.h"
#include "view_colours.h"

namespace stellpult {
namespace {

const QColor kRouteMark(255, 140, 0, 150);  // orange, the plan shows through
const QColor kOffMark(120, 120, 120, 150);

}  // namespace

void PaintRouteParts(QPainter& painter, const PlanGeometry& plan, const RouteRecord& route, double zoom) {
    const double f = zoom / kTwipsPerPixel;
    const auto at = [f](double x, double y) { return QPointF(x * f, y * f); };
    const auto line = [&](const TwipLine& l, const QColor& colour) {
        painter.setPen(QPen(colour, 14 * zoom, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(at(l.x1, l.y1), at(l.x2, l.y2));
    };
    const auto ring = [&](const TwipRect& r, const QColor& colour) {
        painter.setPen(QPen(colour, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(at(r.left, r.top), at(r.left + r.width, r.top + r.height)).adjusted(-4, -4, 4, 4));
    };
    for (const RoutePart& part : route.parts) {
        const std::size_t i = part.Index();
        if (part.kind == RoutePartKind::Turnout) {
            if (i >= plan.legs1.size()) continue;
            line(part.leg == TurnoutLeg::Leg1 ? plan.legs1[i] : plan.legs2[i], kRouteMark);
            ring(plan.turnoutButtons[i], kRouteMark);
        } else {
            if (i >= plan.sections.size()) continue;
            const QColor colour = part.feed == SectionFeed::Off
                                      ? kOffMark
                                      : ToQColor(kThrottleColour[part.feed == SectionFeed::Throttle0 ? 0 : 1]);
            line(plan.sections[i], QColor(colour.red(), colour.green(), colour.blue(), 150));
            ring(plan.sectionButtons[i], kRouteMark);
        }
    }
}

}  // namespace stellpult
