#include "wiring_tools.h"

#include <QFile>
#include <QFileDialog>

#include "chain_measuring_box.h"
#include "file_io.h"
#include "layout_check.h"
#include "main_window.h"
#include "message_box.h"
#include "qt_text.h"
#include "wiring_sheet.h"
#include "wiring_test_dialog.h"

namespace stellpult {

QString WriteLoadedWiringSheet(const PanelSession& session, const QString& path) {
    const std::string& name = session.state().loadedFile;
    if (name.empty()) return QStringLiteral("Es ist keine Konfigurationsdatei geladen.");
    std::string reason;
    const auto bytes = ReadWholeFile(session.panel().workingDirectory() / name, &reason);
    if (!bytes) return FromUtf8(name + ": " + reason);
    if (!WriteWiringSheet(CheckLayout(*bytes), name, QFile::encodeName(path).toStdString(), &reason))
        return FromUtf8(reason);
    return {};
}

void ConnectWiringTools(MainWindow& window, std::function<double()> delayUnitMicroseconds) {
    QObject::connect(&window, &MainWindow::WiringTestRequested, &window, [&window, delayUnitMicroseconds] {
        PanelSession& session = window.session();
        if (session.busy()) return;
        session.Run([&](Panel&) {
            WiringTestDialog dialog(session, delayUnitMicroseconds(), &window);
            AddChainMeasuring(dialog, session);
            dialog.exec();
        });
    });
    QObject::connect(&window, &MainWindow::WiringSheetRequested, &window, [&window] {
        const PanelSession& session = window.session();
        const QString layout = QFile::decodeName(session.state().loadedFile.c_str());
        const QString folder = QFile::decodeName(session.panel().workingDirectory().string().c_str());
        const QString suggested = folder + QStringLiteral("/") +
                                  (layout.isEmpty() ? QStringLiteral("anlage") : layout.section('.', 0, 0)) +
                                  QStringLiteral("-verdrahtung.pdf");
        const QString path = QFileDialog::getSaveFileName(&window, QStringLiteral("Verdrahtungsblatt speichern"),
                                                          suggested, QStringLiteral("PDF (*.pdf)"));
        if (path.isEmpty()) return;
        const QString error = WriteLoadedWiringSheet(session, path);
        if (!error.isEmpty()) MessageBox::Warn(&window, QStringLiteral("Verdrahtungsblatt"), error);
    });
}

}  // namespace stellpult
