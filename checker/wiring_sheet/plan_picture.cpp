#include "plan_picture.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>

#include "captions.h"
#include "plan_geometry.h"
#include "printable_text.h"
#include "qt_text.h"
#include "sheet_units.h"
#include "text_decoding.h"
#include "throttle_state.h"

namespace stellpult {
namespace {

// Room around the elements for the labels beside them, in twips.
constexpr double kLabelRoom = 900;


QString KeyCaption(char32_t key) { return FromUtf8(PrintableText(ToUtf8(std::u32string_view(&key, 1)))); }

// A bit as the plan shows it: "–" when nothing is wired, a star when it lies
// beyond the chain and so reaches no output.
QString BitText(int bit, int bitCount) {
    if (bit == 0) return QStringLiteral("\u2013");
    return QString::number(bit) + (bit > bitCount ? QStringLiteral("*") : QString());
}

QRectF Bounds(const PlanGeometry& plan) {
    QRectF bounds;
    const auto add = [&](const QRectF& r) { bounds = bounds.isNull() ? r : bounds.united(r); };
    const auto addLine = [&](const TwipLine& l) { add(QRectF(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2)).normalized()); };
    for (const TwipLine& l : plan.tracks) addLine(l);
    for (const TwipLine& l : plan.sections) addLine(l);
    for (const TwipLine& l : plan.legs1) addLine(l);
    for (const TwipLine& l : plan.legs2) addLine(l);
    for (const TwipPoint& p : plan.throttleFrames) add(QRectF(p.x, p.y, kThrottleFrameWidth, kThrottleFrameHeight));
    return bounds.adjusted(-kLabelRoom, -kLabelRoom, kLabelRoom, kLabelRoom);
}

QPointF Unit(QPointF v) {
    const double length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF(1, 0);
}

class PlanPainter {
public:
    PlanPainter(QPainter& painter, const QRectF& area, const QRectF& bounds) : painter_(painter) {
        scale_ = std::min(area.width() / bounds.width(), area.height() / bounds.height());
        const QSizeF drawn = bounds.size() * scale_;
        origin_ = area.topLeft() + QPointF((area.width() - drawn.width()) / 2, 0) - bounds.topLeft() * scale_;
    }

    QPointF At(double x, double y) const { return origin_ + QPointF(x, y) * scale_; }
    QLineF Line(const TwipLine& l) const { return {At(l.x1, l.y1), At(l.x2, l.y2)}; }
    QRectF Rect(const TwipRect& r) const { return {At(r.left, r.top), QSizeF(r.width, r.height) * scale_}; }

    void Stroke(const QLineF& line, double widthMm, Qt::PenStyle style = Qt::SolidLine) {
        QPen pen(Qt::black, Mm(widthMm), style, Qt::FlatCap);
        painter_.setPen(pen);
        painter_.drawLine(line);
    }

    void Button(const QRectF& rect, const QString& caption, const QColor& fill) {
        painter_.setPen(QPen(Qt::black, Mm(0.25)));
        painter_.setBrush(fill);
        painter_.drawRect(rect);
        painter_.setBrush(Qt::NoBrush);
        painter_.setFont(Font(6, false));
        painter_.drawText(rect, Qt::AlignCenter, caption);
    }

    // A label on white, centred `away` from `anchor` by its own half size plus a gap.
    void Label(QPointF anchor, QPointF away, const QString& text, double gapMm, bool bold = false) {
        const QFont font = Font(7, bold);
        const QSizeF size = QFontMetricsF(font, painter_.device()).size(0, text) + QSizeF(Mm(1), Mm(0.4));
        const QPointF direction = Unit(away);
        const double reach = std::abs(direction.x()) * size.width() / 2 + std::abs(direction.y()) * size.height() / 2;
        const QPointF centre = anchor + direction * (reach + Mm(gapMm));
        const QRectF box(centre - QPointF(size.width() / 2, size.height() / 2), size);
        painter_.fillRect(box, Qt::white);
        painter_.setPen(Qt::black);
        painter_.setFont(font);
        painter_.drawText(box, Qt::AlignCenter, text);
    }

