// Where "Alles aus" and "Weichen nochmal stellen" stand on the plan page.
// The layout asks for places; the window keeps both buttons inside what the
// user sees, clear of the scroll bars, and never lets the second cover the
// first: whatever the layout says, "Alles aus" can be seen and pressed.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace stellpult {

struct CommandButtonPlaces {
    QPoint allOff;  // "Alles aus"
    QPoint reset;   // "Weichen nochmal stellen"
};

// `room`: the part of the page the user sees without scrolling, less the
// scroll bars. `button`: the size of each button. `allOffWanted` and
// `resetWanted`: the places the layout asks for.
// "Alles aus" takes the place nearest to the one asked for that lies in the
// room. The other button does the same, and if it would then overlap "Alles
// aus" it moves beside it (right, left, below or above, whichever is nearest
// to where it was asked for and still in the room). Only where the room is
// too small for both side by side does it stay where it overlaps, and the
// window keeps "Alles aus" above it.
CommandButtonPlaces PlaceCommandButtons(QRect room, QSize button, QPoint allOffWanted, QPoint resetWanted);

}  // namespace stellpult
