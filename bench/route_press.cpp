// A scripted run of a route press on the demo layout, on a virtual clock:
// the real panel, a sink that shifts out as the worker does (one send at a
// time, the newest image next, each taking the send time of its delay unit)
// and the 100 ms pulse timer. The route "n" throws four turnouts (all four
// stand on their other leg first) and feeds four sections. Prints, per delay
// unit and coil limit, the time from the press to the first latch that
// carries the route (with the chain idle, and with a send just begun), and
// to the moment the route shows "gestellt" with its last coil off.
//
//   build/bench/route_press [LAYOUT]   (examples/norvalde.txt by default)
#include <cstdio>
#include <optional>
#include <string>

#include "file_io.h"
#include "panel.h"
#include "send_time.h"
#include "test_support.h"
#include "virtual_sink.h"

namespace {

using namespace stellpult;

constexpr double kTickMs = 100;
constexpr char32_t kRouteKey = U'n';

struct Figures {
    double firstLatchMs = -1;
    double setMs = -1;
    int coilsInFirstLatch = 0;
    double sendMs = 0;
};

// `busy`: a section is switched just before the press, so a send has begun.
Figures Run(const std::string& layout, const std::string& limit, double unit, bool busy) {
    testing::ScratchDirectory directory;
    directory.Write("anlage.txt", limit + layout);
    testing::RecordingLines lines;
    testing::RecordingHost host;
    Panel panel(lines, host, directory.path());  // latching at once until the run starts
    panel.ChooseLayoutFile("anlage.txt");
    panel.EndPulses();
    int route = -1;
    for (std::size_t i = 0; i < panel.state().layout.routes().size(); ++i) {
        if (panel.state().layout.routes()[i].key == kRouteKey) route = static_cast<int>(i);
    }
    if (route < 0) return {};
    // Every turnout of the route on the other leg, latched, pulses over.
    for (const RoutePart& part : panel.state().layout.routes()[static_cast<std::size_t>(route)].parts) {
        if (part.kind == RoutePartKind::Turnout && panel.state().Turnout(static_cast<int>(part.Index())).leg == part.leg)
            panel.ThrowTurnout(static_cast<int>(part.Index()));
    }
    for (int t = 0; t < kPulseTicks * 8; ++t) panel.PulseTick();

    const double sendMs = SendMilliseconds(panel.ChainLength(), unit);
    bench::VirtualSink sink(sendMs);
    panel.UseSink(sink);
    if (busy) panel.CycleSection(7);  // a send that the route's image waits behind
    panel.SetRoute(route);  // at 0 ms
    const RouteRecord& record = panel.state().layout.routes()[static_cast<std::size_t>(route)];
    const TurnoutRecord first = panel.state().layout.turnouts()[record.parts[0].Index()];
    const int firstCoil = record.parts[0].leg == TurnoutLeg::Leg2 ? first.leg2Bit : first.leg1Bit;
    Figures figures;
    figures.sendMs = sendMs;
    const auto latched = [&](const LatchReport& report, double at) {
        if (figures.firstLatchMs >= 0 || !report.image.IsSet(firstCoil)) return;
        figures.firstLatchMs = at;
        for (const TurnoutRecord& r : panel.state().layout.turnouts()) {
            figures.coilsInFirstLatch += (report.image.IsSet(r.leg1Bit) ? 1 : 0) + (report.image.IsSet(r.leg2Bit) ? 1 : 0);
        }
    };
    double now = 0;
    while (now < 60'000) {
        const double next = now + kTickMs;
        sink.RunUntil(next, panel, latched);
        now = next;
        panel.PulseTick();
        if (panel.state().RouteShown(route) == RouteStatus::Set && sink.Idle()) {
            figures.setMs = now;
            break;
        }
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : STELLPULT_SOURCE_DIR "/examples/norvalde.txt";
    const std::optional<std::string> layout = ReadWholeFile(path);
    if (!layout) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    std::printf("route \"n\" (4 turnouts, 4 sections) on %s; pulse timer %.0f ms\n", path.c_str(), kTickMs);
    std::printf("%-9s %-10s %9s %11s %11s %6s %14s\n", "unit", "limit", "one send", "first latch", "behind one",
                "coils", "\"gestellt\"");
    for (double unit : {1000.0, 100.0, 10.0}) {
        for (const char* limit : {"", "spulen 2\n", "spulen 1\n"}) {
            const Figures idle = Run(*layout, limit, unit, false);
            const Figures busy = Run(*layout, limit, unit, true);
            const std::string name = *limit ? std::string(limit, std::string(limit).size() - 1) : "none";
            std::printf("%6.0f us %-10s %6.1f ms %8.1f ms %8.1f ms %6d %11.0f ms\n", unit, name.c_str(),
                        idle.sendMs, idle.firstLatchMs, busy.firstLatchMs, idle.coilsInFirstLatch,
                        idle.setMs);
        }
    }
    return 0;
}
