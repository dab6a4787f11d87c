// Measuring the register chain through its return wire: a pattern is
// shifted in without a latch (the outputs keep what they show) while the
// return line is watched; where and how the pattern comes back out of the
// last register gives the chain's length and the line's polarity.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chain_lengths.h"
#include "line_library.h"

namespace stellpult {

inline constexpr int kBitsPerRegister = 8;
inline constexpr int kLongestChainBits = 256;

enum class MeasuredChain {
    NoReturnWire,  // the line never moved: no wire (or a dead chain)
    PatternLost,   // the line moved, but the pattern never came out: a break, or a stuck stage
    Found,
    Failed,  // a line call failed
};

enum class LayoutFit {
    NoLayout,  // no layout to compare with
    Matches,
    LayoutLonger,  // the layout names registers the chain does not have
    LayoutShorter,
};

struct ChainMeasurement {
    MeasuredChain result = MeasuredChain::NoReturnWire;
    int bits = 0;           // the chain's length, when found
    bool inverted = false;  // the return line reads the stages inverted
    int layoutBits = 0;     // the layout's bits it was compared with (0: none)
    std::string reason;     // why a line call failed

    int Registers() const { return bits / kBitsPerRegister; }
    LayoutFit Fit() const;
};

// The pattern shifted in: long enough that the longest chain passes its
// first bits out, and such that no two lengths or polarities read alike.
const std::vector<bool>& MeasuringPattern();

// The whole measurement on the lines of an open port: one pass of the
// pattern, with a read of the return line before every clock edge; DTR is
// left at 0, TXD is never touched. `layoutBits` is only compared with.
ChainMeasurement MeasureChain(LineLibrary& lines, int layoutBits);
// Finds length and polarity in what came back, `returned[i]` read before
// the i-th clock edge of MeasuringPattern().
ChainMeasurement ReadMeasurement(const std::vector<int>& returned, int layoutBits);

// What a measurement of the chain on `device` leaves known: a chain found
// is its length from now on, and its wire is remembered (with the check of
// every send on, unless the user had switched it off); no wire forgets it.
// A failed measurement changes nothing.
void RememberMeasurement(ChainLengths& lengths, const std::string& device, const ChainMeasurement& measurement);

// One line for people: "4 Register (32 Bit), Rückleitung nicht invertiert",
// "keine Rückleitung", ...
std::string MeasurementText(const ChainMeasurement& measurement);

}  // namespace stellpult
