#include "simulated_layout_view.h"

#include <QPaintEvent>
#include <QPainter>

namespace stellpult {
namespace {
constexpr int kLamp = 22;   // diameter
constexpr int kPitch = 34;  // lamp to lamp
constexpr int kLeft = 56;   // room for the register's label
constexpr int kTop = 12;
}  // namespace

SimulatedLayoutView::SimulatedLayoutView(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("SimulierteAnlage"));
    setWindowTitle(QStringLiteral("Simulierte Anlage"));
    // A view only: it must never take the keyboard from the panel.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    ShowOutputs({});
}

void SimulatedLayoutView::ShowOutputs(const std::vector<bool>& outputs) {
    if (!outputs.empty() && outputs.size() == outputs_.size()) {
        // Same lamps: repaint only those that changed; the antialiased rim may
        // reach a pixel past the lamp's square.
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if (outputs[i] != outputs_[i]) update(LampRect(static_cast<int>(i) + 1).adjusted(-1, -1, 1, 1));
        }
        outputs_ = outputs;
        return;
    }
    const std::size_t oldRows = (outputs_.size() + 7) / 8;
    outputs_ = outputs;
    const std::size_t rows = (outputs_.size() + 7) / 8;
    if (rows != oldRows || width() < kLeft + 8 * kPitch) {
        setFixedSize(kLeft + 8 * kPitch + 8, kTop + static_cast<int>(std::max<std::size_t>(rows, 1)) * kPitch + 20);
    }
    update();
}

QRect SimulatedLayoutView::LampRect(int n) const {
    const int index = n - 1;
    return {kLeft + (index % 8) * kPitch, kTop + (index / 8) * kPitch, kLamp, kLamp};
}

void SimulatedLayoutView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(40, 40, 40));
    painter.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPointSizeF(7);
    painter.setFont(small);
    if (outputs_.empty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("noch nichts verriegelt"));
        return;
    }
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const QRect lamp = LampRect(n);
        if (const QRect label(4, lamp.top(), kLeft - 8, kLamp); i % 8 == 0 && event->region().intersects(label)) {
            painter.setPen(QColor(200, 200, 200));
            painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Reg. %1").arg(i / 8 + 1));
        }
        if (!event->region().intersects(lamp.adjusted(-1, -1, 1, 1))) continue;
        painter.setPen(QPen(QColor(20, 20, 20), 1));
        painter.setBrush(outputs_[i] ? QColor(255, 200, 0) : QColor(70, 60, 40));
        painter.drawEllipse(lamp);
        painter.setPen(outputs_[i] ? Qt::black : QColor(170, 170, 170));
        painter.drawText(lamp, Qt::AlignCenter, QString::number(n));
    }
}

}  // namespace stellpult
