// The map view parts of the map window benchmark: (a) opening the map up to
// its first finished frame, (b) a pan-drag frame against a bare drawImage,
// (c) the background render after a x4 zoom, (d) a running render stopped
// by a new navigation.
#include "bench/map_view_bench.h"

#include <QColor>

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/FeatureRenderSupport.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace mapbench {

namespace {

// Runs the event loop until `done` holds or `timeoutMs` passed.
template <typename F> bool PumpUntil(F&& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!done())
            QThread::usleep(200);
    }
    return true;
}

// Opens the map file into a map window's document and view.
bool OpenMapFile(OpenPage& m, const QString& path)
{
    auto doc = std::make_unique<zr::CMapDoc>();
    if (!doc->OnOpenDocument(path)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(doc->LastError()));
        return false;
    }
    m.doc = std::move(doc);
    ShowPage(m, std::make_unique<zr::CDlgMapView>());
    return true;
}

bool WaitForFrame(zr::ZrPageView& view, int count, int timeoutMs)
{
    return PumpUntil([&] { return view.RenderCount() >= count; }, timeoutMs);
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

OpenPage::OpenPage() = default;
OpenPage::OpenPage(OpenPage&&) noexcept = default;
OpenPage& OpenPage::operator=(OpenPage&&) noexcept = default;

OpenPage::~OpenPage()
{
    view.reset();
    if (doc)
        doc->OnCloseDocument();
}

void ShowPage(OpenPage& page, std::unique_ptr<zr::ZrPageView> view)
{
    page.view = std::move(view);
    page.view->resize(kViewWidth, kViewHeight);
    page.view->SetDocument(page.doc.get());
    page.view->OnInitialUpdate();
    page.view->show();
}

// For reference: the contour lines the zoomed view shows, cut to the device
// and drawn with plain painter calls (antialiased, the layer's pens, round
// caps and joins) from device points prepared beforehand, on this thread:
// the floor of a render that draws them one after another on one thread.
// Milliseconds, best of three.
double ContourPainterFloorMs(zr::CDlgMapView& view)
{
    zr::model::ZrBasemap* page = view.GetPage();
    zr::model::CBaseGroup* layer = page ? page->FindGroup(QStringLiteral("Contour_Field")) : nullptr;
    if (!layer || !page->GetDrawContext())
        return -1.0;
    const zr::model::MapDrawContext& ctx = *page->GetDrawContext();
    const zr::model::D2DBox visible = ctx.GetVisibleMapRect();
    struct Line {
        std::vector<QPointF> points;
        QPen pen;
    };
    std::vector<Line> lines;
    const zr::model::ZrRect client = view.ClientRect();
    std::vector<QPoint> device;
    std::vector<QPointF> cut;
    std::vector<int> runs;
    for (int i = 0; i < layer->GetCurveCount(); ++i) {
        const zr::model::D2CurveFeature* c = layer->GetCurve(i);
        const zr::model::D2DBox& b = c->CachedBoundRect();
        if (b.xmax < visible.xmin || b.xmin > visible.xmax || b.ymax < visible.ymin || b.ymin > visible.ymax)
            continue;
        device.clear();
        for (const auto& part : c->parts)
            for (int k = 0; k < part->GetCount(); ++k)
                device.push_back(ctx.MapToDevice(*part->GetPoint(k)));
        const double width = std::max(ctx.PageLengthXToDevice(c->lineWidth * 0.1), 1.0);
        const QPen pen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // Only what lies on the device (grown by the pen), as the layer's
        // renderer cuts it.
        const int margin = int(width) + 2;
        const QRectF grown(-margin, -margin, client.Width() + 2 * margin, client.Height() + 2 * margin);
        zr::model::render_detail::ClipPolyline(device.data(), int(device.size()), grown, cut, runs);
        int from = 0;
        for (int len : runs) {
            lines.push_back({std::vector<QPointF>(cut.begin() + from, cut.begin() + from + len), pen});
            from += len;
        }
    }
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        image.fill(Qt::white);
        const auto t0 = Clock::now();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const Line& line : lines) {
            painter.setPen(line.pen);
            painter.drawPolyline(line.points.data(), int(line.points.size()));
        }
        painter.end();
        best = std::min(best, SecondsSince(t0) * 1e3);
    }
    return best;
}

ViewResults RunViewParts(const MapFixture& map, const QString& parts)
{
    PageViewKind kind;
    kind.open = OpenMapFile;
    kind.fullPage = [](zr::ZrPageView& view) { static_cast<zr::CDlgMapView&>(view).FullPage(); };
    kind.referenceFloorMs = [](zr::ZrPageView& view) {
        return ContourPainterFloorMs(static_cast<zr::CDlgMapView&>(view));
    };
    return RunViewParts(map.mapPath, parts, kind);
}

