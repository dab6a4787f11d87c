// A scripted run that unplugs the simulated chain under the real window
// (wired as the program wires it: sends on the worker thread) and plugs it
// in again, ten times, at 256 bits and the default delay unit. Prints the
// time from plugging back in (the unplug marker removed) to the latch of
// the all-clear, and how long one send of the chain takes.
//
//   build/bench/replug -platform offscreen
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "main_window.h"
#include "panel_assembly.h"
#include "panel_session.h"
#include "port_line_library.h"
#include "simulated_chain.h"
#include "worker_sink.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBits = 256;
constexpr int kRuns = 10;

constexpr const char* kLayout =
    "bytes 32\n"
    "freg 1 20 1\n"
    "weiche 10 9 10 5 14 5 14 7 a\n"
    "agleis 11 12 2 2 8 2 b\n";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string trace = dir.filePath(QStringLiteral("spur.log")).toStdString();
    const QString marker = QString::fromStdString(stellpult::SimulatedChain::UnplugMarker(trace));
    std::ofstream(dir.filePath(QStringLiteral("anlage.txt")).toStdString()) << kLayout;
    std::ofstream(dir.filePath(QStringLiteral("paramet.txt")).toStdString()) << " 0 \r\nanlage.txt\r\n";

    stellpult::PanelAssembly panel(stellpult::LineSettings{.com1Device = "sim:" + trace}, dir.path().toStdString());
    stellpult::PortLineLibrary& lines = panel.lines();
    stellpult::PanelSession& session = panel.session();
    std::mutex mutex;
    std::vector<Clock::time_point> latches;  // every latch, on the worker thread
    lines.SetLatchListener([&](const std::vector<bool>&) {
        const std::lock_guard lock(mutex);
        latches.push_back(Clock::now());
    });
    // The time from `since` to the first latch after it; negative while there is none.
    const auto firstLatchAfter = [&](Clock::time_point since) {
        const std::lock_guard lock(mutex);
        const auto first = std::find_if(latches.begin(), latches.end(), [since](auto t) { return t > since; });
        return first == latches.end() ? Clock::duration(-1) : *first - since;
    };

    stellpult::MainWindow& window = panel.AddFace<stellpult::MainWindow>();
    stellpult::WorkerSink& sink = panel.SendOnOwnThread();
    panel.Start();
    window.show();

    std::vector<double> replugMs;
    double sendMs = 0;
    enum class Phase { Settling, Unplugged, PluggedIn } phase = Phase::Settling;
    Clock::time_point since = Clock::now();
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        switch (phase) {
            case Phase::Settling:  // the load's pulse has ended
                if (now - since < std::chrono::milliseconds(1500)) return;
                if (sendMs == 0) {
                    // One send, timed from its hand-over to its latch.
                    const auto before = Clock::now();
                    session.Run([](stellpult::Panel& p) { p.CycleSection(0); });
                    sink.WaitIdle();
                    sendMs = Ms(Clock::now() - before);
                }
                std::ofstream(marker.toStdString()) << '\n';
                phase = Phase::Unplugged;
                since = now;
                return;
            case Phase::Unplugged:
                if (session.state().port != stellpult::PortStatus::Lost ||
                    now - since < std::chrono::milliseconds(300))
                    return;
                QFile::remove(marker);
                phase = Phase::PluggedIn;
                since = Clock::now();
                return;
            case Phase::PluggedIn: {
                const Clock::duration took = firstLatchAfter(since);
                if (took < Clock::duration::zero()) return;
                replugMs.push_back(Ms(took));
                if (replugMs.size() == kRuns) {
                    step.stop();
                    window.close();
                    QCoreApplication::quit();
                    return;
                }
                phase = Phase::Settling;
                since = now - std::chrono::milliseconds(1000);
                return;
            }
        }
    });
    step.start(1);
    QApplication::exec();

    std::sort(replugMs.begin(), replugMs.end());
    std::printf("%d bits, default delay unit; one send: %.0f ms\n", kBits, sendMs);
    std::printf("plugged in to the all-clear latch, %zu runs: shortest %.0f ms, median %.0f ms, longest %.0f ms\n",
                replugMs.size(), replugMs.front(), replugMs[replugMs.size() / 2], replugMs.back());
    return 0;
}
