// What the editor says and does about a route's parts: its caption, the
// parts as a list, and the part a click on a turnout or section steps to.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "layout_document.h"

namespace stellpult {

QString RouteCaption(const Layout& layout, int route);  // "Fahrstraße 1 „Einfahrt“"
QString RoutePartsText(const Layout& layout, int route);
// A section's, turnout's or route's key.
char32_t KeyOf(const Layout& layout, ElementRef element);

// The route's parts after a click on `element` with the route tool: a
// turnout steps from not part of the route to leg 1, leg 2 and out again, a
// section to throttle 0, throttle 1, off and out again. nullopt for any
// other element.
std::optional<std::vector<RoutePart>> PartsAfterClick(const RouteRecord& route, ElementRef element);

// The route's part for the element, if it has one.
std::optional<RoutePart> PartOf(const RouteRecord& route, ElementRef element);

}  // namespace stellpult
