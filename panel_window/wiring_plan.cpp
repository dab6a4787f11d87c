#include "wiring_plan.h"

#include <QPainter>
#include <algorithm>

#include "plan_painter.h"
#include "twips.h"

namespace stellpult {
namespace {

// Strong enough to find at a glance, and not a colour the plan uses.
const QColor kMarkColour(255, 0, 255);
constexpr int kMarkWidth = 11;

QLineF ToPixels(const TwipLine& l) {
    return {l.x1 / kTwipsPerPixel, l.y1 / kTwipsPerPixel, l.x2 / kTwipsPerPixel, l.y2 / kTwipsPerPixel};
}

QRectF ToPixels(double left, double top, double width, double height) {
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel};
}

template <typename T>
const T* At(const std::vector<T>& items, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? &items[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

}  // namespace

WiringPlan::WiringPlan(const PanelState& state, QWidget* parent)
    : QWidget(parent), state_(state), plan_(ComputePlanGeometry(state.layout)) {
    setMinimumSize(320, 200);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void WiringPlan::Mark(std::vector<OutputDriver> drivers) {
    marked_ = std::move(drivers);
    update();
}

void WiringPlan::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF planSize(std::max(1.0, plan_.windowWidth / kTwipsPerPixel),
                          std::max(1.0, plan_.windowHeight / kTwipsPerPixel));
    const double scale = std::min(width() / planSize.width(), height() / planSize.height());
    painter.scale(scale, scale);
    PaintPlan(painter, plan_, state_, QRect(QPoint(0, 0), planSize.toSize()));

    painter.setPen(QPen(kMarkColour, kMarkWidth / scale, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    for (const OutputDriver& d : marked_) {
        switch (d.kind) {
            case DriverKind::Turnout: {
                const auto& legs = d.role == DriverRole::Leg1 ? plan_.legs1 : plan_.legs2;
                if (const TwipLine* leg = At(legs, d.index)) painter.drawLine(ToPixels(*leg));
                if (const TwipRect* b = At(plan_.turnoutButtons, d.index))
                    painter.drawRect(ToPixels(b->left, b->top, b->width, b->height));
                break;
            }
            case DriverKind::Section: {
                if (const TwipLine* line = At(plan_.sections, d.index)) painter.drawLine(ToPixels(*line));
                if (const TwipRect* b = At(plan_.sectionButtons, d.index))
                    painter.drawRect(ToPixels(b->left, b->top, b->width, b->height));
                break;
            }
            case DriverKind::Throttle:
                if (const TwipPoint* f = At(plan_.throttleFrames, d.index))
                    painter.drawRect(ToPixels(f->x, f->y, kThrottleFrameWidth, kThrottleFrameHeight));
                break;
        }
    }
}

}  // namespace stellpult
