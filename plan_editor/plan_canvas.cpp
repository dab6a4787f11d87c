#include "plan_canvas.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "captions.h"
#include "line_widths.h"
#include "plan_painter.h"
#include "qt_text.h"
#include "route_marks.h"
#include "twips.h"

namespace stellpult {
namespace {

constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 8.0;
constexpr int kMargin = 2;       // grid units of room right of and below the window
constexpr int kPickReach = 6;    // pixels around a line that still pick it
constexpr int kCornerReach = 8;  // pixels around the window's corner that grab it
const QColor kSelectionColour(0, 90, 220);
const QColor kFindingColour(255, 140, 0);
const QColor kButtonColour(212, 208, 200);
const QColor kStraightLegMark(0, 130, 60);

// Each section its own hue, spread round the colour circle; the tracks it
// feeds in a paler tint of it.
QColor SectionHue(int section) { return QColor::fromHsv((section * 137) % 360, 220, 200); }
Rgb FedTint(int section) {
    const QColor tint = QColor::fromHsv((section * 137) % 360, 110, 235);
    return {static_cast<std::uint8_t>(tint.red()), static_cast<std::uint8_t>(tint.green()),
            static_cast<std::uint8_t>(tint.blue())};
}

QString KeyText(char32_t key) { return key == U' ' ? QString() : QString::fromUcs4(&key, 1); }

}  // namespace

PlanCanvas::PlanCanvas(const EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    connect(&model_, &EditorModel::Changed, this, &PlanCanvas::ModelChanged);
    ModelChanged();
}

void PlanCanvas::ModelChanged() {
    shapes_ = ElementShapes(model_.layout(), model_.plan());
    const Layout& layout = model_.layout();
    const auto tracks = layout.tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const int section = tracks[i].FeedingSectionIndex();
        look_.trackColours[i] = section >= 0 && section < layout.sectionCount ? FedTint(section) : kTrackColour;
    }
    // An element that is gone (deleted, undone) leaves the selection.
    const auto gone = [this](const ElementRef& e) { return ShapeOf(shapes_, e) == nullptr; };
    const auto before = selection_.size();
    std::erase_if(selection_, gone);
    if (selection_.size() != before) emit SelectionChanged();
    UpdateSize();
    update();
}

void PlanCanvas::SetTool(EditorTool tool) {
    drawnPoints_.clear();
    drawPress_.reset();
    if (tool_ == tool) return;
    tool_ = tool;
    setCursor(tool == EditorTool::Select ? Qt::ArrowCursor : Qt::CrossCursor);
    emit ToolChanged(tool);
    update();
}

void PlanCanvas::Select(std::vector<ElementRef> elements) {
    if (elements == selection_) return;
    selection_ = std::move(elements);
    emit SelectionChanged();
    update();
}

void PlanCanvas::SelectNext(bool backwards) {
    const std::vector<ElementRef> order = model_.document().ElementsInLineOrder();
    if (order.empty()) return;
    const auto n = static_cast<int>(order.size());
    int at = backwards ? n : -1;
    if (!selection_.empty()) {
        const auto found = std::find(order.begin(), order.end(), selection_.back());
        if (found != order.end()) at = static_cast<int>(found - order.begin());
    }
    at = ((backwards ? at - 1 : at + 1) % n + n) % n;
    Select({order[static_cast<std::size_t>(at)]});
}

void PlanCanvas::SetZoom(double zoom) {
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    UpdateSize();
    update();
}

void PlanCanvas::ZoomAt(double zoom, QPoint position) {
    const QPointF twips = TwipsAt(position);
    SetZoom(zoom);
    const QPoint after(static_cast<int>(std::lround(twips.x() * zoom_ / kTwipsPerPixel)),
                       static_cast<int>(std::lround(twips.y() * zoom_ / kTwipsPerPixel)));
    emit ZoomedAt(position, after);
}

QRectF PlanCanvas::PlanBounds() const {
    QRectF all(0, 0, model_.plan().windowWidth, model_.plan().windowHeight);
    for (const ElementShape& shape : shapes_) all = all.united(shape.Bounds());
    return all;
}

