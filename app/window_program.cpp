#include "window_program.h"

#include <QApplication>
#include <QMessageBox>
#include <QFileInfo>
#include <QPointer>

#include "editor_opening.h"
#include "first_start.h"
#include "gui_thread.h"
#include "main_window.h"
#include "panel_assembly.h"
#include "platform_opening.h"
#include "port_devices_button.h"
#include "program_start.h"
#include "qt_translation.h"
#include "quit_signals.h"
#include "remote_box.h"
#include "remote_control.h"
#include "simulated_layout_view.h"
#include "wiring_tools.h"
#include "withrottle_wiring.h"
#include "working_folder.h"

namespace stellpult {

int RunWindowProgram(int& argc, char** argv, const ProgramOptions& options) {
    PlatformOpening opening;  // no display: one line and exit code 1
    QApplication app(argc, argv);
    opening.Opened();
    LoadQtTranslation(app);
    QPointer<MainWindow> panelWindow;
    // Every event loop ends, modal ones included; the panel first ends its
    // pulses and closes the port.
    OnQuitSignal(&app, [&panelWindow] {
        if (panelWindow) panelWindow->Quit();
        SaveEditorRecoveries();
        QCoreApplication::exit(0);
    });
    if (QuitSignalArrived()) return 0;

    // The plan editor alone may run beside a panel: no port, no lock.
    if (options.editFile) return RunEditorAlone(*options.editFile);
    SingleInstance instance;
    if (!instance.held()) {
        // Nothing else happens: no file is read and no port is opened.
        const QString text = SecondCopyText(instance);
        SayLine(text);
        if (!QuitSignalArrived()) {
            QMessageBox::warning(nullptr, QStringLiteral("stellpult"),
                                 QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                                     QStringLiteral(" wurde bereits gestartet "));
        }
        return QuitSignalArrived() ? 0 : 1;
    }
    SayUnprotected(instance);
    // Before the first load; a first start asks here.
    const std::filesystem::path folder =
        DecideWorkingFolder(options.folder, [](const std::filesystem::path& home) { return OfferWorkingFolder(home); });
    if (QuitSignalArrived()) return 0;

    const RunLineSettings line = LineSettingsForThisRun();
    // While the simulated chain is the port, a second window shows what it
    // latched. It is placed beside the panel, so it shows only once the panel
    // does. It outlives the panel, whose lines report to it.
    SimulatedLayoutView simulated;
    PanelAssembly panel(line.settings, folder, ChainLengthMemory::User);
    PortLineLibrary& lines = panel.lines();
    // Latches happen on the send thread; the view is shown on this one.
    lines.SetLatchListener([&simulated](const std::vector<bool>& outputs) {
        QueueOnObject(&simulated, [&simulated, outputs] { simulated.ShowOutputs(outputs); });
    });
    // The quit's close comes from the send thread, once its last send is out.
    lines.SetOpenListener([&simulated, &panelWindow](bool open, bool isSimulated) {
        QueueOnObject(&simulated, [&simulated, &panelWindow, open, isSimulated] {
            if (open && isSimulated) {
                simulated.ShowOutputs({});
                if (!panelWindow || !panelWindow->isVisible()) return;
                simulated.PlaceBeside(*panelWindow);
                simulated.show();
            } else if (!open) {
                // A close, not a hide: after "Ende" the panel is gone already,
                // and the last window closed ends the program.
                simulated.close();
            }
        });
    });
    MainWindow& window = panel.AddFace<MainWindow>();
    panelWindow = &window;
    simulated.KeepClearOf(window.CommandButtons());
    WorkerSink& sink = panel.SendOnOwnThread();
    ConnectPortDevicesDialog(
        window, line.environment,
        [&lines](const PortDevices& effective) { lines.SetPortDevices(effective[0], effective[1]); },
        // The sending thread reads the unit: it changes between two sends.
        [&lines, &sink](double microseconds) { sink.UsePort([&] { lines.SetDelayUnit(microseconds); }); },
        line.delayVariable);
    ConnectWiringTools(window, [&lines] { return lines.delayUnitMicroseconds(); });
    RemoteControl& remote = panel.AddFace<RemoteControl>();
    window.AddConfigBox(new RemoteBox(remote));
    WiThrottleControl& withrottle = AddWiThrottle(panel, options);
    ShowWiThrottleIn(window, withrottle);
    ConnectEditorButtons(window);
    if (!QuitSignalArrived()) panel.Start();
    // A signal during the first load (a send, its message) ends the program
    // before the window is ever shown.
    if (QuitSignalArrived()) {
        window.Quit();
        return 0;
    }
    window.show();
    if (options.remotePort) {
        remote.SwitchOnForThisRun(*options.remotePort);
    } else {
        remote.StartAsStored();
    }
    StartWiThrottle(withrottle, options);
    if (lines.simulated()) {
        simulated.PlaceBeside(window);
        simulated.show();
    }
    // Closing the panel closes the port, and with it this view: the program ends.
    const int status = app.exec();
    return QuitSignalArrived() ? 0 : status;
}

}  // namespace stellpult
