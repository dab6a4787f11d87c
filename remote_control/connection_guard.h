// The TCP side of the remote control, before anyone has shown the code: at
// most kMaxOpenConnections at once, a newcomer pushing out the oldest that
// has not got past the code; a request's line and headers at most
// kMaxRequestBytes; a connection that has had no answer for
// kConnectionIdleMs, such as an unfinished request or a silent socket, is
// closed. A WebSocket let in with the code is left to its own limits, but
// for one: a frame from it without a mask closes it with 1002 unread.
#pragma once

#include <QPointer>
#include <QTcpServer>
#include <vector>

namespace stellpult {

class ConnectionWatch;

class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit GuardedTcpServer(QObject* parent = nullptr) : QTcpServer(parent) {}

    int openConnections() const { return open_; }
    // The WebSocket of this peer came with the code: its own limits apply from now on.
    void Admitted(const QHostAddress& peer, quint16 peerPort);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class ConnectionWatch;
    int open_ = 0;
    std::vector<QPointer<ConnectionWatch>> watches_;  // the socket may move to a WebSocket as its parent
};

}  // namespace stellpult
