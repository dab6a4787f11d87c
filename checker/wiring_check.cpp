#include "wiring_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "element_names.h"
#include "output_map.h"

namespace stellpult {
namespace {

struct Element {
    int line = 0;
    DriverKind kind = DriverKind::Turnout;
    int index = 0;
    auto operator<=>(const Element&) const = default;
};

struct SharedBit {
    int bit = 0;
    DriverRole here = DriverRole::Leg1;   // role in the later record
    DriverRole there = DriverRole::Leg1;  // role in the earlier record
};

std::string Name(const Layout& layout, const Element& e) { return ElementName(layout, e.kind, e.index); }

// What goes wrong on the layout when two kinds of role share a bit.
std::string Consequence(DriverKind a, DriverKind b) {
    const auto pair = [&](DriverKind x, DriverKind y) { return (a == x && b == y) || (a == y && b == x); };
    using K = DriverKind;
    if (pair(K::Turnout, K::Turnout)) return "auf der Anlage werden beide Spulen zusammen gestellt";
    if (pair(K::Turnout, K::Section)) {
        return "solange der Abschnitt Strom hat, bleibt die Spule eingeschaltet und kann durchbrennen";
    }
    if (pair(K::Turnout, K::Throttle)) {
        return "solange der Fahrregler das Bit setzt (Tempo oder R\u00FCckw\u00E4rts), bleibt die Spule eingeschaltet "
               "und kann durchbrennen";
    }
    if (pair(K::Section, K::Section)) {
        return "schaltet man den einen Abschnitt, schaltet auf der Anlage der andere mit, ohne dass das Stellpult es "
               "zeigt";
    }
    if (pair(K::Section, K::Throttle)) return "der Fahrregler schaltet den Abschnitt mit seinem Tempo ein und aus";
    return "beide Fahrregler schreiben dasselbe Bit und st\u00F6ren einander";
}

Finding SharedFinding(const Layout& layout, const LayoutSource& source, const Element& later, const Element& earlier,
                      const std::vector<SharedBit>& shared) {
    // One entry per bit, with every role each side gives it.
    std::map<int, std::pair<std::set<DriverRole>, std::set<DriverRole>>> roles;
    for (const SharedBit& s : shared) {
        roles[s.bit].first.insert(s.here);
        roles[s.bit].second.insert(s.there);
    }
    const auto join = [](const std::set<DriverRole>& set) {
        std::string out;
        for (DriverRole r : set) out += (out.empty() ? "" : " und ") + RoleText(r);
        return out;
    };
    std::vector<int> bits;
    std::string detail;
    for (const auto& [bit, sides] : roles) {
        bits.push_back(bit);
        detail += (detail.empty() ? "" : "; ") + std::string("Bit ") + std::to_string(bit) + " ist hier " +
                  join(sides.first) + ", dort " + join(sides.second);
    }
    const bool turnouts = later.kind == DriverKind::Turnout && earlier.kind == DriverKind::Turnout;
    return {later.line, source.Text(later.line),
            Name(layout, later) + " teilt " + BitList(bits) + " mit " + Name(layout, earlier) + " (Zeile " +
                std::to_string(earlier.line) + "): " + detail + "; " + Consequence(later.kind, earlier.kind),
            turnouts ? Severity::Note : Severity::Warning};
}

Finding SelfFinding(const Layout& layout, const LayoutSource& source, const Element& e, int bit) {
    const std::string reason =
        e.kind == DriverKind::Section
            ? "beide Einspeisungen liegen auf Bit " + std::to_string(bit) +
                  ": auf der Anlage h\u00E4ngt der Abschnitt dann an beiden Fahrreglern zugleich"
            : "beide Spulen liegen auf Bit " + std::to_string(bit) + ": jedes Stellen schaltet beide Spulen zugleich";
    return {e.line, source.Text(e.line), Name(layout, e) + ": " + reason, Severity::Warning};
}

// Both bits 0: nothing on the layout is wired to the element.
std::optional<Finding> UnwiredFinding(const Layout& layout, const LayoutSource& source, const Element& e, int bit0,
                                      int bit1) {
    if (bit0 != 0 || bit1 != 0) return std::nullopt;
    const std::string reason =
        e.kind == DriverKind::Section
            ? "beide Einspeisungen sind nicht verdrahtet (beide Bitfelder 0): der Abschnitt l\u00E4sst sich nicht "
              "einschalten, "
              "auch nicht auf dem Bildschirm"
            : "beide Spulen sind nicht verdrahtet (beide Bitfelder 0): die Weiche stellt sich nur auf dem Bildschirm";
    return Finding{e.line, source.Text(e.line), Name(layout, e) + ": " + reason, Severity::Warning};
}

Finding BeyondFinding(const Layout& layout, const LayoutSource& source, const Element& e,
                      const std::vector<int>& bits) {
    const std::string sent = "nur die Bits 1 bis " + std::to_string(layout.bitCount);
    const std::string setting = source.bytesLine != 0 ? "bytes " + std::to_string(layout.bitCount / 8) + " (Zeile " +
                                                            std::to_string(source.bytesLine) + ") sendet " + sent
                                                      : "ohne bytes-Zeile sendet das Stellpult " + sent;
    return {e.line, source.Text(e.line),
            Name(layout, e) + ": " + BitList(bits) + (bits.size() == 1 ? " liegt" : " liegen") +
                " hinter dem Ende der Kette, " + setting +
                "; auf dem Bildschirm schaltet es, auf der Anlage kommt nichts an",
            Severity::Warning};
}

Element ElementOf(const LayoutSource& source, const OutputDriver& d) {
    return Element{source.LineOf(d.kind, d.index), d.kind, d.index};
}

// Which records share a bit with an earlier one, and which drive one bit in
// both their roles.
struct BitSharing {
    std::map<std::pair<Element, Element>, std::vector<SharedBit>> shared;  // (later, earlier)
    std::map<Element, int> self;                                           // a record with both roles on one bit
};

// Each later record names one earlier partner per bit, a harmful one first,
// so that many records on one bit do not say it to each other.
BitSharing ShareBits(const std::vector<OutputDriver>& drivers, const LayoutSource& source) {
    const auto element = [&](const OutputDriver& d) { return ElementOf(source, d); };
    std::map<int, std::vector<OutputDriver>> byBit;
    for (const OutputDriver& d : drivers) byBit[d.bit].push_back(d);

    BitSharing sharing;
    for (auto& [bit, onBit] : byBit) {
        std::stable_sort(onBit.begin(), onBit.end(),
                         [&](const OutputDriver& a, const OutputDriver& b) { return element(a) < element(b); });
        for (std::size_t j = 0; j < onBit.size(); ++j) {
            const Element later = element(onBit[j]);
            std::optional<Element> partner;
            bool partnerHarmful = false;
            for (std::size_t i = 0; i < j && !partnerHarmful; ++i) {
                const Element earlier = element(onBit[i]);
                if (earlier == later) continue;
                const bool harmful = !(earlier.kind == DriverKind::Turnout && later.kind == DriverKind::Turnout);
                if (!partner || harmful) {
                    partner = earlier;
                    partnerHarmful = harmful;
                }
            }
            for (std::size_t i = 0; i < j; ++i) {
                if (element(onBit[i]) == later) sharing.self.emplace(later, bit);
                if (partner && element(onBit[i]) == *partner) {
                    sharing.shared[{later, *partner}].push_back({bit, onBit[j].role, onBit[i].role});
                }
            }
        }
    }
    return sharing;
}

// Bits beyond the chain's end, per record; a chain of no bits is said once
// at the bytes line instead.
void FindBeyondChain(const Layout& layout, const LayoutSource& source, const std::vector<OutputDriver>& drivers,
                     std::vector<Finding>& findings) {
    if (layout.bitCount <= 0) {
        // Every element is beyond a chain of no bits.
        if (!drivers.empty()) {
            findings.push_back({source.bytesLine, source.Text(source.bytesLine),
                                "bytes 0: das Stellpult sendet kein einziges Bit; Weichen, Abschnitte und Fahrregler "
                                "schalten nur auf dem Bildschirm, auf der Anlage kommt nichts an",
                                Severity::Warning});
        }
        return;
    }
    std::map<Element, std::vector<int>> beyond;
    for (const OutputDriver& d : drivers) {
        std::vector<int>& bits = beyond[ElementOf(source, d)];
        if (d.bit > layout.bitCount && std::find(bits.begin(), bits.end(), d.bit) == bits.end()) bits.push_back(d.bit);
    }
    for (const auto& [e, bits] : beyond) {
        if (!bits.empty()) findings.push_back(BeyondFinding(layout, source, e, bits));
    }
}

// Turnouts and sections with both bits 0.
void FindUnwired(const Layout& layout, const LayoutSource& source, std::vector<Finding>& findings) {
    int i = 0;
    for (const TurnoutRecord& turnout : layout.turnouts()) {
        const Element e{source.LineOf(DriverKind::Turnout, i), DriverKind::Turnout, i};
        if (auto f = UnwiredFinding(layout, source, e, turnout.leg2Bit, turnout.leg1Bit))
            findings.push_back(std::move(*f));
        ++i;
    }
    i = 0;
    for (const SectionRecord& section : layout.sections()) {
        const Element e{source.LineOf(DriverKind::Section, i), DriverKind::Section, i};
        if (auto f = UnwiredFinding(layout, source, e, section.throttle0Bit, section.throttle1Bit)) {
            findings.push_back(std::move(*f));
        }
        ++i;
    }
}

}  // namespace

std::string BitList(const std::vector<int>& bits) {
    std::string out = bits.size() == 1 ? "Bit " : "Bits ";
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (i > 0) out += i + 1 == bits.size() ? " und " : ", ";
        out += std::to_string(bits[i]);
    }
    return out;
}

std::vector<Finding> CheckWiring(const Layout& layout, const LayoutSource& source) {
    const std::vector<OutputDriver> drivers = ListDrivers(layout);
    const BitSharing sharing = ShareBits(drivers, source);
    std::vector<Finding> findings;
    for (const auto& [e, bit] : sharing.self) findings.push_back(SelfFinding(layout, source, e, bit));
    for (const auto& [pair, bits] : sharing.shared) {
        findings.push_back(SharedFinding(layout, source, pair.first, pair.second, bits));
    }
    FindBeyondChain(layout, source, drivers, findings);
    FindUnwired(layout, source, findings);
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings;
}

}  // namespace stellpult
