// stellpult: the control panel of an analog model railway.
//   stellpult [OPTION]... [ORDNER]   (command_line.h lists the options)
//   stellpult --bearbeiten DATEI
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "command_line.h"
#include "delay_unit_setting.h"
#include "editor_opening.h"
#include "first_start.h"
#include "gui_thread.h"
#include "main_window.h"
#include "panel_session.h"
#include "platform_opening.h"
#include "port_devices.h"
#include "port_devices_button.h"
#include "port_line_library.h"
#include "qt_translation.h"
#include "quit_signals.h"
#include "remote_box.h"
#include "remote_control.h"
#include "simulated_layout_view.h"
#include "user_settings.h"
#include "single_instance.h"
#include "wiring_tools.h"
#include "working_folder.h"
#include "withrottle_wiring.h"

namespace {

namespace fs = std::filesystem;

// The environment is read here once; the line library is handed what it says.
stellpult::LineSettings LineSettingsFromEnvironment() {
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    return {variable(stellpult::kPortVariables[0]), variable(stellpult::kPortVariables[1]),
            stellpult::EffectiveDelayUnit(variable(stellpult::kDelayVariable), stellpult::ReadStoredDelayUnit())};
}

std::string DelayEnvironment() {
    const char* value = std::getenv(stellpult::kDelayVariable);
    return value ? value : "";
}

// The folder to work in (working_folder.h has the rule); a first start asks.
fs::path DecideWorkingFolder(const std::optional<fs::path>& argument) {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    const fs::path home(QFile::encodeName(QDir::homePath()).toStdString());
    const stellpult::WorkingFolder chosen =
        stellpult::ChooseWorkingFolder({argument, current, home, stellpult::RememberedFolder()});
    fs::path folder = chosen.path;
    if (chosen.source == stellpult::FolderSource::NoneYet) {
        const std::optional<fs::path> offered = stellpult::OfferWorkingFolder(home);
        if (!offered) return folder;  // declined: here, as always, and asked again next time
        folder = *offered;
    }
    stellpult::RememberFolder(folder);
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    // The command line before the display: --help and --version need none.
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const stellpult::CommandLine line = stellpult::ReadCommandLine(arguments);
    switch (line.action) {
        case stellpult::CommandLineAction::ShowHelp:
            std::fputs(stellpult::UsageText().c_str(), stdout);
            return 0;
        case stellpult::CommandLineAction::ShowVersion:
            std::fputs(stellpult::VersionText().c_str(), stdout);
            return 0;
        case stellpult::CommandLineAction::Wrong:
            std::fprintf(stderr, "%s\n%s", line.problem.c_str(), stellpult::UsageText().c_str());
            return 2;
        case stellpult::CommandLineAction::Run:
            break;
    }
    // From here on a quit signal ends the program with exit code 0.
    stellpult::CatchQuitSignals();
    stellpult::PlatformOpening opening;  // no display: one line and exit code 1
    QApplication app(argc, argv);
    opening.Opened();
    stellpult::LoadQtTranslation(app);
    QPointer<stellpult::MainWindow> panelWindow;
    // Every event loop ends, modal ones included; the panel first ends its
    // pulses and closes the port.
    stellpult::OnQuitSignal(&app, [&panelWindow] {
        if (panelWindow) panelWindow->Quit();
        stellpult::SaveEditorRecoveries();
        QCoreApplication::exit(0);
    });
    if (stellpult::QuitSignalArrived()) return 0;

    // --fernbedienung[=PORT]: the remote control on for this run (port 8413 by default).
    const std::optional<quint16> remotePort = stellpult::RemoteOption(app.arguments());
    if (remotePort == quint16{0}) {
        std::fprintf(stderr, "stellpult: --fernbedienung=PORT erwartet einen Port von 1 bis 65535\n");
        return 2;
    }
    // --withrottle[=PORT], --withrottle-zulassen=ID: the throttle apps' server.
    const stellpult::WiThrottleOptions withrottleOptions = stellpult::ReadWiThrottleOptions(app.arguments());
    if (!withrottleOptions.problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", withrottleOptions.problem.toLocal8Bit().constData());
        return 2;
    }
    // The plan editor alone may run beside a panel: no port, no lock.
    QString editError;
    if (const auto file = stellpult::EditOption(app.arguments(), &editError)) return stellpult::RunEditorAlone(*file);
    if (!editError.isEmpty()) {
        std::fprintf(stderr, "%s\n", editError.toLocal8Bit().constData());
        return 2;
    }
    stellpult::SingleInstance instance;
    if (!instance.held()) {
        // Nothing else happens: no file is read and no port is opened.
        const QString text = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                             QStringLiteral(" wurde bereits gestartet ");
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        if (!stellpult::QuitSignalArrived()) QMessageBox::warning(nullptr, QStringLiteral("stellpult"), text);
        return stellpult::QuitSignalArrived() ? 0 : 1;
    }
    if (!instance.unprotectedReason().empty()) {
        const QString text = QStringLiteral("stellpult: keine Sperre gegen eine zweite Kopie m\u00F6glich (") +
                             QString::fromStdString(instance.unprotectedReason()) +
                             QStringLiteral("); das Stellpult startet trotzdem");
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    const stellpult::FolderArgument argument = stellpult::ParseFolderArgument(app.arguments());
    if (!argument.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", argument.error.toLocal8Bit().constData());
        return 2;
    }
    // Before the first load; a first start asks here.
    const fs::path folder = DecideWorkingFolder(argument.folder);
    if (stellpult::QuitSignalArrived()) return 0;

    // The devices behind "COM1:" and "COM2:": the environment's, else the user's choice.
    stellpult::LineSettings settings = LineSettingsFromEnvironment();
    // A delay unit out of range is refused aloud, never replaced silently.
    if (const std::string refusal = stellpult::DelayVariableRefusal(DelayEnvironment()); !refusal.empty()) {
        const QString text = QStringLiteral("stellpult: %1 Es gilt der Takt %2 \u00B5s.")
                                 .arg(QString::fromStdString(refusal))
                                 .arg(settings.delayUnitMicroseconds);
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    const stellpult::PortDevices environment{settings.com1Device, settings.com2Device};
    const stellpult::PortDevices devices =
        stellpult::EffectivePortDevices(environment, stellpult::ReadStoredPortDevices());
    settings.com1Device = devices[0];
    settings.com2Device = devices[1];
    stellpult::PortLineLibrary lines(settings);

    // While the simulated chain is the port, a second window shows what it
    // latched. It is placed beside the panel, so it shows only once the panel does.
    stellpult::SimulatedLayoutView simulated;
    // Latches happen on the send thread; the view is shown on this one.
    lines.SetLatchListener([&simulated](const std::vector<bool>& outputs) {
        stellpult::QueueOnObject(&simulated, [&simulated, outputs] { simulated.ShowOutputs(outputs); });
    });
    lines.SetOpenListener([&simulated, &panelWindow](bool open, bool isSimulated) {
        if (open && isSimulated) {
            simulated.ShowOutputs({});
            if (!panelWindow || !panelWindow->isVisible()) return;
            simulated.PlaceBeside(*panelWindow);
            simulated.show();
        } else if (!open) {
            simulated.hide();
        }
    });
    // The running panel, and its faces: the window and the phones.
    // The ports' chain lengths outlive the session that sends by them.
    stellpult::StoredChainLengths chainLengths;
    stellpult::PanelSession session(lines, folder);
    session.UseChainLengths(chainLengths);
    stellpult::MainWindow window(session);
    panelWindow = &window;
    simulated.KeepClearOf(window.CommandButtons());
    // Sends run on a thread of their own, so the window stays live during a
    // send and a stop never waits behind a queue. Declared after the session
    // and the window: it ends first, with the port already closed.
    stellpult::WorkerSink sink(lines, session.DeliverLatches());
    session.UseSink(sink);
    stellpult::ConnectPortDevicesDialog(
        window, environment,
        [&lines](const stellpult::PortDevices& effective) { lines.SetPortDevices(effective[0], effective[1]); },
        // The sending thread reads the unit: it changes between two sends.
        [&lines, &sink](double microseconds) { sink.UsePort([&] { lines.SetDelayUnit(microseconds); }); },
        DelayEnvironment());
    stellpult::ConnectWiringTools(window, [&lines] { return lines.delayUnitMicroseconds(); });
    stellpult::RemoteControl remote(session);
    window.AddConfigBox(new stellpult::RemoteBox(remote));
    const auto withrottle = stellpult::MakeWiThrottle(session, window, withrottleOptions);
    stellpult::ConnectEditorButtons(window);
    if (!stellpult::QuitSignalArrived()) session.Start();
    // A signal during the first load (a send, its message) ends the program
    // before the window is ever shown.
    if (stellpult::QuitSignalArrived()) {
        window.Quit();
        return 0;
    }
    window.show();
    if (remotePort) {
        remote.SwitchOnForThisRun(*remotePort);
    } else {
        remote.StartAsStored();
    }
    stellpult::StartWiThrottle(*withrottle, withrottleOptions);
    if (lines.simulated()) {
        simulated.PlaceBeside(window);
        simulated.show();
    }
    // Closing the panel closes the port, and with it this view: the program ends.
    const int status = app.exec();
    return stellpult::QuitSignalArrived() ? 0 : status;
}
