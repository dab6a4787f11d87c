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
    bool open = false;
    sink_->UsePort([&] {
        lines_.ClosePort();
        open = lines_.OpenPort(kPortEntries[state_.portIndex]) != 0;
        state_.portReason = open ? std::string() : lines_.LastReason();
    });
    ++portOpening_;
    state_.port = open ? PortStatus::Open : PortStatus::Closed;
}

// Waits for every image handed over before: "Ende" closes only after its
// all-clear image is latched.
void Panel::ClosePort() {
    sink_->UsePort([this] { lines_.ClosePort(); });
    ++portOpening_;
}

void Panel::SendOutputs() { Send(FrameKind::Update); }

void Panel::Send(FrameKind kind) {
    PanelState& s = state_;
    for (int i = 0; i < s.layout.TrackCount; ++i) {
        const int section = s.layout.Tracks[static_cast<std::size_t>(i)].FeedingSectionIndex();
        s.trackColours[static_cast<std::size_t>(i)] =
            section >= 0 && section < s.layout.SectionCount ? s.SectionColour(section) : kTrackColour;
    }
    if (testImage_ && kind == FrameKind::AllClear) testImage_->ClearAll();
    OutputFrame frame{testImage_.value_or(s.Outputs), s.layout.BitCount, {}, {}, kind, portOpening_, ++sequence_, load_};
    for (std::size_t t = 0; t < s.throttles.size(); ++t) {
        if (!s.throttles[t].shown) continue;
        const int base = s.layout.Throttles[t].baseBit;
        frame.throttles.push_back({base, base + 1, std::min(kSpeedBits, OutputImage::kLastBit - base)});
    }
    for (std::size_t i = 0; i < s.layout.TurnoutCount; ++i) {
        frame.coilBits.Set(s.layout.Turnouts[i].leg1Bit);
        frame.coilBits.Set(s.layout.Turnouts[i].leg2Bit);
    }
    frame.coilBits.Clear(OutputImage::kNotWired);
    sink_->Send(frame);
}

void Panel::ShowLatched(const LatchReport& report) {
    PanelState& s = state_;
    // Bit 1 first, a blank after every eight.
    std::string text;
    text.reserve(static_cast<std::size_t>(report.bitCount) * 9 / 8);
    for (int k = 1; k <= report.bitCount; ++k) {
        text.push_back(report.image.IsSet(k) ? '1' : '0');
        if (k % 8 == 0) text.push_back(' ');
    }
    s.readout = std::move(text);
    if (report.load == load_) FollowLatchedTurnouts(report);

    // A port that stops working must not stay green. (With no port open the
    // lines go nowhere and never fail.) A report from a port since closed
    // says nothing about the one open now.
    if (!report.ok && report.port == portOpening_ && s.port == PortStatus::Open) {
        s.port = PortStatus::Closed;
        s.portReason = report.reason;
    }
}

}  // namespace stellpult
