#include "shape_check.h"

#include "element_names.h"

namespace stellpult {
namespace {

std::string PointText(GridPoint p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

}  // namespace

std::vector<Finding> CheckShapes(const Layout& layout, const LayoutSource& source) {
    std::vector<Finding> findings;
    const auto add = [&](int line, const std::string& reason) {
        findings.push_back({line, source.Text(line), reason, Severity::Warning});
    };
    const auto lineOf = [](const std::vector<int>& lines, std::size_t i) { return i < lines.size() ? lines[i] : 0; };
    for (std::size_t i = 0; i < layout.TrackCount; ++i) {
        const TrackRecord& r = layout.Tracks[i];
        if (r.from == r.to) {
            add(lineOf(source.trackLines, i), TrackName(layout, static_cast<int>(i)) +
                                                  ": Anfang und Ende liegen beide bei " + PointText(r.from) +
                                                  ", die Linie hat keine L\u00E4nge");
        }
    }
    for (std::size_t i = 0; i < layout.SectionCount; ++i) {
        const SectionRecord& r = layout.Sections[i];
        if (r.from == r.to) {
            add(lineOf(source.sectionLines, i), ElementName(layout, DriverKind::Section, static_cast<int>(i)) +
                                                    ": Anfang und Ende liegen beide bei " + PointText(r.from) +
                                                    ", die Linie hat keine L\u00E4nge; nur der Knopf ist zu sehen");
        }
    }
    for (std::size_t i = 0; i < layout.TurnoutCount; ++i) {
        const TurnoutRecord& r = layout.Turnouts[i];
        const std::string name = ElementName(layout, DriverKind::Turnout, static_cast<int>(i));
        const int line = lineOf(source.turnoutLines, i);
        if (r.leg1End == r.tip || r.leg2End == r.tip) {
            const std::string legs = r.leg1End == r.tip && r.leg2End == r.tip ? "beide Zweige enden"
                                     : r.leg1End == r.tip                     ? "Zweig 1 endet"
                                                                              : "Zweig 2 endet";
            add(line, name + ": " + legs + " an der Spitze " + PointText(r.tip) +
                          ", ohne L\u00E4nge ist der Zweig nicht zu sehen und die Stellung nicht zu erkennen");
        } else if (r.leg1End == r.leg2End) {
            add(line, name + ": beide Zweige enden bei " + PointText(r.leg1End) +
                          ", sie liegen aufeinander und die Stellung ist nicht zu erkennen");
        }
    }
    return findings;
}

}  // namespace stellpult
