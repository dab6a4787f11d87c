// The page's address as a QR code, for a phone's camera.
#pragma once

#include <QWidget>

#include "qr_modules.h"

namespace stellpult {

// Draws the code as large as whole pixels per module allow, on white with
// the quiet zone scanners need. A click shows it large.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return text_; }

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
    QrModules modules_;
};

}  // namespace stellpult
