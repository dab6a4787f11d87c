#include "layout_document.h"

#include <algorithm>
#include <stdexcept>

#include "text_decoding.h"

namespace stellpult {
namespace {

constexpr std::size_t KindSlot(ElementKind kind) { return static_cast<std::size_t>(kind); }

// A setting takes its last line; a table takes lines up to its capacity.
bool IsSetting(ElementKind kind) { return SyntaxOf(kind).capacity == 0; }

// The usual order of a layout file, for a kind that has no line yet.
constexpr ElementKind kUsualOrder[] = {
    ElementKind::Title,      ElementKind::Scale,     ElementKind::GridWidth,    ElementKind::GridHeight,
    ElementKind::ChainBytes, ElementKind::CoilLimit, ElementKind::AllOffButton, ElementKind::ResetButton,
    ElementKind::Pages,      ElementKind::Throttle,  ElementKind::Section,      ElementKind::Turnout,
    ElementKind::Track,      ElementKind::Route,
};
static_assert(std::size(kUsualOrder) == kElementKindCount, "every kind has its place");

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

// Walks the lines as the reader does.
void LayoutDocument::Reassemble() {
    records_ = Layout{};
    for (auto& lines : linesOfKind_) lines.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto* element = std::get_if<ElementLine>(&lines_[i].parsed);
        if (!element) continue;
        if (!ApplyElement(ValuesOf(*element, lines_[i].text), records_)) continue;  // its table is full
        linesOfKind_[KindSlot(element->kind)].push_back(i);
    }
}

int LayoutDocument::Count(ElementKind kind) const { return static_cast<int>(linesOfKind_[KindSlot(kind)].size()); }

std::optional<std::size_t> LayoutDocument::LineOf(ElementRef element) const {
    const std::vector<std::size_t>& lines = linesOfKind_[KindSlot(element.kind)];
    if (lines.empty()) return std::nullopt;
    if (IsSetting(element.kind)) return lines.back();  // the last setting line wins
    if (element.index < 0 || element.index >= static_cast<int>(lines.size())) return std::nullopt;
    return lines[static_cast<std::size_t>(element.index)];
}

std::vector<ElementRef> LayoutDocument::ElementsInLineOrder() const {
    std::vector<std::pair<std::size_t, ElementRef>> found;
    for (ElementKind kind : {ElementKind::Track, ElementKind::Section, ElementKind::Turnout, ElementKind::Throttle,
                             ElementKind::Route}) {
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
    if (!back || back->kind != element.kind || back->numbers != element.numbers || back->key != element.key || back->parts != element.parts ||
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
