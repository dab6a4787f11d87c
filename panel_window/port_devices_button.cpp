#include "port_devices_button.h"

#include <memory>

#include "chain_measuring_box.h"
#include "main_window.h"
#include "port_devices_dialog.h"

namespace stellpult {

void ConnectPortDevicesDialog(MainWindow& window, PortDevices environment,
                              std::function<void(const PortDevices& effective)> use,
                              std::function<void(double microseconds)> useDelay, std::string delayEnvironment) {
    auto inUse = std::make_shared<PortDevices>(EffectivePortDevices(environment, ReadStoredPortDevices()));
    QObject::connect(&window, &MainWindow::PortDevicesRequested, &window,
                     [&window, environment, use, inUse, useDelay, delayEnvironment] {
                         PortDevicesDialog dialog(environment, &window, delayEnvironment);
                         // A send shifts the chain's known length, which may be longer than the layout.
                         dialog.ShowTimesFor(window.session().panel().ChainLength());
                         AddChainMeasuring(dialog, window.session());
                         if (dialog.exec() != QDialog::Accepted) return;
                         if (useDelay) useDelay(dialog.effectiveDelayUnit());
                         const PortDevices effective = dialog.effective();
                         use(effective);
                         const int entry = window.session().panel().state().portIndex;
                         const bool changed = entry >= 0 && effective[entry] != (*inUse)[entry];
                         *inUse = effective;
                         if (changed) window.session().Run([entry](Panel& p) { p.ChoosePort(entry); });
                     });
}

}  // namespace stellpult
