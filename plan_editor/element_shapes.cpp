#include "element_shapes.h"

#include <algorithm>
#include <cmath>

namespace stellpult {
namespace {

QLineF ToLine(const TwipLine& l) { return {l.x1, l.y1, l.x2, l.y2}; }
QRectF ToRect(const TwipRect& r) { return {r.left, r.top, r.width, r.height}; }

double DistanceToLine(const QLineF& line, QPointF p) {
    const QPointF d = line.p2() - line.p1();
    const double length2 = d.x() * d.x() + d.y() * d.y();
    double t = 0;
    if (length2 > 0) t = std::clamp(QPointF::dotProduct(p - line.p1(), d) / length2, 0.0, 1.0);
    const QPointF nearest = line.p1() + t * d;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

QRectF CommandButton(std::optional<TwipPoint> place, TwipPoint design) {
    const TwipPoint at = place.value_or(design);
    return {static_cast<double>(at.x), static_cast<double>(at.y), kCommandButtonWidth, kCommandButtonHeight};
}

}  // namespace

QRectF ElementShape::Bounds() const {
    QRectF bounds;
    for (const QRectF& box : boxes) bounds = bounds.united(box);
    for (const QLineF& line : lines) bounds = bounds.united(QRectF(line.p1(), line.p2()).normalized());
    return bounds;
}

std::vector<ElementShape> ElementShapes(const Layout& layout, const PlanGeometry& plan) {
    std::vector<ElementShape> shapes;
    for (std::size_t i = 0; i < plan.tracks.size(); ++i) {
        shapes.push_back({{ElementKind::Track, static_cast<int>(i)}, {}, {ToLine(plan.tracks[i])}});
    }
    for (std::size_t i = 0; i < plan.sections.size(); ++i) {
        shapes.push_back({{ElementKind::Section, static_cast<int>(i)},
                          {ToRect(plan.sectionButtons[i])},
                          {ToLine(plan.sections[i])}});
    }
    for (std::size_t i = 0; i < plan.legs1.size(); ++i) {
        shapes.push_back({{ElementKind::Turnout, static_cast<int>(i)},
                          {ToRect(plan.turnoutButtons[i])},
                          {ToLine(plan.legs1[i]), ToLine(plan.legs2[i])}});
    }
    for (std::size_t i = 0; i < plan.throttleFrames.size(); ++i) {
        const TwipPoint at = plan.throttleFrames[i];
        shapes.push_back({{ElementKind::Throttle, static_cast<int>(i)},
                          {QRectF(at.x, at.y, kThrottleFrameWidth, kThrottleFrameHeight)},
                          {}});
    }
    shapes.push_back({{ElementKind::AllOffButton, 0}, {CommandButton(layout.allOffButton, kDesignAllOffButton)}, {}});
    shapes.push_back({{ElementKind::ResetButton, 0}, {CommandButton(layout.resetButton, kDesignResetButton)}, {}});
    for (std::size_t i = 0; i < plan.routeButtons.size(); ++i) {
        shapes.push_back({{ElementKind::Route, static_cast<int>(i)}, {ToRect(plan.routeButtons[i])}, {}});
    }
    return shapes;
}

std::optional<ElementRef> ElementAt(const std::vector<ElementShape>& shapes, QPointF point, double reach) {
    // Painted last, on top: buttons of later elements cover earlier ones.
    for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape) {
        for (const QRectF& box : shape->boxes) {
            if (box.contains(point)) return shape->element;
        }
    }
    std::optional<ElementRef> nearest;
    double best = reach;
    for (const ElementShape& shape : shapes) {
        for (const QLineF& line : shape.lines) {
            const double distance = DistanceToLine(line, point);
            if (distance <= best) {
                best = distance;
                nearest = shape.element;
            }
        }
    }
    return nearest;
}

std::vector<ElementRef> ElementsIn(const std::vector<ElementShape>& shapes, const QRectF& area) {
    std::vector<ElementRef> inside;
    for (const ElementShape& shape : shapes) {
        const QRectF bounds = shape.Bounds();
        // A straight line has a box of no width: grow it to touch.
        if (area.intersects(bounds.adjusted(-1, -1, 1, 1))) inside.push_back(shape.element);
    }
    return inside;
}

namespace {

// The order ElementShapes lists the kinds in.
int Rank(ElementKind kind) {
    switch (kind) {
        case ElementKind::Track:
            return 0;
        case ElementKind::Section:
            return 1;
        case ElementKind::Turnout:
            return 2;
        case ElementKind::Throttle:
            return 3;
        case ElementKind::AllOffButton:
            return 4;
        case ElementKind::ResetButton:
            return 5;
        case ElementKind::Route:
            return 6;
        default:
            return 7;
    }
}

}  // namespace

const ElementShape* ShapeOf(const std::vector<ElementShape>& shapes, ElementRef element) {
    // Sorted by kind, then index: a search, not a walk, for outlining hundreds.
    const auto found = std::lower_bound(shapes.begin(), shapes.end(), element, [](const ElementShape& s, ElementRef e) {
        return std::pair(Rank(s.element.kind), s.element.index) < std::pair(Rank(e.kind), e.index);
    });
    return found != shapes.end() && found->element == element ? &*found : nullptr;
}

}  // namespace stellpult
