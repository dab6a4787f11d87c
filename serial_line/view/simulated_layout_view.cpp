#include "simulated_layout_view.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <optional>

namespace stellpult {
namespace {
constexpr int kLamp = 22;       // diameter
constexpr int kPitch = 34;      // lamp to lamp
constexpr int kLeft = 56;       // room for the register's label
constexpr int kTop = 12;
constexpr int kBottom = 20;
constexpr int kRight = 8;
constexpr int kGroupGap = 12;   // between registers side by side
constexpr int kMaxRegistersPerRow = 4;
constexpr int kGap = 8;         // between the panel and this window
constexpr int kSmallestUsefulHeight = kTop + 3 * kPitch + kBottom;  // a scrolled window shows three rows
}  // namespace

// The lamps themselves; the window around them may scroll.
class LampField : public QWidget {
public:
    explicit LampField(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    const std::vector<bool>& outputs() const { return outputs_; }
    int registersPerRow() const { return perRow_; }
    int registers() const { return static_cast<int>((outputs_.size() + 7) / 8); }

    void SetRegistersPerRow(int perRow) {
        perRow_ = perRow;
        setFixedSize(SizeFor(perRow));
        update();
    }

    // The size all lamps take with `perRow` registers to a row.
    QSize SizeFor(int perRow) const {
        const int rows = std::max(1, (registers() + perRow - 1) / perRow);
        return {kLeft + perRow * 8 * kPitch + (perRow - 1) * kGroupGap + kRight, kTop + rows * kPitch + kBottom};
    }

    // True when the number of registers changed: the window must be fitted anew.
    bool Show(const std::vector<bool>& outputs) {
        if (!outputs.empty() && outputs.size() == outputs_.size()) {
            // Same lamps: repaint only those that changed; the antialiased rim
            // may reach a pixel past the lamp's square.
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                if (outputs[i] != outputs_[i]) update(LampRect(static_cast<int>(i) + 1).adjusted(-1, -1, 1, 1));
            }
            outputs_ = outputs;
            return false;
        }
        const int before = registers();
        outputs_ = outputs;
        update();
        return registers() != before || outputs_.empty();
    }

    QRect LampRect(int n) const {
        const int index = n - 1;
        const int group = (index / 8) % perRow_;
        const int row = index / (8 * perRow_);
        return {kLeft + group * (8 * kPitch + kGroupGap) + (index % 8) * kPitch, kTop + row * kPitch, kLamp, kLamp};
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(40, 40, 40));
        painter.setRenderHint(QPainter::Antialiasing);
        QFont small = font();
        small.setPointSizeF(7);
        painter.setFont(small);
        if (outputs_.empty()) {
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("noch nichts \u00FCbernommen"));
            return;
        }
        for (std::size_t i = 0; i < outputs_.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            const QRect lamp = LampRect(n);
            // A row's label names its first register, "Reg. 1" or "Reg. 1-4".
            if (const QRect label(4, lamp.top(), kLeft - 8, kLamp);
                i % (8 * perRow_) == 0 && event->region().intersects(label)) {
                const int first = static_cast<int>(i / 8) + 1;
                const int last = std::min(first + perRow_ - 1, registers());
                painter.setPen(QColor(200, 200, 200));
                painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                                 first == last ? QStringLiteral("Reg. %1").arg(first)
                                               : QStringLiteral("Reg. %1-%2").arg(first).arg(last));
            }
            if (!event->region().intersects(lamp.adjusted(-1, -1, 1, 1))) continue;
            painter.setPen(QPen(QColor(20, 20, 20), 1));
            painter.setBrush(outputs_[i] ? QColor(255, 200, 0) : QColor(70, 60, 40));
            painter.drawEllipse(lamp);
            painter.setPen(outputs_[i] ? Qt::black : QColor(170, 170, 170));
            painter.drawText(lamp, Qt::AlignCenter, QString::number(n));
        }
    }

private:
    std::vector<bool> outputs_;
    int perRow_ = 1;
};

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
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: rgb(40, 40, 40); }"));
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
    // A new layout resizes the panel, which may now cover this window.
    if (watched == panel_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        frameGeometry().intersects(panel_->frameGeometry())) {
        Fit();
    }
    return QWidget::eventFilter(watched, event);
}

