// The shift-out of one image, shared by both sinks.
#include <algorithm>

#include "output_sink.h"

namespace stellpult {

ShiftResult ShiftOut(LineLibrary& lines, const OutputFrame& frame, const std::function<bool(int bitsToGo)>& abandon,
                     ChainEcho* echo) {
    // Every call runs even after one failed, so the send keeps its shape.
    bool ok = true;
    const int stages = std::max(frame.bitCount, frame.chainLength);
    const bool checking = echo != nullptr && echo->Begin(frame.returnCheck, frame.port);
    for (int k = stages; k >= 1; --k) {  // bit 0 is never sent
        const bool bit = k <= frame.bitCount && frame.image.IsSet(k);
        ok &= lines.SetData(bit ? 1 : 0);
        lines.Wait(1);
        if (checking) {
            // Before the edge: the last stage still holds what the edge pushes out.
            // After a failed call the chain may have missed an edge: nothing
            // more of this send is compared.
            const std::optional<int> level = lines.ReadReturn();
            ok &= level.has_value();
            echo->Shift(ok ? level : std::nullopt, bit);
        }
        ok &= lines.SetClock(1);
        lines.Wait(1);
        ok &= lines.SetClock(0);
        if (abandon && abandon(k - 1)) {
            if (!ok && checking) echo->Forget();
            return ShiftResult::Abandoned;
        }
    }
    ok &= lines.SetData(0);
    lines.Wait(10);
    ok &= lines.SetLatch(1);
    lines.Wait(10);
    ok &= lines.SetLatch(0);
    if (!ok && checking) echo->Forget();
    return ok ? ShiftResult::Latched : ShiftResult::Failed;
}

LatchReport ReportOf(const LineLibrary& lines, const OutputFrame& frame, ShiftResult result,
                     SendClock::time_point startedAt, ChainEcho* echo) {
    const bool ok = result == ShiftResult::Latched;
    LatchReport report{frame.image, frame.bitCount, ok,         ok ? std::string() : lines.LastReason(),
                       frame.port,  frame.sequence, frame.kind, frame.load};
    report.latchedAt = SendClock::now();
    report.sendTime = report.latchedAt - startedAt;
    report.stages = std::max(frame.bitCount, frame.chainLength);
    report.checked = frame.returnCheck.bits > 0 && echo != nullptr;
    if (report.checked) report.chainFault = echo->TakeFault();
    return report;
}

void DirectSink::Send(const OutputFrame& frame) {
    const SendClock::time_point start = SendClock::now();
    const ShiftResult result = ShiftOut(lines_, frame, {}, &echo_);
    report_(ReportOf(lines_, frame, result, start, &echo_));
}

}  // namespace stellpult
