// The parts of the selected route on the editor's canvas: each turnout's
// wanted leg and each section in the feed the route gives it, drawn wide and
// translucent over the plan, with the element's button ringed.
#pragma once

#include <QPainter>

#include "layout_records.h"
#include "plan_geometry.h"

namespace stellpult {

void PaintRouteParts(QPainter& painter, const PlanGeometry& plan, const RouteRecord& route, double zoom);

}  // namespace stellpult
