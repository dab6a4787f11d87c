// After the editor saved a file: the panel reloads its layout when that is
// the file it shows. The same file, so the outputs stay: trains keep running,
// as with a reload from the file list.
#pragma once

#include <filesystem>

namespace stellpult {

class PanelSession;

// True when the panel reloaded.
bool ReloadIfShown(PanelSession& session, const std::filesystem::path& saved);

}  // namespace stellpult