QRect SimulatedLayoutView::AvailableScreen() const {
    const QScreen* screen = panel_ ? panel_->screen() : this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The window manager's frame around this window: its own once shown, else
// the panel's as the best guess.
QMargins SimulatedLayoutView::FrameMargins() const {
    const QWidget* framed = isVisible() || !panel_ ? this : panel_.data();
    const QRect frame = framed->frameGeometry();
    const QRect inner = framed->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

void SimulatedLayoutView::Fit() {
    const QRect screen = AvailableScreen();
    const QMargins margins = FrameMargins();
    const QRect panel = panel_ ? panel_->frameGeometry() : QRect();

    // Beside the panel, right then left, then below it; at worst anywhere on the screen.
    enum class Side { Right, Left, Below, Anywhere };
    struct Room {
        Side side;
        QRect area;
    };
    std::vector<Room> rooms;
    if (panel_) {
        rooms.push_back({Side::Right, QRect(QPoint(panel.right() + 1 + kGap, screen.top()), screen.bottomRight())});
        rooms.push_back({Side::Left, QRect(screen.topLeft(), QPoint(panel.left() - 1 - kGap, screen.bottom()))});
        rooms.push_back({Side::Below, QRect(QPoint(screen.left(), panel.bottom() + 1 + kGap), screen.bottomRight())});
    }
    rooms.push_back({Side::Anywhere, screen});

    // The window's inner size in a room: the fewest registers to a row whose
    // lamps fit its height, else (with `scrolling`) the most that fit its width.
    struct Fitted {
        int perRow = 1;
        QSize size;
    };
    const auto fit = [&](const QRect& area, bool scrolling) -> std::optional<Fitted> {
        const int width = area.width() - margins.left() - margins.right();
        const int height = area.height() - margins.top() - margins.bottom();
        if (height < kSmallestUsefulHeight) return std::nullopt;
        const int bar = scroll_->verticalScrollBar()->sizeHint().width();
        std::optional<Fitted> widest;
        for (int r = 1; r <= kMaxRegistersPerRow; ++r) {
            const QSize size = field_->SizeFor(r);
            if (size.width() + (scrolling ? bar : 0) > width) break;
            if (size.height() <= height) return Fitted{r, size};
            widest = Fitted{r, QSize(size.width() + bar, height)};
        }
        return scrolling ? widest : std::nullopt;
    };

    // Clear of the panel comes first, even with a scroll bar.
    std::vector<std::pair<const Room*, bool>> tries;
    for (const bool anywhere : {false, true}) {
        for (const bool scrolling : {false, true}) {
            for (const Room& room : rooms) {
                if ((room.side == Side::Anywhere) == anywhere) tries.emplace_back(&room, scrolling);
            }
        }
    }
    for (const auto& [roomTried, scrolling] : tries) {
        const Room& room = *roomTried;
        const std::optional<Fitted> fitted = fit(room.area, scrolling);
        if (!fitted) continue;
        field_->SetRegistersPerRow(fitted->perRow);
        const bool scrolls = fitted->size.height() < field_->height();
        scroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFixedSize(fitted->size);
        scroll_->setGeometry(rect());

        const QSize frame = fitted->size.grownBy(margins);
        const QRect& area = room.area;
        const auto clampX = [&](int x) { return std::clamp(x, area.left(), area.right() + 1 - frame.width()); };
        const auto clampY = [&](int y) { return std::clamp(y, area.top(), area.bottom() + 1 - frame.height()); };
        switch (room.side) {
            case Side::Right:
                move(area.left(), clampY(panel.top()));
                break;
            case Side::Left:
                move(area.right() + 1 - frame.width(), clampY(panel.top()));
                break;
            case Side::Below:
                move(clampX(panel.left()), area.top());
                break;
            case Side::Anywhere:
                move(area.right() + 1 - frame.width(), area.bottom() + 1 - frame.height());
                break;
        }
        return;
    }
}

}  // namespace stellpult
