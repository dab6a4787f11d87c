// The page's address as a QR code, for a phone's camera.
#pragma once

#include <QByteArray>
#include <QWidget>
#include <vector>

namespace stellpult {

struct QrModules {
    int size = 0;            // modules per side, without the quiet zone
    std::vector<bool> dark;  // row by row
    bool at(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

QrModules EncodeQr(const QByteArray& text);

// Draws the code as large as whole pixels per module allow, on white with
// the quiet zone scanners need. A click shows it large.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return text_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
    QrModules modules_;
};

}  // namespace stellpult
