#include "worker_sink.h"

namespace stellpult {
namespace {

// True when `frame` differs from `before` only in bits both call speed bits.
bool OnlySpeedChanged(const OutputFrame& frame, const OutputFrame& before) {
    if (frame.kind != FrameKind::Update || frame.bitCount != before.bitCount) return false;
    for (int k = 1; k <= frame.bitCount; ++k) {
        if (frame.image.IsSet(k) == before.image.IsSet(k)) continue;
        if (!frame.speedBits.IsSet(k) || !before.speedBits.IsSet(k)) return false;
    }
    return true;
}

// True when `frame` clears bit k, not a speed bit, that `before` has set.
bool ClearsCoilBit(const OutputFrame& frame, const OutputFrame& before, int k) {
    return before.image.IsSet(k) && !frame.image.IsSet(k) && !frame.speedBits.IsSet(k);
}

// True when `frame` clears a bit, other than a speed bit, that `latched` has set.
bool ClearsAnyCoil(const OutputFrame& frame, const OutputFrame& latched) {
    if (frame.bitCount != latched.bitCount) return false;
    for (int k = 1; k <= frame.bitCount; ++k) {
        if (ClearsCoilBit(frame, latched, k)) return true;
    }
    return false;
}

}  // namespace

WorkerSink::WorkerSink(LineLibrary& lines, LatchReporter report)
    : lines_(lines), report_(std::move(report)), thread_([this] { Work(); }) {}

WorkerSink::~WorkerSink() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        waiting_.clear();
        if (running_) abandon_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void WorkerSink::Send(const OutputFrame& frame) {
    {
        const std::lock_guard lock(mutex_);
        if (frame.kind == FrameKind::AllClear) {
            waiting_.clear();
            if (running_) {
                stopping_ = true;
                abandon_ = true;
            }
        } else {
            if (frame.kind == FrameKind::PulseEnd) EndPulsesInWaiting(frame);
            if (!waiting_.empty()) {
                const OutputFrame* before = waiting_.size() > 1 ? &waiting_[waiting_.size() - 2]
                                            : started_          ? &*started_
                                                                : nullptr;
                if (before && OnlySpeedChanged(waiting_.back(), *before)) waiting_.pop_back();
            }
            const OutputFrame* before = !waiting_.empty() ? &waiting_.back() : started_ ? &*started_ : nullptr;
            const bool onlySpeed = before && OnlySpeedChanged(frame, *before);
            if (!onlySpeed && running_ && latched_ && OnlySpeedChanged(*started_, *latched_)) abandon_ = true;
        }
        waiting_.push_back(frame);
    }
    changed_.notify_all();
}

// A pulse that ran its time ends in the images still waiting too: each one
// that would only keep a coil on (the image before it has the coil bit set
// already) sends it clear. The image that switches a coil on keeps it, so
// every pulse still reaches the coil, for at least one send.
void WorkerSink::EndPulsesInWaiting(const OutputFrame& pulseEnd) {
    const OutputFrame* before = started_ ? &*started_ : nullptr;
    const OutputFrame* last = !waiting_.empty() ? &waiting_.back() : before;
    if (!last || last->bitCount != pulseEnd.bitCount) return;
    for (int k = 1; k <= pulseEnd.bitCount; ++k) {
        if (!ClearsCoilBit(pulseEnd, *last, k)) continue;
        bool on = before && before->bitCount == pulseEnd.bitCount && before->image.IsSet(k);
        for (OutputFrame& frame : waiting_) {
            if (frame.bitCount != pulseEnd.bitCount) continue;
            if (on)
                frame.image.Clear(k);
            else
                on = frame.image.IsSet(k);  // this image switches the coil on: it keeps it
        }
    }
}

void WorkerSink::UsePort(const std::function<void()>& operation) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !running_; });
    // Held while the operation runs: the worker cannot start a send meanwhile.
    operation();
}

bool WorkerSink::Waiting() const {
    const std::lock_guard lock(mutex_);
    return !waiting_.empty();
}

void WorkerSink::WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !running_; });
}

void WorkerSink::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || !waiting_.empty(); });
        if (quit_) return;
        started_ = waiting_.front();
        waiting_.pop_front();
        running_ = true;
        abandon_ = false;
        stopping_ = false;
        const OutputFrame frame = *started_;
        const bool endsCoil = frame.kind == FrameKind::PulseEnd && latched_ && ClearsAnyCoil(frame, *latched_);
        lock.unlock();

        const ShiftResult result = ShiftOut(lines_, frame, [this, &frame, endsCoil](int bitsToGo) {
            if (!abandon_) return false;
            const bool pastHalf = 2 * bitsToGo < frame.bitCount;
            return !(stopping_ && endsCoil && pastHalf);
        });
        if (result != ShiftResult::Abandoned) report_(ReportOf(lines_, frame, result));

        lock.lock();
        if (result != ShiftResult::Abandoned) latched_ = frame;
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace stellpult
