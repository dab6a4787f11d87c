#include "form_widgets.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPalette>
#include <QPushButton>

namespace stellpult {

void SetBackground(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    widget->setPalette(p);
}

QFont WindowFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

QGroupBox* Frame(const QString& name, const QString& title, QWidget* parent, QRect twipsRect) {
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(name);
    frame->setGeometry(PxRect(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height()));
    return frame;
}

void FitCaption(QPushButton* button) {
    QFont font = button->font();
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(button->text()) > button->width() - 8) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
    }
    button->setFont(font);
}

}  // namespace stellpult
