// Text from the layout file as the sheet prints it: made printable as the
// checker shows it, then handed to Qt.
#pragma once

#include <QString>
#include <string>

#include "printable_text.h"
#include "qt_text.h"

namespace stellpult {

inline QString SheetText(const std::string& utf8) { return FromUtf8(PrintableText(utf8)); }

}  // namespace stellpult
