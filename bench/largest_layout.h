// The largest layout the panel holds: 128 turnouts, 128 sections, 255 plain
// track segments and 2 throttles, on a 256-bit chain.
#pragma once

#include <string>

namespace stellpult {

// Builds the text in the reader's line format; each loop appends whole lines, each ending in a
// newline.
inline std::string LargestLayout() {
    std::string file = "bytes 32\nma\xDFstab 120\nbreit 96\nhoch 72\nfreg 1 1 60\nfreg 9 14 60\n";
    for (int i = 0; i < 128; ++i) {
        // Sixteen elements per row, with rows seven units apart: i=17 gives x=8, y=9.
        const int x = 2 + (i % 16) * 6, y = 2 + (i / 16) * 7;
        file += "agleis " + std::to_string(17 + (i % 60)) + " " + std::to_string(77 + (i % 60)) + " " +
                std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 4) + " " + std::to_string(y) +
                " a\n";
        // The leg bits run 137..196 and 197..255 and repeat, so i=60 uses 137 again, as i=0 does.
        file += "weiche " + std::to_string(137 + (i % 60)) + " " + std::to_string(197 + (i % 59)) + " " +
                std::to_string(x) + " " + std::to_string(y + 3) + " " + std::to_string(x + 2) + " " +
                std::to_string(y + 3) + " " + std::to_string(x + 2) + " " + std::to_string(y + 5) + " w\n";
    }
    for (int i = 0; i < 255; ++i) {
        const int x = 1 + (i % 32) * 3, y = 1 + (i / 32) * 9;
        // The last field cycles through 1..128, so i=128 gives 1 again.
        file += "gleis " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 2) + " " +
                std::to_string(y) + " " + std::to_string(1 + i % 128) + "\n";
    }
    return file;
}

}  // namespace stellpult
