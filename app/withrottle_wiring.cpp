#include "withrottle_wiring.h"

#include <QPointer>

#include "panel_assembly.h"
#ifndef STELLPULT_WITHOUT_WINDOW
#include "drive_request.h"
#include "main_window.h"
#include "withrottle_box.h"
#endif

namespace stellpult {

WiThrottleControl& AddWiThrottle(PanelAssembly& panel, const ProgramOptions& options) {
    WiThrottleControl& control = panel.AddFace<WiThrottleControl>();
    for (const std::string& id : options.withrottleAllowed) control.devices().AllowForThisRun(QString::fromStdString(id));
    return control;
}

#ifndef STELLPULT_WITHOUT_WINDOW
void ShowWiThrottleIn(MainWindow& window, WiThrottleControl& control) {
    window.AddConfigBox(new WiThrottleBox(control));
    WiThrottleControl* c = &control;
    QPointer<MainWindow> parent(&window);
    // Queued: the question waits until the server has handled the app's line.
    QObject::connect(
        &c->server(), &WiThrottleServer::DeviceAsks, c,
        [c, parent](const QString& id, const QString& name) {
            if (parent && AskToLetDrive(parent, name)) c->devices().Allow(id, name);
        },
        Qt::QueuedConnection);
}
#endif

void StartWiThrottle(WiThrottleControl& control, const ProgramOptions& options) {
    if (options.withrottlePort)
        control.SwitchOnForThisRun(*options.withrottlePort);
    else
        control.StartAsStored();
}

}  // namespace stellpult
