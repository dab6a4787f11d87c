// Shifts images out on a thread of its own, so that the window stays live
// during a send and a stop never waits behind a queue.
//
// Queue rules:
// - A new image replaces the image still waiting before it when that one
//   differs from its own predecessor only in throttle speed bits: a speed step
//   that a later step supersedes may be skipped. Every image that changes a
//   coil, a section or a direction goes out, in order.
// - Such an image also ends a running send that only changes speed bits: it
//   carries a newer speed itself, and its change reaches the layout sooner.
// - The all-clear image of "Alles aus" drops every waiting image and ends the
//   running send before its latch. A register chain with a latch keeps its
//   outputs until the latch, so a partial shift changes nothing at the
//   layout; the all-clear image then shifts through in full and latches.
//   It clears every bit, so nothing it supersedes is lost but a coil pulse
//   not yet latched. One exception keeps coils short: a send that ends coil
//   pulses and is past its half is let latch first, so that neither the coil
//   nor the stop waits more than one and a half sends.
// - An image that ends coil pulses clears those coils in the images waiting
//   before it, except in the one that switches a coil on: with a queue of
//   section changes behind a turnout throw, the coil still goes off at the
//   next latch after its own.
// - Port operations wait until every image before them is latched, and never
//   run beside a send: the lines are only ever driven from one thread at a
//   time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "output_sink.h"

namespace stellpult {

class WorkerSink : public OutputSink {
public:
    // `report` is called on the worker thread after every latch.
    WorkerSink(LineLibrary& lines, LatchReporter report);
    // Images still waiting are dropped; the running send ends first.
    ~WorkerSink() override;
    WorkerSink(const WorkerSink&) = delete;
    WorkerSink& operator=(const WorkerSink&) = delete;

    void Send(const OutputFrame& frame) override;
    void UsePort(const std::function<void()>& operation) override;
    bool Waiting() const override;

    // Blocks until no image waits and none is being shifted out.
    void WaitIdle();

private:
    void Work();
    void EndPulsesInWaiting(const OutputFrame& pulseEnd);

    LineLibrary& lines_;
    LatchReporter report_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<OutputFrame> waiting_;
    std::optional<OutputFrame> started_;  // the image last taken for a send
    std::optional<OutputFrame> latched_;  // the image the outputs hold
    bool running_ = false;
    bool quit_ = false;
    std::atomic<bool> abandon_{false};
    std::atomic<bool> stopping_{false};  // the abandon is for a stop
    std::thread thread_;
};

}  // namespace stellpult
