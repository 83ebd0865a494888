/*
 * Measures distances and angles by clicks on the map, and ties a line-path layer to the
 * spreadsheet of its database. Measuring has priority over linkage in the press and move handlers:
 * clicks feed m_measureLine, whose texts go out through measureTextChanged, while moves stretch a
 * rubber line from its anchor. In linkage mode a click or drag picks a sample on the linked layer,
 * and LinkWalk() then passes it to the map and database windows in order of activation. The layer
 * is remembered by key and looked up again at each use.
 */
#include "map/view/CDlgMapView.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "database/CDlgGridView.h"
#include "database/frame/CChildFrame.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridLogic.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/items/CLinePathPlot.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapMeasure.h"
#include "map/model/ZrBasemap.h"
#include "map/view/MapViewOverlays.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <vector>

// Measuring distances and angles, and the map's link to a line database.

namespace zr {

namespace {

constexpr int kCmdDistance = 33159;
constexpr int kCmdAngle = 33160;
// These three do not fit in 16 bits and are compared through IsCommand(): kCmdUndo, for example,
// is accepted as 0x12002 and as 0x2002. The other ids fit and are compared directly.
constexpr int kCmdComplete = 0x12000;
constexpr int kCmdCancel = 0x12001;
constexpr int kCmdUndo = 0x12002;
constexpr int kCmdLinkage = 33122;

// Command ids above 0xFFFF may arrive as their low 16 bits.
bool IsCommand(int id, int command) { return id == command || id == (command & 0xFFFF); }

QString MeasureTr(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// Both coordinates at exactly -1 stand for "no point", the result the vertex searches and the
// marker are tested against.
bool IsUnset(const model::D2DPoint& p) { return p.x == -1.0 && p.y == -1.0; }

// The fallback through the application serves a view whose top-level window is not the main frame.
// The result can be null, and callers test for it.
CMainFrame* MainFrameOf(const QWidget* w)
{
    if (CMainFrame* main = qobject_cast<CMainFrame*>(w->window()))
        return main;
    CZoralApp* app = CZoralApp::Instance();
    return app ? app->MainFrame() : nullptr;
}

// The database window's spreadsheet moves to the row of the layer's picked
// sample. A click takes the picked line (made current when it is not) and
// refuses a sample outside it; a drag stays on the database's current line
// and holds at its last row. False when nothing was selected.
bool SelectLinkedRow(CChildFrame& frame, const items::CLinePathPlot& layer, bool drag, QString* lineName)
{
    CDlgGridView* view = frame.GridView();
    ZrDataBase* db = frame.GetDataBase();
    ZoralGrid* grid = view ? view->GetGrid() : nullptr;
    if (!view || !db || !grid || db->GetLineCount() <= 0)
        return false;
    // The layer's line indices may come from a map file written against
    // another state of the database: never trusted as they are.
    int line = drag ? db->GetIndex() : layer.PickedLineIndex;
    // An index outside the database falls back to its first line, so a stale index still shows
    // something.
    if (line < 0 || line >= db->GetLineCount())
        line = 0;
    ZrLine* l = db->GetLine(line);
    if (!l)
        return false;
    // The name is handed out before the sample is checked, so LinkWalk() can update the layer's
    // label even when the row is refused below.
    if (!drag && lineName)
        *lineName = db->GetLineFullName(line);
    const zr::grid::RowMapping map = zr::grid::MappingForLine(*l);
    const int point = layer.PickedPointIndex;
    if (point < 0 || map.rows <= 0)
        return false;
    int row = model::MeasureLinkedRow(point, map.relativeStart, map.increment, map.rows);
    // No row matches the sample. A click gives up, and so does a drag before the line's first
    // sample; a drag anywhere else holds at the end, which is row 99 for a line of 100 rows.
    if (row < 0) {
        if (!drag || point < map.relativeStart)
            return false;
        row = map.rows - 1;
    }
    // The user's column is kept so that only the row moves; column 0 is used when the current one
    // is not a channel of this database.
    int column = grid->CurrentColumn();
    if (column < 0 || column >= db->GetChannelCount())
        column = 0;
    // The line switch comes before the index is taken, so the index belongs to the model as it
    // stands for the new line.
    if (!drag && db->GetIndex() != line)
        view->RefreshLineView(line, true);
    const QModelIndex index = grid->model()->index(row, column);
    if (!index.isValid())
        return false;
    grid->scrollTo(index);
    grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    return true;
}

} // namespace

// ---- input ------------------------------------------------------------------

bool CDlgMapView::MeasurePress(QPoint p, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return false;
    if (m_measureMode != MapMeasureMode::None) {
        const model::MapDrawContext* dc = Context();
        // Without a context the point cannot be converted, yet the press is still consumed so that
        // it does not act as an ordinary click during measuring.
        if (!dc)
            return true;
        // The measurement is created by the first click and not by StartMeasuring(), so until then
        // a null m_measureLine means that no point has been set.
        if (!m_measureLine)
            m_measureLine.emplace(m_measureMode == MapMeasureMode::Angle ? model::MapMeasurement::Kind::Angle
                                                                         : model::MapMeasurement::Kind::Distance);
        const bool completed = m_measureLine->Click(dc->DeviceToMap(p));
        m_measurePointer = p;
        // The rubber line stays hidden until the next move, because right after a click it would
        // have no length.
        m_measureRubber = false;
        if (completed) {
            CompleteMeasuring();
            return true;
        }
        const QString text = m_measureLine->ClickText();
        if (!text.isEmpty())
            SetMeasureText(text);
        m_viewport->update();
        return true;
    }
    if (m_selectMode == MapSelectMode::Linkage && m_pickMode == MapPickMode::None) {
        LinkPress(p);
        return true;
    }
    return false;
}

bool CDlgMapView::MeasureMove(QPoint p, Qt::MouseButtons buttons)
{
    if (m_measureMode != MapMeasureMode::None) {
        const model::MapDrawContext* dc = Context();
        if (!dc || !m_measureLine || !m_measureLine->Anchor())
            return false;
        // The old rectangle has to be taken before m_measurePointer changes, or the previous
        // rubber line would not be erased.
        const QRect before = MeasureRubberRect();
        m_measurePointer = p;
        m_measureRubber = true;
        const QString text = m_measureLine->PointerText(dc->DeviceToMap(p));
        if (!text.isEmpty())
            SetMeasureText(text);
        m_viewport->update(QRegion(before) + QRegion(MeasureRubberRect()));
        return true;
    }
    // The left button must be the only one held; a drag with a second button down is left to the
    // other handlers.
    if (m_selectMode == MapSelectMode::Linkage && buttons == Qt::LeftButton && m_pickMode == MapPickMode::None) {
        LinkDrag(p);
        return true;
    }
    return false;
}

bool CDlgMapView::MeasureRelease(QPoint, Qt::MouseButton button)
{
    // Releases are consumed under the same conditions as presses, so the view does not see a
    // release whose press it never got.
    return button == Qt::LeftButton &&
           (m_measureMode != MapMeasureMode::None ||
            (m_selectMode == MapSelectMode::Linkage && m_pickMode == MapPickMode::None));
}

bool CDlgMapView::MeasureKey(int key, Qt::KeyboardModifiers)
{
    // While a pick is running Escape is left alone, so it can end the pick without also dropping
    // the measurement.
    if (key != Qt::Key_Escape || m_measureMode == MapMeasureMode::None || m_pickMode != MapPickMode::None)
        return false;
    CancelMeasuring();
    return true;
}

// ---- measuring ----------------------------------------------------------------

void CDlgMapView::StartMeasuring(MapMeasureMode mode)
{
    const QString text =
        mode == MapMeasureMode::Angle
            ? MeasureTr("Use the left mouse button to locate the vertex, and the measurement angle will be "
                        "calculated and displayed in the lower left corner of the interface.",
                        "用鼠标左键确定顶点，测量的角度将计算并显示在界面左下角。")
            : MeasureTr("Use the left mouse button to locate the starting point, and the distance will be "
                        "displayed in the lower left corner of the interface.",
                        "用鼠标左键确定起点，距离将显示在界面左下角。");
    ZrMessageBox::Show(text, MeasureTr("Tip!", "提示"), QMessageBox::Ok, QMessageBox::Information, this);
    // A new measurement starts from nothing, whatever was measured before.
    m_measureLine.reset();
    m_measureRubber = false;
    m_measureMode = mode;
    m_operation = MapViewOperation::None;
    ApplyCursor();
    m_viewport->update();
}

void CDlgMapView::CompleteMeasuring()
{
    // Before the first click there is nothing to complete, and the measuring mode stays on.
    if (!m_measureLine)
        return;
    // The closing text must be read before the reset, which destroys the points it is made from.
    const QString text = m_measureLine->CompleteText();
    if (!text.isEmpty())
        SetMeasureText(text);
    m_measureLine.reset();
    m_measureRubber = false;
    m_measureMode = MapMeasureMode::None;
    ApplyCursor();
    m_viewport->update();
}

void CDlgMapView::CancelMeasuring()
{
    // Tests the mode and not m_measureLine, so measuring can also be cancelled before its first
    // click. No text is sent, so the last one shown remains.
    if (m_measureMode == MapMeasureMode::None)
        return;
    m_measureLine.reset();
    m_measureRubber = false;
    m_measureMode = MapMeasureMode::None;
    ApplyCursor();
    m_viewport->update();
}

void CDlgMapView::UndoMeasuredPoint()
{
    if (!m_measureLine || !m_measureLine->Undo())
        return;
    // When the undone point was the last one, the rubber line has no start any more and is
    // switched off. The empty measurement stays, and the next click begins it again.
    if (!m_measureLine->Anchor())
        m_measureRubber = false;
    m_viewport->update();
}

void CDlgMapView::SetMeasureText(const QString& text)
{
    emit measureTextChanged(text);
}

QRect CDlgMapView::MeasureRubberRect() const
{
    const model::MapDrawContext* dc = Context();
    // An empty rectangle adds nothing to the update region, so MeasureMove() needs no test of its
    // own. The anchor is converted from map coordinates at each call and so follows a zoom or
    // scroll between two moves.
    if (!dc || !m_measureRubber || !m_measureLine || !m_measureLine->Anchor())
        return QRect();
    return QRect(dc->MapToDevice(*m_measureLine->Anchor()), m_measurePointer).normalized().adjusted(-2, -2, 2, 2);
}

// ---- linkage --------------------------------------------------------------------

items::CLinePathPlot* CDlgMapView::LinkLayer() const
{
    model::ZrBasemap* page = GetPage();
    if (!page || m_linkLayerKey.isEmpty())
        return nullptr;
    // The cast gives null when the key now names a layer of another kind, and callers treat that
    // as no linked layer.
    return dynamic_cast<items::CLinePathPlot*>(page->FindGroup(m_linkLayerKey));
}

void CDlgMapView::LinkLinePathLayer(const QString& key)
{
    m_linkLayerKey = key;
    SetPageCurrentGroup(key);
}

void CDlgMapView::EnterLinkage()
{
    m_operation = MapViewOperation::None;
    m_selectMode = MapSelectMode::Linkage;
    ApplyCursor();
    m_viewport->update();
    model::ZrBasemap* page = GetPage();
    items::CLinePathPlot* layer = LinkLayer();
    // Without a usable linked layer, the first line-path layer in the page's group order is taken
    // and remembered.
    if (!layer && page) {
        for (const auto& [key, group] : page->Groups()) {
            if (auto* paths = dynamic_cast<items::CLinePathPlot*>(group.get())) {
                m_linkLayerKey = key;
                layer = paths;
                break;
            }
        }
    }
    // No sample has this index, so the first drag after entering the mode is not mistaken for a
    // repeat.
    m_lastLinkedPoint = -1;
    CMainFrame* main = layer ? MainFrameOf(this) : nullptr;
    if (!main)
        return;
    // The layer's database comes to the front, then this map again, so that
    // both show.
    ZrChildFrame* before = main->ActiveChildFrame();
    for (ZrChildFrame* f : main->ChildFramesInZOrder()) {
        // Only the first visible database window with the layer's database name is raised. The
        // previously active window is activated straight after it, which leaves the database
        // second in the order LinkWalk() follows.
        const ZrDataBase* db = f->DocKind() == ZrDocKind::Database ? f->GetDataBase() : nullptr;
        if (db && db->GetDbName() == layer->DatabaseName && main->IsFrameVisible(f)) {
            main->ActivateChildFrame(f);
            main->ActivateChildFrame(before);
            break;
        }
    }
}

void CDlgMapView::LinkPress(QPoint p)
{
    const model::MapDrawContext* dc = Context();
    items::CLinePathPlot* layer = LinkLayer();
    if (!dc || !layer || dc->GetDevicePerMapUnitX() <= 0.0)
        return;
    const model::D2DPoint m = dc->DeviceToMap(p);
    // The tolerance is in map units and grows with the zoom value: a zoom of 2 with 4 device units
    // per map unit gives 2 * 20 / 4 = 10. The check above keeps this division from meeting zero or
    // a negative scale.
    const double tol = dc->GetZoom() * 20.0 / dc->GetDevicePerMapUnitX();
    // A click away from every sample changes nothing: neither the layer's
    // picked sample, nor the marker, nor the spreadsheet.
    model::D2CurveFeature* const path = layer->PickedPath;
    const std::int32_t pathIndex = layer->PickedPathIndex;
    const std::int32_t lineIndex = layer->PickedLineIndex;
    const std::int32_t pointIndex = layer->PickedPointIndex;
    const model::D2DPoint v = layer->PickVertex(m.x, m.y, tol);
    if (IsUnset(v))
        return;
    // The distance is tested per axis, so the accepted area is a square: with a tolerance of 10
    // and a click at x = 100, a vertex at x = 111 is refused. PickVertex() has already overwritten
    // the layer's picked fields by then, hence the restore from the copies.
    if (std::fabs(v.x - m.x) > tol || std::fabs(v.y - m.y) > tol) {
        layer->PickedPath = path;
        layer->PickedPathIndex = pathIndex;
        layer->PickedLineIndex = lineIndex;
        layer->PickedPointIndex = pointIndex;
        return;
    }
    // Remembered so that a drag starting from this click does nothing until it reaches a different
    // sample.
    m_lastLinkedPoint = layer->PickedPointIndex;
    LinkWalk(v, *layer, false);
}

void CDlgMapView::LinkDrag(QPoint p)
{
    const model::MapDrawContext* dc = Context();
    items::CLinePathPlot* layer = LinkLayer();
    if (!dc || !layer)
        return;
    const model::D2DPoint m = dc->DeviceToMap(p);
    const model::D2DPoint v = layer->TrackVertex(m.x, m.y);
    // Many moves land on the same sample; only a change of index is worth walking through all the
    // windows. Unlike a click, a drag has no distance limit.
    if (IsUnset(v) || layer->PickedPointIndex == m_lastLinkedPoint)
        return;
    m_lastLinkedPoint = layer->PickedPointIndex;
    LinkWalk(v, *layer, true);
}

void CDlgMapView::LinkWalk(const model::D2DPoint& vertex, items::CLinePathPlot& layer, bool drag)
{
    // The document windows from the active one on, in the order they were
    // last active: map windows take the marker; the first database window
    // (after a click), or every one (while dragging), shows the sample.
    std::vector<ZrChildFrame*> walk;
    // The list is complete before any window is touched, so a change of activation order during
    // the updates cannot disturb the loop. It stays empty without a main frame, and then only this
    // view gets the marker.
    if (CMainFrame* main = MainFrameOf(this)) {
        for (ZrChildFrame* f = main->ActiveChildFrame(); f; f = main->NextVisibleChildFrame(f))
            walk.push_back(f);
    }
    SetMarkerPoint(vertex);
    for (ZrChildFrame* f : walk) {
        if (f->DocKind() == ZrDocKind::Map) {
            if (auto* view = qobject_cast<CDlgMapView*>(f->widget()))
                view->SetMarkerPoint(vertex);
            continue;
        }
        auto* database = f->DocKind() == ZrDocKind::Database ? qobject_cast<CChildFrame*>(f) : nullptr;
        if (!database)
            continue;
        QString lineName;
        const bool selected = SelectLinkedRow(*database, layer, drag, &lineName);
        if (!lineName.isEmpty())
            layer.CurrentLineName = lineName;
        // A click stops at the first database window whether or not the row was found. A drag goes
        // on only while rows are being selected, so windows further down the order miss the marker
        // once a database refuses the sample.
        if (!drag || !selected)
            break;
    }
    m_viewport->update();
}

// ---- drawing --------------------------------------------------------------------

void CDlgMapView::PaintLinkHighlight(QPainter& p)
{
    const model::MapDrawContext* dc = Context();
    const items::CLinePathPlot* layer = m_selectMode == MapSelectMode::Linkage ? LinkLayer() : nullptr;
    if (!dc || !layer || !layer->ShowHighlight)
        return;
    const int index = layer->PickedPathIndex;
    const model::D2CurveFeature* curve =
        index >= 0 && index < layer->GetCurveCount() ? layer->GetCurve(index) : nullptr;
    // The picked pointer is only compared, not followed: if the curve at the remembered index is
    // no longer the picked one, nothing is drawn. Just the first part of the curve is highlighted.
    const model::D2Polyline* part = curve && curve == layer->PickedPath ? curve->GetPart(0) : nullptr;
    if (!part || part->GetCount() < 1)
        return;
    QPolygon line;
    for (int i = 0; i < part->GetCount(); ++i)
        line << dc->MapToDevice(*part->GetPoint(i));
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(model::ColorRefToQColor(layer->HighlightColor), std::max(1, int(layer->HighlightWeight)),
                  Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
    p.restore();

    if (!layer->ShowLabel)
        return;
    QString text;
    // The label is built from the inside out. Line "L1", sample 25 and database "DB" with all
    // options on give "L1,25", then "DB(L1,25)", and last the marker's coordinates in a second
    // pair of brackets.
    if (layer->ShowLineName)
        text = layer->ShowFiducial ? QStringLiteral("%1,%2").arg(layer->CurrentLineName).arg(layer->PickedPointIndex)
                                   : layer->CurrentLineName;
    else if (layer->ShowFiducial)
        text = QString::number(layer->PickedPointIndex);
    if (layer->ShowDatabaseName)
        text = QStringLiteral("%1(%2)").arg(layer->DatabaseName, text);
    if (layer->ShowCoordinates)
        text += QString::asprintf("(%0.2f,%0.2f)", m_marker.x, m_marker.y);
    const QPoint at = dc->MapToDevice(m_marker);
    // A marker left of or above the page area gets no label; one beyond the right or bottom edge
    // is simply clipped.
    if (text.isEmpty() || IsUnset(m_marker) || at.x() < 0 || at.y() < 0)
        return;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    font.setWeight(QFont::Normal);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    p.save();
    p.setFont(font);
    p.setPen(model::ColorRefToQColor(layer->HighlightColor));
    // The text is centred under the marker, 10 pixels below it, with one spare pixel on either
    // side: a width of 40 at x = 100 gives a box from 79 that is 42 wide.
    p.drawText(QRect(at.x() - width / 2 - 1, at.y() + 10, width + 2, QFontMetrics(font).height()),
               Qt::AlignHCenter | Qt::AlignTop, text);
    p.restore();
}

void CDlgMapView::PaintMeasureOverlays(QPainter& p)
{
    // Painted first, so the measured line lies over the highlight, and ahead of the return below,
    // because linkage needs no measurement.
    PaintLinkHighlight(p);
    const model::MapDrawContext* dc = Context();
    if (!dc || !m_measureLine)
        return;
    const std::vector<model::D2DPoint>& points = m_measureLine->Points();
    // A single point makes no segment; until the second click only the rubber line shows.
    if (points.size() >= 2) {
        QPolygon line;
        for (const model::D2DPoint& pt : points)
            line << dc->MapToDevice(pt);
        p.save();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x32, 0x32, 0x32), 1, Qt::SolidLine));
        p.drawPolyline(line);
        p.restore();
    }
    if (m_measureRubber && m_measureLine->Anchor())
        MapViewRubberLine(p, QLine(dc->MapToDevice(*m_measureLine->Anchor()), m_measurePointer));
}

