// paramet.txt: the chosen port, the chosen layout file and the throttle curve.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "curve.h"

namespace stellpult {

inline constexpr const char* kSettingsFileName = "paramet.txt";

struct StoredSettings {
    int portIndex = -1;  // -1 = no entry chosen, 0 = "COM1:", 1 = "COM2:"
    std::string layoutName;
    Curve curve = DefaultCurve();
};

// Tolerant: LF or CR LF, blanks around numbers skipped. What the file does not
// supply, or supplies garbled, keeps its default; curve values are clamped to
// 0..127 and a port position other than -1, 0 or 1 means none chosen.
StoredSettings ParseSettings(std::string_view bytes);

// 30 lines with CR LF; numbers in the print form (a blank before a number
// that is not negative, one blank after).
std::string FormatSettings(const StoredSettings& settings);

}  // namespace stellpult
