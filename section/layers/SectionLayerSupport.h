#pragma once

// Steps the section layers share: reading a line's channels, keying its
// stations by exact position, collecting its levels and value matrix,
// storing the layers' lists, and placing the companion groups (axes,
// legend, point locations, the strike arrow) that a section layer keeps
// beside itself in its view.

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/SectionFrame.h"

class CArchive;
class ZrDataBase;
class ZrLine;

namespace zr::section {

class CSectionAxis;
class CSectionLegend;
class CSectionPointPosition;
struct PointPositionParam;

// A coordinate or level a line gives: not the null value, and finite. (A
// value that is not a number never equals itself, so it could neither find
// its station nor its level, and would spoil the line's centroid.)
inline bool SectionValueUsable(double v) { return v != ZR_NULL_VALUE && std::isfinite(v); }

// Exact (x, y) as a key; -0.0 and 0.0 are one key, as == says.
struct SectionXYKey {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    bool operator==(const SectionXYKey&) const = default;
};

SectionXYKey MakeSectionXYKey(double x, double y);

struct SectionXYKeyHash {
    std::size_t operator()(const SectionXYKey& k) const noexcept;
};

// Station index by exact (x, y).
using SectionXYIndex = std::unordered_map<SectionXYKey, int, SectionXYKeyHash>;

// A whole channel with one bulk read (the read writes every slot it has;
// only a short channel's tail is set to the null value). Null when the line
// has no such channel.
std::unique_ptr<double[]> ReadSectionChannel(ZrLine& line, int index, int rows);

// Each channel of the line read once, whole; the reads of one cache share a
// read batch of the database.
class SectionChannelCache {
public:
    SectionChannelCache(ZrLine& line, int rows) : m_batch(line.GetDataBase()), m_line(line), m_rows(rows) {}

    // Null when the line has no such channel; else `rows` values.
    const double* Get(int index);
    // The column when it was read already, else null (nothing is read).
    const double* Find(int index) const;

private:
    ZrReadBatch m_batch;
    ZrLine& m_line;
    int m_rows = 0;
    std::unordered_map<int, std::unique_ptr<double[]>> m_cache;
};

// A list as the layer records store it: its count, then its values. A read
// takes at most `max` values, the count checked before anything is
// allocated.
void WriteSectionInts(CArchive& ar, const std::vector<std::int32_t>& v);
void ReadSectionInts(CArchive& ar, std::vector<std::int32_t>& out, int max);
void ReadSectionDoubles(CArchive& ar, std::vector<double>& out, int max);
// A list of texts as records store it: its count, then the texts (each at
// least its one-byte length, so a count beyond the record is refused).
void WriteSectionTexts(CArchive& ar, const std::vector<QString>& texts);
void ReadSectionTexts(CArchive& ar, std::vector<QString>& out, int max);

// The stations of a line: the first row of each exact, usable (x, y), in
// row order, with that row's topography (0 where it has none);
// rowStation maps every row to its station (-1: the row has no usable
// coordinates).
struct SectionStationRows {
    std::vector<StationPoint> stations;
    std::vector<double> topography;
    std::vector<int> rowStation;
};

// A null y puts every row at yConstant; a null topo gives 0 everywhere.
void CollectSectionStations(const double* x, const double* y, double yConstant, const double* topo, int rows,
                            SectionStationRows& out);

// Appends the distinct usable values of the depth channels to `levels`,
// ascending, and each channel's values to `depths` (null where the line
// lacks the channel), in the channels' order.
void CollectSectionLevels(SectionChannelCache& cache, const std::vector<int>& depthChannels, int rows,
                          std::vector<double>& levels, std::vector<const double*>& depths);

// The pairs of a section's value matrix: value channel i with depth channel
// i, as far as the shorter list goes; a pair whose depth or value channel
// the line lacks gives nothing. The levels must outlive the pairs.
class SectionLevelPairs {
public:
    SectionLevelPairs(SectionChannelCache& cache, const std::vector<int>& valueChannels,
                      const std::vector<const double*>& depths, const std::vector<double>& levels);

