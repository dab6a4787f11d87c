// The throttle apps' server against the real session: a client written from
// the protocol's public description, on the loopback, and the recorded
// register chain as the port. What an app does is checked where it counts:
// in the latched images and in the state the window draws from.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QThread>
#include <functional>
#include <memory>
#include <random>

#include "panel_session.h"
#include "test_support.h"
#include "withrottle_advert.h"
#include "withrottle_devices.h"
#include "withrottle_limits.h"
#include "withrottle_protocol.h"
#include "withrottle_server.h"

namespace stellpult::testing {
namespace {

// Turnout W1 pulses bit 1 for leg 2 and bit 2 for leg 1; section b feeds
// from bit 3 (throttle 0) or 4 (throttle 1), section d from bit 5 only;
// the throttles sit on bits 17 to 24 and 25 to 32.
constexpr const char* kLayout =
    "titel Testanlage\n"
    "bytes 4\n"
    "weiche 1 2 10 5 14 5 14 7 a ' Einfahrt\n"
    "weiche 9 10 20 5 24 5 24 7 c\n"
    "agleis 3 4 2 2 8 2 b\n"
    "agleis 5 0 2 4 8 4 d ' Lokschuppen\n"
    "freg 17 20 1\n"
    "freg 25 20 6\n";

std::string Settings(const std::string& layout) {
    std::string s = " 0 \r\n" + layout + "\r\n";
    for (int k = 1; k <= 28; ++k) s += " " + std::to_string((k * 127 * 2 + 28) / 56) + " \r\n";
    return s;
}

bool WaitFor(const std::function<bool()>& holds, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!holds()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Lets the event loop run for a while, for what must not happen.
void Settle(int ms = 150) {
    WaitFor([] { return false; }, ms);
}

// An app as far as the protocol goes: it sends lines and keeps every line it got.
class App {
public:
    explicit App(quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            buffer += socket.readAll();
            qsizetype end;
            while ((end = buffer.indexOf('\n')) >= 0) {
                lines.push_back(buffer.left(end));
                buffer.remove(0, end + 1);
            }
        });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void Send(const QByteArray& line) {
        socket.write(line + '\n');
        socket.flush();
    }
    // Named, identified, and holding "Fahrregler 0" as S10 on its throttle T.
    void Drive(const char* device = "phone-1", const char* address = "S10") {
        Send(QByteArray("NTestphone"));
        Send(QByteArray("HU") + device);
        Send(QByteArray("MT+") + address + "<;>" + address);
        ASSERT_TRUE(Got(QByteArray("MT+") + address + "<;>"));
    }
    bool Got(const QByteArray& line, int ms = 3000) {
        return WaitFor([&] { return Count(line) > 0; }, ms);
    }
    int Count(const QByteArray& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    int CountStarting(const QByteArray& prefix) const {
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const QByteArray& l) { return l.startsWith(prefix); }));
    }
    // Everything sent before has been handled once the answer to a query is back.
    bool Barrier(const char* address = "S10") {
        const int before = CountStarting(QByteArray("MTA") + address + "<;>R");
        Send(QByteArray("MTA") + address + "<;>qR");
        return WaitFor([&] { return CountStarting(QByteArray("MTA") + address + "<;>R") > before; });
    }
    QByteArray Last(const QByteArray& prefix) const {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->startsWith(prefix)) return *it;
        return {};
    }

    QTcpSocket socket;
    QByteArray buffer;
    std::vector<QByteArray> lines;
    bool closed = false;
};

class WiThrottle : public ::testing::Test {
protected:
    void SetUp() override {
        directory.Write("anlage.txt", kLayout);
        directory.Write("paramet.txt", Settings("anlage.txt"));
        session.Start();
        session.Run([](Panel& p) { p.EndPulses(); });
        devices.AllowForThisRun(QStringLiteral("phone-1"));
        devices.AllowForThisRun(QStringLiteral("phone-2"));
        ASSERT_TRUE(server.Start({QHostAddress(QHostAddress::LocalHost)}, 0)) << server.errorText().toStdString();
        lines.Clear();
    }

