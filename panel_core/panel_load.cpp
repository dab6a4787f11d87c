// Loading a layout, the settings file, and shutting down.
#include "file_io.h"
#include "layout_reader.h"
#include "panel.h"
#include "settings_file.h"

namespace stellpult {

void Panel::LoadPanel() {
    // A coil must not stay energised for a turnout the new layout lacks; this
    // send still uses the old layout's bit count and plain track.
    EndPulses();

    state_.layout.ApplyDefaults();
    host_.DiscardPlan();
    for (ThrottleState& throttle : state_.throttles) throttle.shown = false;
    state_.layout.ClearTables();
    state_.ActiveLeg.fill(1);  // every turnout is drawn fresh, leg 1 active

    const std::string storedName = ReadSettings();
    DrawCurve();
    if (state_.LayoutFile.empty()) state_.LayoutFile = storedName;

    if (!LayoutNamePasses(state_.LayoutFile)) return StopLoad();
    const std::optional<std::string> bytes = ReadWholeFile(directory_ / state_.LayoutFile);
    if (!bytes) return StopLoad();
    ReadLayoutText(*bytes, state_.layout);

    for (std::size_t t = 0; t < state_.throttles.size(); ++t) {
        state_.throttles[t].shown = t < state_.layout.ThrottleCount;
    }
    host_.DrawPlan();
    ResetTurnouts();
    host_.ShowPage(1);
}

void Panel::StopLoad() {
    host_.ShowPage(0);
    host_.ProcessEvents();
    host_.ShowMessage({kErrorTitle, kChooseLayoutMessage, MessageIcon::None});
}

void Panel::ChooseLayoutFile(const std::string& name) {
    state_.LayoutFile = name;
    LoadPanel();
}

// Only a normal, visible file of exactly this name in the working directory.
bool Panel::LayoutNamePasses(const std::string& name) const {
#ifdef _WIN32
    constexpr const char* kRefused = "/\\:*?<>\"";
#else
    constexpr const char* kRefused = "/\\*?";
#endif
    if (name.empty() || name.find_first_of(kRefused) != std::string::npos || name.front() == '.') {
        return false;
    }
    std::error_code error;
    std::filesystem::directory_iterator entries(directory_, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (entries->path().filename().string() == name) return entries->is_regular_file(error);
    }
    return false;
}

std::string Panel::ReadSettings() {
    const std::optional<std::string> bytes = ReadWholeFile(directory_ / kSettingsFileName);
    if (!bytes) {
        state_.curve = DefaultCurve();
        return {};
    }
    const StoredSettings stored = ParseSettings(*bytes);
    if (stored.portIndex >= 0) ChoosePortEntry(stored.portIndex, true);
    state_.curve = stored.curve;
    return stored.layoutName;
}

bool Panel::SaveSettings() {
    const std::filesystem::path path = directory_ / kSettingsFileName;
    const std::string reason = ReplaceFile(path, FormatSettings({state_.portIndex, state_.LayoutFile, state_.curve}));
    if (!reason.empty()) {
        host_.ShowMessage({kErrorTitle,
                           "Die Einstellungen konnten nicht gespeichert werden.\n" + path.string() + ": " + reason,
                           MessageIcon::Warning});
        return false;
    }
    host_.ShowPage(1);
    return true;
}

void Panel::Ende() {
    if (closed_) return;
    AllOff();
    ClosePort();
    closed_ = true;
}

void Panel::WindowClosing() {
    if (closed_) return;
    EndPulses();
    ClosePort();
    closed_ = true;
}

}  // namespace stellpult
