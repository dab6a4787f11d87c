// "Simulierte Anlage": the simulated chain's latched outputs as lamps, eight
// to a row (one row per register), numbered from 1.
#pragma once

#include <QWidget>
#include <vector>

namespace stellpult {

class SimulatedLayoutView : public QWidget {
public:
    explicit SimulatedLayoutView(QWidget* parent = nullptr);

    // The outputs of the latest latch, output 1 first.
    void ShowOutputs(const std::vector<bool>& outputs);
    const std::vector<bool>& outputs() const { return outputs_; }
    // Where lamp n (from 1) is drawn, for tests and tooltips.
    QRect LampRect(int n) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<bool> outputs_;
};

}  // namespace stellpult
