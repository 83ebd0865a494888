// Editing an integrated map: the resistivity-depth page of the section
// window benchmark (12 section views of 80,000 cells each) with 240 small
// layers spread over its sections (axes, colour legends, titles and strike
// arrows), shown in a 1600 x 1000 section view (run it under Xvfb). All input
// goes to the view's viewport as mouse events, as the window system sends it:
//  (a) one pointer move without a button over the page, the view under a
//      section selected by a click first: mean microseconds from the send
//      to its return over 1,000 moves, renders and repaints excluded (the
//      page is idle before and no move may start a render; the repaints
//      the moves ask for are counted and printed);
//  (b) a layer-selection click (press and release on a small layer) up to
//      the repainted overlay, mean milliseconds over 50 clicks;
//  (c) one frame while a selected view is dragged (the viewport's repaint:
//      the cached picture and the drag outline), against a bare drawImage
//      of that picture into the same viewport, medians of 200 frames;
//  (d) Last Step after deleting a section view that holds 10 layers (its
//      sibling sections close up, the undo spreads them out again), up to
//      the start of the render it schedules, median ms of seven rounds; the
//      render's end and the cost of an edit that changes nothing are
//      printed as well.
// Parts named on the command line ("b d") run alone.
// Last line: hover_us=H pick_ms=K drag_frame_vs_blit=D undo_view_ms=U.
#include "bench/bench_summary.h"
#include "bench/map_view_bench.h"
#include "bench/section_bench_page.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageView.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/SectionLayerTypes.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace secbench;
using zr::CDlgSecView;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::D2DPoint;

constexpr int kSmallLayers = 240;
// Every section but the last holds 21 small layers; the last holds the
// rest, so that with its cells it holds the 10 layers part (d) deletes.
constexpr int kPerSection = 21;
constexpr int kDeletedSection = kBlocks - 1;
constexpr int kTimeoutMs = 120000;

// A small layer and the page point a click picks it at.
struct SmallLayer {
    CBaseGroup* group = nullptr;
    int section = 0;
};

// The slot of a section's i-th small layer: the section's width cut into
// kPerSection columns, a little inside the section's rectangle.
D2DBox SlotRect(int section, int i)
{
    const D2DBox r = BlockRect(section);
    const double w = (r.xmax - r.xmin) / kPerSection;
    const double x0 = r.xmin + i * w;
    return D2DBox(x0 + 0.4, x0 + w - 0.4, r.ymin + 0.5, r.ymax - 0.5);
}

std::unique_ptr<zr::model::D2Polyline> Line(std::initializer_list<D2DPoint> points)
{
    auto part = std::make_unique<zr::model::D2Polyline>();
    for (const D2DPoint& p : points)
        part->AddPoint(p.x, p.y);
    return part;
}

std::unique_ptr<zr::model::D2AnnoteFeature> Text(const QString& text, double x, double y, double size)
{
    auto annote = std::make_unique<zr::model::D2AnnoteFeature>();
    annote->pageUnits = true;
    annote->x = x;
    annote->y = y;
    annote->size = size;
    annote->anchor = 8; // centred on the point
    annote->SetText(text);
    annote->SetBoundRect(annote->GetTextExtent(1.0));
    return annote;
}

CBaseGroup* AddAxis(zr::model::ZrSecBasemap& page, const QString& view, int viewId, int k, const D2DBox& slot)
{
    auto axis = std::make_unique<zr::section::CSectionAxis>();
    const bool horizontal = (k / 4) % 2 == 0;
    axis->AxisKind = horizontal ? zr::section::CSectionAxis::kHorizontalAxis : zr::section::CSectionAxis::kVerticalAxis;
    axis->Frame.PlotRect = slot;
    axis->Frame.DataXMin = 0.0;
    axis->Frame.DataXMax = 1000.0;
    axis->Frame.DataYMin = 0.0;
    axis->Frame.DataYMax = 200.0;
    axis->Frame.ScaleX = (slot.xmax - slot.xmin) / 1000.0;
    axis->Frame.ScaleY = (slot.ymax - slot.ymin) / 200.0;
    axis->TickStep = horizontal ? 250.0 : 50.0;
    axis->Title = horizontal ? QStringLiteral("Distance (m)") : QStringLiteral("Depth (m)");
    axis->SetFirstBuildStyle(1.2);
    // The labels are measured at the page's scale: the axis is built on the page.
    auto* stored = static_cast<zr::section::CSectionAxis*>(
        page.AddGroup(QStringLiteral("Axis %1").arg(k), std::move(axis), view, viewId, false));
    stored->Rebuild();
    return stored;
}

