#include "layout_document.h"

#include <algorithm>
#include <stdexcept>

#include "text_decoding.h"

namespace stellpult {
namespace {

constexpr std::size_t KindSlot(ElementKind kind) { return static_cast<std::size_t>(kind); }

// How many lines of a kind the panel's tables take.
std::optional<int> CapacityOf(ElementKind kind) {
    switch (kind) {
        case ElementKind::Track:
            return kTrackCapacity;
        case ElementKind::Section:
            return kSectionCapacity;
        case ElementKind::Turnout:
            return kTurnoutCapacity;
        case ElementKind::Throttle:
            return kThrottleCapacity;
        default:
            return std::nullopt;
    }
}

GridPoint PointAt(const ElementLine& line, std::size_t field) {
    return {static_cast<std::uint8_t>(line.numbers[field]), static_cast<std::uint8_t>(line.numbers[field + 1])};
}
std::uint8_t U8(const ElementLine& line, std::size_t field) { return static_cast<std::uint8_t>(line.numbers[field]); }

// The usual order of a layout file, for a kind that has no line yet.
constexpr std::array<ElementKind, kElementKindCount> kUsualOrder = {
    ElementKind::Title,      ElementKind::Scale,        ElementKind::GridWidth,   ElementKind::GridHeight,
    ElementKind::ChainBytes, ElementKind::AllOffButton, ElementKind::ResetButton, ElementKind::Pages,
    ElementKind::Throttle,   ElementKind::Section,      ElementKind::Turnout,     ElementKind::Track,
};

}  // namespace

LayoutDocument::LayoutDocument() { Reassemble(); }

LayoutDocument::LayoutDocument(std::string_view bytes) : text_(SplitFileText(bytes)) {
    lines_.resize(text_.lines.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) ParseLineAt(i);
    Reassemble();
}

std::string LayoutDocument::Bytes() const { return JoinFileText(text_); }

void LayoutDocument::ParseLineAt(std::size_t index) {
    Line& line = lines_[index];
    line.text = DecodeLine(text_.lines[index].bytes, text_.encoding);
    line.parsed = ParseLine(line.text);
}

// Walks the lines as the reader does: tables fill up to their capacity,
// settings take the last line, a button uses the scale in force at its line.
void LayoutDocument::Reassemble() {
    records_ = Layout{};
    for (auto& lines : linesOfKind_) lines.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto* element = std::get_if<ElementLine>(&lines_[i].parsed);
        if (!element) continue;
        std::vector<std::size_t>& ofKind = linesOfKind_[KindSlot(element->kind)];
        if (const auto capacity = CapacityOf(element->kind); capacity && static_cast<int>(ofKind.size()) >= *capacity) {
            continue;
        }
        ofKind.push_back(i);
        const ElementLine& e = *element;
        const auto comment = CommentOf(lines_[i].text);
        std::string name = comment ? ToUtf8(*comment) : std::string();
        switch (e.kind) {
            case ElementKind::Track:
                records_.trackTable[records_.trackCount++] = {PointAt(e, 0), PointAt(e, 2), U8(e, 4), std::move(name)};
                break;
            case ElementKind::Section:
                records_.sectionTable[records_.sectionCount++] = {U8(e, 0),      U8(e, 1), PointAt(e, 2),
                                                                  PointAt(e, 4), e.key,    std::move(name)};
                break;
            case ElementKind::Turnout:
                records_.turnoutTable[records_.turnoutCount++] = {
                    U8(e, 0), U8(e, 1), PointAt(e, 2), PointAt(e, 4), PointAt(e, 6), e.key, std::move(name)};
                break;
            case ElementKind::Throttle:
                records_.throttleTable[records_.throttleCount++] = {U8(e, 0), PointAt(e, 1), std::move(name)};
                break;
            case ElementKind::AllOffButton:
                records_.allOffButton = TwipPoint{e.numbers[0] * records_.scale, e.numbers[1] * records_.scale};
                break;
            case ElementKind::ResetButton:
                records_.resetButton = TwipPoint{e.numbers[0] * records_.scale, e.numbers[1] * records_.scale};
                break;
            case ElementKind::ChainBytes:
                records_.bitCount = static_cast<std::int16_t>(e.numbers[0] * 8);
                break;
            case ElementKind::Scale:
                records_.scale = static_cast<std::int16_t>(e.numbers[0]);
                break;
            case ElementKind::GridWidth:
                records_.gridWidth = e.numbers[0];
                break;
            case ElementKind::GridHeight:
                records_.gridHeight = e.numbers[0];
                break;
            case ElementKind::Title:
                records_.title = ToUtf8(e.shown);
                break;
            case ElementKind::Pages:
                records_.tabCount = e.numbers[0] + 1;
                break;
        }
    }
}

