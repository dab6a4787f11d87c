// The edits of a layout document: each works out the lines it rewrites,
// removes and adds, and Commit makes them one change.
#include <algorithm>
#include <cmath>
#include <set>

#include "layout_document.h"
#include "text_decoding.h"

namespace stellpult {
namespace {

// Which number fields of a line hold x and y coordinates.
struct PointFields {
    std::vector<std::size_t> x, y;
};

std::optional<PointFields> PointFieldsOf(ElementKind kind) {
    switch (kind) {
        case ElementKind::Track:
            return PointFields{{0, 2}, {1, 3}};
        case ElementKind::Section:
            return PointFields{{2, 4}, {3, 5}};
        case ElementKind::Turnout:
            return PointFields{{2, 4, 6}, {3, 5, 7}};
        case ElementKind::Throttle:
            return PointFields{{1}, {2}};
        case ElementKind::AllOffButton:
        case ElementKind::ResetButton:
        case ElementKind::Route:
            return PointFields{{0}, {1}};
        default:
            return std::nullopt;
    }
}

bool IsRecord(ElementKind kind) {
    return kind == ElementKind::Track || kind == ElementKind::Section || kind == ElementKind::Turnout ||
           kind == ElementKind::Throttle || kind == ElementKind::Route;
}

std::u32string DecimalText(int value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

// A line as the editor writes it: one blank between fields, nothing after.
ElementLine NewLine(ElementKind kind, std::vector<int> numbers, char32_t key = U' ') {
    ElementLine line;
    line.kind = kind;
    line.numbers = std::move(numbers);
    for (int n : line.numbers) line.fieldTexts.push_back(DecimalText(n));
    if (HasKey(kind)) {
        line.key = key;
        line.fieldTexts.push_back(key == U' ' ? U"" : std::u32string(1, key));
    }
    return line;
}

EditOutcome Refused(std::string reason) {
    EditOutcome outcome;
    outcome.refusal = std::move(reason);
    return outcome;
}

std::string KeyRefusal(char32_t key) {
    if (key == U'\'') return "Ein Apostroph beginnt einen Kommentar und kann keine Taste sein";
    if (key == U'\r' || key == U'\n') return "Ein Zeilenumbruch kann keine Taste sein";
    return {};
}

int DefaultOf(ElementKind kind) {
    switch (kind) {
        case ElementKind::Scale:
            return kDefaultScale;
        case ElementKind::GridWidth:
            return kDefaultGridWidth;
        case ElementKind::GridHeight:
            return kDefaultGridHeight;
        case ElementKind::ChainBytes:
            return kDefaultBitCount / 8;
        default:
            return 0;
    }
}

constexpr const char* kNoSuchElement = "Dieses Element gibt es nicht (mehr)";

}  // namespace

std::optional<std::pair<std::optional<std::size_t>, ElementLine>> LayoutDocument::PlacingLine(
    ElementRef element) const {
    if (const auto line = LineOf(element)) return std::pair{line, std::get<ElementLine>(lines_[*line].parsed)};
    if (element.kind != ElementKind::AllOffButton && element.kind != ElementKind::ResetButton) return std::nullopt;
    // A button no line places stands at its design place.
    const TwipPoint design = element.kind == ElementKind::AllOffButton ? kDesignAllOffButton : kDesignResetButton;
    const auto grid = [&](int twips) {
        return static_cast<int>(std::lround(static_cast<double>(twips) / records_.scale));
    };
    return std::pair{std::optional<std::size_t>{}, NewLine(element.kind, {grid(design.x), grid(design.y)})};
}

EditOutcome LayoutDocument::Move(std::span<const ElementRef> elements, int dx, int dy,
                                 std::span<const ElementPoint> along) {
    return MovePoints(elements, dx, dy, {}, along);
}

EditOutcome LayoutDocument::Place(std::span<const PointPlace> places) { return MovePoints({}, 0, 0, places, {}); }

// Whole elements first, then single points along with them, then points
// put in place; every line is written once, with all its changes.
EditOutcome LayoutDocument::MovePoints(std::span<const ElementRef> elements, int dx, int dy,
                                       std::span<const PointPlace> places, std::span<const ElementPoint> along) {
    constexpr const char* kNotMovable =
        "Nur Gleise, Abschnitte, Weichen, Fahrregler und Kn\u00F6pfe lassen sich verschieben";
    struct Changed {
        ElementRef element;
        std::optional<std::size_t> line;  // none: a button's new line
        ElementLine text;
    };
    std::vector<Changed> changed;
    // Two references may name one line (a button's): it changes once.
    const auto changing = [&](ElementRef element) -> std::optional<std::size_t> {
        const auto line = LineOf(element);
        for (std::size_t i = 0; i < changed.size(); ++i) {
            if (line ? changed[i].line == line : !changed[i].line && changed[i].element.kind == element.kind) return i;
        }
        auto placing = PlacingLine(element);
        if (!placing) return std::nullopt;
        changed.push_back({element, placing->first, std::move(placing->second)});
        return changed.size() - 1;
    };
    std::vector<std::size_t> whole;  // of `changed`
    for (const ElementRef& ref : elements) {
        const auto fields = PointFieldsOf(ref.kind);
        if (!fields) return Refused(kNotMovable);
        const auto at = changing(ref);
        if (!at) return Refused(kNoSuchElement);
        if (std::find(whole.begin(), whole.end(), *at) != whole.end()) continue;
        whole.push_back(*at);
        ElementLine& moved = changed[*at].text;
        for (std::size_t f : fields->x) SetNumber(moved, f, moved.numbers[f] + dx);
        for (std::size_t f : fields->y) SetNumber(moved, f, moved.numbers[f] + dy);
    }
    // A point of a wholly moved element has moved with it.
    const auto point = [&](const ElementPoint& p, bool skipMoved, auto&& set) -> std::string {
        const auto fields = PointFieldsOf(p.element.kind);
        if (!fields) return kNotMovable;
        if (p.point < 0 || static_cast<std::size_t>(p.point) >= fields->x.size()) return kNoSuchElement;
        const auto at = changing(p.element);
        if (!at) return kNoSuchElement;
        if (skipMoved && std::find(whole.begin(), whole.end(), *at) != whole.end()) return {};
        ElementLine& line = changed[*at].text;
        const std::size_t i = static_cast<std::size_t>(p.point);
        set(line, fields->x[i], fields->y[i]);
        return {};
    };
    std::vector<ElementPoint> shifted;
    for (const ElementPoint& p : along) {
        if (std::find(shifted.begin(), shifted.end(), p) != shifted.end()) continue;
        shifted.push_back(p);
        std::string refusal = point(p, true, [&](ElementLine& line, std::size_t x, std::size_t y) {
            SetNumber(line, x, line.numbers[x] + dx);
            SetNumber(line, y, line.numbers[y] + dy);
        });
        if (!refusal.empty()) return Refused(std::move(refusal));
    }
    for (const PointPlace& place : places) {
        std::string refusal = point(place.point, false, [&](ElementLine& line, std::size_t x, std::size_t y) {
            SetNumber(line, x, place.x);
            SetNumber(line, y, place.y);
        });
        if (!refusal.empty()) return Refused(std::move(refusal));
    }
    std::vector<Rewrite> rewrites;
    std::vector<ElementLine> insertions;
    for (Changed& c : changed) {
        if (c.line) {
            rewrites.push_back({*c.line, std::move(c.text)});
        } else {
            insertions.push_back(std::move(c.text));
        }
    }
    return Commit(std::move(rewrites), {}, std::move(insertions));
}

EditOutcome LayoutDocument::SetBits(ElementRef element, ElementBits bits) {
    if (element.kind != ElementKind::Section && element.kind != ElementKind::Turnout &&
        element.kind != ElementKind::Throttle) {
        return Refused("Nur Abschnitte, Weichen und Fahrregler haben Ausgangsbits");
    }
    const auto line = LineOf(element);
    if (!line) return Refused(kNoSuchElement);
    ElementLine changed = std::get<ElementLine>(lines_[*line].parsed);
    SetNumber(changed, 0, bits.first);
    if (element.kind != ElementKind::Throttle) SetNumber(changed, 1, bits.second);
    return Commit({{*line, std::move(changed)}}, {}, {});
}

EditOutcome LayoutDocument::SetKey(ElementRef element, char32_t key) {
    if (!HasKey(element.kind)) return Refused("Nur Abschnitte und Weichen haben eine Taste");
    if (std::string refusal = KeyRefusal(key); !refusal.empty()) return Refused(std::move(refusal));
    const auto line = LineOf(element);
    if (!line) return Refused(kNoSuchElement);
    ElementLine changed = std::get<ElementLine>(lines_[*line].parsed);
    stellpult::SetKey(changed, key);
    return Commit({{*line, std::move(changed)}}, {}, {});
}

EditOutcome LayoutDocument::SetFeedingSection(int track, int section) {
    const auto line = LineOf({ElementKind::Track, track});
    if (!line) return Refused(kNoSuchElement);
    ElementLine changed = std::get<ElementLine>(lines_[*line].parsed);
    SetNumber(changed, 4, section);
    return Commit({{*line, std::move(changed)}}, {}, {});
}

EditOutcome LayoutDocument::SetName(ElementRef element, std::string_view name) {
    // A comment on a setting's line would change it: the title keeps the apostrophe.
    if (!PointFieldsOf(element.kind))
        return Refused("Nur Gleise, Abschnitte, Weichen, Fahrregler und Kn\u00F6pfe haben einen Namen");
    const auto line = LineOf(element);
    if (!line) return Refused(kNoSuchElement);
    ElementLine changed = std::get<ElementLine>(lines_[*line].parsed);
    std::u32string text = FromUtf8(name);
    // The blanks around a name belong to the line's spacing.
    const auto notBlank = [](char32_t c) { return c != U' '; };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notBlank));
    text.erase(std::find_if(text.rbegin(), text.rend(), notBlank).base(), text.end());
    SetComment(changed, text);
    return Commit({{*line, std::move(changed)}}, {}, {});
}

