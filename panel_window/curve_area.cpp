#include "curve_area.h"

#include <QMouseEvent>
#include <QPainter>

#include "curve_geometry.h"
#include "twips.h"
#include "widget_names.h"

namespace stellpult {

CurveArea::CurveArea(const PanelState& state, EditHandler onEdit, QWidget* parent)
    : QWidget(parent), state_(state), onEdit_(std::move(onEdit)) {
    setObjectName(widget_names::CurveArea());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFocusPolicy(Qt::NoFocus);
    resize(Px(kCurveAreaWidth), Px(kCurveAreaHeight));
}

void CurveArea::Forward(QMouseEvent* event) {
    if (!EditsCurve(event->buttons())) return;
    const QPointF at = event->position();
    const CurveEdit edit = CurveEditAt(Twips(at.x()), Twips(at.y()));
    onEdit_(edit.step, edit.value);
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