CBaseGroup* AddLegend(zr::model::ZrSecBasemap& page, const QString& view, int viewId, int k, const D2DBox& slot)
{
    auto legend = std::make_unique<zr::section::CSectionLegend>();
    legend->LegendRect = slot;
    for (int j = 0; j < 10; ++j) {
        const int red = 255 * j / 9;
        legend->Colors.push_back(std::int32_t(red | ((255 - red) << 16)));
    }
    for (int j = 0; j <= 10; ++j)
        legend->Values.push_back(0.3 * j);
    legend->LabelSize = 1.2;
    legend->LabelSpacing = 1;
    legend->Decimals = 1;
    auto* stored = static_cast<zr::section::CSectionLegend*>(
        page.AddGroup(QStringLiteral("Legend %1").arg(k), std::move(legend), view, viewId, false));
    stored->Rebuild();
    return stored;
}

CBaseGroup* AddTitle(zr::model::ZrSecBasemap& page, const QString& view, int viewId, int k, const D2DBox& slot)
{
    auto title = std::make_unique<CBaseGroup>();
    title->SetCoordKind(zr::model::kCoordPageUnits);
    title->AddAnnote(Text(QStringLiteral("%1 / %2").arg(view).arg(k), (slot.xmin + slot.xmax) / 2.0,
                          (slot.ymin + slot.ymax) / 2.0, 2.0));
    return page.AddGroup(QStringLiteral("Title %1").arg(k), std::move(title), view, viewId, false);
}

// A strike arrow: a shaft with its head and the strike's text above it.
CBaseGroup* AddStrikeArrow(zr::model::ZrSecBasemap& page, const QString& view, int viewId, int k,
                           const D2DBox& slot)
{
    auto arrow = std::make_unique<CBaseGroup>();
    arrow->SetCoordKind(zr::model::kCoordPageUnits);
    const double cx = (slot.xmin + slot.xmax) / 2.0, cy = (slot.ymin + slot.ymax) / 2.0;
    const double half = (slot.xmax - slot.xmin) / 2.0 - 0.2;
    auto curve = std::make_unique<zr::model::D2CurveFeature>();
    curve->pageUnits = true;
    curve->lineWidth = 0.08;
    curve->AddPart(Line({{cx - half, cy}, {cx + half, cy}}));
    curve->AddPart(Line({{cx + half - 0.5, cy - 0.35}, {cx + half, cy}, {cx + half - 0.5, cy + 0.35}}));
    curve->GetBoundRect();
    arrow->AddCurve(std::move(curve));
    arrow->AddAnnote(Text(QStringLiteral("N%1E").arg(20 + k % 50), cx, cy - 0.6, 1.5));
    return page.AddGroup(QStringLiteral("Strike %1").arg(k), std::move(arrow), view, viewId, false);
}

// The 240 small layers over the sections, in turn an axis (horizontal and
// vertical by turns), a colour legend, a title and a strike arrow.
std::vector<SmallLayer> AddSmallLayers(zr::model::ZrSecBasemap& page, const std::vector<int>& sectionIds)
{
    std::vector<SmallLayer> layers;
    for (int k = 0; k < kSmallLayers; ++k) {
        const int section = k / kPerSection;
        const int id = sectionIds[section];
        const QString view = page.GetViewById(id)->strName;
        const D2DBox slot = SlotRect(section, k % kPerSection);
        CBaseGroup* group = nullptr;
        switch (k % 4) {
        case 0: group = AddAxis(page, view, id, k, slot); break;
        case 1: group = AddLegend(page, view, id, k, slot); break;
        case 2: group = AddTitle(page, view, id, k, slot); break;
        default: group = AddStrikeArrow(page, view, id, k, slot); break;
        }
        layers.push_back({group, section});
    }
    return layers;
}