double PlanCanvas::Unit() const { return model_.layout().scale / kTwipsPerPixel * zoom_; }

void PlanCanvas::UpdateSize() {
    const PlanGeometry& plan = model_.plan();
    const double unit = Unit();
    const int width = static_cast<int>(plan.windowWidth / kTwipsPerPixel * zoom_ + kMargin * unit);
    const int height = static_cast<int>(plan.windowHeight / kTwipsPerPixel * zoom_ + kMargin * unit);
    // Elements beyond the window still show.
    QRectF all(0, 0, width, height);
    for (const ElementShape& shape : shapes_) all = all.united(PixelsOf(shape.Bounds()));
    resize(static_cast<int>(all.right()) + 1, static_cast<int>(all.bottom()) + 1);
}

QPointF PlanCanvas::TwipsAt(QPoint position) const {
    return {position.x() * kTwipsPerPixel / zoom_, position.y() * kTwipsPerPixel / zoom_};
}

QRectF PlanCanvas::PixelsOf(const QRectF& twips) const {
    const double f = zoom_ / kTwipsPerPixel;
    return {twips.left() * f, twips.top() * f, twips.width() * f, twips.height() * f};
}

GridPoint PlanCanvas::GridAt(QPoint position) const {
    const double unit = Unit();
    const auto at = [unit](int pixels) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(pixels / unit)), 0, 255));
    };
    return {at(position.x()), at(position.y())};
}

QPoint PlanCanvas::PositionOf(GridPoint point) const {
    const double unit = Unit();
    return {static_cast<int>(std::lround(point.x * unit)), static_cast<int>(std::lround(point.y * unit))};
}

int PlanCanvas::PointsNeeded() const {
    switch (tool_) {
        case EditorTool::Track:
        case EditorTool::Section:
            return 2;
        case EditorTool::Turnout:
            return 3;
        default:
            return 1;
    }
}

void PlanCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintWindowArea(painter, event->rect());
    // The plan's lines, painted as the panel paints them.
    painter.save();
    painter.scale(zoom_, zoom_);
    const QRect dirty = QRectF(event->rect().x() / zoom_, event->rect().y() / zoom_, event->rect().width() / zoom_,
                               event->rect().height() / zoom_)
                            .toAlignedRect();
    PaintPlan(painter, model_.plan(), look_, dirty);
    painter.restore();
    PaintEditorMarks(painter);
    PaintButtons(painter);
    PaintOutlines(painter);
    PaintToolUnderWay(painter);
}

// The window's area and its dot grid, the dots only in `area`, the part to repaint.
void PlanCanvas::PaintWindowArea(QPainter& painter, const QRect& area) const {
    const PlanGeometry& plan = model_.plan();
    const double unit = Unit();
    const QRectF window = PixelsOf(QRectF(0, 0, plan.windowWidth, plan.windowHeight));
    painter.fillRect(window, QColor(240, 240, 240));
    if (unit >= 4) {
        // All dots in one call.
        QList<QPointF> dots;
        for (int y = static_cast<int>(area.top() / unit); y * unit <= area.bottom() + 1; ++y) {
            for (int x = static_cast<int>(area.left() / unit); x * unit <= area.right() + 1; ++x) {
                dots.append(QPointF(x * unit, y * unit));
            }
        }
        painter.setPen(QPen(QColor(120, 120, 120), 2));
        painter.drawPoints(dots.constData(), static_cast<int>(dots.size()));
    }
    painter.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
    painter.drawRect(window);
    painter.fillRect(QRectF(window.bottomRight() - QPointF(5, 5), QSizeF(10, 10)), QColor(120, 120, 120));
}

