#include "layout_file_marks.h"

#include <QFile>
#include <QListWidget>

#include "file_io.h"
#include "layout_check.h"
#include "layout_name.h"
#include "qt_text.h"

namespace stellpult {
namespace {

constexpr int kMostFindingsListed = 15;


}  // namespace

QString WrappedForTooltip(const QString& text) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        bool startOfLine = true;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            if (!startOfLine && line.size() + 1 + word.size() > kTooltipColumns) {
                lines << line;
                line = QStringLiteral("  ");  // a broken line goes on indented
                startOfLine = true;
            }
            if (!startOfLine) line += QLatin1Char(' ');
            line += word;
            startOfLine = false;
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

FileVerdict JudgeLayoutFile(const std::filesystem::path& folder, const QString& name) {
    const std::string fileName = QFile::encodeName(name).toStdString();
    if (const std::string problem = LayoutNameProblem(folder, fileName); !problem.empty()) {
        return {FileMark::Unloadable, WrappedForTooltip(QStringLiteral("L\u00E4dt nicht: ") + FromUtf8(problem))};
    }
    std::string reason;
    const std::optional<std::string> bytes = ReadWholeFile(folder / fileName, &reason);
    if (!bytes) {
        return {FileMark::Unloadable, WrappedForTooltip(QStringLiteral("L\u00E4dt nicht: ") + FromUtf8(reason))};
    }

    const std::vector<Finding> findings = EveryFinding(CheckLayout(*bytes));
    const auto warnings = std::count_if(findings.begin(), findings.end(),
                                        [](const Finding& f) { return f.severity == Severity::Warning; });
    if (findings.empty()) return {FileMark::Clean, QStringLiteral("Keine Beanstandungen")};
    QStringList lines;
    lines << (warnings > 0 ? QStringLiteral("Der Pr\u00FCfer warnt (stellpult-check nennt alles):")
                           : QStringLiteral("Keine Warnungen, nur Hinweise:"));
    for (std::size_t i = 0; i < findings.size() && i < kMostFindingsListed; ++i) {
        const Finding& finding = findings[i];
        // Line 0 is the file as a whole, not a line of it.
        const QString where = finding.line > 0 ? QStringLiteral("Zeile %1").arg(finding.line) : QStringLiteral("Datei");
        lines << WrappedForTooltip(
            QStringLiteral("%1%2: %3")
                .arg(where, finding.severity == Severity::Note ? QStringLiteral(" (Hinweis)") : QString(),
                     FromUtf8(finding.reason)));
    }
    if (findings.size() > kMostFindingsListed) {
        lines << QStringLiteral("\u2026 und %1 weitere").arg(findings.size() - kMostFindingsListed);
    }
    return {warnings > 0 ? FileMark::Warned : FileMark::Clean, lines.join(QLatin1Char('\n'))};
}

void MarkLayoutFiles(QListWidget& list, const std::filesystem::path& folder) {
    for (int i = 0; i < list.count(); ++i) {
        QListWidgetItem* item = list.item(i);
        const FileVerdict verdict = JudgeLayoutFile(folder, item->text());
        item->setToolTip(verdict.tooltip);
        item->setData(Qt::UserRole, static_cast<int>(verdict.mark));
        QFont font = list.font();
        font.setItalic(verdict.mark == FileMark::Unloadable);
        item->setFont(font);
        switch (verdict.mark) {
            case FileMark::Clean:
                item->setData(Qt::ForegroundRole, QVariant());
                break;
            case FileMark::Warned:
                item->setForeground(QColor(200, 80, 0));
                break;
            case FileMark::Unloadable:
                item->setForeground(QColor(128, 128, 128));
                break;
        }
    }
}

}  // namespace stellpult
