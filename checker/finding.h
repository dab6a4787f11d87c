// One thing the checker says about a line of a layout file.
#pragma once

#include <string>

namespace stellpult {

enum class Severity {
    Warning,  // likely a fault: something does not reach the layout or may burn
    Note,     // allowed, but worth a second look
};

struct Finding {
    int line = 0;        // counted from 1; 0 for the file as a whole
    std::string text;    // the line as written, UTF-8
    std::string reason;  // German
    Severity severity = Severity::Warning;
};

}  // namespace stellpult
