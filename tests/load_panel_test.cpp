/*
 * Tests how the panel loads layout files through LoadPanel and ChooseLayoutFile, and how
 * SaveSettings and the two kinds of close behave. The fixture supplies a recording host, recording
 * lines and a scratch directory. Each test writes files, drives the panel, then compares host
 * events, messages and latched bit strings with what should follow. Running turnout pulses end
 * with the old layout's bit count before a new file is read. A reload of the same file keeps
 * sections and throttles, and any other file starts from all outputs off. Calls to lines.Clear()
 * and host.events.clear() just before the action under test keep earlier latches and events out of
 * the checks.
 */
#include <fstream>

#include "panel_fixture.h"
#include "settings_file.h"

namespace stellpult::testing {
namespace {

using LoadPanel = PanelTest;

// With no paramet.txt, start-up discards the plan, shows page 0 and asks for a layout file. The
// curve stays at its default, and the lines are never used, so the port stays NotTried.
TEST_F(LoadPanel, FirstRunWithoutSettingsAsksForALayoutFile) {
    panel.LoadPanel();
    EXPECT_EQ(host.events, (std::vector<std::string>{"DiscardPlan", "ShowPage 0", "ProcessEvents",
                                                     "ShowMessage Fehler...: Bitte eine Konfigurationsdatei "
                                                     "ausw\u00E4hlen"}));
    EXPECT_EQ(state().curve, DefaultCurve());
    EXPECT_TRUE(lines.calls.empty());  // no port opened, nothing sent
    EXPECT_EQ(state().port, PortStatus::NotTried);
}

TEST_F(LoadPanel, RunsInOrderAndSendsTheFirstImage) {
    directory.Write("paramet.txt", " 0 \r\nanlage.txt\r\n 1 \r\n");
    // One byte of outputs, so the single latch that follows the port opening is eight bits wide.
    directory.Write("anlage.txt", "bytes 1\nweiche 1 2 1 1 2 2 2 3 a\nfreg 9 1 1\ntitel Testanlage\n");
    panel.LoadPanel();
    EXPECT_EQ(host.events, (std::vector<std::string>{"DiscardPlan", "DrawPlan", "ShowPage 1"}));
    // The port is closed before it is opened; stored index 0 opens COM1:, and elsewhere index 1
    // opens COM2:.
    EXPECT_EQ(lines.calls[0], "CLOSECOM");
    EXPECT_EQ(lines.calls[1], "OPENCOM COM1:");
    EXPECT_EQ(lines.LatchedStrings(), std::vector<std::string>{"01000000"});
    EXPECT_EQ(state().layoutFile, "anlage.txt");
    EXPECT_EQ(state().curve[1], 1);
    EXPECT_EQ(state().port, PortStatus::Open);
    // Only throttle 0 is shown, since the file holds a single freg record.
    EXPECT_TRUE(state().throttles[0].shown);
    EXPECT_FALSE(state().throttles[1].shown);
    EXPECT_EQ(state().WindowTitle(), "Testanlage");
}

// A failed load keeps the design's message and says why on a second line.
TEST_F(LoadPanel, NameCheckAcceptsOnlyAPlainFileOfExactlyThatName) {
    // The scratch directory holds a loadable file, a hidden one, the settings file, an oversized
    // file, a directory with a .txt name and a file in a subdirectory, so each refusal reason can
    // be reached.
    directory.Write("anlage.txt", "bytes 1\n");
    directory.Write(".versteckt.txt", "bytes 1\n");
    directory.Write("paramet.txt", " 0 \r\n\r\n");
    // Five MiB of quote characters; its expected reason is only the quoted name and a colon, so
    // any wording after it passes.
    directory.Write("riesig.txt", std::string(5 * 1024 * 1024, '\''));
    std::filesystem::create_directory(directory.path() / "ordner.txt");
    std::filesystem::create_directory(directory.path() / "sub");
    directory.Write("sub/drin.txt", "bytes 1\n");
    const std::string kNoName = "ist kein Name einer Konfigurationsdatei";
    const std::string kMissing = "gibt es im Ordner nicht";
    // "Anlage.txt" is reported as missing rather than as no name, so the existence check tells
    // letter case apart.
    const struct {
        std::string name;
        std::string reason;  // empty: the file loads
    } cases[] = {{"anlage.txt", ""},
                 {"Anlage.txt", "\u201EAnlage.txt\u201C " + kMissing},
                 {"anlage.tx?", kNoName},
                 {"*.txt", kNoName},
                 {"sub/drin.txt", kNoName},
                 {"./anlage.txt", kNoName},
                 {"ordner.txt", "\u201Eordner.txt\u201C ist keine gew\u00F6hnliche Datei"},
                 {".versteckt.txt", kNoName},
                 {"fehlt.txt", kMissing},
                 {"paramet.txt", "\u201Eparamet.txt\u201C ist die Datei der Einstellungen, keine Konfigurationsdatei"},
                 {"riesig.txt", "\u201Eriesig.txt\u201C: "},
                 {(directory.path() / "anlage.txt").string(), kNoName}};
    // Events and messages are cleared per case, so each check sees only that one choice.
    for (const auto& c : cases) {
        host.events.clear();
        host.messages.clear();
        panel.ChooseLayoutFile(c.name);
        // A load counts as successful exactly when the last host event is "ShowPage 1".
        EXPECT_EQ(host.events.back() == "ShowPage 1", c.reason.empty()) << c.name;
        if (c.reason.empty()) continue;
        ASSERT_EQ(host.messages.size(), 1u) << c.name;
        const std::string& text = host.messages[0].text;
        const std::size_t newline = text.find('\n');
        ASSERT_NE(newline, std::string::npos) << c.name << ": " << text;
        // The first message line must be the design's own prompt; the reason is searched for only
        // after the newline.
        EXPECT_EQ(text.substr(0, newline), kChooseLayoutMessage) << c.name;
        EXPECT_NE(text.find(c.reason, newline), std::string::npos) << c.name << ": " << text;
    }
}

// One throttle at bit 9, one section and one turnout over two bytes, loaded once before the
// reload.
TEST_F(LoadPanel, AReloadOfTheSameFileKeepsOutputsSectionsAndThrottles) {
    Load("bytes 2\nagleis 5 6 1 1 2 2 a\nfreg 9 3 1\nweiche 1 2 1 1 2 2 2 3 w\n");
    panel.CycleSection(0);
    panel.ChooseDirection(0, Direction::Forward);
    panel.SetStep(0, 28);
    panel.ThrowTurnout(0);
    // Ending the pulse first means the reload's latch carries no coil bit.
    panel.EndPulses();
    lines.Clear();
    panel.ChooseLayoutFile("anlage.txt");
    EXPECT_EQ(state().Section(0).feed, SectionFeed::Throttle0);
    EXPECT_EQ(state().Throttle(0).step, 28);
    // The readout is the step and the curve value at that step, here "28 / 127".
    EXPECT_EQ(state().Throttle(0).readout, "28 / 127");
    EXPECT_EQ(state().Turnout(0).leg, TurnoutLeg::Leg2);  // the leg it latched
    // The load's only latch: no coil, the train still running.
    EXPECT_EQ(Latched(1, 16), std::vector<std::string>{"0000100001111111"});
    EXPECT_TRUE(host.messages.empty());
}

// The old outputs would feed the new section "a" from both throttles at
// once, and the train would run on with no throttle on the screen.
TEST_F(LoadPanel, AnotherFileStartsFromEverythingOffLatchedWithTheOldBitCount) {
    // Three bytes, with throttles at bits 1 and 17 and two sections; both throttles run and
    // section 1 is cycled twice.
    Load("bytes 3\nfreg 1 1 1\nfreg 17 5 1\nagleis 9 10 1 3 4 3 a\nagleis 11 12 1 4 4 4 b\n");
    panel.ChooseDirection(0, Direction::Forward);
    panel.SetStep(0, 28);
    panel.ChooseDirection(1, Direction::Reverse);
    panel.SetStep(1, 3);
    panel.CycleSection(1);
    panel.CycleSection(1);
    directory.Write("eins.txt", "bytes 1\nagleis 3 4 1 1 2 2 a\n");
    lines.Clear();
    host.events.clear();
    panel.ChooseLayoutFile("eins.txt");
    // Two latches: 24 zeros with the old three-byte width, then 8 zeros for eins.txt's single
    // byte.
    EXPECT_EQ(lines.LatchedStrings(), (std::vector<std::string>{std::string(24, '0'), std::string(8, '0')}));
    for (const SectionState& section : state().sections) EXPECT_EQ(section.feed, SectionFeed::Off);
    for (const ThrottleState& throttle : state().throttles) {
        EXPECT_EQ(throttle.chosen, Direction::Stop);
        EXPECT_EQ(throttle.step, 0);
        EXPECT_EQ(throttle.readout, "0 / 0");
    }
    // eins.txt has no throttle, so no slider receives focus.
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "FocusSlider 0"), 0);
    // Back to the first file: a different file again, so nothing comes back.
    panel.ChooseLayoutFile("anlage.txt");
    // The last file was eins.txt, so anlage.txt counts as another file, not a reload, and the step
    // stays 0.
    EXPECT_EQ(state().Throttle(0).step, 0);
}