int LayoutDocument::Count(ElementKind kind) const { return static_cast<int>(linesOfKind_[KindSlot(kind)].size()); }

std::optional<std::size_t> LayoutDocument::LineOf(ElementRef element) const {
    const std::vector<std::size_t>& lines = linesOfKind_[KindSlot(element.kind)];
    if (lines.empty()) return std::nullopt;
    if (!CapacityOf(element.kind)) return lines.back();  // the last setting line wins
    if (element.index < 0 || element.index >= static_cast<int>(lines.size())) return std::nullopt;
    return lines[static_cast<std::size_t>(element.index)];
}

std::vector<ElementRef> LayoutDocument::ElementsInLineOrder() const {
    std::vector<std::pair<std::size_t, ElementRef>> found;
    for (ElementKind kind : {ElementKind::Track, ElementKind::Section, ElementKind::Turnout, ElementKind::Throttle}) {
        const auto& lines = linesOfKind_[KindSlot(kind)];
        for (std::size_t i = 0; i < lines.size(); ++i) found.push_back({lines[i], {kind, static_cast<int>(i)}});
    }
    for (ElementKind kind : {ElementKind::AllOffButton, ElementKind::ResetButton}) {
        if (const auto line = LineOf({kind, 0})) found.push_back({*line, {kind, 0}});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ElementRef> elements;
    elements.reserve(found.size());
    for (const auto& f : found) elements.push_back(f.second);
    return elements;
}

std::string LayoutDocument::Name(ElementRef element) const {
    const auto line = LineOf(element);
    if (!line) return {};
    const auto comment = CommentOf(lines_[*line].text);
    return comment ? ToUtf8(*comment) : std::string();
}

void LayoutDocument::Splice(const LineSplice& splice) {
    auto& raw = text_.lines;
    const auto at = static_cast<std::ptrdiff_t>(splice.at);
    if (splice.removed.size() == splice.inserted.size()) {
        // Rewritten lines: no line moves.
        std::copy(splice.inserted.begin(), splice.inserted.end(), raw.begin() + at);
    } else {
        const auto removedEnd = at + static_cast<std::ptrdiff_t>(splice.removed.size());
        raw.erase(raw.begin() + at, raw.begin() + removedEnd);
        raw.insert(raw.begin() + at, splice.inserted.begin(), splice.inserted.end());
        lines_.erase(lines_.begin() + at, lines_.begin() + removedEnd);
        lines_.insert(lines_.begin() + at, splice.inserted.size(), Line{});
    }
    for (std::size_t i = 0; i < splice.inserted.size(); ++i) ParseLineAt(splice.at + i);
}

DocumentChange LayoutDocument::Apply(const DocumentChange& change) {
    DocumentChange inverse;
    for (const LineSplice& splice : change.splices) {
        const auto& raw = text_.lines;
        const bool fits = splice.at + splice.removed.size() <= raw.size() &&
                          std::equal(splice.removed.begin(), splice.removed.end(),
                                     raw.begin() + static_cast<std::ptrdiff_t>(splice.at));
        if (!fits) {
            for (auto done = inverse.splices.rbegin(); done != inverse.splices.rend(); ++done) Splice(*done);
            Reassemble();
            throw std::logic_error("a document change applied out of turn");
        }
        Splice(splice);
        inverse.splices.push_back({splice.at, splice.inserted, splice.removed});
    }
    std::reverse(inverse.splices.begin(), inverse.splices.end());
    Reassemble();
    return inverse;
}

// After the last line of its kind; with none, after the last line of the
// kinds that come before it in the usual order; with none of those either,
// before the first line of a later kind, or at the end of an empty plan.
std::size_t LayoutDocument::InsertPosition(ElementKind kind) const {
    if (const auto& own = linesOfKind_[KindSlot(kind)]; !own.empty()) return own.back() + 1;
    std::optional<std::size_t> after;
    for (ElementKind k : kUsualOrder) {
        const auto& lines = linesOfKind_[KindSlot(k)];
        if (!lines.empty()) after = std::max(after.value_or(0), lines.back());
        if (k == kind) break;
    }
    if (after) return *after + 1;
    std::size_t first = lines_.size();
    for (const auto& lines : linesOfKind_) {
        if (!lines.empty()) first = std::min(first, lines.front());
    }
    return first;
}

std::optional<std::string> LayoutDocument::Encode(const ElementLine& element, std::string* refusal) const {
    const std::u32string text = RenderLine(element);
    if (text.find_first_of(U"\r\n") != std::u32string::npos) {
        *refusal = "Ein Zeilenumbruch geh\u00F6rt nicht in eine Zeile der Gleisplan-Datei";
        return std::nullopt;
    }
    // What is written must read back as meant, or the edit is not made.
    const ParsedLine parsed = ParseLine(text);
    if (const auto* skipped = std::get_if<SkippedLine>(&parsed)) {
        *refusal = skipped->reason;
        return std::nullopt;
    }
    const auto* back = std::get_if<ElementLine>(&parsed);
    if (!back || back->kind != element.kind || back->numbers != element.numbers || back->key != element.key ||
        back->titleText != element.titleText || CommentOf(text) != CommentOf(element.tail)) {
        *refusal = "Die Zeile lie\u00DFe sich so nicht schreiben, ohne ihre Bedeutung zu \u00E4ndern";
        return std::nullopt;
    }
    auto bytes = EncodeLine(text, text_.encoding);
    if (!bytes) *refusal = "Ein Zeichen l\u00E4sst sich in der Kodierung der Datei (Windows-1252) nicht schreiben";
    return bytes;
}

EditOutcome LayoutDocument::Commit(std::vector<Rewrite> rewrites, std::vector<std::size_t> deletions,
                                   std::vector<ElementLine> insertions) {
    EditOutcome outcome;
    // Every line is written and checked before the first is changed.
    DocumentChange change;
    for (const Rewrite& rewrite : rewrites) {
        auto bytes = Encode(rewrite.element, &outcome.refusal);
        if (!bytes) return outcome;
        const RawLine& old = text_.lines[rewrite.line];
        if (old.bytes == *bytes) continue;
        change.splices.push_back({rewrite.line, {old}, {{std::move(*bytes), old.end}}});
    }
    std::vector<std::string> added;
    for (const ElementLine& element : insertions) {
        auto bytes = Encode(element, &outcome.refusal);
        if (!bytes) return outcome;
        added.push_back(std::move(*bytes));
    }
    std::sort(deletions.begin(), deletions.end(), std::greater<>());
    deletions.erase(std::unique(deletions.begin(), deletions.end()), deletions.end());
    for (std::size_t line : deletions) change.splices.push_back({line, {text_.lines[line]}, {}});
    DocumentChange undo = Apply(change);

    // Each new line's place depends on the lines before it.
    const LineEnd usual = UsualLineEnd(text_.lines);
    for (std::size_t i = 0; i < added.size(); ++i) {
        const std::size_t at = InsertPosition(insertions[i].kind);
        LineSplice splice{at, {}, {{std::move(added[i]), usual}}};
        // At the end of a file that ends without a line end, so does the new line.
        if (at == text_.lines.size() && at > 0 && text_.lines[at - 1].end == LineEnd::None) {
            splice.at = at - 1;
            splice.removed = {text_.lines[at - 1]};
            splice.inserted.insert(splice.inserted.begin(), {text_.lines[at - 1].bytes, usual});
            splice.inserted.back().end = LineEnd::None;
        }
        DocumentChange more = Apply({{std::move(splice)}});
        undo.splices.insert(undo.splices.begin(), more.splices.begin(), more.splices.end());
    }
    // Windows-1252 text can happen to be valid UTF-8; the reader would then
    // read the whole file as UTF-8, and every umlaut in it differently.
    if (text_.encoding == CharacterBytes::Windows1252 && ReadsAsUtf8(Bytes())) {
        Apply(undo);
        outcome.refusal = "Mit diesem Text w\u00FCrde die Datei als UTF-8 gelesen; ihre Umlaute \u00E4nderten sich";
        return outcome;
    }
    outcome.undo = std::move(undo);
    return outcome;
}

}  // namespace stellpult
