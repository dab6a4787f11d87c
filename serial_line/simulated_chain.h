// A software model of the layout's hardware: a chain of 8-bit shift
// registers with a latch, hung on the three lines.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "line_backend.h"

namespace stellpult {

inline constexpr int kSimulatedStages = 256;

class SimulatedChain : public LineBackend {
public:
    // Latched outputs 1 to N, output 1 first (the stage nearest the port);
    // N is the number of bits clocked since the previous latch.
    using LatchListener = std::function<void(const std::vector<bool>& outputs)>;

    // With a trace path, every latch appends "<ms since open> <outputs>" to
    // that file, the first one after a line "# geöffnet <local date and time>"
    // so that runs appended to one file can be told apart. Fails only when the
    // trace file cannot be opened.
    static std::unique_ptr<SimulatedChain> Open(const std::string& tracePath, std::string& reason);

    void SetLatchListener(LatchListener listener) { listener_ = std::move(listener); }
    const std::vector<bool>& latched() const { return latched_; }

protected:
    bool Apply(Line line, bool high) override;
    std::string FailureReason() const override { return "Protokolldatei nicht beschreibbar"; }

private:
    SimulatedChain() = default;
    void Latch();

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> trace_;
    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
    std::chrono::system_clock::time_point openedAt_ = std::chrono::system_clock::now();
    bool headerWritten_ = false;
    bool data_ = false;
    // A ring: stage 1 sits at first_, and a clock edge only moves first_ back.
    std::array<bool, kSimulatedStages> stages_{};
    std::size_t first_ = 0;
    int clocked_ = 0;  // bits clocked since the previous latch
    std::vector<bool> latched_;
    LatchListener listener_;
};

}  // namespace stellpult
