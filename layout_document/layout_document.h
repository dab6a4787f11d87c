// A layout file opened for editing. Every line keeps its bytes and its line
// end; an edit rewrites only the lines it touches, in their own style, so
// that the file stays the one its user wrote: comments, blank lines, order,
// spacing, lines the panel skips, the encoding and the line ends.
//
// All edits go through this object. Each one is a plain value operation that
// returns the change that takes it back; applying that change returns the
// change that does it again. An undo stack keeps these pairs; changes must
// be applied in the reverse order they were made, as an undo stack does:
//   first redo:  undo = *document.Move(...).undo;
//   undo:        redo = document.Apply(undo);
//   later redo:  undo = document.Apply(redo);
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "element_line.h"
#include "file_text.h"
#include "layout_records.h"

namespace stellpult {

// An element as the panel's tables count it: the index among the lines of
// its kind that the reader takes, from 0. Settings and the two command
// buttons have one element each, index 0: the line that is in effect.
struct ElementRef {
    ElementKind kind = ElementKind::Track;
    int index = 0;
    bool operator==(const ElementRef&) const = default;
};

// Replaces lines [at, at + removed.size()) by `inserted`.
struct LineSplice {
    std::size_t at = 0;
    std::vector<RawLine> removed;
    std::vector<RawLine> inserted;
};

// Splices applied one after the other.
struct DocumentChange {
    std::vector<LineSplice> splices;
    bool Empty() const { return splices.empty(); }
};

// The change that takes back two edits made one after the other, given the
// undo of each: for merging repeated small moves into one undo step.
inline DocumentChange UndoBoth(const DocumentChange& undoFirst, const DocumentChange& undoSecond) {
    DocumentChange both = undoSecond;
    both.splices.insert(both.splices.end(), undoFirst.splices.begin(), undoFirst.splices.end());
    return both;
}

// What an edit did: the change that takes it back, or why nothing was done.
struct EditOutcome {
    std::optional<DocumentChange> undo;
    std::string refusal;  // German; empty when the edit was made
    // What a made edit did beyond what was asked, for the user (German):
    // a route that lost a part with the element it named.
    std::vector<std::string> notices;
    explicit operator bool() const { return undo.has_value(); }
};

// The output bits of an element in the order its line writes them: a
// section's throttle 0 and throttle 1 feeds, a turnout's leg 2 and leg 1
// coils; a throttle has only the first, its base bit.
struct ElementBits {
    int first = 0;
    int second = 0;
};

using NewElement = std::variant<TrackRecord, SectionRecord, TurnoutRecord, ThrottleRecord, RouteRecord>;

// One point of an element, counted in the order its line writes them: a
// track's or section's start 0 and end 1; a turnout's tip 0, the end of
// leg 1 1 and of leg 2 2; a throttle's frame or a button's corner 0.
struct ElementPoint {
    ElementRef element;
    int point = 0;
    bool operator==(const ElementPoint&) const = default;
};

// A point put at a place of the grid.
struct PointPlace {
    ElementPoint point;
    int x = 0;
    int y = 0;
};

class LayoutDocument {
public:
    // An empty layout: UTF-8, LF line ends.
    LayoutDocument();
    // Never fails: what the panel would skip stays as it is.
    explicit LayoutDocument(std::string_view bytes);

    // The file as it is to be saved.
    std::string Bytes() const;

    // The panel's tables and settings, as its reader fills them from Bytes()
    // on a fresh layout: after opening and after every edit, made or refused.
    const Layout& Records() const { return records_; }
    int Count(ElementKind kind) const;
    // The index of the element's line, from 0; nullopt for an element that
    // no line sets (a setting left at its default).
    std::optional<std::size_t> LineOf(ElementRef element) const;
    // Tracks, sections, turnouts, throttles, routes and the two command
    // buttons, in the order of their lines.
    std::vector<ElementRef> ElementsInLineOrder() const;
    // The element's name: its line comment without the blanks around it (UTF-8).
    std::string Name(ElementRef element) const;
    const std::vector<RawLine>& Lines() const { return text_.lines; }

