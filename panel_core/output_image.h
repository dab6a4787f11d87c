// The image of every output bit of the register chain.
#pragma once

#include <array>
#include <cstdint>

namespace stellpult {

inline constexpr int kOutputCells = 257;  // cells 0..256; cell 0 is never sent
inline constexpr std::int16_t kSet = -1;
inline constexpr std::int16_t kClear = 0;

using OutputImage = std::array<std::int16_t, kOutputCells>;

}  // namespace stellpult
