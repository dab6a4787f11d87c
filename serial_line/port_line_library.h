// The line library the panel runs with: opens a real port or the simulated
// chain by the name of a port-list entry.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "line_backend.h"
#include "line_library.h"
#include "line_settings.h"
#include "simulated_chain.h"

namespace stellpult {

class PortLineLibrary : public LineLibrary {
public:
    explicit PortLineLibrary(LineSettings settings);
    ~PortLineLibrary() override;

    int OpenPort(std::string_view name) override;
    void ClosePort() override;
    bool SetData(int level) override { return Set(Line::Dtr, level); }
    bool SetClock(int level) override { return Set(Line::Rts, level); }
    bool SetLatch(int level) override { return Set(Line::Txd, level); }
    void Wait(double units) override;
    std::optional<int> ReadReturn() override;
    std::string LastReason() const override { return reason_; }
    std::string DeviceFor(std::string_view name) const override;
    // The simulated chain: its unplug marker. A device: its stable name (see
    // OpenPort) is missing.
    std::string DeviceGone(std::string_view name) const override;

    // Told of every latch while the simulated chain is the open port: on the
    // thread that sends, the worker's in the program.
    void SetLatchListener(SimulatedChain::LatchListener listener);
    // Told whenever a port opens or closes, on the thread that does it: the
    // GUI thread, or the sending one for the close at the program's end;
    // `simulated` when it is the chain.
    void SetOpenListener(std::function<void(bool open, bool simulated)> listener) {
        openListener_ = std::move(listener);
    }
    // The devices behind "COM1:" and "COM2:" from now on (GUI thread); the open port stays
    // open until the entry is chosen again.
    void SetPortDevices(std::string com1Device, std::string com2Device);
    bool simulated() const { return simulated_ != nullptr; }
    // The length of one DELAY unit. Set it only where no send runs beside
    // it (OutputSink::UsePort): the sending thread reads it.
    double delayUnitMicroseconds() const { return settings_.delayUnitMicroseconds; }
    void SetDelayUnit(double microseconds) { settings_.delayUnitMicroseconds = microseconds; }
    const LineBackend* backend() const { return port_.get(); }

private:
    bool Set(Line line, int level);
    // The path that opens `device`: its stable name once it was opened.
    std::string PathFor(const std::string& device) const;

    std::unique_ptr<LineBackend> port_;
    SimulatedChain* simulated_ = nullptr;  // port_, when it is the chain
    SimulatedChain::LatchListener latchListener_;
    std::function<void(bool, bool)> openListener_;
    std::string reason_;
    LineSettings settings_;
    // Each device opened so far, by its stable name: an adapter that comes
    // back under another tty (ttyUSB1 for ttyUSB0) is found and opened again.
    std::map<std::string, std::string> stableNames_;
};

}  // namespace stellpult
