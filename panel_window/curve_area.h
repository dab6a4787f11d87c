// Picture1: the throttle curve as a line graph, reshaped by dragging.
#pragma once

#include <QWidget>
#include <functional>

#include "panel_state.h"

namespace stellpult {

class CurveArea : public QWidget {
public:
    using EditHandler = std::function<void(unsigned buttons, double xTwips, double yTwips)>;
    CurveArea(const PanelState& state, EditHandler onEdit, QWidget* parent);
    // Repaints when the curve or its span changed.
    void Sync() {
        if (state_.curve == drawnCurve_ && state_.curveSpan == drawnSpan_) return;
        drawnCurve_ = state_.curve;
        drawnSpan_ = state_.curveSpan;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { Forward(event); }
    void mouseMoveEvent(QMouseEvent* event) override { Forward(event); }

private:
    void Forward(QMouseEvent* event);
    const PanelState& state_;
    EditHandler onEdit_;
    Curve drawnCurve_{};
    int drawnSpan_ = 0;
};

}  // namespace stellpult