// Buttons and frames, with their keys and captions; the parts of a selected route.
void PlanCanvas::PaintButtons(QPainter& painter) const {
    const Layout& layout = model_.layout();
    const PlanGeometry& plan = model_.plan();
    painter.setPen(Qt::black);
    const auto box = [&](const QRectF& twips, const QColor& fill, const QString& caption) {
        const QRectF r = PixelsOf(twips);
        painter.fillRect(r, fill);
        painter.setPen(QColor(64, 64, 64));
        painter.drawRect(r);
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, caption);
    };
    for (std::size_t i = 0; i < plan.sectionButtons.size(); ++i) {
        const TwipRect& b = plan.sectionButtons[i];
        box({b.left, b.top, b.width, b.height}, ToQColor(kSectionButtonColour), KeyText(layout.sections()[i].key));
    }
    for (std::size_t i = 0; i < plan.turnoutButtons.size(); ++i) {
        const TwipRect& b = plan.turnoutButtons[i];
        box({b.left, b.top, b.width, b.height}, kButtonColour, KeyText(layout.turnouts()[i].key));
    }
    for (std::size_t i = 0; i < plan.throttleFrames.size(); ++i) {
        const TwipPoint at = plan.throttleFrames[i];
        box(QRectF(at.x, at.y, kThrottleFrameWidth, kThrottleFrameHeight), QColor(230, 230, 230, 200),
            FromUtf8(ThrottleCaption(static_cast<int>(i))));
    }
    for (const ElementShape& shape : shapes_) {
        if (shape.element.kind == ElementKind::AllOffButton) {
            box(shape.boxes.front(), QColor(255, 0, 0), QString::fromUtf8(kAllOffCaption));
        } else if (shape.element.kind == ElementKind::ResetButton) {
            box(shape.boxes.front(), kButtonColour, QString::fromUtf8(kResetTurnoutsCaption));
        } else if (shape.element.kind == ElementKind::Route) {
            const auto i = static_cast<std::size_t>(shape.element.index);
            box(shape.boxes.front(), kButtonColour,
                KeyText(layout.routes()[i].key) + QStringLiteral(" \u2192"));  // an arrow: it sets a way
        }
    }
    if (selection_.size() == 1 && selection_.front().kind == ElementKind::Route) {
        const auto i = static_cast<std::size_t>(selection_.front().index);
        if (i < layout.routes().size()) PaintRouteParts(painter, plan, layout.routes()[i], zoom_);
    }
}

// What a finding concerns, then the selection over it. Solid lines: a dashed
// outline costs a stroker run each, and a large layout may have hundreds of
// findings.
void PlanCanvas::PaintOutlines(QPainter& painter) const {
    const auto outline = [&](ElementRef element, const QColor& colour, int margin) {
        const ElementShape* shape = ShapeOf(shapes_, element);
        if (!shape) return;
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(PixelsOf(shape->Bounds()).adjusted(-margin, -margin, margin, margin));
    };
    for (const ElementRef& element : model_.Concerned()) outline(element, kFindingColour, 6);
    for (const ElementRef& element : selection_) outline(element, kSelectionColour, 3);
}

// The tool under way: its points so far and the next one under the mouse;
// the rubber band, the selection being dragged, the window's corner.
void PlanCanvas::PaintToolUnderWay(QPainter& painter) const {
    if (tool_ != EditorTool::Select && tool_ != EditorTool::WindowSize) {
        painter.setPen(QPen(kSelectionColour, 2, Qt::DashLine));
        QPoint previous;
        for (std::size_t i = 0; i < drawnPoints_.size(); ++i) {
            const QPoint p = PositionOf(drawnPoints_[i]);
            painter.drawEllipse(p, 4, 4);
            // A turnout's second leg starts at its tip again.
            const QPoint from = tool_ == EditorTool::Turnout && i == 2 ? PositionOf(drawnPoints_[0]) : previous;
            if (i > 0) painter.drawLine(from, p);
            previous = p;
        }
        const QPoint next = PositionOf(GridAt(mouse_));
        if (!drawnPoints_.empty()) {
            const QPoint from =
                tool_ == EditorTool::Turnout && drawnPoints_.size() == 2 ? PositionOf(drawnPoints_[0]) : previous;
            painter.drawLine(from, next);
        }
        painter.drawEllipse(next, 4, 4);
    }
    if (rubberBand_ && pressedAt_) {
        painter.setPen(QPen(kSelectionColour, 1, Qt::DashLine));
        painter.drawRect(QRect(*pressedAt_, mouse_).normalized());
    }
    if (dragging_ && pressedAt_) {
        const GridPoint from = GridAt(*pressedAt_), to = GridAt(mouse_);
        const double unit = Unit();
        const QPointF shift((to.x - from.x) * unit, (to.y - from.y) * unit);
        painter.setPen(QPen(kSelectionColour, 1, Qt::DashLine));
        for (const ElementRef& element : selection_) {
            if (const ElementShape* shape = ShapeOf(shapes_, element)) {
                painter.drawRect(PixelsOf(shape->Bounds()).adjusted(-4, -4, 4, 4).translated(shift));
            }
        }
    }
    if (cornerDrag_ || (tool_ == EditorTool::WindowSize && pressedAt_)) {
        painter.setPen(QPen(kSelectionColour, 2, Qt::DashLine));
        painter.drawRect(QRect(QPoint(0, 0), PositionOf(GridAt(mouse_))));
    }
}

