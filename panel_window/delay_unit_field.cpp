#include "delay_unit_field.h"

#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QVBoxLayout>

#include "delay_unit_setting.h"
#include "layout_records.h"
#include "line_settings.h"
#include "send_time.h"
#include "widget_names.h"

namespace stellpult {
namespace {

QString Seconds(double milliseconds) { return QLocale(QLocale::German).toString(milliseconds / 1000.0, 'f', 2); }

}  // namespace

DelayUnitField::DelayUnitField(double chosen, std::optional<double> inForce, QWidget* parent)
    : QWidget(parent), inForce_(inForce), bitCount_(kDefaultBitCount) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    box_ = new QSpinBox(this);
    box_->setObjectName(widget_names::DelayUnit());
    box_->setRange(kSmallestChosenDelayUnit, static_cast<int>(kLongestDelayUnitMicroseconds));
    box_->setSuffix(QStringLiteral(" \u00B5s"));
    box_->setValue(static_cast<int>(chosen));
    box_->setToolTip(QStringLiteral("Wartezeit nach jedem Wechsel der Leitungen; ein Bit braucht zwei"));
    layout->addWidget(box_, 0, Qt::AlignLeft);
    times_ = new QLabel(this);
    times_->setObjectName(widget_names::SendTime());
    times_->setWordWrap(true);
    layout->addWidget(times_);
    warning_ = new QLabel(this);
    warning_->setObjectName(widget_names::LongSendWarning());
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0);"));
    layout->addWidget(warning_);
    connect(box_, &QSpinBox::valueChanged, this, &DelayUnitField::ShowTimes);
    ShowTimes();
}

double DelayUnitField::chosen() const { return box_->value(); }

void DelayUnitField::ShowTimesFor(int bitCount) {
    bitCount_ = bitCount;
    ShowTimes();
}

void DelayUnitField::ShowTimes() {
    const double unit = inForce_.value_or(chosen());
    const double send = SendMilliseconds(bitCount_, unit);
    times_->setText(QStringLiteral("Bei %1 Bit dauert ein Senden %2 s; eine Spule ist bis zu %3 s an.")
                        .arg(bitCount_)
                        .arg(Seconds(send), Seconds(CoilOnMilliseconds(bitCount_, unit))));
    const bool slow = send > kLongSendMilliseconds;
    warning_->setText(slow ? QStringLiteral("Achtung: ein Senden dauert l\u00E4nger als %1 s. So lange wartet auch "
                                            "\u201EAlles aus\u201C, und jede Spule bleibt so viel l\u00E4nger an.")
                                 .arg(kLongSendMilliseconds / 1000.0)
                           : QString());
    warning_->setVisible(slow);
}

}  // namespace stellpult
