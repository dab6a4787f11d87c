// Everything the panel holds for the life of its window. The window reads it
// to draw itself; only the panel's operations write it.
//
// Names: members that the design names keep its spelling (LayoutFile,
// Outputs, trackColours); all others are camelCase.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "colours.h"
#include "curve.h"
#include "layout_records.h"
#include "output_image.h"
#include "section_state.h"
#include "throttle_state.h"
#include "turnout_state.h"

namespace stellpult {

// Line widths in pixels of an active and an inactive turnout leg.
inline constexpr int kActiveWidth = 7;
inline constexpr int kInactiveWidth = 1;

// Text colour of the bit-string read-out: the toolkit's default until a port
// is first chosen.
enum class ReadoutColour { Default, Black, Red };

struct PanelState {
    Layout layout;
    std::string LayoutFile;  // bare name in the working directory
    // The layout file whose outputs the image holds: a reload of this name
    // keeps them, any other file starts from a clean image. Empty when the
    // image holds no layout's outputs.
    std::string loadedFile;

    OutputImage Outputs;
    std::array<TurnoutState, kTurnoutCapacity> turnouts{};
    std::array<SectionState, kSectionCapacity> sections{};
    std::array<Rgb, kTrackCapacity + 1> trackColours{};  // Line4, refreshed at every send
    std::array<ThrottleState, kThrottleCapacity> throttles{};

    Curve curve = DefaultCurve();
    int curveSpan = kSpeedSteps;  // the graph's x step is W / curveSpan (28, or 29 after an edit)
    std::string curveReadout;     // Label3

    int portIndex = -1;  // chosen entry of the port list, -1 = none
    Rgb lamp = kRed;
    std::string portReason;  // why the lamp is red, when a port was tried
    ReadoutColour readoutColour = ReadoutColour::Default;
    std::string readout;  // Label1: the image as last sent

    std::string WindowTitle() const { return layout.title.value_or(kDesignTitle); }
    const TurnoutState& Turnout(int i) const { return turnouts[static_cast<std::size_t>(i)]; }
    const SectionState& Section(int i) const { return sections[static_cast<std::size_t>(i)]; }
    const ThrottleState& Throttle(int t) const { return throttles[static_cast<std::size_t>(t)]; }

    bool Pulsing(int turnout) const { return Turnout(turnout).Pulsing(); }
    Rgb SectionColour(int section) const { return Section(section).Colour(); }
    Rgb LegColour(int turnout, TurnoutLeg leg) const { return Turnout(turnout).leg == leg ? kSetColour : kOffColour; }
    int LegWidth(int turnout, TurnoutLeg leg) const {
        return Turnout(turnout).leg == leg ? kActiveWidth : kInactiveWidth;
    }

    PanelState() { trackColours.fill(kTrackColour); }
};

}  // namespace stellpult
