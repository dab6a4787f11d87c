// The remote control's box on the "Config" page: the switch, the address as
// text and QR code, the port, a new code and how many phones are connected.
#pragma once

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace stellpult {

class QrCodeView;
class RemoteControl;

class RemoteBox : public QGroupBox {
    Q_OBJECT
public:
    explicit RemoteBox(RemoteControl& control, QWidget* parent = nullptr);

private:
    void Refresh();
    void ShowLargeCode();

    RemoteControl& control_;
    QLabel* address_ = nullptr;
    QrCodeView* code_ = nullptr;
    QSpinBox* port_ = nullptr;
    QPushButton* newCode_ = nullptr;
    QLabel* count_ = nullptr;
    QCheckBox* stopOnSilence_ = nullptr;
};

}  // namespace stellpult
