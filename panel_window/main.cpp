// stellpult: the control panel of an analog model railway.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "main_window.h"
#include "port_line_library.h"
#include "quit_signals.h"
#include "remote_control.h"
#include "simulated_layout_view.h"
#include "single_instance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // --fernbedienung[=PORT]: the remote control on for this run (port 8413 by default).
    const std::optional<quint16> remotePort = stellpult::RemoteOption(app.arguments());
    if (remotePort == quint16{0}) {
        std::fprintf(stderr, "stellpult: --fernbedienung=PORT erwartet einen Port von 1 bis 65535\n");
        return 2;
    }
    stellpult::SingleInstance instance;
    if (!instance.held()) {
        // Nothing else happens: no file is read and no port is opened.
        const QString text = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                             QStringLiteral(" wurde bereits gestartet ");
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        QMessageBox::warning(nullptr, QStringLiteral("stellpult"), text);
        return 1;
    }
    stellpult::PortLineLibrary lines;
    // While the simulated chain is the port, a second window shows what it latched.
    stellpult::SimulatedLayoutView simulated;
    lines.SetLatchListener([&simulated](const std::vector<bool>& outputs) { simulated.ShowOutputs(outputs); });
    lines.SetOpenListener([&simulated](bool open, bool isSimulated) {
        if (open && isSimulated) {
            simulated.ShowOutputs({});
            simulated.show();
        } else if (!open) {
            simulated.hide();
        }
    });
    stellpult::MainWindow window(lines, std::filesystem::current_path());
    stellpult::CloseOnQuitSignals(&window, [&window] { window.close(); });
    stellpult::RemoteControl remote(window);
    window.Start();
    window.show();
    if (remotePort) {
        remote.SwitchOnForThisRun(*remotePort);
    } else {
        remote.StartAsStored();
    }
    if (simulated.isVisible()) simulated.move(window.frameGeometry().right() + 8, window.y());
    // Closing the panel closes the port, and with it this view: the program ends.
    return app.exec();
}