    std::unique_ptr<App> Connect() {
        auto app = std::make_unique<App>(server.port());
        EXPECT_TRUE(app->Got("VN2.0"));
        return app;
    }
    const PanelState& state() const { return session.state(); }
    // The last latched image, outputs first..last.
    std::string Latched(int first, int last) const {
        const auto images = lines.LatchedStrings();
        if (images.empty()) return {};
        return images.back().substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    }

    RecordingLines lines;
    ScratchDirectory directory;
    PanelSession session{lines, directory.path()};
    WiThrottleDevices devices{false};
    WiThrottleServer server{session, devices};
};

TEST(WiThrottleSpeed, EveryStepReadsBackAsItself) {
    for (int step = 0; step <= 28; ++step) EXPECT_EQ(withrottle::StepOfSpeed(withrottle::SpeedOfStep(step)), step);
    for (int speed = 0; speed <= 126; ++speed) {
        const int step = withrottle::StepOfSpeed(speed);
        EXPECT_EQ(step == 0, speed == 0) << speed;  // the least speed moves the train
        EXPECT_GE(withrottle::SpeedOfStep(step), speed) << speed;
        EXPECT_LT(withrottle::SpeedOfStep(step - 1 < 0 ? 0 : step - 1), speed == 0 ? 1 : speed) << speed;
    }
    EXPECT_EQ(withrottle::StepOfSpeed(126), 28);
}

// With no mDNS daemon to reach (here: no system bus at all, so nothing can
// go out on the network), announcing says so once in the log and goes on.
TEST(WiThrottleAdvert, WithoutTheDaemonOneLineAndNoError) {
    const QByteArray bus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/stellpult-test-bus");
    ::testing::internal::CaptureStderr();
    {
        WiThrottleAdvert advert;
        advert.Publish(QStringLiteral("Testanlage"), 12090);
        advert.Publish(QStringLiteral("Andere Anlage"), 12091);
        advert.Withdraw();
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    if (bus.isNull())
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    else
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("Telefon-Apps: keine Ank\u00FCndigung im Heimnetz"), std::string::npos) << log;
}

TEST_F(WiThrottle, GreetsAtOnceWithEveryList) {
    const auto app = Connect();
    ASSERT_TRUE(app->Got("*5"));
    const std::vector<QByteArray> expected = {
        "VN2.0",
        "RL2]\\[Fahrregler 0}|{10}|{S]\\[Fahrregler 1}|{11}|{S",
        "PPA0",
        "PTT]\\[Weichen}|{Weiche]\\[Strang 1}|{2]\\[Strang 2}|{4]\\[Unbekannt}|{1]\\[Unstimmig}|{8",
        "PTL]\\[W1}|{Einfahrt}|{2]\\[W2}|{Weiche c}|{2",
        "PRT]\\[Fahrstra\u00DFen}|{Fahrstra\u00DFe]\\[Aktiv}|{2]\\[Inaktiv}|{4]\\[Unbekannt}|{0]\\[Unstimmig}|{8",
        "PRL]\\[A1.F0}|{b \u2192 Fahrregler 0}|{4]\\[A1.F1}|{b \u2192 Fahrregler 1}|{4]\\[A1.aus}|{b aus}|{2"
        "]\\[A2.F0}|{Lokschuppen \u2192 Fahrregler 0}|{4]\\[A2.aus}|{Lokschuppen aus}|{2"
        "]\\[AUS}|{Alles aus}|{4]\\[WEICHEN}|{Weichen nochmal stellen}|{4",
        "*5",
    };
    EXPECT_EQ(app->lines, expected);
}

