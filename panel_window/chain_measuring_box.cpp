#include "chain_measuring_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "panel_session.h"
#include "qt_text.h"
#include "user_settings.h"
#include "widget_names.h"

namespace stellpult {

ChainMeasuringBox::ChainMeasuringBox(PanelSession& session, QWidget* parent)
    : QGroupBox(QStringLiteral("R\u00FCckleitung (letztes Register QH\u2032 an CTS)"), parent), session_(session) {
    setObjectName(widget_names::ChainMeasuring());
    auto* layout = new QVBoxLayout(this);
    result_ = new QLabel(this);
    result_->setObjectName(widget_names::ChainMeasured());
    result_->setWordWrap(true);
    auto* measure = new QPushButton(QStringLiteral("Kette messen"), this);
    measure->setObjectName(widget_names::MeasureChainButton());
    measure->setToolTip(
        QStringLiteral("Schiebt ein Muster durch die Kette, ohne es zu \u00FCbernehmen: die "
                       "Ausg\u00E4nge bleiben, wie sie sind."));
    checkEverySend_ = new QCheckBox(QStringLiteral("Jede \u00DCbertragung pr\u00FCfen"), this);
    checkEverySend_->setObjectName(widget_names::CheckEverySend());
    measureAtOpening_ = new QCheckBox(QStringLiteral("Beim \u00D6ffnen der Schnittstelle messen"), this);
    measureAtOpening_->setObjectName(widget_names::MeasureAtOpening());
    layout->addWidget(result_);
    layout->addWidget(measure);
    layout->addWidget(checkEverySend_);
    layout->addWidget(measureAtOpening_);
    connect(measure, &QPushButton::clicked, this, &ChainMeasuringBox::Measure);
    connect(checkEverySend_, &QCheckBox::toggled, this,
            [this](bool on) { session_.Run([on](Panel& panel) { panel.CheckEverySend(on); }); });
    connect(measureAtOpening_, &QCheckBox::toggled, this,
            [this](bool on) { StoredChainLengths().SetMeasureAtOpening(Device(), on); });
    Show();
}

std::string ChainMeasuringBox::Device() const {
    const int entry = session_.state().portIndex;
    return entry < 0 ? std::string() : session_.lines().DeviceFor(kPortEntries[entry]);
}

void ChainMeasuringBox::Measure() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    session_.Run([](Panel& panel) { panel.MeasureChain(); });
    QApplication::restoreOverrideCursor();
    Show();
}

void ChainMeasuringBox::Show() {
    const PanelState& s = session_.state();
    const bool open = s.port == PortStatus::Open;
    const std::optional<ReturnWire> wire = StoredChainLengths().Wire(Device());
    QString text;
    if (!open)
        text = QStringLiteral("Keine Schnittstelle offen.");
    else if (s.chain.measured)
        text = FromUtf8(MeasurementText(*s.chain.measured));
    else if (wire)
        text = QStringLiteral("Zuletzt gemessen: %1 Register, R\u00FCckleitung %2")
                   .arg(wire->bits / kBitsPerRegister)
                   .arg(wire->inverted ? QStringLiteral("invertiert") : QStringLiteral("nicht invertiert"));
    else
        text = QStringLiteral("Noch nicht gemessen.");
    result_->setText(text);
    findChild<QPushButton*>(QStringLiteral("measureChain"))->setEnabled(open);
    const QSignalBlocker blockCheck(checkEverySend_);
    checkEverySend_->setEnabled(wire.has_value());
    checkEverySend_->setChecked(wire && wire->checkEverySend);
    const QSignalBlocker blockOpening(measureAtOpening_);
    measureAtOpening_->setEnabled(s.portIndex >= 0);
    measureAtOpening_->setChecked(StoredChainLengths().MeasureAtOpening(Device()));
}

void AddChainMeasuring(QDialog& dialog, PanelSession& session) {
    auto* layout = static_cast<QVBoxLayout*>(dialog.layout());
    layout->insertWidget(layout->count() - 1, new ChainMeasuringBox(session, &dialog));
    dialog.adjustSize();
}

}  // namespace stellpult
