// The port dialog's part for the return wire: "Kette messen" on the chosen
// port, what the last measurement found, and the port's switches for it.
#pragma once

#include <QGroupBox>

class QCheckBox;
class QDialog;
class QLabel;

namespace stellpult {

class PanelSession;

class ChainMeasuringBox : public QGroupBox {
    Q_OBJECT
public:
    ChainMeasuringBox(PanelSession& session, QWidget* parent);

private:
    void Measure();
    void Show();  // from the panel's state and the port's remembered wire
    std::string Device() const;

    PanelSession& session_;
    QLabel* result_ = nullptr;
    QCheckBox* checkEverySend_ = nullptr;
    QCheckBox* measureAtOpening_ = nullptr;
};

// Puts the box into `dialog` (the port dialog, the wiring test), above the
// last item of its vertical layout.
void AddChainMeasuring(QDialog& dialog, PanelSession& session);

}  // namespace stellpult