TEST_F(LoadPanel, StartUpLatchesNothingBeforeThePortIsChosen) {
    directory.Write("paramet.txt", " 0 \r\nanlage.txt\r\n");
    directory.Write("anlage.txt", "bytes 1\n");
    panel.LoadPanel();
    // Stored index 0 opens COM1:, and the first image is the only latch after it.
    EXPECT_EQ(lines.calls[1], "OPENCOM COM1:");  // only the first image follows
    EXPECT_EQ(lines.latches.size(), 1u);
}

TEST_F(LoadPanel, EndsRunningPulsesFirstWithTheOldBitCount) {
    // The turnout uses bits 15 and 16, so the old image is 16 bits wide.
    Load("bytes 2\nweiche 15 16 1 1 2 2 2 3 w\n");
    panel.ThrowTurnout(0);  // bit 15 pulses
    directory.Write("klein.txt", "bytes 1\n");
    lines.Clear();
    panel.ChooseLayoutFile("klein.txt");
    const auto latched = lines.LatchedStrings();
    ASSERT_EQ(latched.size(), 2u);
    // The pulse ends with the old 16-bit width before the one-byte file replaces it.
    EXPECT_EQ(latched[0], std::string(16, '0'));  // sent with the old layout's 16 bits
    EXPECT_FALSE(state().outputs.IsSet(15));
    EXPECT_FALSE(state().Pulsing(0));
}

