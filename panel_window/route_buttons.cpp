#include "route_buttons.h"

#include "qt_text.h"
#include "route_rules.h"
#include "twips.h"
#include "widget_names.h"

namespace stellpult {
namespace {

QString Caption(char32_t key, RouteStatus status) {
    QString text = key == kNoKey ? QString() : QString::fromUcs4(&key, 1);
    if (text == QStringLiteral("&")) text = QStringLiteral("&&");
    const char* said = status == RouteStatus::Running ? kRouteRunningText
                       : status == RouteStatus::Set   ? kRouteSetText
                                                      : nullptr;
    if (said) text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromUtf8(said);
    return text;
}

}  // namespace

RouteButtons::RouteButtons(const PanelState& state, QWidget* plan) : QObject(plan), state_(state), plan_(plan) {}

void RouteButtons::Discard() {
    for (PlanButton* button : buttons_) button->hide();
    shown_.assign(buttons_.size(), false);
}

void RouteButtons::Draw(const PlanGeometry& plan) {
    const std::span<const RouteRecord> routes = state_.layout.routes();
    shown_.assign(std::max(buttons_.size(), routes.size()), false);
    for (std::size_t i = 0; i < routes.size() && i < plan.routeButtons.size(); ++i) {
        if (!RouteUsable(routes[i], state_.layout)) continue;
        while (buttons_.size() <= i) {
            const int index = static_cast<int>(buttons_.size());
            auto* button = new PlanButton(PlanButton::Look::Face, plan_);
            button->setObjectName(widget_names::RouteButton(index));
            // A click between a discard and the next drawing stands for no route.
            connect(button, &QPushButton::clicked, this, [this, index] {
                if (static_cast<std::size_t>(index) < shown_.size() && shown_[static_cast<std::size_t>(index)])
                    emit RouteClicked(index);
            });
            buttons_.push_back(button);
            emit ButtonCreated(button);
        }
        const TwipRect& r = plan.routeButtons[i];
        PlanButton* button = buttons_[i];
        button->setGeometry(PxRect(r.left, r.top, r.width, r.height));
        button->setToolTip(FromUtf8(routes[i].name));
        button->show();
        shown_[i] = true;
    }
    Sync();
}

void RouteButtons::Sync() {
    for (std::size_t i = 0; i < buttons_.size() && i < shown_.size(); ++i) {
        if (!shown_[i]) continue;
        const RouteStatus status = state_.RouteShown(static_cast<int>(i));
        buttons_[i]->SetLook(status == RouteStatus::Running ? PlanButton::Look::Pulsing
                             : status == RouteStatus::Set   ? PlanButton::Look::Lit
                                                            : PlanButton::Look::Face);
        const QString caption = Caption(state_.layout.routes()[i].key, status);
        if (buttons_[i]->text() != caption) buttons_[i]->setText(caption);
    }
}

PlanButton* RouteButtons::button(int route) const {
    const auto i = static_cast<std::size_t>(route);
    return i < buttons_.size() && i < shown_.size() && shown_[i] ? buttons_[i] : nullptr;
}

}  // namespace stellpult
