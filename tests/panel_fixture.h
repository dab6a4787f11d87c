// A panel wired to recording fakes, loaded from a layout written on the spot.
#pragma once

#include <gtest/gtest.h>

#include "panel.h"
#include "test_support.h"

namespace stellpult::testing {

class PanelTest : public ::testing::Test {
protected:
    // Loads `layout` through the file list, lets the load's turnout pulses
    // end, and forgets what the load sent.
    void Load(const std::string& layout) {
        directory.Write("anlage.txt", layout);
        panel.ChooseLayoutFile("anlage.txt");
        panel.EndPulses();
        lines.Clear();
        host.events.clear();
    }

    const PanelState& state() const { return panel.state(); }

    // The actions scripted tests share, one character each: p a pulse tick,
    // a "Alles aus", r "Weichen nochmal stellen", l reloads the file, w
    // closes the window, E "Ende", t throws the first turnout, c cycles the
    // first section, B begins the wiring test and e ends it; a blank is for
    // reading. False for a character that is not one of them.
    bool RunSharedAction(char action) {
        switch (action) {
            case 'p':
                panel.PulseTick();
                return true;
            case 'a':
                panel.AllOff();
                return true;
            case 'r':
                panel.ResetTurnouts();
                return true;
            case 'l':
                panel.ChooseLayoutFile("anlage.txt");
                return true;
            case 'w':
                panel.WindowClosing();
                return true;
            case 'E':
                panel.Ende();
                return true;
            case 't':
                panel.ThrowTurnout(0);
                return true;
            case 'c':
                panel.CycleSection(0);
                return true;
            case 'B':
                panel.BeginWiringTest();
                return true;
            case 'e':
                panel.EndWiringTest();
                return true;
            case ' ':
                return true;
            default:
                return false;
        }
    }

    // Cells first..last of the image as "0"/"1".
    std::string Cells(int first, int last) const { return BitText(state().outputs, first, last); }

    // Latched images, each cut to outputs first..last.
    std::vector<std::string> Latched(int first, int last) const {
        std::vector<std::string> out;
        for (const std::string& image : lines.LatchedStrings()) {
            out.push_back(
                image.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
        }
        return out;
    }

    RecordingLines lines;
    RecordingHost host;
    ScratchDirectory directory;
    Panel panel{lines, host, directory.path()};
};

}  // namespace stellpult::testing