ViewResults RunViewParts(const QString& path, const QString& parts, const PageViewKind& kind)
{
    ViewResults r;
    constexpr int kTimeoutMs = 60000;
    const auto wanted = [&parts](char part) { return parts.contains(QLatin1Char(part)); };

    // The saved map opens at the whole page: fit it once and save that.
    {
        OpenPage m;
        if (!kind.open(m, path) || !WaitForFrame(*m.view, 1, kTimeoutMs))
            return r;
        kind.fullPage(*m.view);
        m.view->WaitForIdle(kTimeoutMs);
        if (!m.doc->OnSaveDocument(path)) {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
            return r;
        }
    }

    // (a) Open up to the first finished frame, best of three.
    OpenPage shown;
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        OpenPage m;
        const auto t0 = Clock::now();
        if (!kind.open(m, path) || !WaitForFrame(*m.view, 1, kTimeoutMs))
            return r;
        best = std::min(best, SecondsSince(t0));
        if (run == 2) {
            std::swap(shown.doc, m.doc);
            std::swap(shown.view, m.view);
        }
    }
    r.firstFrameSeconds = best;
    zr::ZrPageView& view = *shown.view;
    view.WaitForIdle(kTimeoutMs);
    std::printf("(a) open to first frame: %.3f s (that render %.1f ms)\n", best, view.LastRenderMs());
    const double fullRenderMs = view.LastRenderMs();
    // For a look at what was drawn.
    if (const QString frame = qEnvironmentVariable("MAP_VIEW_BENCH_FRAME"); !frame.isEmpty())
        view.CachedImage().save(frame);

    if (!wanted('a'))
        r.firstFrameSeconds = -1.0;

    // (b) One frame of a pan drag: the move and the paint it asks for,
    // against a bare drawImage of the same image in the same widget.
    QWidget* viewport = view.Viewport();
    const QPoint centre(viewport->width() / 2, viewport->height() / 2);
    constexpr int kFrames = 100;
    const auto dragFrames = [&](BlitFilter* blit) {
        double total = 0.0;
        view.SetOperation(zr::MapViewOperation::Pan);
        view.HandleMousePress(centre, Qt::LeftButton);
        for (int i = 1; i <= kFrames; ++i) {
            const QPoint at = centre + QPoint(i * 3, i * 2);
            const auto t0 = Clock::now();
            if (blit)
                blit->offset = at - centre;
            else
                view.HandleMouseMove(at, Qt::LeftButton);
            viewport->repaint();
            total += SecondsSince(t0);
        }
        // The drag ends where it began: nothing moved.
        view.HandleMouseMove(centre, Qt::LeftButton);
        view.HandleMouseRelease(centre, Qt::LeftButton);
        view.SetOperation(zr::MapViewOperation::None);
        view.WaitForIdle(kTimeoutMs);
        return total / kFrames * 1e3;
    };
    double panMs = 1e300, blitMs = 1e300;
    for (int run = 0; wanted('b') && run < 3; ++run) {
        panMs = std::min(panMs, dragFrames(nullptr));
        BlitFilter filter;
        filter.image = view.CachedImage();
        viewport->installEventFilter(&filter);
        blitMs = std::min(blitMs, dragFrames(&filter));
        viewport->removeEventFilter(&filter);
    }
    if (wanted('b')) {
        r.panFrameMs = panMs;
        r.blitMs = blitMs;
        std::printf("(b) pan drag frame %.3f ms, bare drawImage %.3f ms\n", panMs, blitMs);
    }

    // From here on every render runs in the background.
    zr::ZrPageView::SetInlineRenderLimitMs(-1.0);

    // (c) x4 about the centre: the time until the new frame is shown.
    std::vector<double> zooms;
    for (int run = 0; wanted('c') && run < 3; ++run) {
        kind.fullPage(view);
        view.WaitForIdle(kTimeoutMs);
        const int count = view.RenderCount();
        const auto t0 = Clock::now();
        view.ApplyNavigation(0, 0, 4.0, zr::model::MapNavigationKind::Zoom);
        if (!WaitForFrame(view, count + 1, kTimeoutMs)) {
            std::printf("(c) no frame came after the zoom\n");
            break;
        }
        zooms.push_back(SecondsSince(t0) * 1e3);
        std::printf("(c) x4 zoom: frame after %.1f ms (its render %.1f ms)\n", zooms.back(), view.LastRenderMs());
    }
    if (!zooms.empty()) {
        r.zoomRenderMs = *std::min_element(zooms.begin(), zooms.end());
        if (kind.referenceFloorMs)
            std::printf("(c) for reference, the contour lines of that view with plain painter calls: %.1f ms\n",
                        kind.referenceFloorMs(view));
    }

    // (d) A full render under way, then a pan: the time until that render
    // has stopped (an edit scope waits for it to stop). The pan comes at
    // seven points spread over the render's length.
    kind.fullPage(view);
    view.WaitForIdle(kTimeoutMs);
    const double renderMs = std::max(view.LastRenderMs(), fullRenderMs);
    std::vector<double> cancels;
    for (int run = 0; wanted('d') && run < 7; ++run) {
        const double settleMs = renderMs * (run + 0.5) / 7.0;
        const int count = view.RenderCount();
        view.RefreshView(true);
        QElapsedTimer settle;
        settle.start();
        PumpUntil([&] { return settle.nsecsElapsed() >= qint64(settleMs * 1e6); }, kTimeoutMs);
        if (view.RenderCount() != count) {
            std::printf("(d) the full render finished within %.1f ms: nothing to stop\n", settleMs);
            continue;
        }
        const auto t0 = Clock::now();
        view.ApplyNavigation(run % 2 ? -7 : 7, 0, 1.0, zr::model::MapNavigationKind::Pan);
        const double navigationMs = SecondsSince(t0) * 1e3;
        std::optional<zr::MapEditScope> scope(std::in_place, view.GetPageDoc());
        cancels.push_back(SecondsSince(t0) * 1e3);
        scope.reset();
        std::printf("(d) pan %.0f ms into a %.0f ms render: stopped after %.2f ms (the pan call itself %.2f ms)\n",
                    settleMs, renderMs, cancels.back(), navigationMs);
        view.WaitForIdle(kTimeoutMs);
    }
    if (cancels.empty())
        return r;
    r.cancelMs = Median(cancels);
    std::printf("(d) stop of a running full render: median %.2f ms, longest %.2f ms\n", r.cancelMs,
                *std::max_element(cancels.begin(), cancels.end()));
    return r;
}

} // namespace mapbench
