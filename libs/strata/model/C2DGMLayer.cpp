#include "libs/strata/model/C2DGMLayer.h"

#include "libs/linedb/CZoralMath.h"
#include "libs/linedb/PolygonSet.h"
#include "libs/raster/image/CmImage.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBase.h"
#include "map/model/import/MapGisText.h"
#include "map/model/import/VectorFileImport.h"
#include "platform/archive/CArchive.h"
#include "platform/gdal/ZrGdal.h"
#include "platform/text/ZrLanguage.h"

#include <gdal.h>

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <thread>
#include <utility>

namespace zr::strata {

namespace {

constexpr double kGmDegree = 3.14159265358979323846 / 180.0;

QColor GmColour(std::uint32_t colorref)
{
    return QColor(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
}

// Distance from p to the segment a-b and the parameter of the foot (0..1).
double GmSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b, double* t = nullptr)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    if (t)
        *t = u;
    return std::hypot(p.x() - (a.x() + u * dx), p.y() - (a.y() + u * dy));
}

// A step of 1, 2 or 5 times a power of ten near `raw`.
double GmNiceStep(double raw)
{
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / p;
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * p;
}

QString GmNumber(double v, double step)
{
    const int decimals = step >= 1 ? 0 : std::min(6, int(std::ceil(-std::log10(step))));
    return QString::number(v, 'f', decimals);
}

} // namespace

bool GmIsMapGisText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(512);
    // The plain-text exports start with one of three tags on a line of its
    // own; a native file carries binary data right after its own tag.
    const QByteArray tag = head.left(8).toUpper();
    if (tag != "WMAP9021" && tag != "WMAP9022" && tag != "WMAP9023")
        return false;
    if (head.size() > 8 && head[8] != '\n' && head[8] != '\r')
        return false;
    return std::none_of(head.begin(), head.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && c != '\n' && c != '\r' && c != '\t';
    });
}

// What a layer keeps between paints: the drawing objects as read (each file
// read once), and the lithology raster of the last mapping and compute.
struct C2DGMLayer::Caches {
    struct Object {
        QString path;
        int group = 0;
        bool failed = false;
        QImage image;
        QTransform pixelToPlane; // image pixel -> the layer's plane coordinates
        std::shared_ptr<model::CBaseGroup> features; // a vector file, in plane coordinates
    };
    std::vector<Object> objects;
    QStringList problems;

    QImage lithology;
    QRect lithologyRect;
    quint64 lithologyGeneration = 0;
    double lithologyScale = 0;
    QPoint lithologyOrigin;
    double lithologyElevation = 0;
    std::vector<QPointF> lithologyTrace;
    bool lithologyValid = false;
};

C2DGMLayer::C2DGMLayer(ZrGeoModelBase& model, int k) : kind(k), m_model(&model) {}
C2DGMLayer::~C2DGMLayer() = default;

C2DGMLayer::Caches& C2DGMLayer::caches()
{
    if (!m_caches)
        m_caches = std::make_unique<Caches>();
    return *m_caches;
}

void C2DGMLayer::InvalidateCaches()
{
    if (!m_caches)
        return;
    // Problems not yet taken stay; the objects are read and reported afresh.
    QStringList problems = std::move(m_caches->problems);
    m_caches = std::make_unique<Caches>();
    m_caches->problems = std::move(problems);
}

QStringList C2DGMLayer::TakeDrawProblems()
{
    if (!m_caches)
        return {};
    return std::exchange(m_caches->problems, {});
}

// ---- mapping ----------------------------------------------------------------

double C2DGMLayer::TraceLength() const
{
    if (kind != kLayerSection)
        return 0;
    double len = 0;
    for (size_t i = 1; i < trace.size(); ++i)
        len += std::hypot(trace[i].x() - trace[i - 1].x(), trace[i].y() - trace[i - 1].y());
    return len;
}

QRect C2DGMLayer::GetClientExtent() const
{
    const Box3D& box = m_model->Get3DBox();
    QPointF a, b;
    if (kind == kLayerPlan) {
        a = ModelToClientF({box.minX, box.minY, 0});
        b = ModelToClientF({box.maxX, box.maxY, 0});
    } else {
        const double length = TraceLength();
        a = {origin.x() + 0.0, origin.y() - box.minZ * scale};
        b = {origin.x() + length * scale, origin.y() - box.maxZ * scale};
    }
    const QRectF r = QRectF(a, b).normalized();
    return QRect(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
                 QPoint(int(std::ceil(r.right())) - 1, int(std::ceil(r.bottom())) - 1));
}

QPoint C2DGMLayer::ModelToClient(const Point3d& p) const { return ModelToClientF(p).toPoint(); }

QPointF C2DGMLayer::ModelToClientF(const Point3d& p) const
{
    const QPointF q = ToPlane(p);
    return {origin.x() + q.x() * scale, origin.y() - q.y() * scale};
}

void C2DGMLayer::FitToClient(const QRect& client)
{
    const Box3D& box = m_model->Get3DBox();
    const double left = kind == kLayerPlan ? box.minX : 0.0;
    const double right = kind == kLayerPlan ? box.maxX : TraceLength();
    const double bottom = kind == kLayerPlan ? box.minY : box.minZ;
    const double top = kind == kLayerPlan ? box.maxY : box.maxZ;
    const QRect area = client.isValid() && !client.isEmpty() ? client : QRect(0, 0, 800, 600);
    const double margin = 40;
    const double w = std::max(1.0, area.width() - 2 * margin);
    const double h = std::max(1.0, area.height() - 2 * margin);
    const double spanX = right - left, spanY = top - bottom;
    if (!(spanX > 0) || !(spanY > 0))
        return;
    const double fit = std::min(w / spanX, h / spanY);
    if (!UsableScale(fit))
        return;
    // The origin is the client pixel of plane (0, 0), y up; one that no
    // pixel position can hold leaves the layer as it was.
    const double cx = area.left() + area.width() / 2.0 - (left + right) / 2 * fit;
    const double cy = area.top() + area.height() / 2.0 + (bottom + top) / 2 * fit;
    if (!(std::abs(cx) < 2e9 && std::abs(cy) < 2e9))
        return;
    scale = fit;
    origin = QPoint(int(std::lround(cx)), int(std::lround(cy)));
}

