#include "console_host.h"

#include <QCoreApplication>

#include "event_log.h"
#include "file_io.h"
#include "layout_check.h"
#include "panel.h"
#include "panel_session.h"
#include "qt_text.h"

namespace stellpult {
namespace {


QString PortName(const PanelState& state) {
    return state.portIndex >= 0 && state.portIndex < 2 ? QString::fromLatin1(kPortEntries[state.portIndex])
                                                       : QStringLiteral("Port");
}

}  // namespace

int LayoutWarningCount(const std::string& path) {
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return 0;
    int count = 0;
    for (const Finding& finding : EveryFinding(CheckLayout(*bytes))) count += finding.severity == Severity::Warning;
    return count;
}

ConsoleFace::ConsoleFace(PanelSession& session, EventLog& log) : session_(session), log_(log) {
    session_.SetView(this);
    connect(&session_, &PanelSession::StateChanged, this, &ConsoleFace::FollowPort);
}

ConsoleFace::~ConsoleFace() { session_.SetView(nullptr); }

void ConsoleFace::PhoneConnected(const QString& peer) {
    log_.Write(QStringLiteral("Telefon verbunden (%1)").arg(peer));
}

void ConsoleFace::PhoneRefused(const QString& peer, const QString& reason) {
    log_.Write(QStringLiteral("Telefon abgewiesen (%1): %2").arg(peer, reason));
}

void ConsoleFace::DrawPlan() {
    const PanelState& state = session_.state();
    const int warnings = LayoutWarningCount((session_.panel().workingDirectory() / state.layoutFile).string());
    log_.WriteEvery(QStringLiteral("%1 geladen, %2").arg(FromUtf8(state.layoutFile),
                                                     warnings == 1 ? QStringLiteral("1 Warnung")
                                                                   : QStringLiteral("%1 Warnungen").arg(warnings)));
}

void ConsoleFace::ShowMessage(const Message& message) { log_.WriteEvery(FromUtf8(message.text)); }

void ConsoleFace::ProcessEvents() { QCoreApplication::processEvents(); }

// Only a change is an event: the port watch looks a few times a second.
void ConsoleFace::FollowPort() {
    const PanelState& state = session_.state();
    if (state.port == port_ && state.portReason == portReason_) return;
    port_ = state.port;
    portReason_ = state.portReason;
    const QString name = PortName(state);
    switch (state.port) {
        case PortStatus::Open:
            log_.Write(wasOpen_ ? QStringLiteral("%1 wieder da").arg(name) : QStringLiteral("%1 ge\u00F6ffnet").arg(name));
            wasOpen_ = true;
            break;
        case PortStatus::Lost:  // also a port watched for that never opened
            log_.Write((wasOpen_ ? QStringLiteral("%1 verloren: %2") : QStringLiteral("%1 nicht ge\u00F6ffnet: %2"))
                           .arg(name, FromUtf8(state.portReason)));
            break;
        case PortStatus::Closed:
            log_.Write(QStringLiteral("%1 nicht ge\u00F6ffnet: %2").arg(name, FromUtf8(state.portReason)));
            break;
        case PortStatus::NotTried:
            break;
    }
}

}  // namespace stellpult
