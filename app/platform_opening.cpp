#include "platform_opening.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace stellpult {
namespace {

// Only the main thread opens the display; nothing else logs meanwhile.
std::vector<std::pair<QtMsgType, QString>>& Held() {
    static std::vector<std::pair<QtMsgType, QString>> held;
    return held;
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}

void HoldOrGiveUp(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        Held().emplace_back(type, message);
        return;
    }
    std::string where = Variable("WAYLAND_DISPLAY").empty() ? "" : "WAYLAND_DISPLAY=" + Variable("WAYLAND_DISPLAY");
    if (!Variable("DISPLAY").empty()) where = "DISPLAY=" + Variable("DISPLAY");
    if (where.empty()) where = "weder DISPLAY noch WAYLAND_DISPLAY gesetzt";
    const QString reason = Held().empty() ? message.section(QLatin1Char('\n'), 0, 0) : Held().front().second;
    std::fprintf(stderr, "stellpult: keine Anzeige (%s): %s\n", where.c_str(),
                 reason.simplified().toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

PlatformOpening::PlatformOpening() { previous_ = qInstallMessageHandler(HoldOrGiveUp); }

PlatformOpening::~PlatformOpening() { Opened(); }

void PlatformOpening::Opened() {
    if (open_) return;
    open_ = true;
    qInstallMessageHandler(previous_);
    const QMessageLogContext context;
    for (const auto& [type, message] : Held()) qt_message_output(type, context, message);
    Held().clear();
}

}  // namespace stellpult