TEST_F(WiThrottle, DrivesThroughTheCurveAndFlipsThroughZero) {
    const auto app = Connect();
    app->Drive();
    EXPECT_TRUE(app->Got("MTAS10<;>V0"));
    app->Send("MTAS10<;>R1");
    app->Send("MTAS10<;>V63");  // step 14: curve value 64
    ASSERT_TRUE(app->Got("MTAS10<;>V63"));
    EXPECT_EQ(state().Throttle(0).step, 14);
    EXPECT_EQ(state().Throttle(0).chosen, Direction::Forward);
    EXPECT_EQ(Latched(17, 24), "00000001");

    // A speed between two steps moves to the higher one and is told so.
    app->Send("MTAS10<;>V5");
    ASSERT_TRUE(app->Got("MTAS10<;>V9"));
    EXPECT_EQ(state().Throttle(0).step, 2);

    // The other direction: speed 0 first, as in the window.
    lines.Clear();
    app->Send("MTAS10<;>R0");
    ASSERT_TRUE(app->Got("MTAS10<;>R0"));
    EXPECT_EQ(state().Throttle(0).chosen, Direction::Reverse);
    EXPECT_EQ(state().Throttle(0).step, 0);
    ASSERT_FALSE(lines.latches.empty());
    for (const std::string& image : lines.LatchedStrings()) EXPECT_EQ(image.substr(17, 7), "0000000") << image;
    EXPECT_EQ(app->Last("MTAS10<;>V"), "MTAS10<;>V0");

    app->Send("MTAS10<;>V126");
    ASSERT_TRUE(WaitFor([&] { return state().Throttle(0).step == 28; }));
    EXPECT_EQ(Latched(17, 24), "11111111");

    // X is the throttle's "s"; the app keeps seeing the direction it drove in.
    app->Send("MTAS10<;>X");
    ASSERT_TRUE(WaitFor([&] { return state().Throttle(0).chosen == Direction::Stop; }));
    EXPECT_EQ(Latched(17, 24), "00000000");
    app->Send("MTAS10<;>qV");
    app->Send("MTAS10<;>qR");
    ASSERT_TRUE(app->Barrier());
    EXPECT_EQ(app->Last("MTAS10<;>V"), "MTAS10<;>V0");
    EXPECT_EQ(app->Last("MTAS10<;>R"), "MTAS10<;>R0");
    // Speed again from "s" drives on in that direction.
    app->Send("MTAS10<;>V9");
    ASSERT_TRUE(WaitFor([&] { return state().Throttle(0).step == 2; }));
    EXPECT_EQ(state().Throttle(0).chosen, Direction::Reverse);
}

// While another operation is under way (a message box of a load, say), an
// app's ordinary action is refused and it is told where the throttle
// stands; its X runs all the same.
TEST_F(WiThrottle, StopsEvenWhileThePanelIsBusy) {
    const auto app = Connect();
    app->Drive();
    app->Send("MTAS10<;>R1");
    app->Send("MTAS10<;>V100");
    ASSERT_TRUE(WaitFor([&] { return state().Throttle(0).step > 0; }));
    const int step = state().Throttle(0).step;
    bool speedRefused = false, stoppedWhileBusy = false;
    session.Run([&](Panel&) {
        app->Send("MTAS10<;>V20");
        speedRefused = app->Barrier() && state().Throttle(0).step == step &&
                       app->Last("MTAS10<;>V") == "MTAS10<;>V" + QByteArray::number(withrottle::SpeedOfStep(step));
        app->Send("MTAS10<;>X");
        stoppedWhileBusy = WaitFor([&] { return state().Throttle(0).chosen == Direction::Stop; });
    });
    EXPECT_TRUE(speedRefused);
    EXPECT_TRUE(stoppedWhileBusy);
}

