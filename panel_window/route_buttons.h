// The route buttons on the track plan: the key on each, the name as its
// tooltip, "läuft" while its pulses run and lit with "gestellt" while every
// part is as the route wants it. A route the file makes unusable has none.
#pragma once

#include <QObject>
#include <vector>

#include "panel_state.h"
#include "plan_button.h"
#include "plan_geometry.h"

namespace stellpult {

class RouteButtons : public QObject {
    Q_OBJECT
public:
    RouteButtons(const PanelState& state, QWidget* plan);

    void Discard();
    void Draw(const PlanGeometry& plan);
    void Sync();
    // nullptr for a route without a button.
    PlanButton* button(int route) const;

signals:
    void RouteClicked(int route);
    void ButtonCreated(QWidget* button);

private:
    const PanelState& state_;
    QWidget* plan_;
    std::vector<PlanButton*> buttons_;  // by route index; reused from load to load
    std::vector<bool> shown_;           // the drawing placed it
};

}  // namespace stellpult