double C2DGMLayer::PlanSampleZ(double x, double y) const
{
    const double ground = m_model->SurfaceZ(x, y);
    if (ground == kGeoNullZ || ground >= elevation)
        return elevation;
    // Half a compute cell under the ground: the model cuts its cells at the
    // topography as sampled at their centres, which the ground between them
    // only approaches.
    const Box3D& box = m_model->Get3DBox();
    const int nz = std::max(1, m_model->ComputeSettings().nz);
    return ground - 0.5 * (box.maxZ - box.minZ) / nz;
}

Point3d C2DGMLayer::ClientToModel(const QPoint& p) const
{
    return FromPlane({(p.x() - origin.x()) / scale, (origin.y() - p.y()) / scale});
}

QPointF C2DGMLayer::ToPlane(const Point3d& p) const
{
    if (kind == kLayerPlan)
        return {p.x, p.y};
    return {ChainageOf(p.x, p.y), p.z};
}

Point3d C2DGMLayer::FromPlane(const QPointF& q) const
{
    if (kind == kLayerPlan)
        return {q.x(), q.y(), m_model->SurfaceZ(q.x(), q.y())};
    if (trace.empty())
        return {0, 0, q.y()};
    if (trace.size() == 1)
        return {trace[0].x(), trace[0].y(), q.y()};
    // Walk the trace; before its start and past its end the end segments go on.
    const double c = q.x();
    double at = 0;
    for (size_t i = 1; i < trace.size(); ++i) {
        const QPointF a = trace[i - 1], b = trace[i];
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        const bool last = i + 1 == trace.size();
        if ((c <= at + len || last) && len > 0) {
            const double u = (c - at) / len;
            if (u >= 0 || i == 1)
                return {a.x() + u * (b.x() - a.x()), a.y() + u * (b.y() - a.y()), q.y()};
        }
        at += len;
    }
    return {trace.back().x(), trace.back().y(), q.y()};
}

double C2DGMLayer::ChainageOf(double x, double y) const
{
    if (kind != kLayerSection || trace.size() < 2)
        return 0;
    const QPointF p(x, y);
    double best = std::numeric_limits<double>::max(), bestChainage = 0, at = 0;
    for (size_t i = 1; i < trace.size(); ++i) {
        double t = 0;
        const double d = GmSegmentDistance(p, trace[i - 1], trace[i], &t);
        const double len = std::hypot(trace[i].x() - trace[i - 1].x(), trace[i].y() - trace[i - 1].y());
        if (d < best) {
            best = d;
            bestChainage = at + t * len;
        }
        at += len;
    }
    return bestChainage;
}

double C2DGMLayer::GetDirectionAngle(const QPoint& p) const
{
    if (kind != kLayerSection || trace.size() < 2)
        return 0;
    // The azimuth of the trace segment under the point, clockwise from north.
    const Point3d m = ClientToModel(p);
    return traceAzimuthAt(m.x, m.y);
}

double C2DGMLayer::traceAzimuthAt(double x, double y) const
{
    if (kind != kLayerSection || trace.size() < 2)
        return 0;
    const QPointF q(x, y);
    size_t seg = 1;
    double best = std::numeric_limits<double>::max();
    for (size_t i = 1; i < trace.size(); ++i) {
        const double d = GmSegmentDistance(q, trace[i - 1], trace[i]);
        if (d < best) {
            best = d;
            seg = i;
        }
    }
    double az = std::atan2(trace[seg].x() - trace[seg - 1].x(), trace[seg].y() - trace[seg - 1].y()) / kGmDegree;
    if (az < 0)
        az += 360;
    return az;
}

double C2DGMLayer::GetInclinationAngle(const QPoint&) const { return kind == kLayerSection ? 90.0 : 0.0; }

double C2DGMLayer::PointToXYPixelDistance(const QPoint& p, const C2DGMLayer& section) const
{
    constexpr double kFar = 1e30;
    if (kind != kLayerPlan || section.kind != kLayerSection || section.trace.empty())
        return kFar;
    auto client = [&](const QPointF& t) { return ModelToClientF({t.x(), t.y(), 0}); };
    const QPointF q(p);
    if (section.trace.size() == 1)
        return std::hypot(q.x() - client(section.trace[0]).x(), q.y() - client(section.trace[0]).y());
    double best = kFar;
    QPointF prev = client(section.trace[0]);
    for (size_t i = 1; i < section.trace.size(); ++i) {
        const QPointF next = client(section.trace[i]);
        best = std::min(best, GmSegmentDistance(q, prev, next));
        prev = next;
    }
    return best;
}

// ---- drawing ----------------------------------------------------------------

void C2DGMLayer::Draw(QPainter& painter)
{
    painter.save();
    QRect target = GetClientExtent();
    if (QPaintDevice* device = painter.device())
        target &= QRect(0, 0, device->width(), device->height());
    // The rocks first: backdrops go over them (at their own opacity), so a
    // map digitised on stays in sight after a compute.
    if (m_model->IsComputed())
        drawLithology(painter, target);
    drawObjects(painter);
    if (!m_model->IsComputed())
        drawLithology(painter, target);
    if (kind == kLayerPlan)
        drawSectionTraces(painter);
    drawStrataData(painter);
    painter.restore();
}

