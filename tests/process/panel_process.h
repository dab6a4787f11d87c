// The real stellpult program as a child process in a scratch working folder,
// its port the simulated chain with a trace file, and no display.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "line_settings.h"
#include "test_support.h"

namespace stellpult::testing {

using namespace std::chrono_literals;

// The settings that choose anlage.txt on "COM1:", shared by the quit and
// unplug runs.
inline constexpr const char* kSettings = " 0 \r\nanlage.txt\r\n";

// Slow sends, for a signal or an unplug in the middle of one: the longest
// delay unit the program takes, on kSmallLayout's elements in a chain of 32
// bytes. A send takes 532 units, 2.1 s.
inline constexpr const char* kSlowLayout =
    "bytes 32\n"
    "weiche 1 2 10 5 14 5 14 7 a\n"
    "agleis 3 4 2 2 8 2 b\n"
    "freg 17 20 1\n";
inline const std::string kLongestDelayUnit = std::to_string(static_cast<int>(kLongestDelayUnitMicroseconds));

// The program under test (from STELLPULT_PROGRAM), or empty.
std::string PanelProgram();

// Polls `done` every millisecond until it holds or `timeout` passes.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

class PanelProcess {
public:
    // Environment changes: a value sets the variable, nullopt removes it.
    using Environment = std::map<std::string, std::optional<std::string>>;

    // Starts the program in `folder`. The child gets a private runtime and
    // cache folder under `folder` unless `environment` says otherwise, its
    // COM1 is the simulated chain tracing to `trace`, the delay unit is 0,
    // and its standard error goes to `trace` with the extension ".fehler".
    PanelProcess(const ScratchDirectory& folder, const std::string& trace, const Environment& environment = {});
    ~PanelProcess();  // kills a child that is still running
    PanelProcess(const PanelProcess&) = delete;
    PanelProcess& operator=(const PanelProcess&) = delete;

    void Signal(int signal) const;
    // The child's wait status once it ended within `timeout`.
    std::optional<int> WaitForEnd(std::chrono::milliseconds timeout);
    std::string ErrorOutput() const;

    // The latched images in the trace, output 1 first; none before the port opened.
    std::vector<std::string> Latches() const;
    // The same, one list for each opening of the port that latched anything.
    std::vector<std::vector<std::string>> LatchesByOpening() const;
    bool PortOpened() const { return std::filesystem::exists(trace_); }
    // The simulated chain unplugged, or plugged in again.
    void Unplug() const;
    void PlugIn() const;

private:
    pid_t pid_ = -1;
    std::filesystem::path trace_;
    std::filesystem::path errorOutput_;
};

// "exit code 0", "exit code 1", "signal 15": a wait status as the tests compare it.
std::string Described(std::optional<int> waitStatus);

}  // namespace stellpult::testing
