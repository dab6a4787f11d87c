// "Takt" in the port dialog: the delay unit, and what it means for the
// loaded layout: how long one send takes and how long a coil stays on at
// most, with a warning when a send takes longer than 2 s.
#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QSpinBox;

namespace stellpult {

class DelayUnitField : public QWidget {
public:
    // `chosen`: the unit the box starts with. `inForce`: a unit the
    // environment sets instead, which the times are then shown for.
    DelayUnitField(double chosen, std::optional<double> inForce, QWidget* parent = nullptr);

    double chosen() const;
    // The times for a chain of `bitCount` bits.
    void ShowTimesFor(int bitCount);

private:
    void ShowTimes();

    QSpinBox* box_;
    QLabel* times_;
    QLabel* warning_;
    std::optional<double> inForce_;
    int bitCount_ = 0;
};

}  // namespace stellpult
