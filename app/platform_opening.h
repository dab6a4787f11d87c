// Opening the display. Without one Qt ends the program with an abort and a
// page of advice; the panel says so in one line and exits with 1 instead.
#pragma once

#include <QtGlobal>
#include <string>
#include <vector>

namespace stellpult {

// From construction until Opened(), Qt's messages are held back. A fatal one
// (the platform cannot be opened) prints one line naming the display and the
// first message held, and ends the program with exit code 1.
class PlatformOpening {
public:
    PlatformOpening();
    ~PlatformOpening();
    PlatformOpening(const PlatformOpening&) = delete;
    PlatformOpening& operator=(const PlatformOpening&) = delete;

    // The display is open: the held messages go out as usual.
    void Opened();

private:
    QtMessageHandler previous_ = nullptr;
    bool open_ = false;
};

}  // namespace stellpult
