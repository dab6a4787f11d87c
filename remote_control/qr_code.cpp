#include "qr_code.h"

#include <QMouseEvent>
#include <QPainter>

namespace stellpult {
namespace {

constexpr int kQuietZone = 4;  // modules of white around the code

}  // namespace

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
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
}

}  // namespace stellpult
