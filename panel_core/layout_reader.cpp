#include "layout_reader.h"

#include <algorithm>

#include "layout_syntax.h"
#include "route_rules.h"
#include "text_decoding.h"

namespace stellpult {
namespace {

// Applies lines by the layout file's grammar and notes what it says about them.
class LineReader {
public:
    LineReader(Layout& layout, LayoutDiagnostics* diagnostics) : layout_(layout), diagnostics_(diagnostics) {}

    void Read(int number, std::u32string_view raw) {
        number_ = number;
        raw_ = raw;
        const SplitLine line = SplitLayoutLine(raw);
        const LineReading reading = ReadLayoutLine(line);
        if (!reading.syntax) {
            // The typo search is for the notes only.
            if (diagnostics_) {
                if (auto reason = LostLineReason(line)) Skip(std::move(*reason));
            }
            return;
        }
        if (reading.skipped) {
            Skip(*reading.skipped);
            return;
        }
        if (!ApplyElement(reading.values, layout_)) {
            Skip(FullTableReason(*reading.syntax));
            return;
        }
        for (const std::string& doubt : reading.doubts) Warn(doubt);
        if (diagnostics_ && reading.values.kind == ElementKind::Track) trackLines_.emplace_back(number_, raw_);
        if (diagnostics_ && reading.values.kind == ElementKind::Route) routeLines_.emplace_back(number_, raw_);
    }

    // Parts may name elements whose lines come later.
    void CheckRoutes() {
        const std::span<const RouteRecord> routes = layout_.routes();
        for (std::size_t i = 0; i < routes.size(); ++i) {
            number_ = routeLines_[i].first;
            raw_ = routeLines_[i].second;
            for (RouteProblem& problem : RouteProblems(routes[i], layout_)) Warn(std::move(problem.reason));
        }
    }

    // A link may name a section whose line comes later, so links are checked
    // once the whole file was read.
    void CheckLinks() {
        const std::span<const TrackRecord> tracks = layout_.tracks();
        const std::size_t sections = layout_.sections().size();
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const int link = tracks[i].feedingSection;
            if (link > static_cast<int>(sections)) {
                number_ = trackLines_[i].first;
                raw_ = trackLines_[i].second;
                Warn("Abschnitt " + std::to_string(link) + " gibt es nicht (nur " + std::to_string(sections) +
                     " agleis-Zeilen); das Gleis bleibt grau");
            }
        }
    }

private:
    void Note(std::vector<LineNote> LayoutDiagnostics::*list, std::string reason) {
        if (diagnostics_) (diagnostics_->*list).push_back({number_, ToUtf8(raw_), std::move(reason)});
    }
    void Skip(std::string reason) { Note(&LayoutDiagnostics::skipped, std::move(reason)); }
    void Warn(std::string reason) { Note(&LayoutDiagnostics::warnings, std::move(reason)); }

    Layout& layout_;
    LayoutDiagnostics* diagnostics_;
    int number_ = 0;
    std::u32string_view raw_;
    std::vector<std::pair<int, std::u32string>> trackLines_;  // for the link check
    std::vector<std::pair<int, std::u32string>> routeLines_;  // for the route check
};

}  // namespace

void ReadLayoutText(std::string_view bytes, Layout& layout, LayoutDiagnostics* diagnostics) {
    const std::u32string text = DecodeText(bytes);
    LineReader reader(layout, diagnostics);
    int number = 0;
    for (std::u32string_view line : SplitLines(text)) reader.Read(++number, line);
    if (diagnostics) {
        reader.CheckLinks();
        reader.CheckRoutes();
        std::stable_sort(diagnostics->warnings.begin(), diagnostics->warnings.end(),
                         [](const LineNote& a, const LineNote& b) { return a.line < b.line; });
    }
}

}  // namespace stellpult
