// The throttle apps' options on the command line: "--withrottle[=PORT]"
// switches the server on for one run, "--withrottle-zulassen=ID" (repeatable)
// allows a device for that run, as a service needs without a screen.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace stellpult {

struct WiThrottleOptions {
    std::optional<quint16> port;  // the server on for this run at this port
    QStringList allowed;          // device ids allowed for this run
    QString problem;              // one line when an option is wrong; empty when fine
};

WiThrottleOptions ReadWiThrottleOptions(const QStringList& arguments);

}  // namespace stellpult
