#include "placement_check.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "element_names.h"

namespace stellpult {
namespace {

std::string Twips(double v) { return std::to_string(static_cast<long long>(std::lround(v))); }

// Grid units as a writer of the file counts them: whole where whole, else
// with one decimal and a German comma, never rounded up past an edge.
std::string GridUnits(double twips, int scale) {
    const long long tenths = static_cast<long long>(std::floor(twips * 10 / scale + 1e-9));
    const std::string whole = std::to_string(tenths / 10);
    return tenths % 10 == 0 ? whole : whole + "," + std::to_string(tenths % 10);
}

// Sides of the page that a box with these bounds crosses; `all` when it
// lies wholly beyond one of them.
struct Crossing {
    std::vector<std::string> sides;
    bool all = false;
};

// A line may run along an edge; a box must lie within.
Crossing Cross(const PageArea& page, double left, double top, double right, double bottom, bool line) {
    Crossing c;
    if (left < 0) c.sides.push_back("links");
    if (top < 0) c.sides.push_back("oben");
    if (right > page.width) c.sides.push_back("rechts");
    if (bottom > page.height) c.sides.push_back("unten");
    c.all = line ? right < 0 || bottom < 0 || left > page.width || top > page.height
                 : right <= 0 || bottom <= 0 || left >= page.width || top >= page.height;
    return c;
}

std::string Describe(const std::string& part, const Crossing& c) {
    if (c.all) return part + " liegt ganz au\u00DFerhalb";
    std::string sides;
    for (std::size_t i = 0; i < c.sides.size(); ++i)
        sides += (i == 0 ? "" : i + 1 == c.sides.size() ? " und " : ", ") + c.sides[i];
    return part + " ragt " + sides + " hinaus";
}

struct Box {
    int line = 0;  // 0: the design's place
    std::string name;
    TwipRect rect;
};

// Up to a pixel in common counts as touching: the design's own two command
// buttons share one.
bool Overlap(const TwipRect& a, const TwipRect& b) {
    constexpr double kPixel = 15;
    return a.left + kPixel < b.left + b.width && b.left + kPixel < a.left + a.width &&
           a.top + kPixel < b.top + b.height && b.top + kPixel < a.top + a.height;
}

std::string Origin(int line) { return line == 0 ? "Platz aus dem Entwurf" : "Zeile " + std::to_string(line); }

// Gathers the parts of one element that leave the page into one finding.
class Parts {
public:
    Parts(const LayoutSource& source, const PageArea& page) : source_(source), page_(page) {}

    void Line(const std::string& part, const TwipLine& l) {
        Add(part,
            Cross(page_, std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::max(l.x1, l.x2), std::max(l.y1, l.y2), true));
    }
    void Rect(const std::string& part, const TwipRect& r) {
        Add(part, Cross(page_, r.left, r.top, r.left + r.width, r.top + r.height, false));
    }
    void Finish(int line, const std::string& element, const std::string& pageText, std::vector<Finding>& out) {
        if (!parts_.empty() && line != 0) {
            out.push_back({line, source_.Text(line), element + ": " + parts_ + "; " + pageText, Severity::Warning});
        }
        parts_.clear();
    }

private:
    void Add(const std::string& part, const Crossing& c) {
        if (c.sides.empty() && !c.all) return;
        parts_ += (parts_.empty() ? "" : ", ") + Describe(part, c);
    }

