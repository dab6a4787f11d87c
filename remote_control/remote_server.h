// The remote control's server: the page over HTTP and one WebSocket per
// phone on the same port. Every action a phone sends runs through the
// session's one input path; every change of the panel goes to every phone.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <map>
#include <memory>
#include <vector>

#include "access_code.h"
#include "flood_gate.h"
#include "remote_protocol.h"
#include "silence_watch.h"
#include "state_history.h"

class QTcpServer;
class QTimer;
class QWebSocket;

namespace stellpult {

class GuardedTcpServer;
class PanelSession;
class PageServer;

class RemoteServer : public QObject {
    Q_OBJECT
public:
    explicit RemoteServer(PanelSession& session, AccessCode code = AccessCode(), QObject* parent = nullptr);
    ~RemoteServer() override;

    // Opens the port (0: any free one) on each address; false with
    // errorText() when it cannot open it on the first. Another address that
    // cannot be opened is left out and named in errorText().
    bool Start(const QList<QHostAddress>& addresses, quint16 port);
    // Ends every connection and closes the port.
    void Stop();
    bool listening() const { return http_ != nullptr; }
    quint16 port() const;
    // The addresses it listens on, those left out not among them.
    QList<QHostAddress> addresses() const;
    QString errorText() const { return error_; }

    const AccessCode& code() const { return code_; }
    // Every phone that came with the old code is sent away.
    void SetCode(AccessCode code);
    int clientCount() const { return static_cast<int>(clients_.size()); }
    // "Regler anhalten, wenn das Telefon schweigt".
    void SetStopOnSilence(bool on) { stopOnSilence_ = on; }
    bool stopOnSilence() const { return stopOnSilence_; }
    // Connections open now, page requests and WebSockets, with or without the code.
    int openConnections() const;

signals:
    void ClientsChanged(int count);
    // For a log: where a phone came from, and why one was sent away.
    void PhoneConnected(const QString& peer);
    void PhoneRefused(const QString& peer, const QString& reason);

private:
    struct Client;
    void Accept();
    void Receive(Client* client, const QByteArray& message);
    void Run(Client* client, const StampedAction& action);
    void Refuse(Client* client, RefusalReason reason);
    void Beat();  // every heartbeat interval
    void StopSilentThrottles();
    void Drop(QWebSocket* socket);
    bool RanSteadily(qint64 nowMs) const;
    SilenceWatch::Phone PhoneOf(const QWebSocket& socket);
    bool FromOwnPage(const QWebSocket& socket) const;
    void Push();    // after every operation: what changed, to every phone
    void Update();  // the same, also with no phone connected
    void SendAway(std::unique_ptr<QWebSocket> socket, RefusalReason reason);

    PanelSession& session_;
    AccessCode code_;
    std::unique_ptr<PageServer> http_;
    std::vector<GuardedTcpServer*> tcp_;  // one per address, owned by http_
    std::vector<std::unique_ptr<Client>> clients_;
    QByteArray plan_, state_;  // as last sent to every phone, state_ without its number
    QByteArray files_;         // the folder's layout files, as of the last load
    StateHistory history_;
    SilenceWatch silence_;
    bool stopOnSilence_ = true;
    QTimer* heartbeat_ = nullptr;
    quint64 nextClient_ = 1;
    std::map<QString, SilenceWatch::Phone> phoneNames_;  // ?phone=ID of pages seen
    qint64 lastBeat_ = -1;
    qint64 stoodStillUntil_ = -1;  // when the panel last ran again after standing still
    QString error_;
};

}  // namespace stellpult
