#include "first_start.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "message_box.h"
#include "folder_name.h"
#include "widget_names.h"

// The resources of a static library are registered only when asked for by name.
static void RegisterExamples() { Q_INIT_RESOURCE(examples); }

namespace stellpult {
namespace {

QString Native(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QFile::decodeName(path.string().c_str()));
}

}  // namespace

std::filesystem::path OfferedFolder(const std::filesystem::path& home) { return home / "Stellpult"; }

bool CreateExampleFolder(const std::filesystem::path& folder, QString* reason) {
    RegisterExamples();
    const QDir dir(QFile::decodeName(folder.string().c_str()));
    if (!dir.mkpath(QStringLiteral("."))) {
        *reason = QStringLiteral("Der Ordner %1 lie\u00DF sich nicht anlegen.").arg(Native(folder));
        return false;
    }
    // Written rather than copied: a copy from the resources would be read-only,
    // and "Speichern" must be able to rewrite paramet.txt.
    for (const QString& name : {QStringLiteral("norvalde.txt"), QStringLiteral("paramet.txt")}) {
        QFile target(dir.filePath(name));
        if (target.exists()) continue;
        QFile example(QStringLiteral(":/examples/") + name);
        if (!example.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly) ||
            target.write(example.readAll()) < 0 || !target.flush()) {
            *reason = QStringLiteral("%1 lie\u00DF sich nicht schreiben: %2")
                          .arg(QDir::toNativeSeparators(target.fileName()), target.errorString());
            return false;
        }
    }
    return true;
}

std::optional<std::filesystem::path> OfferWorkingFolder(const std::filesystem::path& home, QWidget* parent) {
    const std::filesystem::path offered = OfferedFolder(home);
    QMessageBox box(QMessageBox::Question, QStringLiteral("stellpult"),
                    QStringLiteral("stellpult arbeitet in einem Ordner mit den Konfigurationsdateien (*.txt) und "
                                   "paramet.txt. Noch ist keiner gew\u00E4hlt.\n\nSoll der Ordner %1 mit der "
                                   "Beispielanlage \u201ENorvalde\u201C angelegt werden?")
                        .arg(ShortFolderName(Native(offered))),
                    QMessageBox::NoButton, parent);
    box.setObjectName(widget_names::FirstStart());
    box.setInformativeText(
        QStringLiteral("Den Ordner kann man auch beim Start nennen: stellpult ORDNER. Den zuletzt benutzten Ordner "
                       "merkt sich das Stellpult."));
    QPushButton* create = box.addButton(QStringLiteral("Anlegen"), QMessageBox::AcceptRole);
    create->setObjectName(widget_names::FirstStartCreate());
    QPushButton* choose = box.addButton(QStringLiteral("Anderen Ordner w\u00E4hlen \u2026"), QMessageBox::ActionRole);
    choose->setObjectName(widget_names::FirstStartChoose());
    box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole)->setObjectName(widget_names::FirstStartCancel());
    box.setDefaultButton(create);
    MessageBox::Exec(box);

    if (box.clickedButton() == create) {
        QString reason;
        if (CreateExampleFolder(offered, &reason)) return offered;
        MessageBox::Warn(parent, QStringLiteral("stellpult"), reason);
        return std::nullopt;
    }
    if (box.clickedButton() == choose) {
        const QString folder = QFileDialog::getExistingDirectory(parent, QStringLiteral("Arbeitsordner w\u00E4hlen"),
                                                                 QFile::decodeName(home.string().c_str()));
        if (!folder.isEmpty()) return std::filesystem::path(QFile::encodeName(folder).toStdString());
    }
    return std::nullopt;
}

}  // namespace stellpult