    const LayoutSource& source_;
    PageArea page_;
    std::string parts_;
};

void CheckOutside(const Layout& layout, const LayoutSource& source, const PlanGeometry& plan,
                  const std::vector<Box>& commands, std::vector<Finding>& out) {
    const PageArea page = PlanPageArea(plan);
    const std::string pageText = "das Fenster zeigt x von 0 bis " + GridUnits(page.width, layout.scale) +
                                 " und y von 0 bis " + GridUnits(page.height, layout.scale) + " (breit " +
                                 std::to_string(layout.gridWidth) + ", hoch " + std::to_string(layout.gridHeight) +
                                 ", ma\u00DFstab " + std::to_string(layout.scale) + "; " + Twips(page.width) +
                                 " \u00D7 " + Twips(page.height) + " Twips)";
    Parts parts(source, page);
    for (std::size_t i = 0; i < plan.tracks.size(); ++i) {
        parts.Line("die Linie", plan.tracks[i]);
        parts.Finish(i < source.trackLines.size() ? source.trackLines[i] : 0, TrackName(layout, static_cast<int>(i)),
                     pageText, out);
    }
    for (std::size_t i = 0; i < plan.sections.size(); ++i) {
        parts.Line("die Linie", plan.sections[i]);
        parts.Rect("der Knopf", plan.sectionButtons[i]);
        parts.Finish(source.LineOf(DriverKind::Section, static_cast<int>(i)),
                     ElementName(layout, DriverKind::Section, static_cast<int>(i)), pageText, out);
    }
    for (std::size_t i = 0; i < plan.turnoutButtons.size(); ++i) {
        parts.Line("Zweig 1", plan.legs1[i]);
        parts.Line("Zweig 2", plan.legs2[i]);
        parts.Rect("der Knopf", plan.turnoutButtons[i]);
        parts.Finish(source.LineOf(DriverKind::Turnout, static_cast<int>(i)),
                     ElementName(layout, DriverKind::Turnout, static_cast<int>(i)), pageText, out);
    }
    for (std::size_t t = 0; t < plan.throttleFrames.size(); ++t) {
        const TwipPoint p = plan.throttleFrames[t];
        parts.Rect("der Rahmen", {double(p.x), double(p.y), kThrottleFrameWidth, kThrottleFrameHeight});
        parts.Finish(source.LineOf(DriverKind::Throttle, static_cast<int>(t)),
                     ElementName(layout, DriverKind::Throttle, static_cast<int>(t)), pageText, out);
    }
    for (const Box& b : commands) {
        parts.Rect("der Knopf", b.rect);
        parts.Finish(b.line, b.name, pageText, out);
    }
}

void CheckOverlaps(const Layout& layout, const LayoutSource& source, const PlanGeometry& plan,
                   const std::vector<Box>& commands, std::vector<Finding>& out) {
    std::vector<Box> boxes = commands;
    for (std::size_t i = 0; i < plan.turnoutButtons.size(); ++i) {
        const int index = static_cast<int>(i);
        boxes.push_back({source.LineOf(DriverKind::Turnout, index),
                         "Knopf von " + ElementName(layout, DriverKind::Turnout, index), plan.turnoutButtons[i]});
    }
    for (std::size_t i = 0; i < plan.sectionButtons.size(); ++i) {
        const int index = static_cast<int>(i);
        boxes.push_back({source.LineOf(DriverKind::Section, index),
                         "Knopf von " + ElementName(layout, DriverKind::Section, index), plan.sectionButtons[i]});
    }
    for (std::size_t t = 0; t < plan.throttleFrames.size(); ++t) {
        const int index = static_cast<int>(t);
        const TwipPoint p = plan.throttleFrames[t];
        boxes.push_back({source.LineOf(DriverKind::Throttle, index),
                         "Rahmen von " + ElementName(layout, DriverKind::Throttle, index),
                         {double(p.x), double(p.y), kThrottleFrameWidth, kThrottleFrameHeight}});
    }
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.line < b.line; });
    for (std::size_t j = 0; j < boxes.size(); ++j) {
        if (boxes[j].line == 0) continue;
        // Three names say enough when many buttons sit on one place.
        std::string covered;
        int named = 0, more = 0;
        for (std::size_t i = 0; i < j; ++i) {
            if (!Overlap(boxes[i].rect, boxes[j].rect)) continue;
            if (named++ < 3) {
                covered += (covered.empty() ? "" : ", ") + boxes[i].name + " (" + Origin(boxes[i].line) + ")";
            } else {
                ++more;
            }
        }
        if (covered.empty()) continue;
        if (more > 0) covered += " und " + std::to_string(more) + " weiteren";
        out.push_back(
            {boxes[j].line, source.Text(boxes[j].line),
             boxes[j].name + " \u00FCberlappt mit " + covered + ": was verdeckt ist, l\u00E4sst sich nicht anklicken",
             Severity::Warning});
    }
}

