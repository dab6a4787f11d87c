// A turnout or section button on the track plan. It paints its own colour,
// so that a pulse costs one repaint of this button and no style sheet is
// parsed or matched for it.
#pragma once

#include <QPushButton>

namespace stellpult {

class PlanButton : public QPushButton {
public:
    // The button face of a turnout at rest, yellow for a section, red while a
    // turnout's coil gets current; a route's lamp colour while it is set.
    enum class Look { Face, Section, Pulsing, Lit };

    PlanButton(Look look, QWidget* parent);

    void SetLook(Look look);
    Look look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

}  // namespace stellpult
