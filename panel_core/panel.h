// The panel: its state and every operation a user can start.
#pragma once

#include <filesystem>
#include <string>

#include "line_library.h"
#include "panel_host.h"
#include "panel_state.h"

namespace stellpult {

inline constexpr const char* kPortEntries[2] = {"COM1:", "COM2:"};
inline constexpr const char* kChooseLayoutMessage = "Bitte eine Konfigurationsdatei ausw\u00E4hlen";
inline constexpr const char* kErrorTitle = "Fehler...";

enum MouseButton : unsigned { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

class Panel {
public:
    Panel(LineLibrary& lines, PanelHost& host, std::filesystem::path workingDirectory);

    const PanelState& state() const { return state_; }
    const std::filesystem::path& workingDirectory() const { return directory_; }

    // Port list and line library.
    void ChoosePort(int index);  // the user picked an entry (again)
    void SelectPort();
    void ClosePort();

    // Output image.
    void SendOutputs();

    // Turnouts.
    void ToggleTurnout(int i);
    void ResetTurnouts();
    void PulseTick();
    // Ends every running pulse at once: clears both coil bits of each pulsing
    // turnout, puts its button back, and sends once if any pulse ran.
    void EndPulses();

    // Sections.
    void CycleSection(int i);
    void AllOff();

    // Throttles. ChooseOption and SetSlider are how the options and sliders
    // change, whether the user or the panel moves them: a changed value runs
    // its handler at once, nested; an unchanged one runs nothing.
    void ChooseOption(int k);
    void SetSlider(int throttle, int value);
    void SelectDirection(int k);
    void SpeedChanged(int throttle);

    void HandleKey(char32_t c);

    // Curve editor; positions in twips from the area's top left corner.
    void DrawCurve();
    void EditCurve(unsigned buttons, double x, double y);

    // Loading and settings.
    void LoadPanel();
    void ChooseLayoutFile(const std::string& name);  // a choice in the file list
    std::string ReadSettings();                      // yields the stored layout name
    bool SaveSettings();                             // false when saving failed (shown to the user)

    // Shut-down: "Ende" (or Esc) clears everything; any other close only ends
    // running pulses. Both close the port; only the first call does anything.
    void Ende();
    void WindowClosing();

private:
    void SetBit(int bit, bool set) { state_.Outputs[static_cast<std::size_t>(bit)] = set ? kSet : kClear; }
    void ChoosePortEntry(int index, bool fromSettings);
    bool LayoutNamePasses(const std::string& name) const;
    void StopLoad();

    LineLibrary& lines_;
    PanelHost& host_;
    std::filesystem::path directory_;
    PanelState state_;
    bool closed_ = false;
};

}  // namespace stellpult