// Over the panel's look: each section in its own hue (its fed tracks have
// the tint), and a dot on every turnout's straight leg 1.
void PlanCanvas::PaintEditorMarks(QPainter& painter) const {
    const PlanGeometry& plan = model_.plan();
    const double f = zoom_ / kTwipsPerPixel;
    const auto at = [f](double x, double y) { return QPointF(x * f, y * f); };
    const double width = kActiveWidth * zoom_;
    for (std::size_t i = 0; i < plan.sections.size(); ++i) {
        const TwipLine& l = plan.sections[i];
        painter.setPen(QPen(SectionHue(static_cast<int>(i)), width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(at(l.x1, l.y1), at(l.x2, l.y2));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kStraightLegMark);
    const double radius = std::max(2.0, 3 * zoom_);
    for (const TwipLine& l : plan.legs1) {
        painter.drawEllipse(at((l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2), radius, radius);
    }
    painter.setBrush(Qt::NoBrush);
}

bool PlanCanvas::RouteClick(QPoint position) {
    const auto hit = ElementAt(shapes_, TwipsAt(position), kPickReach * kTwipsPerPixel / zoom_);
    if (!hit) return false;
    if (hit->kind == ElementKind::Route) {
        Select({*hit});
        return true;
    }
    const bool part = hit->kind == ElementKind::Turnout || hit->kind == ElementKind::Section;
    if (!part || selection_.size() != 1 || selection_.front().kind != ElementKind::Route) return false;
    emit RoutePartClicked(selection_.front().index, *hit);
    return true;
}

void PlanCanvas::AddPoint(GridPoint point) {
    drawnPoints_.push_back(point);
    if (static_cast<int>(drawnPoints_.size()) == PointsNeeded()) {
        std::vector<GridPoint> points;
        points.swap(drawnPoints_);
        drawPress_.reset();
        emit Drawn(tool_, std::move(points));
    }
    update();
}

void PlanCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (event->button() != Qt::LeftButton) {
        if (event->button() == Qt::RightButton) {
            cancelledTool_ = tool_ != EditorTool::Select;
            SetTool(EditorTool::Select);
        }
        return;
    }
    const QPoint position = event->position().toPoint();
    mouse_ = position;
    if (tool_ == EditorTool::WindowSize) {
        pressedAt_ = position;
        return;
    }
    if (tool_ == EditorTool::Route && RouteClick(position)) return;
    if (tool_ != EditorTool::Select) {
        drawPress_ = GridAt(position);
        AddPoint(*drawPress_);
        return;
    }
    pressedAt_ = position;
    const QRectF window = PixelsOf(QRectF(0, 0, model_.plan().windowWidth, model_.plan().windowHeight));
    if ((QPointF(position) - window.bottomRight()).manhattanLength() <= kCornerReach) {
        cornerDrag_ = true;
        return;
    }
    const auto hit = ElementAt(shapes_, TwipsAt(position), kPickReach * kTwipsPerPixel / zoom_);
    const bool adding = event->modifiers() & Qt::ShiftModifier;
    if (!hit) {
        rubberBand_ = true;
        if (!adding) Select({});
        return;
    }
    const bool selected = std::find(selection_.begin(), selection_.end(), *hit) != selection_.end();
    if (adding) {
        std::vector<ElementRef> next = selection_;
        if (selected) {
            std::erase(next, *hit);
        } else {
            next.push_back(*hit);
        }
        Select(std::move(next));
    } else if (!selected) {
        Select({*hit});
    }
}

void PlanCanvas::mouseMoveEvent(QMouseEvent* event) {
    mouse_ = event->position().toPoint();
    emit MouseAt(GridAt(mouse_));
    if (pressedAt_ && !rubberBand_ && !cornerDrag_ && tool_ == EditorTool::Select && !selection_.empty() &&
        (mouse_ - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
    }
    update();
}

void PlanCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (drawPress_) {
        const GridPoint pressed = *drawPress_, released = GridAt(event->position().toPoint());
        drawPress_.reset();
        if (!drawnPoints_.empty() && released != pressed) AddPoint(released);
        return;
    }
    if (!pressedAt_) return;
    mouse_ = event->position().toPoint();
    const QPoint pressed = *pressedAt_;
    pressedAt_.reset();
    if (tool_ == EditorTool::WindowSize || cornerDrag_) {
        cornerDrag_ = false;
        emit Drawn(EditorTool::WindowSize, {GridAt(mouse_)});
    } else if (rubberBand_) {
        rubberBand_ = false;
        const QRectF band = QRectF(QRect(pressed, mouse_).normalized());
        std::vector<ElementRef> next = event->modifiers() & Qt::ShiftModifier ? selection_ : std::vector<ElementRef>{};
        const QRectF twips(TwipsAt(band.topLeft().toPoint()), TwipsAt(band.bottomRight().toPoint()));
        for (const ElementRef& e : ElementsIn(shapes_, twips)) {
            if (std::find(next.begin(), next.end(), e) == next.end()) next.push_back(e);
        }
        Select(std::move(next));
    } else if (dragging_) {
        dragging_ = false;
        const GridPoint from = GridAt(pressed), to = GridAt(mouse_);
        if (from != to) emit MoveRequested(to.x - from.x, to.y - from.y, false);
    }
    update();
}

void PlanCanvas::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();  // the scroll area scrolls
        return;
    }
    ZoomAt(zoom_ * (event->angleDelta().y() > 0 ? 1.25 : 0.8), event->position().toPoint());
    event->accept();
}

