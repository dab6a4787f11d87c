// Any bytes as a layout file opened for editing: saved unchanged they are the
// same bytes, the document's tables are the panel reader's, and an edit and
// its undo keep both true.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout_document.h"
#include "layout_reader.h"

namespace {

using stellpult::Layout;

bool SameTables(const Layout& a, const Layout& b) {
    return std::ranges::equal(a.tracks(), b.tracks()) && std::ranges::equal(a.sections(), b.sections()) &&
           std::ranges::equal(a.turnouts(), b.turnouts()) && std::ranges::equal(a.throttles(), b.throttles()) &&
           a.scale == b.scale && a.gridWidth == b.gridWidth && a.gridHeight == b.gridHeight &&
           a.bitCount == b.bitCount && a.tabCount == b.tabCount && a.title == b.title &&
           a.allOffButton == b.allOffButton && a.resetButton == b.resetButton;
}

bool ReadsAsThePanel(const stellpult::LayoutDocument& document) {
    Layout panel;
    stellpult::ReadLayoutText(document.Bytes(), panel);
    return SameTables(document.Records(), panel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    stellpult::LayoutDocument document(bytes);
    if (document.Bytes() != bytes || !ReadsAsThePanel(document)) __builtin_trap();
    // The first element of its line order, moved and named, then taken back.
    const auto elements = document.ElementsInLineOrder();
    if (elements.empty()) return 0;
    const std::vector<stellpult::ElementRef> first{elements.front()};
    for (int edit = 0; edit < 2; ++edit) {
        const auto outcome = edit == 0 ? document.Move(first, 1, -1) : document.SetName(first.front(), "Name");
        if (!ReadsAsThePanel(document)) __builtin_trap();
        if (outcome) {
            document.Apply(*outcome.undo);
            if (document.Bytes() != bytes) __builtin_trap();
        }
    }
    return 0;
}
