#include "route_check.h"

#include "element_names.h"
#include "key_check.h"
#include "printable_text.h"
#include "text_decoding.h"

namespace stellpult {
namespace {

std::string Quoted(char32_t key) { return "\u201E" + PrintableText(ToUtf8(std::u32string_view(&key, 1))) + "\u201C"; }

std::string RouteName(const RouteRecord& route, std::size_t index) {
    std::string name = "Fahrstra\u00DFe " + std::to_string(index + 1);
    if (!route.name.empty()) name += " \u201E" + PrintableText(route.name) + "\u201C";
    return name;
}

}  // namespace

std::vector<Finding> CheckRouteKeys(const Layout& layout, const LayoutSource& source) {
    std::vector<Finding> findings;
    const std::span<const RouteRecord> routes = layout.routes();
    for (std::size_t i = 0; i < routes.size() && i < source.routeLines.size(); ++i) {
        const int line = source.routeLines[i];
        const auto warn = [&](std::string reason) {
            findings.push_back({line, source.Text(line), RouteName(routes[i], i) + ": " + std::move(reason),
                                Severity::Warning});
        };
        const char32_t key = routes[i].key;
        if (key == kNoKey) {
            warn("keine Taste (das Tastenfeld ist leer); nur mit der Maus zu stellen");
            continue;
        }
        if (const auto why = Unreachable(key)) {
            warn("die Taste " + Quoted(key) + " " + *why + "; nur mit der Maus zu stellen");
            continue;
        }
        // A press operates the sections and turnouts with the key too.
        std::string sharedWith;
        for (std::size_t s = 0; s < layout.sections().size() && sharedWith.empty(); ++s) {
            if (layout.sections()[s].key == key) sharedWith = ElementName(layout, DriverKind::Section, static_cast<int>(s));
        }
        for (std::size_t t = 0; t < layout.turnouts().size() && sharedWith.empty(); ++t) {
            if (layout.turnouts()[t].key == key) sharedWith = ElementName(layout, DriverKind::Turnout, static_cast<int>(t));
        }
        for (std::size_t r = 0; r < i && sharedWith.empty(); ++r) {
            if (routes[r].key == key) sharedWith = RouteName(routes[r], r);
        }
        if (!sharedWith.empty())
            warn("die Taste " + Quoted(key) + " hat auch " + sharedWith + "; ein Druck bedient beide");
    }
    return findings;
}

}  // namespace stellpult
