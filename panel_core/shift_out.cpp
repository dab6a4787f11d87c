// The shift-out of one image, shared by both sinks.
#include <algorithm>

#include "output_sink.h"

namespace stellpult {

ShiftResult ShiftOut(LineLibrary& lines, const OutputFrame& frame, const std::function<bool(int bitsToGo)>& abandon) {
    // Every call runs even after one failed, so the send keeps its shape.
    bool ok = true;
    const int stages = std::max(frame.bitCount, frame.chainLength);
    for (int k = stages; k >= 1; --k) {  // bit 0 is never sent
        ok &= lines.SetData(k <= frame.bitCount && frame.image.IsSet(k) ? 1 : 0);
        lines.Wait(1);
        ok &= lines.SetClock(1);
        lines.Wait(1);
        ok &= lines.SetClock(0);
        if (abandon && abandon(k - 1)) return ShiftResult::Abandoned;
    }
    ok &= lines.SetData(0);
    lines.Wait(10);
    ok &= lines.SetLatch(1);
    lines.Wait(10);
    ok &= lines.SetLatch(0);
    return ok ? ShiftResult::Latched : ShiftResult::Failed;
}

LatchReport ReportOf(const LineLibrary& lines, const OutputFrame& frame, ShiftResult result,
                     SendClock::time_point startedAt) {
    const bool ok = result == ShiftResult::Latched;
    LatchReport report{frame.image, frame.bitCount, ok,         ok ? std::string() : lines.LastReason(),
                       frame.port,  frame.sequence, frame.kind, frame.load};
    report.latchedAt = SendClock::now();
    report.sendTime = report.latchedAt - startedAt;
    report.stages = std::max(frame.bitCount, frame.chainLength);
    return report;
}

void DirectSink::Send(const OutputFrame& frame) {
    const SendClock::time_point start = SendClock::now();
    const ShiftResult result = ShiftOut(lines_, frame);
    report_(ReportOf(lines_, frame, result, start));
}

}  // namespace stellpult
