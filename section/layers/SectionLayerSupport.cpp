/*
 * Turns channel rows into stations, levels and a value matrix, and sets up the axes, legends,
 * point strips, curves and symbols drawn around section layers. For gridding, the channel cache
 * supplies row arrays, CollectSectionStations and CollectSectionLevels index them, and
 * SectionLevelPairs writes values at the station and level found. For charts, an axis is laid out
 * first, its range then gives the frame's scales, and the companion axis is placed from both. The
 * set-up helpers copy settings into a layer, and those for axes and legends also rebuild it. The
 * archive helpers store lists as a count followed by the elements.
 */
#include "section/layers/SectionLayerSupport.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBase.h"
#include "platform/archive/CArchive.h"
#include "section/layers/AxisTicks.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/CSectionPointPosition.h"
#include "section/layers/PointPositionParam.h"

namespace zr::section {

namespace {

// Gives the bit pattern of a coordinate, so that keys match only for exactly the same number.
// There is no tolerance: two readings that differ in the last digit are two stations. Zero needs
// the addition because both zeros compare equal as doubles yet have different bits.
std::uint64_t KeyBits(double v)
{
    v += 0.0;  // -0.0 becomes 0.0
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

} // namespace

SectionXYKey MakeSectionXYKey(double x, double y) { return SectionXYKey{KeyBits(x), KeyBits(y)}; }

// The x bits are multiplied before y is mixed in, so the two coordinates play different parts and
// a swapped pair does not simply cancel out. Equal keys give equal hashes because only the key
// bits are used.
std::size_t SectionXYKeyHash::operator()(const SectionXYKey& k) const noexcept
{
    std::uint64_t h = k.x * 0x9E3779B97F4A7C15ULL;
    h ^= (k.y + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2));
    h ^= h >> 31;
    return std::size_t(h);
}

// Returns null when the index is negative or the line has no such channel. Otherwise the buffer
// covers every row, whatever the channel delivers: with 100 rows and 80 values read, entries 80 to
// 99 become ZR_NULL_VALUE. A negative read result counts as 0, which leaves the whole buffer null.
std::unique_ptr<double[]> ReadSectionChannel(ZrLine& line, int index, int rows)
{
    const ZrChannel* channel = index >= 0 ? line.GetChannel(index) : nullptr;
    if (!channel)
        return nullptr;
    std::unique_ptr<double[]> values(new double[std::size_t(std::max(rows, 1))]);
    const int got = rows > 0 ? std::clamp(channel->GetChannelData(values.get(), rows), 0, rows) : 0;
    std::fill(values.get() + got, values.get() + rows, ZR_NULL_VALUE);
    return values;
}

// Looks without reading. Null means either that the channel was not asked for yet or that it was
// and does not exist.
const double* SectionChannelCache::Find(int index) const
{
    const auto it = m_cache.find(index);
    return it == m_cache.end() ? nullptr : it->second.get();
}

// Reads a channel on its first request and serves later ones from the cache. The returned array
// belongs to the cache, so callers that keep the pointer, as SectionLevelPairs does, depend on the
// cache staying alive.
const double* SectionChannelCache::Get(int index)
{
    if (index < 0)
        return nullptr;
    auto it = m_cache.find(index);
    // A missing channel is stored as a null entry too, so it is not looked up on the line again.
    if (it == m_cache.end())
        it = m_cache.emplace(index, ReadSectionChannel(m_line, index, m_rows)).first;
    return it->second.get();
}

// The 32-bit count goes first because ReadSectionInts needs it to size its vector. Changing the
// order or a width here means changing the reader as well.
void WriteSectionInts(CArchive& ar, const std::vector<std::int32_t>& v)
{
    ar << std::int32_t(v.size());
    for (std::int32_t x : v)
        ar << x;
}

// Replaces the contents of out. The caller's limit and the element size go to ReadCount before
// memory is set aside for the list.
void ReadSectionInts(CArchive& ar, std::vector<std::int32_t>& out, int max)
{
    const std::int32_t n = ar.ReadCount(max, sizeof(std::int32_t));
    out.assign(std::size_t(n), 0);
    for (std::int32_t& v : out)
        ar >> v;
}

void ReadSectionDoubles(CArchive& ar, std::vector<double>& out, int max)
{
    const std::int32_t n = ar.ReadCount(max, sizeof(double));
    out.assign(std::size_t(n), 0.0);
    for (double& v : out)
        ar >> v;
}

void WriteSectionTexts(CArchive& ar, const std::vector<QString>& texts)
{
    ar << std::int32_t(texts.size());
    for (const QString& t : texts)
        ar << t;
}

void ReadSectionTexts(CArchive& ar, std::vector<QString>& out, int max)
{
    // Texts have no fixed stored length, so 1 is passed as the element size instead of a true one.
    const std::int32_t n = ar.ReadCount(max, 1);
    out.assign(std::size_t(n), QString());
    for (QString& t : out)
        ar >> t;
}

// Numbers the distinct (x, y) positions in the order they first appear and records each row's
// station. Rows at (0,0), (5,0), (0,0) give two stations and rowStation 0, 1, 0. A row with an
// unusable coordinate keeps -1, which the matrix filling skips. A null y means that all rows share
// yConstant, and a null topo gives heights of 0.
void CollectSectionStations(const double* x, const double* y, double yConstant, const double* topo, int rows,
                            SectionStationRows& out)
{
    out.stations.clear();
    out.topography.clear();
    const std::size_t n = std::size_t(std::max(rows, 0));
    out.rowStation.assign(n, -1);
    // Open addressing over a power-of-two table at most half full: a slot
    // holds a station index (-1 empty), whose key is kept beside it. One
    // probe or two per row, and no node per station.
    std::size_t capacity = 16;
    // With 100 rows the size doubles from 16 to 256, the first power of two that is not below 200.
    // Being a power of two lets the mask replace a division, and the free half guarantees that
    // probing meets an empty slot.
    while (capacity < 2 * n)
        capacity *= 2;
    const std::size_t mask = capacity - 1;
    std::vector<int> table(capacity, -1);
    std::vector<SectionXYKey> keys;
    keys.reserve(n);
    const SectionXYKeyHash hash;
    for (std::size_t i = 0; i < n; ++i) {
        const double px = x[i];
        const double py = y ? y[i] : yConstant;
        if (!SectionValueUsable(px) || !SectionValueUsable(py))
            continue;
        const SectionXYKey key = MakeSectionXYKey(px, py);
        // The key hash's low bits are spread first: survey coordinates are
        // often round numbers, whose low mantissa bits are all 0.
        std::uint64_t h = std::uint64_t(hash(key));
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDULL;
        h ^= h >> 33;
        std::size_t at = std::size_t(h) & mask;
        // The hash only chooses where to start, so the full key is compared before a slot is
        // accepted. On a collision the next slot is tried, wrapping round at the end of the table.
        while (table[at] >= 0 && !(keys[std::size_t(table[at])] == key))
            at = (at + 1) & mask;
        if (table[at] < 0) {
            // The index is taken before the push. Keys, stations and topography grow together, so
            // this one number addresses all three.
            table[at] = int(out.stations.size());
            keys.push_back(key);
            out.stations.push_back({px, py, 0.0});
            const double t = topo ? topo[i] : 0.0;
            // The height comes from the first row of a station. Later rows at the same position do
            // not change it, even when the first one was null and became 0.
            out.topography.push_back(t == ZR_NULL_VALUE ? 0.0 : t);
        }
        out.rowStation[i] = table[at];
    }
}

// Gathers the distinct usable depths of all the depth channels in ascending order: depths 10, 5,
// 10 and 5, 20 give levels 5, 10, 20. Both outputs are appended to, not cleared, so the caller
// starts with empty vectors if it wants only these channels.
void CollectSectionLevels(SectionChannelCache& cache, const std::vector<int>& depthChannels, int rows,
                          std::vector<double>& levels, std::vector<const double*>& depths)
{
    for (int index : depthChannels) {
        const double* d = cache.Get(index);
        // Pushed even when null, so that depths stays in step with depthChannels.
        // SectionLevelPairs matches depth and value channels by position and would pair the wrong
        // ones if a gap were closed up.
        depths.push_back(d);
        if (!d)
            continue;
        double last = 0.0;
        bool haveLast = false;
        for (int i = 0; i < rows; ++i) {
            // Adding 0.0 turns a negative zero into a plain one before it is kept as a level.
            const double v = d[i] + 0.0;
            // Runs of one depth are the common case: no test and no sort work
            // for them (a value equal to the last kept one is usable too).
            if ((haveLast && v == last) || !SectionValueUsable(v))
                continue;
            levels.push_back(v);
            last = v;
            haveLast = true;
        }
    }
    // Sorting serves twice: unique removes only neighbouring duplicates, and the binary searches
    // in SectionLevelPairs need ascending levels.
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
}

// Joins the depth and value channels at the same position; extra entries in the longer list are
// ignored, and a pair lacking either array is dropped. Only pointers are kept, so the levels
// vector must stay unchanged and both it and the cache must outlive this object. The levels must
// be sorted, as CollectSectionLevels leaves them.
SectionLevelPairs::SectionLevelPairs(SectionChannelCache& cache, const std::vector<int>& valueChannels,
                                     const std::vector<const double*>& depths, const std::vector<double>& levels)
    : m_levels(levels.data()), m_levelCount(levels.size())
{
    const std::size_t paired = std::min(valueChannels.size(), depths.size());
    for (std::size_t e = 0; e < paired; ++e) {
        if (!depths[e])
            continue;
        if (const double* v = cache.Get(valueChannels[e]))
            m_pairs.push_back({depths[e], v});
    }
}

// Writes the values of rows first to last - 1 into a matrix with one run of stride cells per
// station: station 2, level 3 with stride 10 is cell 23. Cells without a value are left alone, so
// the caller fills the matrix beforehand. When several values fall on one cell the last written
// stays, with later pairs coming after earlier ones. Blocks filled at the same time must therefore
// not share a cell.
void SectionLevelPairs::FillRows(int first, int last, const int* rowStation, double* matrix,
                                 std::size_t stride) const
{
    const double* levels = m_levels;
    const std::size_t levelCount = m_levelCount;
    for (const Pair& p : m_pairs) {
        // Each call keeps its own memory of the last level found, so that
        // blocks of rows can be filled side by side.
        double lastDepth = 0.0;
        std::size_t lastLevel = 0;
        bool haveLast = false;
        for (int r = first; r < last; ++r) {
            const int s = rowStation[r];
            if (s < 0)
                continue;
            const double d = p.depth[r];
            const double v = p.value[r];
            if (d == ZR_NULL_VALUE || v == ZR_NULL_VALUE)
                continue;
            std::size_t m = 0;
            if (haveLast && d == lastDepth) {
                m = lastLevel;
            } else {
                const double* at = std::lower_bound(levels, levels + levelCount, d);
                // The search returns the first level not below d, which may be a different depth.
                // Only an exact match counts, so a depth that was left out of the levels is
                // skipped and not moved to its neighbour.
                if (at == levels + levelCount || !(*at == d))
                    continue;
                m = std::size_t(at - levels);
                lastDepth = d;
                lastLevel = m;
                haveLast = true;
            }
            matrix[std::size_t(s) * stride + m] = v;
        }
    }
}

// Does the work of FillRows for one row, into a buffer that holds a single station and is indexed
// by level alone. The last level found is kept in the pair, since a local memory would be lost
// between calls. This changes the object, so one object must not serve several threads through
// this method.
void SectionLevelPairs::FillRow(int r, double* row)
{
    const double* levels = m_levels;
    const std::size_t levelCount = m_levelCount;
    for (Pair& p : m_pairs) {
        const double d = p.depth[r];
        const double v = p.value[r];
        if (d == ZR_NULL_VALUE || v == ZR_NULL_VALUE)
            continue;
        std::size_t m = 0;
        if (p.haveLast && d == p.lastDepth) {
            m = p.lastLevel;
        } else {
            const double* at = std::lower_bound(levels, levels + levelCount, d);
            if (at == levels + levelCount || !(*at == d))
                continue;
            m = std::size_t(at - levels);
            p.lastDepth = d;
            p.lastLevel = m;
            p.haveLast = true;
        }
        row[m] = v;
    }
}

// Adds the points in the order given and does not repeat the first one at the end.
std::unique_ptr<zr::model::D2Polyline> MakeSectionRing(std::initializer_list<zr::model::D2DPoint> points)
{
    auto ring = std::make_unique<zr::model::D2Polyline>();
    for (const zr::model::D2DPoint& p : points)
        ring->AddPoint(p.x, p.y);
    return ring;
}

std::unique_ptr<zr::model::D2AnnoteFeature> MakeSectionAnnote(const QString& text, double x, double y, double size,
                                                              int anchor)
{
    auto a = std::make_unique<zr::model::D2AnnoteFeature>();
    a->SetText(text);
    a->x = x;
    a->y = y;
    a->size = size;
    a->anchor = anchor;
    return a;
}

// Copies the frame and the options into the axis and then rebuilds it. A horizontal axis keeps its
// own vertical range and scale, because only a vertical one takes them from the frame.
void SetUpSectionAxis(CSectionAxis& axis, const SectionFrame& frame, const SectionAxisSetup& setup)
{
    axis.Frame.PlotRect = frame.PlotRect;
    axis.Frame.DataXMin = frame.DataXMin;
    axis.Frame.DataXMax = frame.DataXMax;
    axis.Frame.ScaleX = frame.ScaleX;
    if (!setup.horizontal) {
        axis.Frame.DataYMin = frame.DataYMin;
        axis.Frame.DataYMax = frame.DataYMax;
        axis.Frame.ScaleY = frame.ScaleY;
    }
    axis.AxisKind = setup.horizontal ? CSectionAxis::kHorizontalAxis : CSectionAxis::kVerticalAxis;
    axis.Reversed = 0;
    axis.Reversed = setup.reversed ? 1 : 0;
    if (setup.title)
        axis.Title = *setup.title;
    // Given tick values switch automatic ticks off. Without them, values left from an earlier
    // set-up stay in the axis but AutoTicks is 1.
    axis.AutoTicks = setup.tickValues ? 0 : 1;
    if (setup.tickValues) {
        axis.TickValues = *setup.tickValues;
        if (setup.tickLabels)
            axis.TickLabels = *setup.tickLabels;
        else
            axis.TickLabels.clear();
    }
    axis.TickStep = setup.tickStep;
    // Runs before the mesh settings, so that those given by the caller have the last word on a
    // first build too.
    if (setup.firstBuild)
        axis.SetFirstBuildStyle(setup.textSize);
    // An explicit mesh wins over keepMesh, which matters only when none is given.
    if (setup.mesh) {
        axis.MeshDisplay = setup.mesh->display;
        axis.MeshModuleLength = setup.mesh->moduleLength;
        axis.MeshColor = setup.mesh->color;
        axis.MeshLineWidth = setup.mesh->lineWidth;
        if (setup.mesh->positions)
            axis.MeshPositions = *setup.mesh->positions;
        else
            axis.MeshPositions.clear();
    } else if (!setup.keepMesh) {
        axis.MeshDisplay = 0;
    }
    // Comes last because the rebuild has to see all the fields set above.
    axis.Rebuild();
}

// Fills in the strip, ranges and line geometry but does not rebuild, so the caller picks the
// database and calls Rebuild afterwards. The horizontal range goes into both the Data and the Horz
// fields, which must agree.
void SetUpSectionPointLocation(CSectionPointPosition& points, const SectionFrame& frame,
                               const SectionLineGeometry& geometry, const PointPositionParam& param,
                               const SectionPointSetup& setup)
{
    points.Frame.PlotRect = setup.strip;
    points.Frame.DataXMin = points.Frame.HorzStart = frame.DataXMin;
    points.Frame.DataXMax = points.Frame.HorzEnd = frame.DataXMax;
    points.Frame.ScaleX = points.Frame.HorzFactor = frame.ScaleX;
    points.HorzLog = setup.xLog;
    points.HorzLogBase = setup.xLogBase;
    // Without setVertical the layer keeps its own vertical range, log settings and elevation
    // offset.
    if (setup.setVertical) {
        points.Frame.DataYMin = frame.DataYMin;
        points.Frame.DataYMax = frame.DataYMax;
        points.Frame.ScaleY = frame.ScaleY;
        points.VertLog = setup.yLog;
        points.VertLogBase = setup.yLogBase;
        points.VertDepth = setup.yAxisType;
        points.ElevationOffset = setup.elevationOffset;
    }
    points.CentreX = geometry.CentreX;
    points.CentreY = geometry.CentreY;
    points.AxisAngle = geometry.AxisAngle;
    points.DistanceOffset = geometry.DistanceOffset;
    points.PointParam = param;
}

// Colours and values are both turned round, so entry i of one still belongs to entry i of the
// other when the lists are equally long: values 1, 2, 3 are stored as 3, 2, 1. The label size is
// touched on a first build only, which keeps a later change to it.
void SetUpSectionLegend(CSectionLegend& legend, const zr::model::D2DBox& rect, bool firstBuild, double textSize,
                        const std::vector<std::int32_t>& colors, const std::vector<double>& values)
{
    legend.LegendRect = rect;
    legend.OrderFixed = 0;
    if (firstBuild)
        legend.LabelSize = textSize;
    legend.Colors.assign(colors.rbegin(), colors.rend());
    legend.Values.assign(values.rbegin(), values.rend());
    legend.Rebuild();
}

// Here colours and texts keep the caller's order, unlike the numeric legend. The numeric values
// are cleared so that none remain from an earlier use of the same layer.
void SetUpSectionClassLegend(CSectionLegend& legend, const zr::model::D2DBox& rect, bool firstBuild,
                             double textSize, const std::vector<std::int32_t>& colors,
                             const std::vector<QString>& texts)
{
    legend.Mode = CSectionLegend::kClassMode;
    legend.LegendRect = rect;
    legend.OrderFixed = 0;
    if (firstBuild) {
        legend.Reverse = 0;
        legend.LabelSpacing = 1;
        legend.LabelSize = textSize;
    }
    legend.Colors = colors;
    legend.Values.clear();
    legend.Texts = texts;
    legend.Rebuild();
}

// Uses the passed database only when the point parameters name the same file as the layer's own
// path. With no database, an empty name or another file, the layer finds its database itself.
bool RebuildSectionPointLocation(CSectionPointPosition& points, const QString& layerDatabasePath,
                                 ZrDataBase* database)
{
    const QString& named = points.PointParam.strDBPath;
    const bool same = database && !named.isEmpty() &&
                      QFileInfo(named).absoluteFilePath() == QFileInfo(layerDatabasePath).absoluteFilePath();
    return same ? points.Rebuild(*database) : points.Rebuild();
}

// Widens a range of logarithms to whole exponents and lists them: 0.3 to 2.1 becomes 0 to 3 with
// decades 0, 1, 2, 3. The two ends may come in either order. On failure the list is empty and both
// ends are unchanged, which LayOutSectionChartAxis relies on for its fallback.
bool MakeSectionDecades(double& minimum, double& maximum, std::vector<double>& decades)
{
    decades.clear();
    double lo = std::floor(std::min(minimum, maximum));
    double hi = std::ceil(std::max(minimum, maximum));
    // An infinite end or a very wide span would make the list below endless or huge.
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo > double(kMaxAxisTicks))
        return false;
    // A range lying on one whole exponent gets one decade of width, so 2 to 2 becomes 2 to 3 and
    // later divisions by the range have something to divide by.
    if (hi == lo)
        hi = lo + 1.0;
    minimum = lo;
    maximum = hi;
    for (double d = lo; d <= hi; d += 1.0)
        decades.push_back(d);
    return true;
}

