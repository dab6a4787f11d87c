// Shifts images out on a thread of its own, so that the window stays live
// during a send and a stop never waits behind a queue.
//
// Latest wins: the worker holds no queue, only the newest image the panel
// wants. Whenever it is free it shifts out NextImage(latched, wanted), and
// that image holds every change the panel made before it. A few rules order
// what reaches the layout; each is written once, in NextImage or BreaksOff:
// - Chain length: every image is shifted at the chain's known length (the
//   panel's, OutputFrame::chainLength), zeros in the stages beyond the
//   layout's bits, so that no far stage ever latches a 1. When the bit count
//   changes, a clear of the old length latches first, and nothing breaks
//   that send off.
// - Direction: a throttle's direction bit never flips between two latched
//   images in which its speed is above 0. An image that would do it goes out
//   first with that throttle's speed bits clear.
// - Coil: a coil that the latched image or the running send has on and a
//   newer wanted image has off stays off in every image until a latch clears
//   it, even when a later image sets it again (that is a new pulse, which
//   starts at its own latch).
//   Such an image breaks off a running send that keeps the coil on. Every
//   break-off adds a coil to that set, so a flood of inputs breaks off at
//   most one send per latched coil, and sends are never starved.
//   A send that ends a latched coil is never broken off, not even by a
//   stop: a flood of throws (or a stop in the middle of a coil group) would
//   otherwise keep that coil on for one more send at every break-off.
// - Stop: the all-clear of "Alles aus" breaks off the running send (unless
//   it ends a latched coil) before its latch (the registers keep their outputs until a latch, so a partial
//   shift changes nothing at the layout) and latches next. Further
//   all-clears while one runs or waits change nothing: a held "-" or a
//   double click never delays it.
// - Quit: images not yet latched are dropped (a stop that waits is kept,
//   unless a clear runs or goes first for the chain length); a running
//   send that sets a coil is broken off, and at most one image that clears
//   the coils of the latched one follows, none after a failed send: the
//   program ends within one send.
// - Port operations wait until nothing waits and no send runs, and never run
//   beside a send: the lines are only ever driven from one thread at a time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "output_sink.h"

namespace stellpult {

// The image to shift out next when `latched` holds the outputs and `wanted`
// is the newest image; `ended` are the coils that must latch off first.
OutputFrame NextImage(const std::optional<OutputFrame>& latched, const OutputFrame& wanted, const OutputImage& ended);
// True when `wanted` may break off the running send of `running`.
bool BreaksOff(const std::optional<OutputFrame>& latched, const OutputFrame& running, const OutputFrame& wanted,
               const OutputImage& ended);

class WorkerSink : public OutputSink {
public:
    // `report` is called on the worker thread after every latch.
    WorkerSink(LineLibrary& lines, LatchReporter report);
    // An image still waiting is dropped; the running send ends first. An
    // operation handed to AfterSends runs before, after the sends it waits for.
    ~WorkerSink() override;
    WorkerSink(const WorkerSink&) = delete;
    WorkerSink& operator=(const WorkerSink&) = delete;

    void Send(const OutputFrame& frame) override;
    void UsePort(const std::function<void()>& operation) override;
    void AfterSends(const std::function<void()>& operation) override;
    bool Waiting() const override;
    void Quit() override;

    // Blocks until no image waits, none is being shifted out and no port
    // operation waits for them.
    void WaitIdle();
    // No image waits, none is being shifted out, no port operation waits.
    bool Idle() const;

private:
    void Work();
    void Want(const OutputFrame& frame);
    bool WantCoilsOff();
    bool SendsDoneLocked() const { return !pending_ && !stop_ && !running_; }
    bool IdleLocked() const { return SendsDoneLocked() && !afterSends_; }

    LineLibrary& lines_;
    LatchReporter report_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<OutputFrame> wanted_;   // the newest image handed over
    bool pending_ = false;                // wanted_ is not latched yet as it is
    std::optional<OutputFrame> stop_;     // an all-clear that latches before wanted_
    std::optional<OutputFrame> running_;  // the image being shifted out
    std::optional<OutputFrame> latched_;  // the image the outputs hold
    std::function<void()> afterSends_;    // a port operation that waits for the sends
    OutputImage ended_;                   // coils that must latch off before they latch on again
    bool lastFailed_ = false;             // the last send that ended failed
    bool quitting_ = false;
    bool quit_ = false;
    std::atomic<bool> abandon_{false};
    ChainEcho echo_;  // the worker thread's alone
    std::thread thread_;
};

}  // namespace stellpult
