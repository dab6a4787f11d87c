// The panel's window: two pages, the track plan, the throttles and the
// curve editor. A view of the session: it forwards its inputs to the
// session and brings its widgets up to date when the session says so.
#pragma once

#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>

#include "panel_session.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTabWidget;

namespace stellpult {

class BitReadout;
class CurveArea;
class Lamp;
class LayoutFileList;
class PlanView;

class MainWindow : public QWidget, private PanelHost {
    Q_OBJECT
public:
    // Shows `session` and does for it what only a window can do, until destroyed.
    explicit MainWindow(PanelSession& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    PanelSession& session() const { return session_; }
    // Puts another face's box on the "Config" page, at the place it chose.
    void AddConfigBox(QWidget* box);
    // "Alles aus" and "Weichen nochmal stellen": no window of the program
    // may cover them.
    QList<QWidget*> CommandButtons() const;

    // For a quit signal, at any moment: ends an open message, ends running
    // pulses and closes the port as closing the window does, and closes it.
    // No message is shown after this.
    void Quit();

signals:
    // The button beside the port list: which device stands behind each entry.
    void PortDevicesRequested();
    // "Bearbeiten…" with a file highlighted in the list, and "Neu…".
    void EditLayoutRequested(const QString& fileName);
    void NewLayoutRequested();
    // The Config page's "Verdrahtung prüfen" and "Verdrahtungsblatt…".
    void WiringTestRequested();
    void WiringSheetRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // PanelHost
    void DiscardPlan() override;
    void DrawPlan() override;
    void ShowPage(Page page) override;
    void FocusSlider(int throttle) override;
    void ShowMessage(const Message& message) override;
    void ProcessEvents() override;

    void BuildConfigPage(QWidget* configPage);
    void BuildPortFrame(QWidget* configPage);
    void BuildCurveFrame(QWidget* configPage);
    void BuildFileFrame(QWidget* configPage);
    void BuildPlanPage(QWidget* planPage);
    void BuildThrottle(QWidget* planPage, int t);
    void ShowLoadWarnings();
    void PlaceOnPage();
    void Sync();
    void RouteKeys(QWidget* widget);
    void Ende();

    PanelSession& session_;
    // Each widget's object name is in widget_names.h, beside its role name.
    QTabWidget* tabs_ = nullptr;
    QWidget* configPage_ = nullptr;
    QPushButton* endeButton_ = nullptr;
    QComboBox* portList_ = nullptr;
    Lamp* portLamp_ = nullptr;
    CurveArea* curveArea_ = nullptr;
    QLabel* curveReadout_ = nullptr;
    LayoutFileList* fileList_ = nullptr;
    bool fileHighlightStale_ = true;   // a load happened since the highlight was last put on the loaded file
    QScrollArea* planArea_ = nullptr;  // the plan scrolls when the screen is smaller
    PlanView* planView_ = nullptr;     // the tracks, sections, legs and their buttons
    BitReadout* bitReadout_ = nullptr;
    QPushButton* allOffButton_ = nullptr;  // "Alles aus"
    QPushButton* resetButton_ = nullptr;   // "Weichen nochmal stellen"
    QPushButton* warningsLine_ = nullptr;  // "3 Warnungen – Details", while the loaded layout has any
    QString warningsText_;
    QPoint allOffWanted_, resetWanted_;  // where the layout puts the command buttons, in pixels
    std::array<QGroupBox*, 2> throttleFrames_{};
    std::array<QSlider*, 2> sliders_{};
    std::array<QLabel*, 2> speedReadouts_{};
    std::array<QRadioButton*, 6> directionOptions_{};
    QMessageBox* openMessage_ = nullptr;  // while ShowMessage waits for OK
};

}  // namespace stellpult
