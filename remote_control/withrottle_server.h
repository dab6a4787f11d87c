// The throttle apps' server (WiThrottle over TCP): the two throttles, the
// turnouts and the sections for any app on the home network. Every action
// of an app runs through the session's one input path, as the phone page's
// do; every change of the panel, from any face, goes to every app.
//
// Safety rules:
// - A connection that ends (dropped, quit, closed by a limit) without
//   releasing stops every throttle it held; so does an app that asked to be
//   watched ("*+") and stays silent past the heartbeat period.
// - "X" is that throttle's "s", run at once, never refused as busy or as flood.
// - A device the user has not allowed sees the lists and the state; each of
//   its actions is refused with no effect, and it is told once why.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <array>
#include <memory>
#include <vector>

#include "panel_state.h"
#include "withrottle_lists.h"

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace stellpult {

class PanelSession;
class WiThrottleDevices;

// The alert an app gets once while its device is not allowed.
inline constexpr const char* kAllowAtPanelAlert = "Am Stellpult zulassen";

class WiThrottleServer : public QObject {
    Q_OBJECT
public:
    WiThrottleServer(PanelSession& session, WiThrottleDevices& devices, QObject* parent = nullptr);
    ~WiThrottleServer() override;

    // Opens the port (0: any free one) on each address; false with
    // errorText() when it cannot open it on the first.
    bool Start(const QList<QHostAddress>& addresses, quint16 port);
    // Ends every connection (their throttles stop) and closes the port.
    void Stop();
    bool listening() const { return !listeners_.empty(); }
    quint16 port() const;
    QString errorText() const { return error_; }
    int clientCount() const { return static_cast<int>(clients_.size()); }

signals:
    void ClientsChanged(int count);
    // A device not allowed yet wants to drive: once per device and run.
    void DeviceAsks(const QString& id, const QString& name);

private:
    struct Client;
    void Accept(QTcpServer* listener);
    void Receive(Client* client);
    void Handle(Client* client, QByteArrayView line);
    void End(Client* client);
    void ForgetEnded();
    void Watch();  // every kWiThrottleWatchMs
    void Push();   // after every operation of the session
    void Send(Client* client, const QByteArray& line);
    void SendToAll(const QByteArray& line);
    void SendThrottle(Client* client, int throttle);
    void SendLists(Client* client);
    void StopHeld(Client* client);
    bool Allowed(const Client* client) const;
    void Refuse(Client* client);
    void DevicesChanged();

    struct Held;
    void Acquire(Client* client, char throttle, const QByteArray& address);
    void Release(Client* client, char throttle, const QByteArray& address);
    std::vector<int> Targets(const Client* client, char throttle, const QByteArray& address) const;

    PanelSession& session_;
    WiThrottleDevices& devices_;
    std::vector<QTcpServer*> listeners_;  // owned by this
    std::vector<std::unique_ptr<Client>> clients_;
    std::vector<std::unique_ptr<Client>> ended_;  // until the event loop is back
    int handling_ = 0;                            // lines being handled, nested ones included
    QTimer* watch_ = nullptr;
    qint64 lastWatch_ = -1;
    withrottle::Picture told_;  // what every app was told last
    std::array<Direction, 2> lastDriven_{Direction::Forward, Direction::Forward};
    std::vector<QString> asked_;  // devices the user was asked about in this run
    QString error_;
};

}  // namespace stellpult
