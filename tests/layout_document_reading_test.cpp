// Opening a layout file as a document: the bytes come back unchanged, and the
// document reads every line as the panel's reader does.
#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "layout_document.h"
#include "layout_document_support.h"
#include "layout_pieces.h"

namespace stellpult {
namespace {

using testing::BytesOf;
using testing::ReaderLayout;

struct RoundTripCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, SavesTheSameBytesAndReadsAsThePanel) {
    const std::string& bytes = GetParam().bytes;
    const LayoutDocument document(bytes);
    EXPECT_EQ(document.Bytes(), bytes);
    EXPECT_EQ(document.Records(), ReaderLayout(bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RoundTrip,
    ::testing::Values(
        RoundTripCase{"empty", ""}, RoundTripCase{"only_a_line_end", "\n"},
        RoundTripCase{"comments", "' Kopf\n'\n  ' eingerueckt\ngleis 1 2 3 4 0 ' Gleis\nagleis 1 2 3 4 5 6 a'x\n"},
        RoundTripCase{"crlf", "titel Bahn\r\ngleis 1 2 3 4 0\r\n\r\n"},
        RoundTripCase{"lf", "titel Bahn\ngleis 1 2 3 4 0\n"}, RoundTripCase{"cr", "titel Bahn\rgleis 1 2 3 4 0\r"},
        RoundTripCase{"mixed_ends", "titel Bahn\r\ngleis 1 2 3 4 0\ngleis 2 2 3 4 0\r\r\n\n"},
        RoundTripCase{"no_final_line_end", "gleis 1 2 3 4 0\r\ngleis 2 2 3 4 0"},
        RoundTripCase{"windows1252_umlaut_keys",
                      "ma\xDF"
                      "stab 240\r\nagleis 1 2 3 4 5 6 \xE4 ' S\xFC"
                      "d\r\nweiche 1 2 3 4 5 6 7 8 \xFC\r\n"},
        RoundTripCase{"utf8_umlaut_keys",
                      "ma\xC3\x9Fstab 240\nagleis 1 2 3 4 5 6 \xC3\xA4 ' S\xC3\xBC"
                      "d\n"},
        RoundTripCase{"utf8_mark",
                      "\xEF\xBB\xBFtitel S\xC3\xBC"
                      "d\ngleis 1 2 3 4 0\n"},
        RoundTripCase{"mark_then_windows1252",
                      "\xEF\xBB\xBFtitel S\xFC"
                      "d\r\ngleis 1 2 3 4 0\r\n"},
        RoundTripCase{"skipped_lines",
                      "gleis 1  2 3 4 5\ngleis 256 0 0 0 0\ngleis 1\t2 3 4 5\n gleis 1 2 3 4 0\nGleis 1 2 3 4 0\n"
                      "freg 250 1 1\ntabs 2\nbytes 33\nwieche 1 2\n"},
        RoundTripCase{"odd_spacing",
                      "gleis 1 2 3 4 0      ' weit weg\nagleis 1 2 3 4 5 6 abc  \ntitel  Zwei Blanks  "
                      "\nweiche 1 2 3 4 5 6 7 8 k 9 10 11 12\ngleis 007 -0 3 4 1'x\ntitel\n"},
        RoundTripCase{"undefined_windows1252_bytes", "titel \x81\x8D\x8F\x90\x9D\n"},
        // The limit holds on through the skipped lines after it.
        RoundTripCase{"coil_limit", "bytes 1\nspulen 2\nspulen 0\nspulen 256\nspulen\n"}),
    [](const ::testing::TestParamInfo<RoundTripCase>& row) { return std::string(row.param.name); });

TEST(DocumentReading, RepositoryFilesRoundTripAndReadAsThePanel) {
    const auto files = testing::RepositoryLayoutFiles();
    ASSERT_GE(files.size(), 4u);
    for (const auto& path : files) {
        const std::string bytes = BytesOf(path);
        const LayoutDocument document(bytes);
        EXPECT_EQ(document.Bytes(), bytes) << path;
        EXPECT_EQ(document.Records(), ReaderLayout(bytes)) << path;
    }
}

TEST(DocumentReading, TablesStopAtTheirCapacityAsThePanelsDo) {
    std::string file;
    for (int i = 0; i < 130; ++i) file += "weiche 1 2 3 4 5 6 7 8 w\nagleis 1 2 3 4 5 6 a\n";
    for (int i = 0; i < 257; ++i) file += "gleis 1 2 3 4 " + std::to_string(i % 200) + "\n";
    for (int i = 0; i < 3; ++i) file += "freg " + std::to_string(i) + " 1 1\n";
    const LayoutDocument document(file);
    EXPECT_EQ(document.Records(), ReaderLayout(file));
    EXPECT_EQ(document.Count(ElementKind::Turnout), kTurnoutCapacity);
    EXPECT_EQ(document.Bytes(), file);
}

// Files made of the grammar's pieces in random order, every keyword among
// them: the document and the panel must agree on every one.
TEST(DocumentReading, RandomFilesReadAsThePanel) {
    for (unsigned seed = 1; seed <= 4000; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
        const std::string file = testing::PiecedLayoutFile(pick, static_cast<int>(pick(15)), seed % 2 == 0);
        const LayoutDocument document(file);
        ASSERT_EQ(document.Bytes(), file) << "seed " << seed;
        ASSERT_EQ(document.Records(), ReaderLayout(file)) << "seed " << seed << "\n" << file;
    }
}

// The repository's files with lines bent the ways people bend them: a
// second blank, a tab, a comment glued on, a field gone or one too many, a
// number out of range, a capital, an indent, another line end.
std::string Bent(const std::string& file, std::mt19937& random) {
    std::string out;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        end = end == std::string::npos ? file.size() : end + 1;
        std::string line = file.substr(start, end - start);
        start = end;
        const bool hadEnd = line.ends_with('\n');
        if (hadEnd) line.pop_back();
        const std::size_t blank = line.empty() ? std::string::npos : line.find(' ', random() % line.size());
        switch (random() % 12) {
            case 0:
                if (blank != std::string::npos) line.insert(blank, " ");
                break;
            case 1:
                if (blank != std::string::npos) line[blank] = '\t';
                break;
            case 2:
                line += "'glued";
                break;
            case 3:
                if (const std::size_t last = line.rfind(' '); last != std::string::npos) line.erase(last);
                break;
            case 4:
                line += " 9";
                break;
            case 5:
                if (blank != std::string::npos) line.insert(blank + 1, "25");
                break;
            case 6:
                if (!line.empty()) line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
                break;
            case 7:
                line = " " + line;
                break;
            default:
                break;
        }
        const char* ends[] = {"\n", "\r\n", "\r"};
        out += line + (hadEnd ? ends[random() % 3] : "");
    }
    return out;
}

TEST(DocumentReading, BentRepositoryFilesReadAsThePanel) {
    for (const auto& path : testing::RepositoryLayoutFiles()) {
        const std::string original = BytesOf(path);
        for (unsigned seed = 1; seed <= 200; ++seed) {
            std::mt19937 random(seed);
            const std::string file = Bent(original, random);
            const LayoutDocument document(file);
            ASSERT_EQ(document.Bytes(), file) << path << " seed " << seed;
            ASSERT_EQ(document.Records(), ReaderLayout(file)) << path << " seed " << seed;
        }
    }
}

}  // namespace
}  // namespace stellpult
