// The remote control against the real window: WebSocket clients on the
// loopback, the simulated register chain as the port. What a phone's action
// latches is compared with what the same click in the window latches.
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <functional>
#include <memory>

#include "../gui/gui_test_support.h"
#include "test_support.h"
#include "bit_readout.h"
#include "main_window.h"
#include "panel_session.h"
#include "port_line_library.h"
#include "qr_code.h"
#include "remote_box.h"
#include "remote_control.h"
#include "remote_limits.h"
#include "user_settings.h"
#include "widget_names.h"

using namespace stellpult;
using stellpult::testing::WriteFile;

namespace {

constexpr const char* kLayout =
    "titel Testanlage\n"
    "bytes 4\n"
    "weiche 1 2 10 5 14 5 14 7 a\n"
    "weiche 9 10 20 5 24 5 24 7 c\n"
    "agleis 3 4 2 2 8 2 b\n"
    "gleis 8 2 12 2 1\n"
    "freg 17 20 1\n"
    "freg 25 20 6\n";

QJsonObject Parse(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

// One phone's page, as far as the protocol goes.
class Phone : public QObject {
public:
    explicit Phone(const QUrl& url, const QString& origin = QString()) : socket(origin) {
        connect(&socket, &QWebSocket::textMessageReceived, this, [this](const QString& m) {
            messages.push_back(Parse(m));
            const QJsonValue time = messages.back().value("time");
            if (time.isDouble()) {
                panelTime = static_cast<qint64>(time.toDouble());
                sincePanelTime.start();
            }
        });
        connect(&socket, &QWebSocket::disconnected, this, [this] {
            closed = true;
            closeCode = static_cast<int>(socket.closeCode());
        });
        socket.open(url);
    }
    // Connected, with the plan and the first state in hand.
    bool WaitReady() {
        return QTest::qWaitFor([this] { return Count("state") > 0 || closed; }, 5000) && !closed;
    }
    bool WaitClosed() {
        return QTest::qWaitFor([this] { return closed; }, 5000);
    }
    void Send(const QByteArray& message) { socket.sendTextMessage(QString::fromUtf8(message)); }
    int Count(const char* type) const {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(), [type](const QJsonObject& m) {
            return m.value(QStringLiteral("type")).toString() == QLatin1String(type);
        }));
    }
    QJsonObject Last(const char* type) const {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
            if (it->value(QStringLiteral("type")).toString() == QLatin1String(type)) return *it;
        }
        return {};
    }
    QJsonObject First(const char* type) const {
        for (const QJsonObject& m : messages) {
            if (m.value(QStringLiteral("type")).toString() == QLatin1String(type)) return m;
        }
        return {};
    }
    // Everything sent before has been handled once the answer to a refused message is back.
    bool Barrier() {
        const int before = Count("refused");
        Send("{}");
        return QTest::qWaitFor([&] { return Count("refused") > before; }, 5000);
    }
    bool WaitState(const std::function<bool(const QJsonObject&)>& holds) {
        return QTest::qWaitFor([&] { return Count("state") > 0 && holds(Last("state")); }, 5000);
    }

    // The panel's clock as the page reckons it: its last hello or heartbeat, and the time since.
    qint64 PanelNow() const { return panelTime + sincePanelTime.elapsed(); }
    qint64 Revision() const { return Last("state").value("revision").toInteger(); }

    QWebSocket socket;
    std::vector<QJsonObject> messages;
    qint64 panelTime = 0;
    QElapsedTimer sincePanelTime;
    bool closed = false;
    int closeCode = 0;
};

QByteArray Json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
QByteArray DirectionMessage(int t, const char* d) {
    return Json({{"action", "direction"}, {"throttle", t}, {"direction", QLatin1String(d)}});
}
QByteArray Step(int t, int step) { return Json({{"action", "step"}, {"throttle", t}, {"step", step}}); }
QByteArray Element(const char* kind, int index) { return Json({{"action", QLatin1String(kind)}, {"index", index}}); }
QByteArray SetTo(const char* kind, int index, int target) {
    return Json({{"action", QLatin1String(kind)}, {"index", index}, {kind[0] == 's' ? "feed" : "leg", target}});
}
// The same message with what the page saw: the state's number and the panel's time.
QByteArray Stamped(const QByteArray& message, qint64 seen, qint64 at) {
    QJsonObject o = QJsonDocument::fromJson(message).object();
    o.insert("seen", static_cast<double>(seen));
    o.insert("at", static_cast<double>(at));
    return Json(o);
}

// A WebSocket opening written by hand, with any Host and Origin, and what
// comes back until the panel closes the connection or, without `then`, sends
// a state (or 2 s pass); `then` is sent once the panel has answered the opening.
QByteArray RawOpening(quint16 port, const QString& path, const QString& host, const QString& origin,
                      const QByteArray& then = {}) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000)) return {};
    socket.write(QStringLiteral("GET %1 HTTP/1.1\r\nHost: %2\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                                "Origin: %3\r\n\r\n")
                     .arg(path, host, origin)
                     .toLatin1());
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    if (!QTest::qWaitFor([&] { return received.contains("\r\n\r\n"); }, 2000)) return received;
    if (!then.isEmpty()) socket.write(then);
    // Until the panel closes it, or, with nothing more to send, has sent a
    // state: either answers the opening.
    const bool answered = QTest::qWaitFor(
        [&] {
            return socket.state() == QAbstractSocket::UnconnectedState ||
                   (then.isEmpty() && received.contains("\"type\":\"state\""));
        },
        2000);
    Q_UNUSED(answered);
    return received;
}

}  // namespace

class RemoteProtocolTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QTemporaryDir config_;
    std::unique_ptr<PortLineLibrary> lines_;
    std::unique_ptr<PanelSession> session_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<RemoteControl> remote_;
    std::vector<std::string> latched_;

