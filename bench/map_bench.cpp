// Map drawing benchmark. A map of 10,000 curves of 100 vertices (10^6
// vertices), 1,000 filled polygons and 10,000 point symbols:
//  (a) drawn at full extent into a 1600 x 1000 image through the features'
//      renderers and a draw context (culled by each feature's cached box),
//      against the same shapes drawn with plain painter calls from device
//      arrays prepared beforehand (the floor, same run, same pens);
//  (b) drawn at 20x zoom on a corner, where culling does most of the work;
//  (c) all the features archived to memory and read back, in MB/s of
//      vertex bytes, beside a memcpy of the same doubles; the features read
//      must store to the same bytes again;
//  (d) the same features shared out over the 20 groups of a plan page with a
//      2000 x 2000 grid layer under them: the whole page drawn at full
//      extent, a pan step (the picture shifted and only the uncovered strips
//      drawn, averaged over 50 steps) and the page read back from its
//      archive, the grid layer reloading its grid file as opening a map
//      does (MB/s of the bytes that read takes in: the archive and the grid
//      file).
// Best of several runs each. The last line is the summary the tooling
// reads; later benchmarks append their fields to it.
#include "bench/bench_summary.h"
#include "libs/raster/GridFile.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/FeatureRenderSupport.h"
#include "map/model/MapDrawContext.h"
#include "map/model/PageRegionDraw.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace zr::model;

namespace {

constexpr int kCurves = 10000;
constexpr int kCurveVertices = 100;
constexpr int kPolygons = 1000;
constexpr int kPolygonVertices = 24;
constexpr int kPoints = 10000;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kRuns = 5;

// The page: 40 x 25 cm at 40 px/cm, 2500 map units per centimetre.
constexpr double kPxPerCm = 40.0;
constexpr double kMapW = 100000.0;
constexpr double kMapH = 62500.0;

struct Map {
    std::vector<std::unique_ptr<D2CurveFeature>> curves;
    std::vector<std::unique_ptr<D2PolygonFeature>> polygons;
    std::vector<std::unique_ptr<D2PointFeature>> points;
};

std::int32_t Colour(std::mt19937& rng)
{
    return static_cast<std::int32_t>(rng() & 0xFFFFFF);
}

Map BuildMap()
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> ux(0.0, kMapW), uy(0.0, kMapH), step(-250.0, 250.0), unit(0.0, 1.0);
    Map map;
    map.curves.reserve(kCurves);
    for (int i = 0; i < kCurves; ++i) {
        auto curve = std::make_unique<D2CurveFeature>();
        auto part = std::make_unique<D2Polyline>();
        double x = ux(rng), y = uy(rng);
        const double dx = step(rng), dy = step(rng);
        for (int v = 0; v < kCurveVertices; ++v) {
            part->AddPoint(x, y);
            x = std::clamp(x + dx + step(rng) * 0.3, 1.0, kMapW - 1.0);
            y = std::clamp(y + dy + step(rng) * 0.3, 1.0, kMapH - 1.0);
        }
        curve->AddPart(std::move(part));
        curve->color = Colour(rng);
        curve->lineWidth = 0.05; // the default: 0.2 px at full extent, 4 px at 20x
        curve->GetBoundRect();
        map.curves.push_back(std::move(curve));
    }
    for (int i = 0; i < kPolygons; ++i) {
        auto poly = std::make_unique<D2PolygonFeature>();
        auto ring = std::make_unique<D2Polyline>();
        const double cx = ux(rng), cy = uy(rng), r = 500.0 + 2500.0 * unit(rng);
        for (int v = 0; v <= kPolygonVertices; ++v) {
            const double a = 2.0 * 3.14159265358979 * (v % kPolygonVertices) / kPolygonVertices;
            ring->AddPoint(std::clamp(cx + r * std::cos(a), 1.0, kMapW - 1.0),
                           std::clamp(cy + r * std::sin(a), 1.0, kMapH - 1.0));
        }
        poly->AddPart(std::move(ring));
        poly->fillColor = Colour(rng);
        poly->lineColor = 0;
        poly->lineWidth = 0.2;
        poly->GetBoundRect();
        map.polygons.push_back(std::move(poly));
    }
    for (int i = 0; i < kPoints; ++i) {
        auto pt = std::make_unique<D2PointFeature>();
        pt->SetPoint(ux(rng), uy(rng));
        pt->symbolCode = -1;
        pt->size = 2.0f;
        pt->fillColor = Colour(rng);
        pt->lineColor = 0;
        pt->GetBoundRect();
        map.points.push_back(std::move(pt));
    }
    return map;
}

