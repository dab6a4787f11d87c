#include "key_check.h"

#include <algorithm>
#include <map>
#include <optional>

#include "element_names.h"
#include "printable_text.h"
#include "text_decoding.h"

namespace stellpult {
namespace {

struct KeyedElement {
    int line = 0;
    DriverKind kind = DriverKind::Turnout;
    int index = 0;
    char32_t key = kNoKey;
};

}  // namespace

std::optional<std::string> Unreachable(char32_t key) {
    switch (key) {
        case U'v':
            return "ist der Befehl \u201EFahrregler 0 vorw\u00E4rts\u201C";
        case U's':
            return "ist der Befehl \u201EFahrregler 0 halt\u201C";
        case U'r':
            return "ist der Befehl \u201EFahrregler 0 r\u00FCckw\u00E4rts\u201C";
        case U'V':
            return "ist der Befehl \u201EFahrregler 1 vorw\u00E4rts\u201C";
        case U'S':
            return "ist der Befehl \u201EFahrregler 1 halt\u201C";
        case U'R':
            return "ist der Befehl \u201EFahrregler 1 r\u00FCckw\u00E4rts\u201C";
        case U'<':
            return "w\u00E4hlt den Schieber von Fahrregler 0";
        case U'>':
            return "w\u00E4hlt den Schieber von Fahrregler 1";
        case U'-':
            return "ist der Befehl \u201EAlles aus\u201C";
        case U'+':
            return "ist der Befehl \u201EWeichen nochmal stellen\u201C";
        case U'\t':
            return "(Tabulator) springt zum n\u00E4chsten Bedienelement";
        case U'\x1B':
            return "(Esc) dr\u00FCckt \u201EEnde\u201C";
        default:
            break;
    }
    if (key < 0x20 || key == 0x7F || (key >= 0x80 && key < 0xA0))
        return std::string("ist ein Steuerzeichen, das sich nicht tippen l\u00E4sst");
    return std::nullopt;
}

namespace {

std::string Quoted(char32_t key) { return "\u201E" + PrintableText(ToUtf8(std::u32string_view(&key, 1))) + "\u201C"; }

}  // namespace

std::vector<Finding> CheckKeys(const Layout& layout, const LayoutSource& source) {
    // Sections first, as a key press operates them.
    std::vector<KeyedElement> elements;
    int i = 0;
    for (const SectionRecord& section : layout.sections()) {
        elements.push_back({source.LineOf(DriverKind::Section, i), DriverKind::Section, i, section.key});
        ++i;
    }
    i = 0;
    for (const TurnoutRecord& turnout : layout.turnouts()) {
        elements.push_back({source.LineOf(DriverKind::Turnout, i), DriverKind::Turnout, i, turnout.key});
        ++i;
    }
    std::stable_sort(elements.begin(), elements.end(),
                     [](const KeyedElement& a, const KeyedElement& b) { return a.line < b.line; });

    std::vector<Finding> findings;
    std::map<char32_t, const KeyedElement*> first;
    for (const KeyedElement& e : elements) {
        const std::string name = ElementName(layout, e.kind, e.index);
        // An empty or missing key field: the space bar does not operate it.
        if (e.key == kNoKey) {
            findings.push_back({e.line, source.Text(e.line),
                                name + ": keine Taste (das Tastenfeld ist leer oder fehlt); nur mit der Maus zu bedienen",
                                Severity::Warning});
            continue;
        }
        if (const auto why = Unreachable(e.key)) {
            findings.push_back({e.line, source.Text(e.line),
                                name + ": die Taste " + Quoted(e.key) + " " + *why + "; nur mit der Maus zu bedienen",
                                Severity::Warning});
            continue;
        }
        const auto [it, isFirst] = first.emplace(e.key, &e);
        if (!isFirst) {
            const KeyedElement& other = *it->second;
            findings.push_back({e.line, source.Text(e.line),
                                name + ": die Taste " + Quoted(e.key) + " hat auch " +
                                    ElementName(layout, other.kind, other.index) + " (Zeile " +
                                    std::to_string(other.line) + "); ein Druck bedient beide",
                                Severity::Warning});
        }
    }
    return findings;
}

}  // namespace stellpult
