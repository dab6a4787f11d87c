#include "plan_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "line_widths.h"
#include "plan_painter.h"
#include "twips.h"
#include "widget_names.h"

namespace stellpult {
namespace {

// The file list's colour for a layout with warnings.
const QColor kWarnedRing(200, 80, 0);
constexpr int kWarnedRingWidth = 3;

QString Caption(char32_t key) {
    const QString text = QString::fromUcs4(&key, 1);
    return text == QStringLiteral("&") ? QStringLiteral("&&") : text;
}

}  // namespace

PlanView::PlanView(const PanelState& state, QWidget* parent)
    : QWidget(parent), state_(state), routes_(new RouteButtons(state, this)) {
    setObjectName(widget_names::PlanView());
    connect(routes_, &RouteButtons::RouteClicked, this, &PlanView::RouteClicked);
    connect(routes_, &RouteButtons::ButtonCreated, this, &PlanView::ButtonCreated);
    // The first element of each kind exists from the start, as in the design.
    MakeButton(false, 0)->hide();
    MakeButton(true, 0)->hide();
}

PlanButton* PlanView::MakeButton(bool section, int index) {
    auto* button = new PlanButton(section ? PlanButton::Look::Section : PlanButton::Look::Face, this);
    button->setObjectName(section ? widget_names::SectionButton(index) : widget_names::TurnoutButton(index));
    const auto shown = [this](int i, const std::vector<TwipRect>& placed) {
        return static_cast<std::size_t>(i) < placed.size();
    };
    // A click between a discard and the next drawing stands for no record.
    if (section) {
        connect(button, &QPushButton::clicked, this, [=, this] {
            if (shown(index, plan_.sectionButtons)) emit SectionClicked(index);
        });
        sectionButtons_.push_back(button);
    } else {
        connect(button, &QPushButton::clicked, this, [=, this] {
            if (shown(index, plan_.turnoutButtons)) emit TurnoutClicked(index);
        });
        turnoutButtons_.push_back(button);
    }
    emit ButtonCreated(button);
    return button;
}

void PlanView::Discard() {
    for (auto* buttons : {&turnoutButtons_, &sectionButtons_}) {
        for (PlanButton* button : *buttons) button->hide();
    }
    routes_->Discard();
    plan_ = {};
    warnedTurnouts_.clear();
    warnedSections_.clear();
    RememberDrawn();
    update();
}

void PlanView::MarkWarned(const std::set<int>& turnouts, const std::set<int>& sections) {
    warnedTurnouts_ = turnouts;
    warnedSections_ = sections;
    update();
}

std::vector<const PlanButton*> PlanView::warnedButtons() const {
    std::vector<const PlanButton*> ringed;
    const auto add = [&](const std::set<int>& indices, const std::vector<PlanButton*>& buttons, std::size_t shown) {
        for (const int i : indices) {
            const auto index = static_cast<std::size_t>(i);
            if (index < shown && index < buttons.size()) ringed.push_back(buttons[index]);
        }
    };
    add(warnedTurnouts_, turnoutButtons_, plan_.turnoutButtons.size());
    add(warnedSections_, sectionButtons_, plan_.sectionButtons.size());
    return ringed;
}

void PlanView::Draw(const PlanGeometry& plan) {
    plan_ = plan;
    // Buttons of an earlier load are reused: only what differs is set.
    const auto place = [](PlanButton* button, const TwipRect& r, char32_t key) {
        button->setGeometry(PxRect(r.left, r.top, r.width, r.height));
        button->setText(Caption(key));
        button->show();
    };
    for (std::size_t i = 0; i < plan.sectionButtons.size(); ++i) {
        if (i >= sectionButtons_.size()) MakeButton(true, static_cast<int>(i));
        place(sectionButtons_[i], plan.sectionButtons[i], state_.layout.sections()[i].key);
    }
    for (std::size_t i = 0; i < plan.turnoutButtons.size(); ++i) {
        if (i >= turnoutButtons_.size()) MakeButton(false, static_cast<int>(i));
        place(turnoutButtons_[i], plan.turnoutButtons[i], state_.layout.turnouts()[i].key);
    }
    routes_->Draw(plan);
    RememberDrawn();  // everything is painted afresh
    update();
}

void PlanView::RememberDrawn() {
    drawnTracks_.assign(state_.trackColours.begin(), state_.trackColours.begin() + plan_.tracks.size());
    drawnSections_.clear();
    for (std::size_t i = 0; i < plan_.sections.size(); ++i) {
        drawnSections_.push_back(state_.SectionColour(static_cast<int>(i)));
    }
    drawnLegs_.clear();
    for (std::size_t i = 0; i < plan_.legs1.size(); ++i) drawnLegs_.push_back(state_.turnouts[i].leg);
}

void PlanView::UpdateLine(const TwipLine& l, int width) { update(LineBounds(l, width)); }

void PlanView::Sync() {
    for (std::size_t i = 0; i < plan_.turnoutButtons.size(); ++i) {
        turnoutButtons_[i]->SetLook(state_.Pulsing(static_cast<int>(i)) ? PlanButton::Look::Pulsing
                                                                        : PlanButton::Look::Face);
    }
    routes_->Sync();
    for (std::size_t i = 0; i < plan_.tracks.size(); ++i) {
        if (drawnTracks_[i] == state_.trackColours[i]) continue;
        drawnTracks_[i] = state_.trackColours[i];
        UpdateLine(plan_.tracks[i], kActiveWidth);
    }
    for (std::size_t i = 0; i < plan_.sections.size(); ++i) {
        const Rgb colour = state_.SectionColour(static_cast<int>(i));
        if (drawnSections_[i] == colour) continue;
        drawnSections_[i] = colour;
        UpdateLine(plan_.sections[i], kActiveWidth);
    }
    for (std::size_t i = 0; i < plan_.legs1.size(); ++i) {
        if (drawnLegs_[i] == state_.turnouts[i].leg) continue;
        drawnLegs_[i] = state_.turnouts[i].leg;
        UpdateLine(plan_.legs1[i], kActiveWidth);
        UpdateLine(plan_.legs2[i], kActiveWidth);
    }
}

void PlanView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintPlan(painter, plan_, state_, event->rect());
    // The ring stands outside the button, so that the button's own look is kept.
    painter.setPen(QPen(kWarnedRing, kWarnedRingWidth));
    painter.setBrush(Qt::NoBrush);
    for (const PlanButton* button : warnedButtons()) {
        painter.drawRect(button->geometry().adjusted(-kWarnedRingWidth, -kWarnedRingWidth, kWarnedRingWidth - 1,
                                                     kWarnedRingWidth - 1));
    }
}

}  // namespace stellpult