    void Frame(const QRectF& rect, const QStringList& lines) {
        painter_.setPen(QPen(Qt::black, Mm(0.3), Qt::DashLine));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(rect);
        painter_.setPen(Qt::black);
        painter_.setFont(Font(7, false));
        painter_.drawText(rect.adjusted(Mm(1), Mm(1), -Mm(1), -Mm(1)), Qt::AlignCenter | Qt::TextWordWrap,
                          lines.join(QLatin1Char('\n')));
    }

    double Scale() const { return scale_; }

private:
    QFont Font(double points, bool bold) const {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(points);
        font.setBold(bold);
        return font;
    }

    QPainter& painter_;
    double scale_ = 1;
    QPointF origin_;
};

}  // namespace

bool PlanIsWide(const Layout& layout) {
    const QRectF bounds = Bounds(ComputePlanGeometry(layout));
    return bounds.width() > bounds.height();
}

void DrawPlanWithBits(QPainter& painter, const QRectF& area, const Layout& layout) {
    const PlanGeometry plan = ComputePlanGeometry(layout);
    PlanPainter draw(painter, area, Bounds(plan));
    const int bitCount = layout.bitCount;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    for (const TwipLine& l : plan.tracks) draw.Stroke(draw.Line(l), 0.4);
    for (const TwipLine& l : plan.sections) draw.Stroke(draw.Line(l), 1.4);
    for (std::size_t i = 0; i < plan.legs1.size(); ++i) {
        draw.Stroke(draw.Line(plan.legs1[i]), 0.7);
        draw.Stroke(draw.Line(plan.legs2[i]), 0.7, Qt::DashLine);
    }

    for (std::size_t i = 0; i < plan.sections.size(); ++i) {
        const SectionRecord& r = layout.sections()[i];
        const QLineF line = draw.Line(plan.sections[i]);
        const QRectF button = draw.Rect(plan.sectionButtons[i]);
        draw.Button(button, KeyCaption(r.key), QColor(215, 215, 215));
        // Beside the line, on the side away from it: below a level line, right of an upright one.
        const QPointF along = Unit(line.p2() - line.p1());
        const QPointF side = std::abs(along.y()) > std::abs(along.x()) ? QPointF(1, 0) : QPointF(0, 1);
        const QString text = QStringLiteral("A%1: %2/%3")
                                 .arg(i + 1)
                                 .arg(BitText(r.throttle0Bit, bitCount), BitText(r.throttle1Bit, bitCount));
        draw.Label(button.center(), side, text, 0.3 + button.width() / 2 / Mm(1));
    }

    for (std::size_t i = 0; i < plan.legs1.size(); ++i) {
        const TurnoutRecord& r = layout.turnouts()[i];
        const QLineF leg1 = draw.Line(plan.legs1[i]);
        const QLineF leg2 = draw.Line(plan.legs2[i]);
        // Each leg's bit at its end: the bit that sets that leg.
        draw.Label(leg1.p2(), leg1.p2() - leg1.p1(), BitText(r.leg1Bit, bitCount), 0.5);
        draw.Label(leg2.p2(), leg2.p2() - leg2.p1(), BitText(r.leg2Bit, bitCount), 0.5);
        const QRectF button = draw.Rect(plan.turnoutButtons[i]);
        draw.Button(button, KeyCaption(r.key), Qt::white);
        // The number on the side away from both legs.
        const QPointF away = -(Unit(leg1.p2() - leg1.p1()) + Unit(leg2.p2() - leg2.p1()));
        draw.Label(button.center(), away, QStringLiteral("W%1").arg(i + 1), 0.3 + button.width() / 2 / Mm(1), true);
    }

    for (std::size_t t = 0; t < plan.throttleFrames.size(); ++t) {
        const TwipPoint p = plan.throttleFrames[t];
        const int base = layout.throttles()[t].baseBit;
        const QRectF rect(draw.At(p.x, p.y), QSizeF(kThrottleFrameWidth, kThrottleFrameHeight) * draw.Scale());
        draw.Frame(rect,
                   {FromUtf8(ThrottleCaption(static_cast<int>(t))), QStringLiteral("Richtung %1").arg(BitText(base, bitCount)),
                    QStringLiteral("Tempo %1\u2013%2")
                        .arg(BitText(base + 1, bitCount), BitText(base + kSpeedBits, bitCount))});
    }
    painter.restore();
}

}  // namespace stellpult