// A setting's line gets the value; without one, a value other than the
// default adds a line.
void LayoutDocument::PlanSetting(ElementKind kind, int value, std::vector<Rewrite>& rewrites,
                                 std::vector<ElementLine>& insertions) const {
    if (const auto line = LineOf({kind, 0})) {
        ElementLine changed = std::get<ElementLine>(lines_[*line].parsed);
        SetNumber(changed, 0, value);
        rewrites.push_back({*line, std::move(changed)});
    } else if (value != DefaultOf(kind)) {
        insertions.push_back(NewLine(kind, {value}));
    }
}

EditOutcome LayoutDocument::SetSetting(ElementKind kind, int value) {
    std::vector<Rewrite> rewrites;
    std::vector<ElementLine> insertions;
    PlanSetting(kind, value, rewrites, insertions);
    return Commit(std::move(rewrites), {}, std::move(insertions));
}

EditOutcome LayoutDocument::SetWindowSize(int width, int height) {
    std::vector<Rewrite> rewrites;
    std::vector<ElementLine> insertions;
    PlanSetting(ElementKind::GridWidth, width, rewrites, insertions);
    PlanSetting(ElementKind::GridHeight, height, rewrites, insertions);
    return Commit(std::move(rewrites), {}, std::move(insertions));
}

