/*
 * Shows one column of a database line as a profile and keeps a marked flag for each of its points
 * in memory. Loading fills m_records with one record per point and the series with the drawable
 * ones; mouse, keys, menu and value limits then change flags, and KeepFlags hands them back in
 * point order. Painting puts a cached layer of red joins over the cached profile picture, so code
 * that changes a flag must clear m_markValid and code that changes the view must drop both
 * pictures. Views changed by drag or wheel are also outlined on the linked chart.
 */
#include "database/marking/CMarkingChart.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/progress/ZrGlobalProgress.h"
#include "database/columns/ZrDialogText.h"
#include "database/marking/ZrMarkProgress.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

namespace {

// A whole number of this size is held exactly by a double, so the null test can use == without a
// tolerance.
constexpr double kChartNull = 4294967295.0;

bool IsNullValue(double v) { return v == kChartNull; }

// True for NaN and infinite values too, since these differ from the null value. Code that draws or
// builds extents therefore tests std::isfinite as well.
bool Usable(const MarkRecord& r) { return !IsNullValue(r.x) && !IsNullValue(r.y); }

// Points are stepped in blocks: one progress call per point would cost more
// than reading the point.
constexpr int kChartStepBlock = 4096;

} // namespace

// Strong focus lets the chart receive Delete, Backspace and Space. With tracking off, move events
// come only while a button is held, which is all the drag code needs.
CMarkingChart::CMarkingChart(QWidget* parent) : CZrLineChart(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    updateCursor();
}

// An empty `keep` is refused and leaves the chart as it was. Passed on, it would make load mark
// every point, because points past the end of `keep` count as marked.
bool CMarkingChart::LoadProfileWithMarks(ZrDataBase* db, int line, int horizontal, int reference,
                                         std::vector<int> keep)
{
    if (keep.empty())
        return false;
    return load(db, line, horizontal, reference, &keep, 0.0, 0.0, -1);
}

// With a valid mask column the marks come from its null values and the limits are ignored;
// otherwise the limits decide.
bool CMarkingChart::LoadProfile(ZrDataBase* db, int line, int horizontal, int reference, double upper,
                                double lower, int maskColumn)
{
    return load(db, line, horizontal, reference, nullptr, upper, lower, maskColumn);
}

// Everything is read into local containers and moved into the members only after the last block,
// so a refused or cancelled load leaves the former profile and its marks untouched.
bool CMarkingChart::load(ZrDataBase* db, int line, int horizontal, int reference, const std::vector<int>* keep,
                         double upper, double lower, int maskColumn)
{
    if (!db || line < 0 || line >= db->GetLineCount() || horizontal < 0 || reference < 0)
        return false;
    ZrLine* zl = db->GetLine(line);
    if (!zl)
        return false;
    const int n = std::max(0, zl->GetPointCount());
    const int columns = zl->GetChannelCount();
    // `horizontal` is shifted by one against the column index: 0 stands for the point number, 1
    // for column 0, 5 for column 4. A value past the last column also falls back to point numbers.
    ZrChannel* xc = horizontal >= 1 && horizontal - 1 < columns ? zl->GetChannel(horizontal - 1) : nullptr;
    ZrChannel* yc = reference < columns ? zl->GetChannel(reference) : nullptr;
    ZrChannel* mc = maskColumn >= 0 && maskColumn < columns ? zl->GetChannel(maskColumn) : nullptr;

    BeginGlobalProgress(500);
    SetGlobalProgressTitle(Lang("Scan Data", "扫描数据"));
    StepGlobalProgress(0, 100);

    std::vector<MarkRecord> records;
    records.reserve(static_cast<size_t>(n));
    LineParam series;
    series.points.reserve(static_cast<size_t>(n));
    // One block long and reused. `count` below never exceeds the block size, so a line of 10000
    // points is read as 4096, 4096 and 1808 values.
    std::vector<double> xs(kChartStepBlock), ys(kChartStepBlock), ms(kChartStepBlock);
    for (int first = 0; first < n;) {
        // A false return means the user cancelled. The progress has to be ended on this way out
        // too, to match the begin above.
        if (!StepGlobalProgress(first, n)) {
            EndGlobalProgress();
            return false;
        }
        const int count = std::min(kChartStepBlock, n - first);
        if (xc)
            zr::ReadMarkValues(xc, first, count, xs.data());
        zr::ReadMarkValues(yc, first, count, ys.data());
        // The mask is not read when `keep` is given, since `keep` takes precedence below.
        if (mc && !keep)
            zr::ReadMarkValues(mc, first, count, ms.data());
        for (int b = 0; b < count; ++b) {
            const int i = first + b;
            MarkRecord r;
            r.x = xc ? xs[static_cast<size_t>(b)] : static_cast<double>(i) + 1.0;
            r.y = ys[static_cast<size_t>(b)];
            // Only the value 1 keeps a point, and points beyond the end of `keep` are marked: with
            // three flags, the point at index 3 is marked. The limits are inclusive, so with upper
            // 10 a value of 10 is kept. A null value is above any upper limit smaller than itself
            // and gets marked, while NaN fails both comparisons and stays kept.
            if (keep)
                r.marked = static_cast<size_t>(i) >= keep->size() || (*keep)[static_cast<size_t>(i)] != 1;
            else if (mc)
                r.marked = IsNullValue(ms[static_cast<size_t>(b)]);
            else
                r.marked = r.y > upper || r.y < lower;
            // Nulls are recorded as well, which keeps a record's position equal to its point
            // index. KeepFlags relies on this; the series, which leaves undrawable points out,
            // could not serve for it.
            records.push_back(r);
            if (Usable(r) && std::isfinite(r.x) && std::isfinite(r.y))
                series.AddPoint(r.x, r.y);
        }
        first += count; // never past n: no overflow near the int limit
    }
    EndGlobalProgress();

    m_records = std::move(records);
    m_series.clear();
    m_series.push_back(std::move(series));
    const LineParam& s = m_series.front();
    if (s.HasExtent()) {
        double minX = s.minX, maxX = s.maxX, minY = s.minY, maxY = s.maxY;
        // A tenth of the range is added on each side so that the curve does not touch the frame:
        // data from 0 to 50 is shown from -5 to 55.
        const double dx = (maxX - minX) * 0.1;
        const double dy = (maxY - minY) * 0.1;
        SetDataExtent(minX - dx, maxX + dx, minY - dy, maxY + dy);
    } else {
        SetDataExtent(kEmptyMin, kEmptyMax, kEmptyMin, kEmptyMax);
    }
    // Both rectangles belong to the former profile: one holds its data units, the other pixels of
    // its view.
    m_hasViewRect = false;
    m_showSelOutline = false;
    ResetView();
    m_markValid = false;
    return true;
}

