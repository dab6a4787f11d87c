// The port lamp, a filled circle.
#pragma once

#include <QPainter>
#include <QWidget>

#include "widget_names.h"

namespace stellpult {

class Lamp : public QWidget {
public:
    explicit Lamp(QWidget* parent) : QWidget(parent) { setObjectName(widget_names::PortLamp()); }
    void SetColour(const QColor& colour) {
        if (colour == colour_) return;
        colour_ = colour;
        update();
    }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(colour_);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor colour_{255, 0, 0};
};

}  // namespace stellpult
