// Tracks stay joined to what they meet: when a turnout or a section moves,
// turns or gets a point typed in, the ends of the tracks that met its points
// go along. Only tracks follow; a track moved on its own takes nothing along.
#pragma once

#include <span>
#include <vector>

#include "layout_document.h"

namespace stellpult {

// The element's points in grid units, in its line's order (see ElementPoint);
// a button no line places, at its design place.
std::vector<GridPoint> PointsOf(const Layout& layout, ElementRef element);

// The ends of tracks outside `moving` that meet a point of a turnout or a
// section in `moving`: they move along with it.
std::vector<ElementPoint> EndsMeeting(const Layout& layout, std::span<const ElementRef> moving);

// `places` and, for every turnout's or section's point among them, the
// track ends that meet that point now, put at the same new place.
std::vector<PointPlace> WithFollowingEnds(const Layout& layout, std::vector<PointPlace> places);

}  // namespace stellpult
