#include "headless_program.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "console_host.h"
#include "event_log.h"
#include "file_io.h"
#include "panel_assembly.h"
#include "program_start.h"
#include "qr_modules.h"
#include "quit_signals.h"
#include "remote_control.h"
#include "remote_limits.h"
#include "withrottle_wiring.h"
#include "settings_file.h"
#include "system_reason.h"
#include "working_folder.h"

namespace stellpult {
namespace {

namespace fs = std::filesystem;

constexpr int kReloadRetryMs = 100;

// SIGHUP: paramet.txt and the layout file it names read again, as a choice of
// a file in the window's list does (the old length cleared first, turnouts
// pulsed, throttles at 0). A load under way is let finish first.
void Reload(PanelSession& session, EventLog& log) {
    if (session.busy()) {
        QTimer::singleShot(kReloadRetryMs, &session, [&session, &log] { Reload(session, log); });
        return;
    }
    const fs::path folder = session.panel().workingDirectory();
    const std::optional<std::string> bytes = ReadWholeFile(folder / "paramet.txt");
    const std::string stored = bytes ? ParseSettings(*bytes).layoutName : std::string();
    log.WriteEvery(QStringLiteral("SIGHUP: paramet.txt und Konfigurationsdatei neu laden"));
    session.Run([&stored](Panel& p) { p.LoadAfresh(stored.empty() ? p.state().layoutFile : stored); });
}

// For the person who starts it at a terminal: every address the phone finds
// the page under (a phone may be on another of the computer's networks), its
// code, and the first address to scan. Never into a log: the code is the key.
void ShowAddressOnTerminal(RemoteControl& remote) {
    if (!::isatty(STDOUT_FILENO)) return;
    const QStringList addresses = remote.addresses();
    if (addresses.isEmpty()) return;
    std::printf("\nFernbedienung: %s\n", addresses.front().toUtf8().constData());
    for (qsizetype i = 1; i < addresses.size(); ++i) std::printf("               %s\n", addresses[i].toUtf8().constData());
    const QrModules code = EncodeQr(addresses.front().toUtf8());
    std::printf("Zugangscode:   %s\n\n%s\n", remote.server().code().text().toUtf8().constData(),
                QrForTerminal(code).c_str());
    std::fflush(stdout);
}

// A folder the panel cannot write in cannot keep "Speichern".
std::string Unwritable(const fs::path& folder) {
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return {};
    return SystemReason(errno);
}

}  // namespace

int RunHeadlessProgram(int& argc, char** argv, const ProgramOptions& options) {
    // Until the session is there, a hang-up is neither a quit nor a reload.
    ReloadOnHangUp({});
    QCoreApplication app(argc, argv);
    if (options.editFile) {
#ifdef STELLPULT_WITHOUT_WINDOW
        SayLine(QStringLiteral("stellpult: --bearbeiten braucht ein Fenster: stellpult --bearbeiten DATEI"));
#else
        SayLine(QStringLiteral("stellpult: --bearbeiten braucht ein Fenster, nicht --ohne-fenster"));
#endif
        return 2;
    }
    bool quitting = false;
    std::function<void()> quit = [&quitting] { quitting = true; };
    OnQuitSignal(&app, [&quit] { quit(); });
    if (QuitSignalArrived()) return 0;

    SingleInstance instance;
    if (!instance.held()) {
        SayLine(QStringLiteral("stellpult: ") + SecondCopyText(instance));
        return 1;
    }
    SayUnprotected(instance);
    const fs::path folder = DecideWorkingFolder(options.folder, {});
    if (const std::string why = Unwritable(folder); !why.empty()) {
        SayLine(QStringLiteral("stellpult: %1: nicht beschreibbar (%2)")
                    .arg(QString::fromStdString(folder.string()), QString::fromStdString(why)));
        return 1;
    }

    const RunLineSettings line = LineSettingsForThisRun();
    EventLog log;
    PanelAssembly panel(line.settings, folder, ChainLengthMemory::User);
    PanelSession& session = panel.session();
    ConsoleFace& console = panel.AddFace<ConsoleFace>(log);
    panel.SendOnOwnThread();
    RemoteControl& remote = panel.AddFace<RemoteControl>();
    QObject::connect(&remote.server(), &RemoteServer::PhoneConnected, &console, &ConsoleFace::PhoneConnected);
    QObject::connect(&remote.server(), &RemoteServer::PhoneRefused, &console, &ConsoleFace::PhoneRefused);
    // Nobody at a screen answers a throttle app's request to drive: it is
    // said once per device, with the option that allows it.
    WiThrottleControl& withrottle = AddWiThrottle(panel, options);
    QObject::connect(&withrottle.server(), &WiThrottleServer::DeviceAsks, &console,
                     [](const QString& id, const QString& name) {
                         SayLine(QStringLiteral("stellpult: Telefon \u201E%1\u201C m\u00F6chte fahren; zulassen mit "
                                                "--withrottle-zulassen=%2")
                                     .arg(name, id));
                     });

    // The same quit as the window's close: pulses end, the layout keeps the
    // last latched outputs, the port closes; within one send.
    quit = [&session] {
        session.BeginQuit();
        session.Run([](Panel& p) { p.WindowClosing(); });
        QCoreApplication::exit(0);
    };
    ReloadOnHangUp([&session, &log] { Reload(session, log); });
    // Nobody chooses the port again: one that does not open is watched for.
    session.Run([](Panel& p) { p.WatchFailedPorts(); });

    if (!QuitSignalArrived()) panel.Start();
    if (QuitSignalArrived()) {
        quit();
        return 0;
    }
    remote.SwitchOnForThisRun(options.remotePort.value_or(kDefaultRemotePort));
    ShowAddressOnTerminal(remote);
    StartWiThrottle(withrottle, options);
    const int status = app.exec();
    return QuitSignalArrived() ? 0 : status;
}

}  // namespace stellpult
