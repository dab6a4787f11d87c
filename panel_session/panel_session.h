// The running panel, shared by its faces (the window, the phones, and the
// plan editor, which reloads it after a save): the Panel, where its sends go and how their latch reports
// come back, the one input path, and when the faces bring themselves up to
// date. Every face takes the session, never another face.
#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "panel.h"
#include "worker_sink.h"

namespace stellpult {

// The pulse timer's object name: the form's name of it.
inline QString PulseTimerName() { return QStringLiteral("Timer1"); }

// How an action from a phone meets an operation that is still under way.
enum class PhoneAction {
    Ordinary,  // refused as busy
    Stop,      // runs anyway: a stop must act even while a message box is open
};

class PanelSession : public QObject, private PanelHost {
    Q_OBJECT
public:
    PanelSession(LineLibrary& lines, std::filesystem::path workingDirectory, QObject* parent = nullptr);
    ~PanelSession() override;

    // What only a window can do (messages, event processing, the plan's
    // drawing, pages and focus). Without one, nothing is shown and a
    // message returns at once. `view` must outlive the session or be
    // replaced (nullptr) before it goes.
    void SetView(PanelHost* view) { view_ = view; }

    const Panel& panel() const { return panel_; }
    const PanelState& state() const { return panel_.state(); }
    LineLibrary& lines() const { return lines_; }

    // The first load.
    void Start();

    // The one path from an input to the panel. Re-entry rules:
    // - Operations nest: a message box or event processing inside an
    //   operation runs the event loop, and with it the pulse timer, latch
    //   reports and further input, each through here again.
    // - StateChanged follows every operation, nested ones too, so that the
    //   window shows a pulse ending while a message box is open.
    // - Synced follows only the outermost one: a listener never sees a
    //   half-done operation.
    void Run(const std::function<void(Panel&)>& operation);
    // The same for a phone. An ordinary action is refused (false, nothing
    // runs) while another operation is under way, such as a load's message
    // box; a stop runs regardless. A phone's action never moves the window's
    // keyboard focus.
    bool RunRemote(const std::function<void(Panel&)>& operation, PhoneAction kind = PhoneAction::Ordinary);
    bool busy() const { return depth_ != 0; }

    // Sends go to `sink` from now on (before Start); its reports must come
    // from LatchReporter().
    void UseSink(OutputSink& sink) { panel_.UseSink(sink); }
    // For a WorkerSink serving this session: each report hops to the
    // session's thread and runs through Run. The session must outlive the sink.
    LatchReporter DeliverLatches();
    // An image waits behind the send that is running.
    bool SendWaiting() const { return panel_.SendWaiting(); }
    // Where the ports' chain lengths are remembered (by default for the
    // session's life only; the program keeps them in the user's settings).
    void UseChainLengths(ChainLengths& lengths) { panel_.UseChainLengths(lengths); }

    // The program is ending: no message is shown from now on.
    void BeginQuit() {
        quitting_ = true;
        portWatch_.stop();
    }

signals:
    void StateChanged();
    void Synced();

private:
    // PanelHost: the panel's requests, passed on to the view under the rules above.
    void DiscardPlan() override;
    void DrawPlan() override;
    void ShowPage(Page page) override;
    void FocusSlider(int throttle) override;
    void ShowMessage(const Message& message) override;
    void ProcessEvents() override;
    // After every operation: the next pulse end is timed to the millisecond.
    void TimeNextPulseEnd();

    LineLibrary& lines_;
    Panel panel_;
    PanelHost* view_ = nullptr;
    QTimer pulseTimer_;  // every 100 ms, pulses that are due end
    QTimer pulseEnd_;    // at the moment the next pulse is due to end
    // Looks for the port's device a few times a second: a lost one opens
    // again well within a second of its return, an open one whose device
    // went away is lost before a send fails on it.
    QTimer portWatch_;
    int depth_ = 0;  // operations under way, the outermost included
    bool fromPhone_ = false;
    bool quitting_ = false;
};

}  // namespace stellpult
