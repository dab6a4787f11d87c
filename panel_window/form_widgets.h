// The window's widgets as the design drew them: its font and background,
// and widgets placed by their design rectangles in twips under the object
// names of widget_names.h.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include "twips.h"

class QGroupBox;
class QPushButton;

namespace stellpult {

void SetBackground(QWidget* widget, const QColor& colour);

// The design's "MS Sans Serif" 9.75 pt bold where it exists, else a bold sans-serif.
QFont WindowFont();

// A titled frame named `name` at `twipsRect` on `parent`.
QGroupBox* Frame(const QString& name, const QString& title, QWidget* parent, QRect twipsRect);

// Shrinks a button's font until its caption fits, as the design's narrower font did.
void FitCaption(QPushButton* button);

// Names `widget` and puts it at the design's rectangle, in twips.
template <typename W>
W* Place(W* widget, const QString& name, double left, double top, double width, double height) {
    widget->setObjectName(name);
    widget->setGeometry(PxRect(left, top, width, height));
    return widget;
}

}  // namespace stellpult
