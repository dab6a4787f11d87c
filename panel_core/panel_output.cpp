// The port choice and the shift-out of the output image.
#include <utility>

#include "panel.h"

namespace stellpult {

Panel::Panel(LineLibrary& lines, PanelHost& host, std::filesystem::path workingDirectory)
    : lines_(lines), host_(host), directory_(std::move(workingDirectory)) {}

void Panel::ChoosePort(int index) { ChoosePortEntry(index, false); }

// A user's pick always (re)opens, so choosing an entry again retries a port
// that failed. The settings file only reopens what is not already open.
void Panel::ChoosePortEntry(int index, bool fromSettings) {
    if (index < 0 || index > 1) return;
    const bool alreadyOpen = index == state_.portIndex && state_.lamp == kGreen;
    state_.portIndex = index;
    if (fromSettings && alreadyOpen) return;
    SelectPort();
}

void Panel::SelectPort() {
    lines_.CLOSECOM();
    const char* entry = kPortEntries[state_.portIndex];
    const bool open = lines_.OPENCOM(entry) != 0;
    state_.lamp = open ? kGreen : kRed;
    state_.readoutColour = open ? ReadoutColour::Black : ReadoutColour::Red;
    state_.portReason = open ? std::string() : lines_.LastReason();
}

void Panel::ClosePort() { lines_.CLOSECOM(); }

void Panel::SendOutputs() {
    PanelState& s = state_;
    for (int i = 0; i < s.layout.TrackCount; ++i) {
        const int section = s.layout.Tracks[static_cast<std::size_t>(i)].FeedingSectionIndex();
        s.trackColours[static_cast<std::size_t>(i)] =
            section >= 0 && section < s.layout.SectionCount ? s.SectionColour(section) : kTrackColour;
    }

    // Every call runs even after one failed, so the send keeps its shape.
    bool ok = true;
    std::string text;
    text.reserve(static_cast<std::size_t>(s.layout.BitCount) * 9 / 8);
    for (int k = s.layout.BitCount; k >= 1; --k) {  // bit 0 is never sent
        const bool set = s.Outputs.IsSet(k);
        ok &= lines_.DTR(set ? 1 : 0);
        lines_.DELAY(1);
        ok &= lines_.RTS(1);
        lines_.DELAY(1);
        ok &= lines_.RTS(0);
        // Built back to front: bit 1 ends up first, a blank after every eight.
        if (k % 8 == 0) text.push_back(' ');
        text.push_back(set ? '1' : '0');
    }
    ok &= lines_.DTR(0);
    lines_.DELAY(10);
    ok &= lines_.TXD(1);
    lines_.DELAY(10);
    ok &= lines_.TXD(0);
    s.readout.assign(text.rbegin(), text.rend());

    // A port that stops working must not stay green. (With no port open the
    // lines go nowhere and never fail.)
    if (!ok && s.lamp == kGreen) {
        s.lamp = kRed;
        s.readoutColour = ReadoutColour::Red;
        s.portReason = lines_.LastReason();
    }
}

}  // namespace stellpult
