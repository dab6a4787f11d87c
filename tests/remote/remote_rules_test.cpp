// The remote control's rules that need no window: the messages as parsed,
// which late actions run, when a silent phone's throttle stops, how many
// refusals get an answer, and which addresses count as the home network.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <optional>
#include <random>
#include <vector>

#include "client_frames.h"
#include "flood_gate.h"
#include "local_address.h"
#include "remote_limits.h"
#include "remote_protocol.h"
#include "silence_watch.h"
#include "state_history.h"

namespace stellpult {
namespace {

const PanelExtent kExtent{.sections = 2, .turnouts = 3, .throttleShown = {true, true}};

TEST(RemoteMessages, SetToActionsBesideTheToggles) {
    const struct {
        const char* message;
        RemoteAction expected;
    } rows[] = {
        {R"({"action":"turnout","index":2})", ThrowTurnout{2}},
        {R"({"action":"turnout","index":2,"leg":1})", SetTurnoutLeg{2, TurnoutLeg::Leg1}},
        {R"({"action":"turnout","index":0,"leg":2})", SetTurnoutLeg{0, TurnoutLeg::Leg2}},
        {R"({"action":"section","index":1})", CycleSection{1}},
        {R"({"action":"section","index":1,"feed":0})", SetSectionFeed{1, SectionFeed::Off}},
        {R"({"action":"section","index":1,"feed":2})", SetSectionFeed{1, SectionFeed::Throttle1}},
        // The same by the throttle's own number, as the window shows it.
        {R"({"action":"section","index":1,"throttle":0})", SetSectionFeed{1, SectionFeed::Throttle0}},
        {R"({"action":"section","index":1,"throttle":1})", SetSectionFeed{1, SectionFeed::Throttle1}},
        {R"({"action":"section","index":1,"throttle":null})", SetSectionFeed{1, SectionFeed::Off}},
        {R"({"action":"step","throttle":1,"step":28,"seen":7,"at":123456})", SetStep{1, 28}},
        {R"({"action":"choose-file","name":"zweite.txt"})", ChooseLayoutFile{"zweite.txt"}},
        {R"({"action":"save"})", SaveSettings{}},
    };
    for (const auto& row : rows) {
        const ParsedMessage parsed = ParseRemoteMessage(row.message, kExtent);
        const auto* action = std::get_if<StampedAction>(&parsed);
        ASSERT_NE(action, nullptr) << row.message;
        EXPECT_EQ(action->action.index(), row.expected.index()) << row.message;
        if (const auto* leg = std::get_if<SetTurnoutLeg>(&row.expected)) {
            EXPECT_EQ(std::get<SetTurnoutLeg>(action->action).leg, leg->leg) << row.message;
        }
        if (const auto* file = std::get_if<ChooseLayoutFile>(&row.expected)) {
            EXPECT_EQ(std::get<ChooseLayoutFile>(action->action).name, file->name) << row.message;
        }
        if (const auto* feed = std::get_if<SetSectionFeed>(&row.expected)) {
            EXPECT_EQ(std::get<SetSectionFeed>(action->action).feed, feed->feed) << row.message;
        }
    }
    const ParsedMessage stamped = ParseRemoteMessage(R"({"action":"all-off","seen":7,"at":123456})", kExtent);
    EXPECT_EQ(std::get<StampedAction>(stamped).stamp.seen, 7);
    EXPECT_EQ(std::get<StampedAction>(stamped).stamp.at, 123456);
    EXPECT_FALSE(std::get<StampedAction>(ParseRemoteMessage(R"({"action":"all-off"})", kExtent)).stamp.seen);
    // The panel's clock may have started less than a second before the page reckons back from it.
    EXPECT_EQ(std::get<StampedAction>(ParseRemoteMessage(R"({"action":"all-off","at":-700})", kExtent)).stamp.at, -700);
    EXPECT_TRUE(std::holds_alternative<Heartbeat>(ParseRemoteMessage(R"({"action":"heartbeat"})", kExtent)));
}

TEST(RemoteMessages, BadTargetsAndStampsAreRefused) {
    const struct {
        const char* message;
        RefusalReason reason;
    } rows[] = {
        {R"({"action":"turnout","index":0,"leg":0})", RefusalReason::Malformed},
        {R"({"action":"turnout","index":0,"leg":3})", RefusalReason::Malformed},
        {R"({"action":"turnout","index":0,"leg":"2"})", RefusalReason::Malformed},
        {R"({"action":"section","index":0,"feed":3})", RefusalReason::Malformed},
        {R"({"action":"section","index":0,"feed":-1})", RefusalReason::Malformed},
        {R"({"action":"section","index":0,"feed":1.5})", RefusalReason::Malformed},
        {R"({"action":"section","index":2,"feed":1})", RefusalReason::UnknownElement},
        {R"({"action":"section","index":0,"throttle":2})", RefusalReason::Malformed},
        {R"({"action":"section","index":0,"throttle":-1})", RefusalReason::Malformed},
        {R"({"action":"section","index":0,"throttle":true})", RefusalReason::Malformed},
        {R"({"action":"section","index":0,"throttle":1,"feed":2})", RefusalReason::Malformed},
        {R"({"action":"all-off","seen":"7"})", RefusalReason::Malformed},
        {R"({"action":"all-off","seen":-1})", RefusalReason::Malformed},
        {R"({"action":"all-off","at":1e300})", RefusalReason::Malformed},
        {R"({"action":"all-off","at":-1e300})", RefusalReason::Malformed},
        {R"({"action":"all-off","at":0.5})", RefusalReason::Malformed},
        // Only a bare name of the working folder.
        {R"({"action":"choose-file"})", RefusalReason::Malformed},
        {R"({"action":"choose-file","name":7})", RefusalReason::Malformed},
        {R"({"action":"choose-file","name":""})", RefusalReason::Malformed},
        {R"({"action":"choose-file","name":"../anlage.txt"})", RefusalReason::Malformed},
        {R"({"action":"choose-file","name":"/etc/passwd"})", RefusalReason::Malformed},
        {R"({"action":"choose-file","name":"ordner\\anlage.txt"})", RefusalReason::Malformed},
        {R"({"action":"choose-file","name":".versteckt.txt"})", RefusalReason::Malformed},
    };
    for (const auto& row : rows) {
        const ParsedMessage parsed = ParseRemoteMessage(row.message, kExtent);
        ASSERT_TRUE(std::holds_alternative<Refusal>(parsed)) << row.message;
        EXPECT_EQ(std::get<Refusal>(parsed).reason, row.reason) << row.message;
    }
}

// The rule of StateHistory, against a log of every state ever sent, over
// many short random sequences of new states and actions.
TEST(StateHistoryRule, HoldsForEveryTiming) {
    std::mt19937 random(2126);
    for (int run = 0; run < 2000; ++run) {
        StateHistory history;
        std::vector<qint64> replacedAt{-1};  // [revision - 1]: when it was replaced, -1 while current
        qint64 now = 0;
        for (int event = 0; event < 30; ++event) {
            now += std::uniform_int_distribution<int>(0, 700)(random);
            if (random() % 3 == 0) {
                history.Publish(now);
                replacedAt.back() = now;
                replacedAt.push_back(-1);
                continue;
            }
            ActionStamp stamp;
            if (random() % 4 != 0)
                stamp.seen =
                    std::uniform_int_distribution<qint64>(1, static_cast<qint64>(replacedAt.size()) + 1)(random);
            if (random() % 4 != 0) stamp.at = now - std::uniform_int_distribution<qint64>(-1500, 2500)(random);
            const bool recent = !stamp.at || (now - *stamp.at <= kMaxActionAgeMs && *stamp.at - now <= kMaxActionAgeMs);
            bool based = true;
            if (stamp.seen) {
                const auto index = static_cast<std::size_t>(*stamp.seen - 1);
                based =
                    index < replacedAt.size() && (replacedAt[index] < 0 || now - replacedAt[index] <= kMaxActionAgeMs);
            }
            ASSERT_EQ(history.Accepts(stamp, now), recent && based)
                << "run " << run << " event " << event << " seen " << stamp.seen.value_or(0) << " at "
                << stamp.at.value_or(0) << " now " << now;
        }
        EXPECT_EQ(history.current(), static_cast<qint64>(replacedAt.size()));
    }
}

// The rule of SilenceWatch, against a model that remembers everything,
// over many short random sequences of phones talking, moving throttles,
// going away, the window moving a throttle and the panel standing still,
// checked every 250 ms.
TEST(SilenceWatchRule, HoldsForEveryOrderAndTiming) {
    std::mt19937 random(3121);
    for (int run = 0; run < 2000; ++run) {
        SilenceWatch watch;
        SilenceWatch::Settings throttles{};
        struct Model {
            std::optional<SilenceWatch::Phone> mover;  // the phone that moved it last, if a phone did
            SilenceWatch::Setting left;
        };
        std::array<Model, 2> model{};
        std::map<SilenceWatch::Phone, qint64> heard;
        qint64 now = 0;
        for (int event = 0; event < 40; ++event) {
            now += 250;
            const SilenceWatch::Phone phone = 1 + random() % 3;
            const auto t = static_cast<std::size_t>(random() % 2);
            const SilenceWatch::Setting setting{static_cast<Direction>(random() % 3), static_cast<int>(random() % 3)};
            switch (random() % 6) {
                case 0:
                case 1:
                    watch.Heard(phone, now);
                    heard[phone] = now;
                    break;
                case 2:  // a phone's action: heard, then moved
                    watch.Heard(phone, now);
                    heard[phone] = now;
                    throttles[t] = setting;
                    watch.Moved(static_cast<int>(t), phone, setting);
                    model[t] = {phone, setting};
                    break;
                case 3:  // the window, or a pulse of the panel's own
                    throttles[t] = setting;
                    break;
                case 4:
                    watch.Gone(phone);
                    break;
                default:  // now and then the panel stood still: every phone, gone or not, counts as heard now
                    if (random() % 4 != 0) break;
                    watch.PanelStoodStill(now);
                    for (auto& [p, when] : heard) when = now;
                    break;
            }
            std::vector<int> expected;
            for (std::size_t i = 0; i < 2; ++i) {
                if (!model[i].mover) continue;
                if (throttles[i] != model[i].left) {
                    model[i].mover.reset();
                    continue;
                }
                const auto h = heard.find(*model[i].mover);
                const bool silent = h == heard.end() || now - h->second >= kStopThrottleAfterSilenceMs;
                if (silent && throttles[i].step > 0) {
                    expected.push_back(static_cast<int>(i));
                    model[i].mover.reset();
                }
            }
            const std::vector<int> due = watch.Due(throttles, now);
            ASSERT_EQ(due, expected) << "run " << run << " event " << event;
            for (int stopped : due) throttles[static_cast<std::size_t>(stopped)] = {Direction::Stop, 0};
        }
    }
}

// The frames of a connection in chunks of any size, as the system hands
// them over: masked ones pass, the first unmasked one is told as soon as
// its length byte is there, whatever its place and the chunks' borders.
TEST(ClientFrameRule, AnUnmaskedFrameIsToldWhereverTheChunksEnd) {
    std::mt19937 random(1002);
    const auto frame = [&](bool masked, std::size_t length) {
        QByteArray f;
        f.append('\x81');
        const char mask = masked ? '\x80' : '\0';
        if (length < 126) {
            f.append(static_cast<char>(mask | static_cast<char>(length)));
        } else if (length <= 0xFFFF) {
            f.append(static_cast<char>(mask | 126));
            f.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
        } else {
            f.append(static_cast<char>(mask | 127));
            for (int shift = 56; shift >= 0; shift -= 8) f.append(static_cast<char>((length >> shift) & 0xFF));
        }
        if (masked) f.append("\x11\x22\x33\x44", 4);
        // A payload full of bytes that would read as headers.
        return f.append(QByteArray(static_cast<qsizetype>(length), '\x01'));
    };
    for (int run = 0; run < 500; ++run) {
        QByteArray stream;
        const int frames = 1 + static_cast<int>(random() % 6);
        const int unmaskedAt = static_cast<int>(random() % 8);  // past the end: none
        qsizetype toldBy = -1;                                // the unmasked frame's length byte
        for (int i = 0; i < frames; ++i) {
            const std::size_t lengths[] = {0, 5, 125, 126, 300, 65536};
            const std::size_t length = lengths[random() % std::size(lengths)];
            if (i == unmaskedAt) toldBy = stream.size() + 1;
            stream.append(frame(i != unmaskedAt, length));
        }
        ClientFrameCheck check;
        qsizetype at = 0;
        bool passed = true;
        while (at < stream.size() && passed) {
            const qsizetype chunk = std::min<qsizetype>(1 + random() % 400, stream.size() - at);
            passed = check.Feed(QByteArrayView(stream).sliced(at, chunk));
            if (!passed) {
                ASSERT_GE(toldBy, 0) << "run " << run;
                ASSERT_TRUE(toldBy >= at && toldBy < at + chunk) << "run " << run;
            }
            at += chunk;
        }
        EXPECT_EQ(passed, toldBy < 0) << "run " << run;
    }
}

TEST(RefusalBudgetRule, AFewAnswersThenSilenceThenClose) {
    RefusalBudget budget(kRepliedRefusalsBurst, kRepliedRefusalsPerSecond, kRefusalsBeforeClose);
    int replies = 0, quiet = 0;
    std::int64_t now = 0;
    for (;; ++now) {  // one refusal a millisecond
        const RefusalBudget::Answer answer = budget.Refused(now);
        if (answer == RefusalBudget::Answer::Close) break;
        (answer == RefusalBudget::Answer::Reply ? replies : quiet)++;
        ASSERT_LT(now, 10'000);
    }
    EXPECT_EQ(replies, kRepliedRefusalsBurst);
    EXPECT_GE(quiet, kRefusalsBeforeClose - 2);
    EXPECT_LE(quiet, kRefusalsBeforeClose);
    // A page with a refusal now and then is answered every time and never closed.
    RefusalBudget calm(kRepliedRefusalsBurst, kRepliedRefusalsPerSecond, kRefusalsBeforeClose);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(calm.Refused(i * 1000), RefusalBudget::Answer::Reply);
}

TEST(FloodGateRule, BurstThenRate) {
    FloodGate gate(kMaxRemoteMessagesPerSecond);
    int admitted = 0;
    for (int i = 0; i < 100; ++i) admitted += gate.Admit(0) ? 1 : 0;
    EXPECT_EQ(admitted, kMaxRemoteMessagesPerSecond);
    EXPECT_FALSE(gate.Admit(10));
    EXPECT_TRUE(gate.Admit(60));  // 1000 / 20 ms later, one more
}

TEST(HomeNetwork, OnlyAddressesTheInternetDoesNotRoute) {
    const struct {
        const char* address;
        bool home;
    } rows[] = {
        {"127.0.0.1", true},          {"::1", true},          {"192.168.1.20", true},
        {"10.1.2.3", true},           {"172.16.0.1", true},   {"172.31.255.254", true},
        {"169.254.7.7", true},        {"fe80::1", true},      {"fd12:3456::1", true},
        {"::ffff:192.168.0.5", true}, {"172.32.0.1", false},  {"8.8.8.8", false},
        {"100.64.0.1", false},        {"2001:db8::1", false}, {"::ffff:8.8.8.8", false},
        {"0.0.0.0", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(IsHomeNetworkAddress(QHostAddress(QString::fromLatin1(row.address))), row.home) << row.address;
    }
    const QList<QHostAddress> listen = HomeListenAddresses();
    ASSERT_FALSE(listen.isEmpty());
    EXPECT_TRUE(listen.front().isLoopback());
    for (const QHostAddress& address : listen)
        EXPECT_TRUE(IsHomeNetworkAddress(address)) << address.toString().toStdString();
    // The address shown to phones is one the panel listens on.
    EXPECT_TRUE(listen.contains(HomeNetworkAddress())) << HomeNetworkAddress().toString().toStdString();
}

// What the terminal lists for a phone: the shown host first, every other
// address the server listens on once, never the loopback beside others nor
// an IPv6 link-local one (no browser takes it), the announced name last.
TEST(HomeNetwork, ReachableHostsListEachUsableAddressOnce) {
    const auto addresses = [](std::initializer_list<const char*> texts) {
        QList<QHostAddress> list;
        for (const char* text : texts) list.append(QHostAddress(QString::fromLatin1(text)));
        return list;
    };
    const struct {
        const char* what;
        const char* shown;
        QList<QHostAddress> listening;
        const char* name;
        const char* hosts;  // as listed, one space between
    } rows[] = {
        {"loopback only", "127.0.0.1", addresses({"127.0.0.1"}), "", "127.0.0.1"},
        {"both loopbacks only", "127.0.0.1", addresses({"127.0.0.1", "::1"}), "", "127.0.0.1 [::1]"},
        {"home network",
         "192.168.1.5",
         addresses({"127.0.0.1", "::1", "192.168.1.5", "10.0.0.7", "fd00::2", "fe80::1", "169.254.3.4"}),
         "",
         "192.168.1.5 10.0.0.7 [fd00::2] 169.254.3.4"},
        {"shown in the middle", "[fd00::2]", addresses({"::1", "192.168.1.5", "fd00::2"}), "anlage.local",
         "[fd00::2] 192.168.1.5 anlage.local"},
    };
    for (const auto& row : rows) {
        const QStringList hosts =
            ReachableHosts(QString::fromLatin1(row.shown), row.listening, QString::fromLatin1(row.name));
        EXPECT_EQ(hosts.join(QLatin1Char(' ')).toStdString(), row.hosts) << row.what;
    }
}

}  // namespace
}  // namespace stellpult
