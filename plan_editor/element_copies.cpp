#include "element_copies.h"

#include <algorithm>
#include <cmath>

#include "free_bits.h"
#include "free_keys.h"
#include "text_decoding.h"

namespace stellpult {
namespace {

std::string Number(int n) { return " " + std::to_string(n); }
std::string Point(GridPoint p) { return Number(p.x) + Number(p.y); }
std::string KeyField(char32_t key) { return " " + (key == U' ' ? std::string() : ToUtf8(std::u32string(1, key))); }
std::string Named(const std::string& name) { return name.empty() ? "\n" : " ' " + name + "\n"; }

GridPoint Shifted(GridPoint p, int dx, int dy) {
    const auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    return {clamp(p.x + dx), clamp(p.y + dy)};
}

// Takes `count` free bits and marks them used for the next copy.
std::vector<int> TakeBits(OutputMap& outputs, int count, bool together) {
    std::vector<int> bits = NextFreeBits(outputs, count, together);
    for (int bit : bits) outputs.bits[static_cast<std::size_t>(bit - 1)].push_back({});
    bits.resize(static_cast<std::size_t>(count), 0);  // none free: not wired
    return bits;
}

std::uint8_t Bit(int bit) { return static_cast<std::uint8_t>(bit); }

}  // namespace

ElementCopies CopyElements(const Layout& layout, std::span<const ElementRef> elements) {
    ElementCopies copies;
    // Sections first, so that the tracks they feed can name their copies.
    std::vector<ElementRef> ordered(elements.begin(), elements.end());
    std::stable_sort(ordered.begin(), ordered.end(), [](const ElementRef& a, const ElementRef& b) {
        const auto rank = [](ElementKind k) { return k == ElementKind::Section ? 0 : 1; };
        return rank(a.kind) < rank(b.kind);
    });
    std::vector<int> sections;  // the copied sections' indices, in copy order
    for (const ElementRef& e : ordered) {
        const auto i = static_cast<std::size_t>(e.index);
        switch (e.kind) {
            case ElementKind::Section: {
                const SectionRecord& s = layout.sections()[i];
                sections.push_back(e.index);
                copies.elements.push_back(s);
                copies.names.push_back(s.name);
                copies.copiedFeed.push_back(-1);
                copies.text += "agleis" + Number(s.throttle0Bit) + Number(s.throttle1Bit) + Point(s.from) +
                               Point(s.to) + KeyField(s.key) + Named(s.name);
                break;
            }
            case ElementKind::Turnout: {
                const TurnoutRecord& t = layout.turnouts()[i];
                copies.elements.push_back(t);
                copies.names.push_back(t.name);
                copies.copiedFeed.push_back(-1);
                copies.text += "weiche" + Number(t.leg2Bit) + Number(t.leg1Bit) + Point(t.tip) + Point(t.leg1End) +
                               Point(t.leg2End) + KeyField(t.key) + Named(t.name);
                break;
            }
            case ElementKind::Track: {
                const TrackRecord& t = layout.tracks()[i];
                const auto fed = std::find(sections.begin(), sections.end(), t.FeedingSectionIndex());
                copies.elements.push_back(t);
                copies.names.push_back(t.name);
                copies.copiedFeed.push_back(fed == sections.end() ? -1 : static_cast<int>(fed - sections.begin()));
                copies.text += "gleis" + Point(t.from) + Point(t.to) + Number(t.feedingSection) + Named(t.name);
                break;
            }
            case ElementKind::Throttle: {
                const ThrottleRecord& t = layout.throttles()[i];
                copies.elements.push_back(t);
                copies.names.push_back(t.name);
                copies.copiedFeed.push_back(-1);
                copies.text += "freg" + Number(t.baseBit) + Point(t.frame) + Named(t.name);
                break;
            }
            default:
                break;
        }
    }
    return copies;
}

ElementCopies CopiesOfText(std::string_view text) {
    const LayoutDocument lines(text);
    const Layout& layout = lines.Records();
    ElementCopies copies;
    for (const ElementRef& e : lines.ElementsInLineOrder()) {
        const auto i = static_cast<std::size_t>(e.index);
        switch (e.kind) {
            case ElementKind::Section:
                copies.elements.push_back(layout.sections()[i]);
                copies.names.push_back(layout.sections()[i].name);
                break;
            case ElementKind::Turnout:
                copies.elements.push_back(layout.turnouts()[i]);
                copies.names.push_back(layout.turnouts()[i].name);
                break;
            case ElementKind::Track:
                copies.elements.push_back(layout.tracks()[i]);
                copies.names.push_back(layout.tracks()[i].name);
                break;
            case ElementKind::Throttle:
                copies.elements.push_back(layout.throttles()[i]);
                copies.names.push_back(layout.throttles()[i].name);
                break;
            default:
                continue;
        }
        copies.copiedFeed.push_back(-1);
    }
    copies.text = std::string(text);
    return copies;
}

std::vector<NewElement> PlacedCopies(const ElementCopies& copies, const Layout& layout, const OutputMap& outputs,
                                     int dx, int dy) {
    const int sectionCount = layout.sectionCount;
    const std::vector<char32_t> freeKeys = FreeKeys(layout);
    std::size_t keysTaken = 0;
    const auto takeKey = [&] { return keysTaken < freeKeys.size() ? freeKeys[keysTaken++] : NextFreeKey(layout); };
    OutputMap used = outputs;
    std::vector<NewElement> placed;
    for (std::size_t i = 0; i < copies.elements.size(); ++i) {
        placed.push_back(std::visit(
            [&](auto r) -> NewElement {
                using R = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<R, TrackRecord>) {
                    r.from = Shifted(r.from, dx, dy);
                    r.to = Shifted(r.to, dx, dy);
                    if (copies.copiedFeed[i] >= 0) {
                        r.feedingSection = static_cast<std::uint8_t>(sectionCount + copies.copiedFeed[i] + 1);
                    }
                } else if constexpr (std::is_same_v<R, SectionRecord>) {
                    const std::vector<int> bits = TakeBits(used, 2, false);
                    r = {Bit(bits[0]), Bit(bits[1]), Shifted(r.from, dx, dy), Shifted(r.to, dx, dy), takeKey(), {}};
                } else if constexpr (std::is_same_v<R, TurnoutRecord>) {
                    const std::vector<int> bits = TakeBits(used, 2, false);
                    r = {Bit(bits[0]),
                         Bit(bits[1]),
                         Shifted(r.tip, dx, dy),
                         Shifted(r.leg1End, dx, dy),
                         Shifted(r.leg2End, dx, dy),
                         takeKey(),
                         {}};
                } else if constexpr (std::is_same_v<R, RouteRecord>) {
                    r.place = Shifted(r.place, dx, dy);  // never copied so far: its parts name other lines
                } else {
                    r = {Bit(TakeBits(used, 8, true)[0]), Shifted(r.frame, dx, dy), {}};
                }
                return r;
            },
            copies.elements[i]));
    }
    return placed;
}

}  // namespace stellpult