TEST_F(WiThrottle, ThrowsTurnoutsAndSetsSections) {
    const auto app = Connect();
    app->Drive();
    app->Send("PTATW1");
    ASSERT_TRUE(app->Got("PTA4W1"));
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg2);  // what the window draws
    EXPECT_EQ(Latched(1, 2), "10");                       // the pulse on leg 2's coil
    ASSERT_TRUE(WaitFor([&] { return !state().Pulsing(0); }, 2000));
    EXPECT_EQ(Latched(1, 2), "00");
    // Thrown already: nothing more goes out.
    lines.Clear();
    app->Send("PTATW1");
    ASSERT_TRUE(app->Barrier());
    EXPECT_TRUE(lines.latches.empty());
    app->Send("PTA2W1");
    ASSERT_TRUE(app->Got("PTA2W1"));
    EXPECT_EQ(Latched(1, 2), "01");

    app->Send("PRA2A1.F1");
    ASSERT_TRUE(app->Got("PRA2A1.F1"));
    EXPECT_EQ(state().Section(0).feed, SectionFeed::Throttle1);
    EXPECT_EQ(Latched(3, 4), "01");
    EXPECT_TRUE(app->Got("PPA1"));
    app->Send("PRA2A1.F0");
    ASSERT_TRUE(app->Got("PRA4A1.F1"));
    EXPECT_EQ(Latched(3, 4), "10");

    // PPA0 is "Alles aus".
    app->Send("MTAS10<;>R1");
    app->Send("MTAS10<;>V60");
    ASSERT_TRUE(WaitFor([&] { return state().Throttle(0).step > 0; }));
    app->Send("PPA0");
    ASSERT_TRUE(app->Barrier());
    EXPECT_EQ(app->Last("PPA"), "PPA0");
    EXPECT_EQ(state().Section(0).feed, SectionFeed::Off);
    EXPECT_EQ(state().Throttle(0).chosen, Direction::Stop);
    EXPECT_EQ(Latched(1, 32), std::string(32, '0'));
    EXPECT_EQ(app->Last("MTAS10<;>V"), "MTAS10<;>V0");
}

TEST_F(WiThrottle, EveryAppSeesEveryChangeFromAnyFace) {
    const auto first = Connect();
    const auto second = Connect();
    first->Drive("phone-1");
    second->Drive("phone-2");
    // A click in the window, and a slider moved there.
    session.Run([](Panel& p) { p.ThrowTurnout(1); });
    session.Run([](Panel& p) {
        p.ChooseDirection(0, Direction::Forward);
        p.SetStep(0, 7);
    });
    for (App* app : {first.get(), second.get()}) {
        EXPECT_TRUE(app->Got("PTA4W2"));
        EXPECT_TRUE(app->Got("MTAS10<;>V31"));
        EXPECT_TRUE(app->Got("MTAS10<;>R1"));
    }
    // One app moves the throttle both hold: the other sees it.
    first->Send("MTAS10<;>V126");
    EXPECT_TRUE(second->Got("MTAS10<;>V126"));
    // A pulse ending changes no state an app sees; a load with other elements sends the lists again.
    directory.Write("zwei.txt", "bytes 2\nweiche 1 2 10 5 14 5 14 7 z\nfreg 9 20 1\n");
    session.Run([](Panel& p) { p.ChooseLayoutFile("zwei.txt"); });
    for (App* app : {first.get(), second.get()}) {
        EXPECT_TRUE(app->Got("PTL]\\[W1}|{Weiche z}|{2"));
        EXPECT_TRUE(app->Got("RL1]\\[Fahrregler 0}|{10}|{S"));
    }
}

TEST_F(WiThrottle, AnEndedConnectionStopsWhatItHeld) {
    auto app = Connect();
    app->Drive();
    app->Send("MTAS10<;>R1");
    app->Send("MTAS10<;>V100");
    ASSERT_TRUE(WaitFor([&] { return state().Throttle(0).step > 0; }));
    app->socket.abort();
    ASSERT_TRUE(WaitFor([&] { return state().Throttle(0).chosen == Direction::Stop; }));
    EXPECT_EQ(Latched(17, 24), "00000000");

    // Released first: the throttle runs on.
    app = Connect();
    app->Drive();
    app->Send("MTAS10<;>R1");
    app->Send("MTAS10<;>V100");
    app->Send("MT-S10<;>r");
    ASSERT_TRUE(app->Got("MT-S10<;>"));
    app->Send("Q");
    ASSERT_TRUE(WaitFor([&] { return app->closed; }));
    Settle();
    EXPECT_EQ(state().Throttle(0).chosen, Direction::Forward);
    EXPECT_GT(state().Throttle(0).step, 0);

    // Quit while holding stops it.
    app = Connect();
    app->Drive();
    app->Send("Q");
    ASSERT_TRUE(WaitFor([&] { return state().Throttle(0).chosen == Direction::Stop; }));
}

