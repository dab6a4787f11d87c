// "Simulierte Anlage": the simulated chain's latched outputs as lamps, eight
// to a register, numbered from 1. The window sits fully on the screen beside
// the panel, or below it when there is no room, as large as its lamps but
// never beyond the screen: more registers to a row first, then a scroll bar.
// Where it must stand over the panel, it keeps clear of the panel's command
// buttons: a click meant for "Alles aus" never reaches the lamps.
#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

class QScrollArea;

namespace stellpult {

class LampField;

class SimulatedLayoutView : public QWidget {
public:
    explicit SimulatedLayoutView(QWidget* parent = nullptr);

    // The outputs of the latest latch, output 1 first.
    void ShowOutputs(const std::vector<bool>& outputs);
    const std::vector<bool>& outputs() const;
    // Where lamp n (from 1) is drawn in this window, for tests and tooltips.
    QRect LampRect(int n) const;
    // Registers of eight lamps side by side in one row.
    int registersPerRow() const;

    // Places the window beside `panel`, and again whenever the panel comes
    // to cover it (a new layout resizes the panel).
    void PlaceBeside(QWidget& panel);
    // Widgets of the panel this window never covers while it can stand
    // elsewhere; it moves away whenever one of them comes under it.
    void KeepClearOf(const QList<QWidget*>& widgets);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the window to its lamps within the screen and places it.
    void Fit();
    // The widgets kept clear of, on the screen.
    std::vector<QRect> KeptClear() const;

    LampField* field_;
    QScrollArea* scroll_;
    QPointer<QWidget> panel_;
    QList<QPointer<QWidget>> keepClear_;
};

}  // namespace stellpult
