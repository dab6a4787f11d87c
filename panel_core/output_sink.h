// Where a finished output image goes: straight out on the lines, or to a
// worker that shifts it out while the window stays live.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <optional>

#include "chain_echo.h"
#include "line_library.h"
#include "output_image.h"

namespace stellpult {

enum class FrameKind {
    Update,    // any change
    PulseEnd,  // clears the coil bits of pulses that ran their time
    AllClear,  // the last image of "Alles aus": every bit clear, it supersedes all before it
};

// Where a throttle's bits lie in an image: its direction bit and its speed
// bits, lowest first.
struct ThrottleBits {
    int directionBit = 0;
    int firstSpeedBit = 0;
    int speedBitCount = 0;
};

// The clock sends and pulses are timed by.
using SendClock = std::chrono::steady_clock;

// One image as it is to be latched, with what a sink needs to order it.
struct OutputFrame {
    OutputImage image;
    int bitCount = 0;
    std::vector<ThrottleBits> throttles;  // the shown throttles
    OutputImage coilBits;                 // the turnouts' leg bits
    FrameKind kind = FrameKind::Update;
    int port = 0;                // which opening of the port the image was made for
    std::uint64_t sequence = 0;  // counts the panel's images: a later image holds every change of an earlier one
    int load = 0;                // which load of a layout the bits belong to
    // The stages shifted: the chain's known length when it is longer than
    // the layout's bits. The far stages get zeros.
    int chainLength = 0;
    ReturnCheck returnCheck = {};  // how the return wire checks the send; off by default
};

// What a latch did, reported back to the panel in the order of the latches.
struct LatchReport {
    OutputImage image;
    int bitCount = 0;
    bool ok = true;      // every line call succeeded
    std::string reason;  // why one failed
    int port = 0;
    // The panel's newest image that the latch holds in full; a latch that a
    // sink made in between carries the sequence of the latch before it.
    std::uint64_t sequence = 0;
    FrameKind kind = FrameKind::Update;
    int load = 0;
    // When the latch happened, and how long the send of `stages` stages took
    // from its first line call to it: a pulse's end is timed from them.
    SendClock::time_point latchedAt{};
    SendClock::duration sendTime{};
    int stages = 0;
    bool checked = false;                  // the return line was read during the send
    std::optional<ChainFault> chainFault = {};  // a stage came back wrong since the last report
};

// Told of every latch, in their order.
using LatchReporter = std::function<void(const LatchReport&)>;

class OutputSink {
public:
    virtual ~OutputSink() = default;
    // Shifts the frame out and latches it, now or later.
    virtual void Send(const OutputFrame& frame) = 0;
    // Runs a port operation (opening, closing) once every frame handed over
    // before it is latched or superseded, never beside a line call of a send.
    virtual void UsePort(const std::function<void()>& operation) = 0;
    // The same without waiting: the operation runs once the frames handed
    // over before it are out, on whatever thread sends them. The sink's end
    // waits for it. Made for the quit, whose caller must not stand still.
    virtual void AfterSends(const std::function<void()>& operation) { UsePort(operation); }
    // A frame waits behind the one being shifted out.
    virtual bool Waiting() const { return false; }
    // The program ends: changes not yet latched are dropped; from now on a
    // frame only ends coil pulses of what is latched.
    virtual void Quit() {}
};

// Shifts a frame out bit by bit and latches it: DTR carries the data, RTS
// clocks it in, TXD latches. The chain's far stages (beyond bitCount, up to
// chainLength) go first, as zeros. `abandon` is asked after every bit with the
// number of bits still to go; when it says yes the send stops before its
// latch, so the outputs keep what they had. With `echo` and a frame to be
// checked, the return line is read before every clock edge.
enum class ShiftResult { Latched, Failed, Abandoned };
ShiftResult ShiftOut(LineLibrary& lines, const OutputFrame& frame,
                     const std::function<bool(int bitsToGo)>& abandon = {}, ChainEcho* echo = nullptr);
// What a finished send of `frame`, started at `startedAt`, reports now; the
// reason is asked of the lines, a wrong stage of the chain of `echo`.
LatchReport ReportOf(const LineLibrary& lines, const OutputFrame& frame, ShiftResult result,
                     SendClock::time_point startedAt, ChainEcho* echo = nullptr);

// Shifts out on the calling thread and reports at once: a send runs to its
// end before the operation that asked for it goes on.
class DirectSink : public OutputSink {
public:
    DirectSink(LineLibrary& lines, LatchReporter report) : lines_(lines), report_(std::move(report)) {}
    void Send(const OutputFrame& frame) override;
    void UsePort(const std::function<void()>& operation) override { operation(); }

private:
    LineLibrary& lines_;
    LatchReporter report_;
    ChainEcho echo_;
};

}  // namespace stellpult