struct View {
    D2DBox mapRect{0.0, kMapW, 0.0, kMapH};
    D2DBox pageRect{0.0, kMapW / 2500.0, 0.0, kMapH / 2500.0};
    double scaleX = 2500.0, scaleY = 2500.0;
    MapDrawContext ctx;

    explicit View(double zoom)
    {
        ctx.SetPixelsPerCm(kPxPerCm, kPxPerCm);
        ctx.SetMapRect(&mapRect);
        ctx.SetPageRect(&pageRect);
        ctx.SetScalePointers(&scaleX, &scaleY);
        ctx.SetZoom(zoom);
        ctx.SetDeviceRect(ZrRect{0, 0, kWidth, kHeight});
    }
};

bool Overlaps(const D2DBox& a, const D2DBox& b)
{
    return !a.IsEmpty() && a.xmin <= b.xmax && a.xmax >= b.xmin && a.ymin <= b.ymax && a.ymax >= b.ymin;
}

// Draws the map the way a group does: each feature culled by its cached box
// against the visible extent, then through its own renderer.
enum Kinds { kDrawPolygons = 1, kDrawCurves = 2, kDrawPoints = 4, kDrawAll = 7 };

int DrawThroughRenderers(Map& map, QImage& image, View& view, int kinds = kDrawAll)
{
    int drawn = 0;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    view.ctx.AttachDC(&painter);
    const D2DBox visible = view.ctx.GetVisibleMapRect();
    if (kinds & kDrawPolygons)
        for (auto& p : map.polygons)
            if (Overlaps(p->CachedBoundRect(), visible))
                drawn += p->DrawGdiPlus(&painter, &view.ctx, 255);
    if (kinds & kDrawCurves)
        for (auto& c : map.curves)
            if (Overlaps(c->CachedBoundRect(), visible))
                drawn += c->DrawGdiPlus(&painter, &view.ctx, 255);
    if (kinds & kDrawPoints)
        for (auto& pt : map.points)
            if (Overlaps(pt->CachedBoundRect(), visible))
                drawn += pt->DrawGdiPlus(&painter, &view.ctx, 255);
    view.ctx.AttachDC(nullptr);
    return drawn;
}

// The floor: the same shapes as device arrays made beforehand, drawn with
// the pens and brushes the renderers use, one painter call per shape.
struct Floor {
    std::vector<std::vector<QPoint>> curves;
    std::vector<QColor> curveColours;
    double curveWidth = 0.0;
    std::vector<std::vector<QPoint>> polygons;
    std::vector<QColor> polygonColours;
    double polygonPen = 0.0;
    std::vector<QPointF> points;
    std::vector<QColor> pointColours;
    double pointRadius = 0.0, pointPen = 0.0;
};

