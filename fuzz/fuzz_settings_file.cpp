// Any bytes as paramet.txt: reading must not crash, and keeps the curve in range.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const stellpult::StoredSettings s =
        stellpult::ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
    if (s.portIndex < -1 || s.portIndex > 1 || s.curve[0] != 0) __builtin_trap();
    for (auto value : s.curve) {
        if (value > 127) __builtin_trap();
    }
    // What is written reads back the same.
    if (stellpult::ParseSettings(stellpult::FormatSettings(s)).curve != s.curve) __builtin_trap();
    return 0;
}
