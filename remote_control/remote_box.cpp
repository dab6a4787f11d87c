#include "remote_box.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "qr_code.h"
#include "remote_control.h"
#include "twips.h"

namespace stellpult {

RemoteBox::RemoteBox(RemoteControl& control, QWidget* parent)
    : QGroupBox(QStringLiteral("Fernbedienung"), parent), control_(control) {
    setObjectName(QStringLiteral("Fernbedienung"));
    setCheckable(true);
    // Beside the port frame, above the curve and file frames.
    setGeometry(PxRect(3750, 0, 7620, 1380));

    address_ = new QLabel(this);
    address_->setObjectName(QStringLiteral("FernbedienungAdresse"));
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    code_ = new QrCodeView(this);
    code_->setObjectName(QStringLiteral("FernbedienungQr"));
    code_->setFixedSize(Px(1005), Px(1005));
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("FernbedienungPort"));
    port_->setRange(1, 65535);
    port_->setPrefix(QStringLiteral("Port "));
    newCode_ = new QPushButton(QStringLiteral("Neuer Code"), this);
    newCode_->setObjectName(QStringLiteral("FernbedienungNeuerCode"));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("FernbedienungVerbunden"));
    stopOnSilence_ = new QCheckBox(QStringLiteral("Regler anhalten, wenn das Telefon schweigt"), this);
    stopOnSilence_->setObjectName(QStringLiteral("FernbedienungReglerAnhalten"));
    stopOnSilence_->setToolTip(
        QStringLiteral("Hat ein Telefon einen Regler zuletzt bewegt und meldet es sich 3 s lang nicht, "
                       "geht dieser Regler auf \u201Es\u201C."));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(Px(120), Px(30), Px(60), Px(45));
    grid->setVerticalSpacing(Px(15));
    grid->addWidget(address_, 0, 0, 1, 3);
    grid->addWidget(port_, 1, 0);
    grid->addWidget(newCode_, 1, 1);
    grid->addWidget(count_, 1, 2);
    grid->addWidget(stopOnSilence_, 2, 0, 1, 3);
    grid->addWidget(code_, 0, 3, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnStretch(2, 1);

    connect(this, &QGroupBox::toggled, this, [this](bool on) {
        control_.SetOn(on);
        Refresh();
    });
    connect(port_, &QSpinBox::editingFinished, this,
            [this] { control_.SetPort(static_cast<quint16>(port_->value())); });
    connect(newCode_, &QPushButton::clicked, this, [this] { control_.NewCode(); });
    connect(stopOnSilence_, &QCheckBox::toggled, this, [this](bool on) { control_.SetStopOnSilence(on); });
    connect(code_, &QrCodeView::Clicked, this, &RemoteBox::ShowLargeCode);
    connect(&control_, &RemoteControl::Changed, this, &RemoteBox::Refresh);
    Refresh();
}

void RemoteBox::Refresh() {
    const bool on = control_.server().listening();
    {
        const QSignalBlocker block(this);
        setChecked(on);
    }
    const QString address = control_.address();
    if (on) {
        address_->setText(address);
        address_->setStyleSheet(QString());
    } else if (!control_.server().errorText().isEmpty() && control_.settings().on) {
        address_->setText(
            QStringLiteral("Port %1: %2").arg(control_.settings().port).arg(control_.server().errorText()));
        address_->setStyleSheet(QStringLiteral("color: rgb(200,0,0)"));
    } else {
        address_->setText(QStringLiteral("Aus: kein Port offen"));
        address_->setStyleSheet(QString());
    }
    code_->setText(address);
    code_->setVisible(on);
    {
        const QSignalBlocker block(port_);
        port_->setValue(on ? control_.server().port() : control_.settings().port);
    }
    {
        const QSignalBlocker block(stopOnSilence_);
        stopOnSilence_->setChecked(control_.settings().stopOnSilence);
    }
    const int phones = control_.server().clientCount();
    count_->setText(QStringLiteral("Verbunden: %1").arg(phones));
    // The port changes only while no port is open; the rest only matters while one is.
    port_->setEnabled(!on);
    newCode_->setEnabled(on);
    count_->setEnabled(on);
}

void RemoteBox::ShowLargeCode() {
    if (code_->text().isEmpty()) return;
    QDialog dialog(window());
    dialog.setWindowTitle(QStringLiteral("Fernbedienung"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* large = new QrCodeView(&dialog);
    large->setText(code_->text());
    large->setFixedSize(360, 360);
    auto* text = new QLabel(code_->text(), &dialog);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(large, 0, Qt::AlignHCenter);
    layout->addWidget(text);
    dialog.exec();
}

}  // namespace stellpult