void C2DGMLayer::drawObjects(QPainter& painter)
{
    Caches& c = caches();
    // Objects keep their places in the cache while the list stays the same.
    if (c.objects.size() != objects.size())
        c.objects.assign(objects.size(), {});
    for (size_t i = 0; i < objects.size(); ++i) {
        const GMDrawObject& o = objects[i];
        Caches::Object& co = c.objects[i];
        if (co.path != o.path || co.group != o.group) {
            co = {};
            co.path = o.path;
            co.group = o.group;
            if (o.group == kObjectPicture || o.group == kObjectGrid) {
                CmImage image;
                if (image.LoadImage(o.path) && !image.ColoredImage().isNull()) {
                    co.image = image.ColoredImage();
                    if (o.group == kObjectGrid) {
                        // Grid nodes sit at cell centres of the raster.
                        const CGrdData& g = image.GetGrdData();
                        const double cw = g.GetXCellSize(), ch = g.GetYCellSize();
                        co.pixelToPlane = QTransform(cw, 0, 0, -ch, g.GetXllCorner() - cw / 2,
                                                     g.GetYllCorner() + (g.GetRows() - 0.5) * ch);
                    } else if (o.hasCorners) {
                        const double w = co.image.width(), h = co.image.height();
                        co.pixelToPlane = QTransform((o.right - o.left) / w, 0, 0, -(o.top - o.bottom) / h, o.left,
                                                     o.top);
                    } else {
                        // The picture's own georeferencing (GeoTIFF tags or a
                        // world file beside it).
                        gdal::RegisterDrivers();
                        gdal::QuietErrors quiet;
                        double gt[6] = {0, 1, 0, 0, 0, 1};
                        bool placed = false;
                        if (GDALDatasetH ds = GDALOpenEx(o.path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY,
                                                         nullptr, nullptr, nullptr)) {
                            placed = GDALGetGeoTransform(ds, gt) == CE_None;
                            GDALClose(ds);
                        }
                        if (placed)
                            co.pixelToPlane = QTransform(gt[1], gt[4], gt[2], gt[5], gt[0], gt[3]);
                        else {
                            co.image = QImage();
                            co.failed = true;
                            c.problems << (zr::IsEnglish()
                                               ? QStringLiteral("The picture %1 has no georeferencing and no corners.")
                                               : QStringLiteral("图片 %1 没有地理参考，也没有角点坐标。"))
                                              .arg(o.path);
                        }
                    }
                } else {
                    co.failed = true;
                    c.problems << (zr::IsEnglish() ? QStringLiteral("Cannot read %1.") : QStringLiteral("无法读取 %1。"))
                                      .arg(o.path);
                }
            } else if (o.group == kObjectVector) {
                // Read once into map features, drawn by the map's renderers.
                if (GmIsMapGisText(o.path)) {
                    const model::ZrBase page;
                    co.features = mapimport::ReadWmapTextFile(page, o.path);
                } else if (QFileInfo::exists(o.path)) {
                    co.features = mapimport::ImportVectorFile(o.path);
                }
                if (!co.features) {
                    co.failed = true;
                    c.problems << (zr::IsEnglish() ? QStringLiteral("Cannot read %1.") : QStringLiteral("无法读取 %1。"))
                                      .arg(o.path);
                }
            }
        }
        if (!o.visible || co.failed)
            continue;
        if (co.features) {
            drawFeatures(painter, *co.features, o.opacity);
            continue;
        }
        if (co.image.isNull())
            continue;
        const QTransform planeToClient(scale, 0, 0, -scale, origin.x(), origin.y());
        painter.save();
        painter.setOpacity(std::clamp(o.opacity, 0.0, 1.0));
        painter.setTransform(co.pixelToPlane * planeToClient, true);
        painter.drawImage(QPointF(0, 0), co.image);
        painter.restore();
    }
}

void C2DGMLayer::drawFeatures(QPainter& painter, model::CBaseGroup& features, double opacity)
{
    // The map's context set so that a map unit is one plane unit, drawn at
    // `scale` pixels per unit about `origin`: a page at zoom 1 on the
    // device's own centimetres, with as many plane units per centimetre as
    // that takes. Line widths and symbol sizes given on paper then come out
    // as on a map page at zoom 1.
    model::MapDrawContext ctx;
    ctx.AttachDC(&painter);
    double pxPerCm = 96 / 2.54;
    if (const QPaintDevice* d = painter.device(); d && d->logicalDpiX() > 0)
        pxPerCm = d->logicalDpiX() / 2.54;
    ctx.SetPixelsPerCm(pxPerCm, pxPerCm);
    ctx.SetZoom(1);
    ctx.GetDeviceOrigin() = origin;
    double unitsPerCm = pxPerCm / scale;
    ctx.SetScalePointers(&unitsPerCm, &unitsPerCm);
    model::D2DBox mapRect(0, 0, 0, 0), pageRect(0, 0, 0, 0);
    ctx.SetMapRect(&mapRect);
    ctx.SetPageRect(&pageRect);
    const QPaintDevice* device = painter.device();
    ctx.SetDeviceRect({0, 0, device ? device->width() : 0, device ? device->height() : 0});
    painter.save();
    features.DrawGdiPlus(&painter, &ctx, std::clamp(int(std::lround(opacity * 255)), 0, 255));
    painter.restore();
}

