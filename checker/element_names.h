// How the checker names elements and their bits for people. Every element
// counts from 1, as the section number of a gleis line does; --json keeps
// indices from 0.
#pragma once

#include <string>

#include "output_map.h"

namespace stellpult {

std::string ElementName(DriverKind kind, int index);  // "Weiche 1", "Abschnitt 3", "Fahrregler 2"
std::string RoleText(DriverRole role);                // "Spule Zweig 1", "an Fahrregler 1", "Tempo-Bit 3 (Wert 4)"
std::string DriverText(const OutputDriver& driver);   // "Weiche 1: Spule Zweig 1"

}  // namespace stellpult
