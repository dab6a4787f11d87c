// Edits of a layout document: what each writes into the file, what it
// refuses, and that every edit can be taken back to the original bytes.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "document_file.h"
#include "layout_document.h"
#include "layout_document_support.h"
#include "test_support.h"

namespace stellpult {
namespace {

using testing::ReaderLayout;

// Comments, spacing before comments, a skipped line at the end.
const std::string kBase =
    "' Testanlage\n"
    "titel Testbahn  ' Titelzeile\n"
    "ma\xC3\x9Fstab 360\n"
    "breit 20\n"
    "freg 1 1 16\n"
    "agleis 17 18 5 12 8 12 a    ' Strecke West\n"
    "agleis 19 20 15 12 19 12 b  ' Bahnhof\n"
    "weiche 33 34 9 12 11 12 11 10 q   ' Einfahrt\n"
    "gleis 1 12 2 12 1\n"
    "gleis 4 12 5 12 2  ' Prellbock\n"
    "gleis 8 12 9 12 0\n"
    "gleis 1  2 3 4 5\n";

// `text` with the one place that holds `from` holding `to`.
std::string With(std::string text, std::vector<std::pair<std::string, std::string>> replacements) {
    // Each pair is applied in turn to the text as changed by the pairs before it. `from` must
    // occur exactly once, so an ambiguous pattern fails the test instead of silently editing the
    // wrong line. A missing `from` is reported and that pair leaves the text as it was.
    for (const auto& [from, to] : replacements) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

using Edit = std::function<EditOutcome(LayoutDocument&)>;

// Shorthands for naming an element by kind and index. Name(Section(0)) below reads the first
// agleis line, so an index counts the lines of that kind in file order.
ElementRef Track(int i) { return {ElementKind::Track, i}; }
ElementRef Section(int i) { return {ElementKind::Section, i}; }
ElementRef Turnout(int i) { return {ElementKind::Turnout, i}; }
ElementRef Throttle(int i) { return {ElementKind::Throttle, i}; }

// One table row: the bytes a document opens with, the edit to run on it, and the exact bytes it
// must hold afterwards.
struct EditCase {
    const char* name;
    std::string before;
    Edit edit;
    std::string after;
};

// gtest prints this name instead of dumping the struct's bytes when a row fails.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class EditsTable : public ::testing::TestWithParam<EditCase> {};

// Checks the written bytes and that the document's own tables equal what the reader parses from
// those bytes. Then Apply(undo) must restore `before` exactly, and the change Apply returns must
// redo the edit to `after`.
TEST_P(EditsTable, WritesTheExpectedTextAndUndoesToTheOriginalBytes) {
    const EditCase& c = GetParam();
    LayoutDocument document(c.before);
    const EditOutcome outcome = c.edit(document);
    ASSERT_TRUE(outcome) << outcome.refusal;
    EXPECT_EQ(document.Bytes(), c.after);
    EXPECT_EQ(document.Records(), ReaderLayout(c.after));
    const DocumentChange redo = document.Apply(*outcome.undo);
    EXPECT_EQ(document.Bytes(), c.before);
    document.Apply(redo);
    EXPECT_EQ(document.Bytes(), c.after);
}

// Most rows start from kBase and describe `after` only as replacements on it. A typo in a pattern
// therefore fails in With rather than producing a wrong expectation.
EditCase OnBase(const char* name, Edit edit, std::vector<std::pair<std::string, std::string>> changes) {
    return {name, kBase, std::move(edit), With(kBase, std::move(changes))};
}

// Must match kBase's turnout line byte for byte, since the move, add and delete rows use it as a
// pattern.
const std::string kTurnoutLine = "weiche 33 34 9 12 11 12 11 10 q   ' Einfahrt\n";

INSTANTIATE_TEST_SUITE_P(
    Edits, EditsTable,
    ::testing::Values(
        // Moves change the coordinates and nothing else of the line.
        OnBase("move_turnout", [](auto& d) { return d.Move(std::vector{Turnout(0)}, 1, 0); },
               {{kTurnoutLine, "weiche 33 34 10 12 12 12 12 10 q   ' Einfahrt\n"}}),
        OnBase("move_section_up", [](auto& d) { return d.Move(std::vector{Section(1)}, 0, -1); },
               {{"agleis 19 20 15 12 19 12 b", "agleis 19 20 15 11 19 11 b"}}),
        OnBase("move_two_at_once",
               [](auto& d) {
                   // Track 0 gets (2,3) on both points: 1 12 2 12 becomes 3 15 4 15. Its feed 1 is
                   // untouched. The throttle's bit 1 stays, and its position 1 16 becomes 3 19.
                   return d.Move(std::vector{Track(0), Throttle(0)}, 2, 3);
               },
               {{"gleis 1 12 2 12 1\n", "gleis 3 15 4 15 1\n"}, {"freg 1 1 16", "freg 1 3 19"}}),
        OnBase("button_without_line_gets_one",
               [](auto& d) {
                   // kBase has no skaus line, so the move writes a new one after the settings
                   // block. Moving by (1,0) gives 1 6, so the button sat at (0,6) before the move.
                   return d.Move(std::vector{ElementRef{ElementKind::AllOffButton, 0}}, 1, 0);
               },
               {{"breit 20\n", "breit 20\nskaus 1 6\n"}}),
        // Fields.
        OnBase("section_bits",
               [](auto& d) {
                   // Only the section's two leading numbers change, 17 18 to 21 22; coordinates,
                   // key and comment keep their bytes.
                   return d.SetBits(Section(0), {21, 22});
               },
               {{"agleis 17 18 5", "agleis 21 22 5"}}),
        OnBase("throttle_bit",
               [](auto& d) {
                   // A freg line has a single bit field: 9 replaces 1, and the second value of the
                   // pair leaves no trace in the line.
                   return d.SetBits(Throttle(0), {9, 0});
               },
               {{"freg 1 1 16", "freg 9 1 16"}}),
        OnBase("umlaut_key", [](auto& d) { return d.SetKey(Turnout(0), U'\u00FC'); },
               {{"11 10 q   '", "11 10 \xC3\xBC   '"}}),
        OnBase("no_key_keeps_the_comment", [](auto& d) { return d.SetKey(Section(0), U' '); },
               {{"8 12 a    ' Strecke", "8 12     ' Strecke"}}),
        OnBase("feeding_section", [](auto& d) { return d.SetFeedingSection(2, 1); },
               {{"gleis 8 12 9 12 0", "gleis 8 12 9 12 1"}}),
        OnBase("rename", [](auto& d) { return d.SetName(Turnout(0), "Einfahrt West"); },
               {{"' Einfahrt\n", "' Einfahrt West\n"}}),
        OnBase("first_name", [](auto& d) { return d.SetName(Track(0), " Anschluss "); },
               {{"gleis 1 12 2 12 1\n", "gleis 1 12 2 12 1 ' Anschluss\n"}}),
        OnBase("name_removed", [](auto& d) { return d.SetName(Track(1), ""); },
               {{"gleis 4 12 5 12 2  ' Prellbock", "gleis 4 12 5 12 2"}}),
        // Settings: the line in effect, or a new line in the usual order.
        OnBase("window_size", [](auto& d) { return d.SetWindowSize(30, 20); }, {{"breit 20\n", "breit 30\nhoch 20\n"}}),
        OnBase("title", [](auto& d) { return d.SetTitle("Neue Bahn"); },
               {{"titel Testbahn  ' Titelzeile", "titel Neue Bahn  ' Titelzeile"}}),
        OnBase("scale", [](auto& d) { return d.SetScale(240); }, {{"ma\xC3\x9Fstab 360", "ma\xC3\x9Fstab 240"}}),
        OnBase("chain_bytes_added", [](auto& d) { return d.SetChainBytes(6); },
               {{"breit 20\n", "breit 20\nbytes 6\n"}}),
        // New elements after the last line of their kind, skipped lines left alone.
        OnBase("add_section",
               [](auto& d) {
                   // A new section goes after the last agleis line. It is written with single
                   // spaces and, because a name is given, a " ' Neu" comment.
                   return d.Add(SectionRecord{21, 22, {1, 1}, {3, 1}, U'c', {}}, "Neu");
               },
               {{"' Bahnhof\n", "' Bahnhof\nagleis 21 22 1 1 3 1 c ' Neu\n"}}),
        OnBase("add_track_before_a_skipped_line",
               [](auto& d) {
                   // kBase's last line is the one its comment calls skipped. The new track goes
                   // after the last gleis line that counts, so above that one.
                   return d.Add(TrackRecord{{1, 1}, {2, 1}, 3, {}});
               },
               {{"gleis 8 12 9 12 0\n", "gleis 8 12 9 12 0\ngleis 1 1 2 1 3\n"}}),
        OnBase("add_throttle",
               [](auto& d) {
                   // The second throttle gets its own freg line right after the first.
                   return d.Add(ThrottleRecord{9, {6, 16}, {}});
               },
               {{"freg 1 1 16\n", "freg 1 1 16\nfreg 9 6 16\n"}}),
        OnBase("add_turnout_without_key",
               [](auto& d) {
                   // A key of U' ' is written as a blank in the key place, so the line ends in a
                   // space.
                   return d.Add(TurnoutRecord{1, 2, {3, 4}, {5, 6}, {7, 8}, U' ', {}});
               },
               {{kTurnoutLine, kTurnoutLine + "weiche 1 2 3 4 5 6 7 8 \n"}}),
        OnBase("delete_turnout", [](auto& d) { return d.Delete(std::vector{Turnout(0)}); }, {{kTurnoutLine, ""}}),
        OnBase("delete_section_renumbers_tracks", [](auto& d) { return d.Delete(std::vector{Section(0)}); },
               {{"agleis 17 18 5 12 8 12 a    ' Strecke West\n", ""},
                {"gleis 1 12 2 12 1\n", "gleis 1 12 2 12 0\n"},
                {"gleis 4 12 5 12 2  '", "gleis 4 12 5 12 1  '"}}),
        // How a field is written stays where the field is not edited.
        EditCase{"setting_edits_the_line_in_effect", "breit 20\nbreit 30\n",
                 [](auto& d) { return d.SetWindowSize(40, kDefaultGridHeight); }, "breit 20\nbreit 40\n"},
        EditCase{"comment_glued_to_a_short_line", "gleis 1 2 3 4'c\n",
                 [](auto& d) { return d.SetFeedingSection(0, 2); }, "gleis 1 2 3 4 2'c\n"},
        EditCase{"rest_of_a_long_key_field", "agleis 1 2 3 4 5 6 abc\n",
                 [](auto& d) { return d.SetKey(Section(0), U'x'); }, "agleis 1 2 3 4 5 6 xbc\n"},
        EditCase{"apostrophe_key_to_none", "agleis 1 2 3 4 5 6 'x\n",
                 [](auto& d) { return d.SetKey(Section(0), U' '); }, "agleis 1 2 3 4 5 6  'x\n"},
        EditCase{"leading_zeros_of_untouched_fields", "gleis 007 2 3 4 0\n",
                 [](auto& d) { return d.Move(std::vector{Track(0)}, 0, 1); }, "gleis 007 3 3 5 0\n"},
        EditCase{"name_on_a_short_line", "gleis 1 2 3 4\n", [](auto& d) { return d.SetName(Track(0), "Ende"); },
                 "gleis 1 2 3 4 0 ' Ende\n"},
        EditCase{"missing_key_written", "agleis 1 2 3 4 5 6\n", [](auto& d) { return d.SetKey(Section(0), U'k'); },
                 "agleis 1 2 3 4 5 6 k\n"},
        EditCase{"extra_fields_kept", "weiche 1 2 3 4 5 6 7 8 k 9 10\n",
                 [](auto& d) { return d.Move(std::vector{Turnout(0)}, 1, 0); }, "weiche 1 2 4 4 6 6 8 8 k 9 10\n"},
        EditCase{"spacing_around_a_name", "freg 1 2 3   ' Regler  \n",
                 [](auto& d) { return d.SetName(Throttle(0), "Fahrregler 1"); }, "freg 1 2 3   ' Fahrregler 1  \n"},
        // Line ends and encodings.
        EditCase{"crlf_kept_and_used", "gleis 1 2 3 4 0\r\nagleis 1 2 3 4 5 6 a\r\n",
                 [](auto& d) {
                     // The new line copies the file's CRLF. It sits after the last gleis line,
                     // which puts it above the agleis line.
                     return d.Add(TrackRecord{{5, 5}, {6, 5}, 0, {}});
                 },
                 "gleis 1 2 3 4 0\r\ngleis 5 5 6 5 0\r\nagleis 1 2 3 4 5 6 a\r\n"},
        EditCase{"mixed_ends_each_kept", "gleis 1 2 3 4 0\ragleis 1 2 3 4 5 6 a\r\n",
                 [](auto& d) {
                     // Each line keeps its own ending: the CR-only first line and the CRLF second
                     // line both survive the move.
                     return d.Move(std::vector{Track(0), Section(0)}, 1, 1);
                 },
                 "gleis 2 3 4 5 0\ragleis 1 2 4 5 6 7 a\r\n"},
        EditCase{"no_final_line_end_stays_so", "gleis 1 2 3 4 0\r\ngleis 2 2 3 4 0",
                 [](auto& d) {
                     // The new line goes last and, like the old last line, has no ending. The old
                     // last line gets the file's CRLF so the two stay separate lines.
                     return d.Add(TrackRecord{{5, 5}, {6, 5}, 0, {}});
                 },
                 "gleis 1 2 3 4 0\r\ngleis 2 2 3 4 0\r\ngleis 5 5 6 5 0"},
        EditCase{"windows1252_name", "ma\xDFstab 240\r\ngleis 1 2 3 4 0\r\n",
                 [](auto& d) { return d.SetName(Track(0), "S\u00FCd"); },
                 "ma\xDFstab 240\r\ngleis 1 2 3 4 0 ' S\xFC"
                 "d\r\n"},
        EditCase{"windows1252_file_left_with_ascii",
                 "gleis 1 2 3 4 0 ' S\xFC"
                 "d\ngleis 5 5 6 5 0\n",
                 [](auto& d) { return d.Delete(std::vector{Track(0)}); }, "gleis 5 5 6 5 0\n"},
        EditCase{"ascii_file_takes_utf8", "gleis 1 2 3 4 0\n", [](auto& d) { return d.SetName(Track(0), "S\u00FCd"); },
                 "gleis 1 2 3 4 0 ' S\xC3\xBC"
                 "d\n"},
        EditCase{"byte_order_mark_kept", "\xEF\xBB\xBFgleis 1 2 3 4 0\n",
                 [](auto& d) { return d.Move(std::vector{Track(0)}, 1, 0); }, "\xEF\xBB\xBFgleis 2 2 4 4 0\n"},
        EditCase{"title_before_the_first_element", "' Kopf\ngleis 1 2 3 4 0\n",
                 [](auto& d) { return d.SetTitle("Neu"); }, "' Kopf\ntitel Neu\ngleis 1 2 3 4 0\n"}),
    [](const ::testing::TestParamInfo<EditCase>& row) { return std::string(row.param.name); });

// Called track, section, title, chain in that order, yet the bytes come out titel, bytes, agleis,
// gleis. Each line goes to its kind's usual place, not to the end of the file.
TEST(DocumentEdits, AnEmptyLayoutGrowsInTheUsualOrder) {
    LayoutDocument document;
    ASSERT_TRUE(document.Add(TrackRecord{{1, 1}, {3, 1}, 1, {}}));
    ASSERT_TRUE(document.Add(SectionRecord{17, 18, {3, 1}, {6, 1}, U'a', {}}, "West"));
    ASSERT_TRUE(document.SetTitle("Neue Anlage"));
    ASSERT_TRUE(document.SetChainBytes(4));
    EXPECT_EQ(document.Bytes(), "titel Neue Anlage\nbytes 4\nagleis 17 18 3 1 6 1 a ' West\ngleis 1 1 3 1 1\n");
    EXPECT_EQ(document.Name(Section(0)), "West");
}

// Tab walks the elements in the order of the file's lines; a name is the
// line comment.
TEST(DocumentElements, ComeInLineOrderWithTheirNames) {
    // skwei is appended after the skipped gleis line. That line still yields no Track(3), so the
    // reset button is the eighth and last element.
    const LayoutDocument document(kBase + "skwei 1 1 ' Knopf\n");
    const std::vector<ElementRef> expected = {Throttle(0), Section(0), Section(1), Turnout(0),
                                              Track(0),    Track(1),   Track(2),   {ElementKind::ResetButton, 0}};
    EXPECT_EQ(document.ElementsInLineOrder(), expected);
    EXPECT_EQ(document.Name(Section(0)), "Strecke West");
    EXPECT_EQ(document.Name(Track(0)), "");
    EXPECT_EQ(document.Name({ElementKind::ResetButton, 0}), "Knopf");
}

// ---- refusals -------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::string before;
    Edit edit;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// A refused edit must carry a reason and leave the bytes exactly as opened.
TEST_P(Refusals, SayWhyAndChangeNothing) {
    const RefusalCase& c = GetParam();
    LayoutDocument document(c.before);
    const EditOutcome outcome = c.edit(document);
    EXPECT_FALSE(outcome);
    EXPECT_FALSE(outcome.refusal.empty());
    EXPECT_EQ(document.Bytes(), c.before);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, Refusals,
    ::testing::Values(
        RefusalCase{"off_the_grid", kBase, [](auto& d) { return d.Move(std::vector{Track(0)}, -2, 0); }},
        RefusalCase{"beyond_the_grid", kBase, [](auto& d) { return d.Move(std::vector{Throttle(0)}, 0, 240); }},
        // All or none: the turnout could move, the track could not.
        RefusalCase{"group_partly_off_the_grid", kBase,
                    [](auto& d) {
                        // The turnout would go from x 9 to 7, but track 0 from 1 to -1. The whole
                        // group is refused.
                        return d.Move(std::vector{Turnout(0), Track(0)}, -2, 0);
                    }},
        RefusalCase{"throttle_bits_beyond_the_chain", kBase,
                    [](auto& d) {
                        // 250 is the bit number asked for the throttle; kBase has no bytes line
                        // setting the chain length.
                        return d.SetBits(Throttle(0), {250, 0});
                    }},
        RefusalCase{"chain_of_33_bytes", kBase, [](auto& d) { return d.SetChainBytes(33); }},
        RefusalCase{"scale_0", kBase, [](auto& d) { return d.SetScale(0); }},
        RefusalCase{"width_0", kBase, [](auto& d) { return d.SetWindowSize(0, 20); }},
        RefusalCase{"feed_256", kBase, [](auto& d) { return d.SetFeedingSection(0, 256); }},
        RefusalCase{"apostrophe_key", kBase, [](auto& d) { return d.SetKey(Section(0), U'\''); }},
        RefusalCase{"line_break_in_a_name", kBase, [](auto& d) { return d.SetName(Track(0), "zwei\nZeilen"); }},
        RefusalCase{"apostrophe_in_the_title", kBase, [](auto& d) { return d.SetTitle("Peter's Bahn"); }},
        RefusalCase{"line_break_in_the_title", kBase, [](auto& d) { return d.SetTitle("zwei\rZeilen"); }},
        RefusalCase{"character_beyond_windows1252",
                    "gleis 1 2 3 4 0 ' S\xFC"
                    "d\n",
                    [](auto& d) { return d.SetName(Track(0), "Pfeil \u2192"); }},
        // The only high bytes of this Windows-1252 file would be \xC3\xA9, UTF-8 for \u00E9.
        RefusalCase{"windows1252_text_that_reads_as_utf8", "gleis 1 2 3 4 0 ' caf\xE9\n",
                    [](auto& d) { return d.SetName(Track(0), "\u00C3\u00A9"); }},
        RefusalCase{"third_throttle", "freg 1 1 1\nfreg 9 1 9\n",
                    [](auto& d) {
                        // The document already holds two freg lines, and a third is refused.
                        return d.Add(ThrottleRecord{17, {1, 17}, {}});
                    }},
        RefusalCase{"no_such_section", kBase, [](auto& d) { return d.SetKey(Section(9), U'x'); }},
        RefusalCase{"settings_are_not_deleted", kBase,
                    [](auto& d) {
                        return d.Delete(std::vector{ElementRef{ElementKind::Scale, 0}});
                    }},
        // A comment on the titel line would become part of the title.
        RefusalCase{"no_name_for_the_title", kBase,
                    [](auto& d) {
                        return d.SetName(ElementRef{ElementKind::Title, 0}, "Kopf");
                    }}),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

// Undo is applied once and then again. The second Apply finds its splices no longer match and
// throws, leaving kBase unchanged.
TEST(DocumentEdits, AChangeAppliedOutOfTurnChangesNothing) {
    LayoutDocument document(kBase);
    const EditOutcome outcome = document.Move(std::vector{Track(0)}, 1, 0);
    ASSERT_TRUE(outcome);
    document.Apply(*outcome.undo);
    EXPECT_THROW(document.Apply(*outcome.undo), std::logic_error);
    EXPECT_EQ(document.Bytes(), kBase);
    // The first splice fits, the second no longer does: the first is taken back.
    const EditOutcome deleted = document.Delete(std::vector{Section(0)});
    ASSERT_TRUE(deleted);
    // Deleting section 0 removes its line and rewrites the feeds of tracks 0 and 1, so the undo
    // holds several splices.
    ASSERT_GE(deleted.undo->splices.size(), 2u);
    // Track 1's feed, rewritten to 1 by the delete, is now set to 7. The undo splice for that line
    // no longer matches the bytes.
    ASSERT_TRUE(document.SetFeedingSection(1, 7));
    const std::string meanwhile = document.Bytes();
    EXPECT_THROW(document.Apply(*deleted.undo), std::logic_error);
    EXPECT_EQ(document.Bytes(), meanwhile);
    EXPECT_EQ(document.Records(), ReaderLayout(meanwhile));
}

// Nothing for an undo stack to keep.
TEST(DocumentEdits, AnEditThatChangesNothingReturnsAnEmptyChange) {
    LayoutDocument document(kBase);
    // Key 'a' and scale 360 are what kBase already holds. Each call succeeds but records nothing
    // to undo.
    for (const EditOutcome& outcome : {document.SetKey(Section(0), U'a'), document.SetScale(360)}) {
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome.undo->Empty());
    }
    EXPECT_EQ(document.Bytes(), kBase);
}

// Arrow keys held down: many moves, one undo step.
TEST(DocumentEdits, MergedMovesUndoInOneStep) {
    // Three steps of one column, the turnout from x 9 to 12. UndoBoth folds each step's undo into
    // the one gathered so far, starting from an empty change.
    LayoutDocument document(kBase);
    DocumentChange undo;
    for (int step = 0; step < 3; ++step) {
        const EditOutcome outcome = document.Move(std::vector{Turnout(0), Track(1)}, 1, 0);
        ASSERT_TRUE(outcome);
        undo = UndoBoth(undo, *outcome.undo);
    }
    const std::string moved = document.Bytes();
    const DocumentChange redo = document.Apply(undo);
    EXPECT_EQ(document.Bytes(), kBase);
    document.Apply(redo);
    EXPECT_EQ(document.Bytes(), moved);
}

// ---- section numbers ------------------------------------------------------

TEST(DocumentEdits, DeletingSectionsRenumbersTheFeedsAfterThem) {
    // Three sections, with tracks fed by 1, 2, 3, 0 and 5; feed 0 means none. Feed 5 points past
    // the three sections and drops to 3 because two deleted sections lie below it.
    const std::string before =
        "agleis 1 2 1 1 2 1 a\nagleis 3 4 1 2 2 2 b\nagleis 5 6 1 3 2 3 c\n"
        "gleis 1 1 2 1 1\ngleis 1 2 2 2 2\ngleis 1 3 2 3 3\ngleis 1 4 2 4 0\ngleis 1 5 2 5 5\n";
    LayoutDocument document(before);
    const EditOutcome outcome = document.Delete(std::vector{Section(0), Section(2)});
    ASSERT_TRUE(outcome) << outcome.refusal;
    // Fed by a deleted section: none; by the second: now the first; a number
    // beyond the sections keeps pointing past them.
    EXPECT_EQ(document.Bytes(),
              "agleis 3 4 1 2 2 2 b\n"
              "gleis 1 1 2 1 0\ngleis 1 2 2 2 1\ngleis 1 3 2 3 0\ngleis 1 4 2 4 0\ngleis 1 5 2 5 3\n");
    document.Apply(*outcome.undo);
    EXPECT_EQ(document.Bytes(), before);
}

// The new section is appended after the last agleis line, and so gets the next number, 3. The
// existing feeds 1 and 2 still name the same sections.
TEST(DocumentEdits, AddingASectionShiftsNoFeed) {
    const std::string before = "agleis 1 2 1 1 2 1 a\ngleis 1 1 2 1 1\nagleis 3 4 1 2 2 2 b\ngleis 1 2 2 2 2\n";
    LayoutDocument document(before);
    ASSERT_TRUE(document.Add(SectionRecord{5, 6, {1, 3}, {2, 3}, U'c', {}}));
    EXPECT_EQ(document.Bytes(),
              "agleis 1 2 1 1 2 1 a\ngleis 1 1 2 1 1\nagleis 3 4 1 2 2 2 b\nagleis 5 6 1 3 2 3 c\n"
              "gleis 1 2 2 2 2\n");
}

// ---- random sequences -----------------------------------------------------

// After every edit, made or refused, the document's tables are what the
// panel reads from the bytes it would save; undoing every edit, newest
// first, gives back the opened bytes.
TEST(DocumentEdits, RandomEditSequencesStayReadableAndUndoToTheOriginal) {
    // The seed picks one of three files. The third mixes Windows-1252, CRLF, a comment glued to a
    // field and a short last line without an ending.
    const std::vector<std::string> files = {
        kBase, testing::BytesOf(std::string(STELLPULT_SOURCE_DIR) + "/examples/norvalde.txt"),
        "ma\xDFstab 240\r\nagleis 1 2 3 4 5 6 \xE4\r\ngleis 1 1 2 1 1'x\r\ngleis 1 2"};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const std::string& original = files[seed % files.size()];
        LayoutDocument document(original);
        std::vector<std::pair<DocumentChange, std::string>> undos;  // with the bytes before
        // Uniform in 0..below-1. The max keeps the range valid when below is 0, as when a kind has
        // no elements, and then always gives 0.
        const auto any = [&](int below) {
            return std::uniform_int_distribution<int>(0, std::max(below, 1) - 1)(random);
        };
        const auto kind = [&] {
            constexpr ElementKind kinds[] = {ElementKind::Track, ElementKind::Section, ElementKind::Turnout,
                                             ElementKind::Throttle, ElementKind::AllOffButton};
            return kinds[any(5)];
        };
        for (int step = 0; step < 25; ++step) {
            const std::string before = document.Bytes();
            const ElementKind k = kind();
            // The index may be one past the last element of its kind, so edits of missing elements
            // and their refusals get exercised too.
            const ElementRef ref{k, any(document.Count(k) + 1)};
            EditOutcome outcome;
            // Values 0 to 8 pick an edit; 9, caught by default, undoes the newest edit instead.
            switch (any(10)) {
                // Steps run from -2 to 2, so moves off the grid's low edge are tried.
                case 0:
                    // With single points along, some of them of the moved elements themselves.
                    outcome =
                        document.Move(std::vector{ref, ElementRef{kind(), 0}}, any(5) - 2, any(5) - 2,
                                      std::vector{ElementPoint{{kind(), any(3)}, any(3)}, ElementPoint{ref, any(3)}});
                    break;
                case 1:
                    // Bits from 0 to 259 reach past any valid range often enough to hit refusals.
                    outcome = document.SetBits(ref, {any(260), any(260)});
                    break;
                case 2:
                    outcome = document.SetKey(ref, static_cast<char32_t>(U'a' + any(3)));
                    break;
                case 3:
                    // The element index is used as a track number whatever kind was drawn, and
                    // feeds up to 5 may name missing sections.
                    outcome = document.SetFeedingSection(ref.index, any(6));
                    break;
                case 4:
                    outcome = document.SetName(ref, any(3) == 0 ? "" : "Name " + std::to_string(any(9)));
                    break;
                case 5:
                    outcome = document.Delete(std::vector{ref});
                    break;
                case 6:
                    outcome =
                        document.Add(SectionRecord{17, 18, {static_cast<std::uint8_t>(any(30)), 1}, {4, 4}, U'z', {}});
                    break;
                case 7:
                    outcome = document.Add(TrackRecord{{1, 1}, {2, static_cast<std::uint8_t>(any(30))}, 1, {}}, "neu");
                    break;
                case 8:
                    // The first point's x runs from -5 to 34, so some placements are off the grid
                    // and must be refused.
                    outcome = document.Place(std::vector{PointPlace{{ref, any(3)}, any(40) - 5, any(30)},
                                                         PointPlace{{ref, any(3)}, any(30), any(30)}});
                    break;
                default:
                    // Undoing must give back the exact bytes that stood before that edit. The
                    // continue skips recording the undo as an edit and skips the tables check.
                    if (!undos.empty()) {
                        document.Apply(undos.back().first);
                        EXPECT_EQ(document.Bytes(), undos.back().second) << "seed " << seed;
                        undos.pop_back();
                    }
                    continue;
            }
            // A made edit is kept with the bytes it started from. A refused one must have left the
            // bytes alone.
            if (outcome) {
                undos.push_back({*outcome.undo, before});
            } else {
                ASSERT_EQ(document.Bytes(), before) << "seed " << seed << ": " << outcome.refusal;
            }
            ASSERT_EQ(document.Records(), ReaderLayout(document.Bytes()))
                << "seed " << seed << " step " << step << "\n"
                << document.Bytes();
        }
        // Undos are applied newest first; each is built against the bytes its own edit left
        // behind.
        while (!undos.empty()) {
            document.Apply(undos.back().first);
            undos.pop_back();
        }
        ASSERT_EQ(document.Bytes(), original) << "seed " << seed;
    }
}

// ---- saving ---------------------------------------------------------------

TEST(DocumentFile, SavingKeepsThePreviousVersionBesideTheFile) {
    // The file's bytes are kBase, so the backup written by the first save can be compared with it.
    testing::ScratchDirectory folder;
    folder.Write("anlage.txt", kBase);
    std::string reason;
    auto document = OpenLayoutDocument(folder.path() / "anlage.txt", &reason);
    ASSERT_TRUE(document) << reason;
    ASSERT_TRUE(document->Move(std::vector{Track(0)}, 1, 0));
    // Saving returns an empty string on success and a reason otherwise.
    ASSERT_EQ(SaveLayoutDocument(*document, folder.path() / "anlage.txt"), "");
    EXPECT_EQ(folder.Read("anlage.txt"), document->Bytes());
    // The backup holds what the file held before this save, not the bytes opened into the
    // document.
    EXPECT_EQ(folder.Read("anlage.txt.bak"), kBase);
    // Nothing else beside it, and no second *.txt for the panel's list.
    std::vector<std::string> names;
    // The directory is listed to show that saving leaves no temporary file next to the layout.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"anlage.txt", "anlage.txt.bak"}));

    // A second save backs up the first one.
    const std::string first = document->Bytes();
    // Another one-column move of track 0, so the second save writes different bytes than the
    // first.
    ASSERT_TRUE(document->Move(std::vector{Track(0)}, 1, 0));
    ASSERT_EQ(SaveLayoutDocument(*document, folder.path() / "anlage.txt"), "");
    // The second save overwrites the backup with the first save's bytes.
    EXPECT_EQ(folder.Read("anlage.txt.bak"), first);
}

// With no file at the path there is nothing to back up, so no .bak appears.
TEST(DocumentFile, ANewFileHasNoBackupAndAFailedSaveSaysWhy) {
    testing::ScratchDirectory folder;
    LayoutDocument document;
    ASSERT_TRUE(document.Add(TrackRecord{{1, 1}, {2, 1}, 0, {}}));
    ASSERT_EQ(SaveLayoutDocument(document, folder.path() / "neu.txt"), "");
    EXPECT_EQ(folder.Read("neu.txt"), "gleis 1 1 2 1 0\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "neu.txt.bak"));
    // The folder "fehlt" does not exist. Saving into it fails with a reason and must not create
    // the folder.
    EXPECT_NE(SaveLayoutDocument(document, folder.path() / "fehlt" / "neu.txt"), "");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "fehlt"));
}

}  // namespace
}  // namespace stellpult
