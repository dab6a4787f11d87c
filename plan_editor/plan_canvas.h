// The plan being drawn: the panel's own painting over a dot grid, the
// buttons and frames as boxes, the selection and the elements a finding
// concerns outlined. It turns the mouse and the keys into requests; the
// window makes the edits.
#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>
#include <vector>

#include "editor_model.h"
#include "element_shapes.h"
#include "panel_state.h"

namespace stellpult {

enum class EditorTool {
    Select,        // select and move
    Track,         // gleis: two grid points
    Section,       // agleis: two grid points
    Turnout,       // weiche: tip, end of leg 1, end of leg 2
    Throttle,      // freg: top left corner of the frame
    AllOffButton,  // skaus
    ResetButton,   // skwei
    WindowSize,    // breit, hoch: the window's lower right corner
    // fahrstrasse: a click on empty ground places a route's button; with a
    // route selected, clicks on turnouts and sections step its parts.
    Route,
};

class PlanCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PlanCanvas(const EditorModel& model, QWidget* parent = nullptr);

    EditorTool tool() const { return tool_; }
    void SetTool(EditorTool tool);

    const std::vector<ElementRef>& selection() const { return selection_; }
    void Select(std::vector<ElementRef> elements);
    // Tab order: the order of the file's lines.
    void SelectNext(bool backwards);

    double zoom() const { return zoom_; }
    void SetZoom(double zoom);
    // Zooms so that the plan point under `position` stays under the mouse;
    // ZoomedAt tells the scroll area where that point went.
    void ZoomAt(double zoom, QPoint position);
    // What there is to show, in twips: the window and every element.
    QRectF PlanBounds() const;

    // Grid point under a widget position, and the widget position of a grid point.
    GridPoint GridAt(QPoint position) const;
    QPoint PositionOf(GridPoint point) const;

signals:
    void SelectionChanged();
    void ToolChanged(EditorTool tool);
    void MouseAt(GridPoint point);
    // The points a drawing tool collected, in the order it asks for them.
    void Drawn(EditorTool tool, std::vector<GridPoint> points);
    // The route tool's click on a turnout or section, with `route` selected.
    void RoutePartClicked(int route, ElementRef element);
    void MoveRequested(int dx, int dy, bool byArrow);
    void DeleteRequested();
    void RotateRequested();
    void MirrorRequested();
    // A right click: the element under it is selected first.
    void ContextMenuRequested(QPoint globalPosition);
    // The plan point that was at `before` (widget position) is now at `after`.
    void ZoomedAt(QPoint before, QPoint after);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab walks the elements

private:
    void ModelChanged();
    // paintEvent's parts, in the order they are painted.
    void PaintWindowArea(QPainter& painter, const QRect& area) const;
    void PaintEditorMarks(QPainter& painter) const;
    void PaintButtons(QPainter& painter) const;
    void PaintOutlines(QPainter& painter) const;
    void PaintToolUnderWay(QPainter& painter) const;
    // The route tool on a route or on its turnouts and sections: true when
    // the click was taken.
    bool RouteClick(QPoint position);
    void AddPoint(GridPoint point);
    void UpdateSize();
    double Unit() const;  // pixels per grid unit at this zoom
    QPointF TwipsAt(QPoint position) const;
    QRectF PixelsOf(const QRectF& twips) const;
    int PointsNeeded() const;

    const EditorModel& model_;
    PanelState look_;  // the colours a panel shows right after a load
    std::vector<ElementShape> shapes_;
    std::vector<ElementRef> selection_;
    EditorTool tool_ = EditorTool::Select;
    double zoom_ = 1.0;

    std::vector<GridPoint> drawnPoints_;  // of the tool under way
    // A drawing tool's press: a release at another grid point is the next
    // point, so that press, drag and release draw as two clicks do.
    std::optional<GridPoint> drawPress_;
    bool cancelledTool_ = false;  // a right click that ends a tool opens no menu
    QPoint mouse_;
    // Select tool: a drag moves the selection; a press on empty ground starts a rubber band.
    std::optional<QPoint> pressedAt_;
    bool dragging_ = false;
    bool rubberBand_ = false;
    bool cornerDrag_ = false;
};

}  // namespace stellpult
