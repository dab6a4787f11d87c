// The remote control's server: the page over HTTP and one WebSocket per
// phone on the same port. Every action a phone sends runs through the
// session's one input path; every change of the panel goes to every phone.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <memory>
#include <vector>

#include "access_code.h"
#include "flood_gate.h"
#include "remote_protocol.h"

class QTcpServer;
class QWebSocket;

namespace stellpult {

class PanelSession;
class PageServer;

class RemoteServer : public QObject {
    Q_OBJECT
public:
    explicit RemoteServer(PanelSession& session, AccessCode code = AccessCode(), QObject* parent = nullptr);
    ~RemoteServer() override;

    // Opens the port (0: any free one); false with errorText() when it cannot.
    bool Start(const QHostAddress& address, quint16 port);
    // Ends every connection and closes the port.
    void Stop();
    bool listening() const { return http_ != nullptr; }
    quint16 port() const;
    QString errorText() const { return error_; }

    const AccessCode& code() const { return code_; }
    // Every phone that came with the old code is sent away.
    void SetCode(AccessCode code);
    int clientCount() const { return static_cast<int>(clients_.size()); }

signals:
    void ClientsChanged(int count);

private:
    struct Client;
    void Accept();
    void Receive(Client* client, const QByteArray& message);
    void Drop(QWebSocket* socket);
    void Push();    // after every operation: what changed, to every phone
    void Update();  // the same, also with no phone connected
    void SendAway(std::unique_ptr<QWebSocket> socket, RefusalReason reason);

    PanelSession& session_;
    AccessCode code_;
    std::unique_ptr<PageServer> http_;
    std::vector<std::unique_ptr<Client>> clients_;
    QByteArray plan_, state_;  // as last sent to every phone
    QString error_;
};

}  // namespace stellpult
