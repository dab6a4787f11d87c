// A scripted run on the real window as the program wires it (sends on the
// worker thread), 256 bits at the default delay unit: Up held for 2 s at 28
// repeats a second with two turnout throws during the hold, then "-".
// Prints, from the simulated chain's trace file: the time from "-" to the
// all-clear latch, the speed images latched after the release, and the
// longest time a coil stayed latched on.
//
//   build/bench/held_key_stop -platform offscreen
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main_window.h"
#include "panel_session.h"
#include "port_line_library.h"
#include "worker_sink.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBits = 256;
constexpr int kRepeatsPerSecond = 28;
constexpr int kHoldMs = 2000;
constexpr int kThrowAtMs[] = {300, 900};  // turnout throws during the hold
constexpr int kCoilBits[] = {9, 10};      // the turnout's two legs
constexpr int kFirstSpeedBit = 2, kLastSpeedBit = 8;

constexpr const char* kLayout =
    "bytes 32\n"
    "freg 1 20 1\n"
    "weiche 10 9 10 5 14 5 14 7 a\n"
    "agleis 11 12 2 2 8 2 b\n";

struct TraceLine {
    double ms;
    std::string bits;  // output 1 first
};

std::vector<TraceLine> ReadTrace(const QString& path) {
    std::vector<TraceLine> lines;
    std::ifstream in(path.toStdString());
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        TraceLine t;
        if (fields >> t.ms >> t.bits) lines.push_back(t);
    }
    return lines;
}

bool Set(const TraceLine& t, int bit) { return t.bits.size() >= std::size_t(bit) && t.bits[bit - 1] == '1'; }

// A speed step: the image differs from the one before it in speed bits only.
bool SpeedStep(const TraceLine& a, const TraceLine& b) {
    bool speed = false;
    for (int k = 1; k <= kBits; ++k) {
        if (Set(a, k) == Set(b, k)) continue;
        if (k < kFirstSpeedBit || k > kLastSpeedBit) return false;
        speed = true;
    }
    return speed;
}

void Key(QWidget* to, int key, const QString& text, bool repeat, QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    QApplication::sendEvent(to, &event);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("spur.log"));
    std::ofstream(dir.filePath(QStringLiteral("anlage.txt")).toStdString()) << kLayout;
    std::ofstream(dir.filePath(QStringLiteral("paramet.txt")).toStdString()) << " 0 \r\nanlage.txt\r\n";
    // The default delay unit.
    stellpult::PortLineLibrary lines{stellpult::LineSettings{.com1Device = "sim:" + trace.toStdString()}};
    Clock::time_point opened;
    lines.SetOpenListener([&opened](bool open, bool) {
        if (open) opened = Clock::now();
    });
    const auto sinceOpen = [&opened] {
        return std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
    };
    stellpult::PanelSession session(lines, dir.path().toStdString());
    stellpult::MainWindow window(session);
    stellpult::WorkerSink sink(lines, session.DeliverLatches());
    session.UseSink(sink);
    session.Start();
    window.show();

    double releaseMs = 0, minusMs = 0;
    QWidget* slider = window.findChild<QWidget*>(QStringLiteral("VScroll1_0"));
    // After the load's pulse: forward, then hold Up.
    QTimer::singleShot(1500, &window, [&] {
        Key(slider, Qt::Key_V, QStringLiteral("v"), false);
        auto* repeat = new QTimer(&window);
        auto start = std::make_shared<Clock::time_point>(Clock::now());
        auto count = std::make_shared<int>(0);
        auto thrown = std::make_shared<std::size_t>(0);
        QObject::connect(repeat, &QTimer::timeout, &window, [&, repeat, start, count, thrown] {
            const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *start).count();
            if (held >= kHoldMs) {
                repeat->stop();
                Key(slider, Qt::Key_Up, QString(), true, QEvent::KeyRelease);
                releaseMs = sinceOpen();
                Key(slider, Qt::Key_Minus, QStringLiteral("-"), false);
                minusMs = sinceOpen();
                QTimer::singleShot(3000, &window, [&] { window.close(); });
                return;
            }
            if (*thrown < std::size(kThrowAtMs) && held >= kThrowAtMs[*thrown]) {
                Key(slider, Qt::Key_A, QStringLiteral("a"), false);
                ++*thrown;
            }
            Key(slider, Qt::Key_Up, QString(), (*count)++ > 0);
        });
        repeat->start(1000 / kRepeatsPerSecond);
    });
    app.exec();

    const std::vector<TraceLine> latches = ReadTrace(trace);
    if (qEnvironmentVariableIsSet("HELD_KEY_STOP_TRACE"))
        for (const TraceLine& t : latches) std::printf("%9.1f %s\n", t.ms, t.bits.substr(0, 16).c_str());
    double clearMs = -1;
    int speedAfterRelease = 0;
    for (std::size_t i = 0; i < latches.size(); ++i) {
        const TraceLine& t = latches[i];
        const bool clear = t.bits.substr(0, kBits) == std::string(kBits, '0');
        if (t.ms > minusMs && clear && clearMs < 0) clearMs = t.ms;
        if (t.ms > releaseMs && !clear && i > 0 && SpeedStep(t, latches[i - 1])) ++speedAfterRelease;
    }
    double longestCoil = 0;
    int pulses = 0;
    for (int bit : kCoilBits) {
        double onSince = -1;
        for (const TraceLine& t : latches) {
            if (Set(t, bit) && onSince < 0) onSince = t.ms;
            if (!Set(t, bit) && onSince >= 0) {
                longestCoil = std::max(longestCoil, t.ms - onSince);
                ++pulses;
                onSince = -1;
            }
        }
    }
    double shortestSend = 1e9;
    for (std::size_t i = 1; i < latches.size(); ++i)
        shortestSend = std::min(shortestSend, latches[i].ms - latches[i - 1].ms);

    std::printf("%d bits, default delay unit; one send (shortest latch to latch): %.0f ms; %zu latches\n", kBits,
                shortestSend, latches.size());
    std::printf("Up held %d ms at %d repeats/s, turnout thrown twice during the hold, then \"-\"\n", kHoldMs,
                kRepeatsPerSecond);
    std::printf("\"-\" to the all-clear latch: %.0f ms\n", clearMs - minusMs);
    std::printf("speed images latched after the release: %d\n", speedAfterRelease);
    std::printf("longest coil-on time: %.0f ms (%d pulses)\n", longestCoil, pulses);
    return clearMs < 0 ? 1 : 0;
}
