#include "simulated_layout_view.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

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

bool SimulatedLayoutView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        frameGeometry().intersects(panel_->frameGeometry())) {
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
