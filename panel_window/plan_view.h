// The track plan: every line painted on one widget, with real buttons for
// turnouts and sections above it.
#pragma once

#include <QWidget>
#include <set>
#include <vector>

#include "panel_state.h"
#include "plan_button.h"
#include "plan_geometry.h"
#include "route_buttons.h"

namespace stellpult {

class PlanView : public QWidget {
    Q_OBJECT
public:
    PlanView(const PanelState& state, QWidget* parent);

    // Hides every button, so that none stands for a record the next layout
    // lacks. The buttons are kept for the next drawing to reuse.
    void Discard();
    // Places every element of the current tables.
    void Draw(const PlanGeometry& plan);
    // Brings colours and pulsing buttons up to date.
    void Sync();
    // Rings the buttons of the turnouts and sections the checker warns about
    // (table indices), until the next discard.
    void MarkWarned(const std::set<int>& turnouts, const std::set<int>& sections);
    // The buttons ringed now.
    std::vector<const PlanButton*> warnedButtons() const;

    // The turnout and section buttons; those beyond the current tables are hidden.
    PlanButton* turnoutButton(int i) const { return turnoutButtons_[static_cast<std::size_t>(i)]; }
    PlanButton* sectionButton(int i) const { return sectionButtons_[static_cast<std::size_t>(i)]; }
    const PlanGeometry& geometry() const { return plan_; }
    const RouteButtons& routeButtons() const { return *routes_; }

signals:
    void TurnoutClicked(int index);
    void SectionClicked(int index);
    void RouteClicked(int index);
    void ButtonCreated(QWidget* button);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlanButton* MakeButton(bool section, int index);
    // Repaints only the lines whose look changed since the last paint.
    void UpdateLine(const TwipLine& line, int width);
    // Notes what every line is painted with now.
    void RememberDrawn();

    const PanelState& state_;
    PlanGeometry plan_;
    std::vector<PlanButton*> turnoutButtons_;
    std::vector<PlanButton*> sectionButtons_;
    // What the lines were last drawn with.
    std::vector<Rgb> drawnTracks_, drawnSections_;
    std::vector<TurnoutLeg> drawnLegs_;
    std::set<int> warnedTurnouts_, warnedSections_;
    RouteButtons* routes_;
};

}  // namespace stellpult
