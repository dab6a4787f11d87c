// The panel's window: two pages, the track plan, the throttles and the
// curve editor. It forwards input to the panel and redraws from its state.
#pragma once

#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>

#include "panel.h"

class QComboBox;
class QFileSystemWatcher;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTabWidget;

namespace stellpult {

class BitReadout;
class CurveArea;
class Lamp;
class PlanView;

class MainWindow : public QWidget, private PanelHost {
    Q_OBJECT
public:
    MainWindow(LineLibrary& lines, std::filesystem::path workingDirectory, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The first load; the window is shown after it.
    void Start();
    const Panel& panel() const { return panel_; }
    // Runs one panel operation for a user's input, then brings every widget
    // up to date. The one path from input to the panel.
    void Run(const std::function<void(Panel&)>& operation);
    // Sends go to `sink` from now on (before Start); its latch reports come
    // back through Run.
    void UseSink(OutputSink& sink) { panel_.UseSink(sink); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // PanelHost
    void DiscardPlan() override;
    void DrawPlan() override;
    void ShowPage(Page page) override;
    void FocusSlider(int throttle) override;
    void ShowMessage(const Message& message) override;
    void ProcessEvents() override;

    void BuildConfigPage(QWidget* page);
    void BuildPlanPage(QWidget* page);
    void BuildThrottle(QWidget* page, int t);
    void RefreshFileList();
    void SelectCurrentFile();
    void Sync();
    void RouteKeys(QWidget* widget);
    void Ende();

    LineLibrary& lines_;
    Panel panel_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* ende_ = nullptr;
    QComboBox* ports_ = nullptr;
    Lamp* lamp_ = nullptr;
    CurveArea* curve_ = nullptr;
    QLabel* curveReadout_ = nullptr;
    QListWidget* files_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    QScrollArea* planArea_ = nullptr;  // the plan scrolls when the screen is smaller
    PlanView* plan_ = nullptr;
    BitReadout* readout_ = nullptr;
    QPushButton* allOff_ = nullptr;
    QPushButton* reset_ = nullptr;
    std::array<QGroupBox*, 2> frames_{};
    std::array<QSlider*, 2> sliders_{};
    std::array<QLabel*, 2> speedReadouts_{};
    std::array<QRadioButton*, 6> options_{};
};

}  // namespace stellpult
