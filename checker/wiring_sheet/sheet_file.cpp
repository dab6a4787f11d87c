// The sheet as a file, for a caller without a window of its own.
#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>  // setenv
#include <memory>

#include "system_reason.h"
#include "qt_text.h"
#include "wiring_sheet.h"

namespace stellpult {
namespace {

// Fonts need a QGuiApplication, but a PDF needs no screen: the offscreen
// platform serves the fonts, also where DISPLAY names an X server that is
// gone (a closed ssh session). A platform named by the user wins.
std::unique_ptr<QGuiApplication> StartFonts() {
    if (QGuiApplication::instance() != nullptr) return nullptr;
#ifndef _WIN32
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    static int argc = 1;
    static char name[] = "stellpult-check";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

bool WriteWiringSheet(const LayoutCheck& check, const std::string& layoutName, const std::string& path,
                      std::string* reason, int* pages) {
    const std::unique_ptr<QGuiApplication> app = StartFonts();
    const WiringSheet sheet = MakeWiringSheet(check, FromUtf8(layoutName));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        if (reason) *reason = SystemReason(errno);
        return false;
    }
    const auto size = static_cast<std::size_t>(sheet.pdf.size());
    const bool written = std::fwrite(sheet.pdf.constData(), 1, size, file) == size;
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        if (reason) *reason = SystemReason(written ? errno : writeError);
        return false;
    }
    if (pages) *pages = sheet.pages;
    return true;
}

}  // namespace stellpult