// Blames the setting that makes one side too long: the scale when the usual
// scale would fit, else the grid size.
void CheckWindowSize(const Layout& layout, const LayoutSource& source, const PlanGeometry& plan,
                     std::vector<Finding>& out) {
    const bool wide = plan.windowWidth > kScreenWidthTwips;
    const bool tall = plan.windowHeight > kScreenHeightTwips;
    if (!wide && !tall) return;
    const bool scaleWide =
        wide && layout.scale > kDefaultScale && kDefaultScale * layout.gridWidth <= kScreenWidthTwips;
    const bool scaleTall =
        tall && layout.scale > kDefaultScale && kDefaultScale * (layout.gridHeight + 1) <= kScreenHeightTwips;
    const std::string size = "das Fenster wird " + std::to_string(layout.gridWidth) + " \u00D7 " +
                             std::to_string(layout.gridHeight + 1) + " Rastereinheiten gro\u00DF (hoch " +
                             std::to_string(layout.gridHeight) + " und eine f\u00FCr die Reiter), bei ma\u00DFstab " +
                             std::to_string(layout.scale) + " also " + std::to_string(plan.windowWidth / 15) +
                             " \u00D7 " + std::to_string(plan.windowHeight / 15) + " Bildpunkte (" +
                             std::to_string(plan.windowWidth) + " \u00D7 " + std::to_string(plan.windowHeight) +
                             " Twips): mehr als ein Bildschirm mit 1920 \u00D7 1080";
    const auto add = [&](int line, const std::string& why) {
        if (line == 0) line = std::max({source.scaleLine, source.gridWidthLine, source.gridHeightLine, 1});
        out.push_back({line, source.Text(line), size + "; " + why, Severity::Warning});
    };
    if (scaleWide || scaleTall) {
        add(source.scaleLine, "ma\u00DFstab " + std::to_string(layout.scale) + " macht jede Rastereinheit " +
                                  std::to_string(layout.scale / 15) +
                                  " Bildpunkte gro\u00DF (\u00FCblich: 360, also 24), ein Tippfehler?");
    }
    if (wide && !scaleWide) {
        add(source.gridWidthLine, "breit " + std::to_string(layout.gridWidth) + " ist bei ma\u00DFstab " +
                                      std::to_string(layout.scale) + " zu breit, h\u00F6chstens breit " +
                                      std::to_string(kScreenWidthTwips / layout.scale) + " passt");
    }
    if (tall && !scaleTall) {
        add(source.gridHeightLine, "hoch " + std::to_string(layout.gridHeight) + " ist bei ma\u00DFstab " +
                                       std::to_string(layout.scale) + " zu hoch, h\u00F6chstens hoch " +
                                       std::to_string(std::max(kScreenHeightTwips / layout.scale - 1, 0)) + " passt");
    }
}

}  // namespace

PageArea PlanPageArea(const PlanGeometry& plan) {
    return {double(plan.windowWidth - kPageFrame), double(plan.windowHeight - kTabStripHeight - kPageMargins)};
}

std::vector<Finding> CheckPlacement(const Layout& layout, const LayoutSource& source) {
    const PlanGeometry plan = ComputePlanGeometry(layout);
    const TwipPoint allOff = layout.allOffButton.value_or(kDesignAllOffButton);
    const TwipPoint reset = layout.resetButton.value_or(kDesignResetButton);
    const std::vector<Box> commands = {
        {source.allOffLine,
         "\u201EAlles aus\u201C",
         {double(allOff.x), double(allOff.y), kCommandButtonWidth, kCommandButtonHeight}},
        {source.resetLine,
         "\u201EWeichen nochmal stellen\u201C",
         {double(reset.x), double(reset.y), kCommandButtonWidth, kCommandButtonHeight}},
    };
    std::vector<Finding> findings;
    CheckOutside(layout, source, plan, commands, findings);
    CheckOverlaps(layout, source, plan, commands, findings);
    CheckWindowSize(layout, source, plan, findings);
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings;
}

}  // namespace stellpult
