#include "withrottle_server.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "flood_gate.h"
#include "panel_session.h"
#include "withrottle_devices.h"
#include "withrottle_limits.h"

namespace stellpult {

using namespace withrottle;

namespace {

qint64 NowMs() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

bool IsStop(const Command& command) {
    if (const auto* t = std::get_if<ThrottleCommand>(&command)) return t->verb == ThrottleVerb::EmergencyStop;
    return std::holds_alternative<PowerOff>(command) || std::holds_alternative<Quit>(command);
}

void StopThrottle(PanelSession& session, int throttle) {
    session.RunRemote(EmergencyStopAction(throttle), PhoneAction::Stop);
}

}  // namespace

// One of the app's throttles holding one of ours.
struct WiThrottleServer::Held {
    char throttle;
    QByteArray address;  // as the app wrote it
    int panelThrottle;
};

struct WiThrottleServer::Client {
    QTcpSocket* socket = nullptr;
    QByteArray pending;  // an unfinished line
    QString name;
    QString deviceId;
    bool identified = false;  // N or HU arrived
    bool alerted = false;     // told once that the device is not allowed
    bool watched = false;     // "*+"
    bool stoppedForSilence = false;
    bool resync = false;  // a throttle line was dropped: tell the app where its throttles stand
    qint64 connectedMs = 0;
    qint64 heardMs = 0;
    FloodGate gate{kMaxWiThrottleLinesPerSecond};
    RefusalBudget floods{kRepliedRefusalsBurst, kRepliedRefusalsPerSecond, kRefusalsBeforeClose};
    std::vector<Held> held;

