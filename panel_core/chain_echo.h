// Checking every send through the return wire: while an image is shifted
// in, the one shifted in before falls out of the chain's last register bit
// by bit, and the return line shows it. ChainEcho keeps what the stages
// hold and compares each bit that comes back.
#pragma once

#include <deque>
#include <optional>
#include <string>

namespace stellpult {

// How a frame is checked: the chain's measured length and how its return
// line reads. No bits: the send reads nothing.
struct ReturnCheck {
    int bits = 0;
    bool inverted = false;
    int measurement = 0;  // counts the panel's measurements: the stages hold its pattern since
    bool operator==(const ReturnCheck&) const = default;
};

// The first stage that came back wrong in a send.
struct ChainFault {
    int stage = 0;        // 1 = the stage nearest the port, as the image before had it
    bool cameAs = false;  // the level read back, polarity corrected
    bool operator==(const ChainFault&) const = default;
    // "Register 3, Stufe 5 kam als 0 zurück"
    std::string Text() const;
};

class ChainEcho {
public:
    // A send under `check` begins on the port opening `port`. A new opening,
    // length, polarity or measurement makes the stages unknown: what the
    // first send after it reads is not compared. False when it reads nothing.
    bool Begin(const ReturnCheck& check, int port);
    // Before a clock edge: `level` is the return line as read (nothing when
    // the read failed), `bitIn` the bit the edge shifts in.
    void Shift(std::optional<int> level, bool bitIn);
    // A send failed: what the stages hold is not known any more.
    void Forget();
    // The first wrong stage since the last call, if any.
    std::optional<ChainFault> TakeFault();

private:
    ReturnCheck check_;
    int port_ = -1;
    std::deque<std::optional<bool>> stages_;  // stage 1 first
    int reads_ = 0;                           // reads in the running send
    std::optional<ChainFault> fault_;
};

}  // namespace stellpult
