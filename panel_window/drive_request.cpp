#include "drive_request.h"

#include <QMessageBox>
#include <QPushButton>

#include "message_box.h"

namespace stellpult {

bool AskToLetDrive(QWidget* parent, const QString& name) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Telefon-Apps"),
                    QStringLiteral("Telefon \u201E%1\u201C m\u00F6chte fahren").arg(name), QMessageBox::NoButton,
                    parent);
    QPushButton* allow = box.addButton(QString::fromUtf8(kAllowButtonName), QMessageBox::AcceptRole);
    allow->setObjectName(QString::fromUtf8(kAllowButtonName));
    QPushButton* refuse = box.addButton(QString::fromUtf8(kRefuseButtonName), QMessageBox::RejectRole);
    refuse->setObjectName(QString::fromUtf8(kRefuseButtonName));
    box.setDefaultButton(refuse);
    box.setEscapeButton(refuse);
    MessageBox::Exec(box);
    return box.clickedButton() == allow;
}

}  // namespace stellpult
