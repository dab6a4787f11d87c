// The routines through which the panel drives the serial port's lines.
// Their names in the original line library, which the recorded calls of
// the tests still use: OPENCOM (OpenPort), CLOSECOM (ClosePort), DTR
// (SetData), RTS (SetClock), TXD (SetLatch), DELAY (Wait), CTS (ReadReturn).
//
// Threads: with the program's send worker, the line calls of a send
// (SetData, SetClock, SetLatch, Wait, ReadReturn and LastReason after them) come from the worker thread;
// OpenPort, ClosePort and LastReason after them come from the GUI thread
// while the worker is held between sends. So the lines are driven from one
// thread at a time and need no lock of their own. DeviceFor and DeviceGone
// come from the GUI thread at any moment, also during a send: they must not
// touch the port.
// Listeners called from a line call run on that call's thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stellpult {

class LineLibrary {
public:
    virtual ~LineLibrary() = default;

    // Opens the port named by a port-list entry such as "COM1:", closing
    // nothing itself. Returns 0 when opening failed, anything else when open.
    virtual int OpenPort(std::string_view name) = 0;
    // Closes whatever port is open; harmless when none is.
    virtual void ClosePort() = 0;
    // Set a line to level 0 or 1 at once. With no port open they do nothing
    // and succeed; false means the open port refused the change.
    virtual bool SetData(int level) = 0;   // DTR: the bit to shift in
    virtual bool SetClock(int level) = 0;  // RTS: a rising edge shifts the chain on by one
    virtual bool SetLatch(int level) = 0;  // TXD: a rising edge latches the chain to the outputs
    // Waits `units` delay units.
    virtual void Wait(double units) = 0;
    // CTS: where a return wire brings back the serial output of the chain's
    // last register. The level as the port reads it, 0 or 1 (an inverting
    // adapter is not corrected for); nothing when the port refused the read.
    // With no port open, and on a library without the line, it reads 0.
    virtual std::optional<int> ReadReturn() { return 0; }

    // Why the last OpenPort or line call failed, in German; empty when it did not.
    virtual std::string LastReason() const = 0;
    // The device that a port-list entry maps to, for the user to see.
    virtual std::string DeviceFor(std::string_view name) const = 0;
    // Why the device behind a port-list entry is not there now, in German
    // (an unplugged adapter); empty while it is there, or when that cannot
    // be told without opening it.
    virtual std::string DeviceGone(std::string_view /*name*/) const { return {}; }
};

}  // namespace stellpult
