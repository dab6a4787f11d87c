// The worker's timing without its thread, on a virtual clock in
// milliseconds: the newest image waits while one is shifted out, and
// latches when its send time is over.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "output_sink.h"
#include "panel.h"
#include "send_time.h"

namespace stellpult::bench {

class VirtualSink : public OutputSink {
public:
    explicit VirtualSink(double sendMs) : sendMs_(sendMs) {}
    void Send(const OutputFrame& frame) override {
        if (running_)
            waiting_ = frame;
        else
            Start(frame);
    }
    void UsePort(const std::function<void()>& operation) override { operation(); }
    bool Waiting() const override { return waiting_.has_value(); }

    // Moves the clock to `until`, latching every send that ends by then;
    // `latched` sees each report at its time.
    template <class Seen>
    void RunUntil(double until, Panel& panel, Seen&& latched) {
        while (running_ && doneAt_ <= until) {
            now_ = doneAt_;
            LatchReport report;
            report.image = running_->image;
            report.bitCount = running_->bitCount;
            report.port = running_->port;
            report.sequence = running_->sequence;
            report.kind = running_->kind;
            report.load = running_->load;
            report.latchedAt = At(doneAt_);
            report.sendTime = std::chrono::duration_cast<SendClock::duration>(
                std::chrono::duration<double, std::milli>(sendMs_));
            report.stages = std::max(running_->bitCount, running_->chainLength);
            running_.reset();
            panel.ShowLatched(report);
            latched(report, now_);
            if (waiting_) {
                Start(*waiting_);
                waiting_.reset();
            }
        }
        now_ = until;
    }
    bool Idle() const { return !running_ && !waiting_; }

    // The virtual clock's time `ms` as the send clock's.
    static SendClock::time_point At(double ms) {
        return SendClock::time_point(
            std::chrono::duration_cast<SendClock::duration>(std::chrono::duration<double, std::milli>(ms)));
    }

private:
    void Start(const OutputFrame& frame) {
        running_ = frame;
        doneAt_ = now_ + sendMs_;
    }

    double sendMs_;
    double now_ = 0;
    double doneAt_ = 0;
    std::optional<OutputFrame> running_;
    std::optional<OutputFrame> waiting_;
};

}  // namespace stellpult::bench