// Makes one label per decade, in the same order, from the real value and not the exponent: decade
// 2 with base 10 is labelled from 100.
std::vector<QString> SectionDecadeLabels(const std::vector<double>& decades, double base)
{
    std::vector<QString> labels;
    labels.reserve(decades.size());
    for (double d : decades)
        labels.push_back(AxisTickLabel(std::pow(base, d)));
    return labels;
}

// Splits each decade into ten equal steps of the real value and returns the inner positions on the
// logarithmic scale. From 10 to 100 the step is 9, so the lines lie at 19, 28 and so on up to 91,
// not at 20, 30 and 40.
std::vector<double> SectionDecadeMinorLogs(const std::vector<double>& decades, double base)
{
    std::vector<double> logs;
    for (std::size_t i = 1; i < decades.size(); ++i) {
        const double a = std::pow(base, decades[i - 1]);
        const double b = std::pow(base, decades[i]);
        const double s = (b - a) / 10.0;
        // Skips a decade whose real values do not rise or overflow, as with a base below 1 or a
        // very large exponent.
        if (!(s > 0.0) || !std::isfinite(s))
            continue;
        // Counted, not summed, so that rounding neither adds nor drops a line.
        for (int k = 1; k < 10; ++k) {
            double v = a + double(k) * s;
            // Rounding could bring a late step up to the next decade, which already has its own
            // line.
            if (!(v < b))
                break;
            if (ProcessTools::GetLogVal(v, base))
                logs.push_back(v);
        }
    }
    return logs;
}