// Gives one flag per record, 1 for kept and 0 for marked, the same form LoadProfileWithMarks
// takes. The result is empty when nothing has been loaded.
std::vector<int> CMarkingChart::KeepFlags() const
{
    std::vector<int> keep(m_records.size());
    for (size_t i = 0; i < m_records.size(); ++i)
        keep[i] = m_records[i].marked ? 0 : 1;
    return keep;
}

// The bounds are in data units and may be given in either order. They stay valid when the view is
// zoomed or scrolled.
void CMarkingChart::SetSelection(double minX, double maxX, double minY, double maxY)
{
    m_selMinX = std::min(minX, maxX);
    m_selMaxX = std::max(minX, maxX);
    m_selMinY = std::min(minY, maxY);
    m_selMaxY = std::max(minY, maxY);
}

// Turns a pixel area into a selection. Parts outside the plot are cut off first; if nothing is
// left, the former selection and its outline stay as they are.
bool CMarkingChart::SelectPixels(const QRect& rect)
{
    const QRect plot(m_plotLeft, m_plotTop, PlotWidth(), PlotHeight());
    const QRect cut = rect.normalized().intersected(plot);
    if (cut.isEmpty() || !ViewUsable())
        return false;
    // Right and bottom as exclusive edges, so that a drag over the whole plot
    // selects the whole view.
    const double left = cut.left(), right = cut.left() + cut.width();
    const double top = cut.top(), bottom = cut.top() + cut.height();
    // Scales are pixels per data unit: with the plot starting at pixel 50, a scale of 2 and a view
    // from 10, pixel 70 becomes (70 - 50) / 2 + 10 = 20. Pixel rows grow downwards and values
    // upwards, so the bottom edge gives the minimum Y.
    SetSelection((left - m_plotLeft) / m_viewScaleX + m_viewMinX, (right - m_plotLeft) / m_viewScaleX + m_viewMinX,
                 (m_plotBottom - bottom) / m_viewScaleY + m_viewMinY, (m_plotBottom - top) / m_viewScaleY + m_viewMinY);
    m_selOutline = cut;
    m_showSelOutline = true;
    showViewOnLinked();
    update();
    return true;
}

