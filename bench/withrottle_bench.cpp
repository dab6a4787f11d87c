// The throttle apps' server on the loopback, the demo layout, the simulated
// chain as the port with delay unit 0 and sends on the worker as in the
// program: from an app's speed line to its latched image (median and worst
// of 100), and what 32 connected, idle apps cost (CPU over 10 s and memory).
// The apps run in the same process; idle, they only send a heartbeat every 2 s.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "panel_session.h"
#include "port_line_library.h"
#include "test_support.h"
#include "withrottle_devices.h"
#include "withrottle_limits.h"
#include "withrottle_server.h"
#include "worker_sink.h"

namespace stellpult {
namespace {

std::string DemoLayout() {
    std::ifstream file(STELLPULT_SOURCE_DIR "/examples/norvalde.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void RunFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

template <typename Predicate>
bool WaitUntil(Predicate done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents();
    }
    return true;
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::unique_ptr<QTcpSocket> App(quint16 port, int number) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    socket->waitForConnected(2000);
    socket->write("NBench " + QByteArray::number(number) + "\nHUbench-" + QByteArray::number(number) +
                  "\nMT+S10<;>S10\n*+\n");
    return socket;
}

int Run() {
    testing::ScratchDirectory dir;
    dir.Write("anlage.txt", DemoLayout());
    dir.Write("paramet.txt", " 0 \r\nanlage.txt\r\n");
    PortLineLibrary lines{LineSettings{.com1Device = "sim", .delayUnitMicroseconds = 0}};
    std::atomic<int> latches{0};
    lines.SetLatchListener([&latches](const std::vector<bool>&) { ++latches; });
    PanelSession session{lines, dir.path()};
    WorkerSink sink(lines, session.DeliverLatches());
    session.UseSink(sink);
    session.Start();
    WiThrottleDevices devices(false);
    for (int i = 0; i <= kMaxWiThrottleClients; ++i) devices.AllowForThisRun("bench-" + QString::number(i));
    WiThrottleServer server(session, devices);
    if (!server.Start({QHostAddress(QHostAddress::LocalHost)}, 0)) {
        std::fprintf(stderr, "no port: %s\n", server.errorText().toLocal8Bit().constData());
        return 1;
    }
    RunFor(800);  // the load's pulses end

    const long before = ResidentKiB();
    auto driver = App(server.port(), 0);
    driver->write("MTAS10<;>R1\n");
    RunFor(200);
    std::vector<double> ms;
    for (int i = 0; i < 100; ++i) {
        const int seen = latches.load();
        QElapsedTimer t;
        t.start();
        driver->write(i % 2 ? "MTAS10<;>V20\n" : "MTAS10<;>V40\n");
        driver->flush();
        if (!WaitUntil([&] { return latches.load() > seen; })) {
            std::fprintf(stderr, "no latch for action %d\n", i);
            return 1;
        }
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        RunFor(1000 / kMaxWiThrottleLinesPerSecond + 10);  // below the flood limit
    }
    std::sort(ms.begin(), ms.end());
    std::printf("app speed line -> latch, demo layout, 100 actions: median %.2f ms, 95th %.2f ms, worst %.2f ms\n",
                (ms[49] + ms[50]) / 2, ms[94], ms.back());

    std::vector<std::unique_ptr<QTcpSocket>> apps;
    for (int i = 1; i < kMaxWiThrottleClients; ++i) apps.push_back(App(server.port(), i));
    if (!WaitUntil([&] { return server.clientCount() == kMaxWiThrottleClients; })) {
        std::fprintf(stderr, "only %d apps connected\n", server.clientCount());
        return 1;
    }
    RunFor(1000);
    const long connected = ResidentKiB();
    const double cpuStart = CpuSeconds();
    // The event loop sleeps between events here, so the CPU time is what the panel and its apps spend.
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        driver->write("*\n");
        for (auto& app : apps) app->write("*\n");
    });
    beat.start(2000);
    QEventLoop idle;
    QTimer::singleShot(10000, &idle, &QEventLoop::quit);
    idle.exec();
    beat.stop();
    const double cpu = CpuSeconds() - cpuStart;
    std::printf(
        "32 apps connected and idle for 10 s: CPU %.3f s (%.2f %% of one core), memory %ld KiB resident "
        "(%+ld KiB over the panel without apps)\n",
        cpu, cpu * 10.0, connected, connected - before);
    server.Stop();
    return 0;
}

}  // namespace
}  // namespace stellpult

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return stellpult::Run();
}