// Both time limits in one run: an app that asked to be watched and falls
// silent, one that keeps its heartbeat, and a connection that never names itself.
TEST_F(WiThrottle, SilenceStopsAndUnnamedConnectionsClose) {
    const auto silent = Connect();
    const auto beating = Connect();
    const auto unnamed = Connect();
    silent->Drive("phone-1", "S10");
    beating->Drive("phone-2", "S11");
    for (App* app : {silent.get(), beating.get()}) app->Send("*+");
    silent->Send("MTAS10<;>R1");
    silent->Send("MTAS10<;>V100");
    beating->Send("MTAS11<;>R1");
    beating->Send("MTAS11<;>V100");
    ASSERT_TRUE(WaitFor([&] { return state().Throttle(0).step > 0 && state().Throttle(1).step > 0; }));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWiThrottleHeartbeatSeconds * 1000 + 1000) {
        beating->Send("*");
        Settle(500);
    }
    EXPECT_EQ(state().Throttle(0).chosen, Direction::Stop);
    EXPECT_EQ(state().Throttle(1).chosen, Direction::Forward);
    EXPECT_FALSE(silent->closed);  // stopped, not sent away
    EXPECT_FALSE(unnamed->closed);
    while (clock.elapsed() < kWiThrottleNameWithinMs + 500) {
        beating->Send("*");
        Settle(500);
    }
    EXPECT_TRUE(WaitFor([&] { return unnamed->closed; }, 1000));
    EXPECT_FALSE(beating->closed);
}

TEST_F(WiThrottle, AnUnallowedDeviceWatchesButCannotAct) {
    QSignalSpy asks(&server, &WiThrottleServer::DeviceAsks);
    const auto app = Connect();
    app->Drive("stranger");
    for (const char* line :
         {"MTAS10<;>R1", "MTAS10<;>V100", "MTAS10<;>X", "PTATW1", "PRA2A1.F0", "PRA2WEICHEN", "PPA0"})
        app->Send(line);
    ASSERT_TRUE(app->Barrier());
    EXPECT_TRUE(lines.latches.empty());
    EXPECT_EQ(state().Throttle(0).chosen, Direction::Stop);
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg1);
    EXPECT_EQ(app->Count(QByteArray("HM") + kAllowAtPanelAlert), 1);
    ASSERT_EQ(asks.count(), 1);
    EXPECT_EQ(asks.front().at(0).toString(), QStringLiteral("stranger"));
    EXPECT_EQ(asks.front().at(1).toString(), QStringLiteral("Testphone"));
    // It still sees what others do.
    session.Run([](Panel& p) { p.ThrowTurnout(0); });
    EXPECT_TRUE(app->Got("PTA4W1"));
    // Its connection ending stops nothing it never drove.
    session.Run([](Panel& p) {
        p.ChooseDirection(0, Direction::Forward);
        p.SetStep(0, 3);
    });
    app->socket.abort();
    Settle();
    EXPECT_EQ(state().Throttle(0).step, 3);

    // Allowed at the panel: the next connection drives.
    devices.Allow(QStringLiteral("stranger"), QStringLiteral("Testphone"));
    const auto again = Connect();
    again->Drive("stranger");
    again->Send("MTAS10<;>V126");
    EXPECT_TRUE(WaitFor([&] { return state().Throttle(0).step == 28; }));
}

// The two rules every app is held to, over seeded random sequences of its
// lines: a device not allowed never changes what is latched, whatever it
// sends; and a connection that ends stops every throttle it still held.
const char* const kAppLines[] = {
    "MT+S10<;>S10", "MT+S11<;>S11", "MT-S10<;>r", "MT-S11<;>r", "MTAS10<;>V40", "MTAS11<;>V126", "MTA*<;>V90",
    "MTAS10<;>R0",  "MTAS11<;>R1",  "MTA*<;>R1",  "MTAS10<;>X", "MTAS11<;>I",   "MTAS10<;>qV",   "PTA2W1",
    "PTATW2",       "PTACW1",       "PRA2A1.F0",  "PRA2A1.F1",  "PRA2A2.aus",   "PRA2AUS",       "PRA2WEICHEN",
    "PPA0",         "PPA1",         "*+",         "*",          "MTAS12<;>V50", "PTA2W9",        "MTAS10<;>V1x",
};
// Within the burst the flood limit lets through, so that every line is read.
constexpr int kMostRandomLines = kMaxWiThrottleLinesPerSecond - 4;

