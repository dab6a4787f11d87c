#include "connection_guard.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "remote_limits.h"

namespace stellpult {

// Rides on one socket, as its child, and counts it while it lives.
class ConnectionWatch : public QObject {
public:
    ConnectionWatch(GuardedTcpServer& server, QTcpSocket& socket)
        : QObject(&socket), server_(&server), socket_(socket) {
        ++server.open_;
        idle_.setSingleShot(true);
        idle_.setInterval(kConnectionIdleMs);
        connect(&idle_, &QTimer::timeout, this, &ConnectionWatch::End);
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
    ~ConnectionWatch() override { Release(); }

    // Closed by the guard: its place is free at once, not once the socket is
    // gone, and the HTTP server does not get to read what came in.
    void End() {
        Release();
        QObject::disconnect(&socket_, &QTcpSocket::readyRead, nullptr, nullptr);
        socket_.abort();
    }
    bool admitted() const { return admitted_; }
    bool counted() const { return counted_in_; }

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
            End();
            return;
        }
        // What the HTTP server leaves unread is counted only once.
        QTimer::singleShot(0, this, [this] { counted_ = socket_.bytesAvailable(); });
    }

    void Release() {
        if (counted_in_ && server_) --server_->open_;
        counted_in_ = false;
    }

    QPointer<GuardedTcpServer> server_;
    bool counted_in_ = true;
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
    std::erase_if(watches_, [](const QPointer<ConnectionWatch>& watch) { return watch.isNull() || !watch->counted(); });
    // Full: the oldest connection still waiting before the code makes room,
    // so that a crowd of idle or unfinished ones cannot keep a page from loading.
    if (open_ >= kMaxOpenConnections) {
        const auto oldest = std::find_if(watches_.begin(), watches_.end(),
                                         [](const QPointer<ConnectionWatch>& watch) { return !watch->admitted(); });
        if (oldest == watches_.end()) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        (*oldest)->End();
        watches_.erase(oldest);
    }
    watches_.emplace_back(new ConnectionWatch(*this, *socket));
    addPendingConnection(socket);
}

void GuardedTcpServer::Admitted(const QHostAddress& peer, quint16 peerPort) {
    for (const QPointer<ConnectionWatch>& watch : watches_) {
        if (watch && watch->Is(peer, peerPort)) watch->Admit();
    }
}

}  // namespace stellpult
