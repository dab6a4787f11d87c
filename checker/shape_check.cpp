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
    const auto trackLine = [&](int i) {
        return i < static_cast<int>(source.trackLines.size()) ? source.trackLines[static_cast<std::size_t>(i)] : 0;
    };
    int i = 0;
    for (const TrackRecord& r : layout.tracks()) {
        if (r.from == r.to) {
            add(trackLine(i), TrackName(layout, i) + ": Anfang und Ende liegen beide bei " + PointText(r.from) +
                                  ", die Linie hat keine L\u00E4nge");
        }
        ++i;
    }
    i = 0;
    for (const SectionRecord& r : layout.sections()) {
        if (r.from == r.to) {
            add(source.LineOf(DriverKind::Section, i),
                ElementName(layout, DriverKind::Section, i) + ": Anfang und Ende liegen beide bei " +
                    PointText(r.from) + ", die Linie hat keine L\u00E4nge; nur der Knopf ist zu sehen");
        }
        ++i;
    }
    i = 0;
    for (const TurnoutRecord& r : layout.turnouts()) {
        const std::string name = ElementName(layout, DriverKind::Turnout, i);
        const int line = source.LineOf(DriverKind::Turnout, i);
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
        ++i;
    }
    return findings;
}

}  // namespace stellpult
