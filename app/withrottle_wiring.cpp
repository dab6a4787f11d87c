#include "withrottle_wiring.h"

#include <QPointer>

#include "drive_request.h"
#include "main_window.h"
#include "withrottle_box.h"

namespace stellpult {

std::unique_ptr<WiThrottleControl> MakeWiThrottle(PanelSession& session, MainWindow& window,
                                                  const WiThrottleOptions& options) {
    auto control = std::make_unique<WiThrottleControl>(session);
    for (const QString& id : options.allowed) control->devices().AllowForThisRun(id);
    window.AddConfigBox(new WiThrottleBox(*control));
    WiThrottleControl* c = control.get();
    QPointer<MainWindow> parent(&window);
    // Queued: the question waits until the server has handled the app's line.
    QObject::connect(
        &c->server(), &WiThrottleServer::DeviceAsks, c,
        [c, parent](const QString& id, const QString& name) {
            if (parent && AskToLetDrive(parent, name)) c->devices().Allow(id, name);
        },
        Qt::QueuedConnection);
    return control;
}

void StartWiThrottle(WiThrottleControl& control, const WiThrottleOptions& options) {
    if (options.port)
        control.SwitchOnForThisRun(*options.port);
    else
        control.StartAsStored();
}

}  // namespace stellpult
