#include "wired_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <utility>

namespace stellpult::testing {

WiredWindow::WiredWindow(const QString& folder, const std::string& layout, const LineSettings& settings,
                         SimulatedChain::LatchListener listener) {
    const QDir dir(folder);
    WriteFile(dir.filePath(QStringLiteral("anlage.txt")), layout);
    WriteFile(dir.filePath(QStringLiteral("paramet.txt")), " 0 \r\nanlage.txt\r\n");
    lines_ = std::make_unique<PortLineLibrary>(settings);
    lines_->SetLatchListener(std::move(listener));
    session_ = std::make_unique<PanelSession>(*lines_, folder.toStdString());
    window_ = std::make_unique<MainWindow>(*session_);
    sink_ = std::make_unique<WorkerSink>(*lines_, session_->DeliverLatches());
    session_->UseSink(*sink_);
}

WiredWindow::~WiredWindow() {
    sink_.reset();
    window_.reset();
    session_.reset();
    lines_.reset();
}

bool WiredWindow::Start() {
    session_->Start();
    window_->show();
    return QTest::qWaitForWindowExposed(window_.get());
}

void WiredWindow::Settle() {
    sink_->WaitIdle();
    QCoreApplication::processEvents();
}

}  // namespace stellpult::testing
