// The working folder's layout files for the phone's list, with the marks the
// window's list shows: what the checker says of each, and why one cannot load.
#pragma once

#include <QByteArray>
#include <filesystem>
#include <string>

namespace stellpult {

// {"type":"files","files":[{"name","mark","warnings","reason"}...]}: every
// "*.txt" of `folder` by name; mark "clean", "warned" or "unloadable".
QByteArray FilesMessage(const std::filesystem::path& folder);

// True when `name` is one of the files FilesMessage lists.
bool ListedLayoutFile(const std::filesystem::path& folder, const std::string& name);

}  // namespace stellpult