public:
    template <typename T>
    T* Find(const QString& name) {
        return testing::Find<T>(*window_, name);
    }
    const PanelState& State() { return session_->panel().state(); }
    QUrl SocketUrl(const QString& code) const {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/%2/ws").arg(remote_->server().port()).arg(code));
    }
    QUrl SocketUrl() const { return SocketUrl(remote_->server().code().text()); }

    void Open(const std::string& layout = kLayout) {
        WriteFile(dir_.filePath(QStringLiteral("anlage.txt")), layout);
        WriteFile(dir_.filePath(QStringLiteral("paramet.txt")), " 0 \r\nanlage.txt\r\n");
        lines_ = std::make_unique<PortLineLibrary>(LineSettings{.com1Device = "sim", .delayUnitMicroseconds = 0});
        latched_.clear();
        lines_->SetLatchListener(
            [this](const std::vector<bool>& outputs) { latched_.push_back(testing::BitText(outputs)); });
        session_ = std::make_unique<PanelSession>(*lines_, dir_.path().toStdString());
        window_ = std::make_unique<MainWindow>(*session_);
        remote_ = std::make_unique<RemoteControl>(*session_);
        window_->AddConfigBox(new RemoteBox(*remote_));
        remote_->SetListenAddress(QHostAddress(QHostAddress::LocalHost));
        session_->Start();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QVERIFY(remote_->SwitchOnForThisRun(0));
        Settle();
    }
    void Close() {
        remote_.reset();
        window_.reset();
        session_.reset();
        lines_.reset();
    }
    // Every pulse has ended and nothing more is on its way to the layout.
    void Settle() {
        QVERIFY(QTest::qWaitFor(
            [this] {
                for (int i = 0; i < State().layout.turnoutCount; ++i)
                    if (State().Pulsing(i)) return false;
                return true;
            },
            3000));
        QTest::qWait(20);
    }
    // What the window shows of the throttles, the read-out and the turnout buttons.
    QString WindowShows() {
        QString shown;
        for (int t = 0; t < 2; ++t) {
            shown += QStringLiteral("slider%1=%2 ").arg(t).arg(Find<QSlider>(widget_names::Slider(t))->value());
            shown += Find<QLabel>(widget_names::SpeedReadout(t))->text() + QLatin1Char(' ');
        }
        for (int k = 0; k < 6; ++k)
            shown += Find<QRadioButton>(widget_names::DirectionOption(k / 3, k % 3))->isChecked() ? '1' : '0';
        shown += QLatin1Char(' ') + Find<BitReadout>(widget_names::BitReadout())->text();
        for (int i = 0; i < 2; ++i) {
            shown += Find<QPushButton>(widget_names::TurnoutButton(i))->styleSheet().contains(QStringLiteral("255,0,0"))
                         ? QStringLiteral(" red")
                         : QStringLiteral(" face");
        }
        return shown;
    }

    bool WindowShowsPanel() {
        const PanelState& s = State();
        for (int t = 0; t < 2; ++t) {
            const ThrottleState& throttle = s.throttles[static_cast<std::size_t>(t)];
            if (Find<QSlider>(widget_names::Slider(t))->value() != throttle.step) return false;
            if (Find<QLabel>(widget_names::SpeedReadout(t))->text().toStdString() != throttle.readout) return false;
            const int chosen = static_cast<int>(throttle.chosen);
            if (!Find<QRadioButton>(widget_names::DirectionOption(t, chosen))->isChecked()) return false;
        }
        return Find<BitReadout>(widget_names::BitReadout())->text().toStdString() == s.readout;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid() && config_.isValid());
        // The stored choice and code go to a scratch folder, not the user's.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }
    void cleanup() { Close(); }

    void newPhoneGetsPlanAndState() {
        Open();
        Phone phone(SocketUrl());
        QVERIFY(phone.WaitReady());
        const QJsonObject hello = phone.messages.front();
        QCOMPARE(hello.value("type").toString(), QStringLiteral("hello"));
        QCOMPARE(hello.value("version").toInt(), 3);
        QCOMPARE(hello.value("heartbeatMs").toInt(), kRemoteHeartbeatMs);
        QCOMPARE(phone.messages.at(1).value("type").toString(), QStringLiteral("plan"));
        QVERIFY(phone.First("state").value("revision").toInteger() > 0);
        const QJsonObject plan = phone.First("plan");
        QCOMPARE(plan.value("title").toString(), QStringLiteral("Testanlage"));
        QCOMPARE(plan.value("turnouts").toArray().size(), 2);
        // The same places as the window's buttons: turnout a at 3412.5, 1612.5 twips; section b at 1612.5, 532.5.
        const QJsonObject turnout = plan.value("turnouts").toArray().at(0).toObject();
        QCOMPARE(turnout.value("key").toString(), QStringLiteral("a"));
        QCOMPARE(turnout.value("button").toArray(), (QJsonArray{3412.5, 1612.5, 375, 375}));
        QCOMPARE(turnout.value("leg2").toArray(), (QJsonArray{3600, 1800, 5040, 2520}));
        const QJsonObject section = plan.value("sections").toArray().at(0).toObject();
        QCOMPARE(section.value("button").toArray(), (QJsonArray{1612.5, 532.5, 375, 375}));
        QCOMPARE(section.value("key").toString(), QStringLiteral("b"));
        QCOMPARE(plan.value("tracks").toArray().size(), 1);

        const QJsonObject state = phone.First("state");
        QVERIFY(state.value("portOpen").toBool());
        QCOMPARE(state.value("chainFault").toString(), QString());  // the chain is not checked here
        const QJsonArray throttles = state.value("throttles").toArray();
        QCOMPARE(throttles.size(), 2);
        for (const auto& t : throttles) {
            QVERIFY(t.toObject().value("shown").toBool());
            QCOMPARE(t.toObject().value("direction").toString(), QStringLiteral("stop"));
            QCOMPARE(t.toObject().value("readout").toString(), QStringLiteral("0 / 0"));
        }
        QCOMPARE(state.value("sections").toArray().at(0).toObject().value("colour").toString(),
                 QStringLiteral("#e0e0e0"));
        QVERIFY(state.value("sections").toArray().at(0).toObject().value("throttle").isNull());
        const QJsonObject leg = state.value("turnouts").toArray().at(0).toObject();
        QCOMPARE(leg.value("leg").toInt(), 1);
        QCOMPARE(leg.value("colours").toArray(), (QJsonArray{"#000000", "#e0e0e0"}));
        QCOMPARE(leg.value("widths").toArray(), (QJsonArray{7, 1}));
        // The plain track takes the colour of its section, which is off.
        QCOMPARE(state.value("tracks").toArray(), (QJsonArray{"#e0e0e0"}));
        QCOMPARE(remote_->server().clientCount(), 1);
    }

    // Each action from a phone latches the same images, in the same order, as
    // the same input in the window, and the window then shows the same.
    void actionsLatchWhatTheWindowLatches() {
        struct Row {
            const char* name;
            std::function<void(RemoteProtocolTest&)> window;
            std::vector<QByteArray> phone;
        };
        const auto click = [](const QString& name) {
            return [name](RemoteProtocolTest& f) { QTest::mouseClick(f.Find<QWidget>(name), Qt::LeftButton); };
        };
        const Row rows[] = {
            {"v, then one step up",
             [&](RemoteProtocolTest& f) {
                 click(widget_names::DirectionOption(0, 0))(f);
                 QTest::keyClick(f.Find<QSlider>(widget_names::Slider(0)), Qt::Key_Up);
             },
             {DirectionMessage(0, "forward"), Step(0, 1)}},
            {"R, then four large steps to 28",
             [&](RemoteProtocolTest& f) {
                 click(widget_names::DirectionOption(1, 2))(f);
                 for (int i = 0; i < 4; ++i) QTest::keyClick(f.Find<QSlider>(widget_names::Slider(1)), Qt::Key_PageUp);
             },
             {DirectionMessage(1, "reverse"), Step(1, 7), Step(1, 14), Step(1, 21), Step(1, 28)}},
            {"section b three times",
             [&](RemoteProtocolTest& f) {
                 for (int i = 0; i < 3; ++i) click(widget_names::SectionButton(0))(f);
             },
             {Element("section", 0), Element("section", 0), Element("section", 0)}},
            {"turnout c thrown, to the end of its pulse",
             click(widget_names::TurnoutButton(1)),
             {Element("turnout", 1)}},
            {"Alles aus with both throttles running",
             [&](RemoteProtocolTest& f) {
                 click(widget_names::DirectionOption(0, 0))(f);
                 f.Find<QSlider>(widget_names::Slider(0))->setValue(9);
                 click(widget_names::DirectionOption(1, 0))(f);
                 f.Find<QSlider>(widget_names::Slider(1))->setValue(3);
                 click(widget_names::SectionButton(0))(f);
                 click(widget_names::AllOffButton())(f);
             },
             {DirectionMessage(0, "forward"), Step(0, 9), DirectionMessage(1, "forward"), Step(1, 3),
              Element("section", 0), "{\"action\":\"all-off\"}"}},
            {"Weichen nochmal stellen", click(widget_names::ResetButton()), {"{\"action\":\"reset-turnouts\"}"}},
            // Two phones setting the same turnout: one throw, not two that cancel out.
            {"turnout c set to leg 2, twice",
             click(widget_names::TurnoutButton(1)),
             {SetTo("turnout", 1, 2), SetTo("turnout", 1, 2)}},
            // Each "set to" is one send straight to its feed (sections_test.cpp
            // has the moves the window's cycle would take in two).
            {"section b set to throttle 1, throttle 2, again, then off",
             [&](RemoteProtocolTest& f) {
                 for (int i = 0; i < 3; ++i) click(widget_names::SectionButton(0))(f);
             },
             {SetTo("section", 0, 1), SetTo("section", 0, 2), SetTo("section", 0, 2), SetTo("section", 0, 0)}},
        };
        for (const Row& row : rows) {
            Open();
            latched_.clear();
            row.window(*this);
            Settle();
            const std::vector<std::string> byWindow = latched_;
            const QString windowShows = WindowShows();
            Close();

            Open();
            Phone phone(SocketUrl());
            QVERIFY(phone.WaitReady());
            latched_.clear();
            // Without the pulse timer's ticks, only the action's own run can bring the window up to date.
            auto* ticks = session_->findChild<QTimer*>(PulseTimerName());
            ticks->stop();
            for (const QByteArray& message : row.phone) phone.Send(message);
            QVERIFY(phone.Barrier());
            QVERIFY2(WindowShowsPanel(), row.name);
            ticks->start();
            Settle();
            QVERIFY2(!byWindow.empty(), row.name);
            QVERIFY2(latched_ == byWindow, row.name);
            QVERIFY2(WindowShows() == windowShows,
                     qPrintable(QLatin1String(row.name) + QLatin1String(": ") + WindowShows()));
            QCOMPARE(phone.Count("refused"), 1);  // the barrier's only
            Close();
        }
    }

    // A phone's action leaves the window's keyboard focus where it was; the
    // same choice in the window moves it to the slider.
    void focusStaysInTheWindow() {
        Open();
        auto* section = Find<QPushButton>(widget_names::SectionButton(0));
        section->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return section->hasFocus(); }));
        Phone phone(SocketUrl());
        QVERIFY(phone.WaitReady());
        phone.Send(DirectionMessage(0, "forward"));
        phone.Send(DirectionMessage(1, "reverse"));
        phone.Send("{\"action\":\"all-off\"}");
        QVERIFY(phone.Barrier());
        QVERIFY(Find<QRadioButton>(widget_names::DirectionOption(0, 1))->isChecked());
        QCOMPARE(QApplication::focusWidget(), section);

        QTest::keyClick(section, Qt::Key_V);
        QCOMPARE(QApplication::focusWidget(), Find<QSlider>(widget_names::Slider(0)));
    }

    void phonesSeeEveryChange() {
        Open();
        Phone a(SocketUrl()), b(SocketUrl());
        QVERIFY(a.WaitReady() && b.WaitReady());
        const auto turnout0 = [](const QJsonObject& s) { return s.value("turnouts").toArray().at(0).toObject(); };

        a.Send(Element("turnout", 0));
        QVERIFY(b.WaitState([&](const QJsonObject& s) {
            return turnout0(s).value("leg").toInt() == 2 && turnout0(s).value("pulsing").toBool();
        }));
        // The pulse ending is a change too.
        QVERIFY(b.WaitState([&](const QJsonObject& s) { return !turnout0(s).value("pulsing").toBool(); }));
        QVERIFY(a.WaitState([&](const QJsonObject& s) { return !turnout0(s).value("pulsing").toBool(); }));

        // The window's click and key reach both phones.
        QTest::mouseClick(Find<QPushButton>(widget_names::SectionButton(0)), Qt::LeftButton);
        QTest::keyClick(Find<QPushButton>(widget_names::SectionButton(0)), Qt::Key_V);
        for (Phone* phone : {&a, &b}) {
            QVERIFY(phone->WaitState([](const QJsonObject& s) {
                return s.value("sections").toArray().at(0).toObject().value("colour").toString() == "#00ffff" &&
                       s.value("throttles").toArray().at(0).toObject().value("direction").toString() == "forward";
            }));
        }
        b.Send(Step(0, 14));
        QVERIFY(a.WaitState([](const QJsonObject& s) {
            const QJsonObject t = s.value("throttles").toArray().at(0).toObject();
            return t.value("step").toInt() == 14 && t.value("readout").toString() == "14 / 64";
        }));
        QCOMPARE(Find<QLabel>(widget_names::SpeedReadout(0))->text(), QStringLiteral("14 / 64"));
    }

    // A client's frame without a mask ends the connection with 1002 and is
    // never read; the same frame masked runs.
    void unmaskedFramesCloseTheConnection() {
        Open();
        const QByteArray message = Element("section", 0);
        const auto frame = [&](bool masked) {
            const char key[4] = {0x11, 0x22, 0x33, 0x44};
            QByteArray f;
            f.append('\x81');
            f.append(static_cast<char>((masked ? 0x80 : 0) | message.size()));
            if (masked) f.append(key, 4);
            for (qsizetype i = 0; i < message.size(); ++i)
                f.append(masked ? static_cast<char>(message[i] ^ key[i % 4]) : message[i]);
            return f;
        };
        const quint16 port = remote_->server().port();
        const QString own = QStringLiteral("127.0.0.1:%1").arg(port);
        const QString path = QStringLiteral("/%1/ws").arg(remote_->server().code().text());
        latched_.clear();
        const QByteArray answer = RawOpening(port, path, own, QStringLiteral("http://") + own, frame(false));
        QVERIFY(answer.contains(QByteArray("\x88\x02\x03\xEA", 4)));  // close, 1002
        QTest::qWait(200);
        QCOMPARE(State().Section(0).feed, SectionFeed::Off);
        QVERIFY(latched_.empty());
        QVERIFY(QTest::qWaitFor([&] { return remote_->server().clientCount() == 0; }, 2000));
        RawOpening(port, path, own, QStringLiteral("http://") + own, frame(true));
        QVERIFY(QTest::qWaitFor([&] { return State().Section(0).feed == SectionFeed::Throttle0; }, 2000));
    }

    // Every valid action is answered: by the state it made, or, when it
    // changed nothing, by an acknowledgement naming it. A section's feed
    // names its throttle as the window numbers them, 0 and 1.
    void everyValidActionIsAnswered() {
        Open();
        Phone phone(SocketUrl());
        QVERIFY(phone.WaitReady());
        const auto feed = [](const QJsonValue& throttle) {
            return Json({{"action", "section"}, {"index", 0}, {"throttle", throttle}});
        };
        const struct {
            QByteArray message;
            const char* ack;  // nullptr: answered by a state
        } rows[] = {
            {Step(0, 0), "step"},
            {DirectionMessage(0, "stop"), "direction"},
            {"{\"action\":\"all-off\"}", "all-off"},
            {SetTo("turnout", 0, 1), "turnout"},
            {SetTo("section", 0, 0), "section"},
            {feed(QJsonValue::Null), "section"},
            {DirectionMessage(0, "forward"), nullptr},
            {Step(0, 3), nullptr},
            {Step(0, 3), "step"},
            {feed(1), nullptr},
            {feed(1), "section"},
            {SetTo("section", 0, 2), "section"},
        };
        for (const auto& row : rows) {
            const int states = phone.Count("state"), acks = phone.Count("ack");
            phone.Send(row.message);
            QVERIFY2(QTest::qWaitFor([&] { return phone.Count("state") > states || phone.Count("ack") > acks; }, 5000),
                     row.message.constData());
            QTest::qWait(50);
            QVERIFY2((phone.Count("ack") > acks) == (row.ack != nullptr), row.message.constData());
            QVERIFY2((phone.Count("state") > states) == (row.ack == nullptr), row.message.constData());
            if (row.ack) QCOMPARE(phone.Last("ack").value("action").toString(), QLatin1String(row.ack));
        }
        QCOMPARE(phone.Count("refused"), 0);
        const QJsonObject section = phone.Last("state").value("sections").toArray().at(0).toObject();
        QCOMPARE(section.value("throttle").toInt(-1), 1);
        QCOMPARE(section.value("state").toInt(), 2);  // as older pages read it
        QCOMPARE(State().Section(0).feed, SectionFeed::Throttle1);
    }

    // An action without the time it left its page, queued behind a panel
    // that stood still, does not run once the panel goes on; sent while the
    // panel runs steadily, it does.
    void unstampedActionBehindAStallIsStale() {
        Open();
        Phone phone(SocketUrl());
        QVERIFY(phone.WaitReady());
        phone.Send(DirectionMessage(0, "forward"));
        QVERIFY(phone.WaitState([](const QJsonObject& s) {
            return s.value("throttles").toArray().at(0).toObject().value("direction").toString() == "forward";
        }));
        latched_.clear();
        phone.Send(Step(0, 4));
        phone.socket.flush();
        QThread::msleep(3000);  // the panel's thread stands still
        QVERIFY(QTest::qWaitFor([&] { return phone.Last("refused").value("reason").toString() == "stale"; }, 5000));
        QCOMPARE(State().throttles[0].step, 0);
        QVERIFY(latched_.empty());
        QTest::qWait(kMaxActionAgeMs + 2 * kRemoteHeartbeatMs);
        phone.Send(Step(0, 4));
        QVERIFY(phone.WaitState([](const QJsonObject& s) {
            return s.value("throttles").toArray().at(0).toObject().value("step").toInt() == 4;
        }));
    }

    // Each refused message gets its reason, and nothing reaches the layout.
    // A phone of its own for each: only the first few refusals are answered.
    void refusals() {
        Open();
        const struct {
            QByteArray message;
            const char* reason;
        } rows[] = {
            {"kein JSON", "malformed"},
            {"[1,2]", "malformed"},
            {"{\"index\":0}", "malformed"},
            {"{\"action\":7}", "malformed"},
            {"{\"action\":\"fly\"}", "unknown-action"},
            {"{\"action\":\"section\",\"index\":1}", "unknown-element"},
            {"{\"action\":\"turnout\",\"index\":-1}", "unknown-element"},
            {"{\"action\":\"turnout\",\"index\":2}", "unknown-element"},
            {"{\"action\":\"turnout\",\"index\":0,\"leg\":3}", "malformed"},
            {"{\"action\":\"section\",\"index\":0.5}", "malformed"},
            {"{\"action\":\"section\",\"index\":\"0\"}", "malformed"},
            {"{\"action\":\"section\"}", "malformed"},
            {"{\"action\":\"section\",\"index\":0,\"feed\":\"1\"}", "malformed"},
            {"{\"action\":\"step\",\"throttle\":0,\"step\":29}", "step-out-of-range"},
            {"{\"action\":\"step\",\"throttle\":0,\"step\":-1}", "step-out-of-range"},
            {"{\"action\":\"step\",\"throttle\":0,\"step\":1e300}", "malformed"},
            {"{\"action\":\"step\",\"throttle\":2,\"step\":3}", "unknown-element"},
            {"{\"action\":\"step\",\"throttle\":0,\"step\":3,\"seen\":999999}", "stale"},
            {"{\"action\":\"step\",\"throttle\":0,\"step\":3,\"at\":1}", "stale"},
            {"{\"action\":\"direction\",\"throttle\":0,\"direction\":\"up\"}", "malformed"},
            {"{\"action\":\"direction\",\"throttle\":-1,\"direction\":\"forward\"}", "unknown-element"},
            // A step needs a direction first: said, not dropped.
            {"{\"action\":\"step\",\"throttle\":0,\"step\":5}", "direction-first"},
            {"{\"action\":\"section\",\"index\":0,\"throttle\":2}", "malformed"},
            {"{\"action\":\"section\",\"index\":0,\"throttle\":\"0\"}", "malformed"},
            {"{\"action\":\"section\",\"index\":0,\"throttle\":0,\"feed\":1}", "malformed"},
            {"{\"action\":\"all-off\",\"pad\":\"" + QByteArray(kMaxRemoteMessageBytes, 'x') + "\"}", "too-large"},
        };
        const OutputImage before = State().outputs;
        latched_.clear();
        for (const auto& row : rows) {
            Phone phone(SocketUrl());
            QVERIFY(phone.WaitReady());
            phone.Send(row.message);
            QVERIFY2(QTest::qWaitFor([&] { return phone.Count("refused") > 0; }, 5000), row.message.constData());
            QCOMPARE(phone.Last("refused").value("reason").toString(), QLatin1String(row.reason));
            QVERIFY(!phone.Last("refused").value("text").toString().isEmpty());
        }
        QCOMPARE(ReasonText(RefusalReason::DirectionFirst), QStringLiteral("Erst eine Richtung w\u00E4hlen"));
        Phone phone(SocketUrl());
        QVERIFY(phone.WaitReady());
        // Binary frames are no messages of this protocol.
        phone.socket.sendBinaryMessage("{\"action\":\"all-off\"}");
        QVERIFY(QTest::qWaitFor([&] { return phone.Count("refused") > 0; }, 5000));
        QCOMPARE(phone.Last("refused").value("reason").toString(), QStringLiteral("malformed"));

        QTest::qWait(150);
        QVERIFY(latched_.empty());
        QVERIFY(State().outputs == before);
        QVERIFY(!phone.closed);
        // The connection still works.
        phone.Send(Element("section", 0));
        QVERIFY(phone.WaitState([](const QJsonObject& s) {
            return s.value("sections").toArray().at(0).toObject().value("state").toInt() == 1;
        }));
    }

    // Text or binary, a flood is cut to the limit; only the first refusals
    // are answered, and a socket that keeps on is closed.
    void floodIsCutToTheLimit() {
        Open();
        for (const bool binary : {false, true}) {
            Phone phone(SocketUrl());
            QVERIFY(phone.WaitReady());
            latched_.clear();
            constexpr int kBurst = 3 * kMaxRemoteMessagesPerSecond;
            for (int i = 0; i < kBurst; ++i) {
                if (binary)
                    phone.socket.sendBinaryMessage("x");
                else
                    phone.Send(Element("section", 0));
            }
            // An action right behind the binary flood finds the limit used up.
            if (binary) phone.Send(Element("section", 0));
            QVERIFY(QTest::qWaitFor([&] { return phone.Count("refused") >= kRepliedRefusalsBurst; }, 5000));
            QTest::qWait(200);
            const int run = static_cast<int>(latched_.size());
            if (binary) {
                QCOMPARE(run, 0);
            } else {
                QVERIFY2(run >= kMaxRemoteMessagesPerSecond && run <= kMaxRemoteMessagesPerSecond + 3,
                         qPrintable(QString::number(run)));
                QCOMPARE(phone.Last("refused").value("reason").toString(), QStringLiteral("flood"));
            }
            QCOMPARE(phone.Count("refused"), kRepliedRefusalsBurst);
            QVERIFY(!phone.closed);
            // A second later the phone is heard again.
            QTest::qWait(1100);
            phone.Send("{\"action\":\"all-off\"}");
            QVERIFY(QTest::qWaitFor([&] { return static_cast<int>(latched_.size()) > run; }, 5000));
        }
        // Bad messages without end: closed, with no more than a few answers.
        Phone phone(SocketUrl());
        QVERIFY(phone.WaitReady());
        for (int i = 0; i < 2 * kRefusalsBeforeClose && !phone.closed; ++i) {
            phone.Send("kein JSON");
            if (i % 20 == 19) QTest::qWait(30);
        }
        QVERIFY(phone.WaitClosed());
        QVERIFY(phone.Count("refused") <= kRepliedRefusalsBurst + 1);
        QCOMPARE(remote_->server().clientCount(), 0);
    }

    // What the page saw travels with each action: an action that left the
    // page too long ago, or that was based on a state replaced too long ago,
    // does not run; "Alles aus" always does.
    void lateActionsAreRefused() {
        Open();
        Phone phone(SocketUrl());
        QVERIFY(phone.WaitReady());
        QVERIFY(QTest::qWaitFor([&] { return phone.Count("heartbeat") > 0; }, 2000));
        const struct {
            const char* name;
            std::function<QByteArray(const Phone&)> message;
            bool runs;
        } rows[] = {
            {"current state, just sent", [](const Phone& p) { return Stamped(Step(0, 3), p.Revision(), p.PanelNow()); },
             true},
            {"sent 1.5 s ago", [](const Phone& p) { return Stamped(Step(0, 4), p.Revision(), p.PanelNow() - 1500); },
             false},
            {"no stamp, as older pages send", [](const Phone&) { return Step(0, 5); }, true},
            {"based on a state replaced just now",
             [](const Phone& p) { return Stamped(Step(0, 6), p.Revision() - 1, p.PanelNow()); }, true},
            {"based on a state the panel never sent",
             [](const Phone& p) { return Stamped(Step(0, 7), p.Revision() + 5, p.PanelNow()); }, false},
            {"Alles aus, sent 5 s ago",
             [](const Phone& p) { return Stamped("{\"action\":\"all-off\"}", 1, p.PanelNow() - 5000); }, true},
        };
        for (const auto& row : rows) {
            // A new state each time: the one before it was replaced just now.
            const qint64 before = phone.Revision();
            phone.Send(DirectionMessage(0, "forward"));
            phone.Send(Element("section", 0));
            QVERIFY(phone.WaitState([&](const QJsonObject& s) {
                return s.value("throttles").toArray().at(0).toObject().value("direction").toString() == "forward" &&
                       s.value("revision").toInteger() > before;
            }));
            QTest::qWait(50);
            latched_.clear();
            const auto stale = [&] {
                return std::count_if(phone.messages.begin(), phone.messages.end(), [](const QJsonObject& m) {
                    return m.value("reason").toString() == QLatin1String("stale");
                });
            };
            const auto staleBefore = stale();
            phone.Send(row.message(phone));
            QVERIFY(phone.Barrier());
            QVERIFY2((stale() == staleBefore) == row.runs, row.name);
            QVERIFY2(latched_.empty() != row.runs, row.name);
            QTest::qWait(1100);  // the refusal budget refills
        }
        // An old state: replaced more than a second ago.
        const qint64 old = phone.Revision();
        phone.Send(Element("section", 0));
        QVERIFY(phone.WaitState([&](const QJsonObject& s) { return s.value("revision").toInteger() > old; }));
        QTest::qWait(1200);
        latched_.clear();
        phone.Send(Stamped(Element("section", 0), old, phone.PanelNow()));
        QVERIFY(QTest::qWaitFor([&] { return phone.Last("refused").value("reason").toString() == "stale"; }, 5000));
        QVERIFY(latched_.empty());
    }

    // Who may open a WebSocket: the code, the path and the page's own origin.
    void handshakes() {
        Open();
        const QString code = remote_->server().code().text();
        const QString own = QStringLiteral("http://127.0.0.1:%1").arg(remote_->server().port());
        const struct {
            QString path;
            QString origin;
            const char* refusal;  // nullptr: let in
        } rows[] = {
            {QStringLiteral("/%1/ws").arg(code), QString(), nullptr},
            {QStringLiteral("/%1/ws").arg(code), own, nullptr},
            {QStringLiteral("/%1/ws").arg(code), QStringLiteral("http://evil.example"), "wrong-origin"},
            {QStringLiteral("/%1/ws").arg(code), QStringLiteral("http://127.0.0.1:1"), "wrong-origin"},
            {QStringLiteral("/%1/ws").arg(code), QStringLiteral("null"), "wrong-origin"},
            {QStringLiteral("/%1/wss").arg(code), own, "wrong-path"},
            {QStringLiteral("/%1/").arg(code), own, "wrong-path"},
            {QStringLiteral("/WRONGCODE2/ws"), own, "wrong-code"},
        };
        for (const auto& row : rows) {
            Phone phone(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(remote_->server().port()).arg(row.path)),
                        row.origin);
            if (!row.refusal) {
                QVERIFY2(phone.WaitReady(), qPrintable(row.path + QLatin1Char(' ') + row.origin));
                continue;
            }
            QVERIFY2(phone.WaitClosed(), qPrintable(row.path + QLatin1Char(' ') + row.origin));
            QCOMPARE(phone.Count("state"), 0);
            QCOMPARE(phone.Last("refused").value("reason").toString(), QLatin1String(row.refusal));
        }
        // A page under a name rebound to this computer names that name in
        // both Host and Origin: compared with the addresses the panel
        // listens on, not with the request's own Host.
        const quint16 port = remote_->server().port();
        const struct {
            QString host;
            bool letIn;
        } hosts[] = {
            {QStringLiteral("127.0.0.1:%1").arg(port), true},
            {QStringLiteral("localhost:%1").arg(port), true},
            {QStringLiteral("rebound.example:%1").arg(port), false},
            {QStringLiteral("192.0.2.7:%1").arg(port), false},
        };
        for (const auto& row : hosts) {
            const QByteArray answer = RawOpening(port, QStringLiteral("/%1/ws").arg(code), row.host,
                                                 QStringLiteral("http://") + row.host);
            QVERIFY2(answer.startsWith("HTTP/1.1 101"), qPrintable(row.host));
            QVERIFY2(answer.contains("\"type\":\"state\"") == row.letIn, qPrintable(row.host));
            QVERIFY2(answer.contains("wrong-origin") != row.letIn, qPrintable(row.host));
        }
    }

    // Both sides beat; with "Regler anhalten, wenn das Telefon schweigt" the
    // throttle a silent phone moved last stops, the one a talking phone moved
    // runs on; with the option off both run on.
    void silentPhoneStopsItsThrottle() {
        for (const bool option : {true, false}) {
            Open();
            remote_->SetStopOnSilence(option);
            Phone silent(SocketUrl()), talking(SocketUrl());
            QVERIFY(silent.WaitReady() && talking.WaitReady());
            QTimer beat;
            connect(&beat, &QTimer::timeout, &talking, [&] { talking.Send("{\"action\":\"heartbeat\"}"); });
            beat.start(kRemoteHeartbeatMs);
            silent.Send(DirectionMessage(0, "forward"));
            silent.Send(Step(0, 10));
            talking.Send(DirectionMessage(1, "reverse"));
            talking.Send(Step(1, 12));
            QVERIFY(talking.WaitState([](const QJsonObject& s) {
                return s.value("throttles").toArray().at(1).toObject().value("step").toInt() == 12;
            }));
            QTest::qWait(kStopThrottleAfterSilenceMs - 500);
            QCOMPARE(State().throttles[0].step, 10);  // not before its time
            QTest::qWait(1500);
            QCOMPARE(State().throttles[0].step, option ? 0 : 10);
            QCOMPARE(State().throttles[0].chosen, option ? Direction::Stop : Direction::Forward);
            QCOMPARE(State().throttles[1].step, 12);
            QCOMPARE(Find<QSlider>(widget_names::Slider(0))->value(), State().throttles[0].step);
            // Still connected past the time an idle connection before the code gets.
            QTest::qWait(kConnectionIdleMs - kStopThrottleAfterSilenceMs + 500);
            QVERIFY(!talking.closed && !silent.closed);
            QVERIFY(talking.Count("heartbeat") >= 8);
            QCOMPARE(Find<QCheckBox>(QStringLiteral("FernbedienungReglerAnhalten"))->isChecked(), option);
            Close();
        }
    }

    // A page that connects again under its name is the phone it was: the
    // throttle it drives runs on; under another name it is another phone,
    // and the throttle of the one gone silent stops.
    void reconnectedPageIsTheSamePhone() {
        Open();
        remote_->SetStopOnSilence(true);  // kept per user: a test before may have switched it off
        const auto named = [&](const char* name) { return QUrl(SocketUrl().toString() + QLatin1String(name)); };
        auto first = std::make_unique<Phone>(named("?phone=seite-1234abcd"));
        QVERIFY(first->WaitReady());
        first->Send(DirectionMessage(0, "forward"));
        first->Send(Step(0, 10));
        QVERIFY(first->WaitState([](const QJsonObject& s) {
            return s.value("throttles").toArray().at(0).toObject().value("step").toInt() == 10;
        }));
        for (const char* name : {"?phone=seite-1234abcd", "?phone=seite-5678efgh"}) {
            first->socket.abort();
            first = std::make_unique<Phone>(named(name));
            QVERIFY(first->WaitReady());
            QTimer beat;
            connect(&beat, &QTimer::timeout, first.get(), [&] { first->Send("{\"action\":\"heartbeat\"}"); });
            beat.start(kRemoteHeartbeatMs);
            if (QLatin1String(name) == QLatin1String("?phone=seite-1234abcd")) {
                QTest::qWait(kStopThrottleAfterSilenceMs + 1000);
                QCOMPARE(State().throttles[0].step, 10);
            } else {
                QVERIFY(QTest::qWaitFor([&] { return State().throttles[0].step == 0; }, 2 * kStopThrottleAfterSilenceMs));
            }
        }
    }

    // When the panel itself stands still, no phone could be heard: a phone
    // that beats is not taken for silent once the panel runs again.
    void panelStallIsNoPhoneSilence() {
        Open();
        Phone phone(SocketUrl());
        QVERIFY(phone.WaitReady());
        QTimer beat;
        connect(&beat, &QTimer::timeout, &phone, [&] { phone.Send("{\"action\":\"heartbeat\"}"); });
        beat.start(kRemoteHeartbeatMs);
        phone.Send(DirectionMessage(0, "forward"));
        phone.Send(Step(0, 10));
        QVERIFY(phone.WaitState([](const QJsonObject& s) {
            return s.value("throttles").toArray().at(0).toObject().value("step").toInt() == 10;
        }));
        QThread::msleep(kStopThrottleAfterSilenceMs + 500);  // the panel's thread stands still
        QTest::qWait(2 * kRemoteHeartbeatMs);
        QCOMPARE(State().throttles[0].step, 10);
    }

    // The stored code is for its user's eyes only: a file stored readable by
    // others before is made private at the next start, and stays so when
    // other settings are written.
    void storedCodeIsPrivate() {
        Open();  // a code is stored
        Close();
        const QString file = config_.filePath(QStringLiteral("stellpult/stellpult.conf"));
        const auto privately = [&] {
            return (QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser)) ==
                   (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        };
        QVERIFY(privately());
        QFile::setPermissions(
            file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        Open();
        QVERIFY(privately());
        OpenUserSettings()->setValue(QStringLiteral("Test/anderes"), 1);
        QVERIFY(privately());
    }

    void tooManyPhonesAreTurnedAway() {
        Open();
        std::vector<std::unique_ptr<Phone>> phones;
        for (int i = 0; i < kMaxRemoteClients; ++i) {
            phones.push_back(std::make_unique<Phone>(SocketUrl()));
            QVERIFY(phones.back()->WaitReady());
        }
        Phone extra(SocketUrl());
        QVERIFY(extra.WaitClosed());
        QCOMPARE(extra.Count("state"), 0);
        QCOMPARE(extra.Last("refused").value("reason").toString(), QStringLiteral("too-many-connections"));
        QCOMPARE(extra.closeCode, static_cast<int>(QWebSocketProtocol::CloseCodePolicyViolated));
        QCOMPARE(remote_->server().clientCount(), kMaxRemoteClients);
        // The others still work, and so does the window.
        phones.front()->Send(Element("section", 0));
        QVERIFY(phones.back()->WaitState([](const QJsonObject& s) {
            return s.value("sections").toArray().at(0).toObject().value("state").toInt() == 1;
        }));
    }

    // Without the current code: neither the page nor state nor action.
    void codeIsRequired() {
        Open();
        const QString code = remote_->server().code().text();
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        const auto get = [&](const QString& path) {
            std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
                QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(remote_->server().port()).arg(path)))));
            if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000)) return std::make_pair(0, QByteArray());
            return std::make_pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
        };
        const auto [status, page] = get(QLatin1Char('/') + code + QLatin1Char('/'));
        QCOMPARE(status, 200);
        QVERIFY(page.contains("Alles aus"));
        QCOMPARE(get(QLatin1Char('/') + code + QStringLiteral("/stellpult.js")).first, 200);
        for (const QString& path : {QStringLiteral("/"), QStringLiteral("/index.html"), QStringLiteral("/WRONGCODE2/"),
                                    QLatin1Char('/') + code.left(code.size() - 1) + QLatin1Char('/'),
                                    QLatin1Char('/') + code + QStringLiteral("X/"), QStringLiteral("/stellpult.js"),
                                    QLatin1Char('/') + code.toLower() + QLatin1Char('/')}) {
            const auto [refusedStatus, body] = get(path);
            QVERIFY2(refusedStatus == 403, qPrintable(path));
            QVERIFY2(!body.contains("Alles aus"), qPrintable(path));
        }
        for (const QString& wrong : {QStringLiteral("WRONGCODE2"), code.left(code.size() - 1), QString()}) {
            Phone phone(SocketUrl(wrong));
            QVERIFY(phone.WaitClosed());
            QCOMPARE(phone.Count("plan") + phone.Count("state"), 0);
            QCOMPARE(phone.Last("refused").value("reason").toString(), QStringLiteral("wrong-code"));
            QCOMPARE(phone.closeCode, static_cast<int>(QWebSocketProtocol::CloseCodePolicyViolated));
        }
        QCOMPARE(remote_->server().clientCount(), 0);

        // A new code sends every phone away, and the old one opens nothing.
        Phone phone(SocketUrl());
        QVERIFY(phone.WaitReady());
        remote_->NewCode();
        QVERIFY(phone.WaitClosed());
        QCOMPARE(phone.closeCode, static_cast<int>(QWebSocketProtocol::CloseCodePolicyViolated));
        QVERIFY(remote_->server().code().text() != code);
        QCOMPARE(get(QLatin1Char('/') + code + QLatin1Char('/')).first, 403);
        Phone again(SocketUrl(code));
        QVERIFY(again.WaitClosed());
        Phone scanned(SocketUrl());
        QVERIFY(scanned.WaitReady());
    }

    // While a message box waits for the user at the window, the panel is in
    // the middle of an operation: a phone's action is refused, not run inside
    // it; only "Alles aus" acts at once, as a stop must.
    void busyWhileAMessageIsOpen() {
        Open();
        Phone phone(SocketUrl());
        QVERIFY(phone.WaitReady());
        QString reason;
        bool boxWasOpen = false;
        bool stoppedWhileOpen = false;
        QTimer::singleShot(100, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            boxWasOpen = box != nullptr;
            phone.Send("{\"action\":\"reset-turnouts\"}");
            (void)QTest::qWaitFor([&] { return phone.Count("refused") > 0; }, 5000);
            reason = phone.Last("refused").value("reason").toString();
            const std::size_t latches = latched_.size();
            phone.Send("{\"action\":\"all-off\"}");
            stoppedWhileOpen = QTest::qWaitFor([&] { return latched_.size() > latches; }, 5000) &&
                               QApplication::activeModalWidget() == box && phone.Count("refused") == 1 &&
                               latched_.back().find('1') == std::string::npos;
            if (box) box->accept();
        });
        session_->Run([](Panel& p) { p.ChooseLayoutFile("fehlt.txt"); });
        QVERIFY(boxWasOpen);
        QCOMPARE(reason, QStringLiteral("busy"));
        QVERIFY(stoppedWhileOpen);
        // Afterwards the phone is heard again.
        session_->Run([](Panel& p) { p.ChooseLayoutFile("anlage.txt"); });
        // The failed load's empty plan, then the new load's.
        QVERIFY(QTest::qWaitFor([&] { return phone.Count("plan") == 3; }));
        QCOMPARE(phone.Last("plan").value("sections").toArray().size(), 1);
        phone.Send(Element("section", 0));
        QVERIFY(phone.WaitState([](const QJsonObject& s) {
            return s.value("sections").toArray().at(0).toObject().value("state").toInt() == 1;
        }));
    }

    // A dropped phone changes nothing at once; the window and other phones go
    // on. With the option off its trains keep running, as with a dropped
    // handheld; with it on, its throttle stops once it has been silent long enough.
    void droppedPhoneLeavesTheLayout() {
        for (const bool option : {false, true}) {
            Open();
            remote_->SetStopOnSilence(option);
            auto dropping = std::make_unique<Phone>(SocketUrl());
            Phone other(SocketUrl());
            QVERIFY(dropping->WaitReady() && other.WaitReady());
            dropping->Send(DirectionMessage(0, "forward"));
            dropping->Send(Step(0, 10));
            dropping->Send(Element("section", 0));
            QVERIFY(dropping->Barrier());
            const OutputImage running = State().outputs;
            latched_.clear();
            dropping->socket.abort();
            dropping.reset();
            QVERIFY(QTest::qWaitFor([this] { return remote_->server().clientCount() == 1; }, 5000));
            QTest::qWait(150);
            QVERIFY(latched_.empty());
            QVERIFY(State().outputs == running);
            QTest::qWait(kStopThrottleAfterSilenceMs + 500);
            QCOMPARE(State().throttles[0].step, option ? 0 : 10);
            QCOMPARE(State().throttles[0].chosen, option ? Direction::Stop : Direction::Forward);
            QCOMPARE(State().Section(0).feed, SectionFeed::Throttle0);  // only the throttle stops
            other.Send("{\"action\":\"all-off\"}");
            QVERIFY(other.WaitState([](const QJsonObject& s) {
                return s.value("sections").toArray().at(0).toObject().value("state").toInt() == 0;
            }));
            QCOMPARE(latched_.back(), std::string(32, '0'));
            Close();
        }
    }

    // The box on the "Config" page: the address with its code, the phones, the switch.
    void configBoxShowsAddressAndPhones() {
        Open();
        auto* box = Find<QGroupBox>(QStringLiteral("Fernbedienung"));
        QVERIFY(box->isChecked());
        QVERIFY(Find<QWidget>(widget_names::ConfigPage())->isAncestorOf(box));
        const QString address = Find<QLabel>(QStringLiteral("FernbedienungAdresse"))->text();
        QCOMPARE(address, remote_->address());
        QVERIFY(address.endsWith(QLatin1Char('/') + remote_->server().code().text() + QLatin1Char('/')));
        QCOMPARE(Find<QrCodeView>(QStringLiteral("FernbedienungQr"))->text(), address);
        auto* count = Find<QLabel>(QStringLiteral("FernbedienungVerbunden"));
        QCOMPARE(count->text(), QStringLiteral("Verbunden: 0"));
        {
            Phone phone(SocketUrl());
            QVERIFY(phone.WaitReady());
            QCOMPARE(count->text(), QStringLiteral("Verbunden: 1"));
            QTest::mouseClick(Find<QPushButton>(QStringLiteral("FernbedienungNeuerCode")), Qt::LeftButton);
            QVERIFY(phone.WaitClosed());
            QCOMPARE(count->text(), QStringLiteral("Verbunden: 0"));
            QVERIFY(Find<QLabel>(QStringLiteral("FernbedienungAdresse"))->text() != address);
        }
        box->setChecked(false);  // as a click on its title does
        QVERIFY(!remote_->server().listening());
        QVERIFY(!remote_->settings().on);
        QCOMPARE(Find<QLabel>(QStringLiteral("FernbedienungAdresse"))->text(), QStringLiteral("Aus: kein Port offen"));
        QVERIFY(Find<QrCodeView>(QStringLiteral("FernbedienungQr"))->isHidden());
    }

    // No port is open while the remote control is off.
    void offMeansNoPort() {
        Open();
        const quint16 port = remote_->server().port();
        QVERIFY(port != 0);
        remote_->SetOn(false);
        QVERIFY(!remote_->server().listening());
        QVERIFY(remote_->address().isEmpty());
        QTcpSocket probe;
        probe.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        QVERIFY(!probe.waitForConnected(2000));
        QCOMPARE(probe.error(), QAbstractSocket::ConnectionRefusedError);
        // Off is the stored choice: a new start does not listen.
        Close();
        Open();
        remote_->server().Stop();
        remote_->StartAsStored();
        QVERIFY(!remote_->server().listening());
        QTcpServer free;
        QVERIFY(free.listen(QHostAddress(QHostAddress::LocalHost)));
        const quint16 freePort = free.serverPort();
        free.close();
        remote_->SetPort(freePort);
        remote_->SetOn(true);
        QCOMPARE(remote_->server().port(), freePort);
        QVERIFY(remote_->server().listening());
        Close();
        Open();
        remote_->server().Stop();
        remote_->StartAsStored();
        QCOMPARE(remote_->server().port(), freePort);
        remote_->SetOn(false);
    }

    // The routes with a button, by their index among the route lines; a
    // press as in the window, "läuft" and then "gestellt" in the state.
    void routesFromAPhone() {
        Open(std::string(kLayout) + "fahrstrasse x 2 8 w3=1 'kaputt\nfahrstrasse g 2 8 w1=2 w2=2 'Einfahrt\n");
        Phone phone(SocketUrl());
        QVERIFY(phone.WaitReady());
        const QJsonArray routes = phone.First("plan").value("routes").toArray();
        QCOMPARE(routes.size(), 1);
        const QJsonObject route = routes.at(0).toObject();
        QCOMPARE(route.value("index").toInt(), 1);
        QCOMPARE(route.value("key").toString(), QStringLiteral("g"));
        QCOMPARE(route.value("name").toString(), QStringLiteral("Einfahrt"));
        QCOMPARE(route.value("button").toArray(), (QJsonArray{720, 2880, 1095, 375}));
        const auto routeState = [](const QJsonObject& s) { return s.value("routes").toArray().at(0).toObject(); };
        QCOMPARE(routeState(phone.Last("state")).value("set").toBool(), false);

        for (const char* refused : {"{\"action\":\"route\",\"index\":0}", "{\"action\":\"route\",\"index\":2}"}) {
            const int before = phone.Count("refused");
            phone.Send(refused);
            QVERIFY(QTest::qWaitFor([&] { return phone.Count("refused") > before; }, 5000));
            QCOMPARE(phone.Last("refused").value("reason").toString(), QStringLiteral("unknown-element"));
        }
        phone.Send(Element("route", 1));
        QVERIFY(phone.WaitState([&](const QJsonObject& s) { return routeState(s).value("running").toBool(); }));
        QCOMPARE(latched_.back().substr(0, 2), std::string("10"));
        QCOMPARE(latched_.back().substr(8, 2), std::string("10"));
        QVERIFY(phone.WaitState([&](const QJsonObject& s) { return routeState(s).value("set").toBool(); }));
        QCOMPARE(State().RouteShown(1), RouteStatus::Set);
    }
};

QTEST_MAIN(RemoteProtocolTest)
#include "remote_protocol_test.moc"