// A base of 1 is ruled out because its logarithm is 0 and could not serve as a divisor; an
// unusable base gets 1.0 as a neutral logarithm. The logarithm is computed from m_usableBase, so
// that member must stay declared before m_lnBase, whatever the order written here.
SectionAxisTransform::SectionAxisTransform(int log, double base, bool magnitude)
    : m_log(log != 0),
      m_magnitude(magnitude),
      m_usableBase(std::isfinite(base) && base > 0.0 && base != 1.0),
      m_lnBase(m_usableBase ? std::log(base) : 1.0)
{
}

// The shares are fractions of the area's width and height, with top and bottom both counted from
// ymin. For an area from 0 to 200 wide, shares of 0.1 and 0.9 give a plot from 20 to 180.
zr::model::D2DBox SectionPlotInArea(const zr::model::D2DBox& area, const SectionPlotShares& shares)
{
    const double W = area.xmax - area.xmin, H = area.ymax - area.ymin;
    return zr::model::D2DBox(area.xmin + shares.left * W, area.xmin + shares.right * W, area.ymin + shares.top * H,
                             area.ymin + shares.bottom * H);
}

// The inverse of SectionPlotInArea: it resizes the area so that the plot gets the wanted size,
// with xmin and ymin fixed. A plot width of 160 with shares 0.1 and 0.9 gives an area width of 160
// / 0.8 = 200. A size that is zero, negative or not finite leaves that direction as it was. The
// right share must exceed the left, and the bottom share the top.
void FitSectionAreaToPlot(zr::model::D2DBox& area, const SectionPlotShares& shares, double plotWidth,
                          double plotHeight)
{
    if (plotWidth > 0.0 && std::isfinite(plotWidth))
        area.xmax = area.xmin + plotWidth / (shares.right - shares.left);
    if (plotHeight > 0.0 && std::isfinite(plotHeight))
        area.ymax = area.ymin + plotHeight / (shares.bottom - shares.top);
}

