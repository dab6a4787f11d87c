#include "remote_control.h"

#include <cstdio>

#include "local_address.h"

namespace stellpult {

RemoteControl::RemoteControl(PanelSession& session, QObject* parent)
    : QObject(parent), settings_(LoadRemoteSettings()), server_(session) {
    if (!AccessCode::WellFormed(settings_.code)) settings_.code.clear();
    if (!settings_.code.isEmpty()) server_.SetCode(AccessCode(settings_.code));
    server_.SetStopOnSilence(settings_.stopOnSilence);
    connect(&server_, &RemoteServer::ClientsChanged, this, &RemoteControl::Changed);
}

RemoteControl::~RemoteControl() = default;

const AccessCode& RemoteControl::EnsureCode() {
    if (settings_.code.isEmpty()) {
        settings_.code = AccessCode::Make();
        server_.SetCode(AccessCode(settings_.code));
        StoreRemoteSettings(settings_);
    }
    return server_.code();
}

bool RemoteControl::Listen(quint16 port) {
    EnsureCode();
    const bool listening = server_.Start(listenAddresses_.isEmpty() ? HomeListenAddresses() : listenAddresses_, port);
    if (listening) {
        // For scripts: one line, once the port is open.
        std::printf("%s\n", address().toUtf8().constData());
        std::fflush(stdout);
        if (!server_.errorText().isEmpty()) {  // an address left out
            std::fprintf(stderr, "Fernbedienung: %s\n", server_.errorText().toLocal8Bit().constData());
            std::fflush(stderr);
        }
    } else {
        std::fprintf(stderr, "Fernbedienung: Port %u: %s\n", static_cast<unsigned>(port),
                     server_.errorText().toLocal8Bit().constData());
        std::fflush(stderr);
    }
    emit Changed();
    return listening;
}

void RemoteControl::StartAsStored() {
    if (settings_.on) Listen(settings_.port);
}

bool RemoteControl::SwitchOnForThisRun(quint16 port) { return Listen(port); }

void RemoteControl::SetOn(bool on) {
    settings_.on = on;
    StoreRemoteSettings(settings_);
    if (on) {
        Listen(settings_.port);
    } else {
        server_.Stop();
        emit Changed();
    }
}

void RemoteControl::SetPort(quint16 port) {
    if (port == 0 || port == settings_.port) return;
    settings_.port = port;
    StoreRemoteSettings(settings_);
    if (server_.listening()) Listen(port);
}

void RemoteControl::SetStopOnSilence(bool on) {
    settings_.stopOnSilence = on;
    StoreRemoteSettings(settings_);
    server_.SetStopOnSilence(on);
    emit Changed();
}

void RemoteControl::NewCode() {
    settings_.code = AccessCode::Make();
    StoreRemoteSettings(settings_);
    server_.SetCode(AccessCode(settings_.code));
    emit Changed();
}

QString RemoteControl::address() const {
    if (!server_.listening()) return {};
    return PageAddress(ShownHost(listenAddresses_));
}

QStringList RemoteControl::addresses() const {
    if (!server_.listening()) return {};
    QStringList addresses;
    for (const QString& host : ReachableHosts(ShownHost(listenAddresses_), server_.addresses(), AnnouncedHostName()))
        addresses.append(PageAddress(host));
    return addresses;
}

QString RemoteControl::PageAddress(const QString& host) const {
    return QStringLiteral("http://%1:%2/%3/").arg(host).arg(server_.port()).arg(server_.code().text());
}

}  // namespace stellpult
