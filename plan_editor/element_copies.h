// Copies of elements for copy, paste and duplicate. The clipboard gets them
// as layout-file lines, so that they paste into a text editor as well, and
// lines copied from a layout file paste into the plan.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout_document.h"
#include "output_map.h"

namespace stellpult {

struct ElementCopies {
    std::vector<NewElement> elements;  // tracks, sections, turnouts, throttles
    std::vector<std::string> names;    // beside them
    // Per element: for a track fed by a section copied with it, that
    // section's place among the copied sections (from 0); -1 otherwise.
    std::vector<int> copiedFeed;
    std::string text;  // the elements as layout-file lines, UTF-8
    bool Empty() const { return elements.empty(); }
};

// The selected tracks, sections, turnouts and throttles; buttons have no copies.
ElementCopies CopyElements(const Layout& layout, std::span<const ElementRef> elements);
// The elements of layout-file lines; a track's feed names a section of the
// file pasted into, as in a file.
ElementCopies CopiesOfText(std::string_view text);

// The copies as new elements `dx`, `dy` grid units beside the originals in
// `layout`: each section, turnout and throttle on the next free bits of
// `outputs` (none when too few are free), each section and turnout with a
// key no element has yet (never without a key), and a track fed by a copied
// section fed by its copy, which goes after the layout's sections.
std::vector<NewElement> PlacedCopies(const ElementCopies& copies, const Layout& layout, const OutputMap& outputs,
                                     int dx, int dy);

}  // namespace stellpult
