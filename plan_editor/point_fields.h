// The selected element's points as numbers in grid units, to type a place
// in: a track's or section's start and end, a turnout's tip and leg ends,
// a throttle's frame or a button's corner.
#pragma once

#include <QWidget>
#include <vector>

#include "layout_document.h"

class QGridLayout;
class QLabel;
class QSpinBox;

namespace stellpult {

class PointFields : public QWidget {
    Q_OBJECT
public:
    explicit PointFields(QWidget* parent = nullptr);

    // Shows the element's points; none for an element that has no points.
    void Show(ElementRef element, const std::vector<GridPoint>& points);

signals:
    // A typed value: the point it belongs to, at its new place.
    void Placed(PointPlace place);

private:
    static constexpr int kMostPoints = 3;
    ElementRef element_;
    QLabel* names_[kMostPoints];
    QSpinBox* xs_[kMostPoints];
    QSpinBox* ys_[kMostPoints];
};

}  // namespace stellpult
