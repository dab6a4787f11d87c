// The throttle apps' box on the "Config" page: the switch "Telefon-Apps
// (WiThrottle)", where the apps find the panel and how many are connected,
// and the devices allowed to drive, each of which can be removed.
#pragma once

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace stellpult {

class WiThrottleControl;

class WiThrottleBox : public QFrame {
    Q_OBJECT
public:
    explicit WiThrottleBox(WiThrottleControl& control, QWidget* parent = nullptr);

private:
    void Refresh();

    WiThrottleControl& control_;
    QCheckBox* switch_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* devices_ = nullptr;
    QPushButton* remove_ = nullptr;
};

}  // namespace stellpult