void C2DGMLayer::drawLithology(QPainter& painter, const QRect& target)
{
    const ZrGeoModelBase& model = *m_model;
    if (!model.IsComputed()) {
        if (target.isEmpty())
            return;
        painter.setPen(QColor(0x80, 0x80, 0x80));
        QFont font = painter.font();
        font.setPointSizeF(14);
        painter.setFont(font);
        painter.drawText(target, Qt::AlignCenter, zr::IsEnglish() ? QStringLiteral("Not computed") : QStringLiteral("未计算"));
        return;
    }
    if (target.isEmpty())
        return;
    Caches& c = caches();
    if (!(c.lithologyValid && c.lithologyGeneration == model.Generation() && c.lithologyScale == scale &&
          c.lithologyOrigin == origin && c.lithologyRect == target && c.lithologyElevation == elevation &&
          c.lithologyTrace == trace)) {
        const GeoModelResult& result = model.Result();
        std::vector<QRgb> palette(256, 0);
        for (size_t i = 0; i < result.legend.size() && i < 255; ++i)
            palette[i + 1] = GmColour(result.legend[i].colour).rgba();
        // The last raster's pixels are reused when the size is the same: a
        // fresh image of a few megabytes costs its page faults at every
        // rebuild.
        QImage image = c.lithology.size() == target.size() ? std::move(c.lithology)
                                                            : QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
        c.lithologyValid = false;
        const int w = target.width(), h = target.height();
        // Rows are shared out between threads; classifying is safe from several.
        auto rows = [&](int from, int to) {
            std::vector<Point3d> points(static_cast<size_t>(w));
            std::vector<std::uint8_t> codes(static_cast<size_t>(w));
            for (int r = from; r < to; ++r) {
                const double py = (origin.y() - (target.top() + r + 0.5)) / scale;
                for (int x = 0; x < w; ++x) {
                    const double px = (target.left() + x + 0.5 - origin.x()) / scale;
                    if (kind == kLayerPlan)
                        points[size_t(x)] = {px, py, PlanSampleZ(px, py)};
                    else
                        points[size_t(x)] = FromPlane({px, py});
                }
                model.ClassifyPoints(points.data(), points.size(), codes.data());
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
                for (int x = 0; x < w; ++x)
                    line[x] = palette[codes[size_t(x)]];
            }
        };
        // The topography is read once, before the threads share it.
        model.SurfaceZ(model.Get3DBox().minX, model.Get3DBox().minY);
        const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
        if (threads == 1 || h < 64) {
            rows(0, h);
        } else {
            std::vector<std::thread> pool;
            for (int t = 0; t < threads; ++t)
                pool.emplace_back(rows, h * t / threads, h * (t + 1) / threads);
            for (auto& th : pool)
                th.join();
        }
        c.lithology = std::move(image);
        c.lithologyRect = target;
        c.lithologyGeneration = model.Generation();
        c.lithologyScale = scale;
        c.lithologyOrigin = origin;
        c.lithologyElevation = elevation;
        c.lithologyTrace = trace;
        c.lithologyValid = true;
    }
    painter.drawImage(c.lithologyRect.topLeft(), c.lithology);
}

void C2DGMLayer::drawSectionTraces(QPainter& painter)
{
    const ZrGeoModelBase& model = *m_model;
    const int active = model.Get2DSectionActive();
    for (int i = 0; i < model.Get2DLayerCount(); ++i) {
        const C2DGMLayer* s = model.Get2DLayer(i);
        if (!s || s->kind != kLayerSection || s->trace.empty())
            continue;
        QPolygonF line;
        for (const QPointF& t : s->trace)
            line << ModelToClientF({t.x(), t.y(), 0});
        painter.setPen(QPen(s->id == active ? QColor(0xD0, 0x20, 0x20) : QColor(0x20, 0x20, 0x20), 2));
        painter.drawPolyline(line);
        painter.setPen(QColor(0x20, 0x20, 0x20));
        painter.drawText(line.first() + QPointF(4, -4), s->name);
    }
}

void C2DGMLayer::drawStrataData(QPainter& painter)
{
    const ZrGeoModelBase& model = *m_model;
    const double half = symbolSize / 2;
    std::vector<QPointF> line;
    std::vector<QRectF> symbols;
    std::vector<QLineF> ticks;
    for (const auto& [name, data] : strataData) {
        const StrataParam* p = model.GetStrata(name);
        const QColor colour = p ? GmColour(p->colour) : QColor(Qt::black);
        const QPen linePen(colour, lineWidth);
        painter.setBrush(colour);
        // Line by line, its symbols over it: the buffers stay the size of one
        // line, however many points the layer holds.
        const bool featuresShown = FeaturesShown(data), occurrencesShown = OccurrencesShown(data);
        for (const auto& points : data.featureLines) {
            if (!featuresShown)
                break;
            line.resize(points.size());
            symbols.resize(points.size());
            for (size_t i = 0; i < points.size(); ++i) {
                line[i] = ModelToClientF(points[i]);
                symbols[i] = QRectF(line[i].x() - half, line[i].y() - half, symbolSize, symbolSize);
            }
            if (line.size() > 1) {
                painter.setPen(linePen);
                painter.drawPolyline(line.data(), int(line.size()));
            }
            painter.setPen(Qt::NoPen);
            if (!symbols.empty())
                painter.drawRects(symbols.data(), int(symbols.size()));
        }

        // Occurrences: a strike line with a dip tick on plans; on sections a
        // line at the dip, falling towards the side it dips to.
        ticks.clear();
        const double len = symbolSize * 1.5;
        for (const GMPoint5d& d : data.occurrences) {
            if (!occurrencesShown)
                break;
            const QPointF at = ModelToClientF({d.x, d.y, d.z});
            if (kind == kLayerPlan) {
                const double az = d.dipDirection * kGmDegree;
                const QPointF dip(std::sin(az), -std::cos(az));
                const QPointF strike(-dip.y(), dip.x());
                ticks.emplace_back(at - strike * len, at + strike * len);
                ticks.emplace_back(at, at + dip * (len * 0.6));
            } else {
                double sectionAz = GetDirectionAngle(at.toPoint());
                const double side = std::cos((d.dipDirection - sectionAz) * kGmDegree) >= 0 ? 1.0 : -1.0;
                const double dip = d.dip * kGmDegree;
                const QPointF dir(std::cos(dip), side * std::sin(dip));
                ticks.emplace_back(at - dir * len, at + dir * len);
            }
        }
        if (!ticks.empty()) {
            painter.setPen(QPen(colour, std::max(1.0, lineWidth)));
            painter.drawLines(ticks.data(), int(ticks.size()));
        }
    }
}

