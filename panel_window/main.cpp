// stellpult: the control panel of an analog model railway.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <cstdio>
#include <filesystem>

#include "latch_delivery.h"
#include "main_window.h"
#include "port_line_library.h"
#include "quit_signals.h"
#include "simulated_layout_view.h"
#include "single_instance.h"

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
    stellpult::PortLineLibrary lines;
    // While the simulated chain is the port, a second window shows what it latched.
    stellpult::SimulatedLayoutView simulated;
    // Latches happen on the send thread; the view is shown on this one.
    lines.SetLatchListener([&simulated](const std::vector<bool>& outputs) {
        QMetaObject::invokeMethod(
            &simulated, [&simulated, outputs] { simulated.ShowOutputs(outputs); }, Qt::QueuedConnection);
    });
    lines.SetOpenListener([&simulated](bool open, bool isSimulated) {
        if (open && isSimulated) {
            simulated.ShowOutputs({});
            simulated.show();
        } else if (!open) {
            simulated.hide();
        }
    });
    stellpult::MainWindow window(lines, std::filesystem::current_path());
    // Sends run on a thread of their own, so the window stays live during a
    // send and a stop never waits behind a queue. Declared after the window:
    // it ends first, with the port already closed.
    stellpult::WorkerSink sink(lines, stellpult::DeliverLatchesTo(window));
    window.UseSink(sink);
    stellpult::CloseOnQuitSignals(&window, [&window] { window.close(); });
    window.Start();
    window.show();
    if (simulated.isVisible()) simulated.move(window.frameGeometry().right() + 8, window.y());
    // Closing the panel closes the port, and with it this view: the program ends.
    return app.exec();
}
