// The throttle apps find the panel without an address typed in: the server
// is advertised as "_withrottle._tcp" under the layout's title, through the
// system's mDNS daemon (Avahi). Without the daemon, or built without its
// client library, one log line says so and nothing else happens.
#pragma once

#include <QString>
#include <memory>

namespace stellpult {

class WiThrottleAdvert {
public:
    WiThrottleAdvert();
    ~WiThrottleAdvert();
    WiThrottleAdvert(const WiThrottleAdvert&) = delete;
    WiThrottleAdvert& operator=(const WiThrottleAdvert&) = delete;

    // Advertised under `name` at `port` from now on; nothing when both are as before.
    void Publish(const QString& name, quint16 port);
    void Withdraw();

private:
    struct Avahi;
    std::unique_ptr<Avahi> avahi_;
    bool unavailable_ = false;  // said once in the log
};

}  // namespace stellpult
