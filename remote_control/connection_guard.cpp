#include "connection_guard.h"

#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

// The count of bytes a connection has received, beside what still waits in the system.
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "client_frames.h"
#include "remote_limits.h"

namespace stellpult {
namespace {

// How many bytes of the connection the socket has taken from the system so
// far: all it received, less what still waits there to be read.
std::optional<quint64> TakenFromSystem(qintptr descriptor) {
    const int fd = static_cast<int>(descriptor);
    for (int attempt = 0; attempt < 3; ++attempt) {
        tcp_info before{}, after{};
        socklen_t size = sizeof before;
        int waiting = 0;
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &before, &size) != 0 || size < sizeof before) return std::nullopt;
        if (ioctl(fd, SIOCINQ, &waiting) != 0) return std::nullopt;
        size = sizeof after;
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &after, &size) != 0) return std::nullopt;
        // Nothing arrived in between: the two figures belong together.
        if (before.tcpi_bytes_received == after.tcpi_bytes_received)
            return before.tcpi_bytes_received - static_cast<quint64>(waiting);
    }
    return std::nullopt;
}

}  // namespace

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
    // From now on its frames are followed, each while it still waits in the
    // system, before the socket takes it in: the WebSocket reads what the
    // socket takes at once.
    void Admit() {
        admitted_ = true;
        idle_.stop();
        const std::optional<quint64> taken = TakenFromSystem(socket_.socketDescriptor());
        if (!taken) return;
        for (QSocketNotifier* notifier : socket_.findChildren<QSocketNotifier*>()) {
            if (notifier->type() == QSocketNotifier::Read) notifier->installEventFilter(this);
        }
        frames_.emplace();
        // What the socket holds already has not been looked at.
        fed_ = *taken - static_cast<quint64>(socket_.bytesAvailable());
        if (!frames_->Feed(socket_.peek(socket_.bytesAvailable()))) Unmasked();
        fed_ = *taken;
    }

    // The socket is about to take in what waits in the system.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::SockAct || !frames_) return QObject::eventFilter(watched, event);
        if (!closing_ && CheckWaiting()) return QObject::eventFilter(watched, event);
        Unmasked();
        static_cast<QSocketNotifier*>(watched)->setEnabled(false);
        return true;  // the socket never takes it in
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

    // Looks at what waits in the system beyond what was looked at before;
    // false for an unmasked frame.
    bool CheckWaiting() {
        const int fd = static_cast<int>(socket_.socketDescriptor());
        const std::optional<quint64> taken = TakenFromSystem(fd);
        int waiting = 0;
        if (!taken || ioctl(fd, SIOCINQ, &waiting) != 0 || waiting <= 0) return true;
        QByteArray bytes(waiting, Qt::Uninitialized);
        const ssize_t peeked = recv(fd, bytes.data(), static_cast<size_t>(waiting), MSG_PEEK);
        if (peeked <= 0) return true;
        const quint64 end = *taken + static_cast<quint64>(peeked);
        if (end <= fed_) return true;
        const auto seen = static_cast<qsizetype>(fed_ > *taken ? fed_ - *taken : 0);
        if (fed_ < *taken) {  // taken in unseen: no longer to be followed
            frames_.reset();
            return true;
        }
        fed_ = end;
        return frames_->Feed(QByteArrayView(bytes).first(peeked).sliced(seen));
    }

    // As the protocol demands: closed with 1002, and the WebSocket never
    // reads the frame. Closed a moment later, not inside the socket's own
    // notification; till then nothing more is taken in.
    void Unmasked() {
        if (std::exchange(closing_, true)) return;
        QObject::disconnect(&socket_, &QTcpSocket::readyRead, nullptr, nullptr);
        QTimer::singleShot(0, this, [this] {
            constexpr char kCloseProtocolError[] = {'\x88', '\x02', '\x03', '\xEA'};
            socket_.write(kCloseProtocolError, sizeof kCloseProtocolError);
            socket_.disconnectFromHost();
        });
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
    std::optional<ClientFrameCheck> frames_;  // once admitted, where the system lets it be followed
    bool closing_ = false;                    // an unmasked frame came
    quint64 fed_ = 0;                         // bytes of the connection looked at so far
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