TEST_F(WiThrottle, RandomLinesFromAnUnallowedDeviceNeverLatch) {
    std::mt19937 random(3207);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int run = 0; run < 20; ++run) {
        const auto app = Connect();
        app->Send("HUfremd-" + QByteArray::number(run));
        std::string sent;
        for (int n = 5 + pick(kMostRandomLines - 4); n > 0; --n) {
            QByteArray line = kAppLines[pick(static_cast<int>(std::size(kAppLines)))];
            if (pick(5) == 0) line[pick(static_cast<int>(line.size()))] = static_cast<char>(pick(256));
            // Not a line end, and no name: its answer marks the end of the sequence.
            if (line.contains('\n') || line.contains('\r') || line.startsWith('N')) continue;
            app->Send(line);
            sent += " " + line.toStdString();
        }
        app->Send("NEnde");
        ASSERT_TRUE(WaitFor([&] { return app->Count("*5") == 2; })) << sent;
        app->socket.abort();
        Settle(20);
        ASSERT_TRUE(lines.latches.empty()) << "run " << run << ":" << sent;
    }
}

TEST_F(WiThrottle, RandomLinesThenAnEndStopEveryThrottleStillHeld) {
    std::mt19937 random(1789);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int run = 0; run < 12; ++run) {
        // Both throttles running, from the window.
        session.Run([](Panel& p) {
            for (int t = 0; t < 2; ++t) {
                p.ChooseDirection(t, Direction::Forward);
                p.SetStep(t, 10);
            }
        });
        const auto app = Connect();
        app->Send("NZufall");
        app->Send("HUphone-1");
        std::string sent;
        for (int n = 3 + pick(kMostRandomLines - 3); n > 0; --n) {
            const char* line = kAppLines[pick(static_cast<int>(std::size(kAppLines)))];
            app->Send(line);
            sent += std::string(" ") + line;
        }
        app->Send("NEnde");  // its answer marks the end of the sequence
        ASSERT_TRUE(WaitFor([&] { return app->Count("*5") == 3; })) << sent;
        // What the app holds, as the panel told it.
        std::array<bool, 2> held{};
        for (const QByteArray& line : app->lines) {
            for (int t = 0; t < 2; ++t) {
                const QByteArray address = withrottle::AddressOf(t);
                if (line == "MT+" + address + "<;>") held[static_cast<std::size_t>(t)] = true;
                if (line == "MT-" + address + "<;>") held[static_cast<std::size_t>(t)] = false;
            }
        }
        app->socket.abort();
        ASSERT_TRUE(WaitFor([&] { return server.clientCount() == 0; }));
        for (int t = 0; t < 2; ++t) {
            if (held[static_cast<std::size_t>(t)]) {
                EXPECT_EQ(state().Throttle(t).chosen, Direction::Stop)
                    << "run " << run << " throttle " << t << ":" << sent;
            }
        }
    }
}

TEST_F(WiThrottle, MalformedLinesChangeNothing) {
    const auto app = Connect();
    app->Drive();
    app->Send("MTAS10<;>R1");
    app->Send("MTAS10<;>V45");
    ASSERT_TRUE(app->Got("MTAS10<;>V45"));
    const PanelState before = state();
    lines.Clear();
    const char* rows[] = {
        "MTAS10<;>V127",  // above the protocol's top speed
        "MTAS10<;>V-1",
        "MTAS10<;>V",
        "MTAS10<;>V4x",
        "MTAS10<;>V0045",
        "MTAS10<;>R2",
        "MTAS10<;>R",
        "MTAS10<;>X1",
        "MTAS10<;>I0",
        "MTAS11<;>V100",  // not acquired by this app
        "MTAS12<;>V100",  // no such throttle
        "MT+S12<;>S12",
        "MTAS10V100",  // no address end
        "MTA<;>V100",
        "M",
        "MTAS10<;>F12",  // functions: no such thing here
        "PTAXW1",
        "PTA2W3",
        "PTA2",
        "PTA2w1",
        "PRA2NICHTS",
        "PRA1A1.F0",
        "PRA2",
        "PPA1",
        "PPA",
        "PPA00",
        "Q1",
        "*++",
        "HU",
        "N",
        "\x01\x02\x03",
        "Z irgendwas",
    };
    // Paced below the flood limit, so that each line is read, not dropped.
    for (const char* row : rows) {
        app->Send(row);
        Settle(1000 / kMaxWiThrottleLinesPerSecond + 5);
    }
    ASSERT_TRUE(app->Barrier());
    EXPECT_FALSE(app->closed);
    EXPECT_TRUE(lines.latches.empty());
    EXPECT_EQ(state().throttles[0].step, before.throttles[0].step);
    EXPECT_EQ(state().throttles[0].chosen, before.throttles[0].chosen);
    EXPECT_EQ(state().throttles[1].step, before.throttles[1].step);
    EXPECT_EQ(state().turnouts, before.turnouts);
    EXPECT_EQ(state().sections, before.sections);
    EXPECT_EQ(app->CountStarting("MT+S12"), 0);  // not acquired, and told why
    EXPECT_EQ(app->CountStarting("HMKein Fahrregler unter S12"), 1);
}

