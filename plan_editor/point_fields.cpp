#include "point_fields.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace stellpult {
namespace {

std::vector<QString> PointNames(ElementKind kind) {
    switch (kind) {
        case ElementKind::Track:
        case ElementKind::Section:
            return {QStringLiteral("Anfang"), QStringLiteral("Ende")};
        case ElementKind::Turnout:
            return {QStringLiteral("Spitze"), QStringLiteral("Ende Zweig 1"), QStringLiteral("Ende Zweig 2")};
        case ElementKind::Throttle:
        case ElementKind::AllOffButton:
        case ElementKind::ResetButton:
        case ElementKind::Route:
            return {QStringLiteral("Ecke links oben")};
        default:
            return {};
    }
}

}  // namespace

PointFields::PointFields(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("x")), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("y")), 0, 2, Qt::AlignHCenter);
    for (int p = 0; p < kMostPoints; ++p) {
        names_[p] = new QLabel;
        xs_[p] = new QSpinBox;
        ys_[p] = new QSpinBox;
        grid->addWidget(names_[p], p + 1, 0);
        grid->addWidget(xs_[p], p + 1, 1);
        grid->addWidget(ys_[p], p + 1, 2);
        for (QSpinBox* box : {xs_[p], ys_[p]}) {
            box->setRange(0, 255);
            box->setKeyboardTracking(false);  // one edit when typing is done, not per digit
            box->setObjectName(QStringLiteral("point%1%2").arg(p).arg(box == xs_[p] ? 'x' : 'y'));
            connect(box, &QSpinBox::valueChanged, this, [this, p](int) {
                emit Placed({{element_, p}, xs_[p]->value(), ys_[p]->value()});
            });
        }
    }
}

void PointFields::Show(ElementRef element, const std::vector<GridPoint>& points) {
    element_ = element;
    const std::vector<QString> names = PointNames(element.kind);
    for (int p = 0; p < kMostPoints; ++p) {
        const bool shown = p < static_cast<int>(points.size()) && p < static_cast<int>(names.size());
        names_[p]->setVisible(shown);
        xs_[p]->setVisible(shown);
        ys_[p]->setVisible(shown);
        if (!shown) continue;
        names_[p]->setText(names[static_cast<std::size_t>(p)] + QLatin1Char(':'));
        const QSignalBlocker x(xs_[p]), y(ys_[p]);
        xs_[p]->setValue(points[static_cast<std::size_t>(p)].x);
        ys_[p]->setValue(points[static_cast<std::size_t>(p)].y);
    }
}

}  // namespace stellpult