EditOutcome LayoutDocument::SetScale(int twipsPerUnit) { return SetSetting(ElementKind::Scale, twipsPerUnit); }
EditOutcome LayoutDocument::SetChainBytes(int bytes) { return SetSetting(ElementKind::ChainBytes, bytes); }

EditOutcome LayoutDocument::SetTitle(std::string_view title) {
    const std::u32string text = FromUtf8(title);
    if (text.find(U'\'') != std::u32string::npos) {
        return Refused("Ein Apostroph beginnt einen Kommentar und kann nicht im Titel stehen");
    }
    if (const auto line = LineOf({ElementKind::Title, 0})) {
        ElementLine changed = std::get<ElementLine>(lines_[*line].parsed);
        SetTitleText(changed, text);
        return Commit({{*line, std::move(changed)}}, {}, {});
    }
    ElementLine added;
    added.kind = ElementKind::Title;
    SetTitleText(added, text);
    return Commit({}, {}, {std::move(added)});
}

EditOutcome LayoutDocument::Add(const NewElement& element, std::string_view name) {
    const std::string named(name);
    return Add(std::span(&element, 1), std::span(&named, 1));
}

EditOutcome LayoutDocument::Add(std::span<const NewElement> elements, std::span<const std::string> names) {
    std::vector<ElementLine> insertions;
    std::array<int, kElementKindCount> added{};
    for (std::size_t i = 0; i < elements.size(); ++i) {
        ElementLine line = std::visit(
            [](const auto& r) {
                using R = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<R, TrackRecord>) {
                    return NewLine(ElementKind::Track, {r.from.x, r.from.y, r.to.x, r.to.y, r.feedingSection});
                } else if constexpr (std::is_same_v<R, SectionRecord>) {
                    return NewLine(ElementKind::Section,
                                   {r.throttle0Bit, r.throttle1Bit, r.from.x, r.from.y, r.to.x, r.to.y}, r.key);
                } else if constexpr (std::is_same_v<R, TurnoutRecord>) {
                    return NewLine(
                        ElementKind::Turnout,
                        {r.leg2Bit, r.leg1Bit, r.tip.x, r.tip.y, r.leg1End.x, r.leg1End.y, r.leg2End.x, r.leg2End.y},
                        r.key);
                } else if constexpr (std::is_same_v<R, RouteRecord>) {
                    ElementLine route = NewLine(ElementKind::Route, {r.place.x, r.place.y}, r.key);
                    SetParts(route, r.parts);
                    return route;
                } else {
                    return NewLine(ElementKind::Throttle, {r.baseBit, r.frame.x, r.frame.y});
                }
            },
            elements[i]);
        const KeywordSyntax& syntax = SyntaxOf(line.kind);
        if (Count(line.kind) + added[static_cast<std::size_t>(line.kind)]++ >= syntax.capacity) {
            return Refused(FullTableReason(syntax));
        }
        if (std::string refusal = KeyRefusal(line.key); !refusal.empty()) return Refused(std::move(refusal));
        if (i < names.size()) SetComment(line, FromUtf8(names[i]));
        insertions.push_back(std::move(line));
    }
    return Commit({}, {}, std::move(insertions));
}

