// Loading a layout: from the file list or at start-up.
#include "file_io.h"
#include "layout_name.h"
#include "layout_reader.h"
#include "panel.h"

namespace stellpult {

void Panel::LoadPanel() {
    // A coil must not stay energised for a turnout the new layout lacks. Only
    // a reload of the same file keeps what runs (that is how a layout is
    // edited while trains run); another file's bits mean other coils, feeds
    // and throttles, so the old outputs could short two throttles or drive a
    // train with no throttle on the screen. Either send still uses the old
    // layout's bit count and plain track.
    const bool sameFile = !state_.loadedFile.empty() && state_.layoutFile == state_.loadedFile;
    std::optional<PanelState> before;
    if (sameFile) {
        EndPulses();
        before = state_;
    } else {
        StartClean();
    }

    state_.layout.ApplyDefaults();
    host_.DiscardPlan();
    for (ThrottleState& throttle : state_.throttles) throttle.shown = false;
    state_.layout.ClearTables();
    for (TurnoutState& turnout : state_.turnouts) turnout = TurnoutState{};  // every turnout is drawn fresh
    DropRoutes(true);
    ++load_;  // latches of the old bits say nothing about the new turnouts

    const std::string storedName = ReadSettings();
    DrawCurve();
    if (state_.layoutFile.empty()) state_.layoutFile = storedName;

    // Nothing chosen yet needs no reason; anything else says why it failed.
    if (state_.layoutFile.empty()) return StopLoad({});
    if (const std::string problem = LayoutNameProblem(directory_, state_.layoutFile); !problem.empty()) {
        return StopLoad(problem);
    }
    std::string reason;
    const std::optional<std::string> bytes = ReadWholeFile(directory_ / state_.layoutFile, &reason);
    if (!bytes) return StopLoad("\u201E" + state_.layoutFile + "\u201C: " + reason);
    ReadLayoutText(*bytes, state_.layout);
    state_.loadedFile = state_.layoutFile;

    for (std::size_t t = 0; t < state_.throttles.size(); ++t) {
        state_.throttles[t].shown = t < state_.layout.throttles().size();
    }
    std::vector<std::string> changes;
    if (before) {
        const std::array<bool, kTurnoutCapacity> pulsed = TakeOver(*before, changes);
        host_.DrawPlan();
        PulseTurnouts(pulsed);
    } else {
        host_.DrawPlan();
        ResetTurnouts();
    }
    host_.ShowPage(Page::Gleisplan);
    if (!changes.empty()) {
        std::string text = kReloadChangesIntro;
        for (const std::string& change : changes) text += "\n\u2022 " + change;
        host_.ShowMessage({kReloadTitle, text, MessageIcon::None});
    }
}

void Panel::LoadAfresh(const std::string& name) {
    StartClean();
    ChooseLayoutFile(name);
}

// Every output off, running pulses ended with them, every section off and
// both throttles on stop at 0, latched once. With nothing loaded (start-up, or
// after a failed load of another file) the image is clean already and no pulse
// runs, so nothing is latched.
void Panel::StartClean() {
    const bool imageHeld = !state_.loadedFile.empty();
    state_.loadedFile.clear();
    DropWaitingPulses();
    for (TurnoutState& turnout : state_.turnouts) turnout.pulseLeft = 0;
    state_.outputs.ClearAll();
    for (SectionState& section : state_.sections) section.feed = SectionFeed::Off;
    for (ThrottleState& throttle : state_.throttles) {
        throttle.chosen = Direction::Stop;
        throttle.step = 0;
        throttle.readout = "0 / 0";
    }
    // Latched like a stop, so that no coil or feed of the old layout lives on
    // under the new one, whatever its length.
    if (imageHeld) Send(FrameKind::AllClear);
}

void Panel::StopLoad(const std::string& reason) {
    host_.ShowPage(Page::Config);
    // Re-entry: processing events and the modal message run the window's
    // event loop, so the 100 ms timer may call PulseTick in between. Pulses
    // were ended and the tables cleared above, so a tick finds nothing to do.
    host_.ProcessEvents();
    // The design's text stays as it is; the reason goes on a line of its own.
    const std::string text =
        reason.empty() ? std::string(kChooseLayoutMessage) : kChooseLayoutMessage + ("\n" + reason);
    host_.ShowMessage({kErrorTitle, text, MessageIcon::None});
}

void Panel::ChooseLayoutFile(const std::string& name) {
    state_.layoutFile = name;
    LoadPanel();
}

}  // namespace stellpult
