// The layout both GUI test programs load, and writing it.
#pragma once

#include <QString>
#include <fstream>
#include <string>

namespace stellpult::testing {

// A turnout on bits 1 and 2, a section on 3 and 4 feeding a plain track, one
// throttle from bit 17; the two command buttons placed by the file.
inline constexpr const char* kTestLayout =
    "titel Testanlage\n"
    "bytes 4\n"
    "weiche 1 2 10 5 14 5 14 7 a\n"
    "agleis 3 4 2 2 8 2 b\n"
    "gleis 8 2 12 2 1\n"
    "freg 17 20 1\n"
    "skaus 1 20\n"
    "skwei 8 20\n";

inline void WriteFile(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

}  // namespace stellpult::testing
