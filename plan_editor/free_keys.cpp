#include "free_keys.h"

#include <algorithm>
#include <string_view>

namespace stellpult {
namespace {

// The panel's own keys (v s r V S R < > - +) are left out: a press of one
// never reaches an element.
constexpr std::u32string_view kOffered = U"abcdefghijklmnopqtuwxyz0123456789ABCDEFGHIJKLMNOPQTUWXYZ";

}  // namespace

std::vector<char32_t> FreeKeys(const Layout& layout) {
    std::vector<char32_t> taken;
    for (const SectionRecord& r : layout.sections()) taken.push_back(r.key);
    for (const TurnoutRecord& r : layout.turnouts()) taken.push_back(r.key);
    std::vector<char32_t> free;
    for (char32_t key : kOffered) {
        if (std::find(taken.begin(), taken.end(), key) == taken.end()) free.push_back(key);
    }
    return free;
}

char32_t NextFreeKey(const Layout& layout) {
    const std::vector<char32_t> free = FreeKeys(layout);
    return free.empty() ? kOffered.front() : free.front();
}

}  // namespace stellpult
