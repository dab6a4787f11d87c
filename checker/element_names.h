// How the checker names elements and their bits for people. Turnouts,
// sections and tracks count from 1, as the section number of a gleis line
// does; the two throttles are 0 and 1, as the panel's keys and colours know
// them. --json keeps indices from 0. An element whose line has a comment is
// named by it as well: "Weiche 3 „Einfahrt West“".
#pragma once

#include <string>

#include "layout_records.h"
#include "output_map.h"

namespace stellpult {

std::string ElementLabel(DriverKind kind, int index);                       // "Weiche 1", "Fahrregler 0"
std::string ElementName(const Layout& layout, DriverKind kind, int index);  // "Weiche 1 „Einfahrt“", "Fahrregler 0"
std::string TrackName(const Layout& layout, int index);                     // "Gleis 4"
std::string ElementOwnName(const Layout& layout, DriverKind kind, int index);  // the comment alone; empty if none
std::string RoleText(DriverRole role);  // "Spule Zweig 1", "an Fahrregler 0", "Tempo-Bit 3 (Wert 4)"
std::string DriverText(const Layout& layout, const OutputDriver& driver);  // "Weiche 1: Spule Zweig 1"

}  // namespace stellpult
