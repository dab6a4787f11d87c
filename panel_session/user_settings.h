// The user's own settings store, in the desktop's usual place for settings
// (~/.config/stellpult/stellpult.conf on Linux, the registry on Windows): what
// belongs to this user on this computer rather than to a layout folder.
#pragma once

#include <QSettings>
#include <memory>
#include <string>

#include "chain_lengths.h"

namespace stellpult {

std::unique_ptr<QSettings> OpenUserSettings();

// The chain lengths of the ports' devices, kept in the user's settings, so
// that a restart with a shorter layout on the same boards is safe too.
class StoredChainLengths : public ChainLengths {
public:
    StoredChainLengths();
    int Known(const std::string& device) const override;
    void Remember(const std::string& device, int bits) override;
    std::optional<ReturnWire> Wire(const std::string& device) const override;
    void RememberWire(const std::string& device, const std::optional<ReturnWire>& wire) override;
    bool MeasureAtOpening(const std::string& device) const override;
    void SetMeasureAtOpening(const std::string& device, bool measure) override;

private:
    std::unique_ptr<QSettings> settings_;
};

// The port dialog's view of them: the known length (0: none), and its reset
// once the boards on that device were made shorter.
int StoredChainLength(const std::string& device);
void ForgetChainLength(const std::string& device);

}  // namespace stellpult
