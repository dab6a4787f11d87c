// Any bytes as a layout file opened for editing, and the same bytes as the
// choices of a file pieced from the grammar, which reaches every keyword:
// saved unchanged they are the same bytes, the document's tables are the
// panel reader's, and an edit and its undo keep both true.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout_document.h"
#include "layout_pieces.h"
#include "layout_reader.h"

namespace {

using stellpult::Layout;

bool ReadsAsThePanel(const stellpult::LayoutDocument& document) {
    Layout panel;
    stellpult::ReadLayoutText(document.Bytes(), panel);
    return document.Records() == panel;
}

void Check(const std::string& bytes) {
    stellpult::LayoutDocument document(bytes);
    if (document.Bytes() != bytes || !ReadsAsThePanel(document)) __builtin_trap();
    // The first element of its line order, moved and named, then taken back.
    const auto elements = document.ElementsInLineOrder();
    if (elements.empty()) return;
    const std::vector<stellpult::ElementRef> first{elements.front()};
    for (int edit = 0; edit < 2; ++edit) {
        const auto outcome = edit == 0 ? document.Move(first, 1, -1) : document.SetName(first.front(), "Name");
        if (!ReadsAsThePanel(document)) __builtin_trap();
        if (outcome) {
            document.Apply(*outcome.undo);
            if (document.Bytes() != bytes) __builtin_trap();
        }
    }
}

// One choice per byte; zeros once the bytes run out.
std::string PiecedFile(const std::uint8_t* data, std::size_t size) {
    std::size_t next = 0;
    const auto pick = [&](std::size_t n) -> std::size_t { return next < size ? data[next++] % n : 0; };
    const bool windows1252 = size > 0 && (data[0] & 0x80) != 0;
    return stellpult::testing::PiecedLayoutFile(pick, static_cast<int>(std::min<std::size_t>(size / 4, 64)),
                                                windows1252);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(std::string(reinterpret_cast<const char*>(data), size));
    Check(PiecedFile(data, size));
    return 0;
}