void C2DGMLayer::DrawAxis(QPainter& painter, const QRect& client)
{
    constexpr int kStripHeight = 22, kStripWidth = 60;
    horzAxisStrip = QRect(client.left(), client.bottom() - kStripHeight + 1, client.width(), kStripHeight);
    vertAxisStrip = QRect(client.left(), client.top(), kStripWidth, client.height() - kStripHeight);
    if (!UsableScale(scale) || client.isEmpty())
        return;
    const double step = GmNiceStep(90.0 / scale);
    const double x0 = (horzAxisStrip.left() - origin.x()) / scale;
    const double x1 = (horzAxisStrip.right() - origin.x()) / scale;
    const double y0 = (origin.y() - vertAxisStrip.bottom()) / scale;
    const double y1 = (origin.y() - vertAxisStrip.top()) / scale;
    // Tick i of an axis sits at (first + i) * step. A range that is not
    // finite, or that holds more ticks than a strip of pixels can (the step
    // lost against the values), gets no ruler at all.
    constexpr double kMaxTicks = 4096;
    const auto ticks = [&](double lo, double hi, double& first) {
        if (!std::isfinite(lo) || !std::isfinite(hi) || !(step > 0) || !std::isfinite(step))
            return -1;
        first = std::ceil(lo / step);
        const double last = std::floor(hi / step);
        if (!std::isfinite(first) || !std::isfinite(last))
            return -1;
        if (last < first)
            return 0;
        const double n = last - first + 1;
        if (n > kMaxTicks || (first + n) * step == first * step)
            return -1;
        return int(n);
    };
    double firstX = 0, firstY = 0;
    const int countX = ticks(x0, x1, firstX), countY = ticks(y0, y1, firstY);
    if (countX < 0 || countY < 0)
        return;
    painter.save();
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(QColor(0xF5, 0xF5, 0xF5, 0xE0));
    painter.drawRect(horzAxisStrip.adjusted(0, 0, -1, -1));
    painter.drawRect(vertAxisStrip.adjusted(0, 0, -1, -1));
    // Horizontal: plan x or section chainage.
    for (int i = 0; i < countX; ++i) {
        const double v = (firstX + i) * step;
        const int px = int(std::lround(origin.x() + v * scale));
        if (px < vertAxisStrip.right())
            continue;
        painter.drawLine(px, horzAxisStrip.top(), px, horzAxisStrip.top() + 5);
        painter.drawText(QRect(px - 45, horzAxisStrip.top() + 5, 90, kStripHeight - 5), Qt::AlignHCenter | Qt::AlignTop,
                         GmNumber(v, step));
    }
    // Vertical: plan y or section z.
    for (int i = 0; i < countY; ++i) {
        const double v = (firstY + i) * step;
        const int py = int(std::lround(origin.y() - v * scale));
        painter.drawLine(vertAxisStrip.right() - 5, py, vertAxisStrip.right(), py);
        painter.drawText(QRect(vertAxisStrip.left() + 2, py - 8, kStripWidth - 9, 16), Qt::AlignRight | Qt::AlignVCenter,
                         GmNumber(v, step));
    }
    painter.restore();
}

// ---- file -------------------------------------------------------------------

namespace {

[[noreturn]] void GmLayerDamaged(const QString& what)
{
    throw CArchiveException(CArchiveException::badSchema, what);
}

double GmLayerFinite(CArchive& ar)
{
    double v = 0;
    ar >> v;
    if (!std::isfinite(v))
        GmLayerDamaged(QStringLiteral("a layer number that is not finite"));
    return v;
}

constexpr std::int32_t kGmMaxCount = std::numeric_limits<std::int32_t>::max();

} // namespace

void C2DGMLayer::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // A scale the reader refuses is never written.
        const double stored = std::clamp(std::isfinite(scale) ? scale : 1.0, kMinScale, kMaxScale);
        ar << std::int32_t(kind) << std::int32_t(id) << name << stored << std::int32_t(origin.x())
           << std::int32_t(origin.y()) << elevation << symbolSize << lineWidth;
        ar << std::int32_t(trace.size());
        for (const QPointF& t : trace)
            ar << t.x() << t.y();
        ar << std::int32_t(objects.size());
        for (const GMDrawObject& o : objects)
            ar << std::int32_t(o.group) << o.name << o.path << o.visible << o.hasCorners << o.left << o.bottom
               << o.right << o.top << o.opacity;
        ar << std::int32_t(strataData.size());
        for (const auto& [key, d] : strataData) {
            ar << key << std::int32_t(d.featureLines.size());
            for (const auto& line : d.featureLines) {
                ar << std::int32_t(line.size());
                for (const Point3d& p : line)
                    ar << p.x << p.y << p.z;
            }
            ar << std::int32_t(d.occurrences.size());
            for (const GMPoint5d& p : d.occurrences)
                ar << p.x << p.y << p.z << p.dipDirection << p.dip << std::int32_t(p.flag);
        }
        return;
    }
    std::int32_t k = 0, layerId = 0, ox = 0, oy = 0;
    ar >> k >> layerId >> name;
    if (k != kLayerPlan && k != kLayerSection)
        GmLayerDamaged(QStringLiteral("a layer of kind %1").arg(k));
    kind = k;
    id = layerId;
    scale = GmLayerFinite(ar);
    if (!UsableScale(scale))
        GmLayerDamaged(QStringLiteral("a layer scale of %1").arg(scale));
    ar >> ox >> oy;
    origin = QPoint(ox, oy);
    elevation = GmLayerFinite(ar);
    symbolSize = GmLayerFinite(ar);
    lineWidth = GmLayerFinite(ar);
    trace.resize(size_t(ar.ReadCount(kGmMaxCount, 16)));
    for (QPointF& t : trace) {
        const double x = GmLayerFinite(ar);
        t = QPointF(x, GmLayerFinite(ar));
    }
    objects.resize(size_t(ar.ReadCount(kGmMaxCount, 4 + 1 + 1 + 2 + 40)));
    for (GMDrawObject& o : objects) {
        std::int32_t group = 0;
        ar >> group >> o.name >> o.path >> o.visible >> o.hasCorners;
        o.left = GmLayerFinite(ar);
        o.bottom = GmLayerFinite(ar);
        o.right = GmLayerFinite(ar);
        o.top = GmLayerFinite(ar);
        o.opacity = GmLayerFinite(ar);
        if (group < kObjectPicture || group > kObjectVector)
            GmLayerDamaged(QStringLiteral("a drawing object of group %1").arg(group));
        o.group = group;
    }
    strataData.clear();
    const std::int32_t entries = ar.ReadCount(kGmMaxCount, 1 + 4 + 4);
    for (std::int32_t e = 0; e < entries; ++e) {
        QString key;
        ar >> key;
        GMStrataData& d = strataData[key];
        d.featureLines.resize(size_t(ar.ReadCount(kGmMaxCount, 4)));
        for (auto& line : d.featureLines) {
            line.resize(size_t(ar.ReadCount(kGmMaxCount, 24)));
            for (Point3d& p : line)
                ar >> p.x >> p.y >> p.z;
        }
        d.occurrences.resize(size_t(ar.ReadCount(kGmMaxCount, 44)));
        for (GMPoint5d& p : d.occurrences) {
            std::int32_t flag = 0;
            ar >> p.x >> p.y >> p.z >> p.dipDirection >> p.dip >> flag;
            p.flag = flag;
        }
    }
    if (std::int32_t(strataData.size()) != entries)
        GmLayerDamaged(QStringLiteral("strata data given twice on layer %1").arg(name));
    InvalidateCaches();
}

