// A scripted run that prints what the return wire costs: line calls per send
// with and without checking every send, and how long a measurement of the
// chain takes at the default delay unit.
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "chain_measurement.h"
#include "panel.h"
#include "port_line_library.h"
#include "test_support.h"

namespace stellpult {
namespace {

// Counts the calls a send makes, and those of them that reach the port: a
// line set to the level it has is not passed on, a read always is.
class CountingLines : public LineLibrary {
public:
    explicit CountingLines(LineLibrary& lines) : lines_(lines) {}
    int OpenPort(std::string_view name) override {
        levels_ = {0, 0, 0};
        return lines_.OpenPort(name);
    }
    void ClosePort() override { lines_.ClosePort(); }
    bool SetData(int level) override { return Count(0, level) && lines_.SetData(level); }
    bool SetClock(int level) override { return Count(1, level) && lines_.SetClock(level); }
    bool SetLatch(int level) override { return Count(2, level) && lines_.SetLatch(level); }
    void Wait(double units) override { lines_.Wait(units); }
    std::optional<int> ReadReturn() override {
        ++calls;
        ++portCalls;
        return lines_.ReadReturn();
    }
    std::string LastReason() const override { return lines_.LastReason(); }
    std::string DeviceFor(std::string_view name) const override { return lines_.DeviceFor(name); }

    long calls = 0;
    long portCalls = 0;

private:
    bool Count(std::size_t line, int level) {
        ++calls;
        if (levels_[line] != level) ++portCalls;
        levels_[line] = level;
        return true;
    }
    LineLibrary& lines_;
    std::array<int, 3> levels_{};
};

// Calls per send of a `bytes`-byte layout, every other bit set, measured
// first so that the chain's wire is known; `check` is "Jede Übertragung prüfen".
void PrintCalls(int bytes, bool check) {
    testing::ScratchDirectory dir;
    dir.Write("spur.log.kette", "register " + std::to_string(bytes) + "\n");
    PortLineLibrary port(
        LineSettings{.com1Device = "sim:" + (dir.path() / "spur.log").string(), .delayUnitMicroseconds = 0});
    CountingLines lines(port);
    testing::RecordingHost host;
    Panel panel(lines, host, dir.path());
    std::string layout = "bytes " + std::to_string(bytes) + "\n";
    for (int bit = 1; bit <= bytes * 8; bit += 2) layout += "agleis " + std::to_string(bit) + " 0 0 0 1 1 a\n";
    dir.Write("anlage.txt", layout);
    panel.ChooseLayoutFile("anlage.txt");
    panel.ChoosePort(0);
    panel.MeasureChain();
    panel.CheckEverySend(check);
    for (int i = 0; i < bytes * 4; ++i) panel.CycleSection(i);  // every other bit on
    const int sends = 10;
    lines.calls = lines.portCalls = 0;
    for (int i = 0; i < sends; ++i) panel.SendOutputs();
    std::printf("%4d Bit, %-14s %6.0f Aufrufe je Sendung, davon %5.0f an die Schnittstelle%s\n", bytes * 8,
                check ? "mit Pr\u00FCfung:" : "ohne Pr\u00FCfung:", static_cast<double>(lines.calls) / sends,
                static_cast<double>(lines.portCalls) / sends,
                panel.state().chain.Disturbed() ? " (Kette gest\u00F6rt!)" : "");
}

void PrintMeasuringTime(int bytes) {
    testing::ScratchDirectory dir;
    dir.Write("spur.log.kette", "register " + std::to_string(bytes) + "\n");
    PortLineLibrary lines(LineSettings{.com1Device = "sim:" + (dir.path() / "spur.log").string()});
    lines.OpenPort("COM1:");
    const auto start = std::chrono::steady_clock::now();
    const ChainMeasurement m = MeasureChain(lines, bytes * 8);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("Messen bei %d Bit und Takt %.0f \u00B5s: %.0f ms (%zu Takte); %s\n", bytes * 8,
                lines.delayUnitMicroseconds(), ms, MeasuringPattern().size(), MeasurementText(m).c_str());
}

}  // namespace
}  // namespace stellpult

int main() {
    for (int bytes : {8, 32}) {
        stellpult::PrintCalls(bytes, false);
        stellpult::PrintCalls(bytes, true);
    }
    stellpult::PrintMeasuringTime(32);
    return 0;
}