// Edges belong to the selection. Records already in the wanted state are passed over, so the
// result counts real changes. The selection remains, so deleting and then restoring acts on the
// same area, which also brings back points marked there before the delete.
int64_t CMarkingChart::setMarksInSelection(bool marked)
{
    if (!HasSelection())
        return 0;
    int64_t changed = 0;
    for (MarkRecord& r : m_records) {
        if (r.marked != marked && r.x >= m_selMinX && r.x <= m_selMaxX && r.y >= m_selMinY && r.y <= m_selMaxY) {
            r.marked = marked;
            ++changed;
        }
    }
    // Only the mark layer is dropped; the profile picture below it does not depend on the flags
    // and is reused.
    m_markValid = false;
    update();
    return changed;
}

int64_t CMarkingChart::DeleteSelected() { return setMarksInSelection(true); }

int64_t CMarkingChart::RestoreSelected() { return setMarksInSelection(false); }

// Adds marks and never removes one, so wider limits applied later do not bring points back. The
// result counts newly marked records only.
int64_t CMarkingChart::MarkOutside(double upper, double lower)
{
    int64_t changed = 0;
    for (MarkRecord& r : m_records) {
        if (!r.marked && (r.y > upper || r.y < lower)) {
            r.marked = true;
            ++changed;
        }
    }
    m_markValid = false;
    update();
    return changed;
}

void CMarkingChart::SetAllMarked(bool marked)
{
    for (MarkRecord& r : m_records)
        r.marked = marked;
    m_markValid = false;
    update();
}

void CMarkingChart::OnToolCommand(int command)
{
    if (command == kCmdReset) {
        // Resets view and tool only; the marks stay.
        m_zoom = 1.0;
        m_scrollX = 0.0;
        m_scrollY = 0.0;
        m_mode = kModeSelect;
        updateCursor();
        InvalidatePictures();
        return;
    }
    if (command >= kCmdSelect && command <= kCmdZoomInBar) {
        // Works only while the tool commands and the modes are numbered in the same order without
        // gaps. A tool added to one enumeration needs its counterpart at the same place in the
        // other.
        m_mode = command - kCmdSelect;
        updateCursor();
    }
}

void CMarkingChart::DrawViewRect(double minX, double maxX, double minY, double maxY)
{
    // The rectangle is in data units with the smallest Y as its top, so DrawOverlay takes bottom()
    // for the edge that is higher on the screen.
    m_viewRect = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
    m_hasViewRect = true;
    update();
}

// The mark layer is a copy of the profile picture with red drawn on it, so dropping the picture
// alone would leave the old view on screen.
void CMarkingChart::InvalidatePictures()
{
    m_markValid = false;
    InvalidatePicture();
}

void CMarkingChart::showViewOnLinked()
{
    if (m_linked && m_linked != this)
        m_linked->DrawViewRect(m_viewMinX, m_viewMaxX, m_viewMinY, m_viewMaxY);
}

void CMarkingChart::buildMarkLayer()
{
    if (!m_pictureValid || m_picture.isNull())
        RenderChart();
    // Set before the early return, so that an unusable view does not cause a rebuild at each
    // paint.
    m_markLayer = m_picture;
    m_markValid = true;
    if (m_markLayer.isNull() || !ViewUsable())
        return;
    QPainter p(&m_markLayer);
    const QRect plot(m_plotLeft, m_plotTop, PlotWidth(), PlotHeight());
    p.setClipRect(plot);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    // A join between two neighbouring drawable records (nulls skipped) is red
    // when either end is marked. The red joins form one polyline, broken by
    // a null point where a kept-kept join lies between them, and are drawn
    // like the profile: one vertical run per pixel column, so that marking a
    // whole long line costs no more than drawing it.
    LineParam red;
    const size_t n = m_records.size();
    int64_t prev = -1;
    bool joined = false; // prev is the last point of `red`
    for (size_t i = 0; i < n; ++i) {
        const MarkRecord& r = m_records[i];
        if (!Usable(r) || !std::isfinite(r.x) || !std::isfinite(r.y))
            continue;
        // With kept points K and marked points M, the records K K M K K K M at 0 to 6 give the red
        // points 1, 2, 3, null, 5, 6: the join 3-4 ends the first run and 5-6 starts the next.
        // Skipping nulls matches the profile, whose series leaves them out too, so red lies
        // exactly over its lines.
        if (prev >= 0 && (r.marked || m_records[static_cast<size_t>(prev)].marked)) {
            if (!joined) {
                if (!red.points.empty())
                    red.AddPoint(kChartNull, kChartNull);
                const MarkRecord& a = m_records[static_cast<size_t>(prev)];
                red.AddPoint(a.x, a.y);
            }
            red.AddPoint(r.x, r.y);
            joined = true;
        } else {
            joined = false;
        }
        prev = static_cast<int64_t>(i);
    }
    DrawSeries(p, red, m_viewMinX, m_viewMaxX, m_viewMinY, m_viewMaxY, m_viewScaleX, m_viewScaleY, m_plotLeft,
               m_plotBottom);
    // From double zoom on, kept points get a dot of 5 by 5 pixels centred on them, and marked ones
    // show only as red joins.
    if (m_zoom >= 2.0) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(255, 0, 0));
        for (const MarkRecord& r : m_records) {
            if (r.marked || !Usable(r) || r.x < m_viewMinX || r.x > m_viewMaxX || r.y < m_viewMinY || r.y > m_viewMaxY)
                continue;
            const QPoint c = DataToPixel(r.x, r.y);
            if (plot.contains(c))
                p.drawEllipse(QRect(c.x() - 2, c.y() - 2, 5, 5));
        }
    }
}