// Lays out a decade axis when asked and possible, otherwise an ordinary one. An empty decades list
// in the result marks the ordinary kind, and PlaceSectionChartAxis chooses its ticks by that. The
// margin applies to the ordinary axis only: 0 to 50 with margin 0.1 becomes -5 to 55.
SectionChartAxis LayOutSectionChartAxis(double lo, double hi, bool decadeAxis, double base, double margin)
{
    SectionChartAxis axis;
    axis.min = lo;
    axis.max = hi;
    if (decadeAxis && MakeSectionDecades(axis.min, axis.max, axis.decades)) {
        axis.labels = SectionDecadeLabels(axis.decades, base);
        axis.minor = SectionDecadeMinorLogs(axis.decades, base);
        return axis;
    }
    const double widen = margin * (axis.max - axis.min);
    axis.min -= widen;
    axis.max += widen;
    // The step is worked out after widening, so that it suits the range actually drawn.
    CalcAxisTickStep(axis.max, axis.min, axis.step);
    return axis;
}

// Scales the smoothing step with the owner's horizontal scale. Without an owner, or with a scale
// that is not positive and finite, the step is 0.02.
double SectionSmoothStep(const zr::model::CBaseGroup& layer)
{
    const double pageScale = layer.GetOwner() ? layer.GetOwner()->GetScaleX() : 1.0;
    return 0.02 * (pageScale > 0.0 && std::isfinite(pageScale) ? pageScale : 1.0);
}

