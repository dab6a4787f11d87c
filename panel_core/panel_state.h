// Everything the panel holds for the life of its window. The window reads it
// to draw itself; only the panel's operations write it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "colours.h"
#include "curve.h"
#include "layout_records.h"
#include "output_image.h"

namespace stellpult {

inline constexpr int kPulseTicks = 5;
inline constexpr int kActiveWidth = 7;
inline constexpr int kInactiveWidth = 1;

enum class Direction : std::uint8_t { Forward = 0, Stop = 1, Reverse = 2 };

struct ThrottleState {
    bool shown = false;  // a freg line of the current load placed its frame
    int slider = 0;      // speed step 0..28
    Direction chosen = Direction::Stop;
    std::string readout = "0 / 0";  // Label2
};

// Text colour of the bit-string read-out: the toolkit's default until a port
// is first chosen.
enum class ReadoutColour { Default, Black, Red };

struct PanelState {
    Layout layout;
    std::string LayoutFile;  // bare name in the working directory

    OutputImage Outputs{};
    std::array<std::uint8_t, kTurnoutCapacity> PulseLeft{};
    std::array<std::uint8_t, kTurnoutCapacity> ActiveLeg{};     // 1 or 2, what the plan shows
    std::array<std::uint8_t, kSectionCapacity> SectionState{};  // 0 off, 1 throttle 0, 2 throttle 1
    std::array<Rgb, kTrackCapacity + 1> TrackColours{};         // Line4, refreshed at every send
    std::array<ThrottleState, kThrottleCapacity> throttles{};

    Curve curve = DefaultCurve();
    int curveSpan = kSpeedSteps;  // the graph's x step is W / curveSpan (28, or 29 after an edit)
    std::string curveReadout;     // Label3

    int portIndex = -1;  // chosen entry of the port list, -1 = none
    Rgb lamp = kRed;
    std::string portReason;  // why the lamp is red, when a port was tried
    ReadoutColour readoutColour = ReadoutColour::Default;
    std::string readout;  // Label1: the image as last sent

    std::string WindowTitle() const { return layout.Title.value_or(kDesignTitle); }
    bool Pulsing(int turnout) const { return PulseLeft[static_cast<std::size_t>(turnout)] != 0; }
    Rgb SectionColour(int section) const {
        const int state = SectionState[static_cast<std::size_t>(section)];
        return state == 0 ? kOffColour : kThrottleColour[state - 1];
    }
    Rgb LegColour(int turnout, int leg) const {
        return ActiveLeg[static_cast<std::size_t>(turnout)] == leg ? kSetColour : kOffColour;
    }
    int LegWidth(int turnout, int leg) const {
        return ActiveLeg[static_cast<std::size_t>(turnout)] == leg ? kActiveWidth : kInactiveWidth;
    }

    PanelState() {
        ActiveLeg.fill(1);
        TrackColours.fill(kTrackColour);
    }
};

}  // namespace stellpult
