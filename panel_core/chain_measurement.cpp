#include "chain_measurement.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace stellpult {
namespace {

// Bits after the longest chain's worth: each candidate length compares at
// least this many, so that a chance match is out of the question.
constexpr int kComparedBits = 64;

bool Matches(const std::vector<int>& returned, int bits, bool inverted) {
    const std::vector<bool>& pattern = MeasuringPattern();
    for (std::size_t i = static_cast<std::size_t>(bits); i < returned.size(); ++i) {
        if ((returned[i] == 1) != (pattern[i - static_cast<std::size_t>(bits)] != inverted)) return false;
    }
    return true;
}

std::string RegisterCount(int registers) { return std::to_string(registers) + " Register"; }

}  // namespace

LayoutFit ChainMeasurement::Fit() const {
    if (layoutBits <= 0) return LayoutFit::NoLayout;
    if (layoutBits == bits) return LayoutFit::Matches;
    return layoutBits > bits ? LayoutFit::LayoutLonger : LayoutFit::LayoutShorter;
}

const std::vector<bool>& MeasuringPattern() {
    static const std::vector<bool> pattern = [] {
        // A fixed pseudo-random sequence (xorshift): unlike a plain
        // alternation, no shift of it reads like another shift or its inverse.
        std::vector<bool> bits;
        std::uint32_t state = 0x2545F491u;
        for (int i = 0; i < kLongestChainBits + kComparedBits; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            bits.push_back((state & 1u) != 0);
        }
        return bits;
    }();
    return pattern;
}

ChainMeasurement MeasureChain(LineLibrary& lines, int layoutBits) {
    const std::vector<bool>& pattern = MeasuringPattern();
    std::vector<int> returned;
    returned.reserve(pattern.size());
    bool ok = true;
    for (bool bit : pattern) {
        ok &= lines.SetData(bit ? 1 : 0);
        lines.Wait(1);
        // Before the edge: the last stage still holds what the edge pushes out.
        const std::optional<int> level = lines.ReadReturn();
        ok &= level.has_value();
        returned.push_back(level.value_or(0));
        ok &= lines.SetClock(1);
        lines.Wait(1);
        ok &= lines.SetClock(0);
    }
    ok &= lines.SetData(0);
    if (!ok) {
        ChainMeasurement failed;
        failed.result = MeasuredChain::Failed;
        failed.layoutBits = layoutBits;
        failed.reason = lines.LastReason();
        return failed;
    }
    return ReadMeasurement(returned, layoutBits);
}

ChainMeasurement ReadMeasurement(const std::vector<int>& returned, int layoutBits) {
    ChainMeasurement m;
    m.layoutBits = layoutBits;
    for (int bits = kBitsPerRegister; bits <= kLongestChainBits; bits += kBitsPerRegister) {
        for (bool inverted : {false, true}) {
            if (!Matches(returned, bits, inverted)) continue;
            m.result = MeasuredChain::Found;
            m.bits = bits;
            m.inverted = inverted;
            return m;
        }
    }
    const bool moved = std::adjacent_find(returned.begin(), returned.end(), std::not_equal_to<>()) != returned.end();
    m.result = moved ? MeasuredChain::PatternLost : MeasuredChain::NoReturnWire;
    return m;
}

void RememberMeasurement(ChainLengths& lengths, const std::string& device, const ChainMeasurement& m) {
    switch (m.result) {
        case MeasuredChain::Found: {
            lengths.Remember(device, m.bits);
            const std::optional<ReturnWire> before = lengths.Wire(device);
            lengths.RememberWire(device, ReturnWire{m.bits, m.inverted, !before || before->checkEverySend});
            break;
        }
        case MeasuredChain::NoReturnWire:
        case MeasuredChain::PatternLost:
            lengths.RememberWire(device, std::nullopt);
            break;
        case MeasuredChain::Failed:
            break;
    }
}

std::string MeasurementText(const ChainMeasurement& m) {
    switch (m.result) {
        case MeasuredChain::NoReturnWire:
            return "keine R\u00FCckleitung";
        case MeasuredChain::PatternLost:
            return "R\u00FCckleitung gest\u00F6rt: das Muster kam nicht zur\u00FCck "
                   "(Kette unterbrochen oder eine Stufe h\u00E4ngt)";
        case MeasuredChain::Failed:
            return "Messen fehlgeschlagen: " + m.reason;
        case MeasuredChain::Found:
            break;
    }
    std::string text = RegisterCount(m.Registers()) + " (" + std::to_string(m.bits) + " Bit), R\u00FCckleitung " +
                       (m.inverted ? "invertiert" : "nicht invertiert");
    const int layoutRegisters = m.layoutBits / kBitsPerRegister;
    switch (m.Fit()) {
        case LayoutFit::NoLayout:
        case LayoutFit::Matches:
            break;
        case LayoutFit::LayoutLonger:
            text += "; die Konfigurationsdatei nennt " + RegisterCount(layoutRegisters) + " (bytes " +
                    std::to_string(layoutRegisters) + "): " + std::to_string(layoutRegisters - m.Registers()) +
                    (layoutRegisters - m.Registers() == 1 ? " fehlt" : " fehlen");
            break;
        case LayoutFit::LayoutShorter:
            text += "; die Konfigurationsdatei nennt nur " + RegisterCount(layoutRegisters) + " (bytes " +
                    std::to_string(layoutRegisters) + ")";
            break;
    }
    return text;
}

}  // namespace stellpult
