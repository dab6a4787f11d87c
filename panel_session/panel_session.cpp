#include "panel_session.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "gui_thread.h"

namespace stellpult {
namespace {

constexpr std::chrono::milliseconds kPortWatchInterval{250};

}  // namespace

PanelSession::PanelSession(LineLibrary& lines, std::filesystem::path workingDirectory, QObject* parent)
    : QObject(parent),
      lines_(lines),
      panel_(lines, *this, std::move(workingDirectory)),
      pulseTimer_(this),
      pulseEnd_(this),
      portWatch_(this) {
    pulseTimer_.setObjectName(PulseTimerName());
    connect(&pulseTimer_, &QTimer::timeout, this, [this] { Run([](Panel& p) { p.PulseTick(); }); });
    pulseTimer_.start(kPulseTickMilliseconds);
    panel_.TimePulsesByClock([] { return SendClock::now(); });
    pulseEnd_.setSingleShot(true);
    pulseEnd_.setTimerType(Qt::PreciseTimer);
    connect(&pulseEnd_, &QTimer::timeout, this, [this] { Run([](Panel& p) { p.PulseTick(); }); });
    connect(&portWatch_, &QTimer::timeout, this, [this] {
        if (panel_.PortWatchDue()) Run([](Panel& p) { p.WatchPort(); });
    });
    portWatch_.start(kPortWatchInterval);
}

PanelSession::~PanelSession() = default;

void PanelSession::Start() {
    Run([](Panel& p) { p.LoadPanel(); });
}

void PanelSession::Run(const std::function<void(Panel&)>& operation) {
    ++depth_;
    operation(panel_);
    TimeNextPulseEnd();
    emit StateChanged();
    if (--depth_ == 0) emit Synced();
}

bool PanelSession::RunRemote(const std::function<void(Panel&)>& operation, PhoneAction kind) {
    if (busy() && kind != PhoneAction::Stop) return false;
    const bool outer = std::exchange(fromPhone_, true);
    Run(operation);
    fromPhone_ = outer;
    return true;
}

void PanelSession::TimeNextPulseEnd() {
    const std::optional<SendClock::time_point> due = panel_.NextPulseDue();
    if (!due) return pulseEnd_.stop();
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - SendClock::now());
    pulseEnd_.start(std::max(wait, std::chrono::milliseconds::zero()));
}

LatchReporter PanelSession::DeliverLatches() {
    return [this](const LatchReport& report) {
        QueueOnObject(this, [this, report] { Run([&report](Panel& p) { p.ShowLatched(report); }); });
    };
}

void PanelSession::DiscardPlan() {
    if (view_) view_->DiscardPlan();
}

void PanelSession::DrawPlan() {
    if (view_) view_->DrawPlan();
}

void PanelSession::ShowPage(Page page) {
    if (view_) view_->ShowPage(page);
}

// The focus stays where the user at the window put it.
void PanelSession::FocusSlider(int throttle) {
    if (view_ && !fromPhone_) view_->FocusSlider(throttle);
}

// Nobody would answer a message while the program ends.
void PanelSession::ShowMessage(const Message& message) {
    if (view_ && !quitting_) view_->ShowMessage(message);
}

void PanelSession::ProcessEvents() {
    if (view_) view_->ProcessEvents();
}

}  // namespace stellpult
