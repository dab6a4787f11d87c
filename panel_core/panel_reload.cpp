// A reload of the same file (a save in the plan editor, or the file chosen
// again from the list): trains run on, and nothing the user did not ask for
// reaches the layout. Each element of the new tables takes over the state of
// the same element before; an element is the same when it drives the same
// outputs (a turnout's two coils, a section's two feeds, a throttle's base
// bit), wherever it stands and whatever its key or name. A turnout taken over
// keeps the leg it latched and fires no coil. The outputs are written anew
// from what was taken over: an element that is gone, or drives other bits
// now, leaves nothing switched on behind it, and no throttle gets a speed by
// itself.
#include <span>

#include "panel.h"

namespace stellpult {
namespace {

std::string Named(const char* kind, std::size_t index, const std::string& name) {
    std::string label = kind + (" " + std::to_string(index));
    return name.empty() ? label : label + " \u201E" + name + "\u201C";
}

// For each record now, the index of the same one before, or -1; each old
// record is taken over once, in the order of the lines.
struct Matching {
    std::vector<int> same;    // per record now
    std::vector<bool> taken;  // per record before
};

template <typename Record, typename Same>
Matching Match(std::span<const Record> now, std::span<const Record> before, Same same) {
    Matching m{std::vector<int>(now.size(), -1), std::vector<bool>(before.size(), false)};
    for (std::size_t i = 0; i < now.size(); ++i) {
        for (std::size_t j = 0; j < before.size(); ++j) {
            if (m.taken[j] || !same(now[i], before[j])) continue;
            m.same[i] = static_cast<int>(j);
            m.taken[j] = true;
            break;
        }
    }
    return m;
}

}  // namespace

std::array<bool, kTurnoutCapacity> Panel::TakeOver(const PanelState& before, std::vector<std::string>& changes) {
    const Layout& now = state_.layout;
    const Layout& old = before.layout;
    state_.outputs.ClearAll();  // running pulses ended before the reload: no coil bit is set

    // Turnouts. One whose coils changed keeps the line's place: it is pulsed
    // to the leg it showed, a new one to leg 1.
    std::array<bool, kTurnoutCapacity> pulsed{};
    Matching turnoutMatch = Match(now.turnouts(), old.turnouts(), [](const auto& a, const auto& b) {
        return a.leg2Bit == b.leg2Bit && a.leg1Bit == b.leg1Bit;
    });
    const std::vector<int>& turnouts = turnoutMatch.same;
    std::vector<bool>& turnoutTaken = turnoutMatch.taken;
    for (std::size_t i = 0; i < turnouts.size(); ++i) {
        TurnoutState& turnout = state_.turnouts[i];
        const std::string name = Named("Weiche", i + 1, now.turnouts()[i].name);
        if (turnouts[i] >= 0) {
            const TurnoutState& was = before.turnouts[static_cast<std::size_t>(turnouts[i])];
            turnout.latchedLeg = was.latchedLeg;
            // A throw still on its way when the file was reloaded goes out again.
            turnout.leg = was.PulseLatched() ? was.latchedLeg : was.leg;
            pulsed[i] = !was.PulseLatched();
            continue;
        }
        pulsed[i] = true;
        if (i < turnoutTaken.size() && !turnoutTaken[i]) {
            turnoutTaken[i] = true;
            turnout.leg = turnout.latchedLeg = before.turnouts[i].latchedLeg;
            changes.push_back(name + ": andere Spulen-Bits \u2013 auf Zweig " +
                              std::to_string(static_cast<int>(turnout.leg)) + " gestellt (Spule gepulst)");
        } else {
            changes.push_back(name + ": neu \u2013 auf Zweig 1 gestellt (Spule gepulst)");
        }
    }
    for (std::size_t j = 0; j < turnoutTaken.size(); ++j) {
        if (turnoutTaken[j]) continue;
        changes.push_back(Named("Weiche", j + 1, old.turnouts()[j].name) +
                          " ist nicht mehr in der Datei: sie bleibt, wie sie steht");
    }

    // Sections keep their feed; one that is gone or has other bits now is off.
    const Matching sectionMatch = Match(now.sections(), old.sections(), [](const auto& a, const auto& b) {
        return a.throttle0Bit == b.throttle0Bit && a.throttle1Bit == b.throttle1Bit;
    });
    const std::vector<int>& sections = sectionMatch.same;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SectionFeed feed =
            sections[i] >= 0 ? before.sections[static_cast<std::size_t>(sections[i])].feed : SectionFeed::Off;
        WriteSectionFeed(static_cast<int>(i), feed);
    }
    const std::vector<bool>& sectionTaken = sectionMatch.taken;
    for (std::size_t j = 0; j < sectionTaken.size(); ++j) {
        if (sectionTaken[j] || before.sections[j].feed == SectionFeed::Off) continue;
        changes.push_back(Named("Abschnitt", j + 1, old.sections()[j].name) +
                          (j < sections.size() && sections[j] < 0 ? ": andere Bits" : ": nicht mehr in der Datei") +
                          " \u2013 abgeschaltet");
    }

    // Throttles keep direction and speed on the same base bit; any other
    // stands on stop at 0.
    const Matching throttleMatch =
        Match(now.throttles(), old.throttles(), [](const auto& a, const auto& b) { return a.baseBit == b.baseBit; });
    const std::vector<int>& throttles = throttleMatch.same;
    for (std::size_t t = 0; t < state_.throttles.size(); ++t) {
        ThrottleState& throttle = state_.throttles[t];
        const int j = t < throttles.size() ? throttles[t] : -1;
        const ThrottleState kept = j >= 0 ? before.throttles[static_cast<std::size_t>(j)] : ThrottleState{};
        throttle.chosen = kept.chosen;
        throttle.step = kept.step;
        throttle.readout = kept.readout;
    }
    const std::vector<bool>& throttleTaken = throttleMatch.taken;
    for (std::size_t j = 0; j < throttleTaken.size(); ++j) {
        const ThrottleState& was = before.throttles[j];
        if (throttleTaken[j] || (was.step == 0 && was.chosen == Direction::Stop)) continue;
        changes.push_back(Named("Fahrregler", j, old.throttles()[j].name) +
                          (j < throttles.size() && throttles[j] < 0 ? ": anderes Grundbit" : ": nicht mehr in der Datei") +
                          " \u2013 steht auf Halt");
    }
    WriteThrottleBits();
    return pulsed;
}

}  // namespace stellpult
