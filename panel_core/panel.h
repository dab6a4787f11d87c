// The panel: its state and every operation a user can start.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chain_lengths.h"
#include "line_library.h"
#include "output_sink.h"
#include "panel_host.h"
#include "panel_state.h"

namespace stellpult {

inline constexpr const char* kPortEntries[2] = {"COM1:", "COM2:"};
inline constexpr const char* kChooseLayoutMessage = "Bitte eine Konfigurationsdatei ausw\u00E4hlen";
inline constexpr const char* kErrorTitle = "Fehler...";
// After a reload of the same file, when an element could not keep its state.
inline constexpr const char* kReloadTitle = "Konfigurationsdatei neu geladen";
inline constexpr const char* kReloadChangesIntro =
    "Die Datei wurde neu geladen. Alles andere bleibt, wie es steht; ge\u00E4ndert hat sich:";

class Panel {
public:
    Panel(LineLibrary& lines, PanelHost& host, std::filesystem::path workingDirectory);

    const PanelState& state() const { return state_; }
    const std::filesystem::path& workingDirectory() const { return directory_; }

    // The user picked an entry of the port list (again).
    void ChoosePort(int index);
    // A lost port's device is back, or an open port's device has gone: true
    // when WatchPort has something to do. Asked a few times a second.
    bool PortWatchDue() const;
    // An open port whose device has gone is lost; a lost port whose device
    // is back opens again, and its first latch is the all-clear.
    void WatchPort();
    // With nobody to choose the entry again (no window), a port that does
    // not open is watched for like a lost one from now on: opened once its
    // device is there, its first latch the all-clear.
    void WatchFailedPorts();

    // Hands the output image to the sink, which clocks it out and latches it.
    void SendOutputs();
    // From now on images go to `sink` instead of straight to the lines; its
    // reports must come back through ShowLatched, on this panel's thread.
    void UseSink(OutputSink& sink) { sink_ = &sink; }
    // A latch happened: the read-out shows its image, a failed line call
    // turns the lamp red.
    void ShowLatched(const LatchReport& report);
    // An image waits behind the send that is running.
    bool SendWaiting() const { return sink_->Waiting(); }
    // Where the chain lengths of the ports are remembered (by default for
    // this panel's life only).
    void UseChainLengths(ChainLengths& lengths) { chainLengths_ = &lengths; }
    // The stages every image is shifted at on the chosen port: its layout's
    // bits, or the longest image shifted on that port's device before.
    int ChainLength() const;

    // The return wire (panel_chain.cpp). MeasureChain shifts a pattern into
    // the chain on the open port without latching (the outputs stay as they
    // are); a chain it finds becomes the port's known length, and its wire
    // is remembered with "Jede Übertragung prüfen" on (or as the user left it).
    ChainMeasurement MeasureChain();
    // "Jede Übertragung prüfen" for the chosen port's device, once a wire is known.
    void CheckEverySend(bool on);
    // The user saw "Kette gestört": the lamp goes back, and after a halt the
    // panel sends again, starting from the all-clear.
    void AcknowledgeChainFault();

    // Turnouts. With a coil limit (spulen N) at most N coils are energised
    // at once: a pulse that would be one too many waits, and waiting pulses
    // start in the order they came, as running ones end. A stop, a load and
    // a close drop the waiting ones.
    void ThrowTurnout(int turnout);
    void ResetTurnouts();
    // Ends the pulses that are due. Counted in ticks, a pulse is due at the
    // kPulseTicks-th call after its latch. Timed by the clock, it is due one
    // send before its time is over, so that the image ending it latches when
    // the coil has had its pulse: the shifting takes the send's time, the
    // latch alone changes the outputs.
    void PulseTick();
    // From now on pulses are timed by `now` (the session's way), with the
    // send time of the latch reports.
    void TimePulsesByClock(std::function<SendClock::time_point()> now) { clock_ = std::move(now); }
    // When PulseTick has the next pulse to end; none when no latched pulse
    // runs or pulses are counted in ticks.
    std::optional<SendClock::time_point> NextPulseDue() const;
    // Ends every running pulse at once: clears both coil bits of each pulsing
    // turnout, puts its button back, and sends once if any pulse ran. Part of
    // every load and close; tests and benchmarks use it to settle a load.
    void EndPulses();

