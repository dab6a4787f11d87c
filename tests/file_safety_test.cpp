// What a save does to the file it writes, its backup and what lies beside
// them: nothing is lost or exposed. Run as an unprivileged user (ctest does
// so through setpriv when it runs as root): root may write where the user
// may not and would hide the faults these cases look for.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "document_file.h"
#include "file_io.h"
#include <gtest/gtest.h>

#include "test_support.h"

namespace stellpult::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOld = "bytes 1\ngleis 1 1 2 1 0\n";
constexpr const char* kNew = "bytes 1\ngleis 1 1 3 1 0\n";

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

struct stat StatOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// A group of this user other than its own, for a file that keeps its group.
std::optional<gid_t> OtherGroup() {
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] != ::getegid()) return groups[i];
    }
    return std::nullopt;
}

enum class Writer { Layout, Settings };

struct Case {
    const char* what;
    Writer writer;
    // Prepares the folder; returns the name the save writes.
    std::function<std::string(const ScratchDirectory&)> prepare;
    std::string refusal;  // a part of the reason; empty: the save succeeds
    std::function<void(const ScratchDirectory&)> check;
    friend void PrintTo(const Case& row, std::ostream* out) { *out << row.what; }
};

std::string Save(Writer writer, const fs::path& path) {
    if (writer == Writer::Settings) return ReplaceFile(path, kNew);
    return SaveLayoutDocument(LayoutDocument(kNew), path);
}

std::string WithMode(const ScratchDirectory& d, const std::string& name, mode_t mode) {
    d.Write(name, kOld);
    ::chmod((d.path() / name).c_str(), mode);
    return name;
}

class FileSafety : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_NE(::geteuid(), 0u) << "run as an unprivileged user: root would hide the faults";
        ::umask(022);
    }
    void TearDown() override {
        // Writable again, so that the scratch folder can go.
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            if (!entry.is_symlink()) ::chmod(entry.path().c_str(), 0700);
        }
        ::chmod(folder.path().c_str(), 0700);
    }
    ScratchDirectory folder;
};

TEST_P(FileSafety, Save) {
    const Case& row = GetParam();
    const std::string name = row.prepare(folder);
    const std::string reason = Save(row.writer, folder.path() / name);
    if (row.refusal.empty()) {
        EXPECT_EQ(reason, "");
    } else {
        EXPECT_NE(reason.find(row.refusal), std::string::npos) << reason;
    }
    row.check(folder);
    // Never a temporary file left behind.
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string left = entry.path().filename().string();
        EXPECT_TRUE(left.find(".neu") == std::string::npos || left == "anlage.txt.neu") << left;
    }
}

const auto kUnchanged = [](const ScratchDirectory& d) {
    EXPECT_EQ(d.Read("anlage.txt"), kOld);
    EXPECT_FALSE(fs::exists(d.path() / "anlage.txt.bak"));
};

