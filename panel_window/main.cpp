// stellpult: the control panel of an analog model railway.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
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
    QApplication app(argc, argv);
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
    stellpult::CloseOnQuitSignals(&window, [&window] { window.close(); });
    window.Start();
    window.show();
    if (simulated.isVisible()) simulated.move(window.frameGeometry().right() + 8, window.y());
    // Closing the panel closes the port, and with it this view: the program ends.
    return app.exec();
}