// Each scale is page length per data unit: a width of 160 over a range of 0 to 40 gives 4. Both
// ranges are divisors and must not be empty.
void SetSectionChartScales(SectionFrame& frame, const SectionChartAxis& X, const SectionChartAxis& Y, double width,
                           double height)
{
    frame.DataXMin = frame.HorzStart = X.min;
    frame.DataXMax = frame.HorzEnd = X.max;
    frame.ScaleX = frame.HorzFactor = width / (X.max - X.min);
    frame.DataYMin = Y.min;
    frame.DataYMax = Y.max;
    frame.ScaleY = height / (Y.max - Y.min);
}

// Derives the chart's text size from the plot height and returns it for the caller's other texts.
// A height of 35 gives 10, while the title itself is drawn at 13, centred on the plot at the
// area's ymin edge.
double AddSectionChartTitle(zr::model::CBaseGroup& layer, const QString& title, const zr::model::D2DBox& plot,
                            const zr::model::D2DBox& area)
{
    const double textSize = (plot.ymax - plot.ymin) / 3.5;
    layer.AddAnnote(MakeSectionAnnote(title, (plot.xmin + plot.xmax) / 2, area.ymin, 1.3 * textSize, 0));
    return textSize;
}

void PlaceSectionChartAxis(zr::model::CBaseGroup& layer, const SectionFrame& frame, const SectionChartAxis& a,
                           const SectionChartAxisPlace& place)
{
    std::vector<double> positions;
    // Minor lines are converted to page positions for this display mode only; in other modes the
    // axis receives an empty list.
    if (place.mesh.display == 1) {
        positions.reserve(a.minor.size());
        for (double m : a.minor)
            positions.push_back(place.toPage(m));
    }
    SectionAxisSetup::Mesh mesh = place.mesh;
    // The pointer refers to a local vector, which is enough because SetUpSectionAxis copies the
    // positions before it returns.
    mesh.positions = &positions;
    auto* axis = FindOrAddSectionCompanion<CSectionAxis>(
        layer, place.horizontal ? QStringLiteral("X Axis") : QStringLiteral("Y Axis"), zr::model::kGroupTypeSectionAxis);
    if (!axis)
        return;
    // A decade axis passes its own ticks and labels, which turns automatic ticks off. An ordinary
    // axis passes null for both and leaves the ticks to its step.
    const bool decades = !a.decades.empty();
    SetUpSectionAxis(*axis, frame,
                     {.horizontal = place.horizontal, .title = &place.title, .tickStep = decades ? 1.0 : a.step,
                      .firstBuild = place.firstBuild, .textSize = place.textSize, .keepMesh = false,
                      .reversed = place.reversed, .tickValues = decades ? &a.decades : nullptr,
                      .tickLabels = decades ? &a.labels : nullptr, .mesh = &mesh});
}