// ---- editing ----------------------------------------------------------------

namespace {

constexpr double kPickRadius = 5.0; // pixels: a click on a point
constexpr double kLineRadius = 3.0; // pixels: a click on a feature line

// A selected point that still names a point of the layer.
const Point3d* GmFeatureAt(const std::map<QString, GMStrataData>& data, const SingleFeature& f)
{
    const auto it = data.find(f.stratum);
    if (it == data.end() || f.line < 0 || std::size_t(f.line) >= it->second.featureLines.size())
        return nullptr;
    const auto& line = it->second.featureLines[std::size_t(f.line)];
    return f.index >= 0 && std::size_t(f.index) < line.size() ? &line[std::size_t(f.index)] : nullptr;
}

const GMPoint5d* GmOccurrenceAt(const std::map<QString, GMStrataData>& data, const SingleOccurrence& o)
{
    const auto it = data.find(o.stratum);
    if (it == data.end() || o.index < 0 || std::size_t(o.index) >= it->second.occurrences.size())
        return nullptr;
    return &it->second.occurrences[std::size_t(o.index)];
}

} // namespace

// What the hit index was built from: any difference rebuilds it.
struct C2DGMLayer::HitCache {
    GMLayerHitIndex index;
    bool valid = false;
    quint64 modelGeneration = 0, dataGeneration = 0;
    int kind = 0;
    double scale = 0;
    QPoint origin;
    std::vector<QPointF> trace;
    std::vector<std::size_t> shape; // per stratum: lines, points, occurrences, hide flags
};

const GMLayerHitIndex& C2DGMLayer::hitIndex() const
{
    std::vector<std::size_t> shape;
    shape.reserve(strataData.size() * 4 + 1);
    for (const auto& [name, data] : strataData) {
        std::size_t points = 0;
        for (const auto& line : data.featureLines)
            points += line.size();
        shape.push_back(data.featureLines.size());
        shape.push_back(points);
        shape.push_back(data.occurrences.size());
        shape.push_back((FeaturesShown(data) ? 1u : 0u) | (OccurrencesShown(data) ? 2u : 0u));
    }
    if (!m_hit)
        m_hit = std::make_unique<HitCache>();
    HitCache& h = *m_hit;
    if (h.valid && h.modelGeneration == m_model->Generation() && h.dataGeneration == m_dataGeneration
        && h.kind == kind && h.scale == scale && h.origin == origin && h.trace == trace && h.shape == shape)
        return h.index;

    std::vector<QString> strata;
    std::vector<GMLayerHitIndex::Entry> entries;
    int k = 0;
    for (const auto& [name, data] : strataData) {
        strata.push_back(name);
        auto add = [&](const Point3d& p, int line, int index) {
            const QPointF q = ToPlane(p);
            GMLayerHitIndex::Entry e;
            e.px = q.x(), e.py = q.y();
            e.cx = origin.x() + q.x() * scale;
            e.cy = origin.y() - q.y() * scale;
            e.stratum = k, e.line = line, e.index = index;
            entries.push_back(e);
        };
        if (FeaturesShown(data))
            for (std::size_t l = 0; l < data.featureLines.size(); ++l)
                for (std::size_t i = 0; i < data.featureLines[l].size(); ++i)
                    add(data.featureLines[l][i], int(l), int(i));
        if (OccurrencesShown(data))
            for (std::size_t i = 0; i < data.occurrences.size(); ++i) {
                const GMPoint5d& o = data.occurrences[i];
                add({o.x, o.y, o.z}, -1, int(i));
            }
        ++k;
    }
    h.index.Build(std::move(strata), std::move(entries));
    h.valid = true;
    h.modelGeneration = m_model->Generation();
    h.dataGeneration = m_dataGeneration;
    h.kind = kind, h.scale = scale, h.origin = origin, h.trace = trace;
    h.shape = std::move(shape);
    return h.index;
}

void C2DGMLayer::DataChanged()
{
    ++m_dataGeneration;
    if (m_hit)
        m_hit->valid = false;
    m_model->InputsChanged();
}

bool C2DGMLayer::FeaturesShown(const GMStrataData& data) const
{
    return !m_hideFeatures && strataVisible && data.visible && !data.hideFeatures;
}

bool C2DGMLayer::OccurrencesShown(const GMStrataData& data) const
{
    return !m_hideOccurrences && strataVisible && data.visible && !data.hideOccurrences;
}

void C2DGMLayer::DisplayChanged()
{
    ++m_displayGeneration;
    if (m_hit)
        m_hit->valid = false;
}

// The layer's own hide flags are kept in the model file: a change is a
// change of the model, though not of its inputs.
void C2DGMLayer::HideFeature(bool hide)
{
    if (m_hideFeatures == hide)
        return;
    m_hideFeatures = hide;
    DisplayChanged();
    m_model->MarkModified();
}

void C2DGMLayer::HideOccurrence(bool hide)
{
    if (m_hideOccurrences == hide)
        return;
    m_hideOccurrences = hide;
    DisplayChanged();
    m_model->MarkModified();
}

bool C2DGMLayer::FindSinglePoint(const QPoint& p, std::vector<SingleFeature>& features,
                                 std::vector<SingleOccurrence>& occurrences) const
{
    features.clear();
    occurrences.clear();
    const GMLayerHitIndex& index = hitIndex();
    const int i = index.Nearest(QPointF(p), kPickRadius);
    if (i < 0)
        return false;
    const GMLayerHitIndex::Entry& e = index.Entries()[std::size_t(i)];
    const QString& stratum = index.Strata()[std::size_t(e.stratum)];
    if (e.line >= 0)
        features.push_back({stratum, e.line, e.index});
    else
        occurrences.push_back({stratum, e.index});
    return true;
}

