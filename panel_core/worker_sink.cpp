#include "worker_sink.h"

#include <algorithm>
#include <utility>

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

bool SetsCoil(const OutputFrame& frame) {
    for (int k = 1; k <= frame.bitCount; ++k) {
        if (frame.coilBits.IsSet(k) && frame.image.IsSet(k)) return true;
    }
    return false;
}

// `running` turns off a coil that the outputs hold on.
bool EndsLatchedCoil(const std::optional<OutputFrame>& latched, const OutputFrame& running) {
    if (!latched || latched->bitCount != running.bitCount) return false;
    for (int k = 1; k <= running.bitCount; ++k) {
        if (running.coilBits.IsSet(k) && latched->image.IsSet(k) && !running.image.IsSet(k)) return true;
    }
    return false;
}

int Stages(const OutputFrame& frame) { return std::max(frame.bitCount, frame.chainLength); }

bool InRange(const OutputFrame& frame, int bit) { return bit >= 1 && bit <= frame.bitCount; }

// The clear image of `latched`'s chain length, counted as no newer image. It
// is sent on the port `wanted` was made for: a failure of it is that port's.
OutputFrame Cleared(const OutputFrame& latched, const OutputFrame& wanted) {
    OutputFrame clear = latched;
    clear.image.ClearAll();
    clear.kind = FrameKind::Update;
    clear.port = wanted.port;
    clear.chainLength = std::max(latched.chainLength, wanted.chainLength);
    return clear;
}

}  // namespace

OutputFrame NextImage(const std::optional<OutputFrame>& latched, const OutputFrame& wanted, const OutputImage& ended) {
    // A clear of the new length over every stage of the old one is as good.
    const bool clearsOld = latched && AllClear(wanted) && Stages(wanted) >= Stages(*latched);
    if (latched && latched->bitCount != wanted.bitCount && !AllClear(*latched) && !clearsOld)
        return Cleared(*latched, wanted);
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

bool BreaksOff(const std::optional<OutputFrame>& latched, const OutputFrame& running, const OutputFrame& wanted,
               const OutputImage& ended) {
    if (AllClear(running)) return false;  // a clear, of either length, always latches
    if (EndsLatchedCoil(latched, running)) return false;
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
        std::unique_lock lock(mutex_);
        // The quit's port closing waits for the send that ends the coils:
        // breaking that off would leave them on.
        changed_.wait(lock, [this] { return !afterSends_; });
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
            // The frame only asks that the latched coils go off.
            if (!WantCoilsOff()) return;
        } else if (frame.kind == FrameKind::AllClear) {
            // It clears whatever waits; one that waits or runs already covers it.
            // (A stop of another length is a stop after a layout switch: it
            // takes the place of the older one.)
            pending_ = false;
            const auto covers = [&frame](const std::optional<OutputFrame>& stop) {
                return stop && stop->kind == FrameKind::AllClear && stop->bitCount == frame.bitCount;
            };
            // The stop that covers it answers for it: its latch reports as
            // this stop.
            if (covers(stop_)) {
                stop_ = frame;
                return;
            }
            // So does a running clear of another layout's length over at
            // least as many stages: after its latch every stage is zero.
            const bool coversStages = running_ && AllClear(*running_) && Stages(*running_) >= Stages(frame);
            if ((covers(running_) || coversStages) && !stop_) {
                running_->sequence = frame.sequence;
                running_->load = frame.load;
                running_->port = frame.port;
                running_->kind = FrameKind::AllClear;
                running_->bitCount = frame.bitCount;
                running_->throttles = frame.throttles;
                running_->coilBits = frame.coilBits;
                return;
            }
            stop_ = frame;
            if (running_ && BreaksOff(latched_, *running_, frame, ended_)) abandon_ = true;
        } else {
            Want(frame);
        }
    }
    changed_.notify_all();
}

// Under the lock: `frame` is the newest image; coils it ends are noted, and
// the running send ends when a rule says so.
void WorkerSink::Want(const OutputFrame& frame) {
    // A coil the outputs hold, or the running send sets, and this image ends.
    for (const std::optional<OutputFrame>& on : {latched_, running_}) {
        if (!on || on->bitCount != frame.bitCount) continue;
        for (int k = 1; k <= frame.bitCount; ++k) {
            if (frame.coilBits.IsSet(k) && on->image.IsSet(k) && !frame.image.IsSet(k)) ended_.Set(k);
        }
    }
    wanted_ = frame;
    pending_ = true;
    if (running_ && BreaksOff(latched_, *running_, frame, ended_)) abandon_ = true;
}

