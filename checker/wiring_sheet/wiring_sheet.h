// The wiring sheet: a PDF to print and keep beside the boards. The first page
// shows the plan with every element's bits beside it, the pages after it the
// output map register by register. A4, black on white.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "layout_check.h"

namespace stellpult {

struct WiringSheet {
    QByteArray pdf;
    int pages = 0;
};

// `layoutName` is the file's name as the sheet shows it. Needs a running
// QGuiApplication for its fonts; no window.
WiringSheet MakeWiringSheet(const LayoutCheck& check, const QString& layoutName);

// Writes the sheet to `path`. Starts a QGuiApplication when none runs, on the
// offscreen platform, so that it works from a terminal without a display.
// False, with the reason in German, when the file cannot be written.
bool WriteWiringSheet(const LayoutCheck& check, const std::string& layoutName, const std::string& path,
                      std::string* reason, int* pages = nullptr);

}  // namespace stellpult
