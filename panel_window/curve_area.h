// The curve area: the throttle curve as a line graph, reshaped by dragging with
// the left button alone.
#pragma once

#include <QWidget>
#include <functional>

#include "panel_state.h"

namespace stellpult {

// Only the left button alone edits: with another button held too, a drag does nothing.
inline bool EditsCurve(Qt::MouseButtons held) { return held == Qt::LeftButton; }

class CurveArea : public QWidget {
public:
    using EditHandler = std::function<void(int step, int value)>;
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
