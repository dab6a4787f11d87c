// The track plan: every line painted on one widget, with real buttons for
// turnouts and sections above it.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <vector>

#include "panel_state.h"
#include "plan_geometry.h"

namespace stellpult {

class PlanView : public QWidget {
    Q_OBJECT
public:
    PlanView(const PanelState& state, QWidget* parent);

    // Removes the buttons beyond the first of each kind and hides the rest,
    // so that no button stands for a record the next layout lacks.
    void Discard();
    // Places every element of the current tables.
    void Draw(const PlanGeometry& plan);
    // Brings colours and pulsing buttons up to date.
    void Sync();

    QPushButton* turnoutButton(int i) const { return turnoutButtons_[static_cast<std::size_t>(i)]; }
    QPushButton* sectionButton(int i) const { return sectionButtons_[static_cast<std::size_t>(i)]; }
    const PlanGeometry& geometry() const { return plan_; }

signals:
    void turnoutClicked(int index);
    void sectionClicked(int index);
    void buttonCreated(QPushButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* MakeButton(bool section, int index);
    // Repaints only the lines whose look changed since the last paint.
    void UpdateLine(const TwipLine& line, int width);
    // Notes what every line is painted with now.
    void RememberDrawn();

    const PanelState& state_;
    PlanGeometry plan_;
    std::vector<QPushButton*> turnoutButtons_;
    std::vector<QPushButton*> sectionButtons_;
    std::vector<bool> shownRed_;  // what each turnout button shows now
    // What the lines were last drawn with.
    std::vector<Rgb> drawnTracks_, drawnSections_;
    std::vector<TurnoutLeg> drawnLegs_;
};

}  // namespace stellpult
