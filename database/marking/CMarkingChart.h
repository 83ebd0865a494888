#pragma once
// CMarkingChart: the profile chart of the point-marking dialog. It keeps one
// record per point of the shown line (x, y and a marked flag), lets the user
// select a rectangle in data coordinates and mark or unmark the points in
// it, and paints the marked parts in red over the cached profile.
//
// Two picture layers: the base chart's picture (profile and axes) is rebuilt
// only after data, zoom or scroll changes; the mark layer (the picture plus
// the red parts) is rebuilt after those and after mark changes. The drag
// rectangle, the selection outline and the view rectangle of a linked chart
// are painted over the mark layer on each paint, never into it.
#include <QPixmap>
#include <QRect>

#include <cstdint>
#include <vector>

#include "app/controls/CZrLineChart.h"

class ZrDataBase;
class QMenu;

struct MarkRecord {
    double x = 0.0;
    double y = 0.0;
    bool marked = false;
};

class CMarkingChart : public CZrLineChart {
    Q_OBJECT
public:
    // Tool commands (also the dialog's toolbar and the context menu).
    enum Command {
        kCmdSelect = 32777,
        kCmdMove = 32778,
        kCmdZoomArea = 32779,
        kCmdZoomOut = 32780,
        kCmdZoomIn = 32781,
        kCmdZoomInBar = 32782,
        kCmdDelete = 32783,
        kCmdRestore = 32785,
        kCmdReset = 33287,
    };
    enum Mode { kModeSelect = 0, kModeMove = 1, kModeZoomArea = 2, kModeZoomOut = 3, kModeZoomIn = 4, kModeZoomInBar = 5 };

    explicit CMarkingChart(QWidget* parent = nullptr);

    // Loads line `line`: x from column horizontal - 1 (0: the 1-based point
    // number), y from column `reference`. keep[i] == 1 keeps point i, any
    // other value marks it. False (chart unchanged) for a missing database
    // or line, a negative index, or empty keep flags.
    bool LoadProfileWithMarks(ZrDataBase* db, int line, int horizontal, int reference, std::vector<int> keep);
    // The same with marks from limits: y above `upper` or below `lower` is
    // marked; with a mask column (>= 0) exactly its null points are marked.
    bool LoadProfile(ZrDataBase* db, int line, int horizontal, int reference, double upper, double lower,
                     int maskColumn);

    const std::vector<MarkRecord>& Records() const { return m_records; }
    // Keep flags of the records: 1 kept, 0 marked.
    std::vector<int> KeepFlags() const;

    // ---- selection and marking -----------------------------------------
    void SetSelection(double minX, double maxX, double minY, double maxY);
    bool HasSelection() const { return m_selMinX != m_selMaxX && m_selMinY != m_selMaxY; }
    double SelMinX() const { return m_selMinX; }
    double SelMaxX() const { return m_selMaxX; }
    double SelMinY() const { return m_selMinY; }
    double SelMaxY() const { return m_selMaxY; }
    // Selection from a rectangle in client pixels (cut to the plot); false
    // when the rectangle misses the plot (the selection then stays).
    bool SelectPixels(const QRect& rect);
    // Marks (Delete) or unmarks (Restore) the records inside the selection,
    // bounds included. Returns how many changed.
    int64_t DeleteSelected();
    int64_t RestoreSelected();
    // Marks every record whose y is above `upper` or below `lower`; marks
    // already set stay. Returns how many changed.
    int64_t MarkOutside(double upper, double lower);
    // Sets the mark of every record (Return All).
    void SetAllMarked(bool marked);

    // ---- tools -----------------------------------------------------------
    int ToolMode() const { return m_mode; }
    void OnToolCommand(int command);
    // Shows another chart's visible area on this one as a red rectangle
    // (data coordinates); cleared by the next load.
    void DrawViewRect(double minX, double maxX, double minY, double maxY);
    bool HasViewRect() const { return m_hasViewRect; }
    QRectF ViewRect() const { return m_viewRect; }
    // The chart that shows this one's visible area after each zoom, pan or
    // selection (none by default).
    void SetLinkedChart(CMarkingChart* linked) { m_linked = linked; }
    // Rebuild both layers and repaint.
    void InvalidatePictures();
    bool IsMarkLayerValid() const { return m_markValid; }
    // The mark layer as last built (tests read its pixels).
    const QPixmap& MarkLayer() const { return m_markLayer; }
    // Builds the context menu for the current state (owned by the caller).
    QMenu* BuildContextMenu(QWidget* parent);

protected:
    void DrawOverlay(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool load(ZrDataBase* db, int line, int horizontal, int reference, const std::vector<int>* keep, double upper,
              double lower, int maskColumn);
    int64_t setMarksInSelection(bool marked);
    void buildMarkLayer();
    void showViewOnLinked();
    void updateCursor();
    void finishDrag(const QPoint& p);

    std::vector<MarkRecord> m_records;
    double m_selMinX = 0.0;
    double m_selMaxX = 0.0;
    double m_selMinY = 0.0;
    double m_selMaxY = 0.0;
    CMarkingChart* m_linked = nullptr;
    int m_mode = kModeSelect;
    int m_savedMode = kModeSelect;
    bool m_markValid = false;
    QPixmap m_markLayer;
    bool m_leftDrag = false;
    QPoint m_leftStart;
    QPoint m_leftCurrent;
    bool m_showSelOutline = false;
    QRect m_selOutline;
    bool m_hasViewRect = false;
    QRectF m_viewRect;
};
