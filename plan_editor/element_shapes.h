// Where each element of the plan stands, for picking it with the mouse and
// outlining it: buttons and frames as boxes, tracks and legs as lines, all
// in twips.
#pragma once

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

#include "layout_document.h"
#include "plan_geometry.h"

namespace stellpult {

struct ElementShape {
    ElementRef element;
    std::vector<QRectF> boxes;  // buttons, frames
    std::vector<QLineF> lines;  // tracks, sections, legs
    QRectF Bounds() const;
};

// Every track, section, turnout, throttle and the two command buttons.
std::vector<ElementShape> ElementShapes(const Layout& layout, const PlanGeometry& plan);

// The element under `point`: a box before a line, the topmost box first;
// a line counts within `reach` twips.
std::optional<ElementRef> ElementAt(const std::vector<ElementShape>& shapes, QPointF point, double reach);
// The elements an area touches.
std::vector<ElementRef> ElementsIn(const std::vector<ElementShape>& shapes, const QRectF& area);

const ElementShape* ShapeOf(const std::vector<ElementShape>& shapes, ElementRef element);

}  // namespace stellpult
