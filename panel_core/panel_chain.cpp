// The return wire: measuring the chain, and what the panel does when a
// checked send came back wrong.
#include "panel.h"

namespace stellpult {

void Panel::PortOpened() {
    state_.chain.measured.reset();
    if (chainLengths_->MeasureAtOpening(PortDevice())) MeasureChain();
}

ChainMeasurement Panel::MeasureChain() {
    ChainMeasurement m;
    m.result = MeasuredChain::Failed;
    m.layoutBits = state_.layout.bitCount;
    if (closed_ || state_.port != PortStatus::Open) {
        m.reason = "keine Schnittstelle offen";
        return m;
    }
    // Never beside a send: the pattern goes through the same stages.
    sink_->UsePort([&] { m = stellpult::MeasureChain(lines_, state_.layout.bitCount); });
    ++measurements_;
    state_.chain.measured = m;
    RememberMeasurement(*chainLengths_, PortDevice(), m);
    if (m.result == MeasuredChain::Failed) LosePort(m.reason);
    return m;
}

void Panel::CheckEverySend(bool on) {
    const std::string device = PortDevice();
    std::optional<ReturnWire> wire = chainLengths_->Wire(device);
    if (!wire || wire->checkEverySend == on) return;
    wire->checkEverySend = on;
    chainLengths_->RememberWire(device, wire);
}

ReturnCheck Panel::ReturnCheckNow() const {
    const std::optional<ReturnWire> wire = chainLengths_->Wire(PortDevice());
    if (state_.port != PortStatus::Open || !wire || !wire->checkEverySend) return {};
    return {wire->bits, wire->inverted, measurements_};
}

// Reports of a port since closed say nothing of the chain open now.
void Panel::WatchChain(const LatchReport& report) {
    if (!report.checked || report.port != portOpening_) return;
    ChainWatch& chain = state_.chain;
    if (!report.chainFault) {
        chain.faultsInRow = 0;
        return;
    }
    ++chain.faults;
    ++chain.faultsInRow;
    chain.fault = report.chainFault->Text();
    host_.Log(std::string(kChainDisturbed) + ": " + chain.fault);
    if (chain.faultsInRow < kFaultsBeforeHalt || chain.halted) return;
    // The boards hold something else than the panel sent, three times over:
    // everything off, and nothing but stops until the user has looked.
    chain.halted = true;
    AllOff();
}

void Panel::AcknowledgeChainFault() {
    ChainWatch& chain = state_.chain;
    const bool halted = chain.halted;
    chain.fault.clear();
    chain.faultsInRow = 0;
    chain.halted = false;
    // What the user changed during the halt never latched: the panel starts
    // again from everything off, as the layout stands.
    if (halted) AllOff();
}

}  // namespace stellpult