bool C2DGMLayer::FindMultiFeaturePoint(const QPoint& p, std::vector<SingleFeature>& features) const
{
    features.clear();
    const GMLayerHitIndex& index = hitIndex();
    const auto& entries = index.Entries();
    int hit = index.NearestSegment(QPointF(p), kLineRadius);
    if (hit < 0) {
        // A line of one point has no segment: its point stands for it.
        const int i = index.Nearest(QPointF(p), kLineRadius);
        if (i < 0 || entries[std::size_t(i)].line < 0)
            return false;
        hit = i;
    }
    const GMLayerHitIndex::Entry& e = entries[std::size_t(hit)];
    const QString& stratum = index.Strata()[std::size_t(e.stratum)];
    const auto it = strataData.find(stratum);
    if (it == strataData.end() || std::size_t(e.line) >= it->second.featureLines.size())
        return false;
    const std::size_t n = it->second.featureLines[std::size_t(e.line)].size();
    features.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        features.push_back({stratum, e.line, int(i)});
    return !features.empty();
}

namespace {

// The entries of `index` whose client positions may lie in the plane
// rectangle (x0, y0)-(x1, y1): its client rectangle a pixel wider, since the
// grid is in client pixels and the tests are in model units.
void GmPlaneCandidates(const GMLayerHitIndex& index, const QPoint& origin, double scale, double x0, double y0,
                       double x1, double y1, std::vector<int>& out)
{
    index.Candidates(QRectF(QPointF(origin.x() + x0 * scale - 1, origin.y() - y1 * scale - 1),
                            QPointF(origin.x() + x1 * scale + 1, origin.y() - y0 * scale + 1)),
                     out);
}

} // namespace

bool C2DGMLayer::FindMultiPoint(const Point3d& a, const Point3d& b, std::vector<SingleFeature>& features,
                                std::vector<SingleOccurrence>& occurrences) const
{
    const QPointF pa = ToPlane(a), pb = ToPlane(b);
    std::vector<Point2d> box{{std::min(pa.x(), pb.x()), std::min(pa.y(), pb.y())},
                             {std::max(pa.x(), pb.x()), std::min(pa.y(), pb.y())},
                             {std::max(pa.x(), pb.x()), std::max(pa.y(), pb.y())},
                             {std::min(pa.x(), pb.x()), std::max(pa.y(), pb.y())}};
    features.clear();
    occurrences.clear();
    const double x0 = box[0].x, y0 = box[0].y, x1 = box[2].x, y1 = box[2].y;
    if (!(x0 <= x1) || !(y0 <= y1))
        return false;
    const GMLayerHitIndex& index = hitIndex();
    std::vector<int> candidates;
    GmPlaneCandidates(index, origin, scale, x0, y0, x1, y1, candidates);
    for (int i : candidates) {
        const GMLayerHitIndex::Entry& e = index.Entries()[std::size_t(i)];
        if (e.px < x0 || e.px > x1 || e.py < y0 || e.py > y1)
            continue;
        const QString& stratum = index.Strata()[std::size_t(e.stratum)];
        if (e.line >= 0)
            features.push_back({stratum, e.line, e.index});
        else
            occurrences.push_back({stratum, e.index});
    }
    return !features.empty() || !occurrences.empty();
}

bool C2DGMLayer::FindMultiPoint(const std::vector<Point3d>& polygon, std::vector<SingleFeature>& features,
                                std::vector<SingleOccurrence>& occurrences) const
{
    features.clear();
    occurrences.clear();
    if (polygon.size() < 3 || polygon.size() > std::size_t(std::numeric_limits<int>::max()))
        return false;
    std::vector<Point2d> ring(polygon.size());
    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const QPointF q = ToPlane(polygon[i]);
        ring[i] = {q.x(), q.y()};
        x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
        y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
    }
    if (!(x0 <= x1) || !(y0 <= y1))
        return false;
    const GMLayerHitIndex& index = hitIndex();
    std::vector<int> candidates;
    GmPlaneCandidates(index, origin, scale, x0, y0, x1, y1, candidates);
    // Many vertices: an edge index that gives CZoralMath::IsPtInPoly's very
    // answers after testing a few edges per point.
    PolygonSet set;
    const int count = int(ring.size());
    const bool indexed = count > 32 && set.Assign(ring, {count});
    for (int i : candidates) {
        const GMLayerHitIndex::Entry& e = index.Entries()[std::size_t(i)];
        if (e.px < x0 || e.px > x1 || e.py < y0 || e.py > y1)
            continue;
        const bool inside = indexed ? set.Contains(0, e.px, e.py)
                                    : CZoralMath::IsPtInPoly(e.px, e.py, ring.data(), count) != 0;
        if (!inside)
            continue;
        const QString& stratum = index.Strata()[std::size_t(e.stratum)];
        if (e.line >= 0)
            features.push_back({stratum, e.line, e.index});
        else
            occurrences.push_back({stratum, e.index});
    }
    return !features.empty() || !occurrences.empty();
}

bool C2DGMLayer::CheckMovePoint(const QPoint& p, const std::vector<SingleFeature>& features,
                                const std::vector<SingleOccurrence>& occurrences) const
{
    const QPointF q(p);
    auto near = [&](const Point3d& m) {
        const QPointF c = ModelToClientF(m);
        return std::hypot(c.x() - q.x(), c.y() - q.y()) <= kPickRadius;
    };
    for (const SingleFeature& f : features) {
        const auto it = strataData.find(f.stratum);
        if (it == strataData.end() || !FeaturesShown(it->second))
            continue;
        if (const Point3d* m = GmFeatureAt(strataData, f); m && near(*m))
            return true;
    }
    for (const SingleOccurrence& o : occurrences) {
        const auto it = strataData.find(o.stratum);
        if (it == strataData.end() || !OccurrencesShown(it->second))
            continue;
        if (const GMPoint5d* m = GmOccurrenceAt(strataData, o); m && near({m->x, m->y, m->z}))
            return true;
    }
    return false;
}