// Under the lock, while quitting: the image to latch is the latched one with
// its coils off, unless that is what the outputs hold or a stop waits.
bool WorkerSink::WantCoilsOff() {
    // After a failed send the port is gone: it is not tried again.
    if (!latched_ || stop_ || lastFailed_) return false;
    OutputFrame clear = *latched_;
    clear.kind = FrameKind::PulseEnd;
    for (int k = 1; k <= clear.bitCount; ++k) {
        if (clear.coilBits.IsSet(k)) clear.image.Clear(k);
    }
    if (clear.image == latched_->image) return false;
    Want(clear);
    return true;
}

void WorkerSink::Quit() {
    {
        const std::lock_guard lock(mutex_);
        quitting_ = true;
        pending_ = false;
        // A send that sets a coil is broken off: its coils, never latched,
        // need no image to end them. Any other send latches, so that one
        // that ends a coil is not sent again; a clear (a stop, or the clear
        // of the old chain length) covers a stop that waits. A stop that
        // waits has broken off any other send already, or was held back by
        // a send that ends a coil: the quit does not wait for both, the stop
        // ends that coil too.
        if (running_ && (SetsCoil(*running_) || (stop_ && !AllClear(*running_)))) abandon_ = true;
        if (running_ && AllClear(*running_)) stop_.reset();
    }
    changed_.notify_all();
}

void WorkerSink::UsePort(const std::function<void()>& operation) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return IdleLocked(); });
    // Held while the operation runs: the worker cannot start a send meanwhile.
    operation();
}

void WorkerSink::AfterSends(const std::function<void()>& operation) {
    {
        const std::lock_guard lock(mutex_);
        afterSends_ = operation;
    }
    changed_.notify_all();
}

bool WorkerSink::Waiting() const {
    const std::lock_guard lock(mutex_);
    return pending_ || stop_;
}

bool WorkerSink::Idle() const {
    const std::lock_guard lock(mutex_);
    return IdleLocked();
}

void WorkerSink::WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return IdleLocked(); });
}

void WorkerSink::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || pending_ || stop_ || afterSends_; });
        if (quit_) return;
        if (SendsDoneLocked()) {
            // Under the lock, as UsePort runs its operation: no send beside it.
            const std::function<void()> operation = std::exchange(afterSends_, nullptr);
            operation();
            changed_.notify_all();
            continue;
        }
        // A stop goes before any image handed over after it.
        const OutputFrame target = stop_ ? *stop_ : *wanted_;
        const OutputFrame frame = NextImage(latched_, target, ended_);
        if (frame.image == target.image && frame.bitCount == target.bitCount) {
            // Taken in full: it waits no more.
            if (stop_)
                stop_.reset();
            else
                pending_ = false;
        } else if (quitting_ && stop_ && AllClear(frame)) {
            // At a quit the clear of the latched length is as good as the
            // stop: nothing need follow it.
            stop_.reset();
        }
        running_ = frame;
        abandon_ = false;
        lock.unlock();

        const SendClock::time_point start = SendClock::now();
        const ShiftResult result = ShiftOut(lines_, frame, [this](int) { return abandon_.load(); }, &echo_);

        lock.lock();
        const OutputFrame done = *running_;  // a stop that came meanwhile may have joined it
        if (result != ShiftResult::Abandoned) {
            // A failed send latched nothing for sure: the rules go on from
            // the image that last did, so that a return from a lost port
            // still clears the old length first.
            lastFailed_ = result == ShiftResult::Failed;
            if (result == ShiftResult::Latched) {
                latched_ = done;
                for (int k = 1; k <= OutputImage::kLastBit; ++k) {
                    if (!done.image.IsSet(k) || done.bitCount != target.bitCount) ended_.Clear(k);
                }
                // A coil the running send set goes off too (on a port that
                // failed, no retry).
                if (quitting_) pending_ = WantCoilsOff();
            } else {
                // The port failed: what waits is not tried on it (no loop of
                // failing sends); the panel sends anew once it is back.
                pending_ = false;
                stop_.reset();
            }
            lock.unlock();
            report_(ReportOf(lines_, done, result, start, &echo_));
            lock.lock();
        }
        running_.reset();
        changed_.notify_all();
    }
}

}  // namespace stellpult
