// The port choice and the shift-out of the output image.
#include <algorithm>
#include <utility>

#include "panel.h"

namespace stellpult {

Panel::Panel(LineLibrary& lines, PanelHost& host, std::filesystem::path workingDirectory)
    : lines_(lines),
      host_(host),
      directory_(std::move(workingDirectory)),
      direct_(lines, [this](const LatchReport& report) { ShowLatched(report); }) {}

void Panel::ChoosePort(int index) { ChoosePortEntry(index, false); }

// A user's pick always (re)opens, so choosing an entry again retries a port
// that failed. The settings file only reopens what is not already open.
void Panel::ChoosePortEntry(int index, bool fromSettings) {
    if (index < 0 || index > 1) return;
    const bool alreadyOpen = index == state_.portIndex && state_.port == PortStatus::Open;
    state_.portIndex = index;
    if (fromSettings && alreadyOpen) return;
    SelectPort();
}

void Panel::SelectPort() {
    const bool wasLost = state_.port == PortStatus::Lost;
    bool open = false;
    sink_->UsePort([&] {
        lines_.ClosePort();
        open = lines_.OpenPort(kPortEntries[state_.portIndex]) != 0;
        state_.portReason = open ? std::string() : lines_.LastReason();
    });
    ++portOpening_;
    // A lost port that does not open yet is still watched for.
    state_.port = open ? PortStatus::Open : wasLost || watchFailedPorts_ ? PortStatus::Lost : PortStatus::Closed;
    if (open) PortOpened();
    if (wasLost && open) ClearAfterReturn();
}

bool Panel::PortWatchDue() const {
    if (closed_ || state_.portIndex < 0) return false;
    if (state_.port != PortStatus::Open && state_.port != PortStatus::Lost) return false;
    const bool gone = !lines_.DeviceGone(kPortEntries[state_.portIndex]).empty();
    return gone == (state_.port == PortStatus::Open);
}

void Panel::WatchPort() {
    if (!PortWatchDue()) return;
    if (state_.port == PortStatus::Open) return LosePort(lines_.DeviceGone(kPortEntries[state_.portIndex]));
    // Back, but maybe not yet to be opened (still settling, or taken): then
    // tried again at the next look.
    SelectPort();
}

void Panel::WatchFailedPorts() {
    watchFailedPorts_ = true;
    if (state_.port == PortStatus::Closed) state_.port = PortStatus::Lost;
}

// The adapter was pulled (or failed): nothing more is sent, so no send
// fails again and again, and no message interrupts the user. The port is
// closed only when it is opened anew: closing waits for the send that runs,
// and the window must not stall on a dead port. (An adapter that comes back
// while its old tty is still held gets another tty name; the line library
// opens it by its stable name.)
void Panel::LosePort(std::string reason) {
    state_.port = PortStatus::Lost;
    state_.portReason = std::move(reason);
    ForgetThrowsInFlight();
}

// While the lines were down the boards may have latched anything: the first
// image after the return is the all-clear, and the screen shows what it
// latches, as after "Alles aus". Turnouts keep their legs (a coil that was
// not pulsed has not moved them); the images AllOff makes on its way to the
// all-clear are not sent, so nothing else latches before it.
void Panel::ClearAfterReturn() {
    clearing_ = true;
    AllOff();
    clearing_ = false;
}

// Waits for every image handed over before: "Ende" closes only after its
// all-clear image is latched.
void Panel::ClosePort() {
    sink_->UsePort([this] { lines_.ClosePort(); });
    ++portOpening_;
}

void Panel::ClosePortAfterSends() {
    sink_->AfterSends([this] { lines_.ClosePort(); });
    ++portOpening_;
}

void Panel::SendOutputs() { Send(FrameKind::Update); }

std::string Panel::PortDevice() const {
    return state_.portIndex < 0 ? std::string() : lines_.DeviceFor(kPortEntries[state_.portIndex]);
}

int Panel::ChainLength() const { return std::max<int>(chainLengths_->Known(PortDevice()), state_.layout.bitCount); }

void Panel::Send(FrameKind kind) {
    PanelState& s = state_;
    const auto sectionCount = static_cast<int>(s.layout.sections().size());
    const std::span<const TrackRecord> tracks = s.layout.tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const int section = tracks[i].FeedingSectionIndex();
        s.trackColours[i] = section >= 0 && section < sectionCount ? s.SectionColour(section) : kTrackColour;
    }
    if (testImage_ && kind == FrameKind::AllClear) testImage_->ClearAll();
    OutputFrame frame{
        testImage_.value_or(s.outputs), s.layout.bitCount, {}, {}, kind, portOpening_, ++sequence_, load_};
    // A lost port gets nothing; the image still counts, so that a throw made
    // meanwhile is older than the all-clear after the return and is dropped
    // by it.
    if (s.port == PortStatus::Lost || (clearing_ && kind != FrameKind::AllClear)) return;
    // Halted by a disturbed chain: anything but a stop is undone by one, so
    // that the screen shows what the boards were sent.
    if (s.chain.halted && kind != FrameKind::AllClear) return ClearAfterReturn();
    // Only a port that is open has a chain to learn from.
    frame.chainLength = ChainLength();
    frame.returnCheck = ReturnCheckNow();
    if (s.port == PortStatus::Open && frame.chainLength > chainLengths_->Known(PortDevice()))
        chainLengths_->Remember(PortDevice(), frame.chainLength);
    for (std::size_t t = 0; t < s.throttles.size(); ++t) {
        if (!s.throttles[t].shown) continue;
        const int base = s.layout.throttles()[t].baseBit;
        frame.throttles.push_back({base, base + 1, std::min(kSpeedBits, OutputImage::kLastBit - base)});
    }
    for (const TurnoutRecord& r : s.layout.turnouts()) {
        frame.coilBits.Set(r.leg1Bit);
        frame.coilBits.Set(r.leg2Bit);
    }
    frame.coilBits.Clear(OutputImage::kNotWired);
    sink_->Send(frame);
}

void Panel::ShowLatched(const LatchReport& report) {
    PanelState& s = state_;
    // A port that stops working must not stay green. (With no port open the
    // lines go nowhere and never fail.) A report from a port since closed
    // says nothing about the one open now. A failed send latched nothing for
    // sure: the read-out and the turnouts stay at the last latch that did.
    if (!report.ok) {
        if (report.port == portOpening_ && s.port == PortStatus::Open) LosePort(report.reason);
        return;
    }
    WatchChain(report);
    // Bit 1 first, a blank after every eight.
    std::string text;
    text.reserve(static_cast<std::size_t>(report.bitCount) * 9 / 8);
    for (int k = 1; k <= report.bitCount; ++k) {
        text.push_back(report.image.IsSet(k) ? '1' : '0');
        if (k % 8 == 0) text.push_back(' ');
    }
    s.readout = std::move(text);
    NoteSendTime(report);
    if (report.load == load_) FollowLatchedTurnouts(report);
}

}  // namespace stellpult
