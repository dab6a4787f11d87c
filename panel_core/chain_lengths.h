// How long the register chain behind each port is known to be: the longest
// image shifted on it. A shorter image would push what the stages hold
// further down the chain, where the boards of a longer layout have outputs;
// so every image is shifted at the known length, zeros in the far stages.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace stellpult {

// A return wire that a measurement found on a device: the chain's measured
// length and how the line reads, with the user's switch for it.
struct ReturnWire {
    int bits = 0;
    bool inverted = false;
    bool checkEverySend = true;  // "Jede Übertragung prüfen": on once a wire is found
    bool operator==(const ReturnWire&) const = default;
};

class ChainLengths {
public:
    virtual ~ChainLengths() = default;
    // In bits; 0 while nothing is known of `device`.
    virtual int Known(const std::string& device) const = 0;
    virtual void Remember(const std::string& device, int bits) = 0;
    // The return wire last found on `device`; nothing when none was measured
    // or the last measurement found none.
    virtual std::optional<ReturnWire> Wire(const std::string& device) const = 0;
    virtual void RememberWire(const std::string& device, const std::optional<ReturnWire>& wire) = 0;
    // The user wants the chain on `device` measured once at every opening.
    virtual bool MeasureAtOpening(const std::string& device) const = 0;
    virtual void SetMeasureAtOpening(const std::string& device, bool measure) = 0;
};

// For as long as the program runs; the program keeps them in the user's settings.
class ChainLengthsInMemory : public ChainLengths {
public:
    int Known(const std::string& device) const override {
        const auto known = bits_.find(device);
        return known == bits_.end() ? 0 : known->second;
    }
    void Remember(const std::string& device, int bits) override { bits_[device] = bits; }
    std::optional<ReturnWire> Wire(const std::string& device) const override {
        const auto known = wires_.find(device);
        return known == wires_.end() ? std::nullopt : std::optional<ReturnWire>(known->second);
    }
    void RememberWire(const std::string& device, const std::optional<ReturnWire>& wire) override {
        if (wire)
            wires_[device] = *wire;
        else
            wires_.erase(device);
    }
    bool MeasureAtOpening(const std::string& device) const override { return measured_.contains(device); }
    void SetMeasureAtOpening(const std::string& device, bool measure) override {
        if (measure)
            measured_.insert(device);
        else
            measured_.erase(device);
    }

private:
    std::map<std::string, int> bits_;
    std::map<std::string, ReturnWire> wires_;
    std::set<std::string> measured_;
};

}  // namespace stellpult
