// One opened port: sets its three lines, skipping calls that would not
// change a line's level, and reads the return line.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace stellpult {

enum class Line { Dtr = 0, Rts = 1, Txd = 2 };

class LineBackend {
public:
    virtual ~LineBackend() = default;

    // A call that would set a line to the level it already has changes
    // nothing electrically and is not passed on; calls that change a line
    // keep their order. After a failed call the level is unknown, so the
    // next call goes through again.
    bool Set(Line line, int level) {
        const int wanted = level != 0 ? 1 : 0;
        int& known = levels_[static_cast<std::size_t>(line)];
        if (known == wanted) return true;
        const bool ok = Apply(line, wanted == 1);
        known = ok ? wanted : kUnknown;
        if (!ok) reason_ = FailureReason();
        return ok;
    }

    // The return line (CTS) now: every call reads it, since only the boards
    // change it.
    std::optional<int> Read() {
        bool high = false;
        if (Sense(high)) return high ? 1 : 0;
        reason_ = FailureReason();
        return std::nullopt;
    }

    const std::string& reason() const { return reason_; }

protected:
    // Drives the line; false when the system refused.
    virtual bool Apply(Line line, bool high) = 0;
    virtual std::string FailureReason() const = 0;
    // Reads the return line; false when the system refused. A backend with
    // no such line reads 0.
    virtual bool Sense(bool& high) {
        high = false;
        return true;
    }
    // What a backend knows after opening and putting every line at 0.
    void LinesAreLow() { levels_ = {0, 0, 0}; }

private:
    static constexpr int kUnknown = -1;
    std::array<int, 3> levels_{kUnknown, kUnknown, kUnknown};
    std::string reason_;
};

}  // namespace stellpult
