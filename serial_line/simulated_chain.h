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

#include "chain_boards.h"
#include "line_backend.h"

namespace stellpult {

inline constexpr int kSimulatedStages = 256;

class SimulatedChain : public LineBackend {
public:
    // Latched outputs 1 to L, output 1 first (the stage nearest the port).
    // The chain is as long as its boards file says, or else as long as the
    // longest image shifted into it since the opening, L stages: a shorter
    // image pushes what the stages held further down, as real registers do,
    // and those far stages latch it. The return line shows stage L's shift
    // content (see ChainBoards for a missing wire, inversion and faults).
    using LatchListener = std::function<void(const std::vector<bool>& outputs)>;

    // With a trace path, every latch appends "<ms since open> <outputs>" to
    // that file, outputs 1 to N for the N bits clocked since the previous
    // latch, and " <outputs N+1 to L>" when the chain is longer; the first
    // one after a line "# geöffnet <local date and time>" so that runs
    // appended to one file can be told apart. Fails when the trace file
    // cannot be opened, or while the chain is unplugged. The boards are read
    // from ChainBoardsFile(tracePath) at every opening; a file that cannot be
    // read as boards fails the opening too.
    static std::unique_ptr<SimulatedChain> Open(const std::string& tracePath, std::string& reason);

    // While a file of this name exists, the chain with that trace is
    // "unplugged": its opening and every line call fail as an unplugged USB
    // adapter's do. A chain without a trace file cannot be unplugged.
    static std::string UnplugMarker(const std::string& tracePath) { return tracePath + ".getrennt"; }
    // Why the chain with that trace cannot be reached now; empty while it can.
    static std::string UnpluggedReason(const std::string& tracePath);

    void SetLatchListener(LatchListener listener) { listener_ = std::move(listener); }
    const std::vector<bool>& latched() const { return latched_; }

protected:
    bool Apply(Line line, bool high) override;
    std::string FailureReason() const override;
    bool Sense(bool& high) override;

private:
    SimulatedChain() = default;
    void Latch();
    // The chain's length now, in stages.
    std::size_t Length() const;
    bool& Stage(std::size_t stage) { return stages_[(first_ + stage - 1) % kSimulatedStages]; }
    // The faults of the boards, after every change of the stages.
    void ApplyFaults();

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> trace_;
    std::string tracePath_;
    bool unplugged_ = false;  // the last call failed for the unplug marker
    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
    std::chrono::system_clock::time_point openedAt_ = std::chrono::system_clock::now();
    bool headerWritten_ = false;
    bool data_ = false;
    // A ring: stage 1 sits at first_, and a clock edge only moves first_ back.
    std::array<bool, kSimulatedStages> stages_{};
    std::size_t first_ = 0;
    int clocked_ = 0;  // bits clocked since the previous latch
    std::size_t length_ = 0;  // stages: the longest image shifted in
    std::vector<bool> latched_;
    LatchListener listener_;
    ChainBoards boards_;
};

}  // namespace stellpult