// Even when the chosen file is missing, the pulse is ended with a zero latch and the old layout is
// emptied.
TEST_F(LoadPanel, AFailedNameCheckHasStillEndedThePulses) {
    Load("bytes 1\nweiche 1 2 1 1 2 2 2 3 w\n");
    panel.ThrowTurnout(0);
    lines.Clear();
    panel.ChooseLayoutFile("fehlt.txt");
    EXPECT_EQ(lines.LatchedStrings(), std::vector<std::string>{"00000000"});
    EXPECT_EQ(state().layout.turnoutCount, 0);
    EXPECT_FALSE(state().throttles[0].shown);
}

TEST_F(LoadPanel, ReloadReplacesAnUnsavedCurveAndSetsThePortAgain) {
    Load("bytes 1\n");
    // Port index 1 is chosen and saved; the curve change after the save is never stored.
    panel.ChoosePort(1);
    ASSERT_TRUE(panel.SaveSettings());
    panel.SetCurvePoint(6, 63);
    ASSERT_NE(state().curve, DefaultCurve());
    lines.Clear();
    panel.ChooseLayoutFile("anlage.txt");
    // The reload reads the stored settings, so the unsaved curve point is replaced by the stored
    // default.
    EXPECT_EQ(state().curve, DefaultCurve());
    EXPECT_EQ(state().curveSpan, 28);
    // The stored entry is the open one: it is not opened a second time.
    EXPECT_EQ(std::count(lines.calls.begin(), lines.calls.end(), "OPENCOM COM2:"), 0);
    EXPECT_EQ(state().portIndex, 1);
}

TEST_F(LoadPanel, AStoredPortThatFailedIsTriedAgain) {
    directory.Write("paramet.txt", " 1 \r\nanlage.txt\r\n");
    Load("bytes 1\n");
    // Opening COM2 fails while it is chosen; the stored index stays 1.
    lines.openSucceeds = false;
    panel.ChoosePort(1);
    lines.openSucceeds = true;
    lines.Clear();
    panel.ChooseLayoutFile("anlage.txt");
    // With the open now succeeding, the reload reopens COM2: as its second line call.
    EXPECT_EQ(lines.calls[1], "OPENCOM COM2:");
    EXPECT_EQ(state().port, PortStatus::Open);
}

// -1 is the list's choice like any stored number; the open port stays open.
TEST_F(LoadPanel, AStoredMinusOneLeavesNoPortChosen) {
    // Port 0 is open before the settings with -1 are written.
    Load("bytes 1\n");
    panel.ChoosePort(0);
    directory.Write("paramet.txt", FormatSettings({-1, "anlage.txt", DefaultCurve()}));
    lines.Clear();
    panel.ChooseLayoutFile("anlage.txt");
    EXPECT_EQ(state().portIndex, -1);
    EXPECT_EQ(state().port, PortStatus::Open);
    // A stored -1 unselects the port but never closes it.
    EXPECT_EQ(std::count(lines.calls.begin(), lines.calls.end(), "CLOSECOM"), 0);
    ASSERT_TRUE(panel.SaveSettings());
    EXPECT_EQ(directory.Read("paramet.txt").substr(0, 5), "-1 \r\n");
}

