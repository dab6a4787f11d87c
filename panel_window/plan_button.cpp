#include "plan_button.h"

#include <QPainter>

#include "colours.h"
#include "twips.h"
#include "view_colours.h"

namespace stellpult {

PlanButton::PlanButton(Look look, QWidget* parent) : QPushButton(parent), look_(look) {
    setFocusPolicy(Qt::StrongFocus);
}

void PlanButton::SetLook(Look look) {
    if (look == look_) return;
    look_ = look;
    update();
}

void PlanButton::paintEvent(QPaintEvent* event) {
    if (look_ == Look::Face) return QPushButton::paintEvent(event);  // the style's own button
    // Flat, so that the colour shows as it is and not as the style's tint of it.
    const bool section = look_ == Look::Section;
    QColor fill = section ? (isDown() ? QColor(220, 220, 0) : ToQColor(kSectionButtonColour))
                          : (isDown() ? QColor(210, 0, 0) : ToQColor(kRed));
    QColor edge = hasFocus() ? QColor(0, 0, 0) : section ? QColor(96, 96, 0) : QColor(96, 0, 0);
    if (look_ == Look::Lit) {
        fill = isDown() ? QColor(80, 200, 80) : QColor(120, 230, 120);
        edge = hasFocus() ? QColor(0, 0, 0) : QColor(0, 96, 0);
    }
    const int edgeWidth = hasFocus() ? 2 : 1;
    QPainter painter(this);
    painter.fillRect(rect(), edge);
    painter.fillRect(rect().adjusted(edgeWidth, edgeWidth, -edgeWidth, -edgeWidth), fill);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

}  // namespace stellpult
