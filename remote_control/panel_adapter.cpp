#include "panel_adapter.h"

#include <QJsonArray>

#include "line_widths.h"
#include "panel.h"
#include "plan_geometry.h"
#include "qt_text.h"
#include "route_rules.h"
#include "view_colours.h"

namespace stellpult {
namespace {

QString Hex(Rgb c) { return QString::asprintf("#%02x%02x%02x", c.r, c.g, c.b); }

QJsonArray Line(const TwipLine& l) { return {l.x1, l.y1, l.x2, l.y2}; }
QJsonArray Rect(const TwipRect& r) { return {r.left, r.top, r.width, r.height}; }
QString Key(char32_t key) { return QString::fromUcs4(&key, 1); }

// The page's names of the directions, in the order of the enum.
constexpr const char* kDirectionNames[] = {"forward", "stop", "reverse"};
const char* DirectionName(Direction d) { return kDirectionNames[static_cast<std::size_t>(d)]; }

// The page's numbers for a section's feed and a turnout's active leg, part
// of the wire format: written out, so that no renumbering of the enums
// changes what a phone reads.
int SectionStateOnWire(SectionFeed feed) {
    switch (feed) {
        case SectionFeed::Off:
            return 0;
        case SectionFeed::Throttle0:
            return 1;
        case SectionFeed::Throttle1:
            return 2;
    }
    return 0;
}
int LegOnWire(TurnoutLeg leg) { return leg == TurnoutLeg::Leg1 ? 1 : 2; }

// The port lamp's state on the wire, written out like the numbers above.
const char* PortLamp(PortStatus status) {
    switch (status) {
        case PortStatus::NotTried:
            return "none";
        case PortStatus::Open:
            return "open";
        case PortStatus::Closed:
            return "closed";
        case PortStatus::Lost:
            return "lost";
    }
    return "none";
}

// The routes that have a button, each with its index for the "route" action.
QJsonArray RoutesPlanJson(const PanelState& s, const PlanGeometry& plan) {
    QJsonArray routes;
    for (std::size_t i = 0; i < s.layout.routes().size(); ++i) {
        const RouteRecord& r = s.layout.routes()[i];
        if (!RouteUsable(r, s.layout)) continue;
        routes.append(QJsonObject{{QStringLiteral("index"), static_cast<int>(i)},
                                  {QStringLiteral("button"), Rect(plan.routeButtons[i])},
                                  {QStringLiteral("key"), Key(r.key)},
                                  {QStringLiteral("name"), FromUtf8(r.name)}});
    }
    return routes;
}

// In the order of the plan's routes: "läuft" and "gestellt" as the window shows them.
QJsonArray RoutesStateJson(const PanelState& s) {
    QJsonArray routes;
    for (std::size_t i = 0; i < s.layout.routes().size(); ++i) {
        if (!RouteUsable(s.layout.routes()[i], s.layout)) continue;
        const RouteStatus status = s.RouteShown(static_cast<int>(i));
        routes.append(QJsonObject{{QStringLiteral("running"), status == RouteStatus::Running},
                                  {QStringLiteral("set"), status == RouteStatus::Set}});
    }
    return routes;
}

}  // namespace

PanelExtent ExtentOf(const PanelState& s) {
    PanelExtent extent;
    extent.sections = s.layout.sectionCount;
    extent.turnouts = s.layout.turnoutCount;
    for (std::size_t t = 0; t < 2; ++t) extent.throttleShown[t] = s.throttles[t].shown;
    for (const RouteRecord& r : s.layout.routes()) extent.routes.push_back(RouteUsable(r, s.layout));
    return extent;
}

QJsonObject PlanJson(const PanelState& s) {
    const PlanGeometry plan = ComputePlanGeometry(s.layout);
    QJsonArray tracks, sections, turnouts;
    for (const TwipLine& l : plan.tracks) tracks.append(Line(l));
    for (std::size_t i = 0; i < plan.sections.size(); ++i) {
        sections.append(QJsonObject{{QStringLiteral("line"), Line(plan.sections[i])},
                                    {QStringLiteral("button"), Rect(plan.sectionButtons[i])},
                                    {QStringLiteral("key"), Key(s.layout.sections()[i].key)}});
    }
    for (std::size_t i = 0; i < plan.legs1.size(); ++i) {
        turnouts.append(QJsonObject{{QStringLiteral("leg1"), Line(plan.legs1[i])},
                                    {QStringLiteral("leg2"), Line(plan.legs2[i])},
                                    {QStringLiteral("button"), Rect(plan.turnoutButtons[i])},
                                    {QStringLiteral("key"), Key(s.layout.turnouts()[i].key)}});
    }
    const auto colours = [](Rgb a, Rgb b) { return QJsonArray{Hex(a), Hex(b)}; };
    return {{QStringLiteral("type"), QStringLiteral("plan")},
            {QStringLiteral("title"), FromUtf8(s.WindowTitle())},
            {QStringLiteral("width"), plan.windowWidth},
            {QStringLiteral("height"), plan.windowHeight},
            {QStringLiteral("gridUnit"), s.layout.scale},
            {QStringLiteral("tracks"), tracks},
            {QStringLiteral("sections"), sections},
            {QStringLiteral("turnouts"), turnouts},
            {QStringLiteral("throttleColours"), colours(kThrottleColour[0], kThrottleColour[1])},
            {QStringLiteral("captions"),
             QJsonArray{QJsonArray{QStringLiteral("v"), QStringLiteral("s"), QStringLiteral("r")},
                        QJsonArray{QStringLiteral("V"), QStringLiteral("S"), QStringLiteral("R")}}},
            {QStringLiteral("sectionButton"), Hex(kSectionButtonColour)},
            {QStringLiteral("pulsingButton"), Hex(kRed)},
            {QStringLiteral("routes"), RoutesPlanJson(s, plan)}};
}

QJsonObject StateJson(const PanelState& s) {
    QJsonArray throttles, sections, turnouts, tracks;
    for (const ThrottleState& t : s.throttles) {
        throttles.append(QJsonObject{{QStringLiteral("shown"), t.shown},
                                     {QStringLiteral("step"), t.step},
                                     {QStringLiteral("direction"), QLatin1String(DirectionName(t.chosen))},
                                     {QStringLiteral("readout"), FromUtf8(t.readout)}});
    }
    for (int i = 0; i < s.layout.sectionCount; ++i) {
        const SectionFeed feed = s.Section(i).feed;
        // "throttle" numbers as the window does; "state" stays for older pages.
        const QJsonValue throttle = feed == SectionFeed::Throttle0   ? QJsonValue(0)
                                    : feed == SectionFeed::Throttle1 ? QJsonValue(1)
                                                                     : QJsonValue(QJsonValue::Null);
        sections.append(QJsonObject{{QStringLiteral("state"), SectionStateOnWire(feed)},
                                    {QStringLiteral("throttle"), throttle},
                                    {QStringLiteral("colour"), Hex(s.SectionColour(i))}});
    }
    for (int i = 0; i < s.layout.turnoutCount; ++i) {
        turnouts.append(QJsonObject{{QStringLiteral("leg"), LegOnWire(s.Turnout(i).leg)},
                                    {QStringLiteral("pulsing"), s.Pulsing(i)},
                                    {QStringLiteral("colours"), QJsonArray{Hex(s.LegColour(i, TurnoutLeg::Leg1)),
                                                                           Hex(s.LegColour(i, TurnoutLeg::Leg2))}},
                                    {QStringLiteral("widths"),
                                     QJsonArray{LegWidth(s, i, TurnoutLeg::Leg1), LegWidth(s, i, TurnoutLeg::Leg2)}}});
    }
    for (int i = 0; i < s.layout.trackCount; ++i) tracks.append(Hex(s.trackColours[static_cast<std::size_t>(i)]));
    QJsonArray curve;
    for (const std::uint8_t value : s.curve) curve.append(value);
    return {{QStringLiteral("type"), QStringLiteral("state")},
            {QStringLiteral("portOpen"), s.port == PortStatus::Open},
            {QStringLiteral("port"), QJsonObject{{QStringLiteral("lamp"), QLatin1String(PortLamp(s.port))},
                                                 {QStringLiteral("reason"), FromUtf8(s.portReason)}}},
            {QStringLiteral("layoutFile"), FromUtf8(s.layoutFile)},
            {QStringLiteral("curve"), curve},
            {QStringLiteral("chainFault"), FromUtf8(s.chain.fault)},
            {QStringLiteral("throttles"), throttles},
            {QStringLiteral("sections"), sections},
            {QStringLiteral("turnouts"), turnouts},
            {QStringLiteral("tracks"), tracks},
            {QStringLiteral("routes"), RoutesStateJson(s)}};
}

std::function<void(Panel&)> OperationFor(const RemoteAction& action) {
    struct Visitor {
        std::function<void(Panel&)> operator()(const ChooseDirection& a) const {
            return [a](Panel& p) { p.ChooseDirection(a.throttle, a.direction); };
        }
        std::function<void(Panel&)> operator()(const SetStep& a) const {
            return [a](Panel& p) { p.SetStep(a.throttle, a.step); };
        }
        std::function<void(Panel&)> operator()(const CycleSection& a) const {
            return [a](Panel& p) { p.CycleSection(a.section); };
        }
        std::function<void(Panel&)> operator()(const ThrowTurnout& a) const {
            return [a](Panel& p) { p.ThrowTurnout(a.turnout); };
        }
        std::function<void(Panel&)> operator()(AllOff) const {
            return [](Panel& p) { p.AllOff(); };
        }
        std::function<void(Panel&)> operator()(ResetTurnouts) const {
            return [](Panel& p) { p.ResetTurnouts(); };
        }
        // Straight to the feed in one send (nothing when it is there already,
        // or when the section cannot take that throttle).
        std::function<void(Panel&)> operator()(const SetSectionFeed& a) const {
            return [a](Panel& p) { p.SetSectionFeed(a.section, a.feed); };
        }
        std::function<void(Panel&)> operator()(const ChooseLayoutFile& a) const {
            return [a](Panel& p) { p.ChooseLayoutFile(a.name); };
        }
        std::function<void(Panel&)> operator()(SaveSettings) const {
            return [](Panel& p) { p.SaveSettings(); };
        }
        std::function<void(Panel&)> operator()(const SetRoute& a) const {
            return [a](Panel& p) { p.SetRoute(a.route); };
        }
        std::function<void(Panel&)> operator()(const SetTurnoutLeg& a) const {
            return [a](Panel& p) {
                if (p.state().Turnout(a.turnout).leg != a.leg) p.ThrowTurnout(a.turnout);
            };
        }
    };
    return std::visit(Visitor{}, action);
}

PhoneAction KindOf(const RemoteAction& action) {
    return std::holds_alternative<AllOff>(action) ? PhoneAction::Stop : PhoneAction::Ordinary;
}

}  // namespace stellpult
