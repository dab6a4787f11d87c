#include "route_rules.h"

#include <algorithm>

#include "layout_syntax.h"
#include "text_decoding.h"

namespace stellpult {
namespace {

std::string PartName(const RoutePart& part) { return "\u201E" + ToUtf8(RoutePartText(part)) + "\u201C"; }

bool SameElement(const RoutePart& a, const RoutePart& b) { return a.kind == b.kind && a.number == b.number; }

}  // namespace

std::vector<RouteProblem> RouteProblems(const RouteRecord& route, const Layout& layout) {
    std::vector<RouteProblem> problems;
    if (route.parts.empty()) {
        problems.push_back({-1, "die Fahrstra\u00DFe hat keinen Teil (wN=L f\u00FCr Weichen, aN=F f\u00FCr "
                                "Abschnitte); sie fehlt im Gleisplan"});
    }
    for (std::size_t p = 0; p < route.parts.size(); ++p) {
        const RoutePart& part = route.parts[p];
        const int at = static_cast<int>(p);
        const std::string named = "Teil " + PartName(part) + ": ";
        const bool turnout = part.kind == RoutePartKind::Turnout;
        const auto count = static_cast<int>(turnout ? layout.turnouts().size() : layout.sections().size());
        if (part.number < 1 || part.number > count) {
            problems.push_back({at, named + (turnout ? "Weiche " : "Abschnitt ") + std::to_string(part.number) +
                                        " gibt es nicht (" + std::to_string(count) +
                                        (turnout ? " weiche-Zeilen" : " agleis-Zeilen") +
                                        "); die Fahrstra\u00DFe fehlt im Gleisplan"});
            continue;
        }
        const auto earlier = route.parts.begin() + static_cast<std::ptrdiff_t>(p);
        if (std::any_of(route.parts.begin(), earlier, [&](const RoutePart& o) { return SameElement(o, part); })) {
            problems.push_back({at, named + (turnout ? "die Weiche" : "der Abschnitt") +
                                        " steht schon einmal in der Fahrstra\u00DFe; sie fehlt im Gleisplan"});
            continue;
        }
        if (turnout || part.feed == SectionFeed::Off) continue;
        const SectionRecord& section = layout.sections()[part.Index()];
        const bool first = part.feed == SectionFeed::Throttle0;
        if ((first ? section.throttle0Bit : section.throttle1Bit) == 0) {
            problems.push_back({at, named + "Abschnitt " + std::to_string(part.number) + " hat kein Bit f\u00FCr Fahrregler " +
                                        (first ? "0" : "1") + "; die Fahrstra\u00DFe fehlt im Gleisplan"});
        }
    }
    return problems;
}

bool RouteUsable(const RouteRecord& route, const Layout& layout) { return RouteProblems(route, layout).empty(); }

bool RoutesShareAnElement(const RouteRecord& a, const RouteRecord& b) {
    return std::any_of(a.parts.begin(), a.parts.end(), [&](const RoutePart& p) {
        return std::any_of(b.parts.begin(), b.parts.end(), [&](const RoutePart& q) { return SameElement(p, q); });
    });
}

}  // namespace stellpult
