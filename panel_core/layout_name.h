// The load's name check, also asked by the window's file list before any load.
#pragma once

#include <filesystem>
#include <string>

namespace stellpult {

// Only a normal, visible file of exactly this name in `directory`: no
// directory part, no wildcard, the listing yields the name itself.
bool LayoutNamePasses(const std::filesystem::path& directory, const std::string& name);

}  // namespace stellpult