    // Puts row r's values at their levels in `row` (one slot per level).
    void FillRow(int r, double* row);
    // Rows first .. last - 1 at once, pair after pair (each pair's columns
    // read straight through), row r's values going to the `stride` slots at
    // matrix + rowStation[r] * stride (none for a negative station). The
    // values FillRow gives row by row, provided no two of these rows share
    // a station. Calls on disjoint rows may run side by side.
    void FillRows(int first, int last, const int* rowStation, double* matrix, std::size_t stride) const;

private:
    struct Pair {
        const double* depth = nullptr;
        const double* value = nullptr;
        double lastDepth = 0.0;
        std::size_t lastLevel = 0;
        bool haveLast = false;
    };
    std::vector<Pair> m_pairs;
    const double* m_levels = nullptr;
    std::size_t m_levelCount = 0;
};

std::unique_ptr<zr::model::D2Polyline> MakeSectionRing(std::initializer_list<zr::model::D2DPoint> points);
std::unique_ptr<zr::model::D2AnnoteFeature> MakeSectionAnnote(const QString& text, double x, double y, double size,
                                                              int anchor);

// The companion `name` of the layer's view when it has the type code `type`
// (moved to the layer's view name and emptied of its features), else a new
// one of that name in page units added to the view (a group of that name
// with another type is replaced). Null when the layer is not on a section
// page.
template <class T>
T* FindOrAddSectionCompanion(zr::model::CBaseGroup& layer, const QString& name, int type, bool putFirst = false)
{
    auto* page = dynamic_cast<zr::model::ZrSecBasemap*>(layer.GetOwner());
    if (!page)
        return nullptr;
    if (zr::model::CBaseGroup* found = page->FindGroupInView(name, layer.GetViewId()); found && found->type == type) {
        if (T* typed = dynamic_cast<T*>(found)) {
            typed->SetViewName(layer.GetViewName());
            typed->ClearFeatures();
            return typed;
        }
    }
    auto made = std::make_unique<T>();
    made->name = name;
    made->type = type;
    made->SetCoordKind(zr::model::kCoordPageUnits);
    return static_cast<T*>(
        page->AddGroup(name, std::move(made), layer.GetViewName(), layer.GetViewId(), putFirst));
}

// How a layer sets up one of its axes.
struct SectionAxisSetup {
    bool horizontal = true;
    const QString* title = nullptr;  // null keeps the axis's own
    double tickStep = 1.0;
    bool firstBuild = false;  // the axis's style is set only on a first build
    double textSize = 0.0;
    bool keepMesh = false;  // else the mesh is turned off (unless mesh is given)
    bool reversed = false;  // a vertical axis counting downward from the top
    // Explicit ticks (automatic ticks off): values and their labels. Null
    // gives automatic ticks of tickStep.
    const std::vector<double>* tickValues = nullptr;
    const std::vector<QString>* tickLabels = nullptr;
    // The mesh to show: display flag, module length, colour, line width and
    // page positions along the axis. Null leaves the mesh as keepMesh says.
    struct Mesh {
        std::int32_t display = 0;
        double moduleLength = 0.0;
        std::int32_t color = 0;
        double lineWidth = 0.0;
        const std::vector<double>* positions = nullptr;
    };
    const Mesh* mesh = nullptr;
};

// The axis over the layer's frame (a vertical one takes the vertical range
// too), with automatic ticks of the given step, then rebuilt.
void SetUpSectionAxis(CSectionAxis& axis, const SectionFrame& frame, const SectionAxisSetup& setup);

// The point locations over `strip`, along the layer's horizontal range and
// its line, the deepest level as the elevation offset. The caller rebuilds
// them.
struct SectionPointSetup {
    zr::model::D2DBox strip;
    std::int32_t xLog = 0;
    double xLogBase = 10.0;
    std::int32_t yLog = 0;
    double yLogBase = 10.0;
    std::int32_t yAxisType = 0;
    double elevationOffset = 0.0;
    // False: the strip's vertical settings (range, scale, logarithm,
    // elevation offset) keep the values they have.
    bool setVertical = true;
};
void SetUpSectionPointLocation(CSectionPointPosition& points, const SectionFrame& frame,
                               const SectionLineGeometry& geometry, const PointPositionParam& param,
                               const SectionPointSetup& setup);

// The legend over `rect`: the layer's colours and class values run from the
// lowest value up, and the legend lists its top box first, so both are
// taken reversed. Its label size is set only on a first build.
void SetUpSectionLegend(CSectionLegend& legend, const zr::model::D2DBox& rect, bool firstBuild, double textSize,
                        const std::vector<std::int32_t>& colors, const std::vector<double>& values);

// The legend over `rect` as a list of classes: one box per colour, named by
// the text of the same index, in the order given. A first build also sets
// its reverse flag to 0, its label spacing to 1 and its label size.
void SetUpSectionClassLegend(CSectionLegend& legend, const zr::model::D2DBox& rect, bool firstBuild,
                             double textSize, const std::vector<std::int32_t>& colors,
                             const std::vector<QString>& texts);

// Rebuilds a point-location strip: from `database` when its parameters
// name the database the layer was built from (`layerDatabasePath`), else
// from the open database its parameters name.
bool RebuildSectionPointLocation(CSectionPointPosition& points, const QString& layerDatabasePath,
                                 ZrDataBase* database);

// The decades of a logarithmic axis laid out in whole decades: the range
// widened to floor(minimum) .. ceil(maximum), one more decade when those are
// equal (a range of no width would give no scale), and the decade list
// floor .. ceil. A range that is not finite or wider than kMaxAxisTicks
// decades is left as it is with no decades (false).
bool MakeSectionDecades(double& minimum, double& maximum, std::vector<double>& decades);

// Labels of decade ticks: base^d in fixed notation with six decimals,
// without trailing zeros and then without a trailing point.
std::vector<QString> SectionDecadeLabels(const std::vector<double>& decades, double base);

// The minor mesh lines between each two consecutive decades d, d + 1 of
// the list: with a = base^d, b = base^(d+1) and s = (b - a) / 10, the
// logarithms of a + s, a + 2s, ... below b (nine evenly spaced values, not
// 2a .. 9a), in order.
std::vector<double> SectionDecadeMinorLogs(const std::vector<double>& decades, double base);

// How a chart axis turns a value into axis units: as it stands (its
// magnitude when asked), or its logarithm to the axis's base as
// ProcessTools::GetLogVal takes it (the same log(value) / log(base), with
// log(base) taken once for the whole axis).
class SectionAxisTransform {
public:
    SectionAxisTransform(int log, double base, bool magnitude = false);
    // False when the value gives no vertex: missing, not finite, or without
    // a logarithm on a logarithmic axis (not above 0, or a base no
    // logarithm can be taken to).
    // Inline: builders call it once per value of whole columns.
    bool Apply(double& v) const
    {
        if (!SectionValueUsable(v))
            return false;
        if (m_magnitude)
            v = std::fabs(v);
        if (!m_log)
            return true;
        if (!m_usableBase || !(v > 0.0))
            return false;
        v = std::log(v) / m_lnBase;
        return true;
    }

private:
    bool m_log = false;
    bool m_magnitude = false;
    bool m_usableBase = false;
    double m_lnBase = 1.0;
};

// One axis of a chart laid out: a decade axis (whole decades of a
// logarithmic axis, their labels and the minor mesh between them), or the
// range widened by `margin` of its width on each side with a tick step from
// CalcAxisTickStep (which may adjust the range).
struct SectionChartAxis {
    double min = 0.0;
    double max = 1.0;
    double step = 1.0;
    std::vector<double> decades;  // empty unless a decade axis
    std::vector<QString> labels;  // of the decades
    std::vector<double> minor;    // minor mesh in axis units
};
// A range spanning more decades than an axis shows is laid out as a linear
// one.
SectionChartAxis LayOutSectionChartAxis(double lo, double hi, bool decadeAxis, double base, double margin);

// Where a chart's plot sits in its area: from `left` to `right` of the
// area's width and from `top` to `bottom` of its height.
struct SectionPlotShares {
    double left = 0.05;
    double right = 0.95;
    double top = 0.05;
    double bottom = 0.95;
};
zr::model::D2DBox SectionPlotInArea(const zr::model::D2DBox& area, const SectionPlotShares& shares);
// A first build whose decade axes set the plot's width or height (a size
// that is not positive and finite sets nothing) moves the area's right or
// bottom edge so that the area's shares hold a plot of that size: a rebuild,
// which lays the plot out by the shares alone, then finds the same plot.
void FitSectionAreaToPlot(zr::model::D2DBox& area, const SectionPlotShares& shares, double plotWidth,
                          double plotHeight);

// A chart's axis laid out by LayOutSectionChartAxis, as the layer's
// companion "X Axis" or "Y Axis": ticks at its decades, labelled, or of its
// step, and with mesh display 1 the minor mesh at the page positions
// `toPage` gives (from axis units along the axis).
struct SectionChartAxisPlace {
    bool horizontal = false;
    QString title;
    bool firstBuild = false;
    double textSize = 0.0;
    bool reversed = false;
    SectionAxisSetup::Mesh mesh;  // its positions are the minor mesh's
    std::function<double(double)> toPage;
};
void PlaceSectionChartAxis(zr::model::CBaseGroup& layer, const SectionFrame& frame, const SectionChartAxis& axis,
                           const SectionChartAxisPlace& place);

// The sampling step of a chart curve's smoothing: 0.02 of the page's scale
// (of 1 on a page whose scale was never set).
double SectionSmoothStep(const zr::model::CBaseGroup& layer);

// The frame's data ranges and scales of a chart over axes X and Y, one
// unit of X spanning `width` and one of Y `height` page units over the
// axes' ranges (the plot's size, or a slot's width where the plot is split
// into slots).
void SetSectionChartScales(SectionFrame& frame, const SectionChartAxis& X, const SectionChartAxis& Y, double width,
                           double height);

// A chart's title, centred over the plot at the top of the chart's area in
// 1.3 times the chart's text size; returns that text size (a 3.5th of the
// plot's height), which the chart's axes take too.
double AddSectionChartTitle(zr::model::CBaseGroup& layer, const QString& title, const zr::model::D2DBox& plot,
                            const zr::model::D2DBox& area);

// The page vertices (x, y pairs) of `pairs` value pairs h[j], v[j] through
// `pageX` and `pageY`, appended to `xy`; a pair with a missing value gives
// none.
template <class PageX, class PageY>
void AppendSectionVertices(std::vector<double>& xy, const double* h, const double* v, std::size_t pairs,
                           const PageX& pageX, const PageY& pageY)
{
    for (std::size_t j = 0; j < pairs; ++j) {
        if (h[j] == ZR_NULL_VALUE || v[j] == ZR_NULL_VALUE)
            continue;
        xy.push_back(pageX(h[j]));
        xy.push_back(pageY(v[j]));
    }
}

// How a chart draws a data curve.
struct SectionCurveStyle {
    std::int32_t lineType = 0;
    double lineWidth = 0.0;
    std::int32_t color = 0;
    bool smooth = false;      // smoothed with `smoothStep` (SectionSmoothStep)
    double smoothStep = 0.0;
};
// A curve through the `count` vertices (x, y pairs), flagged in `flags` as
// a data curve (what a new horizontal range moves).
void AddSectionDataCurve(zr::model::CBaseGroup& layer, std::vector<bool>& flags, const double* xy, int count,
                         const SectionCurveStyle& style);
// The curve AddSectionDataCurve adds, made apart from any layer (on any
// thread) for a later CBaseGroup::AppendCurves and a data flag.
std::unique_ptr<zr::model::D2CurveFeature> MakeSectionDataCurve(const double* xy, int count,
                                                                const SectionCurveStyle& style);

// How a chart marks the vertices of its curves.
struct SectionSymbolStyle {
    std::int32_t code = 0;
    double size = 0.0;
    std::int32_t fillColor = 0;
    std::int32_t lineColor = 0;  // kNoColor (MapDrawContext.h): no outline
    float lineWidthRatio = 0.2f;
    // MakeSectionSymbols only: the half size of a built-in symbol (negative
    // code) as the receiving layer's BuiltInSymbolHalfSize gives it.
    float halfSize = 0.0f;
};
// A page-unit point symbol at each of the `count` vertices (x, y pairs).
void AddSectionSymbols(zr::model::CBaseGroup& layer, const double* xy, int count, const SectionSymbolStyle& style);
// The symbols AddSectionSymbols adds, appended to `out` apart from any layer
// (on any thread) and sized by style.halfSize, for a later
// CBaseGroup::AppendPoints(..., true).
void MakeSectionSymbols(std::vector<std::unique_ptr<zr::model::D2PointFeature>>& out, const double* xy, int count,
                        const SectionSymbolStyle& style);

// Data-curve flags as the layer records store them: a count, then a byte
// each. A read takes at most `max`, the count checked before anything is
// allocated.
void WriteSectionFlags(CArchive& ar, const std::vector<bool>& flags);
void ReadSectionFlags(CArchive& ar, std::vector<bool>& out, int max);

// "Section Strike" of the layer's view, redrawn: an arrow head pointing
// right with its tip at (tipX, midY), its upper half black and its lower
// half grey, and the line's azimuth beside its tip. Null when the layer is
// not on a section page.
zr::model::CBaseGroup* PlaceSectionStrike(zr::model::CBaseGroup& layer, double tipX, double midY, double halfHeight,
                                          double axisAngle, double textSize);

// The first of name, "<name>_1", "<name>_2", ... that no view under
// parentId bears (exactly; -1: the top-level views).
QString FreeSectionViewName(const zr::model::ZrSecBasemap& page, const QString& name, int parentId);

} // namespace zr::section
