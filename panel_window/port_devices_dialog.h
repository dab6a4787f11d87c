// "Schnittstellen": which device stands behind "COM1:" and "COM2:".
#pragma once

#include <QDialog>
#include <array>

#include "port_devices.h"

class QComboBox;

namespace stellpult {

class PortDevicesDialog : public QDialog {
    Q_OBJECT
public:
    // `environment`: what STELLPULT_COM1 and STELLPULT_COM2 said at start.
    explicit PortDevicesDialog(PortDevices environment, QWidget* parent = nullptr);

    // What the lists say now.
    PortDevices chosen() const;
    // What the line library is to use: the environment's devices go first.
    PortDevices effective() const { return EffectivePortDevices(environment_, chosen()); }

    // Stores the choice for this user.
    void accept() override;

private:
    // Fills both lists from the machine's ports, keeping what each shows.
    void ListDevices(const PortDevices& selected);

    PortDevices environment_;
    std::array<QComboBox*, 2> lists_{};
};

}  // namespace stellpult
