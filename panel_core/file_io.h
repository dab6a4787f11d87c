// Reading and writing whole files in one go, with the system's reason on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace stellpult {

// Larger files are refused unread: far beyond any real layout or settings
// file, and small enough that no file can exhaust the memory.
inline constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

// The bytes of a regular file of at most kMaxFileBytes, or nullopt with
// `reason` set (German). A FIFO, a device or a socket is refused without
// waiting on it: it counts as unreadable.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* reason = nullptr);

// Everything left in `in`, at most kMaxFileBytes, or nullopt with `reason` set.
std::optional<std::string> ReadWholeStream(std::istream& in, std::string* reason = nullptr);

// Writes `bytes` as the file `path` so that nothing is lost or exposed:
// - a symbolic link is followed: its target gets the bytes, the link stays;
// - a folder, a special file or a file without write permission (for
//   anyone: also root) is refused, not replaced; so is a save into a folder
//   without write permission;
// - the file keeps its mode, owner and group. Normally a temporary file
//   beside it (created under a name no existing file or link has) is renamed
//   over it, so that a failed or interrupted write never leaves a truncated
//   file. A file with several hard links, or one whose owner or group the
//   new file could not get, is overwritten in place instead: its links,
//   owner and group stay (the layout's backup was written before);
// - a new file gets the usual mode (0666 less the umask).
// Returns the empty string on success, else the reason (German).
std::string ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// The reason ReplaceFile(path, ...) would refuse now, without writing; the
// empty string when it would try.
std::string WriteRefusal(const std::filesystem::path& path);

// Writes `bytes` as a new file `copy` beside `original` (a backup, a
// recovery file), with the original's mode and group (the usual mode when
// the original does not exist). Whatever `copy` was is replaced in one step;
// a link there is replaced, never followed. Returns the reason on failure.
std::string WriteCopyOf(const std::filesystem::path& original, const std::filesystem::path& copy,
                        std::string_view bytes);

// What tells whether a file changed on disk: which file the name means,
// its size and its time of last change.
struct FileStamp {
    bool exists = false;
    std::uintmax_t device = 0, inode = 0, size = 0;
    std::int64_t changedSeconds = 0, changedNanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp StampOf(const std::filesystem::path& path);

std::string ReasonOf(const std::error_code& error);

}  // namespace stellpult
