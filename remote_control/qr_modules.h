// The page's address as a QR code: its modules, for a window or a terminal
// to draw.
#pragma once

#include <QByteArray>
#include <string>
#include <vector>

namespace stellpult {

struct QrModules {
    int size = 0;            // modules per side, without the quiet zone
    std::vector<bool> dark;  // row by row
    bool at(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

QrModules EncodeQr(const QByteArray& text);

// The code for a terminal: two rows of modules per line in half blocks, dark
// on a light quiet zone, as phones read it from a dark or light terminal.
std::string QrForTerminal(const QrModules& modules);

}  // namespace stellpult
