#include "coil_check.h"

#include <map>
#include <string>

#include "printable_text.h"
#include "text_decoding.h"

namespace stellpult {

std::vector<Finding> CheckCoilLimit(const Layout& layout, const LayoutSource& source) {
    std::vector<Finding> findings;
    const int limit = layout.coilLimit;
    if (limit == kNoCoilLimit) return findings;
    const auto lineOf = [&](std::size_t turnout) {
        return turnout < source.turnoutLines.size() ? source.turnoutLines[turnout] : 0;
    };
    const std::string allowed = "spulen erlaubt " + std::to_string(limit) + " auf einmal";

    // One bit drives every coil wired to it: a throw energises them all,
    // whatever the limit says.
    std::map<int, int> coilsOnBit;
    for (const TurnoutRecord& r : layout.turnouts()) {
        for (int bit : {r.leg2Bit, r.leg1Bit}) {
            if (bit != OutputImage::kNotWired) ++coilsOnBit[bit];
        }
    }
    const std::span<const TurnoutRecord> records = layout.turnouts();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TurnoutRecord& r = records[i];
        for (int bit : {r.leg2Bit, r.leg1Bit}) {
            if (bit == OutputImage::kNotWired || coilsOnBit[bit] <= limit) continue;
            findings.push_back({lineOf(i), source.Text(lineOf(i)),
                                "Weiche " + std::to_string(i + 1) + ": Bit " + std::to_string(bit) + " schaltet " +
                                    std::to_string(coilsOnBit[bit]) + " Spulen zugleich, " + allowed,
                                Severity::Warning});
            break;
        }
    }

    // One key throws every turnout that has it: those beyond the limit wait.
    std::map<char32_t, std::vector<std::size_t>> byKey;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].key != U' ') byKey[records[i].key].push_back(i);
    }
    for (const auto& [key, turnouts] : byKey) {
        if (static_cast<int>(turnouts.size()) <= limit) continue;
        const std::size_t last = turnouts.back();
        findings.push_back({lineOf(last), source.Text(lineOf(last)),
                            "die Taste \u201E" + PrintableText(ToUtf8(std::u32string_view(&key, 1))) +
                                "\u201C stellt " + std::to_string(turnouts.size()) + " Weichen zugleich, " + allowed +
                                ": die \u00FCbrigen schalten erst nach dem ersten Puls",
                            Severity::Warning});
    }
    return findings;
}

}  // namespace stellpult
