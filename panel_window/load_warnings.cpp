#include "load_warnings.h"

#include <QStringList>

#include "file_io.h"
#include "layout_check.h"
#include "layout_file_marks.h"
#include "qt_text.h"

namespace stellpult {
namespace {

void IndicesOnLine(const std::vector<int>& recordLines, int line, std::set<int>& into) {
    for (std::size_t i = 0; i < recordLines.size(); ++i) {
        if (recordLines[i] == line) into.insert(static_cast<int>(i));
    }
}

}  // namespace

LoadWarnings WarningsAbout(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = ReadWholeFile(file);
    if (!bytes) return {};
    const LayoutCheck check = CheckLayout(*bytes);
    LoadWarnings result;
    for (const Finding& finding : EveryFinding(check)) {
        if (finding.severity != Severity::Warning) continue;
        result.warnings.push_back(finding);
        IndicesOnLine(check.source.turnoutLines, finding.line, result.turnouts);
        IndicesOnLine(check.source.sectionLines, finding.line, result.sections);
    }
    return result;
}

QString WarningsLine(std::size_t count) {
    return count == 1 ? QStringLiteral("1 Warnung \u2013 Details")
                      : QStringLiteral("%1 Warnungen \u2013 Details").arg(count);
}

QString WarningsText(const std::vector<Finding>& warnings) {
    QStringList lines;
    for (const Finding& finding : warnings) {
        // Line 0 is the file as a whole, not a line of it.
        const QString where = finding.line > 0 ? QStringLiteral("Zeile %1").arg(finding.line) : QStringLiteral("Datei");
        lines << WrappedForTooltip(where + QStringLiteral(": ") + FromUtf8(finding.reason));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace stellpult
