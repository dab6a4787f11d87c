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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { Forward(event); }
    void mouseMoveEvent(QMouseEvent* event) override { Forward(event); }

private:
    void Forward(QMouseEvent* event);
    const PanelState& state_;
    EditHandler onEdit_;
};

}  // namespace stellpult
