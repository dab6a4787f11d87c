// The track plan as painted lines: from its geometry and the panel's state,
// for every face that shows the plan (the window, a plan editor).
#pragma once

#include <QRect>

#include "panel_state.h"
#include "plan_geometry.h"

class QPainter;

namespace stellpult {

// Paints every track, section and turnout leg of `plan` in the colours and
// widths `state` gives them now; lines clear of `dirty` are passed over.
void PaintPlan(QPainter& painter, const PlanGeometry& plan, const PanelState& state, const QRect& dirty);
// The pixels a line `width` pixels wide covers: what to repaint when its look changes.
QRect LineBounds(const TwipLine& line, int width);

}  // namespace stellpult
