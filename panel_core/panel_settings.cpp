// paramet.txt: read at every load, written by "Speichern".
#include "file_io.h"
#include "panel.h"
#include "settings_file.h"

namespace stellpult {

std::string Panel::ReadSettings() {
    const std::optional<std::string> bytes = ReadWholeFile(directory_ / kSettingsFileName);
    if (!bytes) {
        state_.curve = DefaultCurve();
        return {};
    }
    const StoredSettings stored = ParseSettings(*bytes);
    // The stored number becomes the list's choice. -1 (also what the parser
    // makes of a number that names no entry) leaves none chosen, so that
    // "Speichern" writes it back; a port that is open stays open as it is.
    if (stored.portIndex >= 0)
        ChoosePortEntry(stored.portIndex, true);
    else
        state_.portIndex = -1;
    state_.curve = stored.curve;
    return stored.layoutName;
}

bool Panel::SaveSettings() {
    const std::filesystem::path path = directory_ / kSettingsFileName;
    // The settings file is never stored as the layout (the next start would
    // load it): the layout stored before stays.
    std::string layout = state_.layoutFile;
    if (layout == kSettingsFileName) {
        const std::optional<std::string> stored = ReadWholeFile(path);
        layout = stored ? ParseSettings(*stored).layoutName : std::string();
    }
    const std::string reason = ReplaceFile(path, FormatSettings({state_.portIndex, layout, state_.curve}));
    if (!reason.empty()) {
        host_.ShowMessage({kErrorTitle,
                           "Die Einstellungen konnten nicht gespeichert werden.\n" + path.string() + ": " + reason,
                           MessageIcon::Warning});
        return false;
    }
    host_.ShowPage(Page::Gleisplan);
    return true;
}

}  // namespace stellpult