TEST_F(WiThrottle, LimitsCloseOverlongLinesAndTheThirtyThirdApp) {
    const auto app = Connect();
    app->Drive();
    app->Send("MTAS10<;>R1");
    app->Send("MTAS10<;>V100");
    ASSERT_TRUE(WaitFor([&] { return state().Throttle(0).step > 0; }));
    app->Send("N" + QByteArray(kMaxWiThrottleLineBytes + 1, 'x'));
    ASSERT_TRUE(WaitFor([&] { return app->closed; }));
    // Ended without a release: its throttle stops.
    EXPECT_EQ(state().Throttle(0).chosen, Direction::Stop);

    std::vector<std::unique_ptr<App>> apps;
    for (int i = 0; i < kMaxWiThrottleClients; ++i) apps.push_back(Connect());
    ASSERT_EQ(server.clientCount(), kMaxWiThrottleClients);
    App extra(server.port());
    EXPECT_TRUE(WaitFor([&] { return extra.closed; }));
    EXPECT_FALSE(apps.back()->closed);

    // A flood: most lines are dropped, but a stop always goes through.
    apps.front()->Drive();
    for (int i = 0; i < 3 * kMaxWiThrottleLinesPerSecond; ++i)
        apps.front()->Send("MTAS10<;>V" + QByteArray::number(i % 120 + 1));
    apps.front()->Send("MTAS10<;>X");
    ASSERT_TRUE(WaitFor([&] { return state().Throttle(0).chosen == Direction::Stop; }));
    EXPECT_FALSE(apps.front()->closed);
}

// The layout's routes after the panel's own buttons: one with a button per
// usable fahrstrasse line, named by its comment; PRA2 sets it as its button
// does, and its state follows "läuft" and "gestellt".
TEST_F(WiThrottle, ListsAndSetsTheLayoutsRoutes) {
    directory.Write("anlage.txt", std::string(kLayout) + "fahrstrasse g 2 8 w3=1 'kaputt\n" +
                                      "fahrstrasse g 2 8 w1=2 a1=1 'Einfahrt Gleis\n");
    session.Run([](Panel& p) {
        p.ChooseLayoutFile("anlage.txt");
        p.EndPulses();
    });
    const auto app = Connect();
    ASSERT_TRUE(app->Got("*5"));
    const QByteArray list = app->Last("PRL");
    EXPECT_TRUE(list.endsWith("]\\[WEICHEN}|{Weichen nochmal stellen}|{4]\\[FS2}|{Einfahrt Gleis}|{4")) << list.toStdString();
    app->Drive();
    lines.Clear();
    app->Send("PRA2FS2");
    ASSERT_TRUE(app->Got("PRA8FS2"));  // "läuft"
    EXPECT_EQ(Latched(1, 4), "1001");
    ASSERT_TRUE(app->Got("PRA2FS2"));  // "gestellt", once its pulse ended
    EXPECT_EQ(state().RouteShown(1), RouteStatus::Set);
}

}  // namespace
}  // namespace stellpult::testing

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
