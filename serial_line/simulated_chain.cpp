#include "simulated_chain.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "system_reason.h"

namespace stellpult {
namespace {

// "# geöffnet 2026-12-13 01:45:12 +0100": local time, with its offset.
std::string OpeningLine(std::chrono::system_clock::time_point openedAt) {
    const std::time_t at = std::chrono::system_clock::to_time_t(openedAt);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &at);
#else
    localtime_r(&at, &local);
#endif
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &local);
    return std::string(
               "# ge\xC3\xB6"
               "ffnet ") +
           when + "\n";
}

bool Unplugged(const std::string& tracePath) {
    std::error_code error;
    return !tracePath.empty() && std::filesystem::exists(SimulatedChain::UnplugMarker(tracePath), error);
}

}  // namespace

std::string SimulatedChain::UnpluggedReason(const std::string& tracePath) {
    // As for a real adapter: its device node is gone.
    return Unplugged(tracePath) ? "sim:" + tracePath + ": " + SystemReason(ENODEV) : std::string();
}

std::unique_ptr<SimulatedChain> SimulatedChain::Open(const std::string& tracePath, std::string& reason) {
    if (reason = UnpluggedReason(tracePath); !reason.empty()) return nullptr;
    std::unique_ptr<SimulatedChain> chain(new SimulatedChain());
    chain->tracePath_ = tracePath;
    if (!tracePath.empty()) {
        std::optional<ChainBoards> boards = ReadChainBoards(ChainBoardsFile(tracePath), reason);
        if (!boards) return nullptr;
        chain->boards_ = std::move(*boards);
        errno = 0;
        chain->trace_.reset(std::fopen(tracePath.c_str(), "a"));
        if (!chain->trace_) {
            reason = "Protokolldatei " + tracePath + ": " + SystemReason(errno);
            return nullptr;
        }
    }
    chain->ApplyFaults();
    chain->LinesAreLow();
    return chain;
}

std::string SimulatedChain::FailureReason() const {
    // The kernel's answer to a line call on an adapter that was pulled out.
    if (unplugged_) return "sim:" + tracePath_ + ": Leitung lie\u00DF sich nicht setzen: " + SystemReason(EIO);
    return "Protokolldatei nicht beschreibbar";
}

bool SimulatedChain::Apply(Line line, bool high) {
    unplugged_ = Unplugged(tracePath_);
    if (unplugged_) return false;
    switch (line) {
        case Line::Dtr:
            data_ = high;
            return true;
        case Line::Rts:
            if (high) {  // rising clock edge: every stage moves one further
                first_ = (first_ + kSimulatedStages - 1) % kSimulatedStages;
                stages_[first_] = data_;
                ++clocked_;
                ApplyFaults();
            }
            return true;
        case Line::Txd:
            if (high) Latch();
            return !trace_ || !std::ferror(trace_.get());
    }
    return false;
}

std::size_t SimulatedChain::Length() const {
    return boards_.registers > 0 ? static_cast<std::size_t>(boards_.registers) * 8 : length_;
}

void SimulatedChain::ApplyFaults() {
    // Beyond a break no clock arrives: those stages keep what they held at
    // the opening, nothing.
    if (boards_.brokenAfter > 0) {
        for (std::size_t stage = static_cast<std::size_t>(boards_.brokenAfter) * 8 + 1; stage <= static_cast<std::size_t>(kSimulatedStages);
             ++stage)
            Stage(stage) = false;
    }
    for (const StuckStage& stuck : boards_.stuck) Stage(static_cast<std::size_t>(stuck.stage)) = stuck.level;
}

bool SimulatedChain::Sense(bool& high) {
    unplugged_ = Unplugged(tracePath_);
    if (unplugged_) return false;
    const std::size_t length = Length();
    const bool last = length > 0 && Stage(length);
    high = boards_.returnWire && (last != boards_.inverted);
    return true;
}

void SimulatedChain::Latch() {
    const auto shifted = static_cast<std::size_t>(std::min(clocked_, kSimulatedStages));
    length_ = std::max(length_, shifted);
    // No latch reaches the registers beyond a break.
    const std::size_t reached =
        boards_.brokenAfter > 0 ? std::min(Length(), static_cast<std::size_t>(boards_.brokenAfter) * 8) : Length();
    latched_.resize(Length());
    for (std::size_t i = 0; i < reached; ++i) latched_[i] = Stage(i + 1);
    clocked_ = 0;
    if (trace_ && !headerWritten_) {
        // With the first record rather than at the open, so that a non-empty
        // trace still means something was latched.
        std::fputs(OpeningLine(openedAt_).c_str(), trace_.get());
        headerWritten_ = true;
    }
    if (trace_) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened_).count();
        std::string line(latched_.size(), '0');
        for (std::size_t i = 0; i < latched_.size(); ++i) line[i] = latched_[i] ? '1' : '0';
        // The far stages as a field of their own: the second field stays the image sent.
        if (shifted > 0 && shifted < line.size()) line.insert(shifted, 1, ' ');
        std::fprintf(trace_.get(), "%.3f %s\n", ms, line.c_str());
        std::fflush(trace_.get());
    }
    if (listener_) listener_(latched_);
}

}  // namespace stellpult