// The settings file is no layout: it does not load, and "Speichern" after
// choosing it does not store it as the layout for the next start.
TEST_F(LoadPanel, ParametTxtIsNeverLoadedOrStoredAsTheLayout) {
    // The first save stores anlage.txt as the layout name.
    Load("bytes 1\nagleis 1 2 2 2 8 2 a\n");
    ASSERT_TRUE(panel.SaveSettings());
    panel.ChooseLayoutFile("paramet.txt");
    EXPECT_NE(host.events.back(), "ShowPage 1");
    // After the refused choice of paramet.txt, the second save still names anlage.txt.
    ASSERT_TRUE(panel.SaveSettings());
    EXPECT_EQ(ParseSettings(directory.Read("paramet.txt")).layoutName, "anlage.txt");
}

// ---- saving ---------------------------------------------------------------

using SaveSettings = PanelTest;

TEST_F(SaveSettings, WritesTheFileAndShowsThePlan) {
    Load("bytes 1\n");
    host.events.clear();
    ASSERT_TRUE(panel.SaveSettings());
    // No port was chosen after Load, so the file holds -1, the layout name and the default curve.
    EXPECT_EQ(directory.Read("paramet.txt"), FormatSettings({-1, "anlage.txt", DefaultCurve()}));
    EXPECT_EQ(host.events, std::vector<std::string>{"ShowPage 1"});
    // No file with the ".neu" suffix is left beside the settings file.
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "paramet.txt.neu"));
}

TEST_F(SaveSettings, AFailedSaveIsShownAndKeepsTheOldFile) {
    directory.Write("paramet.txt", "alt");
    // A read-only file is refused, not replaced.
    std::filesystem::permissions(directory.path() / "paramet.txt", std::filesystem::perms::owner_read);
    host.events.clear();
    EXPECT_FALSE(panel.SaveSettings());
    ASSERT_EQ(host.messages.size(), 1u);
    // The message names the file and says it is write-protected; the contents stay "alt" and the
    // plan page is not shown.
    EXPECT_NE(host.messages[0].text.find("paramet.txt"), std::string::npos);
    EXPECT_NE(host.messages[0].text.find("schreibgesch\u00FCtzt"), std::string::npos);
    EXPECT_EQ(directory.Read("paramet.txt"), "alt");
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "ShowPage 1"), 0);
}

// ---- the timer while the message is open ------------------------------------

// The modal message runs the window's event loop, and with it the 100 ms
// timer. Ticks in there must find no coil of the discarded plan still set.
TEST_F(LoadPanel, TicksDuringTheMessageOfAFailedLoadDoNoHarm) {
    Load("bytes 1\nweiche 1 2 5 5 9 5 9 7 a\n");
    panel.ThrowTurnout(0);
    lines.Clear();
    // The host runs this callback while the failure message is open, ticking a full pulse length.
    host.duringMessage = [&] {
        for (int tick = 0; tick < kPulseTicks; ++tick) panel.PulseTick();
    };
    panel.ChooseLayoutFile("fehlt.txt");
    ASSERT_EQ(host.messages.size(), 1u);
    // The load ended the pulse before the message; the ticks send nothing.
    EXPECT_EQ(lines.LatchedStrings(), std::vector<std::string>{"00000000"});
    EXPECT_FALSE(state().Pulsing(0));
    // The callback is dropped so the following successful load runs without ticks.
    host.duringMessage = nullptr;
    panel.ChooseLayoutFile("anlage.txt");
    EXPECT_EQ(host.events.back(), "ShowPage 1");
}

// ---- closing -----------------------------------------------------------------

using Closing = PanelTest;

TEST_F(Closing, EndeClearsEverythingThenClosesThePort) {
    Load("bytes 1\nagleis 5 6 1 1 2 2 a\nfreg 9 1 1\n");
    panel.CycleSection(0);
    lines.Clear();
    // Ende latches all zeros and then closes the port.
    panel.Ende();
    EXPECT_EQ(lines.LatchedStrings().back(), "00000000");
    EXPECT_EQ(lines.calls.back(), "CLOSECOM");
    lines.Clear();
    // After Ende, the window's close makes no further line call.
    panel.WindowClosing();  // the close that follows does nothing more
    EXPECT_TRUE(lines.calls.empty());
}

TEST_F(Closing, OtherClosesEndPulsesButKeepSectionsAndThrottles) {
    Load("bytes 1\nagleis 5 6 1 1 2 2 a\nweiche 1 2 1 1 2 2 2 3 w\n");
    panel.CycleSection(0);
    panel.ThrowTurnout(0);
    lines.Clear();
    panel.WindowClosing();
    // Section bit 5 stays set while the coil bits 1 and 2 are cleared, giving "00001000" before
    // the port closes.
    EXPECT_EQ(lines.LatchedStrings(), std::vector<std::string>{"00001000"});
    EXPECT_EQ(lines.calls.back(), "CLOSECOM");
}

}  // namespace
}  // namespace stellpult::testing
