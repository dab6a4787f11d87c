// stellpult: the control panel of an analog model railway.
//   stellpult [ORDNER]
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "first_start.h"
#include "main_window.h"
#include "port_devices.h"
#include "port_devices_button.h"
#include "port_line_library.h"
#include "quit_signals.h"
#include "simulated_layout_view.h"
#include "single_instance.h"
#include "working_folder.h"

namespace {

namespace fs = std::filesystem;

// The environment is read here once; the line library is handed what it says.
stellpult::LineSettings LineSettingsFromEnvironment() {
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    return {variable("STELLPULT_COM1"), variable("STELLPULT_COM2"),
            stellpult::ParseDelayUnit(variable("STELLPULT_DELAY_US"))};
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
    const stellpult::FolderArgument argument = stellpult::ParseFolderArgument(app.arguments());
    if (!argument.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", argument.error.toLocal8Bit().constData());
        return 2;
    }
    const fs::path folder = DecideWorkingFolder(argument.folder);

    // The devices behind "COM1:" and "COM2:": the environment's, else the user's choice.
    stellpult::LineSettings settings = LineSettingsFromEnvironment();
    const stellpult::PortDevices environment{settings.com1Device, settings.com2Device};
    const stellpult::PortDevices devices =
        stellpult::EffectivePortDevices(environment, stellpult::ReadStoredPortDevices());
    settings.com1Device = devices[0];
    settings.com2Device = devices[1];
    stellpult::PortLineLibrary lines(settings);

    stellpult::MainWindow window(lines, folder);
    // While the simulated chain is the port, a second window shows what it latched.
    stellpult::SimulatedLayoutView simulated;
    lines.SetLatchListener([&simulated](const std::vector<bool>& outputs) { simulated.ShowOutputs(outputs); });
    // It is placed beside the panel, so it shows only once the panel does.
    lines.SetOpenListener([&simulated, &window](bool open, bool isSimulated) {
        if (open && isSimulated) {
            simulated.ShowOutputs({});
            if (!window.isVisible()) return;
            simulated.PlaceBeside(window);
            simulated.show();
        } else if (!open) {
            simulated.hide();
        }
    });
    stellpult::ConnectPortDevicesDialog(window, environment, [&lines](const stellpult::PortDevices& effective) {
        lines.SetPortDevices(effective[0], effective[1]);
    });
    stellpult::CloseOnQuitSignals(&window, [&window] { window.close(); });
    window.Start();
    window.show();
    if (lines.simulated()) {
        simulated.PlaceBeside(window);
        simulated.show();
    }
    // Closing the panel closes the port, and with it this view: the program ends.
    return app.exec();
}