    // Sections. CycleSection is the window's click, one step of the cycle;
    // SetSectionFeed goes straight to a feed (nothing when the section has it
    // already or its bit for that throttle is not wired).
    void CycleSection(int section);
    void SetSectionFeed(int section, SectionFeed feed);
    void AllOff();

    // Routes (panel_routes.cpp). Setting a route feeds its sections and
    // pulses its turnouts that are not on the wanted leg yet, all in the next
    // image (with a coil limit, the sections go with the first group). While
    // its pulses run, another press does nothing; a route that shares a
    // turnout or section with one that runs or waits waits for it, and a stop
    // drops what waits. Refused during the wiring test, on an unplugged
    // adapter and for a route the file makes unusable.
    void SetRoute(int route);

    // Throttles. ChooseDirection and SetStep are how the options and
    // sliders change, whether the user or the panel moves them: a changed
    // value runs its handler at once, nested; an unchanged one runs nothing.
    void ChooseDirection(int throttle, Direction direction);
    void SetStep(int throttle, int value);

    void HandleKey(char32_t c);

    // Curve editor: `step` (1 to 28) takes `value` (0 to 127); the steps
    // above are raised to it and those below lowered, so the curve stays monotone.
    void SetCurvePoint(int step, int value);

    // Loading and settings.
    void LoadPanel();
    void ChooseLayoutFile(const std::string& name);  // a choice in the file list
    // A reload asked for from outside the panel (a service's SIGHUP), with
    // nobody watching the layout: as a choice of another file even for the
    // same name, so the old length is cleared, the throttles are at 0 and
    // every turnout is pulsed as on a first load.
    void LoadAfresh(const std::string& name);
    bool SaveSettings();                             // false when saving failed (shown to the user)

    // The wiring test (panel_wiring.cpp). While it runs, every send of the
    // panel latches the test's image instead of the panel's own outputs, on
    // the same path and under the same rules; the panel's state goes on
    // changing underneath and is latched again, in one send, when the test
    // ends. "Alles aus" clears the test's image too. "Ende" and closing the
    // window end with the all-clear, never with the panel's image.
    // No train moves by itself: both throttles stand at speed 0 when the
    // test begins and again when it ends. A coil the test latched moves its
    // turnout: the plan shows that leg.
    void BeginWiringTest();  // ends running and waiting pulses, latches the all-clear
    void LatchTestImage(const OutputImage& image);
    void EndWiringTest();  // nothing when no test runs
    bool InWiringTest() const { return testImage_.has_value(); }

    // Shut-down: "Ende" (or Esc) clears everything; any other close only ends
    // running pulses, but during the wiring test it too latches the
    // all-clear. Both close the port; only the first call does anything.
    void Ende();
    void WindowClosing();

private:
    void WriteSectionFeed(int section, SectionFeed feed);
    void SetBit(int bit, bool set) {
        if (set)
            state_.outputs.Set(bit);
        else
            state_.outputs.Clear(bit);
    }
    ThrottleState& Throttle(int t) { return state_.throttles[static_cast<std::size_t>(t)]; }

    // Port (panel_output.cpp).
    void ChoosePortEntry(int index, bool fromSettings);
    void SelectPort();
    void ClosePort();
    // At the quit: closed once the last images are out, the caller does not wait.
    void ClosePortAfterSends();
    void Send(FrameKind kind);
    void LosePort(std::string reason);
    void ClearAfterReturn();
    std::string PortDevice() const;  // empty with no entry chosen

    // Return wire (panel_chain.cpp).
    void PortOpened();                  // measures, when the user wants it at every opening
    ReturnCheck ReturnCheckNow() const;  // how the next send is checked
    void WatchChain(const LatchReport& report);

