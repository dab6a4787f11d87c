#include "withrottle_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "twips.h"
#include "withrottle_control.h"

namespace stellpult {

WiThrottleBox::WiThrottleBox(WiThrottleControl& control, QWidget* parent) : QFrame(parent), control_(control) {
    setObjectName(QStringLiteral("TelefonApps"));
    // Under the curve and the file list, across the page.
    setGeometry(PxRect(480, 7500, 10620, 540));

    // A switch of its own rather than a checkable frame: the allowed
    // phones can be removed while the server is off too.
    switch_ = new QCheckBox(QStringLiteral("Telefon-Apps (WiThrottle)"), this);
    switch_->setObjectName(QStringLiteral("TelefonAppsAn"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("TelefonAppsStatus"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    devices_ = new QComboBox(this);
    devices_->setObjectName(QStringLiteral("TelefonAppsZugelassen"));
    devices_->setToolTip(QStringLiteral("Telefone, die fahren d\u00FCrfen"));
    remove_ = new QPushButton(QStringLiteral("Entfernen"), this);
    remove_->setObjectName(QStringLiteral("TelefonAppsEntfernen"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    switch_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    devices_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    devices_->setMinimumContentsLength(18);
    row->addWidget(switch_);
    row->addWidget(status_, 1);
    row->addWidget(devices_);
    row->addWidget(remove_);

    connect(switch_, &QCheckBox::toggled, this, [this](bool on) {
        control_.SetOn(on);
        Refresh();
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        const QString id = devices_->currentData().toString();
        if (!id.isEmpty()) control_.devices().Remove(id);
    });
    connect(&control_, &WiThrottleControl::Changed, this, &WiThrottleBox::Refresh);
    Refresh();
}

void WiThrottleBox::Refresh() {
    const bool on = control_.on();
    {
        const QSignalBlocker block(switch_);
        switch_->setChecked(on);
    }
    status_->setText(on ? QStringLiteral("%1  Apps: %2").arg(control_.address()).arg(control_.server().clientCount())
                        : QStringLiteral("Aus"));
    const QString current = devices_->currentData().toString();
    devices_->clear();
    for (const auto& [id, name] : control_.devices().remembered())
        devices_->addItem(QStringLiteral("%1 (%2)").arg(name.isEmpty() ? id : name, id), id);
    if (devices_->count() == 0) devices_->addItem(QStringLiteral("kein Telefon zugelassen"));
    devices_->setCurrentIndex(std::max(0, devices_->findData(current)));
    devices_->setEnabled(!control_.devices().remembered().empty());
    remove_->setEnabled(!control_.devices().remembered().empty());
}

}  // namespace stellpult
