// Reading and writing whole files in one go, with the system's reason on failure.
#pragma once

#include <cstddef>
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

// Writes a temporary file beside `path` and renames it over `path`, so that
// a failed or interrupted write never leaves a truncated file behind.
// Returns the empty string on success, else the reason (German).
std::string ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

std::string ReasonOf(const std::error_code& error);

}  // namespace stellpult