// ---- commands -------------------------------------------------------------------

bool CDlgMapView::MeasureCommand(int id)
{
    if (id == kCmdDistance) {
        StartMeasuring(MapMeasureMode::Distance);
    } else if (id == kCmdAngle) {
        StartMeasuring(MapMeasureMode::Angle);
    } else if (IsCommand(id, kCmdComplete)) {
        CompleteMeasuring();
    } else if (IsCommand(id, kCmdCancel)) {
        CancelMeasuring();
    } else if (IsCommand(id, kCmdUndo)) {
        UndoMeasuredPoint();
    } else if (id == kCmdLinkage) {
        EnterLinkage();
    } else {
        return false;
    }
    return true;
}

bool CDlgMapView::MeasureUpdateCommand(int id, ZrCommandState& state)
{
    if (id == kCmdDistance || id == kCmdAngle) {
        state.enabled = GetPage() != nullptr;
    } else if (IsCommand(id, kCmdComplete) || IsCommand(id, kCmdCancel)) {
        state.enabled = m_measureMode != MapMeasureMode::None;
    } else if (IsCommand(id, kCmdUndo)) {
        state.enabled = m_measureLine && !m_measureLine->Points().empty();
    } else if (id == kCmdLinkage) {
        bool hasPaths = false;
        if (model::ZrBasemap* page = GetPage()) {
            // The search covers all groups, since EnterLinkage() can fall back to any line-path
            // layer and not just the linked one.
            for (const auto& entry : page->Groups())
                hasPaths = hasPaths || dynamic_cast<const items::CLinePathPlot*>(entry.second.get()) != nullptr;
        }
        // Linkage is unavailable during CAD editing, as both are select modes of the view and
        // entering one would replace the other.
        state.enabled = hasPaths && !m_cadEditing;
        state.checkable = true;
        state.checked = state.enabled && m_selectMode == MapSelectMode::Linkage;
    } else {
        return false;
    }
    return true;
}

void CDlgMapView::AddPointCollectContextMenu(MapMenu& menu)
{
    // Complete and Undo above the navigation items, Cancel below them.
    MapMenu head;
    head.push_back(MapMenuItem{kCmdComplete, MeasureTr("Complete", "完成")});
    if (m_measureLine && !m_measureLine->Points().empty())
        head.push_back(MapMenuItem{kCmdUndo, MeasureTr("Undo", "撤销")});
    head.push_back(MapMenuItem::Separator());
    // The finished order is Complete, Undo, separator, the items already in the menu, separator,
    // Cancel. Undo is left out until a point exists, matching its state in MeasureUpdateCommand().
    menu.insert(menu.begin(), head.begin(), head.end());
    menu.push_back(MapMenuItem::Separator());
    menu.push_back(MapMenuItem{kCmdCancel, MeasureTr("Cancel", "取消")});
}

} // namespace zr
