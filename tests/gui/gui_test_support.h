// What the GUI test programs share: the test layout, finding widgets,
// writing files, and settings kept away from the
// user's own. A message box is answered before the call that opens it:
// MessageBox::SetNextAnswer (message_box.h).
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// The widget (or other object) of type T named `name` under `root`; the
// test program stops when there is none.
template <typename T>
T* Find(const QObject& root, const QString& name) {
    auto* found = root.findChild<T*>(name);
    if (!found) qFatal("no widget %s", qPrintable(name));
    return found;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
inline void WriteFile(const QString& path, const std::string& bytes) { WriteFile(path.toStdString(), bytes); }

// Per-user settings (QSettings) go to `folder`, never to the user's own;
// false when the folder could not be made.
inline bool UseScratchSettings(const QTemporaryDir& folder) {
    if (!folder.isValid()) return false;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    return true;
}

}  // namespace stellpult::testing