// Builds a curve of one part from count points stored as x, y pairs. Smoothing has to come before
// the part is moved into the curve, since the local pointer is empty afterwards.
std::unique_ptr<zr::model::D2CurveFeature> MakeSectionDataCurve(const double* xy, int count,
                                                                const SectionCurveStyle& style)
{
    auto part = std::make_unique<zr::model::D2Polyline>();
    part->AppendVertices(xy, count);
    if (style.smooth)
        part->Smooth(style.smoothStep, 1, count - 1);
    auto curve = std::make_unique<zr::model::D2CurveFeature>();
    curve->lineType = style.lineType;
    curve->lineWidth = style.lineWidth;
    curve->color = style.color;
    curve->AddPart(std::move(part));
    return curve;
}

// Adds one flag for each curve, so that the caller's flags stay in step with the curves added
// through here.
void AddSectionDataCurve(zr::model::CBaseGroup& layer, std::vector<bool>& flags, const double* xy, int count,
                         const SectionCurveStyle& style)
{
    layer.AddCurve(MakeSectionDataCurve(xy, count, style));
    flags.push_back(true);
}

// Appends to out without clearing it. Point i is read from entries 2i and 2i + 1, so point 3 uses
// entries 6 and 7.
void MakeSectionSymbols(std::vector<std::unique_ptr<zr::model::D2PointFeature>>& out, const double* xy, int count,
                        const SectionSymbolStyle& style)
{
    for (int i = 0; i < count; ++i) {
        auto symbol = std::make_unique<zr::model::D2PointFeature>();
        symbol->pageUnits = true;
        symbol->SetPoint(xy[2 * std::size_t(i)], xy[2 * std::size_t(i) + 1]);
        symbol->symbolCode = style.code;
        symbol->size = float(style.size);
        symbol->fillColor = style.fillColor;
        symbol->lineColor = style.lineColor;
        symbol->lineWidthRatio = style.lineWidthRatio;
        // Only negative codes take the half size from the style; other symbols keep the one they
        // were created with.
        if (style.code < 0)
            symbol->halfSize = style.halfSize;
        out.push_back(std::move(symbol));
    }
}