bool C2DGMLayer::ShownFeatureAt(const SingleFeature& f) const
{
    // A selection made before its points were hidden must not reach them:
    // the user would move or delete what the view no longer draws.
    const auto it = strataData.find(f.stratum);
    return it != strataData.end() && FeaturesShown(it->second) && GmFeatureAt(strataData, f);
}

bool C2DGMLayer::ShownOccurrenceAt(const SingleOccurrence& o) const
{
    const auto it = strataData.find(o.stratum);
    return it != strataData.end() && OccurrencesShown(it->second) && GmOccurrenceAt(strataData, o);
}

bool C2DGMLayer::MovePoint(const QPoint& offset, const std::vector<SingleFeature>& features,
                           const std::vector<SingleOccurrence>& occurrences, bool refreshTree)
{
    if (offset.isNull() || !UsableScale(scale))
        return false;
    const double du = offset.x() / scale, dv = -offset.y() / scale;
    auto moved = [&](const Point3d& p) {
        const QPointF q = ToPlane(p);
        Point3d m = FromPlane({q.x() + du, q.y() + dv});
        // Off the topography a plan point keeps the height it had.
        if (kind == kLayerPlan && m.z == kGeoNullZ)
            m.z = p.z;
        return m;
    };
    bool any = false;
    std::set<std::tuple<QString, int, int>> doneFeatures;
    for (const SingleFeature& f : features) {
        if (!ShownFeatureAt(f) || !doneFeatures.emplace(f.stratum, f.line, f.index).second)
            continue;
        Point3d& p = strataData[f.stratum].featureLines[std::size_t(f.line)][std::size_t(f.index)];
        p = moved(p);
        any = true;
    }
    std::set<std::pair<QString, int>> doneOccurrences;
    for (const SingleOccurrence& o : occurrences) {
        if (!ShownOccurrenceAt(o) || !doneOccurrences.emplace(o.stratum, o.index).second)
            continue;
        GMPoint5d& d = strataData[o.stratum].occurrences[std::size_t(o.index)];
        const Point3d m = moved({d.x, d.y, d.z});
        d.x = m.x, d.y = m.y, d.z = m.z;
        any = true;
    }
    if (any) {
        DataChanged();
        if (refreshTree)
            m_model->Set2DLayerTreeCtrl(this);
    }
    return any;
}

bool C2DGMLayer::DeletePoint(const std::vector<SingleFeature>& features,
                             const std::vector<SingleOccurrence>& occurrences, bool refreshTree)
{
    // Per line (and per stratum's occurrences) the indices to go, each once;
    // erased from the back so the indices stay valid.
    std::map<std::pair<QString, int>, std::set<int>> lines;
    for (const SingleFeature& f : features)
        if (ShownFeatureAt(f))
            lines[{f.stratum, f.line}].insert(f.index);
    std::map<QString, std::set<int>> occ;
    for (const SingleOccurrence& o : occurrences)
        if (ShownOccurrenceAt(o))
            occ[o.stratum].insert(o.index);
    if (lines.empty() && occ.empty())
        return false;
    std::set<QString> touched;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        auto& line = strataData[it->first.first].featureLines[std::size_t(it->first.second)];
        for (auto i = it->second.rbegin(); i != it->second.rend(); ++i)
            line.erase(line.begin() + *i);
        touched.insert(it->first.first);
    }
    for (const QString& name : touched) {
        auto& all = strataData[name].featureLines;
        all.erase(std::remove_if(all.begin(), all.end(), [](const std::vector<Point3d>& l) { return l.empty(); }),
                  all.end());
    }
    for (const auto& [name, indices] : occ) {
        auto& all = strataData[name].occurrences;
        for (auto i = indices.rbegin(); i != indices.rend(); ++i)
            all.erase(all.begin() + *i);
    }
    DataChanged();
    if (refreshTree)
        m_model->Set2DLayerTreeCtrl(this);
    return true;
}

bool C2DGMLayer::FindStrataFeature(const QString& stratum, std::vector<SingleFeature>& features) const
{
    features.clear();
    const auto it = strataData.find(stratum);
    if (it == strataData.end() || !FeaturesShown(it->second))
        return false;
    const auto& lines = it->second.featureLines;
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (std::size_t i = 0; i < lines[l].size(); ++i)
            features.push_back({stratum, int(l), int(i)});
    return !features.empty();
}

bool C2DGMLayer::FindStrataOccurrence(const QString& stratum, std::vector<SingleOccurrence>& occurrences) const
{
    occurrences.clear();
    const auto it = strataData.find(stratum);
    if (it == strataData.end() || !OccurrencesShown(it->second))
        return false;
    for (std::size_t i = 0; i < it->second.occurrences.size(); ++i)
        occurrences.push_back({stratum, int(i)});
    return !occurrences.empty();
}

double C2DGMLayer::GetDirectionAngle(const Point3d& from, const Point3d& to) const
{
    double az;
    if (kind == kLayerPlan) {
        if (from.x == to.x && from.y == to.y)
            return 0;
        az = std::atan2(to.x - from.x, to.y - from.y) / kGmDegree;
    } else {
        // Falling along the chainage dips the way the trace runs.
        az = traceAzimuthAt(from.x, from.y);
        const QPointF a = ToPlane(from), b = ToPlane(to);
        const double dc = b.x() - a.x(), dz = b.y() - a.y();
        if (dc * dz > 0)
            az += 180;
    }
    az = std::fmod(az, 360.0);
    if (az < 0)
        az += 360;
    return az >= 360 ? 0 : az;
}

double C2DGMLayer::GetInclinationAngle(const Point3d& from, const Point3d& to) const
{
    if (kind == kLayerPlan)
        return 0;
    const QPointF a = ToPlane(from), b = ToPlane(to);
    const double dc = std::abs(b.x() - a.x()), dz = std::abs(b.y() - a.y());
    if (dc == 0 && dz == 0)
        return 0;
    return std::atan2(dz, dc) / kGmDegree;
}

} // namespace zr::strata
