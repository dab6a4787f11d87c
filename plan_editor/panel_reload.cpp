#include "panel_reload.h"

#include "panel_session.h"

namespace stellpult {

bool ReloadIfShown(PanelSession& session, const std::filesystem::path& saved) {
    const std::string shown = session.state().layoutFile;
    if (shown.empty()) return false;
    // The editor may name the file another way (relative, through a link).
    std::error_code error;
    const std::filesystem::path loaded = session.panel().workingDirectory() / shown;
    const bool same = std::filesystem::equivalent(loaded, saved, error) || loaded == saved;
    if (!same) return false;
    session.Run([shown](Panel& p) { p.ChooseLayoutFile(shown); });
    return true;
}

}  // namespace stellpult
