#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <regex>
#include <sstream>

#include "panel.h"
#include "port_line_library.h"
#include "port_names.h"
#include "posix_port.h"
#include "test_support.h"

namespace stellpult {
namespace {

using testing::RecordingHost;
using testing::ScratchDirectory;

// Line settings with "COM1:" on `device` and no wait between line changes.
LineSettings Com1On(const std::string& device) { return {.com1Device = device, .delayUnitMicroseconds = 0}; }

// A backend that records what reaches the system and can refuse.
class CountingBackend : public LineBackend {
public:
    CountingBackend() { LinesAreLow(); }
    std::vector<std::string> applied;
    bool refuse = false;

protected:
    bool Apply(Line line, bool high) override {
        applied.push_back(std::string("DRT").substr(static_cast<std::size_t>(line), 1) + (high ? "1" : "0"));
        return !refuse;
    }
    std::string FailureReason() const override { return "refused"; }
};

TEST(LineBackend, PassesOnlyChangesInTheirOrder) {
    CountingBackend b;
    for (auto [line, level] : {std::pair{Line::Dtr, 0},
                               {Line::Rts, 1},
                               {Line::Rts, 1},
                               {Line::Dtr, 1},
                               {Line::Dtr, 1},
                               {Line::Rts, 0},
                               {Line::Txd, 1},
                               {Line::Txd, 0}}) {
        EXPECT_TRUE(b.Set(line, level));
    }
    EXPECT_EQ(b.applied, (std::vector<std::string>{"R1", "D1", "R0", "T1", "T0"}));
}

TEST(LineBackend, AfterAFailureTheNextCallGoesThroughAgain) {
    CountingBackend b;
    b.refuse = true;
    EXPECT_FALSE(b.Set(Line::Rts, 1));
    EXPECT_EQ(b.reason(), "refused");
    b.refuse = false;
    EXPECT_TRUE(b.Set(Line::Rts, 1));
    EXPECT_TRUE(b.Set(Line::Rts, 0));
    EXPECT_TRUE(b.Set(Line::Txd, 0));  // already 0 since opening: not passed on
    EXPECT_EQ(b.applied, (std::vector<std::string>{"R1", "R1", "R0"}));
}

TEST(PortNames, MapEntriesToDevices) {
    const LineSettings settings{.com1Device = "/dev/ttyUSB0"};
    const struct {
        const char* entry;
        const char* device;
    } cases[] = {
        {"COM1:", "/dev/ttyUSB0"},
        {"COM1", "/dev/ttyUSB0"},
        {"COM2:", "/dev/ttyS1"},  // not set: the system's own port
        {"/dev/ttyACM0", "/dev/ttyACM0"},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceForEntry(c.entry, settings), c.device) << c.entry;
    EXPECT_EQ(DeviceForEntry("COM1:", LineSettings{}), "/dev/ttyS0");
    std::string trace;
    EXPECT_TRUE(IsSimulatedDevice("sim:/tmp/x.log", &trace));
    EXPECT_EQ(trace, "/tmp/x.log");
    EXPECT_TRUE(IsSimulatedDevice("sim", &trace));
    EXPECT_EQ(trace, "");
    EXPECT_FALSE(IsSimulatedDevice("simulator"));
}

// Anything else is refused, never read as some other unit.
TEST(LineSettings, DelayUnitTakesOnlyAWholeNumberInItsRange) {
    const struct {
        const char* text;
        std::optional<double> unit;
    } cases[] = {
        {"250", 250},
        {"0", 0},
        {"0.5", 0.5},
        {"4000", kLongestDelayUnitMicroseconds},
        {"4000.5", std::nullopt},
        {"100000", std::nullopt},
        {"100000000", std::nullopt},
        {"1e999", std::nullopt},
        {"nan", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"12us", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDelayUnit(c.text), c.unit) << '"' << c.text << '"';
}

// ---- the simulated chain driven by the panel ---------------------------------

TEST(SimulatedChain, LatchesExactlyTheImageForAnyBitCount) {
    ScratchDirectory dir;
    PortLineLibrary lines(Com1On("sim:" + (dir.path() / "spur.log").string()));
    std::vector<bool> latched;
    int latches = 0;
    lines.SetLatchListener([&](const std::vector<bool>& outputs) {
        latched = outputs;
        ++latches;
    });
    RecordingHost host;
    Panel panel(lines, host, dir.path());

    // 128 sections wired to bits 1..256: their states make any image.
    std::string layout;
    for (int i = 0; i < 128; ++i) {
        layout += "agleis " + std::to_string(2 * i + 1) + " " + std::to_string(2 * i + 2) + " 0 0 1 1 a\n";
    }
    std::mt19937 random(12345);
    std::string image;
    for (int round = 0; round < 40; ++round) {
        const int bytes = round == 0 ? 0 : round == 1 ? 32 : static_cast<int>(random() % 33);
        dir.Write("anlage.txt", "bytes " + std::to_string(bytes) + "\n" + layout);
        panel.ChooseLayoutFile("anlage.txt");
        if (round == 0) panel.ChoosePort(0);
        ASSERT_TRUE(lines.simulated());
        for (int i = 0; i < 128; ++i) {
            for (auto n = random() % 3; n > 0; --n) panel.CycleSection(i);
        }
        panel.ResetTurnouts();
        image.clear();
        for (int k = 1; k <= panel.state().layout.bitCount; ++k) {
            image.push_back(panel.state().outputs.IsSet(k) ? '1' : '0');
        }
        std::string got;
        for (bool b : latched) got.push_back(b ? '1' : '0');
        ASSERT_EQ(got.substr(0, image.size()), image) << "round " << round;
        ASSERT_EQ(got.substr(image.size()), std::string(got.size() - image.size(), '0')) << "round " << round;
    }
    lines.ClosePort();

    // After the opening's comment line, every latch is one line: milliseconds
    // with three decimals, a blank, the outputs clocked in (then the far
    // stages of a longer chain).
    std::istringstream trace(dir.Read("spur.log"));
    const std::regex form(R"(^\d+\.\d{3} ([01]*)( [01]+)?$)");
    std::string line, last;
    int lineCount = 0;
    ASSERT_TRUE(std::getline(trace, line));
    EXPECT_TRUE(line.starts_with("# ")) << line;
    while (std::getline(trace, line)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, form)) << line;
        last = match[1];
        ++lineCount;
    }
    EXPECT_EQ(lineCount, latches);
    // Every image is shifted at the chain's length, the longest shifted so
    // far: zeros beyond the layout's bits.
    EXPECT_EQ(last, image + std::string(256 - image.size(), '0'));
}

// The chain is as long as the longest image shifted in: a shorter one pushes
// the old stages further down, and they latch too.
TEST(SimulatedChain, AShorterImagePushesTheOldOneToTheFarStages) {
    ScratchDirectory dir;
    std::string reason;
    auto chain = SimulatedChain::Open((dir.path() / "spur.log").string(), reason);
    std::vector<std::vector<bool>> seen;
    chain->SetLatchListener([&](const std::vector<bool>& outputs) { seen.push_back(outputs); });
    const auto clock = [&](int bit) {
        chain->Set(Line::Dtr, bit);
        chain->Set(Line::Rts, 1);
        chain->Set(Line::Rts, 0);
    };
    const auto latch = [&] {
        chain->Set(Line::Txd, 1);
        chain->Set(Line::Txd, 0);
    };
    clock(1);
    clock(0);
    clock(0);  // the first bit clocked is now stage 3
    latch();
    latch();  // nothing clocked: the outputs latch again
    clock(0);
    clock(1);  // two stages in, the old ones two further
    latch();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<bool>{false, false, true}));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], (std::vector<bool>{true, false, false}));
    // The trace keeps the image sent as its second field; the far stages follow.
    const std::string trace = dir.Read("spur.log");
    EXPECT_NE(trace.find(" 001\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find(" 10 0\n"), std::string::npos) << trace;
}

// While TRACE.getrennt exists the chain is unplugged: opening and every line
// call fail as an unplugged adapter's do; without it, all works again.
TEST(SimulatedChain, UnpluggedWhileItsMarkerExists) {
    ScratchDirectory dir;
    const std::string trace = (dir.path() / "spur.log").string();
    PortLineLibrary lines(Com1On("sim:" + trace));
    ASSERT_EQ(lines.OpenPort("COM1:"), 1);
    EXPECT_EQ(lines.DeviceGone("COM1:"), "");

    dir.Write("spur.log.getrennt", "");
    EXPECT_NE(lines.DeviceGone("COM1:").find("abgezogen"), std::string::npos) << lines.DeviceGone("COM1:");
    EXPECT_FALSE(lines.SetData(1));
    EXPECT_EQ(lines.LastReason(),
              "sim:" + trace + ": Leitung lie\u00DF sich nicht setzen: Ein-/Ausgabefehler (Ger\u00E4t abgezogen?)");
    EXPECT_FALSE(lines.SetClock(1));
    EXPECT_FALSE(lines.SetLatch(1));
    EXPECT_EQ(lines.OpenPort("COM1:"), 0);
    EXPECT_NE(lines.LastReason().find("abgezogen"), std::string::npos);

    std::filesystem::remove(dir.path() / "spur.log.getrennt");
    EXPECT_EQ(lines.DeviceGone("COM1:"), "");
    ASSERT_EQ(lines.OpenPort("COM1:"), 1);
    EXPECT_TRUE(lines.SetData(1));
    EXPECT_TRUE(lines.SetLatch(1));
}

TEST(SimulatedChain, ATraceFileThatCannotBeWrittenFailsTheOpen) {
    PortLineLibrary lines(Com1On("sim:/nonexistent-folder/spur.log"));
    EXPECT_EQ(lines.OpenPort("COM1:"), 0);
    EXPECT_NE(lines.LastReason().find("nicht vorhanden"), std::string::npos);
}

TEST(SimulatedChain, EachOpeningOfATraceBeginsWithItsDateAndTime) {
    ScratchDirectory dir;
    const std::string path = (dir.path() / "spur.log").string();
    std::string reason;
    const auto latchOnce = [&] {
        auto chain = SimulatedChain::Open(path, reason);
        ASSERT_TRUE(chain) << reason;
        chain->Set(Line::Dtr, 1);
        chain->Set(Line::Rts, 1);
        chain->Set(Line::Rts, 0);
        chain->Set(Line::Txd, 1);
        chain->Set(Line::Txd, 0);
        chain->Set(Line::Txd, 1);
    };
    latchOnce();
    latchOnce();
    SimulatedChain::Open(path, reason);  // opened, nothing latched: nothing written

    const std::regex opening(R"(^# ge\xC3\xB6ffnet \d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4}$)");
    const std::regex record(R"(^\d+\.\d{3} [01]*( [01]+)?$)");
    std::istringstream trace(dir.Read("spur.log"));
    std::vector<char> kinds;  // 'o' opening, 'r' record
    for (std::string line; std::getline(trace, line);) {
        if (std::regex_match(line, opening)) {
            kinds.push_back('o');
        } else {
            ASSERT_TRUE(std::regex_match(line, record)) << line;
            kinds.push_back('r');
        }
    }
    EXPECT_EQ(std::string(kinds.begin(), kinds.end()), "orrorr");
}

// ---- the POSIX port -------------------------------------------------------------

TEST(PosixPort, FailedOpensSayWhy) {
    const struct {
        std::string device;
        const char* reason;
    } cases[] = {
        {"/dev/stellpult-gibt-es-nicht", "nicht vorhanden"},
        {"/dev/null", "keine serielle Schnittstelle"},
    };
    for (const auto& c : cases) {
        PortLineLibrary lines(Com1On(c.device));
        EXPECT_EQ(lines.OpenPort("COM1:"), 0) << c.device;
        EXPECT_NE(lines.LastReason().find(c.reason), std::string::npos) << lines.LastReason();
        EXPECT_NE(lines.LastReason().find(c.device), std::string::npos);
    }
    EXPECT_NE(OpenFailureReason("/dev/ttyUSB0", EACCES).find("dialout"), std::string::npos);
    EXPECT_NE(OpenFailureReason("/dev/ttyUSB0", EBUSY).find("belegt"), std::string::npos);
}

TEST(PosixPort, WithoutPermissionNamesTheDialoutGroup) {
    if (::geteuid() == 0) GTEST_SKIP() << "runs as root: every device is permitted";
    ScratchDirectory dir;
    dir.Write("tty", "");
    std::filesystem::permissions(dir.path() / "tty", std::filesystem::perms::none);
    PortLineLibrary lines(Com1On((dir.path() / "tty").string()));
    EXPECT_EQ(lines.OpenPort("COM1:"), 0);
    EXPECT_NE(lines.LastReason().find("dialout"), std::string::npos);
}

std::string TestTty() {
    const char* device = std::getenv("STELLPULT_TEST_TTY");
    return device && *device ? device : "/dev/ttyS0";
}

int ModemLines(int fd) {
    int bits = 0;
    return ::ioctl(fd, TIOCMGET, &bits) == 0 ? bits : -1;
}

TEST(PosixPort, DrivesARealPortsLines) {
    std::string reason;
    auto port = PosixPort::Open(TestTty(), reason);
    if (!port) GTEST_SKIP() << "no serial port to test on: " << reason;
    EXPECT_EQ(ModemLines(port->descriptor()) & (TIOCM_DTR | TIOCM_RTS), 0);  // low right after opening
    ASSERT_TRUE(port->Set(Line::Dtr, 1));
    EXPECT_EQ(ModemLines(port->descriptor()) & (TIOCM_DTR | TIOCM_RTS), TIOCM_DTR);
    ASSERT_TRUE(port->Set(Line::Rts, 1));
    EXPECT_EQ(ModemLines(port->descriptor()) & (TIOCM_DTR | TIOCM_RTS), TIOCM_DTR | TIOCM_RTS);
    ASSERT_TRUE(port->Set(Line::Txd, 1));
    ASSERT_TRUE(port->Set(Line::Txd, 0));
    ASSERT_TRUE(port->Set(Line::Dtr, 0));
    ASSERT_TRUE(port->Set(Line::Rts, 0));
    EXPECT_EQ(ModemLines(port->descriptor()) & (TIOCM_DTR | TIOCM_RTS), 0);

    // A second open of the same port is refused while this one holds it.
    std::string second;
    EXPECT_EQ(PosixPort::Open(TestTty(), second), nullptr);
}

TEST(PosixPort, ASendLeavesEveryLineLowWithTheFewestCalls) {
    std::string reason;
    if (!PosixPort::Open(TestTty(), reason)) GTEST_SKIP() << "no serial port to test on: " << reason;
    PortLineLibrary lines(Com1On(TestTty()));
    RecordingHost host;
    ScratchDirectory dir;
    Panel panel(lines, host, dir.path());
    dir.Write("anlage.txt", "bytes 2\nagleis 1 0 0 0 1 1 a\nagleis 9 0 0 0 1 1 b\n");
    panel.ChooseLayoutFile("anlage.txt");
    panel.ChoosePort(0);
    ASSERT_EQ(panel.state().port, PortStatus::Open) << panel.state().portReason;
    panel.CycleSection(0);
    const auto* posix = dynamic_cast<const PosixPort*>(lines.backend());
    ASSERT_NE(posix, nullptr);
    const long before = posix->systemCalls();
    panel.CycleSection(1);  // bits 1 and 9 set of 16
    // 32 clock edges, 2 latch edges, and DTR only where it changes: 1 at bit 9,
    // 0 at bit 8, 1 at bit 1, 0 before the latch.
    EXPECT_EQ(posix->systemCalls() - before, 32 + 2 + 4);
    EXPECT_EQ(ModemLines(posix->descriptor()) & (TIOCM_DTR | TIOCM_RTS), 0);
    EXPECT_EQ(panel.state().port, PortStatus::Open);
}

}  // namespace
}  // namespace stellpult