void PlanCanvas::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            if (dragging_ || rubberBand_ || cornerDrag_) {
                dragging_ = rubberBand_ = cornerDrag_ = false;
                pressedAt_.reset();
                update();
            } else {
                SetTool(EditorTool::Select);
            }
            return;
        case Qt::Key_Tab:
            SelectNext(false);
            return;
        case Qt::Key_Backtab:
            SelectNext(true);
            return;
        case Qt::Key_Left:
            if (!selection_.empty()) emit MoveRequested(-1, 0, true);
            return;
        case Qt::Key_Right:
            if (!selection_.empty()) emit MoveRequested(1, 0, true);
            return;
        case Qt::Key_Up:
            if (!selection_.empty()) emit MoveRequested(0, -1, true);
            return;
        case Qt::Key_Down:
            if (!selection_.empty()) emit MoveRequested(0, 1, true);
            return;
        case Qt::Key_Delete:
            if (!selection_.empty()) emit DeleteRequested();
            return;
        case Qt::Key_R:
            if (!selection_.empty() && event->modifiers() == Qt::NoModifier) emit RotateRequested();
            return;
        case Qt::Key_M:
            if (!selection_.empty() && event->modifiers() == Qt::NoModifier) emit MirrorRequested();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void PlanCanvas::contextMenuEvent(QContextMenuEvent* event) {
    if (std::exchange(cancelledTool_, false)) return;
    const auto hit = ElementAt(shapes_, TwipsAt(event->pos()), kPickReach * kTwipsPerPixel / zoom_);
    if (hit && std::find(selection_.begin(), selection_.end(), *hit) == selection_.end()) Select({*hit});
    emit ContextMenuRequested(event->globalPos());
}

}  // namespace stellpult