void AddSectionSymbols(zr::model::CBaseGroup& layer, const double* xy, int count, const SectionSymbolStyle& style)
{
    std::vector<std::unique_ptr<zr::model::D2PointFeature>> symbols;
    symbols.reserve(std::size_t(std::max(0, count)));
    SectionSymbolStyle sized = style;
    // Asked of the layer once for the whole batch, since all symbols share one size. It replaces
    // any half size the caller put in the style, which is why a copy is changed.
    sized.halfSize = layer.BuiltInSymbolHalfSize(float(style.size));
    MakeSectionSymbols(symbols, xy, count, sized);
    layer.AppendPoints(std::move(symbols), true);
}

void WriteSectionFlags(CArchive& ar, const std::vector<bool>& flags)
{
    ar << std::int32_t(flags.size());
    for (bool f : flags)
        ar << f;
}

// The elements of a bool vector are packed bits without an address of their own, so each flag is
// read into a plain bool and then stored.
void ReadSectionFlags(CArchive& ar, std::vector<bool>& out, int max)
{
    const std::int32_t n = ar.ReadCount(max, 1);
    out.assign(std::size_t(n), false);
    for (std::size_t i = 0; i < out.size(); ++i) {
        bool f = false;
        ar >> f;
        out[i] = f;
    }
}

