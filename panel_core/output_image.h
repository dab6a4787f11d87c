// The image of every output bit of the register chain, as the next send
// clocks it out.
#pragma once

#include <array>

namespace stellpult {

// Outputs are counted from 1 (the bit clocked out last) to 256.
class OutputImage {
public:
    static constexpr int kLastBit = 256;
    // A bit field of 0 in a layout line means "not wired". Writes to it land
    // here like any other, so that the order of writes stays what it is, but
    // this bit is never sent.
    static constexpr int kNotWired = 0;

    void Set(int bit) { bits_[Index(bit)] = true; }
    void Clear(int bit) { bits_[Index(bit)] = false; }
    bool IsSet(int bit) const { return bits_[Index(bit)]; }
    void ClearAll() { bits_.fill(false); }

    bool operator==(const OutputImage&) const = default;

private:
    static std::size_t Index(int bit) { return static_cast<std::size_t>(bit); }
    std::array<bool, kLastBit + 1> bits_{};
};

}  // namespace stellpult
