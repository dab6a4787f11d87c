// The wiring test's core: which image goes out at every key and tick, the
// bit roles it names, and the send time it shows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "layout_check.h"
#include "output_map.h"
#include "output_sink.h"
#include "send_time.h"
#include "test_support.h"
#include "turnout_state.h"
#include "wiring_steps.h"

namespace stellpult::testing {
namespace {

Layout Read(const std::string& text) { return CheckLayout(text).layout; }

WiringTest TestOf(const std::string& layoutText) { return WiringTest(WiringSteps(ListBitRoles(Read(layoutText)))); }

// One key or tick per character: H/E first/last, > and < next/previous,
// blank pulses again, t a timer tick, f shows free bits, x leaves.
std::vector<std::string> Latched(WiringTest& test, const std::string& script) {
    std::vector<std::string> images;
    for (char action : script) {
        std::optional<OutputImage> image;
        switch (action) {
            case 'H':
                image = test.First();
                break;
            case 'E':
                image = test.Last();
                break;
            case '>':
                image = test.Next();
                break;
            case '<':
                image = test.Previous();
                break;
            case ' ':
                image = test.Repeat();
                break;
            case 't':
                image = test.Tick();
                break;
            case 'f':
                test.VisitFree(true);
                break;
            case 'x':
                image = test.Leave();
                break;
            default:
                ADD_FAILURE() << "unknown action " << action;
        }
        if (image) images.push_back(BitText(*image, 1, test.BitCount()));
    }
    return images;
}

// Bits 1 and 2 a turnout's coils, 3 and 4 a section's feeds, 5 to 8 free.
constexpr const char* kCoilsAndFeeds = "bytes 1\nweiche 2 1 5 5 9 5 9 7 a\nagleis 3 4 2 2 8 2 b\n";

struct SequenceCase {
    const char* name;
    const char* layout;
    const char* script;
    std::vector<std::string> latched;
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class WiringSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(WiringSequence, LatchesOneBitAtATime) {
    const SequenceCase& c = GetParam();
    WiringTest test = TestOf(c.layout);
    EXPECT_EQ(Latched(test, c.script), c.latched) << c.name << ", script \"" << c.script << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WiringSequence,
    ::testing::Values(
        SequenceCase{"walks from the port and stops at the last driven bit",
                     kCoilsAndFeeds,
                     ">>>>>>",
                     {"10000000", "01000000", "00100000", "00010000"}},
        SequenceCase{"previous at the first bit stays", kCoilsAndFeeds, "><", {"10000000"}},
        SequenceCase{
            "before the first move, previous starts at the end", kCoilsAndFeeds, "<<", {"00010000", "00100000"}},
        SequenceCase{"home and end", kCoilsAndFeeds, "EHH", {"00010000", "10000000"}},
        // Guards a coil left on: the fifth tick clears it, the fourth does not.
        SequenceCase{"a coil is cleared at the fifth tick", kCoilsAndFeeds, ">tttt", {"10000000"}},
        SequenceCase{"a coil is a pulse", kCoilsAndFeeds, ">ttttttt", {"10000000", "00000000"}},
        SequenceCase{
            "a feed stays latched through ticks", kCoilsAndFeeds, ">>>tttttttt", {"10000000", "01000000", "00100000"}},
        // Moving on mid-pulse clears the old coil in the new coil's image, and
        // the new pulse counts its own five ticks.
        SequenceCase{"the next coil replaces a running pulse", kCoilsAndFeeds, ">tt>tttt", {"10000000", "01000000"}},
        SequenceCase{
            "the next coil's pulse ends on its own", kCoilsAndFeeds, ">tt>ttttt", {"10000000", "01000000", "00000000"}},
        SequenceCase{
            "a feed after a coil clears the coil", kCoilsAndFeeds, ">>>t", {"10000000", "01000000", "00100000"}},
        // Guards a held key keeping a coil on: a blank during the pulse, and
        // during as long a rest after it, is ignored, not kept for later.
        SequenceCase{"blank pulses again only after the pulse and as long a rest",
                     kCoilsAndFeeds,
                     ">  ttttt  tttttttttt ttttt",
                     {"10000000", "00000000", "10000000", "00000000"}},
        SequenceCase{"back onto a coil that rests: it goes off, the pulse follows the rest",
                     kCoilsAndFeeds,
                     "> t >< tttt t",
                     {"10000000", "01000000", "00000000", "10000000"}},
        SequenceCase{"blank does nothing on a feed", kCoilsAndFeeds, ">>> ", {"10000000", "01000000", "00100000"}},
        SequenceCase{"free bits when asked, pulsed like coils", kCoilsAndFeeds, "fE>ttttt", {"00000001", "00000000"}},
        SequenceCase{"asking for free bits mid-walk",
                     kCoilsAndFeeds,
                     ">>>>f>>",
                     {"10000000", "01000000", "00100000", "00010000", "00001000", "00000100"}},
        SequenceCase{
            "leaving latches the all-clear", kCoilsAndFeeds, ">>>x", {"10000000", "01000000", "00100000", "00000000"}},
        SequenceCase{"leaving mid-pulse ends the pulse", kCoilsAndFeeds, ">xttttt", {"10000000", "00000000"}},
        SequenceCase{"after leaving, next starts again at the port",
                     kCoilsAndFeeds,
                     ">>x>ttttt",
                     {"10000000", "01000000", "00000000", "10000000"}},
        // Coil and feed on one bit (the checker warns): never held.
        SequenceCase{"a coil shared with a feed is pulsed",
                     "bytes 1\nweiche 1 2 5 5 9 5 9 7 a\nagleis 1 0 2 2 8 2 b\n",
                     ">ttttt",
                     {"10000000", "00000000"}},
        SequenceCase{"throttle bits are held",
                     "bytes 2\nfreg 3 1 1\n",
                     ">tttttt>>>>>>>>>",
                     {"0010000000000000", "0001000000000000", "0000100000000000", "0000010000000000",
                      "0000001000000000", "0000000100000000", "0000000010000000", "0000000001000000"}},
        SequenceCase{"a bit beyond the chain is not visited", "bytes 1\nagleis 8 9 2 2 8 2 b\n", ">>>", {"00000001"}},
        SequenceCase{"nothing driven: nothing latched until leaving", "bytes 1\n", "HE><  tx", {"00000000"}},
        SequenceCase{"no chain", "bytes 0\nweiche 2 1 5 5 9 5 9 7 a\n", "HE><fx", {""}}),
    [](const auto& param) {
        std::string n = param.param.name;
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// The rule of wiring_steps.h over many short sequences of keys and ticks.
TEST(WiringTestRule, HoldsForAnyOrderOfKeysAndTicks) {
    const char* const layouts[] = {
        kCoilsAndFeeds,
        "bytes 2\nweiche 1 2 5 5 9 5 9 7 a\nagleis 2 9 2 2 8 2 b\nfreg 5 1 1\nweiche 16 0 5 5 9 5 9 7 c\n",
        "bytes 1\n",
    };
    const std::string actions = "HE>< fx";
    std::mt19937 random(20);
    for (const char* layout : layouts) {
        for (int run = 0; run < 400; ++run) {
            WiringTest test = TestOf(layout);
            std::string latched(static_cast<std::size_t>(test.BitCount()), '0');
            int ticks = 0;  // since the latched image last changed
            // Ticks each bit has been off since it was last set.
            std::vector<int> rested(latched.size(), kPulseTicks);
            std::string script;
            for (int n = 0; n < 30; ++n) {
                const char action = random() % 2 == 0 ? 't' : actions[random() % actions.size()];
                script.push_back(action);
                const std::vector<std::string> images = Latched(test, std::string(1, action));
                ASSERT_LE(images.size(), 1u);
                if (action == 't') {
                    ++ticks;
                    for (std::size_t k = 0; k < latched.size(); ++k) rested[k] += latched[k] == '0' ? 1 : 0;
                }
                if (!images.empty() && images[0] != latched) {
                    for (std::size_t k = 0; k < latched.size(); ++k) {
                        if (latched[k] == '1' && images[0][k] == '0') rested[k] = 0;
                        if (latched[k] == '0' && images[0][k] == '1' && test.Steps()[k].pulsed) {
                            ASSERT_GE(rested[k], kPulseTicks) << "a coil rests as long as its pulse: " << script;
                        }
                    }
                    latched = images[0], ticks = 0;
                }

                const auto set = std::count(latched.begin(), latched.end(), '1');
                const WiringStep* step = test.Current();
                const bool stepLit = step != nullptr && latched[static_cast<std::size_t>(step->bit - 1)] == '1';
                ASSERT_EQ(set, stepLit ? 1 : 0) << "only the current bit is ever set: " << script;
                if (step != nullptr && !step->pulsed) {
                    ASSERT_TRUE(stepLit) << "a held bit stays set: " << script;
                }
                if (stepLit && step->pulsed) {
                    ASSERT_LT(ticks, kPulseTicks) << "a pulse ends in time: " << script;
                }
            }
        }
    }
}

TEST(BitRoles, NameWhatEachBitDrivesInChainOrder) {
    const std::vector<BitRole> roles =
        ListBitRoles(Read("bytes 3\n"
                          "weiche 17 18 5 5 9 5 9 7 a\n"
                          "agleis 19 17 2 2 8 2 b\n"
                          "freg 1 1 1\n"));
    ASSERT_EQ(roles.size(), 24u);
    struct Want {
        int bit, reg, stage;
        const char* what;
        bool coil;
    };
    const Want wants[] = {
        {1, 1, 1, "Fahrregler 0: Richtung", false},
        {5, 1, 5, "Fahrregler 0: Tempo-Bit 4 (Wert 8)", false},
        {9, 2, 1, "", false},
        {17, 3, 1, "Weiche 1: Spule Zweig 2 und Abschnitt 1: an Fahrregler 1", true},
        {18, 3, 2, "Weiche 1: Spule Zweig 1", true},
        {19, 3, 3, "Abschnitt 1: an Fahrregler 0", false},
        {24, 3, 8, "", false},
    };
    for (const Want& w : wants) {
        const BitRole& r = roles[static_cast<std::size_t>(w.bit - 1)];
        EXPECT_EQ(r.bit, w.bit);
        EXPECT_EQ(r.Register(), w.reg) << w.bit;
        EXPECT_EQ(r.Stage(), w.stage) << w.bit;
        EXPECT_EQ(r.what, w.what) << w.bit;
        EXPECT_EQ(r.DrivesCoil(), w.coil) << w.bit;
        EXPECT_EQ(r.Free(), std::string(w.what).empty()) << w.bit;
    }
    const std::vector<WiringStep> steps = WiringSteps(roles);
    EXPECT_EQ(steps[16].role, roles[16].what);
    EXPECT_TRUE(steps[16].pulsed);
    EXPECT_FALSE(steps[18].pulsed);
    EXPECT_TRUE(steps[8].free && steps[8].pulsed);
}

// The time the dialog shows must be the pauses ShiftOut really makes.
TEST(SendTime, CountsTheDelayUnitsOfAShiftOut) {
    for (int bitCount : {0, 8, 48, 256}) {
        RecordingLines lines;
        OutputFrame frame;
        frame.bitCount = bitCount;
        ShiftOut(lines, frame);
        long units = 0;
        for (const std::string& call : lines.calls)
            if (call.starts_with("DELAY ")) units += std::stol(call.substr(6));
        EXPECT_EQ(SendUnits(bitCount), units) << bitCount << " bits";
    }
    EXPECT_DOUBLE_EQ(SendMilliseconds(64, 1000), 148.0);
    EXPECT_DOUBLE_EQ(SendMilliseconds(48, 250), 29.0);
}

}  // namespace
}  // namespace stellpult::testing
