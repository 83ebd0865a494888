/*
 * Routes commands, clicks, pointer moves and painting of the grid tools to installed handlers, and
 * runs the clip rectangle itself. The handlers sit in function-level statics shared by all views,
 * so each handler receives the view it is called for. The rectangle's progress is per view:
 * m_clipPressed marks a held button that may become a drag, m_clipStarted a first corner already
 * set by a click, and the anchor and current points span the rubber rectangle. EndClipRectangle()
 * is the common way out of both states and gives back the mouse grab.
 */
#include "map/view/CDlgMapView.h"

#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/view/MapViewOverlays.h"
#include "platform/ui/ZrCommandTarget.h"

#include <QPainter>
#include <QRect>
#include <QRegion>

#include <map>
#include <utility>

// The grid tools the view carries: it owns their modes and input; what a
// command or a click does comes from the grid-tool dialogs, which install
// it. The clip rectangle is the view's own: the first release starts it,
// the pointer drags a rubber rectangle, the second release hands the two
// corners on; a press dragged to its release gives both corners at once.
// Esc abandons it.

namespace zr {

namespace {

// A press released farther than this from where it went down is a drag.
constexpr int kMapClipDragPixels = 3;

// A local static is built on first call, so a handler can be installed during static
// initialisation whatever the order of the source files.
std::map<int, CDlgMapView::GridToolCommand>& GridToolCommands()
{
    static std::map<int, CDlgMapView::GridToolCommand> commands;
    return commands;
}

std::map<MapGridTool, CDlgMapView::GridToolClick>& GridToolClicks()
{
    static std::map<MapGridTool, CDlgMapView::GridToolClick> clicks;
    return clicks;
}

struct GridToolFeedback {
    CDlgMapView::GridToolPointer move;
    CDlgMapView::GridToolPaint paint;
};

std::map<MapGridTool, GridToolFeedback>& GridToolFeedbacks()
{
    static std::map<MapGridTool, GridToolFeedback> feedback;
    return feedback;
}

CDlgMapView::GridToolRectangle& GridToolRectangleDone()
{
    static CDlgMapView::GridToolRectangle done;
    return done;
}

} // namespace

// An entry without a run function is erased and not stored, which lets GridToolRunCommand() call
// run without testing it.
void CDlgMapView::SetGridToolCommand(int id, GridToolCommand command)
{
    if (command.run)
        GridToolCommands()[id] = std::move(command);
    else
        GridToolCommands().erase(id);
}

void CDlgMapView::SetGridToolClick(MapGridTool tool, GridToolClick click)
{
    if (click)
        GridToolClicks()[tool] = std::move(click);
    else
        GridToolClicks().erase(tool);
}

// One of the two functions may be empty in a stored entry, so the users of the map test the one
// they need before calling it.
void CDlgMapView::SetGridToolFeedback(MapGridTool tool, GridToolPointer move, GridToolPaint paint)
{
    if (move || paint)
        GridToolFeedbacks()[tool] = {std::move(move), std::move(paint)};
    else
        GridToolFeedbacks().erase(tool);
}

void CDlgMapView::SetGridToolRectangle(GridToolRectangle done) { GridToolRectangleDone() = std::move(done); }

bool CDlgMapView::GridToolRunCommand(int id)
{
    const auto it = GridToolCommands().find(id);
    if (it == GridToolCommands().end())
        return false;
    // A copy: the handler may install or remove handlers.
    const auto run = it->second.run;
    run(*this);
    return true;
}

bool CDlgMapView::GridToolUpdateCommand(int id, ZrCommandState& state)
{
    const auto it = GridToolCommands().find(id);
    if (it == GridToolCommands().end())
        return false;
    // The enabled test is optional; without one the command is available whenever the view has a
    // document.
    state.enabled = it->second.enabled ? it->second.enabled(*this) : GetMapDoc() != nullptr;
    return true;
}

bool CDlgMapView::GridToolPress(QPoint p, Qt::MouseButton button)
{
    if (m_selectMode != MapSelectMode::GridTool || m_gridTool == MapGridTool::None ||
        m_pickMode != MapPickMode::None || button != Qt::LeftButton)
        return false;
    // The clip rectangle works on releases; a press may start a drag.
    if (m_gridTool == MapGridTool::ClipRectangles) {
        // Once the first corner is set, a further press is swallowed but must not move the anchor;
        // the release that follows supplies the second corner.
        if (!m_clipStarted) {
            m_clipPressed = true;
            m_clipAnchor = m_clipCurrent = p;
        }
        return true;
    }
    const auto it = GridToolClicks().find(m_gridTool);
    if (it == GridToolClicks().end())
        return false;
    const model::MapDrawContext* dc = Context();
    if (!dc)
        return true;
    // Copied because a click handler may replace or erase its own entry, which would destroy the
    // function while it runs.
    const GridToolClick click = it->second;
    click(*this, dc->DeviceToMap(p));
    return true;
}

bool CDlgMapView::GridToolMove(QPoint p, Qt::MouseButtons buttons)
{
    // A move without the left button means the release never arrived here, so the pending drag is
    // dropped before it can draw a rectangle.
    if (m_clipPressed && !(buttons & Qt::LeftButton))
        m_clipPressed = false;
    if (!m_clipStarted && !m_clipPressed) {
        if (m_selectMode != MapSelectMode::GridTool || m_pickMode != MapPickMode::None)
            return false;
        const auto it = GridToolFeedbacks().find(m_gridTool);
        if (it == GridToolFeedbacks().end() || !it->second.move)
            return false;
        const GridToolPointer move = it->second.move;
        move(*this, p);
        return true;
    }
    // The old and new outlines are both repainted, each widened by 2 pixels to cover the line's
    // thickness. With the anchor at (10,10) and the pointer going from (50,40) to (60,45), the
    // areas are (8,8)-(52,42) and (8,8)-(62,47).
    const QRect before = QRect(m_clipAnchor, m_clipCurrent).normalized().adjusted(-2, -2, 2, 2);
    m_clipCurrent = p;
    const QRect after = QRect(m_clipAnchor, m_clipCurrent).normalized().adjusted(-2, -2, 2, 2);
    m_viewport->update(QRegion(before) + QRegion(after));
    return true;
}

bool CDlgMapView::GridToolRelease(QPoint p, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || m_selectMode != MapSelectMode::GridTool ||
        m_gridTool != MapGridTool::ClipRectangles)
        return false;
    // Horizontal and vertical distance are added: from (100,100), a release at (102,101) gives 3
    // and counts as a click, one at (102,102) gives 4 and counts as a drag.
    const bool dragged = m_clipPressed && (p - m_clipAnchor).manhattanLength() > kMapClipDragPixels;
    m_clipPressed = false;
    if (!m_clipStarted && !dragged) {
        m_clipStarted = true;
        m_clipAnchor = m_clipCurrent = p;
        // The grab keeps moves and the second release coming to the viewport even outside its
        // edges; EndClipRectangle() must release it.
        m_viewport->grabMouse();
        return true;
    }
    const QPoint anchor = m_clipAnchor;
    // The grab and the tool are cleared before the handler runs, so a dialog it opens can receive
    // the mouse. The corners go out in the order they were given, not sorted into top left and
    // bottom right.
    EndClipRectangle();
    m_gridTool = MapGridTool::None;
    m_viewport->update();
    const model::MapDrawContext* dc = Context();
    if (!dc)
        return true;
    const model::D2DPoint a = dc->DeviceToMap(anchor), b = dc->DeviceToMap(p);
    if (const GridToolRectangle done = GridToolRectangleDone())
        done(*this, a, b);
    return true;
}

