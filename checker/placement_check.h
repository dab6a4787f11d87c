// Elements outside the window, buttons and frames that cover one another,
// and a window too large for a common screen.
#pragma once

#include <vector>

#include "finding.h"
#include "layout_records.h"
#include "layout_source.h"
#include "plan_geometry.h"

namespace stellpult {

inline constexpr int kTabStripHeight = 240;          // the design's tab strip, above the plan's page
inline constexpr int kScreenWidthTwips = 1920 * 15;  // a common screen at 15 twips a pixel
inline constexpr int kScreenHeightTwips = 1080 * 15;

// The "Gleisplan" page that holds the plan: the window's width, its height
// less the tab strip and the page's margins.
struct PageArea {
    double width = 0;
    double height = 0;
};
PageArea PlanPageArea(const PlanGeometry& plan);

std::vector<Finding> CheckPlacement(const Layout& layout, const LayoutSource& source);

}  // namespace stellpult
