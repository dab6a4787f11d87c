// stellpult: the control panel of an analog model railway.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <filesystem>

#include "main_window.h"
#include "port_line_library.h"
#include "quit_signals.h"
#include "single_instance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    stellpult::SingleInstance instance;
    if (!instance.held()) {
        // Nothing else happens: no file is read and no port is opened.
        QMessageBox::warning(nullptr, QStringLiteral("stellpult"),
                             QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                                 QStringLiteral(" wurde bereits gestartet "));
        return 1;
    }
    stellpult::PortLineLibrary lines;
    stellpult::MainWindow window(lines, std::filesystem::current_path());
    stellpult::CloseOnQuitSignals(&window, [&window] { window.close(); });
    window.Start();
    window.show();
    return app.exec();
}
