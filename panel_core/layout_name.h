// The load's name check, also asked by the window's file list before any load.
#pragma once

#include <filesystem>
#include <string>

namespace stellpult {

// Why `name` is no layout file of `directory`, in German for the user; empty
// when it is one. A layout file is a normal, visible file of exactly this
// name in `directory`: no directory part, no wildcard, the listing yields
// the name itself, and it is not the settings file.
std::string LayoutNameProblem(const std::filesystem::path& directory, const std::string& name);

}  // namespace stellpult
