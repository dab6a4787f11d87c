// "Schnittstellen": which device stands behind "COM1:" and "COM2:", and the
// clock's delay unit ("Takt").
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "port_devices.h"

class QComboBox;
class QLabel;

namespace stellpult {

class DelayUnitField;

class PortDevicesDialog : public QDialog {
    Q_OBJECT
public:
    // `environment`: what STELLPULT_COM1 and STELLPULT_COM2 said at start,
    // `delayEnvironment` what STELLPULT_DELAY_US said.
    explicit PortDevicesDialog(PortDevices environment, QWidget* parent = nullptr, std::string delayEnvironment = {});

    // What the lists say now.
    PortDevices chosen() const;
    // What the line library is to use: the environment's devices go first.
    PortDevices effective() const { return EffectivePortDevices(environment_, chosen()); }
    // The delay unit in the dialog, in microseconds, and what the lines are
    // to use: the environment's goes first.
    double chosenDelayUnit() const;
    double effectiveDelayUnit() const;
    // "Takt" shows what a send and a coil take on a chain of `bitCount` bits.
    void ShowTimesFor(int bitCount);

    // Stores the choice for this user.
    void accept() override;

private:
    // Fills both lists from the machine's ports, keeping what each shows.
    void ListDevices(const PortDevices& selected);
    // The device an entry stands for with the lists as they are now.
    std::string EffectiveDevice(std::size_t entry) const;
    // The chain length known for the entry's device.
    void ShowChainLength(std::size_t entry);

    PortDevices environment_;
    std::string delayEnvironment_;
    std::array<QComboBox*, 2> lists_{};
    std::array<QLabel*, 2> chainLengths_{};
    DelayUnitField* delayUnit_ = nullptr;
};

}  // namespace stellpult
