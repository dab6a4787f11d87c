#include "withrottle_control.h"

#include <QSettings>
#include <cstdio>

#include "local_address.h"
#include "panel_session.h"
#include "qt_text.h"
#include "user_settings.h"
#include "withrottle_advert.h"
#include "withrottle_limits.h"

namespace stellpult {
namespace {

const QString kOnKey = QStringLiteral("TelefonApps/an");
const QString kPortKey = QStringLiteral("TelefonApps/port");

}  // namespace

WiThrottleControl::WiThrottleControl(PanelSession& session, bool stored, QObject* parent)
    : QObject(parent),
      session_(session),
      stored_(stored),
      port_(stored ? kDefaultWiThrottlePort : 0),  // tests: any free port
      devices_(stored),
      server_(session, devices_),
      advert_(stored ? std::make_unique<WiThrottleAdvert>() : nullptr) {
    if (stored_) {
        const int port = OpenUserSettings()->value(kPortKey, kDefaultWiThrottlePort).toInt();
        if (port > 0 && port <= 65535) port_ = static_cast<quint16>(port);
    }
    connect(&server_, &WiThrottleServer::ClientsChanged, this, &WiThrottleControl::Changed);
    connect(&devices_, &WiThrottleDevices::Changed, this, &WiThrottleControl::Changed);
    // The advertised name follows the layout's title.
    connect(&session_, &PanelSession::Synced, this, [this] {
        if (advert_ && server_.listening())
            advert_->Publish(FromUtf8(session_.state().WindowTitle()), server_.port());
    });
}

WiThrottleControl::~WiThrottleControl() = default;

bool WiThrottleControl::Listen(quint16 port) {
    const bool listening = server_.Start(listenAddresses_.isEmpty() ? HomeListenAddresses() : listenAddresses_, port);
    if (listening) {
        std::printf("Telefon-Apps: %s\n", address().toUtf8().constData());
        std::fflush(stdout);
        if (advert_) advert_->Publish(FromUtf8(session_.state().WindowTitle()), server_.port());
    } else {
        std::fprintf(stderr, "Telefon-Apps: Port %u: %s\n", static_cast<unsigned>(port),
                     server_.errorText().toLocal8Bit().constData());
        std::fflush(stderr);
    }
    emit Changed();
    return listening;
}

void WiThrottleControl::StartAsStored() {
    if (stored_ && OpenUserSettings()->value(kOnKey, false).toBool()) Listen(port_);
}

bool WiThrottleControl::SwitchOnForThisRun(quint16 port) { return Listen(port); }

void WiThrottleControl::SetOn(bool on) {
    if (stored_) {
        const auto settings = OpenUserSettings();
        settings->setValue(kOnKey, on);
        settings->sync();
    }
    if (on == server_.listening()) return;
    if (on) {
        Listen(port_);
    } else {
        if (advert_) advert_->Withdraw();
        server_.Stop();
        emit Changed();
    }
}

QString WiThrottleControl::address() const {
    if (!server_.listening()) return {};
    const QString name = ShownHost(listenAddresses_);
    return QStringLiteral("%1:%2").arg(name).arg(server_.port());
}

}  // namespace stellpult
