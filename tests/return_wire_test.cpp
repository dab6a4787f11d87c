// The return wire on the simulated chain: measuring the chain's length and
// the line's polarity without latching, and checking every send.
#include <gtest/gtest.h>

#include <algorithm>

#include "chain_measurement.h"
#include "panel.h"
#include "port_line_library.h"
#include "test_support.h"

namespace stellpult::testing {
namespace {

// A simulated chain whose boards are described by `boards` (TRACE.kette),
// on "COM1:", with no wait between line changes.
class Boards {
public:
    explicit Boards(const std::string& boards)
        : trace_((dir.path() / "spur.log").string()),
          lines(LineSettings{.com1Device = "sim:" + trace_, .delayUnitMicroseconds = 0}) {
        dir.Write("spur.log.kette", boards);
        lines.SetLatchListener([this](const std::vector<bool>& outputs) {
            ++latches;
            latched = outputs;
        });
    }
    std::string Device() const { return "sim:" + trace_; }

    ScratchDirectory dir;

private:
    std::string trace_;

public:
    PortLineLibrary lines;
    int latches = 0;
    std::vector<bool> latched;
};

TEST(ChainBoards, AFileThatIsNotBoardsFailsTheOpening) {
    const char* wrong[] = {"register 33\n", "register\n", "stufe 3 2\n", "bruch 0\n", "invertiert ja\n", "laenge 4\n"};
    for (const char* boards : wrong) {
        Boards b(boards);
        EXPECT_EQ(b.lines.OpenPort("COM1:"), 0) << boards;
        EXPECT_NE(b.lines.LastReason().find("spur.log.kette Zeile 1"), std::string::npos) << b.lines.LastReason();
    }
    Boards fine("# vier Platinen\n\nregister 4\r\nstufe 3 1\nbruch 2\ninvertiert\nohne-rueckleitung\n");
    EXPECT_EQ(fine.lines.OpenPort("COM1:"), 1) << fine.lines.LastReason();
}

// Every length a chain can have, read straight and inverted; nothing ever
// latches, so the outputs keep what they show.
TEST(ChainMeasurement, FindsEveryLengthAndPolarityWithoutLatching) {
    for (int registers = 1; registers <= 32; ++registers) {
        for (bool inverted : {false, true}) {
            Boards b("register " + std::to_string(registers) + "\n" + (inverted ? "invertiert\n" : ""));
            ASSERT_EQ(b.lines.OpenPort("COM1:"), 1) << b.lines.LastReason();
            const ChainMeasurement m = MeasureChain(b.lines, 0);
            EXPECT_EQ(m.result, MeasuredChain::Found) << registers << " " << inverted;
            EXPECT_EQ(m.bits, registers * 8);
            EXPECT_EQ(m.inverted, inverted);
            EXPECT_EQ(b.latches, 0) << registers;
            b.lines.ClosePort();
            EXPECT_EQ(b.dir.Read("spur.log"), "");  // not one latch recorded
        }
    }
}

TEST(ChainMeasurement, SaysWhatItFound) {
    const struct {
        const char* name;
        const char* boards;
        int layoutBits;
        MeasuredChain result;
        const char* text;
    } cases[] = {
        {"matching layout", "register 4\n", 32, MeasuredChain::Found,
         "4 Register (32 Bit), R\u00FCckleitung nicht invertiert"},
        {"layout longer than the chain", "register 4\n", 40, MeasuredChain::Found,
         "4 Register (32 Bit), R\u00FCckleitung nicht invertiert; die Konfigurationsdatei nennt 5 Register (bytes 5): "
         "1 fehlt"},
        {"layout shorter than the chain", "register 4\ninvertiert\n", 24, MeasuredChain::Found,
         "4 Register (32 Bit), R\u00FCckleitung invertiert; die Konfigurationsdatei nennt nur 3 Register (bytes 3)"},
        {"no layout", "register 2\n", 0, MeasuredChain::Found,
         "2 Register (16 Bit), R\u00FCckleitung nicht invertiert"},
        {"no wire", "register 4\nohne-rueckleitung\n", 32, MeasuredChain::NoReturnWire, "keine R\u00FCckleitung"},
        {"no wire on an inverting adapter", "register 4\nohne-rueckleitung\ninvertiert\n", 32,
         MeasuredChain::NoReturnWire, "keine R\u00FCckleitung"},
        // The stages behind a stuck one show its level: the line moves once, then stands.
        {"stage stuck at 1", "register 4\nstufe 13 1\n", 32, MeasuredChain::PatternLost, nullptr},
        {"last stage stuck at 1", "register 4\nstufe 32 1\n", 32, MeasuredChain::NoReturnWire, nullptr},
        // Stuck at the level the fresh stages hold: nothing ever moves, as without a wire.
        {"stage stuck at 0", "register 4\nstufe 13 0\n", 32, MeasuredChain::NoReturnWire, nullptr},
        // The boards beyond the break get no clock: the last one never shifts.
        {"break after register 2", "register 4\nbruch 2\n", 32, MeasuredChain::NoReturnWire, nullptr},
        {"break after the last register", "register 4\nbruch 4\n", 32, MeasuredChain::Found, nullptr},
    };
    for (const auto& c : cases) {
        Boards b(c.boards);
        ASSERT_EQ(b.lines.OpenPort("COM1:"), 1) << b.lines.LastReason();
        const ChainMeasurement m = MeasureChain(b.lines, c.layoutBits);
        EXPECT_EQ(m.result, c.result) << c.name;
        if (c.text != nullptr) {
            EXPECT_EQ(MeasurementText(m), c.text) << c.name;
        }
        EXPECT_EQ(b.latches, 0) << c.name;
    }
}

// A stage stuck at the level the line rests at reads like no wire to a
// measurement; once a wire was measured, the first send that checks the
// stage names it.
TEST(ChainCheck, AStageStuckAtTheRestLevelShowsInTheNextSend) {
    Boards b("register 4\nstufe 13 0\n");
    EXPECT_EQ(b.lines.OpenPort("COM1:"), 1);
    EXPECT_EQ(MeasureChain(b.lines, 32).result, MeasuredChain::NoReturnWire);
    b.lines.ClosePort();

    RecordingHost host;
    ChainLengthsInMemory lengths;
    lengths.RememberWire(b.Device(), ReturnWire{32, false, true});  // measured before the stage stuck
    Panel panel(b.lines, host, b.dir.path());
    panel.UseChainLengths(lengths);
    b.dir.Write("anlage.txt", "bytes 4\nagleis 20 0 0 0 1 1 a\nagleis 5 0 0 2 1 3 b\n");
    panel.ChooseLayoutFile("anlage.txt");
    panel.ChoosePort(0);
    panel.CycleSection(0);                          // bit 20 on: it never gets past stage 13
    EXPECT_FALSE(panel.state().chain.Disturbed());  // the first send after opening compares nothing
    panel.CycleSection(1);
    EXPECT_EQ(panel.state().chain.fault, "Register 3, Stufe 4 kam als 0 zur\u00FCck");
    EXPECT_EQ(panel.state().chain.faultsInRow, 1);
}

class PanelOnBoards : public ::testing::Test {
protected:
    explicit PanelOnBoards(const std::string& boards = "register 4\n") : b(boards), panel(b.lines, host, b.dir.path()) {
        panel.UseChainLengths(lengths);
        b.dir.Write("anlage.txt", "bytes 3\nweiche 10 11 1 1 2 1 2 2 a\nagleis 3 0 1 1 2 2 b\nagleis 20 0 1 3 2 3 c\n");
    }
    Boards b;
    RecordingHost host;
    ChainLengthsInMemory lengths;
    Panel panel;
};

// The measured length is the port's known length from now on, also when the
// panel knew a longer one; no wire found forgets the wire.
TEST_F(PanelOnBoards, AMeasuredChainBecomesThePortsKnownChain) {
    lengths.Remember(b.Device(), 64);
    panel.ChooseLayoutFile("anlage.txt");
    panel.ChoosePort(0);
    panel.CycleSection(0);
    const int latchesBefore = b.latches;
    const std::vector<bool> outputs = b.latched;
    const ChainMeasurement m = panel.MeasureChain();
    EXPECT_EQ(MeasurementText(m),
              "4 Register (32 Bit), R\u00FCckleitung nicht invertiert; die Konfigurationsdatei "
              "nennt nur 3 Register (bytes 3)");
    EXPECT_EQ(b.latches, latchesBefore);
    EXPECT_EQ(lengths.Known(b.Device()), 32);
    EXPECT_EQ(panel.ChainLength(), 32);
    EXPECT_EQ(lengths.Wire(b.Device()), (ReturnWire{32, false, true}));
    ASSERT_TRUE(panel.state().chain.measured);

    // The user switched checking off: a new measurement keeps that.
    panel.CheckEverySend(false);
    panel.MeasureChain();
    EXPECT_EQ(lengths.Wire(b.Device()), (ReturnWire{32, false, false}));
    panel.SendOutputs();
    EXPECT_EQ(b.latched, outputs);  // the measurement's pattern never latched
}

TEST_F(PanelOnBoards, MeasuresAtEveryOpeningWhenSwitchedOn) {
    panel.ChooseLayoutFile("anlage.txt");
    panel.ChoosePort(0);
    EXPECT_FALSE(panel.state().chain.measured);
    lengths.SetMeasureAtOpening(b.Device(), true);
    panel.ChoosePort(0);
    ASSERT_TRUE(panel.state().chain.measured);
    EXPECT_EQ(panel.state().chain.measured->bits, 32);
}

// Checked sends on healthy boards never report; a stage that sticks after
// the measurement is reported with the stage that came back wrong, and three
// such sends in a row stop everything until the user acknowledges.
TEST(ChainCheck, AStuckStageStopsEverythingAfterThreeSends) {
    Boards healthy("register 4\n");
    Boards stuck("register 4\nstufe 13 1\n");
    for (Boards* boards : {&healthy, &stuck}) {
        RecordingHost host;
        ChainLengthsInMemory lengths;
        // Measured before the stage stuck.
        lengths.RememberWire(boards->Device(), ReturnWire{32, false, true});
        Panel panel(boards->lines, host, boards->dir.path());
        panel.UseChainLengths(lengths);
        boards->dir.Write("anlage.txt", "bytes 4\nagleis 3 0 1 1 2 2 b\nagleis 20 0 1 3 2 3 c\n");
        panel.ChooseLayoutFile("anlage.txt");
        panel.ChoosePort(0);
        for (int i = 0; i < 6; ++i) panel.CycleSection(i % 2);
        const ChainWatch& chain = panel.state().chain;
        if (boards == &healthy) {
            EXPECT_FALSE(chain.Disturbed()) << chain.fault << " after " << chain.faults;
            EXPECT_EQ(chain.faults, 0);
            continue;
        }
        // Every stage comes back as 1 through the stuck one; the first to
        // come back is the last stage, which held 0.
        EXPECT_EQ(chain.fault, "Register 4, Stufe 8 kam als 1 zur\u00FCck");
        EXPECT_TRUE(chain.halted);
        EXPECT_GE(chain.faults, 3);
        EXPECT_NE(std::find(host.events.begin(), host.events.end(), "Log Kette gest\u00F6rt: " + chain.fault),
                  host.events.end());
        // Halted: a click is undone by the all-clear, and the screen shows it.
        const int latches = boards->latches;
        panel.CycleSection(0);
        EXPECT_EQ(boards->latches, latches + 1);
        EXPECT_EQ(panel.state().Section(0).feed, SectionFeed::Off);
        EXPECT_EQ(panel.state().outputs, OutputImage{});
        panel.AllOff();  // a stop goes out as ever
        EXPECT_EQ(boards->latches, latches + 2);
        panel.AcknowledgeChainFault();
        EXPECT_FALSE(chain.halted);
        EXPECT_EQ(boards->latches, latches + 3);  // the all-clear again
        // The stage is still stuck: the all-clear came back wrong too.
        EXPECT_EQ(chain.faultsInRow, 1);
        EXPECT_TRUE(chain.Disturbed());
        panel.CycleSection(0);
        EXPECT_EQ(boards->latches, latches + 4);
        EXPECT_EQ(panel.state().Section(0).feed, SectionFeed::Throttle0);
        panel.CycleSection(1);  // the third in a row: halted again, with the all-clear
        EXPECT_TRUE(chain.halted);
        EXPECT_EQ(boards->latches, latches + 6);
    }
}

}  // namespace
}  // namespace stellpult::testing
