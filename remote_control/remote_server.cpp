#include "remote_server.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>

#include "page_server.h"
#include "panel_adapter.h"
#include "panel_session.h"
#include "remote_limits.h"
#include "remote_protocol.h"

namespace stellpult {
namespace {

QByteArray Compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

qint64 NowMs() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

}  // namespace

struct RemoteServer::Client {
    std::unique_ptr<QWebSocket> socket;
    FloodGate gate{kMaxRemoteMessagesPerSecond};
};

RemoteServer::RemoteServer(PanelSession& session, AccessCode code, QObject* parent)
    : QObject(parent), session_(session), code_(std::move(code)) {
    connect(&session_, &PanelSession::Synced, this, &RemoteServer::Push);
}

RemoteServer::~RemoteServer() { Stop(); }

bool RemoteServer::Start(const QHostAddress& address, quint16 port) {
    Stop();
    auto http = std::make_unique<PageServer>([this](QStringView code) { return code_.Matches(code); });
    auto* tcp = new QTcpServer(http.get());
    if (!tcp->listen(address, port)) {
        error_ = tcp->errorString();
        return false;
    }
    http->bind(tcp);
    connect(http.get(), &PageServer::newWebSocketConnection, this, &RemoteServer::Accept);
    http_ = std::move(http);
    error_.clear();
    return true;
}

void RemoteServer::Stop() {
    const bool had = !clients_.empty();
    for (auto& client : clients_) {
        client->socket->disconnect(this);
        client->socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
    clients_.clear();
    http_.reset();
    if (had) emit ClientsChanged(0);
}

quint16 RemoteServer::port() const {
    if (!http_ || http_->servers().isEmpty()) return 0;
    return http_->servers().first()->serverPort();
}

void RemoteServer::SetCode(AccessCode code) {
    code_ = std::move(code);
    std::vector<std::unique_ptr<Client>> old;
    old.swap(clients_);
    for (auto& client : old) {
        client->socket->disconnect(this);
        SendAway(std::move(client->socket), RefusalReason::WrongCode);
    }
    if (!old.empty()) emit ClientsChanged(0);
}

// The refusal goes out before the close, so the page can say why and
// knows whether to come back later (too many phones) or not (wrong code).
void RemoteServer::SendAway(std::unique_ptr<QWebSocket> socket, RefusalReason reason) {
    QWebSocket* s = socket.release();
    s->setParent(this);  // gone with the server at the latest
    s->sendTextMessage(QString::fromUtf8(RefusalMessage(reason)));
    s->close(QWebSocketProtocol::CloseCodePolicyViolated, ReasonText(reason));
    connect(s, &QWebSocket::disconnected, s, &QObject::deleteLater);
    // A peer that never answers the close is not kept for ever.
    QTimer::singleShot(2000, s, [s] {
        s->abort();
        s->deleteLater();
    });
}

void RemoteServer::Accept() {
    while (http_ && http_->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = http_->nextPendingWebSocketConnection();
        const QString path = socket->requestUrl().path();
        const QStringView code = PageServer::CodeIn(path);
        if (code.isEmpty() || !code_.Matches(code) || QStringView(path).mid(code.size() + 1) != QLatin1String("/ws")) {
            SendAway(std::move(socket), RefusalReason::WrongCode);
            continue;
        }
        if (clientCount() >= kMaxRemoteClients) {
            SendAway(std::move(socket), RefusalReason::TooManyConnections);
            continue;
        }
        socket->setMaxAllowedIncomingMessageSize(kMaxRemoteFrameBytes);
        socket->setMaxAllowedIncomingFrameSize(kMaxRemoteFrameBytes);
        auto client = std::make_unique<Client>();
        client->socket = std::move(socket);
        Client* c = client.get();
        QWebSocket* s = c->socket.get();
        connect(s, &QWebSocket::textMessageReceived, this,
                [this, c](const QString& message) { Receive(c, message.toUtf8()); });
        connect(s, &QWebSocket::binaryMessageReceived, this, [this, c](const QByteArray&) {
            c->socket->sendTextMessage(QString::fromUtf8(RefusalMessage(RefusalReason::Malformed)));
        });
        connect(s, &QWebSocket::disconnected, this, [this, s] { Drop(s); });

        // The others are brought up to date, so that the newcomer starts from the same state.
        Update();
        s->sendTextMessage(QString::fromUtf8(plan_));
        s->sendTextMessage(QString::fromUtf8(state_));
        clients_.push_back(std::move(client));
        emit ClientsChanged(clientCount());
    }
}

void RemoteServer::Receive(Client* client, const QByteArray& message) {
    if (!client->gate.Admit(NowMs())) {
        client->socket->sendTextMessage(QString::fromUtf8(RefusalMessage(RefusalReason::Flood)));
        return;
    }
    const ParsedMessage parsed = ParseRemoteMessage(message, ExtentOf(session_.state()));
    if (const auto* refusal = std::get_if<Refusal>(&parsed)) {
        client->socket->sendTextMessage(QString::fromUtf8(RefusalMessage(refusal->reason)));
        return;
    }
    const auto& action = std::get<RemoteAction>(parsed);
    if (!session_.RunRemote(OperationFor(action), KindOf(action))) {
        client->socket->sendTextMessage(QString::fromUtf8(RefusalMessage(RefusalReason::Busy)));
    }
}

// A phone that drops off changes nothing on the layout.
void RemoteServer::Drop(QWebSocket* socket) {
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [socket](const auto& client) { return client->socket.get() == socket; });
    if (it == clients_.end()) return;
    (*it)->socket->disconnect(this);
    QWebSocket* gone = (*it)->socket.release();
    gone->setParent(this);  // gone with the server at the latest
    gone->deleteLater();    // its signal is still being delivered
    clients_.erase(it);
    emit ClientsChanged(clientCount());
}

void RemoteServer::Push() {
    if (!clients_.empty()) Update();
}

void RemoteServer::Update() {
    const PanelState& state = session_.state();
    const QByteArray plan = Compact(PlanJson(state));
    const QByteArray now = Compact(StateJson(state));
    const bool planChanged = plan != plan_;
    const bool stateChanged = now != state_;
    plan_ = plan;
    state_ = now;
    for (const auto& client : clients_) {
        if (planChanged) client->socket->sendTextMessage(QString::fromUtf8(plan));
        if (stateChanged || planChanged) client->socket->sendTextMessage(QString::fromUtf8(now));
    }
}

}  // namespace stellpult
