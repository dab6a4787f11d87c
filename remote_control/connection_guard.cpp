#include "connection_guard.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include "remote_limits.h"

namespace stellpult {

// Rides on one socket, as its child, and counts it while it lives.
class ConnectionWatch : public QObject {
public:
    ConnectionWatch(GuardedTcpServer& server, QTcpSocket& socket) : QObject(&socket), server_(&server), socket_(socket) {
        ++server.open_;
        idle_.setSingleShot(true);
        idle_.setInterval(kConnectionIdleMs);
        connect(&idle_, &QTimer::timeout, this, [this] { socket_.abort(); });
        idle_.start();
        // Connected before the HTTP server's own handler, so this sees every byte first.
        connect(&socket, &QTcpSocket::readyRead, this, &ConnectionWatch::Received);
        // An answer went out: the next request starts afresh.
        connect(&socket, &QTcpSocket::bytesWritten, this, [this] {
            if (admitted_) return;
            unanswered_ = 0;
            idle_.start();
        });
    }
    ~ConnectionWatch() override {
        if (server_) --server_->open_;
    }

    bool Is(const QHostAddress& peer, quint16 peerPort) const {
        return socket_.peerPort() == peerPort && socket_.peerAddress().isEqual(peer);
    }
    void Admit() {
        admitted_ = true;
        idle_.stop();
    }

private:
    void Received() {
        if (admitted_) return;
        const qint64 waiting = socket_.bytesAvailable();
        unanswered_ += waiting - counted_;
        counted_ = 0;
        if (unanswered_ > kMaxRequestBytes || waiting > kMaxRequestBytes) {
            socket_.abort();
            return;
        }
        // What the HTTP server leaves unread is counted only once.
        QTimer::singleShot(0, this, [this] { counted_ = socket_.bytesAvailable(); });
    }

    QPointer<GuardedTcpServer> server_;
    QTcpSocket& socket_;
    QTimer idle_;
    qint64 unanswered_ = 0;  // bytes received since the last answer
    qint64 counted_ = 0;     // of those, still in the socket's buffer
    bool admitted_ = false;
};

void GuardedTcpServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (open_ >= kMaxOpenConnections) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    std::erase_if(watches_, [](const QPointer<ConnectionWatch>& watch) { return watch.isNull(); });
    watches_.emplace_back(new ConnectionWatch(*this, *socket));
    addPendingConnection(socket);
}

void GuardedTcpServer::Admitted(const QHostAddress& peer, quint16 peerPort) {
    for (const QPointer<ConnectionWatch>& watch : watches_) {
        if (watch && watch->Is(peer, peerPort)) watch->Admit();
    }
}

}  // namespace stellpult
