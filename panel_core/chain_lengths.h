// How long the register chain behind each port is known to be: the longest
// image shifted on it. A shorter image would push what the stages hold
// further down the chain, where the boards of a longer layout have outputs;
// so every image is shifted at the known length, zeros in the far stages.
#pragma once

#include <map>
#include <string>

namespace stellpult {

class ChainLengths {
public:
    virtual ~ChainLengths() = default;
    // In bits; 0 while nothing is known of `device`.
    virtual int Known(const std::string& device) const = 0;
    virtual void Remember(const std::string& device, int bits) = 0;
};

// For as long as the program runs; the program keeps them in the user's settings.
class ChainLengthsInMemory : public ChainLengths {
public:
    int Known(const std::string& device) const override {
        const auto known = bits_.find(device);
        return known == bits_.end() ? 0 : known->second;
    }
    void Remember(const std::string& device, int bits) override { bits_[device] = bits; }

private:
    std::map<std::string, int> bits_;
};

}  // namespace stellpult