    // Turnout legs as latched (panel_turnouts.cpp).
    void FollowLatchedTurnouts(const LatchReport& report);
    void NoteSendTime(const LatchReport& report);
    SendClock::time_point PulseDue(const TurnoutState& turnout) const;
    void Throw(TurnoutState& turnout);
    // Pulses the turnout to the leg it shows, or lets it wait for a coil;
    // writes no send. False when nothing was written.
    bool PulseShownLeg(std::size_t turnout);
    // Pulses every turnout marked in `chosen` to the leg it shows (with the
    // coil limit), then sends once.
    void PulseTurnouts(const std::array<bool, kTurnoutCapacity>& chosen);
    // A throw whose image has not latched yet never does: the next image
    // sent drops it, and the plan goes back to the leg latched last.
    void DropThrowsInFlight();
    // The port is lost: throws not latched yet are forgotten.
    void ForgetThrowsInFlight();
    // While the adapter is unplugged nothing latches, so nothing may be
    // switched on: the screen would show what never reached the layout.
    bool Unplugged() const { return state_.port == PortStatus::Lost; }
    // Images sent while a wiring test ran hold the test's bits, not the panel's.
    bool TestImage(std::uint64_t sequence) const {
        return testFirst_ != 0 && sequence >= testFirst_ && (InWiringTest() || sequence <= testLast_);
    }
    bool CoilsFull() const;  // the coil limit is reached
    void Wait(std::size_t turnout);
    bool StartWaitingPulses();
    void DropWaitingPulses();
    // Routes (panel_routes.cpp).
    void StartRoute(std::size_t route);  // writes, no send
    // Routes whose pulses ended stop running; waiting ones that are free
    // now start. True when one started (its image is still to be sent).
    bool AdvanceRoutes();
    void DropRoutes(bool running);  // waiting ones always, running ones too when `running`

    // Throttle handlers (panel_throttles.cpp).
    void SelectDirection(int throttle);
    void SpeedChanged(int throttle);
    void WriteThrottleBits();  // every shown throttle's eight bits, from its state
    std::string SpeedReadout(int throttle) const;
    // Both throttles to step 0, direction kept, their bits written; sends nothing.
    void ZeroSpeeds();

    void DrawCurve();  // curve_editor.cpp

    // Load steps (panel_load.cpp, panel_settings.cpp).
    void StartClean();
    // `reason`: why the chosen file did not load, for the message's second line.
    void StopLoad(const std::string& reason);
    // A reload of the same file (panel_reload.cpp): each element of the new
    // tables takes over the state of the same element `before`. Returns the
    // turnouts to pulse; `changes` says, for the user, what could not stay.
    std::array<bool, kTurnoutCapacity> TakeOver(const PanelState& before, std::vector<std::string>& changes);
    std::string ReadSettings();  // yields the stored layout name

    LineLibrary& lines_;
    PanelHost& host_;
    std::filesystem::path directory_;
    PanelState state_;
    DirectSink direct_;
    OutputSink* sink_ = &direct_;
    ChainLengthsInMemory ownChainLengths_;
    ChainLengths* chainLengths_ = &ownChainLengths_;
    int portOpening_ = 0;         // counts the port's openings and closings
    std::uint64_t sequence_ = 0;  // counts the images handed to the sink
    int load_ = 0;                // counts the loads of a layout
    bool closed_ = false;
    bool watchFailedPorts_ = false;
    std::deque<std::size_t> waitingPulses_;  // turnouts, oldest first
    std::deque<std::size_t> waitingRoutes_;  // routes, oldest first
    std::optional<OutputImage> testImage_;   // the wiring test's image while it runs
    bool clearing_ = false;                  // only the all-clear goes out (ClearAfterReturn)
    std::uint64_t testFirst_ = 0;            // the first image of the last wiring test; 0 = none yet
    std::uint64_t testLast_ = 0;             // its last image, once it ended
    std::uint64_t reportedSequence_ = 0;     // the newest image of this load whose latch was reported
    std::function<SendClock::time_point()> clock_;  // pulses by the clock; empty: in ticks
    // The shortest send seen at this many stages: a pulse's end starts that
    // long before its time is over, never so early that its coil goes off
    // before it.
    std::optional<SendClock::duration> shortestSend_;
    int shortestSendStages_ = 0;
    int measurements_ = 0;                   // counts the chain's measurements
};

}  // namespace stellpult
