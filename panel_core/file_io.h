// Reading and writing whole files in one go, with the system's reason on failure.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace stellpult {

// The file's bytes, or nullopt with `reason` set (German).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* reason = nullptr);

// Writes a temporary file beside `path` and renames it over `path`, so that
// a failed or interrupted write never leaves a truncated file behind.
// Returns the empty string on success, else the reason (German).
std::string ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

std::string ReasonOf(const std::error_code& error);

}  // namespace stellpult
