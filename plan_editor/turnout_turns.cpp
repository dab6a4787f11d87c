#include "turnout_turns.h"

#include <cmath>
#include <cstdlib>

namespace stellpult {
namespace {

struct Offset {
    int x = 0;
    int y = 0;
};

Offset From(GridPoint tip, GridPoint end) { return {end.x - tip.x, end.y - tip.y}; }

// One eighth clockwise (y grows downwards) along the square ring of radius r.
Offset TurnEighth(Offset v) {
    const int r = std::max(std::abs(v.x), std::abs(v.y));
    for (int step = 0; step < r; ++step) {
        if (v.y == -r && v.x < r) {
            ++v.x;
        } else if (v.x == r && v.y < r) {
            ++v.y;
        } else if (v.y == r && v.x > -r) {
            --v.x;
        } else {
            --v.y;
        }
    }
    return v;
}

// `v` reflected across the line along `axis`, to the nearest grid point.
Offset Reflect(Offset v, Offset axis) {
    const double length2 = double(axis.x) * axis.x + double(axis.y) * axis.y;
    if (length2 == 0) return v;
    const double f = 2.0 * (double(v.x) * axis.x + double(v.y) * axis.y) / length2;
    return {static_cast<int>(std::lround(f * axis.x - v.x)), static_cast<int>(std::lround(f * axis.y - v.y))};
}

PointPlace At(int turnout, int point, GridPoint tip, Offset v) {
    return {{{ElementKind::Turnout, turnout}, point}, tip.x + v.x, tip.y + v.y};
}

}  // namespace

std::vector<PointPlace> TurnedTurnout(const Layout& layout, int turnout) {
    const TurnoutRecord& t = layout.turnouts()[static_cast<std::size_t>(turnout)];
    return {At(turnout, 1, t.tip, TurnEighth(From(t.tip, t.leg1End))),
            At(turnout, 2, t.tip, TurnEighth(From(t.tip, t.leg2End)))};
}

std::vector<PointPlace> MirroredTurnout(const Layout& layout, int turnout) {
    const TurnoutRecord& t = layout.turnouts()[static_cast<std::size_t>(turnout)];
    return {At(turnout, 2, t.tip, Reflect(From(t.tip, t.leg2End), From(t.tip, t.leg1End)))};
}

}  // namespace stellpult