void CMarkingChart::DrawOverlay(QPainter& painter)
{
    // The size test catches a picture that was redrawn at another size while the marks themselves
    // had not changed.
    if (!m_markValid || m_markLayer.size() != m_picture.size())
        buildMarkLayer();
    painter.drawPixmap(0, 0, m_markLayer);
    painter.save();
    const QRect plot(m_plotLeft, m_plotTop, PlotWidth(), PlotHeight());
    painter.setPen(QPen(QColor(155, 155, 155), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // While an area is being dragged, its live frame replaces the outline of the last selection.
    // Frames are drawn one pixel smaller because a one pixel pen paints past the right and bottom
    // of the given rectangle.
    if (m_leftDrag && (m_mode == kModeSelect || m_mode == kModeZoomArea)) {
        const QRect r = QRect(m_leftStart, m_leftCurrent).normalized().intersected(plot);
        if (!r.isEmpty())
            painter.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (m_showSelOutline) {
        painter.drawRect(m_selOutline.adjusted(0, 0, -1, -1));
    }
    if (m_hasViewRect && ViewUsable()) {
        painter.setPen(QPen(QColor(255, 0, 0), 1));
        const QPoint a = DataToPixel(m_viewRect.left(), m_viewRect.bottom());
        const QPoint b = DataToPixel(m_viewRect.right(), m_viewRect.top());
        painter.drawRect(QRect(a, b).normalized());
    }
    painter.restore();
}

void CMarkingChart::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        m_leftDrag = true;
        m_leftStart = m_leftCurrent = event->position().toPoint();
        update();
    }
    event->accept();
}

void CMarkingChart::mouseMoveEvent(QMouseEvent* event)
{
    if (m_leftDrag && (m_mode == kModeSelect || m_mode == kModeZoomArea)) {
        m_leftCurrent = event->position().toPoint();
        update();
    }
    event->accept();
}

void CMarkingChart::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        // The menu is a child of the chart and would pile up with each right click if it were not
        // deleted. exec returns only once the menu has closed, and the chosen action has run by
        // then.
        QMenu* menu = BuildContextMenu(this);
        menu->exec(mapToGlobal(event->position().toPoint()));
        delete menu;
        return;
    }
    if (event->button() != Qt::LeftButton || !m_leftDrag)
        return;
    // Cleared before the drag is finished, so the next paint no longer shows the live frame.
    m_leftDrag = false;
    finishDrag(event->position().toPoint());
}

