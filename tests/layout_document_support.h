// What the layout document tests share: the panel's tables as text, so that
// a difference shows where it is, and the example files of the repository.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "file_io.h"
#include "layout_reader.h"
#include "layout_records.h"

namespace stellpult::testing {

inline std::string Describe(const Layout& layout) {
    std::ostringstream out;
    const auto point = [&](GridPoint p) { out << ' ' << int{p.x} << ',' << int{p.y}; };
    for (const TrackRecord& r : layout.tracks()) {
        out << "gleis";
        point(r.from);
        point(r.to);
        out << " feed " << int{r.feedingSection} << " name [" << r.name << "]\n";
    }
    for (const SectionRecord& r : layout.sections()) {
        out << "agleis " << int{r.throttle0Bit} << ' ' << int{r.throttle1Bit};
        point(r.from);
        point(r.to);
        out << " key " << static_cast<unsigned long>(r.key) << " name [" << r.name << "]\n";
    }
    for (const TurnoutRecord& r : layout.turnouts()) {
        out << "weiche " << int{r.leg2Bit} << ' ' << int{r.leg1Bit};
        point(r.tip);
        point(r.leg1End);
        point(r.leg2End);
        out << " key " << static_cast<unsigned long>(r.key) << " name [" << r.name << "]\n";
    }
    for (const ThrottleRecord& r : layout.throttles()) {
        out << "freg " << int{r.baseBit};
        point(r.frame);
        out << " name [" << r.name << "]\n";
    }
    out << "scale " << layout.scale << " grid " << layout.gridWidth << 'x' << layout.gridHeight << " bits "
        << layout.bitCount << " pages " << layout.tabCount << " coils " << layout.coilLimit << '\n';
    out << "title " << (layout.title ? "[" + *layout.title + "]" : "none") << '\n';
    for (const auto& button : {layout.allOffButton, layout.resetButton}) {
        out << "button ";
        if (button) {
            out << button->x << ',' << button->y << '\n';
        } else {
            out << "none\n";
        }
    }
    return out.str();
}

// What the panel's reader makes of the bytes, on a fresh layout.
inline Layout ReaderLayout(const std::string& bytes) {
    Layout layout;
    ReadLayoutText(bytes, layout);
    return layout;
}

// Every layout file the repository holds, and the reader's fuzzing seeds.
inline std::vector<std::filesystem::path> RepositoryLayoutFiles() {
    const std::filesystem::path source = STELLPULT_SOURCE_DIR;
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"examples", "fuzz/corpus/layout_reader", "tests/data"}) {
        for (const auto& entry : std::filesystem::directory_iterator(source / folder)) {
            if (entry.path().extension() == ".txt") files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string BytesOf(const std::filesystem::path& path) {
    auto bytes = ReadWholeFile(path);
    return bytes ? *bytes : std::string();
}

}  // namespace stellpult::testing

namespace stellpult {
// A layout in a failed comparison, as its tables.
inline void PrintTo(const Layout& layout, std::ostream* out) { *out << '\n' << testing::Describe(layout); }
}  // namespace stellpult
