// Fakes for the panel's two outside interfaces, and a scratch directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "line_library.h"
#include "output_image.h"
#include "panel_host.h"

namespace stellpult::testing {

// A 32-bit chain with one of each driven element: turnout 1's coils on bits
// 1 and 2 (leg 2, leg 1), section 1's feeds on 3 and 4 (throttle 0, 1),
// throttle 0 from bit 17 (direction, then speed 18 to 24); 5 to 16 and 25
// to 32 free. A load pulses the turnout's coil bit 2.
inline constexpr const char* kSmallLayout =
    "bytes 4\n"
    "weiche 1 2 10 5 14 5 14 7 a\n"
    "agleis 3 4 2 2 8 2 b\n"
    "freg 17 20 1\n";

// Bits `first` to `last` of an image as '0'/'1', the first one first, as the
// read-out and the trace show them.
inline std::string BitText(const OutputImage& image, int first, int last) {
    std::string text;
    for (int k = first; k <= last; ++k) text.push_back(image.IsSet(k) ? '1' : '0');
    return text;
}
// Latched outputs as '0'/'1', output 1 first.
inline std::string BitText(const std::vector<bool>& outputs) {
    std::string text;
    for (bool set : outputs) text.push_back(set ? '1' : '0');
    return text;
}

// Records every line-library call as text ("DTR 1", "DELAY 10", ...), and
// models the register chain so that tests can read what was latched.
class RecordingLines : public LineLibrary {
public:
    int OpenPort(std::string_view name) override {
        calls.push_back("OPENCOM " + std::string(name));
        open = openSucceeds && gone.empty();
        return open ? 1 : 0;
    }
    void ClosePort() override {
        calls.push_back("CLOSECOM");
        open = false;
    }
    bool SetData(int level) override {
        data = level;
        return Line("DTR", level);
    }
    bool SetClock(int level) override {
        if (level == 1) {
            chain.insert(chain.begin(), data == 1);
            ++clocked;
        }
        return Line("RTS", level);
    }
    bool SetLatch(int level) override {
        if (level == 1) {
            latches.emplace_back(chain.begin(), chain.begin() + clocked);
            clocked = 0;
        }
        return Line("TXD", level);
    }
    void Wait(double units) override { calls.push_back("DELAY " + std::to_string(static_cast<int>(units))); }
    std::string LastReason() const override { return failing ? failure : !gone.empty() ? gone : reason; }
    std::string DeviceFor(std::string_view name) const override { return "fake:" + std::string(name); }
    std::string DeviceGone(std::string_view) const override { return gone; }

    // The latched images as "0"/"1" strings, output 1 first.
    std::vector<std::string> LatchedStrings() const {
        std::vector<std::string> out;
        for (const auto& latch : latches) out.push_back(BitText(latch));
        return out;
    }
    void Clear() {
        calls.clear();
        latches.clear();
    }

    bool openSucceeds = true;
    bool open = false;
    bool failing = false;                          // line calls fail, as on an unplugged adapter
    std::string failure = "Ger\u00E4t abgezogen";  // the reason of a failing line call
    std::string gone;                              // why the device is not there; opening fails meanwhile
    std::string reason = "keine Berechtigung";
    std::vector<std::string> calls;
    std::vector<std::vector<bool>> latches;

private:
    bool Line(const char* name, int level) {
        calls.push_back(std::string(name) + " " + std::to_string(level));
        return !failing;
    }
    int data = 0;
    int clocked = 0;
    std::vector<bool> chain;
};

class RecordingHost : public PanelHost {
public:
    void DiscardPlan() override { events.push_back("DiscardPlan"); }
    void DrawPlan() override { events.push_back("DrawPlan"); }
    void ShowPage(Page shown) override {
        events.push_back("ShowPage " + std::to_string(static_cast<int>(shown)));
        page = static_cast<int>(shown);
    }
    void FocusSlider(int t) override { events.push_back("FocusSlider " + std::to_string(t)); }
    void ShowMessage(const Message& message) override {
        events.push_back("ShowMessage " + message.title + ": " + message.text);
        messages.push_back(message);
        // What the window's event loop may run while the message is open.
        if (duringMessage) duringMessage();
    }
    void ProcessEvents() override { events.push_back("ProcessEvents"); }

    int page = -1;
    std::vector<std::string> events;
    std::vector<Message> messages;
    std::function<void()> duringMessage;
};

// A fresh directory under the system's temporary folder, removed at the end.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory() { std::filesystem::remove_all(path_); }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

}  // namespace stellpult::testing
