// stellpult: the control panel of an analog model railway.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "main_window.h"
#include "port_line_library.h"
#include "quit_signals.h"
#include "simulated_layout_view.h"
#include "single_instance.h"

namespace {

// The environment is read here once; the line library is handed what it says.
stellpult::LineSettings LineSettingsFromEnvironment() {
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    return {variable("STELLPULT_COM1"), variable("STELLPULT_COM2"),
            stellpult::ParseDelayUnit(variable("STELLPULT_DELAY_US"))};
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: from here on a quit signal ends the program with exit code 0.
    stellpult::CatchQuitSignals();
    QApplication app(argc, argv);
    QPointer<stellpult::MainWindow> panelWindow;
    // Every event loop ends, modal ones included; the panel first ends its
    // pulses and closes the port.
    stellpult::OnQuitSignal(&app, [&panelWindow] {
        if (panelWindow) panelWindow->Quit();
        QCoreApplication::exit(0);
    });
    if (stellpult::QuitSignalArrived()) return 0;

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
    stellpult::PortLineLibrary lines(LineSettingsFromEnvironment());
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
    panelWindow = &window;
    if (!stellpult::QuitSignalArrived()) window.Start();
    // A signal during the first load (a send, its message) ends the program
    // before the window is ever shown.
    if (stellpult::QuitSignalArrived()) {
        window.Quit();
        return 0;
    }
    window.show();
    if (simulated.isVisible()) simulated.move(window.frameGeometry().right() + 8, window.y());
    // Closing the panel closes the port, and with it this view: the program ends.
    const int status = app.exec();
    return stellpult::QuitSignalArrived() ? 0 : status;
}
