// What the screen shows agrees with the bits latched last, after every step
// of a sequence of loads and operations.
#include <functional>
#include <memory>

#include "panel_fixture.h"

namespace stellpult::testing {
namespace {

// Where the last latch and the screen disagree: every section line, throttle
// frame and turnout against its bits. With `unshownClear`, a bit that no
// element on the screen uses must be clear too. Empty when they agree.
std::vector<std::string> Disagreements(const PanelState& s, const std::string& latched, bool unshownClear) {
    const int length = static_cast<int>(latched.size());
    std::string expected(latched.size(), '0');
    std::vector<bool> matters(latched.size(), unshownClear);
    const auto says = [&](int bit, bool set) {
        if (bit < 1 || bit > length) return;
        expected[static_cast<std::size_t>(bit - 1)] = set ? '1' : '0';
        matters[static_cast<std::size_t>(bit - 1)] = true;
    };
    const auto mayBeEither = [&](int bit) {
        if (bit >= 1 && bit <= length) matters[static_cast<std::size_t>(bit - 1)] = false;
    };
    std::vector<std::string> found;

    for (int i = 0; i < s.layout.sectionCount; ++i) {
        const SectionRecord& r = s.layout.sections()[static_cast<std::size_t>(i)];
        const Rgb colour = s.SectionColour(i);
        if (r.throttle0Bit != OutputImage::kNotWired) says(r.throttle0Bit, colour == kThrottleColour[0]);
        if (r.throttle1Bit != OutputImage::kNotWired) says(r.throttle1Bit, colour == kThrottleColour[1]);
    }
    for (int t = 0; t < kThrottleCapacity; ++t) {
        const ThrottleState& throttle = s.Throttle(t);
        if (!throttle.shown) continue;
        const int base = s.layout.throttles()[static_cast<std::size_t>(t)].baseBit;
        const int value = s.curve[static_cast<std::size_t>(throttle.step)];
        // At speed 0 the direction bit may lag behind the option until the
        // next speed change; it never goes out stale with a speed.
        if (throttle.step > 0)
            says(base, throttle.chosen == Direction::Reverse);
        else
            mayBeEither(base);
        for (int m = 1; m <= kSpeedBits; ++m) says(base + m, (value >> (m - 1)) & 1);
        const std::string readout = std::to_string(throttle.step) + " / " + std::to_string(value);
        if (throttle.readout != readout) {
            found.push_back("throttle " + std::to_string(t) + " shows " + throttle.readout + ", runs at " + readout);
        }
    }
    for (int i = 0; i < s.layout.turnoutCount; ++i) {
        const TurnoutRecord& r = s.layout.turnouts()[static_cast<std::size_t>(i)];
        // A coil gets current only while its button shows the pulse ("Alles
        // aus" may have cleared it before the pulse ends).
        const bool leg1Shown = s.Turnout(i).leg == TurnoutLeg::Leg1;
        says(r.leg1Bit, false);
        says(r.leg2Bit, false);
        if (s.Pulsing(i)) mayBeEither(leg1Shown ? r.leg1Bit : r.leg2Bit);
    }

    for (int k = 1; k <= length; ++k) {
        const auto index = static_cast<std::size_t>(k - 1);
        if (matters[index] && latched[index] != expected[index]) {
            found.push_back("bit " + std::to_string(k) + " latched " + latched[index] + ", the screen says " +
                            expected[index]);
        }
    }
    return found;
}

// A fresh panel for each sequence.
struct Rig {
    RecordingLines lines;
    RecordingHost host;
    ScratchDirectory directory;
    Panel panel{lines, host, directory.path()};
};

struct Step {
    std::string label;
    std::function<void(Rig&)> run;
};

Step Write(const std::string& name, const std::string& text) {
    return {"write " + name, [=](Rig& r) { r.directory.Write(name, text); }};
}
Step Pick(const std::string& name) {
    return {"pick " + name, [=](Rig& r) { r.panel.ChooseLayoutFile(name); }};
}
Step StartUp() {
    return {"start-up", [](Rig& r) { r.panel.LoadPanel(); }};
}
Step Drive(int throttle, Direction direction, int step) {
    return {"throttle " + std::to_string(throttle) + " to " + std::to_string(step), [=](Rig& r) {
                r.panel.ChooseDirection(throttle, direction);
                r.panel.SetStep(throttle, step);
            }};
}
Step Cycle(int section) {
    return {"cycle section " + std::to_string(section), [=](Rig& r) { r.panel.CycleSection(section); }};
}
Step Throw(int turnout) {
    return {"throw turnout " + std::to_string(turnout), [=](Rig& r) { r.panel.ThrowTurnout(turnout); }};
}
Step Tick() {
    return {"tick", [](Rig& r) { r.panel.PulseTick(); }};
}
Step Off() {
    return {"Alles aus", [](Rig& r) { r.panel.AllOff(); }};
}

// Two throttles (bits 1-8 and 17-24), three sections, one turnout.
const std::string kThree =
    "bytes 3\nfreg 1 1 1\nfreg 17 5 1\nagleis 9 10 1 3 4 3 a\nagleis 11 12 1 4 4 4 b\n"
    "agleis 13 14 1 5 4 5 c\nweiche 15 16 1 7 3 7 3 8 w\n";
// Only section "a" of the same plan.
const std::string kThreeCut = "bytes 3\nfreg 1 1 1\nfreg 17 5 1\nagleis 9 10 1 3 4 3 a\n";
// No throttle; its section lies on throttle 0's old speed bits.
const std::string kNoThrottle = "bytes 2\nagleis 3 4 1 1 2 2 a\n";
// Throttle 0 on other bits; a turnout on the old ones.
const std::string kMoved = "bytes 2\nfreg 9 1 1\nweiche 2 3 1 4 2 4 2 5 x\n";

TEST(LoadSequences, TheScreenAgreesWithTheLastLatchAfterEveryStep) {
    const struct {
        const char* name;
        std::vector<Step> steps;
        // A reload of an edited file keeps the outputs of the elements it
        // lost; any other load leaves no bit set that the screen does not show.
        bool unshownClear = true;
    } sequences[] = {
        {"another file without a throttle",
         {Write("drei.txt", kThree), Pick("drei.txt"), Drive(0, Direction::Forward, 28), Cycle(0),
          Write("eins.txt", kNoThrottle), Pick("eins.txt"), Cycle(0)}},
        {"another file with the throttle elsewhere",
         {Write("drei.txt", kThree), Pick("drei.txt"), Drive(0, Direction::Reverse, 28),
          Drive(1, Direction::Forward, 14), Write("verlegt.txt", kMoved), Pick("verlegt.txt"), Tick(), Tick(), Tick(),
          Tick(), Tick(), Drive(0, Direction::Forward, 3)}},
        {"a reload of the same file keeps what runs",
         {Write("drei.txt", kThree), Pick("drei.txt"), Drive(0, Direction::Forward, 20), Cycle(1), Cycle(1), Throw(0),
          Pick("drei.txt"), Tick(), Throw(0), Drive(1, Direction::Reverse, 7)}},
        {"a failed load in between",
         {Write("drei.txt", kThree), Pick("drei.txt"), Drive(0, Direction::Forward, 10), Cycle(2), Throw(0),
          Pick("fehlt.txt"), Tick(), Write("eins.txt", kNoThrottle), Pick("eins.txt"), Cycle(0)}},
        {"Alles aus on a shorter file, then the first again",
         {Write("drei.txt", kThree), Pick("drei.txt"), Cycle(2), Write("eins.txt", kNoThrottle), Pick("eins.txt"),
          Off(), Pick("drei.txt"), Cycle(2)}},
        {"Alles aus while the file has fewer sections",
         {Write("drei.txt", kThree), Pick("drei.txt"), Cycle(2), Drive(1, Direction::Forward, 5),
          Write("drei.txt", kThreeCut), Pick("drei.txt"), Off(), Write("drei.txt", kThree), Pick("drei.txt")},
         false},
        {"start-up from the settings, then another file",
         {Write("drei.txt", kThree), Write("paramet.txt", " -1 \r\ndrei.txt\r\n"), StartUp(),
          Drive(1, Direction::Reverse, 28), Cycle(0), Cycle(0), Write("verlegt.txt", kMoved), Pick("verlegt.txt"),
          Off()}},
    };
    for (const auto& sequence : sequences) {
        const auto rig = std::make_unique<Rig>();
        for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
            const Step& step = sequence.steps[i];
            step.run(*rig);
            if (rig->lines.latches.empty()) continue;
            EXPECT_EQ(Disagreements(rig->panel.state(), rig->lines.LatchedStrings().back(), sequence.unshownClear),
                      std::vector<std::string>{})
                << sequence.name << ", step " << i + 1 << ": " << step.label;
        }
    }
}

}  // namespace
}  // namespace stellpult::testing
