// Elements outside the window, buttons and frames that cover one another,
// and a window too large for a common screen.
#pragma once

#include <vector>

#include "finding.h"
#include "layout_records.h"
#include "layout_source.h"
#include "plan_geometry.h"

namespace stellpult {

// The plan's page is the window less its frame at the right and the tab
// strip and margins at the bottom; one rule for both edges: what reaches
// past the page is cut off, a line on the edge included.
inline constexpr int kTabStripHeight = 240;          // the design's tab strip, above the plan's page
inline constexpr int kPageMargins = 240;             // above and below the page
inline constexpr int kPageFrame = 30;                // the page's frame at the right, two pixels
inline constexpr int kScreenWidthTwips = 1920 * 15;  // a common screen at 15 twips a pixel
inline constexpr int kScreenHeightTwips = 1080 * 15;

// The "Gleisplan" page that holds the plan, in twips.
struct PageArea {
    double width = 0;
    double height = 0;
};
PageArea PlanPageArea(const PlanGeometry& plan);

std::vector<Finding> CheckPlacement(const Layout& layout, const LayoutSource& source);

}  // namespace stellpult
