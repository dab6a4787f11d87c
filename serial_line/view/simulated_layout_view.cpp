#include "simulated_layout_view.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "lamp_field.h"
#include "window_placement.h"

namespace stellpult {
namespace {

constexpr int kRowsShownWhenScrolling = 3;

// The window manager's frame around `window`; none before it is shown.
QMargins FrameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

}  // namespace

SimulatedLayoutView::SimulatedLayoutView(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("SimulierteAnlage"));
    setWindowTitle(QStringLiteral("Simulierte Anlage"));
    // A view only: it must never take the keyboard from the panel.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_ = new LampField(scroll_);
    scroll_->setWidget(field_);
    ShowOutputs({});
}

const std::vector<bool>& SimulatedLayoutView::outputs() const { return field_->outputs(); }

int SimulatedLayoutView::registersPerRow() const { return field_->registersPerRow(); }

QRect SimulatedLayoutView::LampRect(int n) const {
    return field_->LampRect(n).translated(field_->mapTo(this, QPoint(0, 0)));
}

void SimulatedLayoutView::ShowOutputs(const std::vector<bool>& outputs) {
    if (field_->Show(outputs)) Fit();
}

void SimulatedLayoutView::PlaceBeside(QWidget& panel) {
    if (panel_ != &panel) {
        if (panel_) panel_->removeEventFilter(this);
        panel_ = &panel;
        panel.installEventFilter(this);
    }
    Fit();
}

void SimulatedLayoutView::KeepClearOf(const QList<QWidget*>& widgets) {
    for (const QPointer<QWidget>& widget : keepClear_) {
        if (widget) widget->removeEventFilter(this);
    }
    keepClear_.clear();
    for (QWidget* widget : widgets) {
        keepClear_.append(widget);
        widget->installEventFilter(this);
    }
    Fit();
}

std::vector<QRect> SimulatedLayoutView::KeptClear() const {
    std::vector<QRect> rects;
    for (const QPointer<QWidget>& widget : keepClear_) {
        // Also while its page is not in front: the user may bring it there.
        if (widget) rects.emplace_back(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
    return rects;
}

bool SimulatedLayoutView::eventFilter(QObject* watched, QEvent* event) {
    const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    if (moved && watched == panel_ && frameGeometry().intersects(panel_->frameGeometry())) Fit();
    if (moved && keepClear_.contains(watched)) {
        const std::vector<QRect> kept = KeptClear();
        if (std::any_of(kept.begin(), kept.end(), [this](const QRect& r) { return frameGeometry().intersects(r); }))
            Fit();
    }
    return QWidget::eventFilter(watched, event);
}

void SimulatedLayoutView::Fit() {
    const QScreen* screen = panel_ ? panel_->screen() : this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    PlacementRequest request;
    request.screen = screen->availableGeometry();
    if (panel_) request.other = panel_->frameGeometry();
    request.keepClear = KeptClear();
    // Before it is shown, this window's frame is best guessed from the panel's.
    request.frame = isVisible() || !panel_ ? FrameOf(*this) : FrameOf(*panel_);
    request.contentFor = [this](int perRow) { return field_->SizeFor(perRow); };
    request.maxColumns = kMaxRegistersPerRow;
    request.scrollBarWidth = scroll_->verticalScrollBar()->sizeHint().width();
    request.smallestScrollingHeight = kRowsShownWhenScrolling * LampField::RowHeight();
    const std::optional<Placement> placement = PlaceWindow(request);
    if (!placement) return;
    field_->SetRegistersPerRow(placement->columns);
    scroll_->setVerticalScrollBarPolicy(placement->scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setFixedSize(placement->inner);
    scroll_->setGeometry(rect());
    move(placement->framePosition);
}

}  // namespace stellpult