    // Applies a change an edit returned (or one this returned) and returns
    // the change that takes it back. A change whose lines are not there any
    // more (applied out of turn) throws std::logic_error and changes nothing.
    DocumentChange Apply(const DocumentChange& change);

    // ---- edits ----
    // An edit writes only lines that read back as it means them. One that
    // cannot (a value out of range, a character the file's encoding lacks,
    // a line break) is refused with its reason and changes nothing. An edit
    // that leaves every line as it was returns an empty change.
    // Moves every point of the elements by whole grid units, and the single
    // points `along` with them (the end of a track that meets a moved
    // turnout); all or none.
    EditOutcome Move(std::span<const ElementRef> elements, int dx, int dy, std::span<const ElementPoint> along = {});
    // Puts points at places of the grid; all or none.
    EditOutcome Place(std::span<const PointPlace> places);
    EditOutcome SetBits(ElementRef element, ElementBits bits);
    EditOutcome SetKey(ElementRef element, char32_t key);  // a blank means no key
    // `section` counted from 1 as in the file; 0 = none.
    EditOutcome SetFeedingSection(int track, int section);
    // Tracks, sections, turnouts, throttles and buttons; an empty name
    // removes the comment.
    EditOutcome SetName(ElementRef element, std::string_view name);
    EditOutcome SetWindowSize(int width, int height);
    // A comment on the titel line stays; the panel shows its apostrophe as
    // the end of the title.
    EditOutcome SetTitle(std::string_view title);
    EditOutcome SetScale(int twipsPerUnit);
    EditOutcome SetChainBytes(int bytes);
    // A new element goes after the last line of its kind; its index is the
    // count of its kind before. Adding a section shifts no track's feed.
    EditOutcome Add(const NewElement& element, std::string_view name = {});
    // Several new elements in one change, each as Add places it; `names`
    // beside them (may be shorter). All or none.
    EditOutcome Add(std::span<const NewElement> elements, std::span<const std::string> names);
    // Deleting sections renumbers the tracks' feeds after them, and a track
    // fed by a deleted section is fed by none; deleting turnouts or sections
    // renumbers the route parts after them, and a route loses the part of a
    // deleted element (said in the notices); all in one change.
    EditOutcome Delete(std::span<const ElementRef> elements);
    // A route's parts, in their order; a part that stays keeps its text.
    EditOutcome SetRouteParts(int route, const std::vector<RoutePart>& parts);

private:
    struct Line {
        std::u32string text;
        ParsedLine parsed;
    };
    struct Rewrite {
        std::size_t line;
        ElementLine element;
    };

    std::size_t InsertPosition(ElementKind kind) const;
    // The line that places the element, or a new line for a button that
    // stands at its design place; nullopt for an element that is not there.
    std::optional<std::pair<std::optional<std::size_t>, ElementLine>> PlacingLine(ElementRef element) const;
    EditOutcome MovePoints(std::span<const ElementRef> elements, int dx, int dy, std::span<const PointPlace> places,
                           std::span<const ElementPoint> along);
    EditOutcome Commit(std::vector<Rewrite> rewrites, std::vector<std::size_t> deletions,
                       std::vector<ElementLine> insertions);
    EditOutcome SetSetting(ElementKind kind, int value);
    std::vector<std::string> RenumberRouteParts(const std::set<int>& turnouts, const std::set<int>& sections,
                                                const std::vector<std::size_t>& deletions,
                                                std::vector<Rewrite>& rewrites) const;
    void PlanSetting(ElementKind kind, int value, std::vector<Rewrite>& rewrites,
                     std::vector<ElementLine>& insertions) const;
    std::optional<std::string> Encode(const ElementLine& element, std::string* refusal) const;
    void Splice(const LineSplice& splice);
    void ParseLineAt(std::size_t index);
    void Reassemble();

    FileText text_;
    std::vector<Line> lines_;  // beside text_.lines
    Layout records_;
    std::array<std::vector<std::size_t>, kElementKindCount> linesOfKind_;  // lines the reader takes
};

}  // namespace stellpult
