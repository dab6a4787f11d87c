#include "curve_area.h"

#include <QMouseEvent>
#include <QPainter>

#include "curve_editor.h"
#include "panel.h"
#include "twips.h"

namespace stellpult {

CurveArea::CurveArea(const PanelState& state, EditHandler onEdit, QWidget* parent)
    : QWidget(parent), state_(state), onEdit_(std::move(onEdit)) {
    setObjectName(QStringLiteral("Picture1"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFocusPolicy(Qt::NoFocus);
    resize(Px(kCurveAreaWidth), Px(kCurveAreaHeight));
}

void CurveArea::Forward(QMouseEvent* event) {
    const Qt::MouseButtons held = event->buttons();
    unsigned buttons = 0;
    if (held & Qt::LeftButton) buttons |= kLeftButton;
    if (held & Qt::RightButton) buttons |= kRightButton;
    if (held & Qt::MiddleButton) buttons |= kMiddleButton;
    const QPointF at = event->position();
    onEdit_(buttons, Twips(at.x()), Twips(at.y()));
}

void CurveArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    const auto points = CurveGraph(state_.curve, state_.curveSpan);
    for (std::size_t k = 1; k < points.size(); ++k) {
        painter.drawLine(QPointF(points[k - 1].x / kTwipsPerPixel, points[k - 1].y / kTwipsPerPixel),
                         QPointF(points[k].x / kTwipsPerPixel, points[k].y / kTwipsPerPixel));
    }
}

}  // namespace stellpult
