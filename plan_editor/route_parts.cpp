#include "route_parts.h"

#include <QStringList>
#include <algorithm>

#include "element_names.h"
#include "qt_text.h"

namespace stellpult {
namespace {


bool Names(const RoutePart& part, ElementRef element) {
    const ElementKind kind = part.kind == RoutePartKind::Turnout ? ElementKind::Turnout : ElementKind::Section;
    return kind == element.kind && part.number == element.index + 1;
}

}  // namespace

QString RouteCaption(const Layout& layout, int route) {
    QString caption = QStringLiteral("Fahrstra\u00DFe %1").arg(route + 1);
    const auto i = static_cast<std::size_t>(route);
    if (i < layout.routes().size() && !layout.routes()[i].name.empty())
        caption += QStringLiteral(" \u201E") + FromUtf8(layout.routes()[i].name) + QStringLiteral("\u201C");
    return caption;
}

QString RoutePartsText(const Layout& layout, int route) {
    const auto i = static_cast<std::size_t>(route);
    if (i >= layout.routes().size()) return {};
    QStringList lines;
    for (const RoutePart& part : layout.routes()[i].parts) {
        const bool turnout = part.kind == RoutePartKind::Turnout;
        const std::size_t count = turnout ? layout.turnouts().size() : layout.sections().size();
        QString name = part.Index() < count ? FromUtf8(ElementName(layout, turnout ? DriverKind::Turnout : DriverKind::Section,
                                                               static_cast<int>(part.Index())))
                                            : QStringLiteral("%1 %2 (fehlt)")
                                                  .arg(turnout ? QStringLiteral("Weiche") : QStringLiteral("Abschnitt"))
                                                  .arg(part.number);
        if (turnout) {
            name += QStringLiteral(": Zweig %1").arg(part.leg == TurnoutLeg::Leg1 ? 1 : 2);
        } else {
            name += part.feed == SectionFeed::Off ? QStringLiteral(": aus")
                                                  : QStringLiteral(": Fahrregler %1").arg(part.feed == SectionFeed::Throttle0 ? 0 : 1);
        }
        lines << name;
    }
    return lines.isEmpty() ? QStringLiteral("keine \u2013 Weichen und Abschnitte anklicken") : lines.join(QLatin1Char('\n'));
}

char32_t KeyOf(const Layout& layout, ElementRef e) {
    const auto i = static_cast<std::size_t>(e.index);
    switch (e.kind) {
        case ElementKind::Section:
            return i < layout.sections().size() ? layout.sections()[i].key : kNoKey;
        case ElementKind::Turnout:
            return i < layout.turnouts().size() ? layout.turnouts()[i].key : kNoKey;
        case ElementKind::Route:
            return i < layout.routes().size() ? layout.routes()[i].key : kNoKey;
        default:
            return kNoKey;
    }
}

std::optional<RoutePart> PartOf(const RouteRecord& route, ElementRef element) {
    const auto found =
        std::find_if(route.parts.begin(), route.parts.end(), [&](const RoutePart& p) { return Names(p, element); });
    if (found == route.parts.end()) return std::nullopt;
    return *found;
}

std::optional<std::vector<RoutePart>> PartsAfterClick(const RouteRecord& route, ElementRef element) {
    if (element.kind != ElementKind::Turnout && element.kind != ElementKind::Section) return std::nullopt;
    std::vector<RoutePart> parts = route.parts;
    const auto found = std::find_if(parts.begin(), parts.end(), [&](const RoutePart& p) { return Names(p, element); });
    if (found == parts.end()) {
        RoutePart part;
        part.number = element.index + 1;
        if (element.kind == ElementKind::Turnout) {
            part.kind = RoutePartKind::Turnout;
            part.leg = TurnoutLeg::Leg1;
        } else {
            part.kind = RoutePartKind::Section;
            part.feed = SectionFeed::Throttle0;
        }
        parts.push_back(part);
        return parts;
    }
    if (found->kind == RoutePartKind::Turnout) {
        if (found->leg == TurnoutLeg::Leg1)
            found->leg = TurnoutLeg::Leg2;
        else
            parts.erase(found);
        return parts;
    }
    if (found->feed == SectionFeed::Throttle0)
        found->feed = SectionFeed::Throttle1;
    else if (found->feed == SectionFeed::Throttle1)
        found->feed = SectionFeed::Off;
    else
        parts.erase(found);
    return parts;
}

}  // namespace stellpult
