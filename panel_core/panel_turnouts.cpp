// Throwing turnouts and timing their coil pulses.
#include <algorithm>

#include "panel.h"

namespace stellpult {

void Panel::ThrowTurnout(int i) {
    if (Unplugged()) return;
    const auto index = static_cast<std::size_t>(i);
    TurnoutState& turnout = state_.turnouts[index];
    turnout.leg = OtherLeg(turnout.leg);
    if (PulseShownLeg(index)) SendOutputs();
}

bool Panel::PulseShownLeg(std::size_t index) {
    const TurnoutRecord& r = state_.layout.turnouts()[index];
    TurnoutState& turnout = state_.turnouts[index];
    // A waiting pulse goes to the leg shown when it starts. A pulse of its
    // own that runs is replaced, which needs no further coil.
    if (turnout.waiting) return false;
    if (!turnout.Pulsing() && CoilsFull()) {
        Wait(index);
        return false;
    }
    turnout.pulseLeft = kPulseTicks;
    Throw(turnout);
    // The order of the writes decides what a shared bit, or bit 0, ends as.
    if (turnout.leg == TurnoutLeg::Leg2) {
        SetBit(r.leg2Bit, true);
        SetBit(r.leg1Bit, false);
    } else {
        SetBit(r.leg1Bit, true);
        SetBit(r.leg2Bit, false);
    }
    return true;
}

void Panel::ResetTurnouts() {
    std::array<bool, kTurnoutCapacity> all;
    all.fill(true);
    PulseTurnouts(all);
}

void Panel::PulseTurnouts(const std::array<bool, kTurnoutCapacity>& chosen) {
    if (Unplugged()) return;
    const std::span<const TurnoutRecord> records = state_.layout.turnouts();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!chosen[i]) continue;
        const TurnoutRecord& r = records[i];
        TurnoutState& turnout = state_.turnouts[i];
        if (turnout.waiting) continue;
        if (!turnout.Pulsing() && CoilsFull()) {
            Wait(i);
            continue;
        }
        SetBit(r.leg2Bit, turnout.leg == TurnoutLeg::Leg2);
        SetBit(r.leg1Bit, turnout.leg == TurnoutLeg::Leg1);
        // A pulse that runs keeps its time: repeated presses never stretch it.
        if (turnout.Pulsing() && turnout.PulseLatched()) continue;
        turnout.pulseLeft = kPulseTicks;
        Throw(turnout);
    }
    SendOutputs();
}

void Panel::PulseTick() {
    bool ended = false;
    const std::span<const TurnoutRecord> records = state_.layout.turnouts();
    const std::optional<SendClock::time_point> now = clock_ ? std::optional(clock_()) : std::nullopt;
    for (std::size_t i = 0; i < records.size(); ++i) {
        TurnoutState& turnout = state_.turnouts[i];
        if (turnout.pulseLeft == 0 || !turnout.PulseLatched()) continue;
        if (now) {
            if (*now < PulseDue(turnout)) continue;
            turnout.pulseLeft = 0;
        } else if (--turnout.pulseLeft != 0) {
            continue;
        }
        SetBit(records[i].leg2Bit, false);
        SetBit(records[i].leg1Bit, false);
        ended = true;
    }
    // The next group goes out in the image that ends the one before it. A
    // pulse that a stop dropped frees its coil without a tick of its own, so
    // waiting pulses are looked at on every tick. Waiting pulses go before a
    // waiting route's.
    const bool started = StartWaitingPulses();
    if (AdvanceRoutes() || started)
        SendOutputs();
    else if (ended)
        Send(FrameKind::PulseEnd);
}

void Panel::EndPulses() {
    DropWaitingPulses();
    DropRoutes(true);
    bool ended = false;
    // Only turnouts of the loaded layout pulse: a load ends every pulse first.
    const std::span<const TurnoutRecord> records = state_.layout.turnouts();
    for (std::size_t i = 0; i < records.size(); ++i) {
        TurnoutState& turnout = state_.turnouts[i];
        if (turnout.pulseLeft == 0) continue;
        turnout.pulseLeft = 0;
        SetBit(records[i].leg2Bit, false);
        SetBit(records[i].leg1Bit, false);
        ended = true;
    }
    if (ended) Send(FrameKind::PulseEnd);
}

SendClock::time_point Panel::PulseDue(const TurnoutState& turnout) const {
    const bool known = shortestSend_ && shortestSendStages_ == ChainLength();
    return turnout.pulseOverAt - (known ? *shortestSend_ : SendClock::duration::zero());
}

std::optional<SendClock::time_point> Panel::NextPulseDue() const {
    std::optional<SendClock::time_point> next;
    if (!clock_) return next;
    for (std::size_t i = 0; i < state_.layout.turnouts().size(); ++i) {
        const TurnoutState& turnout = state_.turnouts[i];
        if (!turnout.Pulsing() || !turnout.PulseLatched()) continue;
        if (!next || PulseDue(turnout) < *next) next = PulseDue(turnout);
    }
    return next;
}

// Every send of the same length shifts the same number of bits; the
// shortest one seen is the least a pulse's end can take.
void Panel::NoteSendTime(const LatchReport& report) {
    if (report.sendTime <= SendClock::duration::zero()) return;
    if (report.stages != shortestSendStages_) {
        shortestSendStages_ = report.stages;
        shortestSend_.reset();
    }
    if (!shortestSend_ || report.sendTime < *shortestSend_) shortestSend_ = report.sendTime;
}

