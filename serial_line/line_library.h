// The six routines through which the panel drives the serial port's lines.
//
// Threads: with the program's send worker, the line calls of a send (DTR,
// RTS, TXD, DELAY and LastReason after them) come from the worker thread;
// OPENCOM, CLOSECOM and LastReason after them come from the GUI thread
// while the worker is held between sends. So the lines are driven from one
// thread at a time and need no lock of their own. DeviceFor comes from the
// GUI thread at any moment, also during a send: it must not touch the port.
// Listeners called from a line call run on that call's thread.
#pragma once

#include <string>
#include <string_view>

namespace stellpult {

class LineLibrary {
public:
    virtual ~LineLibrary() = default;

    // Opens the port named by a port-list entry such as "COM1:", closing
    // nothing itself. Returns 0 when opening failed, anything else when open.
    virtual int OPENCOM(std::string_view name) = 0;
    // Closes whatever port is open; harmless when none is.
    virtual void CLOSECOM() = 0;
    // Set a line to level 0 or 1 at once. With no port open they do nothing
    // and succeed; false means the open port refused the change.
    virtual bool DTR(int level) = 0;
    virtual bool RTS(int level) = 0;
    virtual bool TXD(int level) = 0;
    // Waits `units` delay units.
    virtual void DELAY(double units) = 0;

    // Why the last OPENCOM or line call failed, in German; empty when it did not.
    virtual std::string LastReason() const = 0;
    // The device that a port-list entry maps to, for the user to see.
    virtual std::string DeviceFor(std::string_view name) const = 0;
};

}  // namespace stellpult
