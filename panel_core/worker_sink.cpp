#include "worker_sink.h"

namespace stellpult {
namespace {

bool AllClear(const OutputFrame& frame) {
    for (int k = 1; k <= frame.bitCount; ++k) {
        if (frame.image.IsSet(k)) return false;
    }
    return true;
}

int Speed(const OutputFrame& frame, const ThrottleBits& t) {
    int speed = 0;
    for (int m = 0; m < t.speedBitCount; ++m) {
        if (frame.image.IsSet(t.firstSpeedBit + m)) speed |= 1 << m;
    }
    return speed;
}

bool InRange(const OutputFrame& frame, int bit) { return bit >= 1 && bit <= frame.bitCount; }

// The clear image of `frame`'s chain length, counted as no newer image.
OutputFrame Cleared(const OutputFrame& frame) {
    OutputFrame clear = frame;
    clear.image.ClearAll();
    clear.kind = FrameKind::Update;
    return clear;
}

}  // namespace

OutputFrame NextImage(const std::optional<OutputFrame>& latched, const OutputFrame& wanted, const OutputImage& ended) {
    if (latched && latched->bitCount != wanted.bitCount && !AllClear(*latched)) return Cleared(*latched);
    OutputFrame next = wanted;
    for (int k = 1; k <= OutputImage::kLastBit; ++k) {
        if (ended.IsSet(k)) next.image.Clear(k);
    }
    if (latched && latched->bitCount == wanted.bitCount) {
        for (const ThrottleBits& t : wanted.throttles) {
            if (!InRange(wanted, t.directionBit)) continue;
            const bool flips = latched->image.IsSet(t.directionBit) != next.image.IsSet(t.directionBit);
            if (!flips || Speed(*latched, t) == 0 || Speed(next, t) == 0) continue;
            for (int m = 0; m < t.speedBitCount; ++m) next.image.Clear(t.firstSpeedBit + m);
        }
    }
    if (!(next.image == wanted.image)) {
        // Not the wanted image: it holds no newer change in full.
        next.sequence = latched ? latched->sequence : 0;
        next.kind = FrameKind::Update;
    }
    return next;
}

bool BreaksOff(const OutputFrame& running, const OutputFrame& wanted, const OutputImage& ended) {
    if (AllClear(running)) return false;  // a clear, of either length, always latches
    if (wanted.kind == FrameKind::AllClear) return true;
    for (int k = 1; k <= running.bitCount; ++k) {
        if (ended.IsSet(k) && running.image.IsSet(k)) return true;
    }
    return false;
}

WorkerSink::WorkerSink(LineLibrary& lines, LatchReporter report)
    : lines_(lines), report_(std::move(report)), thread_([this] { Work(); }) {}

WorkerSink::~WorkerSink() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        pending_ = false;
        stop_.reset();
        if (running_) abandon_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void WorkerSink::Send(const OutputFrame& frame) {
    {
        const std::lock_guard lock(mutex_);
        if (quitting_) {
            // Only the coils of the latched image may still change: off.
            if (!latched_) return;
            OutputFrame clear = *latched_;
            for (int k = 1; k <= clear.bitCount; ++k) {
                if (clear.coilBits.IsSet(k)) clear.image.Clear(k);
            }
            if (clear.image == latched_->image) return;
            Want(clear);
        } else if (frame.kind == FrameKind::AllClear) {
            // It clears whatever waits; one that waits or runs already covers it.
            pending_ = false;
            const bool stopRuns = running_ && running_->kind == FrameKind::AllClear;
            if (stop_ || stopRuns) return;
            stop_ = frame;
            if (running_ && BreaksOff(*running_, frame, ended_)) abandon_ = true;
        } else {
            Want(frame);
        }
    }
    changed_.notify_all();
}

// Under the lock: `frame` is the newest image; coils it ends are noted, and
// the running send ends when a rule says so.
void WorkerSink::Want(const OutputFrame& frame) {
    if (latched_ && latched_->bitCount == frame.bitCount) {
        for (int k = 1; k <= frame.bitCount; ++k) {
            if (frame.coilBits.IsSet(k) && latched_->image.IsSet(k) && !frame.image.IsSet(k)) ended_.Set(k);
        }
    }
    wanted_ = frame;
    pending_ = true;
    if (running_ && BreaksOff(*running_, frame, ended_)) abandon_ = true;
}

void WorkerSink::Quit() {
    {
        const std::lock_guard lock(mutex_);
        quitting_ = true;
        pending_ = false;
        stop_.reset();
    }
    changed_.notify_all();
}

void WorkerSink::UsePort(const std::function<void()>& operation) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return Idle(); });
    // Held while the operation runs: the worker cannot start a send meanwhile.
    operation();
}

bool WorkerSink::Waiting() const {
    const std::lock_guard lock(mutex_);
    return pending_ || stop_;
}

void WorkerSink::WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return Idle(); });
}

void WorkerSink::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || pending_ || stop_; });
        if (quit_) return;
        // A stop goes before any image handed over after it.
        const OutputFrame target = stop_ ? *stop_ : *wanted_;
        const OutputFrame frame = NextImage(latched_, target, ended_);
        if (frame.image == target.image && frame.bitCount == target.bitCount) {
            // Taken in full: it waits no more.
            if (stop_)
                stop_.reset();
            else
                pending_ = false;
        }
        running_ = frame;
        abandon_ = false;
        lock.unlock();

        const ShiftResult result = ShiftOut(lines_, frame, [this](int) { return abandon_.load(); });
        if (result != ShiftResult::Abandoned) report_(ReportOf(lines_, frame, result));

        lock.lock();
        if (result != ShiftResult::Abandoned) {
            latched_ = frame;
            for (int k = 1; k <= OutputImage::kLastBit; ++k) {
                if (!frame.image.IsSet(k) || frame.bitCount != target.bitCount) ended_.Clear(k);
            }
        }
        running_.reset();
        changed_.notify_all();
    }
}

}  // namespace stellpult