// Draws a two-tone arrowhead pointing towards larger x, with the azimuth as text at its tip. The
// dark and light triangles share the edge along midY. With the tip at (100, 50) and halfHeight 4,
// that edge ends at (95, 50) and the outer corners lie at (90, 47) and (90, 53). Returns null when
// the companion layer cannot be had.
zr::model::CBaseGroup* PlaceSectionStrike(zr::model::CBaseGroup& layer, double tipX, double midY, double halfHeight,
                                          double axisAngle, double textSize)
{
    auto* strike = FindOrAddSectionCompanion<zr::model::CBaseGroup>(layer, QStringLiteral("Section Strike"),
                                                                     zr::model::kGroupTypeBase);
    if (!strike)
        return nullptr;
    strike->SetCoordKind(zr::model::kCoordPageUnits);
    const double c = tipX, m = midY, r = halfHeight;
    auto dark = std::make_unique<zr::model::D2PolygonFeature>();
    dark->AddPart(MakeSectionRing({{c, m}, {c - 1.25 * r, m}, {c - 2.5 * r, m - 0.75 * r}}));
    dark->fillColor = 0;
    dark->lineColor = 0;
    auto light = std::make_unique<zr::model::D2PolygonFeature>();
    light->AddPart(MakeSectionRing({{c, m}, {c - 1.25 * r, m}, {c - 2.5 * r, m + 0.75 * r}}));
    light->fillColor = 0xC8C8C8;
    light->lineColor = 0;
    strike->AddPolygon(std::move(dark));
    strike->AddPolygon(std::move(light));
    // Converts an angle in radians from the x axis into degrees measured from the y axis in the
    // opposite sense: 0 gives 90.000 and half of pi gives 0.000.
    const double azimuth = (std::numbers::pi / 2 - axisAngle) * 180.0 / std::numbers::pi;
    const QString text = QString::asprintf("%.3f", azimuth) + ProcessTools::GetDegreeSymbol();
    strike->AddAnnote(MakeSectionAnnote(text, tipX, midY, textSize, 6));
    return strike;
}

// Names need to differ only among views of the same parent. If "Grid" and "Grid_1" are taken
// there, the result is "Grid_2"; a free name is returned unchanged. The search ends because the
// page holds a finite number of views.
QString FreeSectionViewName(const zr::model::ZrSecBasemap& page, const QString& name, int parentId)
{
    auto taken = [&page, parentId](const QString& candidate) {
        for (const zr::model::ParentName& view : page.Views()) {
            if (view.nParentId == parentId && view.strName == candidate)
                return true;
        }
        return false;
    };
    if (!taken(name))
        return name;
    for (long long n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1_%2").arg(name).arg(n);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace zr::section