Floor PrepareFloor(const Map& map, const View& view)
{
    Floor f;
    const MapDrawContext& ctx = view.ctx;
    auto devicePoints = [&](const std::vector<std::unique_ptr<D2Polyline>>& parts) {
        std::vector<QPoint> out;
        for (const auto& part : parts)
            for (int i = 0; i < part->GetCount(); ++i) {
                const QPoint q = ctx.MapToDevice(*part->GetPoint(i));
                if (out.empty() || out.back() != q)
                    out.push_back(q);
            }
        return out;
    };
    for (const auto& c : map.curves) {
        f.curves.push_back(devicePoints(c->parts));
        f.curveColours.push_back(ColorRefToQColor(c->color));
        f.curveWidth = ctx.PageLengthXToDevice(c->lineWidth * 0.1);
    }
    for (const auto& p : map.polygons) {
        f.polygons.push_back(devicePoints(p->rings));
        f.polygonColours.push_back(ColorRefToQColor(p->fillColor));
        f.polygonPen = ctx.PageLengthXToDevice(p->lineWidth * 0.1);
    }
    for (const auto& pt : map.points) {
        const QPoint q = ctx.MapToDevice(D2DPoint(pt->x, pt->y));
        f.points.push_back(QPointF(q));
        f.pointColours.push_back(ColorRefToQColor(pt->fillColor));
        const double r = ctx.PageLengthXToDevice(pt->size / 20.0);
        f.pointPen = r * pt->lineWidthRatio;
        f.pointRadius = r - 2.0 * f.pointPen;
    }
    return f;
}

