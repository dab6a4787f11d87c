#include "remote_server.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QTimer>
#include <QWebSocket>

#include "connection_guard.h"
#include "layout_files.h"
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

void SendText(QWebSocket& socket, const QByteArray& message) { socket.sendTextMessage(QString::fromUtf8(message)); }

}  // namespace

// The page's own origin: what a browser sends for the page it got from this
// port, under one of the addresses the panel listens on. Compared with those,
// not with the request's own Host, which a page from elsewhere can make name
// any host it likes (a name rebound to this computer). Other programs send none.
bool RemoteServer::FromOwnPage(const QWebSocket& socket) const {
    const QString origin = socket.origin();
    if (origin.isEmpty()) return true;
    const QUrl url(origin);
    if (url.scheme() != QLatin1String("http") || !url.path().isEmpty() || url.port(80) != port()) return false;
    const QHostAddress host(url.host());
    for (const GuardedTcpServer* server : tcp_) {
        const QHostAddress listening = server->serverAddress();
        if (!host.isNull() && host.isEqual(listening)) return true;
        // The one name no one can point elsewhere.
        if (listening.isLoopback() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

namespace {

SilenceWatch::Settings ThrottleSettings(const PanelState& s) {
    SilenceWatch::Settings settings;
    for (std::size_t t = 0; t < settings.size(); ++t) settings[t] = {s.throttles[t].chosen, s.throttles[t].step};
    return settings;
}

// The throttle a direction or step moves; -1 for any other action.
int ThrottleOf(const RemoteAction& action) {
    if (const auto* d = std::get_if<ChooseDirection>(&action)) return d->throttle;
    if (const auto* s = std::get_if<SetStep>(&action)) return s->throttle;
    return -1;
}

}  // namespace

struct RemoteServer::Client {
    std::unique_ptr<QWebSocket> socket;
    quint64 id = 0;
    FloodGate gate{kMaxRemoteMessagesPerSecond};
    RefusalBudget refusals{kRepliedRefusalsBurst, kRepliedRefusalsPerSecond, kRefusalsBeforeClose};
};

RemoteServer::RemoteServer(PanelSession& session, AccessCode code, QObject* parent)
    : QObject(parent), session_(session), code_(std::move(code)), heartbeat_(new QTimer(this)) {
    connect(&session_, &PanelSession::Synced, this, &RemoteServer::Push);
    heartbeat_->setInterval(kRemoteHeartbeatMs);
    connect(heartbeat_, &QTimer::timeout, this, &RemoteServer::Beat);
}

RemoteServer::~RemoteServer() { Stop(); }

bool RemoteServer::Start(const QList<QHostAddress>& addresses, quint16 port) {
    Stop();
    auto http = std::make_unique<PageServer>([this](QStringView code) { return code_.Matches(code); });
    std::vector<GuardedTcpServer*> tcp;
    QStringList left;
    for (const QHostAddress& address : addresses) {
        auto* server = new GuardedTcpServer(http.get());
        // The first address decides the port; the others take the same.
        if (!server->listen(address, tcp.empty() ? port : tcp.front()->serverPort())) {
            if (tcp.empty()) {
                error_ = server->errorString();
                return false;
            }
            left.append(address.toString() + QStringLiteral(": ") + server->errorString());
            delete server;
            continue;
        }
        http->bind(server);
        tcp.push_back(server);
    }
    if (tcp.empty()) {
        error_ = QStringLiteral("keine Adresse");
        return false;
    }
    connect(http.get(), &PageServer::newWebSocketConnection, this, &RemoteServer::Accept);
    http_ = std::move(http);
    tcp_ = std::move(tcp);
    error_ = left.join(QStringLiteral("; "));
    lastBeat_ = NowMs();
    heartbeat_->start();
    return true;
}

void RemoteServer::Stop() {
    heartbeat_->stop();
    const bool had = !clients_.empty();
    for (auto& client : clients_) {
        client->socket->disconnect(this);
        client->socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
    clients_.clear();
    tcp_.clear();
    http_.reset();
    if (had) emit ClientsChanged(0);
}

quint16 RemoteServer::port() const { return tcp_.empty() ? 0 : tcp_.front()->serverPort(); }

QList<QHostAddress> RemoteServer::addresses() const {
    QList<QHostAddress> addresses;
    for (const GuardedTcpServer* server : tcp_) addresses.append(server->serverAddress());
    return addresses;
}

int RemoteServer::openConnections() const {
    int open = 0;
    for (const GuardedTcpServer* server : tcp_) open += server->openConnections();
    return open;
}

void RemoteServer::SetCode(AccessCode code) {
    code_ = std::move(code);
    std::vector<std::unique_ptr<Client>> old;
    old.swap(clients_);
    for (auto& client : old) {
        client->socket->disconnect(this);
        silence_.Gone(client->id);
        SendAway(std::move(client->socket), RefusalReason::WrongCode);
    }
    if (!old.empty()) emit ClientsChanged(0);
}

// The refusal goes out before the close, so the page can say why and
// knows whether to come back later (too many phones) or not (wrong code).
void RemoteServer::SendAway(std::unique_ptr<QWebSocket> socket, RefusalReason reason) {
    QWebSocket* s = socket.release();
    s->setParent(this);  // gone with the server at the latest
    emit PhoneRefused(s->peerAddress().toString(), ReasonText(reason));
    SendText(*s, RefusalMessage(reason));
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
        if (code.isEmpty() || !code_.Matches(code)) {
            SendAway(std::move(socket), RefusalReason::WrongCode);
            continue;
        }
        if (QStringView(path).mid(code.size() + 1) != QLatin1String("/ws")) {
            SendAway(std::move(socket), RefusalReason::WrongPath);
            continue;
        }
        // A page from elsewhere, open in the phone's browser, cannot use the phone's code.
        if (!FromOwnPage(*socket)) {
            SendAway(std::move(socket), RefusalReason::WrongOrigin);
            continue;
        }
        if (clientCount() >= kMaxRemoteClients) {
            SendAway(std::move(socket), RefusalReason::TooManyConnections);
            continue;
        }
        for (GuardedTcpServer* server : tcp_) server->Admitted(socket->peerAddress(), socket->peerPort());
        socket->setMaxAllowedIncomingMessageSize(kMaxRemoteFrameBytes);
        socket->setMaxAllowedIncomingFrameSize(kMaxRemoteFrameBytes);
        auto client = std::make_unique<Client>();
        client->socket = std::move(socket);
        client->id = PhoneOf(*client->socket);
        Client* c = client.get();
        QWebSocket* s = c->socket.get();
        connect(s, &QWebSocket::textMessageReceived, this,
                [this, c](const QString& message) { Receive(c, message.toUtf8()); });
        // Binary frames are no messages of this protocol, but count against the limit all the same.
        connect(s, &QWebSocket::binaryMessageReceived, this, [this, c](const QByteArray&) {
            silence_.Heard(c->id, NowMs());
            Refuse(c, c->gate.Admit(NowMs()) ? RefusalReason::Malformed : RefusalReason::Flood);
        });
        connect(s, &QWebSocket::disconnected, this, [this, s] { Drop(s); });

        // The others are brought up to date, so that the newcomer starts from the same state.
        Update();
        SendText(*s, HelloMessage(NowMs()));
        SendText(*s, plan_);
        SendText(*s, files_);
        QJsonObject state = QJsonDocument::fromJson(state_).object();
        state.insert(QStringLiteral("revision"), static_cast<double>(history_.current()));
        SendText(*s, Compact(state));
        silence_.Heard(c->id, NowMs());
        clients_.push_back(std::move(client));
        emit PhoneConnected(s->peerAddress().toString());
        emit ClientsChanged(clientCount());
    }
}

void RemoteServer::Receive(Client* client, const QByteArray& message) {
    const qint64 now = NowMs();
    silence_.Heard(client->id, now);
    if (!client->gate.Admit(now)) {
        Refuse(client, RefusalReason::Flood);
        return;
    }
    const ParsedMessage parsed = ParseRemoteMessage(message, ExtentOf(session_.state()));
    if (const auto* refusal = std::get_if<Refusal>(&parsed)) {
        Refuse(client, refusal->reason);
    } else if (const auto* action = std::get_if<StampedAction>(&parsed)) {
        Run(client, *action);
    }
}

// The same page, connected again (after a dropout, or a stall that ended
// its connection), is the same phone: it names itself with ?phone=ID, a
// random word it chose when it was opened. Without one, each connection is
// a phone of its own.
SilenceWatch::Phone RemoteServer::PhoneOf(const QWebSocket& socket) {
    const QString name = QUrlQuery(socket.requestUrl()).queryItemValue(QStringLiteral("phone"));
    static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9-]{8,64}$"));
    if (!kName.match(name).hasMatch()) return nextClient_++;
    const auto known = phoneNames_.find(name);
    if (known != phoneNames_.end()) return known->second;
    // Names of pages long gone are not kept for ever.
    if (phoneNames_.size() >= 4 * static_cast<std::size_t>(kMaxRemoteClients)) phoneNames_.clear();
    return phoneNames_[name] = nextClient_++;
}

// An action without the time it left its page may have waited out a stall
// in the socket: it runs only while the panel has run steadily for the last
// kMaxActionAgeMs, so that the state it acts on is that young at most.
bool RemoteServer::RanSteadily(qint64 nowMs) const {
    const bool beatOnTime = lastBeat_ >= 0 && nowMs - lastBeat_ <= 2 * kRemoteHeartbeatMs;
    return beatOnTime && (stoodStillUntil_ < 0 || nowMs - stoodStillUntil_ > kMaxActionAgeMs);
}

void RemoteServer::Run(Client* client, const StampedAction& stamped) {
    const qint64 now = NowMs();
    // "Alles aus" is never too late.
    const bool allOff = std::holds_alternative<AllOff>(stamped.action);
    if (!allOff && (!history_.Accepts(stamped.stamp, now) || (!stamped.stamp.at && !RanSteadily(now)))) {
        Refuse(client, RefusalReason::Stale);
        return;
    }
    // A step on "s" would only snap back: the page is told why instead.
    if (const auto* step = std::get_if<SetStep>(&stamped.action)) {
        if (session_.state().throttles[static_cast<std::size_t>(step->throttle)].chosen == Direction::Stop &&
            step->step > 0) {
            Refuse(client, RefusalReason::DirectionFirst);
            return;
        }
    }
    // Only a file of the list, as a click in the window's list.
    if (const auto* file = std::get_if<ChooseLayoutFile>(&stamped.action)) {
        if (!ListedLayoutFile(session_.panel().workingDirectory(), file->name)) {
            Refuse(client, RefusalReason::UnknownElement);
            return;
        }
    }
    const qint64 revision = history_.current();
    if (!session_.RunRemote(OperationFor(stamped.action), KindOf(stamped.action))) {
        Refuse(client, RefusalReason::Busy);
        return;
    }
    // Every valid action is answered: by the state it made, or by this.
    if (history_.current() == revision)
        SendText(*client->socket, AckMessage(ActionName(stamped.action), history_.current()));
    const int throttle = ThrottleOf(stamped.action);
    if (throttle >= 0)
        silence_.Moved(throttle, client->id, ThrottleSettings(session_.state())[static_cast<std::size_t>(throttle)]);
}

void RemoteServer::Refuse(Client* client, RefusalReason reason) {
    switch (client->refusals.Refused(NowMs())) {
        case RefusalBudget::Answer::Reply:
            SendText(*client->socket, RefusalMessage(reason));
            break;
        case RefusalBudget::Answer::Quiet:
            break;
        case RefusalBudget::Answer::Close:
            client->socket->abort();  // Drop follows from its signal
            break;
    }
}

// A phone that drops off changes nothing on the layout by itself; with the
// option on, the throttle it moved last stops once it has been silent long enough.
void RemoteServer::Drop(QWebSocket* socket) {
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [socket](const auto& client) { return client->socket.get() == socket; });
    if (it == clients_.end()) return;
    (*it)->socket->disconnect(this);
    silence_.Gone((*it)->id);
    QWebSocket* gone = (*it)->socket.release();
    gone->setParent(this);  // gone with the server at the latest
    gone->deleteLater();    // its signal is still being delivered
    clients_.erase(it);
    emit ClientsChanged(clientCount());
}

void RemoteServer::Beat() {
    const qint64 now = NowMs();
    // A beat this late means the panel itself stood still: no phone could be
    // heard meanwhile, so none counts as silent for it.
    if (lastBeat_ >= 0 && now - lastBeat_ > 2 * kRemoteHeartbeatMs) {
        silence_.PanelStoodStill(now);
        stoodStillUntil_ = now;
    }
    lastBeat_ = now;
    const QByteArray beat = HeartbeatMessage(now);
    for (const auto& client : clients_) SendText(*client->socket, beat);
    StopSilentThrottles();
}

void RemoteServer::StopSilentThrottles() {
    if (!stopOnSilence_) return;
    for (int throttle : silence_.Due(ThrottleSettings(session_.state()), NowMs())) {
        // A stop, so it acts even while a message box is open; should it be
        // refused all the same, it is watched for a phone never heard and the
        // next beat tries again.
        if (!session_.RunRemote([throttle](Panel& p) { p.ChooseDirection(throttle, Direction::Stop); },
                                PhoneAction::Stop)) {
            constexpr SilenceWatch::Phone kNeverHeard = 0;
            silence_.Moved(throttle, kNeverHeard,
                           ThrottleSettings(session_.state())[static_cast<std::size_t>(throttle)]);
        }
    }
}

void RemoteServer::Push() {
    if (!clients_.empty()) Update();
}

void RemoteServer::Update() {
    const PanelState& state = session_.state();
    const QByteArray plan = Compact(PlanJson(state));
    QJsonObject stateJson = StateJson(state);
    const QByteArray now = Compact(stateJson);
    const bool planChanged = plan != plan_;
    const bool stateChanged = now != state_;
    plan_ = plan;
    state_ = now;
    // A load may have come from another file, or after files changed.
    if (planChanged || files_.isEmpty()) files_ = FilesMessage(session_.panel().workingDirectory());
    if (!planChanged && !stateChanged) return;
    history_.Publish(NowMs());
    stateJson.insert(QStringLiteral("revision"), static_cast<double>(history_.current()));
    const QByteArray numbered = Compact(stateJson);
    for (const auto& client : clients_) {
        if (planChanged) {
            SendText(*client->socket, plan);
            SendText(*client->socket, files_);
        }
        SendText(*client->socket, numbered);
    }
}

}  // namespace stellpult
