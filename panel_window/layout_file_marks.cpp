#include "layout_file_marks.h"

#include <QFile>
#include <QListWidget>

#include "file_io.h"
#include "layout_check.h"
#include "layout_name.h"

namespace stellpult {
namespace {

constexpr int kMostFindingsListed = 15;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

FileVerdict JudgeLayoutFile(const std::filesystem::path& folder, const QString& name) {
    const std::string fileName = QFile::encodeName(name).toStdString();
    if (name.compare(QStringLiteral("paramet.txt"), Qt::CaseInsensitive) == 0) {
        return {FileMark::Clean, QStringLiteral("Die Einstellungen: Schnittstelle, Anlagendatei, Kennlinie")};
    }
    if (!LayoutNamePasses(folder, fileName)) {
        return {FileMark::Unloadable,
                QStringLiteral("L\u00E4dt nicht: der Name besteht die Namenspr\u00FCfung nicht (kein * ? \\ "
                               "und kein Punkt vorn)")};
    }
    std::string reason;
    const std::optional<std::string> bytes = ReadWholeFile(folder / fileName, &reason);
    if (!bytes) return {FileMark::Unloadable, QStringLiteral("L\u00E4dt nicht: ") + FromUtf8(reason)};

    const std::vector<Finding> findings = EveryFinding(CheckLayout(*bytes));
    const auto warnings = std::count_if(findings.begin(), findings.end(),
                                        [](const Finding& f) { return f.severity == Severity::Warning; });
    if (findings.empty()) return {FileMark::Clean, QStringLiteral("Keine Beanstandungen")};
    QStringList lines;
    lines << (warnings > 0 ? QStringLiteral("Der Pr\u00FCfer warnt (stellpult-check nennt alles):")
                           : QStringLiteral("Keine Warnungen, nur Hinweise:"));
    for (std::size_t i = 0; i < findings.size() && i < kMostFindingsListed; ++i) {
        const Finding& finding = findings[i];
        lines << QStringLiteral("Zeile %1%2: %3")
                     .arg(finding.line)
                     .arg(finding.severity == Severity::Note ? QStringLiteral(" (Hinweis)") : QString())
                     .arg(FromUtf8(finding.reason));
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
