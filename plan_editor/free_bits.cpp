#include "free_bits.h"

namespace stellpult {

std::vector<int> NextFreeBits(const OutputMap& map, int count, bool together) {
    std::vector<int> found;
    for (std::size_t i = 0; i < map.bits.size() && static_cast<int>(found.size()) < count; ++i) {
        const int bit = static_cast<int>(i) + 1;
        if (!map.bits[i].empty()) {
            if (together) found.clear();
            continue;
        }
        found.push_back(bit);
    }
    if (static_cast<int>(found.size()) < count) found.clear();
    return found;
}

}  // namespace stellpult