// Carries out the current tool, read at release and not at press. Letting go outside the widget
// abandons the drag and changes nothing.
void CMarkingChart::finishDrag(const QPoint& p)
{
    if (!rect().contains(p)) {
        update();
        return;
    }
    m_leftCurrent = p;
    // Right and bottom exclusive: a drag from x to x + 2 is 2 pixels wide.
    const QRect drag(std::min(m_leftStart.x(), p.x()), std::min(m_leftStart.y(), p.y()),
                     std::abs(p.x() - m_leftStart.x()), std::abs(p.y() - m_leftStart.y()));
    switch (m_mode) {
    case kModeSelect:
        SelectPixels(drag);
        update();
        return;
    case kModeMove:
        ScrollBy(m_leftStart.x() - p.x(), m_leftStart.y() - p.y());
        break;
    case kModeZoomArea: {
        // Smaller drags are taken as stray clicks; without this, a width or height of 0 would also
        // be a divisor below.
        if (drag.width() < 3 || drag.height() < 3) {
            update();
            return;
        }
        // The smaller ratio is used for both axes: a drag of 100 by 100 in a plot of 600 by 400
        // gives min(6, 4) = 4.
        const double factor =
            std::min(double(PlotWidth()) / drag.width(), double(PlotHeight()) / drag.height());
        const double zoom = std::min(m_zoom * factor, kMaxZoom);
        const double cx = drag.left() + drag.width() / 2 - m_plotLeft;
        const double cy = drag.top() + drag.height() / 2 - m_plotTop;
        // Scroll offsets count pixels at the current zoom, so the position is brought back to zoom
        // 1 and out to the new one. The centre of the drag keeps its place on screen: scroll 0 and
        // cx 150, going from zoom 1 to 4, give 150 * 4 - 150 = 450.
        m_scrollX = (m_scrollX + cx) / m_zoom * zoom - cx;
        m_scrollY = (m_scrollY + cy) / m_zoom * zoom - cy;
        m_zoom = zoom;
        ClampScroll();
        break;
    }
    case kModeZoomOut:
        // Never goes below 1: from 1.05 a step would give about 0.95 and is raised to 1. When
        // SetZoomAt returns false, the outline and the pictures are kept.
        if (!SetZoomAt(std::max(m_zoom / 1.1, 1.0), p))
            return;
        break;
    default:
        if (!SetZoomAt(m_zoom * 1.1, p))
            return;
        break;
    }
    // The outline is held in pixels and no longer fits once the view has changed. The selection
    // itself is in data units and still applies to Delete and Restore.
    m_showSelOutline = false;
    InvalidatePictures();
    showViewOnLinked();
}

void CMarkingChart::wheelEvent(QWheelEvent* event)
{
    ZoomAt(event->position().toPoint(), event->angleDelta().y() > 0);
    m_showSelOutline = false;
    InvalidatePictures();
    showViewOnLinked();
    event->accept();
}

void CMarkingChart::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        DeleteSelected();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        // Holding Space switches to moving for as long as it is down. The repeats sent meanwhile
        // are accepted but ignored, so the remembered tool is saved once.
        if (!event->isAutoRepeat() && m_mode != kModeMove) {
            m_savedMode = m_mode;
            m_mode = kModeMove;
            updateCursor();
        }
        event->accept();
        return;
    }
    CZrLineChart::keyPressEvent(event);
}

void CMarkingChart::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can also send repeated releases; acting on those would end the move mode while
    // Space is still down.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_mode = m_savedMode;
        updateCursor();
        event->accept();
        return;
    }
    CZrLineChart::keyReleaseEvent(event);
}

// The caller owns the result. Ticks and enabled states are set once here, so a menu has to be
// built anew for each showing.
QMenu* CMarkingChart::BuildContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    struct Item {
        int command;
        const char* en;
        const char* zh;
        int mode;
    };
    static const Item kTools[] = {
        {kCmdSelect, "Select Data", "选择数据", kModeSelect},
        {kCmdMove, "Move", "移动", kModeMove},
        {kCmdZoomArea, "Zoom in Selected Area", "放大选中区域", kModeZoomArea},
        {kCmdZoomOut, "Zoom Out", "缩小", kModeZoomOut},
        {kCmdZoomIn, "Zoom In", "放大", kModeZoomIn},
    };
    for (const Item& it : kTools) {
        QAction* a = menu->addAction(Lang(it.en, it.zh));
        a->setCheckable(true);
        a->setChecked(m_mode == it.mode);
        a->setData(it.command);
        const int command = it.command;
        // The actions work on this chart whatever `parent` is, and the command is captured by
        // value because the lambda outlives the loop.
        connect(a, &QAction::triggered, this, [this, command]() { OnToolCommand(command); });
    }
    menu->addSeparator();
    QAction* del = menu->addAction(Lang("Delete", "删除"));
    del->setData(int(kCmdDelete));
    del->setEnabled(HasSelection());
    connect(del, &QAction::triggered, this, [this]() { DeleteSelected(); });
    QAction* res = menu->addAction(Lang("Restore", "恢复"));
    res->setData(int(kCmdRestore));
    res->setEnabled(HasSelection());
    connect(res, &QAction::triggered, this, [this]() { RestoreSelected(); });
    return menu;
}

// Has to be called after each change of m_mode, as the cursor is not derived from it anywhere
// else.
void CMarkingChart::updateCursor()
{
    switch (m_mode) {
    case kModeSelect:
    case kModeZoomArea:
        setCursor(Qt::CrossCursor);
        break;
    case kModeMove:
        setCursor(Qt::OpenHandCursor);
        break;
    case kModeZoomOut:
    case kModeZoomIn:
    case kModeZoomInBar:
        setCursor(Qt::PointingHandCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}
