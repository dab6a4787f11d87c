// The throttle apps' server as the user sees it: off by default, switched
// on from the "Config" page (stored per user) or for one run from the
// command line; the devices allowed to drive; and its advertisement on the
// home network.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <memory>

#include "withrottle_devices.h"
#include "withrottle_server.h"

namespace stellpult {

class PanelSession;
class WiThrottleAdvert;

class WiThrottleControl : public QObject {
    Q_OBJECT
public:
    // `stored`: the switch and the allowed devices live in the user's
    // settings, and the server is announced on the home network; tests
    // keep all of it to themselves.
    explicit WiThrottleControl(PanelSession& session, bool stored = true, QObject* parent = nullptr);
    ~WiThrottleControl() override;

    // At start-up: on when the user left it on.
    void StartAsStored();
    // On at this port for this run only; the stored choice stays as it is.
    bool SwitchOnForThisRun(quint16 port);
    // The box's switch; stored.
    void SetOn(bool on);
    bool on() const { return server_.listening(); }

    // Tests listen on the loopback only; by default the home network's addresses.
    void SetListenAddress(const QHostAddress& address) { listenAddresses_ = {address}; }
    // "HOST:PORT" while on, empty while off.
    QString address() const;

    WiThrottleServer& server() { return server_; }
    WiThrottleDevices& devices() { return devices_; }

signals:
    void Changed();

private:
    bool Listen(quint16 port);

    PanelSession& session_;
    bool stored_;
    quint16 port_;
    WiThrottleDevices devices_;
    WiThrottleServer server_;
    std::unique_ptr<WiThrottleAdvert> advert_;
    QList<QHostAddress> listenAddresses_;  // empty: HomeListenAddresses()
};

}  // namespace stellpult
