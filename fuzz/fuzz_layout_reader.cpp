// Any bytes as a layout file: the reader must neither crash nor leave its tables.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    stellpult::Layout layout;
    stellpult::LayoutDiagnostics diagnostics;
    stellpult::ReadLayoutText(std::string_view(reinterpret_cast<const char*>(data), size), layout, &diagnostics);
    if (layout.turnoutCount > stellpult::kTurnoutCapacity || layout.sectionCount > stellpult::kSectionCapacity ||
        layout.throttleCount > stellpult::kThrottleCapacity || layout.bitCount > 256 || layout.bitCount < 0 ||
        layout.scale < 1) {
        __builtin_trap();
    }
    for (const stellpult::ThrottleRecord& t : layout.throttles()) {
        if (t.baseBit > 249) __builtin_trap();  // its eight bits must fit the image
    }
    return 0;
}
