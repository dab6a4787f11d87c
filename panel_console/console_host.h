// The panel's face without a window: every message a window would show in a
// box becomes one line of the log and the load goes on as after "OK"; the
// events a person by the layout wants to read later (a layout loaded, the
// port opened, lost and back, a phone connected or sent away) become a line
// each. The phones are the face for everything else.
#pragma once

#include <QObject>
#include <string>

#include "panel_host.h"
#include "panel_state.h"

namespace stellpult {

class EventLog;
class PanelSession;

class ConsoleFace : public QObject, private PanelHost {
    Q_OBJECT
public:
    ConsoleFace(PanelSession& session, EventLog& log);
    ~ConsoleFace() override;

    // The phones' comings and goings, never their code.
    void PhoneConnected(const QString& peer);
    void PhoneRefused(const QString& peer, const QString& reason);

private:
    // PanelHost: nothing to draw; a message is a line and returns at once.
    void DiscardPlan() override {}
    void DrawPlan() override;
    void ShowPage(Page) override {}
    void FocusSlider(int) override {}
    void ShowMessage(const Message& message) override;
    void ProcessEvents() override;

    void FollowPort();

    PanelSession& session_;
    EventLog& log_;
    PortStatus port_ = PortStatus::NotTried;
    std::string portReason_;
    bool wasOpen_ = false;  // the port was open before: its return is "wieder da"
};

// How many warnings the checker has about the layout file `path`.
int LayoutWarningCount(const std::string& path);

}  // namespace stellpult
