#include "wired_window.h"

#include <QDir>
#include <QTest>
#include <utility>

namespace stellpult::testing {

WiredWindow::WiredWindow(const QString& folder, const std::string& layout, const LineSettings& settings,
                         SimulatedChain::LatchListener listener) {
    const QDir dir(folder);
    WriteFile(dir.filePath(QStringLiteral("anlage.txt")), layout);
    WriteFile(dir.filePath(QStringLiteral("paramet.txt")), " 0 \r\nanlage.txt\r\n");
    panel_ = std::make_unique<PanelAssembly>(settings, folder.toStdString());
    panel_->lines().SetLatchListener(std::move(listener));
    window_ = &panel_->AddFace<MainWindow>();
    panel_->SendOnOwnThread();
}

WiredWindow::~WiredWindow() = default;

bool WiredWindow::Start() {
    panel_->Start();
    window_->show();
    return QTest::qWaitForWindowExposed(window_);
}

void WiredWindow::Settle() { panel_->Settle(); }

}  // namespace stellpult::testing
