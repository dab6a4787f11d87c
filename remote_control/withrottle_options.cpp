#include "withrottle_options.h"

#include "withrottle_limits.h"

namespace stellpult {

WiThrottleOptions ReadWiThrottleOptions(const QStringList& arguments) {
    static const QString kSwitch = QStringLiteral("--withrottle");
    static const QString kAllow = QStringLiteral("--withrottle-zulassen=");
    WiThrottleOptions options;
    for (const QString& argument : arguments) {
        if (argument == kSwitch) {
            options.port = kDefaultWiThrottlePort;
        } else if (argument.startsWith(kSwitch + QLatin1Char('='))) {
            bool ok = false;
            const uint port = argument.mid(kSwitch.size() + 1).toUInt(&ok);
            if (!ok || port < 1 || port > 65535) {
                options.problem = QStringLiteral("stellpult: --withrottle=PORT erwartet einen Port von 1 bis 65535");
                return options;
            }
            options.port = static_cast<quint16>(port);
        } else if (argument == kAllow.chopped(1)) {
            options.problem = QStringLiteral("stellpult: --withrottle-zulassen=ID erwartet die Kennung eines Telefons");
            return options;
        } else if (argument.startsWith(kAllow)) {
            const QString id = argument.mid(kAllow.size()).trimmed();
            if (id.isEmpty()) {
                options.problem =
                    QStringLiteral("stellpult: --withrottle-zulassen=ID erwartet die Kennung eines Telefons");
                return options;
            }
            options.allowed.append(id);
        }
    }
    return options;
}

}  // namespace stellpult