INSTANTIATE_TEST_SUITE_P(
    Table, FileSafety,
    ::testing::Values(
        Case{"PrivateFileAndItsBackupStayPrivate", Writer::Layout,
             [](const ScratchDirectory& d) { return WithMode(d, "anlage.txt", 0600); }, "",
             [](const ScratchDirectory& d) {
                 EXPECT_EQ(d.Read("anlage.txt"), kNew);
                 EXPECT_EQ(d.Read("anlage.txt.bak"), kOld);
                 EXPECT_EQ(ModeOf(d.path() / "anlage.txt"), 0600u);
                 EXPECT_EQ(ModeOf(d.path() / "anlage.txt.bak"), 0600u);
             }},
        // The umask (022) would take the group's write away from a new file.
        Case{"GroupWritableStaysSo", Writer::Layout,
             [](const ScratchDirectory& d) { return WithMode(d, "anlage.txt", 0664); }, "",
             [](const ScratchDirectory& d) {
                 EXPECT_EQ(ModeOf(d.path() / "anlage.txt"), 0664u);
                 EXPECT_EQ(ModeOf(d.path() / "anlage.txt.bak"), 0664u);
             }},
        Case{"SettingsKeepTheirMode", Writer::Settings,
             [](const ScratchDirectory& d) { return WithMode(d, "paramet.txt", 0640); }, "",
             [](const ScratchDirectory& d) {
                 EXPECT_EQ(d.Read("paramet.txt"), kNew);
                 EXPECT_EQ(ModeOf(d.path() / "paramet.txt"), 0640u);
             }},
        Case{"ANewFileGetsTheUsualMode", Writer::Settings, [](const ScratchDirectory&) { return "paramet.txt"; }, "",
             [](const ScratchDirectory& d) { EXPECT_EQ(ModeOf(d.path() / "paramet.txt"), 0644u); }},
        Case{"ReadOnlyFileIsRefused", Writer::Layout,
             [](const ScratchDirectory& d) { return WithMode(d, "anlage.txt", 0444); }, "schreibgesch\u00FCtzt",
             [](const ScratchDirectory& d) {
                 kUnchanged(d);
                 EXPECT_EQ(ModeOf(d.path() / "anlage.txt"), 0444u);
             }},
        Case{"ReadOnlySettingsAreRefused", Writer::Settings,
             [](const ScratchDirectory& d) { return WithMode(d, "paramet.txt", 0444); }, "schreibgesch\u00FCtzt",
             [](const ScratchDirectory& d) { EXPECT_EQ(d.Read("paramet.txt"), kOld); }},
        Case{"ReadOnlyFolderIsRefusedByName", Writer::Layout,
             [](const ScratchDirectory& d) {
                 fs::create_directory(d.path() / "nur-lesen");
                 d.Write("nur-lesen/anlage.txt", kOld);
                 ::chmod((d.path() / "nur-lesen").c_str(), 0555);
                 return "nur-lesen/anlage.txt";
             },
             "nur-lesen\u201C ist schreibgesch\u00FCtzt",
             [](const ScratchDirectory& d) { EXPECT_EQ(d.Read("nur-lesen/anlage.txt"), kOld); }},
        Case{"AFolderIsRefused", Writer::Layout,
             [](const ScratchDirectory& d) {
                 fs::create_directory(d.path() / "anlage.txt");
                 return "anlage.txt";
             },
             "ist ein Ordner", [](const ScratchDirectory& d) { EXPECT_TRUE(fs::is_directory(d.path() / "anlage.txt")); }},
        // The link stays a link; its target gets the edit.
        Case{"ASymlinkIsWrittenThrough", Writer::Layout,
             [](const ScratchDirectory& d) {
                 fs::create_directory(d.path() / "ablage");
                 WithMode(d, "ablage/echt.txt", 0600);
                 fs::create_symlink("ablage/echt.txt", d.path() / "anlage.txt");
                 return "anlage.txt";
             },
             "",
             [](const ScratchDirectory& d) {
                 EXPECT_TRUE(fs::is_symlink(d.path() / "anlage.txt"));
                 EXPECT_EQ(d.Read("ablage/echt.txt"), kNew);
                 EXPECT_EQ(ModeOf(d.path() / "ablage/echt.txt"), 0600u);
                 EXPECT_EQ(d.Read("anlage.txt.bak"), kOld);
             }},
        Case{"HardLinksStayOneFile", Writer::Layout,
             [](const ScratchDirectory& d) {
                 WithMode(d, "anlage.txt", 0640);
                 fs::create_hard_link(d.path() / "anlage.txt", d.path() / "zweitname.txt");
                 return "anlage.txt";
             },
             "",
             [](const ScratchDirectory& d) {
                 EXPECT_EQ(d.Read("zweitname.txt"), kNew);
                 EXPECT_EQ(StatOf(d.path() / "anlage.txt").st_ino, StatOf(d.path() / "zweitname.txt").st_ino);
                 EXPECT_EQ(ModeOf(d.path() / "anlage.txt"), 0640u);
                 EXPECT_EQ(d.Read("anlage.txt.bak"), kOld);
             }},
        // A link planted where the temporary file would go is neither
        // followed nor replaced.
        Case{"ALinkAtTheTemporaryNameIsLeftAlone", Writer::Layout,
             [](const ScratchDirectory& d) {
                 d.Write("opfer.txt", "fremd\n");
                 fs::create_symlink("opfer.txt", d.path() / "anlage.txt.neu");
                 return WithMode(d, "anlage.txt", 0644);
             },
             "",
             [](const ScratchDirectory& d) {
                 EXPECT_EQ(d.Read("opfer.txt"), "fremd\n");
                 EXPECT_TRUE(fs::is_symlink(d.path() / "anlage.txt.neu"));
                 EXPECT_EQ(d.Read("anlage.txt"), kNew);
             }},
        Case{"ALinkAtTheBackupIsReplacedNotFollowed", Writer::Layout,
             [](const ScratchDirectory& d) {
                 d.Write("opfer.txt", "fremd\n");
                 fs::create_symlink("opfer.txt", d.path() / "anlage.txt.bak");
                 return WithMode(d, "anlage.txt", 0600);
             },
             "",
             [](const ScratchDirectory& d) {
                 EXPECT_EQ(d.Read("opfer.txt"), "fremd\n");
                 EXPECT_FALSE(fs::is_symlink(d.path() / "anlage.txt.bak"));
                 EXPECT_EQ(d.Read("anlage.txt.bak"), kOld);
                 EXPECT_EQ(ModeOf(d.path() / "anlage.txt.bak"), 0600u);
             }}),
    [](const auto& row) { return std::string(row.param.what); });

// A file of one of the user's other groups keeps that group, and so does
// its backup: the new file would get the user's own group.
TEST(FileSafetyGroup, AFileAndItsBackupKeepTheirGroup) {
    ASSERT_NE(::geteuid(), 0u) << "run as an unprivileged user: root would hide the faults";
    const std::optional<gid_t> group = OtherGroup();
    if (!group) GTEST_SKIP() << "this user belongs to one group only";
    ScratchDirectory folder;
    const fs::path file = folder.path() / "anlage.txt";
    WithMode(folder, "anlage.txt", 0660);
    ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), *group), 0);
    ASSERT_EQ(SaveLayoutDocument(LayoutDocument(kNew), file), "");
    EXPECT_EQ(folder.Read("anlage.txt"), kNew);
    EXPECT_EQ(StatOf(file).st_gid, *group);
    EXPECT_EQ(ModeOf(file), 0660u);
    EXPECT_EQ(StatOf(folder.path() / "anlage.txt.bak").st_gid, *group);
}

// What the editor compares to notice a change by another program.
TEST(FileSafetyStamp, ChangesWithEveryWriteOfTheFile) {
    ScratchDirectory folder;
    const fs::path file = folder.path() / "anlage.txt";
    EXPECT_FALSE(StampOf(file).exists);
    folder.Write("anlage.txt", kOld);
    const FileStamp opened = StampOf(file);
    EXPECT_TRUE(opened.exists);
    EXPECT_EQ(StampOf(file), opened);
    ASSERT_EQ(ReplaceFile(file, kOld), "");  // the same bytes, a new file
    EXPECT_NE(StampOf(file), opened);
}

}  // namespace
}  // namespace stellpult::testing
