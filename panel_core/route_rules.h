// What makes a route usable: parts that name elements the file has, each
// element once, and feeds whose bits are wired. The panel leaves an unusable
// route off the plan; the reader and the checker say why.
#pragma once

#include <string>
#include <vector>

#include "layout_records.h"

namespace stellpult {

struct RouteProblem {
    int part = -1;  // the part's place in the route, from 0; -1 for the route as a whole
    std::string reason;  // German, naming the part as written
};

// Every problem of `route` in `layout`, in the order of its parts.
std::vector<RouteProblem> RouteProblems(const RouteRecord& route, const Layout& layout);
bool RouteUsable(const RouteRecord& route, const Layout& layout);

// Turnouts and sections that both routes set.
bool RoutesShareAnElement(const RouteRecord& a, const RouteRecord& b);

}  // namespace stellpult
