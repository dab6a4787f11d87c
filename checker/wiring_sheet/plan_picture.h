// The track plan as the wiring sheet prints it: black on white, every
// element with its number and the bits that drive it written beside it.
#pragma once

#include <QRectF>

#include "layout_records.h"

class QPainter;

namespace stellpult {

// True when the plan is wider than high, so that a landscape page suits it.
bool PlanIsWide(const Layout& layout);

// Draws the plan scaled into `area` (device units of the painter, 0.1 mm).
void DrawPlanWithBits(QPainter& painter, const QRectF& area, const Layout& layout);

}  // namespace stellpult
