#include "qr_modules.h"

#include <qrencode.h>

#include <memory>

namespace stellpult {
namespace {

constexpr int kTerminalQuietZone = 2;  // modules; terminals leave little room

}  // namespace

QrModules EncodeQr(const QByteArray& text) {
    QrModules modules;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) return modules;
    modules.size = code->width;
    modules.dark.resize(static_cast<std::size_t>(code->width * code->width));
    for (std::size_t i = 0; i < modules.dark.size(); ++i) modules.dark[i] = (code->data[i] & 1) != 0;
    return modules;
}

std::string QrForTerminal(const QrModules& modules) {
    if (modules.size == 0) return {};
    const int from = -kTerminalQuietZone, to = modules.size + kTerminalQuietZone;
    const auto dark = [&](int x, int y) { return x >= 0 && y >= 0 && x < modules.size && y < modules.size && modules.at(x, y); };
    std::string text;
    for (int y = from; y < to; y += 2) {
        for (int x = from; x < to; ++x) {
            // Light is drawn, dark left blank: the terminal's dark background.
            const bool top = !dark(x, y), bottom = !dark(x, y + 1) && y + 1 < to;
            text += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        text += '\n';
    }
    return text;
}

}  // namespace stellpult
