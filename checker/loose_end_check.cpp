#include "loose_end_check.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "element_names.h"

namespace stellpult {
namespace {

struct Segment {
    GridPoint a, b;
};

std::string PointText(GridPoint p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

// On the segment, its ends included; whole grid units, so exact.
bool OnSegment(const Segment& s, GridPoint p) {
    const int dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, px = p.x - s.a.x, py = p.y - s.a.y;
    if (dx * py - dy * px != 0) return false;
    const int along = dx * px + dy * py;
    return along >= 0 && along <= dx * dx + dy * dy;
}

// The user says a dead end is meant by naming the track so.
bool NamedBufferStop(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("prellbock") != std::string::npos;
}

// Within a grid unit of the window's edge a track leads on, off the plan.
bool AtTheEdge(const Layout& layout, GridPoint p) {
    return p.x <= 1 || p.y <= 1 || p.x >= layout.gridWidth - 1 || p.y >= layout.gridHeight - 1;
}

}  // namespace

// A track that meets nothing at both ends stands on its own (a sketch, a
// legend) and is left alone; a track without length has its own warning.
std::vector<Finding> CheckLooseEnds(const Layout& layout, const LayoutSource& source) {
    // Every line of the plan, and which track each came from (-1: none).
    std::vector<Segment> lines;
    std::vector<int> trackOf;
    for (std::size_t i = 0; i < layout.tracks().size(); ++i) {
        lines.push_back({layout.tracks()[i].from, layout.tracks()[i].to});
        trackOf.push_back(static_cast<int>(i));
    }
    for (const SectionRecord& s : layout.sections()) {
        lines.push_back({s.from, s.to});
        trackOf.push_back(-1);
    }
    for (const TurnoutRecord& t : layout.turnouts()) {
        lines.push_back({t.tip, t.leg1End});
        lines.push_back({t.tip, t.leg2End});
        trackOf.push_back(-1);
        trackOf.push_back(-1);
    }
    // Points where two lines end count most often: a table of them first.
    std::vector<std::uint8_t> endsAt(256 * 256, 0);
    const auto slot = [](GridPoint p) { return static_cast<std::size_t>(p.y) * 256 + p.x; };
    for (const Segment& s : lines) {
        for (GridPoint p : {s.a, s.b}) endsAt[slot(p)] = static_cast<std::uint8_t>(std::min(endsAt[slot(p)] + 1, 3));
    }
    const auto meets = [&](int track, GridPoint p, GridPoint other) {
        // The track's own end counts once, twice where both ends lie on p.
        const int own = p == other ? 2 : 1;
        if (endsAt[slot(p)] > own) return true;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            if (trackOf[j] != track && OnSegment(lines[j], p)) return true;
        }
        return false;
    };

    std::vector<Finding> findings;
    for (std::size_t i = 0; i < layout.tracks().size(); ++i) {
        const TrackRecord& track = layout.tracks()[i];
        if (track.from == track.to || NamedBufferStop(track.name)) continue;
        const int index = static_cast<int>(i);
        const bool fromMeets = meets(index, track.from, track.to);
        const bool toMeets = meets(index, track.to, track.from);
        if (fromMeets == toMeets || AtTheEdge(layout, fromMeets ? track.to : track.from)) continue;
        const int line = i < source.trackLines.size() ? source.trackLines[i] : 0;
        const std::string end = fromMeets ? "das Ende " + PointText(track.to) : "der Anfang " + PointText(track.from);
        findings.push_back({line, source.Text(line),
                            TrackName(layout, index) + ": lose Enden: " + end +
                                " trifft auf kein Gleis, keinen Abschnitt und keine Weiche, eine L\u00FCcke im "
                                "Gleisplan; ein gewolltes Gleisende im Namen \u201EPrellbock\u201C nennen",
                            Severity::Warning});
    }
    return findings;
}

}  // namespace stellpult
