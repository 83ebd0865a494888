#include "map/items/ContourTracer.h"

#include "map/items/GridMatrix.h"
#include "map/items/ItemsFeedback.h"
#include "platform/gdal/ZrGdal.h"

#include <QByteArray>
#include <QList>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>

namespace zr::items {

// ---- level attributes -------------------------------------------------------

bool ContourParams::IsMajorLevel(double level) const
{
    if (levelMode != 0 || majorSpacing == 0)
        return true;
    // The index of the level, truncated toward zero, taken modulo the major
    // spacing with the sign of the index (in doubles: an index beyond the
    // int range must not overflow).
    const double index = std::trunc((level - baseLevel) / interval);
    return std::fmod(index, double(majorSpacing)) == 0.0;
}

namespace {
// Index of the first custom level within 1e-6 of `level`, or -1.
int customIndex(const ContourParams& p, double level)
{
    for (size_t i = 0; i < p.customLevels.size(); ++i)
        if (std::fabs(p.customLevels[i] - level) <= 1e-6)
            return int(i);
    return -1;
}

template <typename T> T entryOr(const std::vector<T>& list, int index, T fallback)
{
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : fallback;
}
} // namespace

ColorRef ClassColor(const std::vector<double>& bounds, const std::vector<ColorRef>& colours, double level)
{
    if (bounds.empty() || colours.empty())
        return 0;
    const auto colourAt = [&colours](size_t i) { return colours[std::min(i, colours.size() - 1)]; };
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        if (bounds[i] <= level && level <= bounds[i + 1])
            return colourAt(i);
    if (level < bounds.front())
        return colours.front();
    if (level > bounds.back())
        return colours.back();
    return 0;
}

ColorRef ContourParams::GetLevelFillColor(double level) const
{
    if (levelMode == 0 || levelMode == 1)
        return ClassColor(fillClassBounds, fillClassColors, level);
    if (levelMode == 2) {
        const int i = customIndex(*this, level);
        if (i >= 0)
            return entryOr(customFillColors, i, ColorRef(0));
        return customFillColors.empty() ? 0 : customFillColors.back();
    }
    return 0;
}

ColorRef ContourParams::GetLevelLineColor(double level) const
{
    if (levelMode == 2)
        return entryOr(customLineColors, customIndex(*this, level), ColorRef(0));
    if (levelMode != 0 && levelMode != 1)
        return 0;
    switch (lineColorMode) {
    case 1:
        return IsMajorLevel(level) ? majorColor : minorColor;
    case 2:
    case 3:
        return ClassColor(lineClassBounds, lineClassColors, level);
    default:
        return 0;
    }
}

double ContourParams::GetLevelLineWidth(double level) const
{
    switch (levelMode) {
    case 0:
        return IsMajorLevel(level) ? majorWidth : minorWidth;
    case 1:
        return majorWidth;
    case 2:
        return entryOr(customLineWidths, customIndex(*this, level), 1.0);
    default:
        return 1.0;
    }
}

int ContourParams::GetLevelLineStyle(double level) const
{
    switch (levelMode) {
    case 0:
        return IsMajorLevel(level) ? majorStyle : minorStyle;
    case 1:
        return majorStyle;
    case 2:
        return entryOr(customLineStyles, customIndex(*this, level), -1);
    default:
        return -1;
    }
}

// ---- polygon order ----------------------------------------------------------

void OrderPolygonsByArea(std::vector<ContourPolygon>& polygons)
{
    // Inserting each new polygon before the first one of equal or smaller
    // area keeps the list in decreasing area with ties newest first: the same
    // as a stable sort by decreasing area of the list taken newest first,
    // without the quadratic insertions.
    std::reverse(polygons.begin(), polygons.end());
    const auto key = [](const ContourPolygon& p) {
        return std::isnan(p.area) ? -std::numeric_limits<double>::infinity() : p.area;
    };
    std::stable_sort(polygons.begin(), polygons.end(),
                     [&key](const ContourPolygon& a, const ContourPolygon& b) { return key(a) > key(b); });
}

// ---- the generator ----------------------------------------------------------

namespace {

struct Levels {
    enum Kind { Interval, Exponential, Fixed } kind = Interval;
    double base = 0.0;
    double interval = 1.0;
    std::vector<double> fixed; // ascending, finite, distinct
};

// What one run hands back: lines (level, points) or bands (upper level,
// outer rings of its polygons), in map coordinates, in GDAL's point order.
struct RunSink {
    std::function<void(double level, std::vector<QPointF>& points)> line;
    std::function<void(double level, std::vector<std::vector<QPointF>>& rings)> band;
};

enum class RunResult { Done, Cancelled, Refused };

// GDAL's generators refuse ranges of more levels than this; refusing them
// here first keeps a silly interval from reaching the generator at all.
constexpr double kMaxLevels = 100000.0;

std::vector<double> sortedFinite(const std::vector<double>& levels)
{
    std::vector<double> out;
    out.reserve(levels.size());
    for (double v : levels)
        if (std::isfinite(v))
            out.push_back(v);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool levelsAcceptable(const Levels& levels, const GridMatrix& grid)
{
    switch (levels.kind) {
    case Levels::Interval: {
        if (!(std::isfinite(levels.interval) && levels.interval > 0.0 && std::isfinite(levels.base)))
            return false;
        if (grid.ZMaximum() < grid.ZMinimum())
            return true; // no valid value: nothing to trace, nothing to refuse
        const double lo = std::ceil((grid.ZMinimum() - levels.base) / levels.interval);
        const double hi = std::floor((grid.ZMaximum() - levels.base) / levels.interval);
        return std::isfinite(lo) && std::isfinite(hi) && hi - lo + 1.0 <= kMaxLevels;
    }
    case Levels::Exponential: {
        if (!(std::isfinite(levels.interval) && levels.interval > 1.0))
            return false;
        // Levels 1, b, b², ... up to the largest value.
        if (!(grid.ZMaximum() > 1.0))
            return true;
        const double count = std::floor(std::log(grid.ZMaximum()) / std::log(levels.interval)) + 1.0;
        return std::isfinite(count) && count <= kMaxLevels;
    }
    case Levels::Fixed:
        return true;
    }
    return false;
}

struct Progress {
    int rows = 0;
    int last = -1;
    bool cancelled = false;
};

int CPL_STDCALL progressStep(double complete, const char*, void* arg)
{
    auto* p = static_cast<Progress*>(arg);
    // GDAL reports after each row; the display is stepped before the next.
    const int row = std::clamp(int(complete * p->rows), 0, std::max(p->rows - 1, 0));
    if (row != p->last) {
        p->last = row;
        if (!StepProgress(row, p->rows))
            p->cancelled = true;
    }
    return p->cancelled ? FALSE : TRUE;
}

QByteArray number(double v) { return QByteArray::number(v, 'g', 17); }

struct DatasetCloser {
    void operator()(void* ds) const { GDALClose(ds); }
};
using DatasetPtr = std::unique_ptr<void, DatasetCloser>;

// The layer the generator writes into: lines (level in field 1) or bands
// (upper level in field 2, outer rings of its polygons), handed to the sink
// as they come, in the generator's order, so that whatever was finished
// before a cancel has been handed on.
class TracerSinkLayer final : public OGRLayer {
public:
    TracerSinkLayer(bool polygons, const RunSink& sink)
        : m_polygons(polygons), m_sink(sink),
          m_defn(new OGRFeatureDefn("contours"))
    {
        m_defn->Reference();
        m_defn->SetGeomType(polygons ? wkbMultiPolygon : wkbLineString);
        const char* names[] = {"ID", polygons ? "ELEV_MIN" : "ELEV", "ELEV_MAX"};
        for (int i = 0; i < (polygons ? 3 : 2); ++i) {
            OGRFieldDefn field(names[i], i == 0 ? OFTInteger : OFTReal);
            m_defn->AddFieldDefn(&field);
        }
    }
    ~TracerSinkLayer() override { m_defn->Release(); }

    OGRFeatureDefn* GetLayerDefn() override { return m_defn; }
    void ResetReading() override {}
    OGRFeature* GetNextFeature() override { return nullptr; }
    int TestCapability(const char* capability) override
    {
        return EQUAL(capability, OLCSequentialWrite) ? TRUE : FALSE;
    }

protected:
    OGRErr ICreateFeature(OGRFeature* feature) override
    {
        // Nothing may be thrown through the generator: a failure stops it
        // and is thrown again once it has returned.
        try {
            take(feature);
        } catch (...) {
            m_failure = std::current_exception();
            return OGRERR_FAILURE;
        }
        return OGRERR_NONE;
    }

public:
    void RethrowFailure() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    void take(OGRFeature* feature)
    {
        OGRGeometry* g = feature ? feature->GetGeometryRef() : nullptr;
        if (!g)
            return;
        OGRGeometryH h = OGRGeometry::ToHandle(g);
        if (!m_polygons) {
            if (m_sink.line) {
                readPoints(h);
                m_sink.line(feature->GetFieldAsDouble(1), m_points);
            }
        } else if (m_sink.band) {
            std::vector<std::vector<QPointF>> rings;
            const int parts = OGR_G_GetGeometryCount(h);
            for (int i = 0; i < parts; ++i) {
                OGRGeometryH polygon = OGR_G_GetGeometryRef(h, i);
                if (!polygon || OGR_G_GetGeometryCount(polygon) < 1)
                    continue;
                readPoints(OGR_G_GetGeometryRef(polygon, 0));
                rings.push_back(m_points);
            }
            m_sink.band(feature->GetFieldAsDouble(2), rings);
        }
    }

    void readPoints(OGRGeometryH g)
    {
        const int n = std::max(OGR_G_GetPointCount(g), 0);
        m_xs.resize(size_t(n));
        m_ys.resize(size_t(n));
        if (n > 0)
            OGR_G_GetPoints(g, m_xs.data(), sizeof(double), m_ys.data(), sizeof(double), nullptr, 0);
        m_points.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            m_points[size_t(i)] = QPointF(m_xs[size_t(i)], m_ys[size_t(i)]);
    }

    bool m_polygons;
    const RunSink& m_sink;
    OGRFeatureDefn* m_defn;
    std::vector<double> m_xs;
    std::vector<double> m_ys;
    std::vector<QPointF> m_points;
    std::exception_ptr m_failure;
};

// One run of GDAL's generator over `grid`. The raster dataset wraps the
// grid's buffer (northernmost row first, as GDAL reads rasters); its
// transform puts every node half a cell north-east of its sampling position.
RunResult runGenerator(const GridMatrix& grid, const Levels& levels, bool polygons, double missingValue,
                       const RunSink& sink)
{
    if (grid.IsEmpty())
        return RunResult::Refused;
    if (!levelsAcceptable(levels, grid))
        return RunResult::Refused;
    if (levels.kind == Levels::Fixed && levels.fixed.empty())
        return RunResult::Done;
    gdal::RegisterDrivers();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    struct PopHandler {
        ~PopHandler() { CPLPopErrorHandler(); }
    } pop;

    GDALDriverH rasterDriver = GDALGetDriverByName("MEM");
    if (!rasterDriver)
        return RunResult::Refused;
    DatasetPtr raster(GDALCreate(rasterDriver, "", grid.Columns(), grid.Rows(), 0, GDT_Float64, nullptr));
    if (!raster)
        return RunResult::Refused;
    char pointer[64] = {};
    CPLPrintPointer(pointer, const_cast<double*>(grid.Data()), sizeof pointer - 1);
    const QByteArray dataOption = QByteArray("DATAPOINTER=") + pointer;
    const QByteArray pixelOption = "PIXELOFFSET=" + QByteArray::number(qlonglong(sizeof(double)));
    const QByteArray lineOption = "LINEOFFSET=" + QByteArray::number(qlonglong(sizeof(double)) * grid.Columns());
    const char* bandOptions[] = {dataOption.constData(), pixelOption.constData(), lineOption.constData(), nullptr};
    if (GDALAddBand(raster.get(), GDT_Float64, const_cast<char**>(bandOptions)) != CE_None)
        return RunResult::Refused;
    double transform[6] = {grid.OriginX(), grid.CellWidth(), 0.0,
                           grid.OriginY() + grid.CellHeight() * grid.Rows(), 0.0, -grid.CellHeight()};
    GDALSetGeoTransform(raster.get(), transform);

    // The generator hands each finished line or band to this layer, which
    // passes it straight on: nothing is stored or copied on the way.
    TracerSinkLayer sinkLayer(polygons, sink);
    OGRLayerH layer = OGRLayer::ToHandle(&sinkLayer);

    QList<QByteArray> options{"ID_FIELD=0", "NODATA=" + number(missingValue)};
    if (polygons)
        options << "POLYGONIZE=YES" << "ELEV_FIELD_MIN=1" << "ELEV_FIELD_MAX=2";
    else
        options << "ELEV_FIELD=1";
    switch (levels.kind) {
    case Levels::Interval:
        options << "LEVEL_INTERVAL=" + number(levels.interval) << "LEVEL_BASE=" + number(levels.base);
        break;
    case Levels::Exponential:
        options << "LEVEL_EXP_BASE=" + number(levels.interval);
        break;
    case Levels::Fixed: {
        QByteArray list = "FIXED_LEVELS=";
        for (size_t i = 0; i < levels.fixed.size(); ++i) {
            if (i)
                list += ',';
            list += number(levels.fixed[i]);
        }
        options << list;
        break;
    }
    }
    std::vector<const char*> optionPointers;
    for (const QByteArray& o : options)
        optionPointers.push_back(o.constData());
    optionPointers.push_back(nullptr);

    Progress progress;
    progress.rows = grid.Rows();
    const CPLErr err = GDALContourGenerateEx(GDALGetRasterBand(raster.get(), 1), layer,
                                             const_cast<char**>(optionPointers.data()), progressStep, &progress);

    sinkLayer.RethrowFailure();
    if (progress.cancelled)
        return RunResult::Cancelled;
    return err == CE_None ? RunResult::Done : RunResult::Refused;
}

int pointsPerSegment(int smoothing)
{
    switch (smoothing) {
    case 1:
        return 2;
    case 2:
        return 5;
    case 3:
        return 8;
    default:
        return 0;
    }
}

double ringArea(const std::vector<QPointF>& ring)
{
    double twice = 0.0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::fabs(twice) / 2.0;
}

Levels planLevels(const ContourParams& p)
{
    Levels levels;
    if (p.levelMode == 1) {
        levels.kind = Levels::Exponential;
        levels.interval = p.interval;
    } else if (p.levelMode == 2) {
        levels.kind = Levels::Fixed;
        levels.fixed = sortedFinite(p.customLevels);
    } else {
        levels.base = p.baseLevel;
        levels.interval = p.interval;
    }
    return levels;
}

} // namespace

// ---- the tracers ------------------------------------------------------------

bool TraceContours(const GridMatrix& grid, ContourLayerTarget& layer)
{
    SetProgressTitle(QStringLiteral("Create Contour"));
    BeginProgress(0);
    StepProgress(0, 0);

    const ContourParams& p = layer.Params();
    const Levels levels = planLevels(p);
    const bool makeLines = p.lineColorMode != 0 || p.levelMode == 2;
    const auto reproject = layer.Reprojection();
    const int perSegment = pointsPerSegment(p.smoothing);
    const auto smooth = [&](std::vector<QPointF>& points) {
        if (perSegment > 0)
            layer.Smooth(points, perSegment);
    };
    const auto isFinitePoint = [](const QPointF& pt) { return std::isfinite(pt.x()) && std::isfinite(pt.y()); };
    // A ring loses the vertices the reprojection cannot place (an infinite
    // vertex would poison every box and path the ring takes part in).
    const auto finishRing = [&](std::vector<QPointF>& points) {
        if (reproject) {
            for (QPointF& pt : points)
                reproject(pt.rx(), pt.ry());
            std::erase_if(points, [&](const QPointF& pt) { return !isFinitePoint(pt); });
        }
        smooth(points);
    };
    // A line is broken where a vertex cannot be placed: the runs of placed
    // vertices (two at least) come back as lines of their own.
    const auto finishLine = [&](std::vector<QPointF>& points) {
        std::vector<std::vector<QPointF>> runs;
        if (!reproject) {
            runs.push_back(std::move(points));
        } else {
            std::vector<QPointF> run;
            for (QPointF pt : points) {
                reproject(pt.rx(), pt.ry());
                if (isFinitePoint(pt)) {
                    run.push_back(pt);
                    continue;
                }
                if (run.size() >= 2)
                    runs.push_back(std::move(run));
                run.clear();
            }
            if (run.size() >= 2)
                runs.push_back(std::move(run));
        }
        for (auto& run : runs)
            smooth(run);
        return runs;
    };

    bool ran = false;
    RunResult result = RunResult::Refused;
    if (p.fill) {
        ran = true;
        std::vector<ContourPolygon> made;
        const double topLevel = levels.fixed.empty() ? grid.ZMaximum() : levels.fixed.back();
        RunSink sink;
        sink.band = [&](double level, std::vector<std::vector<QPointF>>& rings) {
            // The band above the last custom level belongs to the grid's
            // largest value.
            if (levels.kind == Levels::Fixed && level > topLevel)
                level = grid.ZMaximum();
            for (std::vector<QPointF>& ring : rings) {
                ContourPolygon polygon;
                polygon.value = level;
                polygon.fillColor = p.GetLevelFillColor(level);
                polygon.ring = std::move(ring);
                finishRing(polygon.ring);
                if (polygon.ring.size() < 3)
                    continue;
                polygon.area = ringArea(polygon.ring);
                made.push_back(std::move(polygon));
            }
        };
        result = runGenerator(grid, levels, true, grid.NullValue(), sink);
        OrderPolygonsByArea(made);
        for (ContourPolygon& polygon : made)
            layer.AddPolygon(std::move(polygon));
    }
    if (makeLines && result != RunResult::Cancelled) {
        ran = true;
        RunSink sink;
        sink.line = [&](double level, std::vector<QPointF>& points) {
            ContourCurve curve;
            curve.value = level;
            curve.lineColor = p.GetLevelLineColor(level);
            curve.lineWidth = p.GetLevelLineWidth(level);
            curve.lineStyle = p.GetLevelLineStyle(level);
            for (std::vector<QPointF>& run : finishLine(points)) {
                ContourCurve piece = curve;
                piece.points = std::move(run);
                layer.AddCurve(std::move(piece));
            }
        };
        result = runGenerator(grid, levels, false, grid.NullValue(), sink);
    }
    EndProgress();
    return ran && result == RunResult::Done;
}

bool TraceSectionContours(const GridMatrix& grid, const std::vector<double>& levels, SectionContourTarget& layer)
{
    SetProgressTitle(QStringLiteral("Create Contour"));
    BeginProgress(0);
    StepProgress(0, 0);
    Levels fixed;
    fixed.kind = Levels::Fixed;
    fixed.fixed = sortedFinite(levels);
    RunSink sink;
    sink.line = [&](double level, std::vector<QPointF>& points) {
        SectionCurve curve;
        curve.value = level;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (std::fabs(levels[i] - level) < 1e-5) {
                curve.styled = true;
                curve.lineColor = entryOr(layer.LineColors(), int(i), ColorRef(0));
                curve.lineWidth = entryOr(layer.LineWidths(), int(i), 0.0);
                break;
            }
        }
        // GDAL reads the rows north first, so its lines run the other way
        // round from those of a generator fed from the south: section lines
        // keep that generator's own order.
        curve.points.assign(points.rbegin(), points.rend());
        layer.AddCurve(std::move(curve));
    };
    const RunResult result = runGenerator(grid, fixed, false, grid.NullValue(), sink);
    EndProgress();
    return result == RunResult::Done;
}

bool Trace3DContours(const GridMatrix& contourGrid, const GridMatrix& surfaceGrid, double interval, double baseLevel,
                     double missingValue, Contour3DTarget& layer)
{
    Levels levels;
    levels.base = baseLevel;
    levels.interval = interval;
    RunSink sink;
    sink.line = [&](double level, std::vector<QPointF>& points) {
        Contour3DCurve curve;
        curve.value = level;
        curve.points.reserve(points.size());
        for (const QPointF& pt : points) {
            const double h = surfaceGrid.SampleIdw(pt.x(), pt.y(), 2);
            if (surfaceGrid.IsValidValue(h))
                curve.points.push_back({pt.x(), pt.y(), h});
        }
        layer.AddFeature(std::move(curve));
    };
    return runGenerator(contourGrid, levels, false, missingValue, sink) == RunResult::Done;
}

} // namespace zr::items