// Counts the paints of the widget it filters.
class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// A mouse event to the viewport, as the window system delivers it (through
// the viewport's event filters).
void SendMouse(QWidget* port, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(p), QPointF(port->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &event);
}

void Click(QWidget* port, QPoint p)
{
    SendMouse(port, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(port, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QPoint DeviceCentre(const zr::model::MapDrawContext& dc, const D2DBox& box)
{
    return dc.PageToDevice(D2DPoint((box.xmin + box.xmax) / 2.0, (box.ymin + box.ymax) / 2.0));
}

// The page point where a click picks the layer alone: the middle of its
// extent, which lies inside no other small layer.
QPoint PickPoint(const zr::model::MapDrawContext& dc, CBaseGroup& group)
{
    const D2DBox* extent = group.GetMapExtent();
    return extent ? DeviceCentre(dc, *extent) : QPoint();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace mapbench;
    MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    zr::section::RegisterSectionLayerGroupTypes();

    const auto t0 = Clock::now();
    std::vector<int> sectionIds;
    int groupId = -1;
    std::unique_ptr<zr::model::ZrSecBasemap> built = MakeIntegratedPage(QStringLiteral("Edit.zmap"), CellColours(),
                                                                        &sectionIds, &groupId);
    // The section group may be dragged, as the layer pane's switch allows.
    built->SetViewMovable(groupId, true);
    std::vector<SmallLayer> small = AddSmallLayers(*built, sectionIds);
    auto doc = std::make_unique<zr::CSecDoc>();
    doc->OnNewDocument();
    doc->SetSectionMap(std::move(built));
    zr::model::ZrSecBasemap* page = doc->GetSectionMap();

    auto view = std::make_unique<CDlgSecView>();
    view->resize(kViewWidth, kViewHeight);
    view->SetDocument(doc.get());
    view->OnInitialUpdate();
    view->show();
    view->FullPage();
    zr::ZrPageView::SetInlineRenderLimitMs(-1.0);
    if (!view->WaitForIdle(kTimeoutMs) || view->RenderCount() < 1) {
        std::fprintf(stderr, "the first frame did not come\n");
        return 1;
    }
    std::printf("page: %d sections of %d cells, %d small layers, shown in %d x %d (built and drawn in %.1f s, "
                "a render %.1f ms)\n",
                kBlocks, kStations * kLayers, kSmallLayers, kViewWidth, kViewHeight, SecondsSince(t0),
                view->LastRenderMs());
    QWidget* port = view->Viewport();
    const zr::model::MapDrawContext& dc = *page->GetDrawContext();

    // The section the view selection is made on (a spot of its cells between
    // two small layers) and the point a drag of it starts from.
    constexpr int kSelectedSection = 4;
    const D2DBox selectedRect = BlockRect(kSelectedSection);
    const D2DBox betweenSlots = SlotRect(kSelectedSection, 10);
    const QPoint onSection = dc.PageToDevice(D2DPoint(betweenSlots.xmax + 0.4, (selectedRect.ymin + selectedRect.ymax) / 2.0));
    // The view selection tool, as its command chooses it.
    view->OnCommand(CDlgSecView::kCmdViewSelectionTool);
    view->WaitForIdle(kTimeoutMs);
    SendMouse(port, QEvent::MouseMove, onSection, Qt::NoButton, Qt::NoButton);
    Click(port, onSection);
    QCoreApplication::processEvents();
    view->WaitForIdle(kTimeoutMs);
    const int selectedView = view->CurrentViewId();
    const zr::model::ParentName* selected = page->GetViewById(selectedView);
    std::printf("the click on %s selected view %d (%s)\n", qPrintable(page->GetViewById(sectionIds[kSelectedSection])->strName),
                selectedView, selected ? qPrintable(selected->strName) : "none");

    // (a) pointer moves without a button, a lattice walked across the page.
    double hoverUs = -1.0;
    if (start.Wanted('a')) {
        view->WaitForIdle(kTimeoutMs);
        const int rendersBefore = view->RenderCount();
        constexpr int kMoves = 1000;
        constexpr int kColumns = 40;
        double total = 0.0, withPaints = 0.0;
        PaintCounter paints;
        port->installEventFilter(&paints);
        bool rendered = false;
        for (int i = 0; i < kMoves; ++i) {
            const int row = i / kColumns, column = row % 2 ? kColumns - 1 - i % kColumns : i % kColumns;
            const QPoint p(8 + column * (kViewWidth - 16) / (kColumns - 1),
                           8 + row * (kViewHeight - 16) / (kMoves / kColumns - 1));
            QElapsedTimer t;
            t.start();
            SendMouse(port, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
            total += t.nsecsElapsed() / 1e3;
            // What the move asked to be repainted is painted outside the
            // figure (but counted, and timed for the record).
            QCoreApplication::processEvents();
            withPaints += t.nsecsElapsed() / 1e3;
            rendered = rendered || view->IsRenderDirty();
        }
        port->removeEventFilter(&paints);
        view->WaitForIdle(kTimeoutMs);
        rendered = rendered || view->RenderCount() != rendersBefore;
        if (!rendered)
            hoverUs = total / kMoves;
        std::printf("(a) %d pointer moves: %.1f us each (a render: %s); %d viewport paints followed, %.1f us a move with them\n",
                    kMoves, total / kMoves, rendered ? "yes, so unmeasured" : "no", paints.count, withPaints / kMoves);
    }

    // (c) frames while the selected view is dragged.
    double dragVsBlit = -1.0;
    if (start.Wanted('c')) {
        view->WaitForIdle(kTimeoutMs);
        // Inside the selected view and away from the boundaries between its
        // sections (a press there would drag the boundary).
        const QPoint from = onSection;
        // Each frame of the drag is painted twice, by the view and as a bare
        // drawImage of its picture, so that both meet the same machine load.
        BlitFilter blit;
        blit.image = view->CachedImage();
        constexpr int kFrames = 200;
        std::vector<double> frameTimes, blitTimes;
        // The hover arms the move; the press starts it.
        SendMouse(port, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        SendMouse(port, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        bool dragging = true;
        for (int i = 0; i < kFrames; ++i) {
            const QPoint at = from + QPoint(5 + i % 40, 5 + i % 25);
            SendMouse(port, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            dragging = dragging && view->MouseMode() == zr::secmode::kMoveView;
            QElapsedTimer t;
            t.start();
            port->repaint();
            frameTimes.push_back(t.nsecsElapsed() / 1e6);
            blit.offset = at - from;
            port->installEventFilter(&blit);
            t.start();
            port->repaint();
            blitTimes.push_back(t.nsecsElapsed() / 1e6);
            port->removeEventFilter(&blit);
        }
        // Back where it started: the release moves nothing.
        SendMouse(port, QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton);
        SendMouse(port, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
        view->WaitForIdle(kTimeoutMs);
        // Medians: a busy machine stretches single frames.
        const double frameMs = Median(frameTimes), blitMs = Median(blitTimes);
        if (dragging && blitMs > 0.0)
            dragVsBlit = frameMs / blitMs;
        std::printf("(c) view drag frame %.3f ms, bare drawImage %.3f ms, medians of %d (dragging: %s)\n", frameMs,
                    blitMs, kFrames, dragging ? "yes" : "no");
    }

    // (b) layer-selection clicks, each on the next of 50 small layers spread
    // over the page; the overlay the click changes is repainted in the timing.
    double pickMs = -1.0;
    if (start.Wanted('b')) {
        // The layer selection tool, as its command chooses it (an armed drag
        // of the selected view ends there).
        view->OnCommand(CDlgSecView::kCmdLayerSelectionTool);
        view->WaitForIdle(kTimeoutMs);
        const int rendersBefore = view->RenderCount();
        constexpr int kClicks = 50;
        double total = 0.0;
        int hits = 0;
        for (int i = 0; i < kClicks; ++i) {
            const SmallLayer& target = small[size_t(i) * kSmallLayers / kClicks];
            const QPoint p = PickPoint(dc, *target.group);
            SendMouse(port, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            Click(port, p);
            port->repaint();
            total += t.nsecsElapsed() / 1e6;
            hits += view->GetCurrentGroup() == target.group;
            QCoreApplication::processEvents();
        }
        view->WaitForIdle(kTimeoutMs);
        const bool rendered = view->RenderCount() != rendersBefore;
        if (hits == kClicks)
            pickMs = total / kClicks;
        std::printf("(b) %d layer-selection clicks: %.3f ms each, %d picked their layer%s\n", kClicks,
                    total / kClicks, hits, rendered ? " (the page was rendered again)" : "");
        view->OnCommand(CDlgSecView::kCmdViewSelectionTool);
    }

    // (d) Last Step after a section view holding 10 layers was deleted, as
    // the view's and the pane's delete do it: the subtree taken off the page
    // (its siblings close up) into the history's record. The median of seven
    // rounds: a busy machine delays single ones.
    double undoMs = -1.0;
    if (start.Wanted('d')) {
        const int id = sectionIds[kDeletedSection];
        const QString name = page->GetViewById(id)->strName;
        // The selection must not hold a layer that leaves the page.
        view->SelectLayer(nullptr);
        std::vector<CBaseGroup*> held;
        page->GetViewGroups(id, held);
        const size_t count = held.size();
        constexpr int kRounds = 7;
        // The floor of every edit: a scope that changes nothing still
        // prepares the whole page for drawing when it ends.
        std::vector<double> emptyScope;
        for (int round = 0; round < kRounds; ++round) {
            view->WaitForIdle(kTimeoutMs);
            QElapsedTimer t;
            t.start();
            { zr::MapEditScope scope(doc.get()); }
            emptyScope.push_back(t.nsecsElapsed() / 1e6);
        }
        view->WaitForIdle(kTimeoutMs);
        std::vector<double> returned, started, finished;
        bool ok = true;
        for (int round = 0; ok && round < kRounds; ++round) {
            {
                zr::MapEditScope scope(doc.get());
                std::vector<zr::model::ParentName> views;
                std::vector<CBaseGroup*> groups;
                page->GetViewSubtree(id, views, groups);
                ok = page->DetachView(id);
                std::vector<std::unique_ptr<CBaseGroup>> layers;
                for (CBaseGroup* group : groups)
                    layers.emplace_back(group);
                view->GetHistory()->RecordDeleteViews(views, std::move(layers));
            }
            view->WaitForIdle(kTimeoutMs);
            const bool deleted = page->GetViewById(id) == nullptr;
            const int rendersBefore = view->RenderCount();
            QElapsedTimer t;
            t.start();
            const bool done = view->OnCommand(CDlgSecView::kCmdLastStep);
            returned.push_back(t.nsecsElapsed() / 1e6);
            // Started: the render the undo scheduled has gone to the worker.
            while (view->IsRenderDirty() && t.elapsed() < kTimeoutMs)
                QCoreApplication::processEvents();
            started.push_back(t.nsecsElapsed() / 1e6);
            view->WaitForIdle(kTimeoutMs);
            finished.push_back(t.nsecsElapsed() / 1e6);
            held.clear();
            const zr::model::ParentName* back = page->GetViewById(id);
            if (back)
                page->GetViewGroups(id, held);
            const bool restored = back && back->strName == name && held.size() == count;
            ok = ok && deleted && done && restored && view->RenderCount() > rendersBefore;
        }
        if (ok)
            undoMs = Median(started);
        std::printf("(d) Last Step of deleting %s (%zu layers), median of %d: %.3f ms to return, %.3f ms to its "
                    "render's start, %.1f ms to its end (restored: %s)\n",
                    qPrintable(name), count, kRounds, Median(returned), Median(started), Median(finished),
                    ok ? "yes" : "no");
        std::printf("    an edit scope that changes nothing: %.3f ms\n", Median(emptyScope));
    }

    view.reset();
    doc->OnCloseDocument();
    BenchSummary()
        .Add("hover_us", hoverUs, 1, start.Wanted('a') ? "a move rendered or failed" : "its part was not run")
        .Add("pick_ms", pickMs, 3, start.Wanted('b') ? "the clicks failed" : "its part was not run")
        .Add("drag_frame_vs_blit", dragVsBlit, 2, start.Wanted('c') ? "the drag did not run" : "its part was not run")
        .Add("undo_view_ms", undoMs, 1, start.Wanted('d') ? "the undo failed" : "its part was not run")
        .Print();
    return 0;
}
