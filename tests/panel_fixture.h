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