EditOutcome LayoutDocument::Delete(std::span<const ElementRef> elements) {
    std::vector<std::size_t> deletions;
    std::set<int> deletedSections;  // counted from 1, as the tracks name them
    std::set<int> deletedTurnouts;  // counted from 1, as route parts name them
    for (const ElementRef& ref : elements) {
        if (!IsRecord(ref.kind))
            return Refused("Nur Gleise, Abschnitte, Weichen, Fahrregler und Fahrstra\u00DFen lassen sich l\u00F6schen");
        const auto line = LineOf(ref);
        if (!line) return Refused(kNoSuchElement);
        deletions.push_back(*line);
        if (ref.kind == ElementKind::Section) deletedSections.insert(ref.index + 1);
        if (ref.kind == ElementKind::Turnout) deletedTurnouts.insert(ref.index + 1);
    }
    // Every gleis line, also one beyond the table's capacity that moves up.
    std::vector<Rewrite> rewrites;
    if (!deletedSections.empty()) {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const auto* track = std::get_if<ElementLine>(&lines_[i].parsed);
            if (!track || track->kind != ElementKind::Track) continue;
            if (std::find(deletions.begin(), deletions.end(), i) != deletions.end()) continue;
            const int feed = track->numbers[4];
            const int renumbered = deletedSections.contains(feed)
                                       ? 0
                                       : feed - static_cast<int>(std::distance(deletedSections.begin(),
                                                                               deletedSections.lower_bound(feed)));
            if (renumbered == feed) continue;
            ElementLine changed = *track;
            SetNumber(changed, 4, renumbered);
            rewrites.push_back({i, std::move(changed)});
        }
    }
    std::vector<std::string> notices = RenumberRouteParts(deletedTurnouts, deletedSections, deletions, rewrites);
    EditOutcome outcome = Commit(std::move(rewrites), std::move(deletions), {});
    if (outcome) outcome.notices = std::move(notices);
    return outcome;
}

// Every route line that stays, also one beyond the table's capacity.
std::vector<std::string> LayoutDocument::RenumberRouteParts(const std::set<int>& turnouts,
                                                             const std::set<int>& sections,
                                                             const std::vector<std::size_t>& deletions,
                                                             std::vector<Rewrite>& rewrites) const {
    std::vector<std::string> notices;
    if (turnouts.empty() && sections.empty()) return notices;
    int route = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto* line = std::get_if<ElementLine>(&lines_[i].parsed);
        if (!line || line->kind != ElementKind::Route) continue;
        ++route;
        if (std::find(deletions.begin(), deletions.end(), i) != deletions.end()) continue;
        std::vector<RoutePart> parts;
        for (const RoutePart& part : line->parts) {
            const std::set<int>& gone = part.kind == RoutePartKind::Turnout ? turnouts : sections;
            if (gone.contains(part.number)) {
                notices.push_back("Fahrstra\u00DFe " + std::to_string(route) + " verliert ihren Teil \u201E" +
                                  ToUtf8(RoutePartText(part)) + "\u201C: " +
                                  (part.kind == RoutePartKind::Turnout ? "die Weiche" : "der Abschnitt") +
                                  " ist gel\u00F6scht");
                continue;
            }
            RoutePart moved = part;
            moved.number -= static_cast<int>(std::distance(gone.begin(), gone.lower_bound(part.number)));
            parts.push_back(moved);
        }
        if (parts == line->parts) continue;
        ElementLine changed = *line;
        SetParts(changed, parts);
        rewrites.push_back({i, std::move(changed)});
    }
    return notices;
}

EditOutcome LayoutDocument::SetRouteParts(int route, const std::vector<RoutePart>& parts) {
    if (parts.size() > static_cast<std::size_t>(kRoutePartCapacity)) {
        return Refused("Eine Fahrstra\u00DFe hat h\u00F6chstens " + std::to_string(kRoutePartCapacity) + " Teile");
    }
    const auto line = LineOf({ElementKind::Route, route});
    if (!line) return Refused(kNoSuchElement);
    ElementLine changed = std::get<ElementLine>(lines_[*line].parsed);
    SetParts(changed, parts);
    return Commit({{*line, std::move(changed)}}, {}, {});
}

}  // namespace stellpult
