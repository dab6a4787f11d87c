// The single-copy lock: a lone copy always starts, whatever state the
// runtime folder is in, and two copies still exclude each other where the
// lock can be taken at all.
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <fcntl.h>

#include "panel_process.h"

namespace stellpult::testing {
namespace {

constexpr const char* kAlreadyRunning = " wurde bereits gestartet ";
constexpr const char* kUnprotected = "keine Sperre gegen eine zweite Kopie m\u00F6glich";
constexpr uid_t kOtherUser = 65534;  // nobody

struct Prepared {
    PanelProcess::Environment environment;
    int otherCopysLock = -1;  // held by the test, as another user's copy would
};

struct LockCase {
    const char* what;
    std::function<Prepared(const ScratchDirectory&)> prepare;
    bool lockable = true;  // false: no place to lock; the copy starts and says so
    bool needsRoot = false;
    friend void PrintTo(const LockCase& row, std::ostream* out) { *out << row.what; }
};

std::string MakeFolder(const ScratchDirectory& folder, const char* name, std::filesystem::perms perms) {
    const std::filesystem::path path = folder.path() / name;
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path, perms);
    return path.string();
}

// Another user's folder, with that user's copy holding the lock in it.
Prepared AnotherUsersFolder(const ScratchDirectory& folder) {
    const std::string path = MakeFolder(folder, "fremd", std::filesystem::perms::owner_all);
    const std::string lock = path + "/stellpult.lock";
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(::chown(lock.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
    return {{{"XDG_RUNTIME_DIR", path}}, fd};
}

class LoneCopy : public ::testing::TestWithParam<LockCase> {
protected:
    void SetUp() override {
        if (PanelProgram().empty()) GTEST_SKIP() << "STELLPULT_PROGRAM not set";
        if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can act as another user here";
        folder.Write("anlage.txt", "bytes 1\nweiche 1 2 10 5 14 5 14 7 a\n");
        folder.Write("paramet.txt", " 0 \r\nanlage.txt\r\n");
    }
    ScratchDirectory folder;
};

TEST_P(LoneCopy, StartsAndExcludesASecond) {
    const Prepared prepared = GetParam().prepare(folder);
    PanelProcess first(folder, "erste.log", prepared.environment);
    EXPECT_TRUE(WaitFor([&] { return !first.Latches().empty(); }, 20s)) << first.ErrorOutput();
    EXPECT_EQ(first.ErrorOutput().find(kAlreadyRunning), std::string::npos);
    if (GetParam().lockable) {
        EXPECT_EQ(first.ErrorOutput().find(kUnprotected), std::string::npos) << first.ErrorOutput();
        PanelProcess second(folder, "zweite.log", prepared.environment);
        EXPECT_TRUE(WaitFor([&] { return second.ErrorOutput().find(kAlreadyRunning) != std::string::npos; }, 20s));
        EXPECT_FALSE(second.PortOpened());
        // Asked to quit while its message is up, it ends at once, like the first copy.
        second.Signal(SIGTERM);
        EXPECT_EQ(Described(second.WaitForEnd(20s)), "exit code 0");
    } else {
        EXPECT_NE(first.ErrorOutput().find(kUnprotected), std::string::npos) << first.ErrorOutput();
    }
    first.Signal(SIGTERM);
    EXPECT_EQ(Described(first.WaitForEnd(20s)), "exit code 0");
    if (prepared.otherCopysLock >= 0) ::close(prepared.otherCopysLock);
}

using std::filesystem::perms;

INSTANTIATE_TEST_SUITE_P(
    RuntimeFolder, LoneCopy,
    ::testing::Values(LockCase{"Unset",
                               [](const ScratchDirectory&) {
                                   return Prepared{{{"XDG_RUNTIME_DIR", std::nullopt}}};
                               }},
                      LockCase{"Missing",
                               [](const ScratchDirectory& f) {
                                   return Prepared{{{"XDG_RUNTIME_DIR", (f.path() / "fehlt").string()}}};
                               }},
                      LockCase{"AFile",
                               [](const ScratchDirectory& f) {
                                   f.Write("datei", "");
                                   return Prepared{{{"XDG_RUNTIME_DIR", (f.path() / "datei").string()}}};
                               }},
                      LockCase{"WritableByAll",
                               [](const ScratchDirectory& f) {
                                   return Prepared{{{"XDG_RUNTIME_DIR", MakeFolder(f, "offen", perms::all)}}};
                               }},
                      LockCase{"ALink",
                               [](const ScratchDirectory& f) {
                                   std::filesystem::create_directory_symlink(MakeFolder(f, "ziel", perms::owner_all),
                                                                             f.path() / "link");
                                   return Prepared{{{"XDG_RUNTIME_DIR", (f.path() / "link").string()}}};
                               }},
                      LockCase{"AnotherUsersWithItsLockHeld", AnotherUsersFolder, true, true},
                      // Neither the runtime folder nor a cache folder: it starts unprotected.
                      LockCase{"NowhereToLock",
                               [](const ScratchDirectory&) {
                                   return Prepared{{{"XDG_RUNTIME_DIR", std::nullopt},
                                                    {"XDG_CACHE_HOME", std::nullopt},
                                                    {"HOME", "/nonexistent"}}};
                               },
                               false},
                      // Another user made the cache folder first: it is not used.
                      LockCase{"CacheFolderOfAnotherUser",
                               [](const ScratchDirectory& f) {
                                   const std::string cache = MakeFolder(f, "cache/stellpult", perms::all);
                                   EXPECT_EQ(::chown(cache.c_str(), kOtherUser, kOtherUser), 0);
                                   return Prepared{{{"XDG_RUNTIME_DIR", std::nullopt}}};
                               },
                               false, true}),
    [](const auto& row) { return std::string(row.param.what); });

}  // namespace
}  // namespace stellpult::testing
