// "Verdrahtung prüfen": steps through the chain's output bits one at a time,
// latching each alone, so that a newly soldered board can be checked output
// by output. Every image goes through the session to the panel's one send
// path; leaving latches the panel's own image again, in one send.
#pragma once

#include <QDialog>
#include <QTimer>
#include <optional>
#include <vector>

#include "output_map.h"
#include "panel_session.h"
#include "wiring_steps.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace stellpult {

class WiringPlan;

class WiringTestDialog : public QDialog {
    Q_OBJECT
public:
    // `delayUnitMicroseconds`: the clock's delay unit in use, for the send
    // time shown. The test starts at once: the panel's outputs go dark and
    // the first driven bit is latched.
    WiringTestDialog(PanelSession& session, double delayUnitMicroseconds, QWidget* parent = nullptr);

    const WiringTest& test() const { return test_; }

    // Leaving, however it happens (Esc, "Schließen", the window's close).
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Latch(std::optional<OutputImage> image);
    void ShowStep();

    PanelSession& session_;
    std::vector<BitRole> roles_;
    WiringTest test_;
    QTimer ticks_;  // the 100 ms timer that ends a pulse
    bool left_ = false;
    WiringPlan* plan_ = nullptr;
    QLabel* bitLabel_ = nullptr;
    QLabel* roleLabel_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QPushButton* repeatButton_ = nullptr;
};

}  // namespace stellpult