bool Panel::CoilsFull() const {
    const int limit = state_.layout.coilLimit;
    if (limit == kNoCoilLimit) return false;
    int pulsing = 0;
    for (std::size_t i = 0; i < state_.layout.turnouts().size(); ++i) pulsing += state_.turnouts[i].Pulsing() ? 1 : 0;
    return pulsing >= limit;
}

// The plan shows the leg it waits for; its bits stay as they are.
void Panel::Wait(std::size_t turnout) {
    state_.turnouts[turnout].waiting = true;
    waitingPulses_.push_back(turnout);
}

bool Panel::StartWaitingPulses() {
    bool started = false;
    while (!waitingPulses_.empty() && !CoilsFull()) {
        const std::size_t i = waitingPulses_.front();
        waitingPulses_.pop_front();
        const TurnoutRecord& r = state_.layout.turnouts()[i];
        TurnoutState& turnout = state_.turnouts[i];
        turnout.waiting = false;
        turnout.pulseLeft = kPulseTicks;
        Throw(turnout);
        const bool leg2 = turnout.leg == TurnoutLeg::Leg2;
        SetBit(leg2 ? r.leg2Bit : r.leg1Bit, true);
        SetBit(leg2 ? r.leg1Bit : r.leg2Bit, false);
        started = true;
    }
    return started;
}

// A pulse that never went out never moved the turnout: the plan goes back
// to the leg latched last.
void Panel::DropWaitingPulses() {
    for (std::size_t i : waitingPulses_) {
        TurnoutState& turnout = state_.turnouts[i];
        turnout.waiting = false;
        turnout.leg = turnout.latchedLeg;
    }
    waitingPulses_.clear();
}

// A throw that has not latched when the port is lost never will (the
// sink tries nothing more on a failed port): the plan goes back to the leg
// latched last, and its coil bits are not sent after the return.
void Panel::ForgetThrowsInFlight() {
    DropWaitingPulses();
    const std::span<const TurnoutRecord> records = state_.layout.turnouts();
    for (std::size_t i = 0; i < records.size(); ++i) {
        TurnoutState& turnout = state_.turnouts[i];
        if (turnout.pulseLeft == 0 || turnout.PulseLatched()) continue;
        turnout.pulseLeft = 0;
        turnout.leg = turnout.latchedLeg;
        SetBit(records[i].leg2Bit, false);
        SetBit(records[i].leg1Bit, false);
    }
}

void Panel::DropThrowsInFlight() {
    // The first stop after the throw is the one that drops it.
    for (TurnoutState& turnout : state_.turnouts) {
        if (!turnout.PulseLatched() && turnout.droppedIn < turnout.thrownIn) turnout.droppedIn = sequence_ + 1;
    }
}

// The image sent next carries the turnout's pulse.
void Panel::Throw(TurnoutState& turnout) {
    turnout.thrownLeg = turnout.leg;
    turnout.thrownIn = sequence_ + 1;
}

// A latch that holds a turnout's newest pulse makes its leg the latched one,
// and its time starts: any latch with the pulse's coil on, or the latch of a
// newer panel image that no stop came between (a wiring test's image holds
// the test's bits, whatever its number). A stop after the throw dropped the
// pulse, and the plan goes back to the leg that is latched.
void Panel::FollowLatchedTurnouts(const LatchReport& report) {
    const auto on = [&report](int bit) {
        return bit != OutputImage::kNotWired && bit <= report.bitCount && report.image.IsSet(bit);
    };
    const bool panelImage = !TestImage(report.sequence);
    reportedSequence_ = std::max(reportedSequence_, report.sequence);
    const std::span<const TurnoutRecord> records = state_.layout.turnouts();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TurnoutRecord& r = records[i];
        TurnoutState& turnout = state_.turnouts[i];
        // One coil on: that leg was pulsed, whatever the panel asked since
        // (the wiring test's pulses too). With nothing of the turnout on its
        // way, the plan shows it.
        if (on(r.leg1Bit) != on(r.leg2Bit)) {
            turnout.latchedLeg = on(r.leg1Bit) ? TurnoutLeg::Leg1 : TurnoutLeg::Leg2;
            if (turnout.PulseLatched() && !turnout.waiting) turnout.leg = turnout.latchedLeg;
        }
        if (turnout.PulseLatched()) continue;
        const bool leg2 = turnout.thrownLeg == TurnoutLeg::Leg2;
        const bool coilOn = on(leg2 ? r.leg2Bit : r.leg1Bit) && !on(leg2 ? r.leg1Bit : r.leg2Bit);
        const bool dropped = turnout.droppedIn > turnout.thrownIn && report.sequence >= turnout.droppedIn;
        if (coilOn || (panelImage && report.sequence >= turnout.thrownIn && !dropped))
            turnout.latchedLeg = turnout.thrownLeg;
        else if (dropped)
            turnout.pulseLeft = 0;
        else
            continue;
        turnout.latchedIn = turnout.thrownIn;
        turnout.pulseOverAt = report.latchedAt + kPulseTime;
        turnout.leg = turnout.latchedLeg;
    }
}

}  // namespace stellpult
