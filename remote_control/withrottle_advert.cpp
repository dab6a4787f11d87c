#include "withrottle_advert.h"

#include <cstdio>
#include <string>

#ifdef STELLPULT_WITH_AVAHI
#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>
#endif

namespace stellpult {
namespace {

constexpr const char* kServiceType = "_withrottle._tcp";
// A DNS-SD instance name is one DNS label.
constexpr int kMaxNameBytes = 63;

void LogUnavailable(const char* why) {
    std::fprintf(stderr, "stellpult: Telefon-Apps: keine Ank\u00FCndigung im Heimnetz (%s); die Apps brauchen Adresse und Port\n",
                 why);
    std::fflush(stderr);
}

std::string LabelOf(const QString& name) {
    QString label = name.trimmed().isEmpty() ? QStringLiteral("Stellpult") : name.trimmed();
    QByteArray bytes = label.toUtf8();
    while (bytes.size() > kMaxNameBytes) {
        label.chop(1);
        bytes = label.toUtf8();
    }
    return bytes.toStdString();
}

}  // namespace

#ifdef STELLPULT_WITH_AVAHI

// Avahi's callbacks run on its own thread; every call from ours holds its lock.
struct WiThrottleAdvert::Avahi {
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;
    std::string name;
    quint16 port = 0;
    bool wanted = false;

    void Commit() {
        if (!client || avahi_client_get_state(client) != AVAHI_CLIENT_S_RUNNING) return;
        if (!group) group = avahi_entry_group_new(client, GroupChanged, this);
        if (!group) return;
        avahi_entry_group_reset(group);
        if (!wanted) return;
        if (avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                          name.c_str(), kServiceType, nullptr, nullptr, port, nullptr) == 0)
            avahi_entry_group_commit(group);
    }
    static void ClientChanged(AvahiClient* c, AvahiClientState state, void* data) {
        auto* self = static_cast<Avahi*>(data);
        self->client = c;
        if (state == AVAHI_CLIENT_S_RUNNING) self->Commit();
        if ((state == AVAHI_CLIENT_S_COLLISION || state == AVAHI_CLIENT_S_REGISTERING) && self->group)
            avahi_entry_group_reset(self->group);
    }
    // Another computer has the name: the next free one ("Name #2").
    static void GroupChanged(AvahiEntryGroup*, AvahiEntryGroupState state, void* data) {
        auto* self = static_cast<Avahi*>(data);
        if (state != AVAHI_ENTRY_GROUP_COLLISION) return;
        char* alternative = avahi_alternative_service_name(self->name.c_str());
        self->name = alternative;
        avahi_free(alternative);
        self->Commit();
    }
    ~Avahi() {
        if (poll) avahi_threaded_poll_stop(poll);
        if (client) avahi_client_free(client);  // frees the group too
        if (poll) avahi_threaded_poll_free(poll);
    }
};

void WiThrottleAdvert::Publish(const QString& name, quint16 port) {
    if (unavailable_) return;
    const std::string label = LabelOf(name);
    if (!avahi_) {
        auto avahi = std::make_unique<Avahi>();
        avahi->poll = avahi_threaded_poll_new();
        if (!avahi->poll) {
            unavailable_ = true;
            LogUnavailable("kein Speicher");
            return;
        }
        avahi->name = label;
        avahi->port = port;
        avahi->wanted = true;
        int error = 0;
        // Without the daemon this fails at once: no waiting for one that may never come.
        AvahiClient* client = avahi_client_new(avahi_threaded_poll_get(avahi->poll), AvahiClientFlags(0),
                                               Avahi::ClientChanged, avahi.get(), &error);
        if (!client) {
            unavailable_ = true;
            LogUnavailable(avahi_strerror(error));
            return;
        }
        avahi->client = client;
        avahi_threaded_poll_start(avahi->poll);
        avahi_ = std::move(avahi);
        return;
    }
    avahi_threaded_poll_lock(avahi_->poll);
    if (!avahi_->wanted || avahi_->port != port || avahi_->name != label) {
        avahi_->name = label;
        avahi_->port = port;
        avahi_->wanted = true;
        avahi_->Commit();
    }
    avahi_threaded_poll_unlock(avahi_->poll);
}

void WiThrottleAdvert::Withdraw() {
    if (!avahi_) return;
    avahi_threaded_poll_lock(avahi_->poll);
    avahi_->wanted = false;
    avahi_->Commit();
    avahi_threaded_poll_unlock(avahi_->poll);
}

#else

struct WiThrottleAdvert::Avahi {};

void WiThrottleAdvert::Publish(const QString& name, quint16) {
    (void)LabelOf(name);
    if (unavailable_) return;
    unavailable_ = true;
    LogUnavailable("ohne Avahi gebaut");
}

void WiThrottleAdvert::Withdraw() {}

#endif

WiThrottleAdvert::WiThrottleAdvert() = default;
WiThrottleAdvert::~WiThrottleAdvert() = default;

}  // namespace stellpult
