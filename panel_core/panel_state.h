// Everything the panel holds for the life of its window. The window reads it
// to draw itself; only the panel's operations write it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "chain_watch.h"
#include "colours.h"
#include "curve.h"
#include "layout_records.h"
#include "output_image.h"
#include "route_state.h"
#include "section_state.h"
#include "throttle_state.h"
#include "turnout_state.h"

namespace stellpult {

// Where the port stands. The views pick the lamp's and the read-out's
// colours from it.
enum class PortStatus {
    NotTried,  // no entry of the port list chosen yet
    Open,
    Closed,  // opening failed: portReason says why
    // Was open until a line call failed or its device went away (an
    // unplugged adapter): portReason says why. Nothing is sent until the
    // device is back and open again.
    Lost,
};

struct PanelState {
    Layout layout;
    std::string layoutFile;  // bare name in the working directory
    // The layout file whose outputs the image holds: a reload of this name
    // keeps them, any other file starts from a clean image. Empty when the
    // image holds no layout's outputs.
    std::string loadedFile;

    OutputImage outputs;  // the image the panel wants latched
    std::array<TurnoutState, kTurnoutCapacity> turnouts{};
    std::array<SectionState, kSectionCapacity> sections{};
    std::array<Rgb, kTrackCapacity + 1> trackColours{};  // refreshed at every send
    std::array<ThrottleState, kThrottleCapacity> throttles{};
    std::array<RouteState, kRouteCapacity> routes{};

    Curve curve = DefaultCurve();
    int curveSpan = kSpeedSteps;  // the graph's x step is W / curveSpan (28, or 29 after an edit)
    std::string curveReadout;     // under the curve: step and value

    int portIndex = -1;  // chosen entry of the port list, -1 = none
    PortStatus port = PortStatus::NotTried;
    std::string portReason;  // why the port is closed, when it was tried
    std::string readout;     // the bit read-out: the image as last latched
    ChainWatch chain;        // what the return wire tells of the chain

    std::string WindowTitle() const { return layout.title.value_or(kDesignTitle); }
    const TurnoutState& Turnout(int i) const { return turnouts[static_cast<std::size_t>(i)]; }
    const SectionState& Section(int i) const { return sections[static_cast<std::size_t>(i)]; }
    const ThrottleState& Throttle(int t) const { return throttles[static_cast<std::size_t>(t)]; }

    bool Pulsing(int turnout) const { return Turnout(turnout).Pulsing(); }
    Rgb SectionColour(int section) const { return Section(section).Colour(); }
    // panel_routes.cpp
    RouteStatus RouteShown(int route) const;
    Rgb LegColour(int turnout, TurnoutLeg leg) const { return Turnout(turnout).leg == leg ? kSetColour : kOffColour; }

    PanelState() { trackColours.fill(kTrackColour); }
};

}  // namespace stellpult
