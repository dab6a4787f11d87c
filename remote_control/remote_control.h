// The remote control as the user sees it: switched on and off from the
// "Config" page or the command line, the stored choice, the address with
// its code, and the server behind it.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <optional>

#include "remote_server.h"
#include "remote_settings.h"

namespace stellpult {

class PanelSession;

class RemoteControl : public QObject {
    Q_OBJECT
public:
    // Reads the stored choice. Its box (remote_box.h) is made for a window
    // by whoever wires the parts.
    explicit RemoteControl(PanelSession& session, QObject* parent = nullptr);
    ~RemoteControl() override;

    // At start-up: on when the user left it on.
    void StartAsStored();
    // On at this port for this run only; the stored choice stays as it is.
    bool SwitchOnForThisRun(quint16 port);
    // The box's switch and port; both are stored.
    void SetOn(bool on);
    void SetPort(quint16 port);
    // A new code, stored; every phone must scan again.
    void NewCode();

    // The box's "Regler anhalten, wenn das Telefon schweigt"; stored.
    void SetStopOnSilence(bool on);

    // Tests listen on the loopback only; by default the home network's addresses.
    void SetListenAddress(const QHostAddress& address) { listenAddresses_ = {address}; }
    // "http://HOST:PORT/CODE/", empty while off.
    QString address() const;
    // Every such address a phone can reach it under, address() first
    // (ReachableHosts); empty while off.
    QStringList addresses() const;
    const RemoteSettings& settings() const { return settings_; }
    RemoteServer& server() { return server_; }

signals:
    void Changed();

private:
    bool Listen(quint16 port);
    QString PageAddress(const QString& host) const;
    const AccessCode& EnsureCode();

    RemoteSettings settings_;
    QList<QHostAddress> listenAddresses_;  // empty: HomeListenAddresses()
    RemoteServer server_;
};

}  // namespace stellpult
