// Editing a map: on a layer of 10^4 curves of 100 vertices each (10^6
// vertices), shown whole in a 1600 x 1000 view in CAD editing,
//   (a) a selection click of the CAD toolbar at 100 random points inside the
//       layer, mean milliseconds per click (press and release);
//   (b) one pointer move with snapping to vertices on (a drawing tool, so
//       every move snaps), mean microseconds over 1,000 moves;
//   (c) one frame while the layer is dragged (the cached picture and the
//       drag outline), against a bare QPainter::drawImage of that picture
//       into an image of the viewport's size;
//   (d) Last Step after an edit of the layer's labels (the layer's clone
//       swapped back), up to the render it schedules.
// Last line: pick_ms=K snap_us=S drag_frame_vs_blit=D undo_ms=U.
#include "bench/bench_summary.h"
#include "bench/map_view_bench.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/ZrCADToolBar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QThread>

#include <cstdio>
#include <memory>
#include <random>

namespace {

using namespace zr;
using model::D2DBox;
using model::D2DPoint;

constexpr int kCurves = 10000;
constexpr int kVerticesPerCurve = 100;
constexpr double kMapWidth = 16000.0; // metres
constexpr double kMapHeight = 10000.0;

// Random walks of 20 m steps from random starts: short wiggly lines spread
// over the map, as digitised features are.
std::unique_ptr<model::ZrBasemap> MakeEditPage()
{
    auto page = std::make_unique<model::ZrBasemap>();
    page->SetUnitName(QStringLiteral("m"));
    page->SetMapDataRect(D2DBox(0, kMapWidth, 0, kMapHeight));
    page->SetPageRect(D2DBox(1, 41, 1, 26));
    page->SetScale(400, 400);
    page->SetScaleDenominator(40000);
    page->ViewVisible(QStringLiteral("Data")) = true;
    auto layer = std::make_unique<model::CBaseGroup>();
    layer->name = QStringLiteral("Digitised");
    layer->SetViewName(QStringLiteral("Data"));
    std::mt19937 rng(20240531);
    std::uniform_real_distribution<double> ux(200.0, kMapWidth - 200.0);
    std::uniform_real_distribution<double> uy(200.0, kMapHeight - 200.0);
    std::normal_distribution<double> step(0.0, 20.0);
    std::vector<std::unique_ptr<model::D2CurveFeature>> curves;
    curves.reserve(kCurves);
    for (int i = 0; i < kCurves; ++i) {
        auto part = std::make_unique<model::D2Polyline>();
        part->Reserve(kVerticesPerCurve);
        double x = ux(rng), y = uy(rng);
        for (int v = 0; v < kVerticesPerCurve; ++v) {
            part->AddPoint(x, y);
            x += step(rng);
            y += step(rng);
        }
        auto curve = std::make_unique<model::D2CurveFeature>();
        curve->AddPart(std::move(part));
        curves.push_back(std::move(curve));
    }
    layer->AppendCurves(std::move(curves));
    // A hundred labels: what the label edit of (d) changes.
    std::vector<std::unique_ptr<model::D2AnnoteFeature>> labels;
    for (int i = 0; i < 100; ++i) {
        auto label = std::make_unique<model::D2AnnoteFeature>();
        label->SetText(QStringLiteral("L%1").arg(i));
        label->x = ux(rng);
        label->y = uy(rng);
        labels.push_back(std::move(label));
    }
    layer->AppendAnnotes(std::move(labels));
    page->AddGroup(std::move(layer));
    return page;
}

bool PumpUntilIdle(CDlgMapView& view)
{
    return view.WaitForIdle(120000);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace mapbench;
    MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;

    auto doc = std::make_unique<CMapDoc>();
    doc->OnNewDocument();
    doc->SetBasemap(MakeEditPage());
    auto view = std::make_unique<CDlgMapView>();
    view->resize(kViewWidth, kViewHeight);
    view->SetDocument(doc.get());
    view->OnInitialUpdate();
    view->show();
    view->FullPage();
    if (!PumpUntilIdle(*view)) {
        std::fprintf(stderr, "the first frame did not come\n");
        return 1;
    }
    doc->GetBasemap()->SetCurrentGroup(QStringLiteral("Digitised"), -1);
    view->BeginCadEditing();
    if (!view->IsCadEditing()) {
        std::fprintf(stderr, "the layer could not be edited\n");
        return 1;
    }
    ZrCADToolBar* bar = GetCadToolBar();
    model::MapDrawContext* dc = doc->GetBasemap()->GetDrawContext();
    const QPoint a = dc->MapToDevice(D2DPoint(200.0, kMapHeight - 200.0));
    const QPoint b = dc->MapToDevice(D2DPoint(kMapWidth - 200.0, 200.0));
    const QRect area = QRect(a, b).normalized();
    std::printf("layer: %d curves, %d vertices, shown in %d x %d (the curves lie in %d x %d pixels)\n", kCurves,
                kCurves * kVerticesPerCurve, kViewWidth, kViewHeight, area.width(), area.height());

    std::mt19937 rng(7);
    std::uniform_int_distribution<int> px(area.left(), area.right());
    std::uniform_int_distribution<int> py(area.top(), area.bottom());

    // (a) selection clicks.
    double pickMs = -1.0;
    if (start.Wanted('a')) {
        bar->SetTool(kCadSelect);
        bar->SetSnapMode(kCadSnapNone);
        double total = 0.0;
        int hits = 0;
        constexpr int kClicks = 100;
        for (int i = 0; i < kClicks; ++i) {
            bar->SetSelectedFeature(nullptr);
            bar->SetTool(kCadSelect);
            const QPoint p(px(rng), py(rng));
            QElapsedTimer t;
            t.start();
            view->HandleMousePress(p, Qt::LeftButton);
            view->HandleMouseRelease(p, Qt::LeftButton);
            total += t.nsecsElapsed() / 1e6;
            hits += bar->GetSelectedFeature() != nullptr;
            if (!view->IsCadEditing()) {
                std::fprintf(stderr, "a click left editing\n");
                return 1;
            }
        }
        pickMs = total / kClicks;
        std::printf("(a) %d selection clicks: %.3f ms each, %d picked a curve\n", kClicks, pickMs, hits);
    }

    // (b) pointer moves with snapping to vertices.
    double snapUs = -1.0;
    if (start.Wanted('b')) {
        bar->SetSelectedFeature(nullptr);
        bar->SetTool(kCadLine);
        bar->SetSnapMode(kCadSnapPoints);
        constexpr int kMoves = 1000;
        int snapped = 0;
        double total = 0.0;
        for (int i = 0; i < kMoves; ++i) {
            const QPoint p(px(rng), py(rng));
            QElapsedTimer t;
            t.start();
            view->HandleMouseMove(p, Qt::NoButton);
            total += t.nsecsElapsed() / 1e3;
            snapped += bar->Snapped();
        }
        snapUs = total / kMoves;
        std::printf("(b) %d pointer moves with snapping: %.1f us each, %d snapped\n", kMoves, snapUs, snapped);
        bar->SetSnapMode(kCadSnapNone);
        bar->SetTool(kCadSelect);
    }

    view->ExitCadEditing();
    model::ZrBasemap* page = doc->GetBasemap();

    // (c) frames while the layer is dragged.
    double dragVsBlit = -1.0;
    if (start.Wanted('c')) {
        model::CBaseGroup* layer = page->FindGroup(QStringLiteral("Digitised"));
        layer->movable = true;
        view->SelectLayer(layer);
        QWidget* port = view->Viewport();
        const QImage picture = view->CachedImage();
        const QPoint from = area.center();
        view->HandleMouseMove(from, Qt::NoButton); // arms the move
        view->HandleMousePress(from, Qt::LeftButton);
        constexpr int kFrames = 200;
        double frameTotal = 0.0;
        for (int i = 0; i < kFrames; ++i) {
            view->HandleMouseMove(from + QPoint(5 + i % 40, 5 + i % 25), Qt::LeftButton);
            QElapsedTimer t;
            t.start();
            port->repaint();
            frameTotal += t.nsecsElapsed() / 1e6;
        }
        const bool dragging = view->Operation() == MapViewOperation::DragLayer;
        // Back where it started: the release moves nothing.
        view->HandleMouseMove(from, Qt::LeftButton);
        view->HandleMouseRelease(from, Qt::LeftButton);
        QImage target(port->size() * port->devicePixelRatio(), QImage::Format_RGB32);
        double blitTotal = 0.0;
        for (int i = 0; i < kFrames; ++i) {
            QElapsedTimer t;
            t.start();
            QPainter painter(&target);
            painter.drawImage(0, 0, picture);
            painter.end();
            blitTotal += t.nsecsElapsed() / 1e6;
        }
        if (dragging && blitTotal > 0.0)
            dragVsBlit = frameTotal / blitTotal;
        std::printf("(c) drag frame %.3f ms, bare drawImage %.3f ms (dragging: %s)\n", frameTotal / kFrames,
                    blitTotal / kFrames, dragging ? "yes" : "no");
        view->SelectLayer(nullptr);
    }

    // (d) undo of a label edit.
    double undoMs = -1.0;
    if (start.Wanted('d')) {
        PumpUntilIdle(*view);
        model::CBaseGroup* edited = page->GetHistory()->RecordModifyGroup(page->FindGroup(QStringLiteral("Digitised")));
        for (int i = 0; edited && i < edited->GetAnnoteCount(); ++i)
            edited->GetAnnote(i)->size = 4.0;
        PumpUntilIdle(*view);
        const int rendersBefore = view->RenderCount();
        QElapsedTimer t;
        t.start();
        const bool done = edited && view->OnCommand(2328);
        const double ms = t.nsecsElapsed() / 1e6;
        model::CBaseGroup* back = page->FindGroup(QStringLiteral("Digitised"));
        const bool restored = back && back->GetAnnoteCount() > 0 && back->GetAnnote(0)->size == 2.5;
        PumpUntilIdle(*view);
        if (done && restored && view->RenderCount() > rendersBefore)
            undoMs = ms;
        std::printf("(d) Last Step after a label edit: %.3f ms (restored: %s)\n", ms, restored ? "yes" : "no");
    }

    view.reset();
    doc->OnCloseDocument();
    BenchSummary()
        .Add("pick_ms", pickMs, 3, start.Wanted('a') ? "the clicks failed" : "its part was not run")
        .Add("snap_us", snapUs, 1, start.Wanted('b') ? "the moves failed" : "its part was not run")
        .Add("drag_frame_vs_blit", dragVsBlit, 2, start.Wanted('c') ? "the drag did not run" : "its part was not run")
        .Add("undo_ms", undoMs, 1, start.Wanted('d') ? "the undo failed" : "its part was not run")
        .Print();
    return 0;
}