void DrawFloor(const Floor& f, QImage& image, int kinds = kDrawAll)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (size_t i = 0; (kinds & kDrawPolygons) && i < f.polygons.size(); ++i) {
        painter.setPen(QPen(Qt::black, f.polygonPen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(f.polygonColours[i]);
        painter.drawPolygon(f.polygons[i].data(), int(f.polygons[i].size()), Qt::OddEvenFill);
    }
    painter.setBrush(Qt::NoBrush);
    for (size_t i = 0; (kinds & kDrawCurves) && i < f.curves.size(); ++i) {
        painter.setPen(QPen(f.curveColours[i], f.curveWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(f.curves[i].data(), int(f.curves[i].size()));
    }
    for (size_t i = 0; (kinds & kDrawPoints) && i < f.points.size(); ++i) {
        painter.setPen(QPen(Qt::black, f.pointPen));
        painter.setBrush(f.pointColours[i]);
        painter.drawEllipse(f.points[i], f.pointRadius, f.pointRadius);
    }
}

// Best time of run over several rounds; setup runs before each round,
// untimed.
template <typename S, typename F> double BestSeconds(S&& setup, F&& run)
{
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        setup();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

struct ArchiveResult {
    double readMBs = 0.0;
    double memcpyMBs = 0.0;
    bool ok = false;
};

template <typename T> void StoreAll(CArchive& ar, const std::vector<std::unique_ptr<T>>& features)
{
    for (const auto& f : features)
        f->SerializeVersion(ar, kFeatureVersionWithM);
}

QByteArray StoreMap(const Map& map)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    CArchive ar(&out, CArchive::store);
    StoreAll(ar, map.curves);
    StoreAll(ar, map.polygons);
    StoreAll(ar, map.points);
    return bytes;
}

template <typename T> void LoadAll(CArchive& ar, int count, std::vector<std::unique_ptr<T>>& into)
{
    into.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        auto f = std::make_unique<T>();
        f->SerializeVersion(ar, kFeatureVersionWithM);
        into.push_back(std::move(f));
    }
}

// Every feature of the map stored in one memory archive and read back; the
// rate counts the x and y doubles of all vertices and point positions. The
// features read are stored again and must give the same bytes.
ArchiveResult ArchiveRoundTrip(const Map& map)
{
    ArchiveResult r;
    const QByteArray bytes = StoreMap(map);
    const double vertexBytes =
        (double(kCurves) * kCurveVertices + double(kPolygons) * (kPolygonVertices + 1) + kPoints) * 2 * sizeof(double);
    Map back;
    bool failed = false;
    const double readSeconds = BestSeconds(
        [&] {
            back.curves.clear();
            back.polygons.clear();
            back.points.clear();
        },
        [&] {
            QBuffer in(const_cast<QByteArray*>(&bytes));
            in.open(QIODevice::ReadOnly);
            CArchive ar(&in, CArchive::load);
            try {
                LoadAll(ar, kCurves, back.curves);
                LoadAll(ar, kPolygons, back.polygons);
                LoadAll(ar, kPoints, back.points);
            } catch (const CArchiveException& e) {
                std::fprintf(stderr, "archive read failed: %s\n", e.what());
                failed = true;
            }
        });
    r.ok = !failed && StoreMap(back) == bytes;
    r.readMBs = vertexBytes / 1e6 / readSeconds;

    std::vector<double> raw(static_cast<size_t>(vertexBytes / sizeof(double)));
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = double(i) * 0.5;
    std::vector<double> copy(raw.size());
    const double copySeconds =
        BestSeconds([] {}, [&] { std::memcpy(copy.data(), raw.data(), raw.size() * sizeof(double)); });
    r.memcpyMBs = vertexBytes / 1e6 / copySeconds;
    return r;
}

// The summary line: later benchmarks append their fields here.
constexpr int kPageGroups = 20;
constexpr int kGridSide = 2000;
constexpr int kPanSteps = 50;

struct PageResult {
    bool ok = false;
    double drawMs = 0.0;
    double panMs = 0.0;
    double readMBs = 0.0;
};

// A 2000 x 2000 grid over the whole map, written as a native grid file the
// layer names, so that reading the page reloads it as a real map does.
std::unique_ptr<ZrGrid> BuildGridLayer(const QString& folder)
{
    zr::GridGeometry geometry;
    geometry.columns = kGridSide;
    geometry.rows = kGridSide;
    geometry.cellWidth = kMapW / (kGridSide - 1);
    geometry.cellHeight = kMapH / (kGridSide - 1);
    std::vector<double> values(size_t(kGridSide) * size_t(kGridSide));
    for (int r = 0; r < kGridSide; ++r)
        for (int c = 0; c < kGridSide; ++c)
            values[size_t(r) * kGridSide + size_t(c)] = std::sin(c * 0.01) * std::cos(r * 0.013) * 100.0;
    const QString path = folder + QStringLiteral("/bench_grid.grd");
    QString error;
    if (!zr::WriteNativeGrid(path, geometry, values, &error)) {
        std::fprintf(stderr, "grid file: %s\n", error.toUtf8().constData());
        return nullptr;
    }
    auto image = std::make_unique<CmImage>();
    if (!image->LoadImageA(path))
        return nullptr;
    auto layer = std::make_unique<ZrGrid>();
    layer->name = QStringLiteral("Grid");
    layer->SetViewName(QStringLiteral("Data"));
    layer->SetImage(std::move(image));
    layer->SetGridPath(path);
    layer->SetDataExtent(D2DBox(0.0, kMapW, 0.0, kMapH));
    return layer;
}

void AttachPageView(ZrBasemap& page)
{
    MapDrawContext* ctx = page.GetDrawContext();
    ctx->SetPixelsPerCm(kPxPerCm, kPxPerCm);
    ctx->SetZoom(1.0);
    ctx->GetDeviceOrigin() = QPoint(0, 0);
    ctx->SetDeviceRect(ZrRect{0, 0, kWidth, kHeight});
}

// The map's features dealt out over the page's groups (the map is emptied),
// with the grid layer at the bottom of the draw order.
std::unique_ptr<ZrBasemap> BuildPage(Map& map, const QString& folder)
{
    auto page = std::make_unique<ZrBasemap>();
    page->SetFilePath(folder + QStringLiteral("/bench.zmap"));
    page->SetMapDataRect(D2DBox(0.0, kMapW, 0.0, kMapH));
    page->SetPageRect(D2DBox(0.0, kMapW / 2500.0, 0.0, kMapH / 2500.0));
    page->SetScale(2500.0, 2500.0);
    AttachPageView(*page);
    std::unique_ptr<ZrGrid> grid = BuildGridLayer(folder);
    if (!grid)
        return nullptr;
    page->AddGroup(std::move(grid));
    std::vector<std::unique_ptr<CBaseGroup>> groups;
    for (int g = 0; g < kPageGroups; ++g) {
        auto group = std::make_unique<CBaseGroup>();
        group->name = QStringLiteral("Layer %1").arg(g + 1);
        group->SetViewName(QStringLiteral("Data"));
        groups.push_back(std::move(group));
    }
    for (size_t i = 0; i < map.polygons.size(); ++i)
        groups[i % kPageGroups]->AddPolygon(std::move(map.polygons[i]));
    for (size_t i = 0; i < map.curves.size(); ++i)
        groups[i % kPageGroups]->AddCurve(std::move(map.curves[i]));
    for (size_t i = 0; i < map.points.size(); ++i)
        groups[i % kPageGroups]->AddPoint(std::move(map.points[i]), page.get());
    map = Map();
    page->ViewVisible(QStringLiteral("Data")) = true;
    for (auto& g : groups) {
        const QString key = g->name; // before the group is handed over
        page->AddGroupToView(key, std::move(g), true);
    }
    return page;
}

QByteArray StorePage(ZrBasemap& page)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    page.Serialize(ar);
    return buffer.data();
}

PageResult RunPageBench(Map& map)
{
    PageResult result;
    QTemporaryDir folder;
    if (!folder.isValid())
        return result;
    std::unique_ptr<ZrBasemap> page = BuildPage(map, folder.path());
    if (!page)
        return result;
    MapDrawContext* ctx = page->GetDrawContext();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const auto drawWhole = [&] {
        QPainter painter(&image);
        ctx->AttachDC(&painter);
        page->Draw(&painter, ctx);
        ctx->AttachDC(nullptr);
    };
    image.fill(Qt::white);
    drawWhole(); // warm: grid display image, buffers
    result.drawMs = BestSeconds([&] { image.fill(Qt::white); }, drawWhole) * 1e3;

    // Pan: each step shifts the picture and draws the strips it uncovered.
    double bestPan = 1e30;
    for (int run = 0; run < 3; ++run) {
        ctx->GetDeviceOrigin() = QPoint(0, 0);
        image.fill(Qt::white);
        drawWhole();
        const auto t0 = std::chrono::steady_clock::now();
        for (int step = 0; step < kPanSteps; ++step) {
            const int dx = -12, dy = -8;
            const std::vector<QRect> strips = ScrollPageImage(image, dx, dy);
            ctx->OffsetDeviceOrigin(dx, dy);
            QPainter painter(&image);
            ctx->AttachDC(&painter);
            for (const QRect& r : strips)
                DrawPageRegion(*page, &painter, ctx, r);
            ctx->AttachDC(nullptr);
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bestPan = std::min(bestPan, s / kPanSteps);
    }
    result.panMs = bestPan * 1e3;
    AttachPageView(*page);

    const QByteArray bytes = StorePage(*page);
    std::unique_ptr<ZrBasemap> read;
    const double seconds = BestSeconds([&] { read.reset(); }, [&] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        try {
            read = ZrBasemap::Load(ar, page->GetFilePath());
        } catch (const CArchiveException& e) {
            std::fprintf(stderr, "page read failed: %s\n", e.what());
        }
    });
    if (!read)
        return result;
    const double gridBytes = double(QFileInfo(folder.path() + QStringLiteral("/bench_grid.grd")).size());
    result.readMBs = (bytes.size() + gridBytes) / seconds / 1e6;
    read->SetFilePath(page->GetFilePath());
    result.ok = StorePage(*read) == bytes;
    std::printf("page: %d groups + a %d x %d grid; whole %.1f ms, pan step %.2f ms; read %.1f ms "
                "(archive %.1f MB + grid file %.1f MB, %.0f MB/s)%s\n",
                kPageGroups, kGridSide, kGridSide, result.drawMs, result.panMs, seconds * 1e3, bytes.size() / 1e6,
                gridBytes / 1e6, result.readMBs, result.ok ? "" : " - READ BACK DIFFERS");
    return result;
}

void PrintSummary(double drawRatio, double zoomMs, double archiveMBs, const PageResult& page, bool archiveOk)
{
    const char* pageFailed = "the page could not be saved, read or drawn; see above";
    BenchSummary()
        .Add("draw_vs_qpainter", drawRatio, 3)
        .Add("zoom_draw_ms", zoomMs, 2)
        .Add("archive_read_mb_s", archiveOk ? archiveMBs : -1.0, 0, "the archive did not read back; see above")
        .Add("page_draw_ms", page.ok ? page.drawMs : -1.0, 1, pageFailed)
        .Add("pan_draw_ms", page.ok ? page.panMs : -1.0, 2, pageFailed)
        .Add("page_read_mb_s", page.ok ? page.readMBs : -1.0, 0, pageFailed)
        .Print();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    Map map = BuildMap();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);

    View full(1.0);
    const Floor floor = PrepareFloor(map, full);
    // Warm both paths once (font caches, buffers, raster engine).
    image.fill(Qt::white);
    DrawThroughRenderers(map, image, full);
    image.fill(Qt::white);
    DrawFloor(floor, image);

    const auto clear = [&] { image.fill(Qt::white); };
    const double ours = BestSeconds(clear, [&] { DrawThroughRenderers(map, image, full); });
    const double base = BestSeconds(clear, [&] { DrawFloor(floor, image); });
    std::printf("full extent: renderers %.1f ms, plain painter %.1f ms\n", ours * 1e3, base * 1e3);
    const struct {
        const char* name;
        int kinds;
    } parts[] = {{"polygons", kDrawPolygons}, {"curves", kDrawCurves}, {"points", kDrawPoints}};
    for (const auto& part : parts) {
        const double o = BestSeconds(clear, [&] { DrawThroughRenderers(map, image, full, part.kinds); });
        const double b = BestSeconds(clear, [&] { DrawFloor(floor, image, part.kinds); });
        std::printf("  %-8s renderers %.1f ms, plain painter %.1f ms\n", part.name, o * 1e3, b * 1e3);
    }

    {
        // What the curve renderers spend before painting: the transform.
        std::vector<QPoint> buffer;
        long long kept = 0;
        const double t = BestSeconds([] {}, [&] {
            const render_detail::DeviceMapper mapper(&full.ctx, false);
            kept = 0;
            for (const auto& c : map.curves)
                kept += render_detail::GatherCurvePoints(c->parts, mapper, buffer);
        });
        std::printf("  curve vertices to device pixels: %.1f ms (%lld of %d kept)\n", t * 1e3, kept,
                    kCurves * kCurveVertices);
    }

    // 20x on the top-left corner: the device origin stays at the page's
    // top-left, so the view shows 1/400 of the map.
    View zoomed(20.0);
    image.fill(Qt::white);
    const int zoomDrawn = DrawThroughRenderers(map, image, zoomed);
    const double zoomSeconds = BestSeconds(clear, [&] { DrawThroughRenderers(map, image, zoomed); });
    for (const auto& part : parts) {
        const double o = BestSeconds(clear, [&] { DrawThroughRenderers(map, image, zoomed, part.kinds); });
        std::printf("  %-8s %.2f ms\n", part.name, o * 1e3);
    }
    {
        const Floor zoomFloor = PrepareFloor(map, zoomed);
        const double b = BestSeconds(clear, [&] { DrawFloor(zoomFloor, image, kDrawCurves); });
        std::printf("  curves, plain painter, no culling: %.2f ms\n", b * 1e3);
    }
    std::printf("20x corner: %.2f ms, %d of %d features past culling\n", zoomSeconds * 1e3, zoomDrawn,
                kCurves + kPolygons + kPoints);

    const ArchiveResult ar = ArchiveRoundTrip(map);
    std::printf("archive read: %.0f MB/s of vertex bytes (memcpy %.0f MB/s)%s\n", ar.readMBs, ar.memcpyMBs,
                ar.ok ? "" : " - READ BACK DIFFERS");

    const PageResult pageResult = RunPageBench(map);

    PrintSummary(ours / base, zoomSeconds * 1e3, ar.readMBs, pageResult, ar.ok);
    return ar.ok && pageResult.ok ? 0 : 1;
}
