#include "port_devices_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "delay_unit_field.h"
#include "delay_unit_setting.h"
#include "panel.h"
#include "port_names.h"
#include "qt_text.h"
#include "serial_devices.h"
#include "user_settings.h"
#include "widget_names.h"

namespace stellpult {
namespace {


}  // namespace

PortDevicesDialog::PortDevicesDialog(PortDevices environment, QWidget* parent, std::string delayEnvironment)
    : QDialog(parent), environment_(std::move(environment)), delayEnvironment_(std::move(delayEnvironment)) {
    setObjectName(widget_names::PortDevicesDialog());
    setWindowTitle(QStringLiteral("Schnittstellen"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Hier w\u00E4hlen Sie, welches Ger\u00E4t hinter den Eintr\u00E4gen \u201ECOM1:\u201C und "
                       "\u201ECOM2:\u201C der Liste steht. Die Wahl gilt f\u00FCr Sie auf diesem Rechner und wird "
                       "nicht in paramet.txt gespeichert. Wird das Stellpult mit der Umgebungsvariablen "
                       "STELLPULT_COM1 oder STELLPULT_COM2 gestartet, gilt deren Ger\u00E4t statt dieser Wahl."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        const QString entry = QString::fromLatin1(kPortEntries[i]);
        auto* list = new QComboBox(this);
        list->setObjectName(widget_names::DeviceList(static_cast<int>(i) + 1));
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        lists_[i] = list;
        form->addRow(entry, list);
        // Every image is shifted at the longest length this device has seen:
        // the boards behind it may be that long.
        auto* chain = new QHBoxLayout;
        chainLengths_[i] = new QLabel(this);
        chainLengths_[i]->setObjectName(widget_names::ChainLength(static_cast<int>(i) + 1));
        chainLengths_[i]->setWordWrap(true);
        auto* forget = new QPushButton(QStringLiteral("Zur\u00FCcksetzen"), this);
        forget->setObjectName(widget_names::ForgetChainLength(static_cast<int>(i) + 1));
        forget->setToolTip(QStringLiteral("Nur wenn die Kette an diesem Ger\u00E4t k\u00FCrzer geworden ist: sonst "
                                          "schiebt eine k\u00FCrzere Anlage ihre Bits in die hinteren Stufen."));
        connect(forget, &QPushButton::clicked, this, [this, i] {
            ForgetChainLength(EffectiveDevice(i));
            ShowChainLength(i);
        });
        connect(list, &QComboBox::currentIndexChanged, this, [this, i] { ShowChainLength(i); });
        chain->addWidget(chainLengths_[i], 1);
        chain->addWidget(forget);
        form->addRow(QString(), chain);
        if (!environment_[i].empty()) {
            auto* note = new QLabel(
                QStringLiteral("Die Umgebungsvariable %1 ist gesetzt: solange sie gesetzt ist, steht %2 hinter "
                               "diesem Eintrag.")
                    .arg(QString::fromLatin1(kPortVariables[i]), FromUtf8(environment_[i])),
                this);
            note->setObjectName(widget_names::DeviceOverride(static_cast<int>(i) + 1));
            note->setWordWrap(true);
            note->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0);"));
            form->addRow(QString(), note);
        }
    }
    // Long cables to the boards need the lines to rest longer after each change.
    const std::optional<double> variable = delayEnvironment_.empty() ? std::nullopt : ParseDelayUnit(delayEnvironment_);
    delayUnit_ = new DelayUnitField(ReadStoredDelayUnit().value_or(kDefaultDelayUnitMicroseconds), variable, this);
    form->addRow(QStringLiteral("Takt"), delayUnit_);
    if (!delayEnvironment_.empty()) {
        const QString text =
            variable ? QStringLiteral("%1 ist gesetzt: %2 \u00B5s gelten, solange die Variable gesetzt ist.")
                           .arg(QString::fromLatin1(kDelayVariable))
                           .arg(*variable)
                     : FromUtf8(DelayVariableRefusal(delayEnvironment_)) +
                           QStringLiteral(" Es gilt der Takt hier.");
        auto* note = new QLabel(text, this);
        note->setObjectName(widget_names::DelayOverride());
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0);"));
        form->addRow(QString(), note);
    }
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    auto* rescan = buttons->addButton(QStringLiteral("Neu suchen"), QDialogButtonBox::ActionRole);
    rescan->setObjectName(widget_names::RescanButton());
    rescan->setToolTip(
        QStringLiteral("Sucht die Ger\u00E4te neu, zum Beispiel nachdem ein USB-Adapter eingesteckt wurde."));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(rescan, &QPushButton::clicked, this, [this] { ListDevices(chosen()); });
    layout->addWidget(buttons);

    ListDevices(ReadStoredPortDevices());
}

std::string PortDevicesDialog::EffectiveDevice(std::size_t entry) const {
    const PortDevices devices = effective();
    return DeviceForEntry(kPortEntries[entry], LineSettings{.com1Device = devices[0], .com2Device = devices[1]});
}

void PortDevicesDialog::ShowChainLength(std::size_t entry) {
    if (!chainLengths_[entry]) return;
    const int bits = StoredChainLength(EffectiveDevice(entry));
    chainLengths_[entry]->setText(
        bits == 0 ? QStringLiteral("Kettenl\u00E4nge: noch unbekannt")
                  : QStringLiteral("Kettenl\u00E4nge: %1 Bit (das l\u00E4ngste Bild an diesem Ger\u00E4t); jedes "
                                   "Bild wird so lang gesendet, hinten mit Nullen.")
                        .arg(bits));
}

void PortDevicesDialog::ListDevices(const PortDevices& selected) {
    const QList<SerialDevice> devices = ListSerialDevices();
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        QComboBox* list = lists_[i];
        list->clear();
        const std::string own = DeviceForEntry(kPortEntries[i], LineSettings{});
        list->addItem(QStringLiteral("Eingebaute Schnittstelle (%1)").arg(FromUtf8(own)), QString());
        for (const SerialDevice& device : devices) {
            if (device.path == FromUtf8(own)) continue;  // it is the entry above
            list->addItem(
                device.details.isEmpty() ? device.path : device.path + QStringLiteral(" \u2013 ") + device.details,
                device.path);
        }
        list->addItem(QStringLiteral("Simulierte Anlage"), QString::fromLatin1(kSimulatedDevice));
        // A device chosen before that is not plugged in now stays choosable.
        const QString wanted = FromUtf8(selected[i]);
        int index = list->findData(wanted);
        if (index < 0) {
            list->addItem(wanted + QStringLiteral(" (nicht gefunden)"), wanted);
            index = list->count() - 1;
        }
        list->setCurrentIndex(index);
        ShowChainLength(i);
    }
}

PortDevices PortDevicesDialog::chosen() const {
    PortDevices devices;
    for (std::size_t i = 0; i < lists_.size(); ++i) devices[i] = ToUtf8(lists_[i]->currentData().toString());
    return devices;
}

double PortDevicesDialog::chosenDelayUnit() const { return delayUnit_->chosen(); }

void PortDevicesDialog::ShowTimesFor(int bitCount) { delayUnit_->ShowTimesFor(bitCount); }

double PortDevicesDialog::effectiveDelayUnit() const {
    return EffectiveDelayUnit(delayEnvironment_, chosenDelayUnit());
}

void PortDevicesDialog::accept() {
    StorePortDevices(chosen());
    StoreDelayUnit(chosenDelayUnit());
    QDialog::accept();
}

}  // namespace stellpult
