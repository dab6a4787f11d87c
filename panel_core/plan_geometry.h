// Where the window and every element of the track plan stand, in twips.
#pragma once

#include <vector>

#include "layout_records.h"

namespace stellpult {

inline constexpr int kElementButtonSize = 375;  // turnout and section buttons, square
inline constexpr int kEndeWidth = 1095;
inline constexpr int kEndeHeight = 295;
inline constexpr int kDesignEndeLeft = 10560;     // until a load puts it at the right edge
inline constexpr int kCommandButtonWidth = 2415;  // "Alles aus", "Weichen nochmal stellen"
inline constexpr int kCommandButtonHeight = 615;
inline constexpr int kRouteButtonWidth = 1095;  // the key and "gestellt"
inline constexpr int kThrottleFrameWidth = 1455;
inline constexpr int kThrottleFrameHeight = 1695;
inline constexpr int kDesignTabsWidth = 11055;  // the tab control and the plan, until a load sizes them
inline constexpr int kDesignTabsHeight = 7815;
inline constexpr int kDesignWindowWidth = 11610;  // inner area before any load
inline constexpr int kDesignWindowHeight = 7845;

struct TwipLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const TwipLine&) const = default;
};

struct TwipRect {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect&) const = default;
};

struct PlanGeometry {
    int windowWidth = 0;   // S × GridWidth
    int windowHeight = 0;  // S × (GridHeight + 1)
    int endeLeft = 0;      // "Ende" at the right edge
    std::vector<TwipLine> tracks;
    std::vector<TwipLine> sections;         // the section lines
    std::vector<TwipRect> sectionButtons;   // centred on the section line
    std::vector<TwipLine> legs1;            // the lines to leg 1
    std::vector<TwipLine> legs2;            // the lines to leg 2
    std::vector<TwipRect> turnoutButtons;   // centred on the common point
    std::vector<TwipPoint> throttleFrames;  // top left
    std::vector<TwipRect> routeButtons;     // every route's, usable or not; top left at its place
};

// Coordinates are multiplied by the scale as whole numbers; no product is cut
// to 16 bits, so a large plan only reaches beyond the window.
PlanGeometry ComputePlanGeometry(const Layout& layout);

}  // namespace stellpult