    // Without an HU id an app is known by its name.
    QString Device() const { return deviceId.isEmpty() ? name : deviceId; }
};

WiThrottleServer::WiThrottleServer(PanelSession& session, WiThrottleDevices& devices, QObject* parent)
    : QObject(parent), session_(session), devices_(devices), watch_(new QTimer(this)) {
    connect(&session_, &PanelSession::Synced, this, &WiThrottleServer::Push);
    connect(&devices_, &WiThrottleDevices::Changed, this, &WiThrottleServer::DevicesChanged);
    watch_->setInterval(kWiThrottleWatchMs);
    connect(watch_, &QTimer::timeout, this, &WiThrottleServer::Watch);
}

WiThrottleServer::~WiThrottleServer() { Stop(); }

bool WiThrottleServer::Start(const QList<QHostAddress>& addresses, quint16 port) {
    Stop();
    QStringList left;
    for (const QHostAddress& address : addresses) {
        auto* listener = new QTcpServer(this);
        listener->setMaxPendingConnections(kMaxWiThrottleClients);
        if (!listener->listen(address, listeners_.empty() ? port : listeners_.front()->serverPort())) {
            if (listeners_.empty()) {
                error_ = listener->errorString();
                delete listener;
                return false;
            }
            left.append(address.toString() + QStringLiteral(": ") + listener->errorString());
            delete listener;
            continue;
        }
        connect(listener, &QTcpServer::newConnection, this, [this, listener] { Accept(listener); });
        listeners_.push_back(listener);
    }
    if (listeners_.empty()) {
        error_ = QStringLiteral("keine Adresse");
        return false;
    }
    error_ = left.join(QStringLiteral("; "));
    told_ = PictureOf(session_.state(), lastDriven_);
    lastWatch_ = NowMs();
    watch_->start();
    return true;
}

void WiThrottleServer::Stop() {
    watch_->stop();
    while (!clients_.empty()) End(clients_.front().get());
    for (QTcpServer* listener : listeners_) delete listener;
    listeners_.clear();
}

quint16 WiThrottleServer::port() const { return listeners_.empty() ? 0 : listeners_.front()->serverPort(); }

void WiThrottleServer::Accept(QTcpServer* listener) {
    while (QTcpSocket* socket = listener->nextPendingConnection()) {
        socket->setParent(this);
        if (clientCount() >= kMaxWiThrottleClients) {
            socket->write(AlertLine(QStringLiteral("Zu viele Telefon-Apps")) + '\n');
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
            continue;
        }
        auto client = std::make_unique<Client>();
        client->socket = socket;
        client->connectedMs = client->heardMs = NowMs();
        Client* c = client.get();
        clients_.push_back(std::move(client));
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { Receive(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] { End(c); });
        // At once: an app that waits a few seconds for VN gives up otherwise.
        Send(c, VersionLine());
        SendLists(c);
        emit ClientsChanged(clientCount());
    }
}

void WiThrottleServer::SendLists(Client* client) {
    for (const QByteArray& line : ListLines(session_.state(), kWiThrottleHeartbeatSeconds)) Send(client, line);
}

void WiThrottleServer::Send(Client* client, const QByteArray& line) { client->socket->write(line + '\n'); }

void WiThrottleServer::SendToAll(const QByteArray& line) {
    for (const auto& client : clients_) Send(client.get(), line);
}

void WiThrottleServer::Receive(Client* client) {
    client->pending += client->socket->readAll();
    // Any line end ends a line: LF, CR, or both.
    while (true) {
        const auto end =
            std::find_if(client->pending.begin(), client->pending.end(), [](char c) { return c == '\n' || c == '\r'; });
        const qsizetype length = end - client->pending.begin();
        if (end == client->pending.end()) {
            if (client->pending.size() > kMaxWiThrottleLineBytes) End(client);
            return;
        }
        if (length > kMaxWiThrottleLineBytes) {
            End(client);
            return;
        }
        const QByteArray line = client->pending.left(length);
        client->pending.remove(0, length + 1);
        if (line.isEmpty()) continue;
        Handle(client, line);
        if (std::none_of(clients_.begin(), clients_.end(), [client](const auto& c) { return c.get() == client; }))
            return;  // it ended meanwhile
    }
}

bool WiThrottleServer::Allowed(const Client* client) const { return devices_.IsAllowed(client->Device()); }

// The app is told once; the panel's user is asked once per device and run.
void WiThrottleServer::Refuse(Client* client) {
    if (!client->alerted) {
        client->alerted = true;
        Send(client, AlertLine(QString::fromUtf8(kAllowAtPanelAlert)));
    }
    const QString device = client->Device();
    if (device.isEmpty() || std::find(asked_.begin(), asked_.end(), device) != asked_.end()) return;
    asked_.push_back(device);
    emit DeviceAsks(device, client->name.isEmpty() ? device : client->name);
}

void WiThrottleServer::Handle(Client* client, QByteArrayView line) {
    ++handling_;
    const auto done = qScopeGuard([this] { --handling_; });
    const qint64 now = NowMs();
    client->heardMs = now;
    client->stoppedForSilence = false;
    const Command command = ParseLine(line);
    if (!client->gate.Admit(now) && !IsStop(command)) {
        if (std::holds_alternative<ThrottleCommand>(command)) client->resync = true;
        if (client->floods.Refused(now) == RefusalBudget::Answer::Close) End(client);
        return;
    }
    const PanelState& state = session_.state();
    struct Visitor {
        WiThrottleServer& s;
        Client* c;
        const PanelState& state;

        void operator()(const SetName& n) const {
            c->name = n.name.left(64);
            c->identified = true;
            s.Send(c, HeartbeatLine(kWiThrottleHeartbeatSeconds));
        }
        void operator()(const SetDeviceId& d) const {
            if (!c->deviceId.isEmpty()) return;  // a device does not change its id
            c->deviceId = d.id.left(128);
            c->identified = true;
            if (!s.Allowed(c)) s.Refuse(c);
        }
        void operator()(Heartbeat) const {}
        void operator()(HeartbeatWatch w) const { c->watched = w.on; }
        void operator()(Quit) const { s.End(c); }
        void operator()(const withrottle::Acquire& a) const { s.Acquire(c, a.target.throttle, a.target.address); }
        void operator()(const withrottle::Release& r) const { s.Release(c, r.target.throttle, r.target.address); }
        void operator()(const ThrottleCommand& t) const {
            for (int throttle : s.Targets(c, t.target.throttle, t.target.address)) Drive(t, throttle);
        }
        void Drive(const ThrottleCommand& t, int throttle) const {
            const bool query = t.verb == ThrottleVerb::QuerySpeed || t.verb == ThrottleVerb::QueryDirection;
            if (!query && !s.Allowed(c)) {
                s.Refuse(c);
            } else if (t.verb == ThrottleVerb::EmergencyStop) {
                StopThrottle(s.session_, throttle);
            } else if (t.verb == ThrottleVerb::Speed || t.verb == ThrottleVerb::Idle) {
                const int step = t.verb == ThrottleVerb::Idle ? 0 : StepOfSpeed(t.value);
                // An app has no stop: speed on "s" starts in the direction shown to it.
                const Direction resume = s.lastDriven_[static_cast<std::size_t>(throttle)];
                s.session_.RunRemote(SpeedAction(throttle, step, resume));
            } else if (t.verb == ThrottleVerb::Direction) {
                // A flip goes through speed 0, as a click on the other option does.
                s.session_.RunRemote(DirectionAction(throttle, t.value == 1));
            }
            // What the app shows is what the panel did: the step read back, or nothing changed.
            for (const Held& h : c->held) {
                if (h.panelThrottle != throttle || h.throttle != t.target.throttle) continue;
                const Picture now = PictureOf(s.session_.state(), s.lastDriven_);
                const auto i = static_cast<std::size_t>(throttle);
                if (t.verb != ThrottleVerb::QueryDirection) s.Send(c, SpeedLine(h.throttle, h.address, now.speed[i]));
                if (t.verb != ThrottleVerb::QuerySpeed) s.Send(c, DirectionLine(h.throttle, h.address, now.forward[i]));
            }
        }
        void operator()(const TurnoutCommand& t) const {
            const std::optional<int> turnout = TurnoutOfName(t.systemName, state);
            if (!turnout) return;
            if (!s.Allowed(c)) {
                s.Refuse(c);
            } else {
                s.session_.RunRemote(TurnoutAction(*turnout, t.verb));
            }
            s.Send(c, TurnoutStateLine(TurnoutStateOf(s.session_.state(), *turnout), TurnoutSystemName(*turnout)));
        }
        void operator()(const RouteCommand& r) const {
            const std::optional<Route> route = RouteOfName(r.systemName, state);
            if (!route) return;
            if (!s.Allowed(c))
                s.Refuse(c);
            else
                s.session_.RunRemote(OperationOf(*route), KindOf(*route));
            s.Send(c, RouteStateLine(RouteStateOf(s.session_.state(), *route), QString::fromUtf8(r.systemName)));
        }
        void operator()(PowerOff) const {
            if (!s.Allowed(c))
                s.Refuse(c);
            else
                s.session_.RunRemote(PowerOffAction(), PhoneAction::Stop);
            s.Send(c, PowerLine(PowerOf(s.session_.state())));
        }
        void operator()(Ignored) const {}
    };
    std::visit(Visitor{*this, client, state}, command);
}

std::vector<int> WiThrottleServer::Targets(const Client* client, char throttle, const QByteArray& address) const {
    std::vector<int> targets;
    for (const Held& h : client->held) {
        if (h.throttle != throttle || (address != "*" && h.address != address)) continue;
        if (std::find(targets.begin(), targets.end(), h.panelThrottle) == targets.end())
            targets.push_back(h.panelThrottle);
    }
    return targets;
}

void WiThrottleServer::Acquire(Client* client, char throttle, const QByteArray& address) {
    const std::optional<int> ours = ThrottleOfAddress(address);
    if (!ours || !session_.state().Throttle(*ours).shown) {
        // Nothing acquired; the app learns where the throttles are.
        Send(client,
             AlertLine(QStringLiteral("Kein Fahrregler unter %1 in dieser Anlage").arg(QString::fromUtf8(address))));
        return;
    }
    const bool holding = std::any_of(client->held.begin(), client->held.end(),
                                     [&](const Held& h) { return h.throttle == throttle && h.address == address; });
    if (!holding) client->held.push_back({throttle, address, *ours});
    Send(client, AcquiredLine(throttle, address));
    const Picture now = PictureOf(session_.state(), lastDriven_);
    const auto i = static_cast<std::size_t>(*ours);
    Send(client, SpeedLine(throttle, address, now.speed[i]));
    Send(client, DirectionLine(throttle, address, now.forward[i]));
    if (!Allowed(client)) Refuse(client);
}

// Released on purpose: the throttle goes on as it is.
void WiThrottleServer::Release(Client* client, char throttle, const QByteArray& address) {
    auto& held = client->held;
    for (auto it = held.begin(); it != held.end();) {
        if (it->throttle == throttle && (address == "*" || it->address == address)) {
            Send(client, ReleasedLine(it->throttle, it->address));
            it = held.erase(it);
        } else {
            ++it;
        }
    }
}

void WiThrottleServer::StopHeld(Client* client) {
    if (!Allowed(client)) return;  // it never drove
    std::array<bool, 2> stop{};
    for (const Held& h : client->held) stop[static_cast<std::size_t>(h.panelThrottle)] = true;
    for (int t = 0; t < 2; ++t)
        if (stop[static_cast<std::size_t>(t)]) StopThrottle(session_, t);
}

void WiThrottleServer::End(Client* client) {
    const auto it =
        std::find_if(clients_.begin(), clients_.end(), [client](const auto& c) { return c.get() == client; });
    if (it == clients_.end()) return;
    std::unique_ptr<Client> ended = std::move(*it);
    clients_.erase(it);
    ended->socket->disconnect(this);
    ended->socket->abort();
    StopHeld(ended.get());
    // Its line may still be being handled further up the stack.
    ended_.push_back(std::move(ended));
    QTimer::singleShot(0, this, &WiThrottleServer::ForgetEnded);
    emit ClientsChanged(clientCount());
}

// Not while a line is being handled: an operation that runs the event loop
// (a message box) may end the connection whose line it came from.
void WiThrottleServer::ForgetEnded() {
    if (handling_ > 0) {
        QTimer::singleShot(0, this, &WiThrottleServer::ForgetEnded);
        return;
    }
    for (const auto& client : ended_) client->socket->deleteLater();
    ended_.clear();
}

void WiThrottleServer::Watch() {
    const qint64 now = NowMs();
    // A tick this late means the panel itself stood still: no app could be
    // heard meanwhile, so none counts as silent for it.
    const bool stoodStill = lastWatch_ >= 0 && now - lastWatch_ > 4 * kWiThrottleWatchMs;
    lastWatch_ = now;
    std::vector<Client*> unnamed;
    for (const auto& c : clients_) {
        Client* client = c.get();
        if (stoodStill) client->heardMs = now;
        if (!client->identified && now - client->connectedMs > kWiThrottleNameWithinMs) unnamed.push_back(client);
        if (client->watched && !client->stoppedForSilence &&
            now - client->heardMs > kWiThrottleHeartbeatSeconds * 1000) {
            client->stoppedForSilence = true;
            StopHeld(client);
        }
        if (client->resync) {
            client->resync = false;
            for (const Held& h : client->held) SendThrottle(client, h.panelThrottle);
        }
    }
    for (Client* client : unnamed) End(client);
}

void WiThrottleServer::SendThrottle(Client* client, int throttle) {
    const Picture now = PictureOf(session_.state(), lastDriven_);
    const auto i = static_cast<std::size_t>(throttle);
    for (const Held& h : client->held) {
        if (h.panelThrottle != throttle) continue;
        Send(client, SpeedLine(h.throttle, h.address, now.speed[i]));
        Send(client, DirectionLine(h.throttle, h.address, now.forward[i]));
    }
}

void WiThrottleServer::Push() {
    const PanelState& state = session_.state();
    for (int t = 0; t < 2; ++t)
        if (state.Throttle(t).chosen != Direction::Stop)
            lastDriven_[static_cast<std::size_t>(t)] = state.Throttle(t).chosen;
    const Picture now = PictureOf(state, lastDriven_);
    if (!listening()) {
        told_ = now;
        return;
    }
    if (now.lists != told_.lists) {
        // A load with other elements: every app gets the lists again, and
        // lets go of a throttle that is gone.
        for (const auto& c : clients_) {
            for (auto it = c->held.begin(); it != c->held.end();) {
                if (now.shown[static_cast<std::size_t>(it->panelThrottle)]) {
                    ++it;
                    continue;
                }
                Send(c.get(), ReleasedLine(it->throttle, it->address));
                it = c->held.erase(it);
            }
            SendLists(c.get());
        }
    } else {
        const std::vector<NamedRoute> routes = Routes(state);
        for (std::size_t i = 0; i < now.turnouts.size(); ++i)
            if (now.turnouts[i] != told_.turnouts[i])
                SendToAll(TurnoutStateLine(now.turnouts[i], TurnoutSystemName(static_cast<int>(i))));
        for (std::size_t i = 0; i < now.routes.size(); ++i)
            if (now.routes[i] != told_.routes[i]) SendToAll(RouteStateLine(now.routes[i], routes[i].systemName));
        if (now.power != told_.power) SendToAll(PowerLine(now.power));
    }
    for (int t = 0; t < 2; ++t) {
        const auto i = static_cast<std::size_t>(t);
        const bool speed = now.speed[i] != told_.speed[i];
        const bool direction = now.forward[i] != told_.forward[i];
        if (!speed && !direction) continue;
        for (const auto& c : clients_) {
            for (const Held& h : c->held) {
                if (h.panelThrottle != t) continue;
                if (speed) Send(c.get(), SpeedLine(h.throttle, h.address, now.speed[i]));
                if (direction) Send(c.get(), DirectionLine(h.throttle, h.address, now.forward[i]));
            }
        }
    }
    told_ = now;
}

// A device allowed now may act from its next line on; one removed may no longer.
void WiThrottleServer::DevicesChanged() {
    for (const auto& c : clients_)
        if (Allowed(c.get())) c->alerted = false;
}

}  // namespace stellpult
