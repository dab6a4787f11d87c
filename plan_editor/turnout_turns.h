// Turning and mirroring a turnout on the grid. A turn steps each leg's end
// round the tip by an eighth, along the square of grid points at the leg's
// distance, so that straight and diagonal legs stay on the grid; a mirror
// flips leg 2 to the other side of the straight leg 1.
#pragma once

#include <vector>

#include "layout_document.h"

namespace stellpult {

// The new places of the turnout's two leg ends; its tip stays.
std::vector<PointPlace> TurnedTurnout(const Layout& layout, int turnout);
std::vector<PointPlace> MirroredTurnout(const Layout& layout, int turnout);

}  // namespace stellpult
