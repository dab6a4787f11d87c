#include "route_lines.h"

#include "element_names.h"
#include "printable_text.h"
#include "route_rules.h"
#include "sheet_text.h"
#include "text_decoding.h"

namespace stellpult {
namespace {


QString Bit(int bit) { return bit == 0 ? QStringLiteral("\u2013") : QString::number(bit); }

QString PartText(const Layout& layout, const RoutePart& part) {
    const int index = static_cast<int>(part.Index());
    if (part.kind == RoutePartKind::Turnout) {
        if (part.Index() >= layout.turnouts().size()) return QStringLiteral("Weiche %1 (fehlt)").arg(part.number);
        const TurnoutRecord& r = layout.turnouts()[part.Index()];
        const bool leg2 = part.leg == TurnoutLeg::Leg2;
        return SheetText(ElementName(layout, DriverKind::Turnout, index)) +
               QStringLiteral(" Zweig %1 (Bit %2)").arg(leg2 ? 2 : 1).arg(Bit(leg2 ? r.leg2Bit : r.leg1Bit));
    }
    if (part.Index() >= layout.sections().size()) return QStringLiteral("Abschnitt %1 (fehlt)").arg(part.number);
    const SectionRecord& r = layout.sections()[part.Index()];
    const QString name = SheetText(ElementName(layout, DriverKind::Section, index));
    if (part.feed == SectionFeed::Off) return name + QStringLiteral(" aus");
    const bool first = part.feed == SectionFeed::Throttle0;
    return name + QStringLiteral(" an Fahrregler %1 (Bit %2)")
                      .arg(first ? 0 : 1)
                      .arg(Bit(first ? r.throttle0Bit : r.throttle1Bit));
}

}  // namespace

QStringList RouteLines(const Layout& layout) {
    QStringList lines;
    const std::span<const RouteRecord> routes = layout.routes();
    for (std::size_t i = 0; i < routes.size(); ++i) {
        const RouteRecord& route = routes[i];
        QString line = QStringLiteral("Fahrstra\u00DFe %1").arg(i + 1);
        if (!route.name.empty()) line += QStringLiteral(" \u201E") + SheetText(route.name) + QStringLiteral("\u201C");
        if (route.key != kNoKey) line += QStringLiteral(" (Taste ") + SheetText(ToUtf8(std::u32string(1, route.key))) + ')';
        QStringList parts;
        for (const RoutePart& part : route.parts) parts << PartText(layout, part);
        line += QStringLiteral(": ") + (parts.isEmpty() ? QStringLiteral("keine Teile") : parts.join(QStringLiteral(", ")));
        if (!RouteUsable(route, layout)) line += QStringLiteral(" \u2013 fehlt im Gleisplan");
        lines << line;
    }
    return lines;
}

}  // namespace stellpult
