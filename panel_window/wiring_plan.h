// The track plan in the wiring test: the plan as the panel shows it, scaled
// to fit, with the elements that drive the current bit drawn over it.
#pragma once

#include <QWidget>
#include <vector>

#include "output_map.h"
#include "panel_state.h"
#include "plan_geometry.h"

namespace stellpult {

class WiringPlan : public QWidget {
    Q_OBJECT
public:
    WiringPlan(const PanelState& state, QWidget* parent = nullptr);

    // What to mark; empty marks nothing (a free bit).
    void Mark(std::vector<OutputDriver> drivers);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PanelState& state_;
    PlanGeometry plan_;
    std::vector<OutputDriver> marked_;
};

}  // namespace stellpult
