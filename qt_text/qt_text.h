// Text between the standard library and Qt: the program keeps its text as
// UTF-8 in std::string, Qt as QString. Every Qt part converts through this
// one pair.
#pragma once

#include <QString>
#include <string>

namespace stellpult {

inline QString FromUtf8(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string ToUtf8(const QString& text) { return text.toStdString(); }

}  // namespace stellpult
