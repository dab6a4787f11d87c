// Only regular files of a bounded size are read; anything else is unreadable
// at once, with its reason, and never waited on.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "file_io.h"
#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

struct Refused {
    const char* what;
    std::function<std::filesystem::path(const ScratchDirectory&)> make;
    std::string reason;
    friend void PrintTo(const Refused& row, std::ostream* out) { *out << row.what; }
};

class ReadWholeFileRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(ReadWholeFileRefuses, WithItsReason) {
    ScratchDirectory directory;
    const std::filesystem::path path = GetParam().make(directory);
    std::string reason;
    EXPECT_EQ(ReadWholeFile(path, &reason), std::nullopt);
    EXPECT_EQ(reason, GetParam().reason);
}

const std::string kTooLarge = "zu gro\u00DF (mehr als 4 MiB)";
const std::string kNotRegular = "keine normale Datei (ein Ger\u00E4t, eine FIFO oder ein Socket)";

std::filesystem::path SizedFile(const ScratchDirectory& directory, std::uintmax_t size) {
    const std::filesystem::path path = directory.path() / "gross.txt";
    directory.Write("gross.txt", "");
    std::filesystem::resize_file(path, size);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    SpecialAndOversized, ReadWholeFileRefuses,
    ::testing::Values(
        // A FIFO with no writer: opening it to read would wait forever.
        Refused{"Fifo",
                [](const ScratchDirectory& d) {
                    const auto path = d.path() / "paramet.txt";
                    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                    return path;
                },
                kNotRegular},
        // A device behind a link: it never ends.
        Refused{"LinkToDevZero",
                [](const ScratchDirectory& d) {
                    const auto path = d.path() / "anlage.txt";
                    std::filesystem::create_symlink("/dev/zero", path);
                    return path;
                },
                kNotRegular},
        Refused{"OneByteOverTheLimit", [](const ScratchDirectory& d) { return SizedFile(d, kMaxFileBytes + 1); },
                kTooLarge},
        Refused{"Folder", [](const ScratchDirectory& d) { return d.path(); }, "ist ein Ordner"},
        Refused{"Missing", [](const ScratchDirectory& d) { return d.path() / "fehlt.txt"; }, "nicht vorhanden"}),
    [](const auto& row) { return std::string(row.param.what); });

TEST(ReadWholeFile, ReadsARegularFileUpToTheLimit) {
    ScratchDirectory directory;
    directory.Write("anlage.txt", "bytes 1\r\n");
    EXPECT_EQ(ReadWholeFile(directory.path() / "anlage.txt"), "bytes 1\r\n");
    const std::optional<std::string> largest = ReadWholeFile(SizedFile(directory, kMaxFileBytes));
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->size(), kMaxFileBytes);
}

TEST(ReadWholeStream, ReadsUpToTheLimitOnly) {
    std::istringstream small("bytes 1\n");
    EXPECT_EQ(ReadWholeStream(small), "bytes 1\n");
    std::istringstream large(std::string(kMaxFileBytes + 1, ' '));
    std::string reason;
    EXPECT_EQ(ReadWholeStream(large, &reason), std::nullopt);
    EXPECT_EQ(reason, kTooLarge);
}

// The panel treats such files as it treats unreadable ones.
using SpecialFiles = PanelTest;

TEST_F(SpecialFiles, AFifoAsSettingsFileCountsAsNoSettings) {
    ASSERT_EQ(::mkfifo((directory.path() / "paramet.txt").c_str(), 0600), 0);
    directory.Write("anlage.txt", "bytes 1\nweiche 1 2 1 1 2 2 2 3 a\n");
    panel.ChooseLayoutFile("anlage.txt");
    EXPECT_EQ(host.events, (std::vector<std::string>{"DiscardPlan", "DrawPlan", "ShowPage 1"}));
    EXPECT_EQ(state().portIndex, -1);
}

TEST_F(SpecialFiles, AnOversizedLayoutIsNotLoaded) {
    directory.Write("anlage.txt", "bytes 1\nweiche 1 2 1 1 2 2 2 3 a\n' " + std::string(kMaxFileBytes, 'x') + "\n");
    panel.ChooseLayoutFile("anlage.txt");
    EXPECT_EQ(host.events, (std::vector<std::string>{"DiscardPlan", "ShowPage 0", "ProcessEvents",
                                                     "ShowMessage Fehler...: Bitte eine Konfigurationsdatei "
                                                     "ausw\u00E4hlen\n\u201Eanlage.txt\u201C: zu gro\u00DF (mehr als "
                                                     "4 MiB)"}));
    EXPECT_TRUE(lines.latches.empty());
}

}  // namespace
}  // namespace stellpult::testing
