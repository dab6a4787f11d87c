// The remote control on the loopback, the simulated chain as the port with
// delay unit 0: from a phone's tap to the latched image, and from one change
// to the last of 20 connected pages holding the new state.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QWebSocket>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "largest_layout.h"
#include "main_window.h"
#include "panel_assembly.h"
#include "panel_session.h"
#include "remote_control.h"
#include "remote_limits.h"
#include "test_support.h"

namespace stellpult {
namespace {

std::string DemoLayout() {
    std::ifstream file(STELLPULT_SOURCE_DIR "/examples/norvalde.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Argument 0: the demo layout; 1: the largest layout the file format allows.
// Built as the window program builds it (panel_assembly.h): the window, the
// remote control, and the sends on their own thread.
struct RemoteBench {
    RemoteBench(int phones, bool largest) {
        dir.Write("anlage.txt", largest ? LargestLayout() : DemoLayout());
        dir.Write("paramet.txt", " 0 \r\nanlage.txt\r\n");
        // On the sending thread.
        panel.lines().SetLatchListener([this](const std::vector<bool>&) { ++latches; });
        MainWindow& window = panel.AddFace<MainWindow>();
        panel.SendOnOwnThread();
        RemoteControl& remote = panel.AddFace<RemoteControl>();
        panel.Start();
        window.show();
        remote.SetListenAddress(QHostAddress(QHostAddress::LocalHost));
        remote.SwitchOnForThisRun(0);
        const QUrl url(
            QStringLiteral("ws://127.0.0.1:%1/%2/ws").arg(remote.server().port()).arg(remote.server().code().text()));
        for (int i = 0; i < phones; ++i) {
            auto socket = std::make_unique<QWebSocket>();
            QObject::connect(socket.get(), &QWebSocket::textMessageReceived, [this, i](const QString& message) {
                if (message.contains(QLatin1String("\"type\":\"state\""))) ++states[static_cast<std::size_t>(i)];
            });
            socket->open(url);
            sockets.push_back(std::move(socket));
        }
        states.assign(static_cast<std::size_t>(phones), 0);
        // Every page holds its first state, and the load's pulses are over.
        WaitUntil([this] {
            for (int count : states)
                if (count == 0) return false;
            return true;
        });
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 700) QCoreApplication::processEvents();
    }
    template <typename Predicate>
    static void WaitUntil(Predicate done) {
        while (!done()) QCoreApplication::processEvents();
    }
    PanelSession& session() const { return panel.session(); }

    // The window and the remote read the per-user settings (the access code
    // among them) as they are made, so the settings go to the scratch folder first.
    struct ScratchSettings {
        explicit ScratchSettings(const testing::ScratchDirectory& folder) {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               QString::fromStdString((folder.path() / "einstellungen").string()));
        }
    };

    testing::ScratchDirectory dir;
    ScratchSettings settings{dir};
    std::atomic<int> latches = 0;
    PanelAssembly panel{LineSettings{.com1Device = "sim", .delayUnitMicroseconds = 0}, dir.path()};
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    std::vector<int> states;
};

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, const std::vector<double>& seconds) {
    double worst = 0;
    for (double s : seconds) worst = std::max(worst, s);
    state.counters["max_ms"] = worst * 1000;
}

// A phone's tap on a section: message, the window's run, the send, the latch.
void BM_TapToLatch(benchmark::State& state) {
    constexpr int kPhones = 10;  // taken in turn, each well under its message limit
    RemoteBench bench(kPhones, state.range(0) != 0);
    const int sections = bench.session().panel().state().layout.sectionCount;
    std::vector<double> seconds;
    int i = 0;
    for (auto _ : state) {
        QWebSocket& phone = *bench.sockets[static_cast<std::size_t>(i % kPhones)];
        const int before = bench.latches;
        const auto start = Clock::now();
        phone.sendTextMessage(QStringLiteral("{\"action\":\"section\",\"index\":%1}").arg(i % sections));
        RemoteBench::WaitUntil([&] { return bench.latches > before; });
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
        ++i;
        // Every page has taken in the new state (in this process, not on a phone) before the next tap,
        // and every phone stays below its message limit.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 50) QCoreApplication::processEvents();
    }
    Report(state, seconds);
}
BENCHMARK(BM_TapToLatch)->Arg(0)->Arg(1)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// One change in the window, until the last of 20 pages holds the new state.
void BM_ChangeToTwentyPages(benchmark::State& state) {
    constexpr int kPages = 20;
    RemoteBench bench(kPages, state.range(0) != 0);
    const int sections = bench.session().panel().state().layout.sectionCount;
    std::vector<double> seconds;
    int i = 0;
    for (auto _ : state) {
        const std::vector<int> before = bench.states;
        const auto start = Clock::now();
        bench.session().Run([&](Panel& p) { p.CycleSection(i % sections); });
        RemoteBench::WaitUntil([&] {
            for (std::size_t p = 0; p < before.size(); ++p)
                if (bench.states[p] == before[p]) return false;
            return true;
        });
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds.push_back(elapsed);
        ++i;
    }
    Report(state, seconds);
}
BENCHMARK(BM_ChangeToTwentyPages)->Arg(0)->Arg(1)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace stellpult
