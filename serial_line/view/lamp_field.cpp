#include "lamp_field.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace stellpult {
namespace {
constexpr int kLamp = 22;   // diameter
constexpr int kPitch = 34;  // lamp to lamp
constexpr int kLeft = 56;   // room for the row's label
constexpr int kTop = 12;
constexpr int kBottom = 20;
constexpr int kRight = 8;
constexpr int kGroupGap = 12;  // between registers side by side
}  // namespace

LampField::LampField(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(SizeFor(1));
}

void LampField::SetRegistersPerRow(int perRow) {
    perRow_ = std::clamp(perRow, 1, kMaxRegistersPerRow);
    setFixedSize(SizeFor(perRow_));
    update();
}

QSize LampField::SizeFor(int perRow) const {
    const int rows = std::max(1, (registers() + perRow - 1) / perRow);
    return {kLeft + perRow * 8 * kPitch + (perRow - 1) * kGroupGap + kRight, kTop + rows * kPitch + kBottom};
}

int LampField::RowHeight() { return kPitch; }

bool LampField::Show(const std::vector<bool>& outputs) {
    if (!outputs.empty() && outputs.size() == outputs_.size()) {
        // Same lamps: repaint only those that changed; the antialiased rim may
        // reach a pixel past the lamp's square.
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if (outputs[i] != outputs_[i]) update(LampRect(static_cast<int>(i) + 1).adjusted(-1, -1, 1, 1));
        }
        outputs_ = outputs;
        return false;
    }
    const int before = registers();
    outputs_ = outputs;
    update();
    return registers() != before || outputs_.empty();
}

QRect LampField::LampRect(int n) const {
    const int index = n - 1;
    const int group = (index / 8) % perRow_;
    const int row = index / (8 * perRow_);
    return {kLeft + group * (8 * kPitch + kGroupGap) + (index % 8) * kPitch, kTop + row * kPitch, kLamp, kLamp};
}

void LampField::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(40, 40, 40));
    painter.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPointSizeF(7);
    painter.setFont(small);
    if (outputs_.empty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("noch nichts \u00FCbernommen"));
        return;
    }
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const QRect lamp = LampRect(n);
        // A row's label names its registers: "Reg. 1", or "Reg. 1-4" side by side.
        if (const QRect label(4, lamp.top(), kLeft - 8, kLamp);
            i % (8 * perRow_) == 0 && event->region().intersects(label)) {
            const int first = static_cast<int>(i / 8) + 1;
            const int last = std::min(first + perRow_ - 1, registers());
            painter.setPen(QColor(200, 200, 200));
            painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                             first == last ? QStringLiteral("Reg. %1").arg(first)
                                           : QStringLiteral("Reg. %1-%2").arg(first).arg(last));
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
