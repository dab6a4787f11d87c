#include "qr_code.h"

#include <qrencode.h>

#include <QMouseEvent>
#include <QPainter>
#include <memory>

namespace stellpult {
namespace {

constexpr int kQuietZone = 4;  // modules of white around the code

}  // namespace

QrModules EncodeQr(const QByteArray& text) {
    QrModules modules;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) return modules;
    modules.size = code->width;
    modules.dark.resize(static_cast<std::size_t>(code->width * code->width));
    for (std::size_t i = 0; i < modules.dark.size(); ++i) modules.dark[i] = (code->data[i] & 1) != 0;
    return modules;
}

QrCodeView::QrCodeView(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void QrCodeView::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    modules_ = text.isEmpty() ? QrModules{} : EncodeQr(text.toUtf8());
    setToolTip(text.isEmpty() ? QString() : QStringLiteral("Klicken zum Vergr\u00F6\u00DFern"));
    update();
}

void QrCodeView::paintEvent(QPaintEvent*) {
    if (modules_.size == 0) return;
    QPainter painter(this);
    const int side = std::min(width(), height());
    // Whole pixels per module keep the code sharp; a small view gives up
    // quiet zone (down to one module) before it gives up module size.
    const int module = std::max(1, side / (modules_.size + 2));
    const int zone = std::max(0, std::min(kQuietZone, (side / module - modules_.size) / 2));
    const int drawn = (modules_.size + 2 * zone) * module;
    const QPoint origin((width() - drawn) / 2, (height() - drawn) / 2);
    painter.fillRect(QRect(origin, QSize(drawn, drawn)), Qt::white);
    for (int y = 0; y < modules_.size; ++y) {
        for (int x = 0; x < modules_.size; ++x) {
            if (modules_.at(x, y)) {
                painter.fillRect(origin.x() + (zone + x) * module, origin.y() + (zone + y) * module, module, module,
                                 Qt::black);
            }
        }
    }
}

void QrCodeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace stellpult