void CDlgMapView::EndClipRectangle()
{
    const bool pressed = m_clipPressed;
    m_clipPressed = false;
    // The grab is taken only when m_clipStarted is set, so a mere press needs no more than a
    // repaint to remove its outline.
    if (!m_clipStarted) {
        if (pressed)
            m_viewport->update();
        return;
    }
    m_clipStarted = false;
    m_viewport->releaseMouse();
    m_viewport->update();
}

bool CDlgMapView::GridToolKey(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Escape || m_gridTool != MapGridTool::ClipRectangles)
        return false;
    EndClipRectangle();
    m_gridTool = MapGridTool::None;
    m_selectMode = MapSelectMode::Cursor;
    ApplyCursor();
    return true;
}

void CDlgMapView::PaintGridToolOverlays(QPainter& p)
{
    if ((m_clipStarted || m_clipPressed) && m_clipCurrent != m_clipAnchor)
        MapViewRubberRect(p, QRect(m_clipAnchor, m_clipCurrent).normalized());
    if (m_selectMode == MapSelectMode::GridTool && m_gridTool != MapGridTool::None) {
        const auto it = GridToolFeedbacks().find(m_gridTool);
        if (it != GridToolFeedbacks().end() && it->second.paint) {
            p.save();
            // Runs in place and not from a copy, so a paint handler must not change its own
            // registration. The save and restore around it keep its pen and transform from
            // reaching later painting.
            it->second.paint(*this, p);
            p.restore();
        }
    }
}

} // namespace zr
