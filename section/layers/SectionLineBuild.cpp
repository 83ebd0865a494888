#include "section/layers/SectionLineBuild.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/ColorTemplate.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBase.h"
#include "section/layers/AxisTicks.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/CSectionPointPosition.h"
#include "section/layers/SectionLayerSupport.h"
#include "section/layers/SectionLineGeometry.h"

namespace zr::section {

using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2PointFeature;
using zr::model::D2Polyline;

namespace {

// The marker outline colour that draws no outline.
constexpr std::int32_t kLineNoColor = 0x1000000;

bool LineStep(const SectionLineProgress& progress, int done, int all) { return !progress || progress(done, all); }

// The logarithm the engine takes (ProcessTools::GetLogVal), with the base's
// logarithm taken once for a whole column instead of once per value.
class LineLog {
public:
    explicit LineLog(double base)
    {
        double probe = 1.0;
        m_usable = ProcessTools::GetLogVal(probe, base) != 0;
        m_logBase = m_usable ? std::log(base) : 1.0;
    }
    // False, value unchanged, where GetLogVal fails.
    bool operator()(double& value) const
    {
        if (!m_usable || value == ZR_NULL_VALUE || !(value > 0.0))
            return false;
        value = std::log(value) / m_logBase;
        return true;
    }

private:
    double m_logBase = 1.0;
    bool m_usable = false;
};

// The decade layout of one logarithmic axis with the mesh, or the tick step
// of a plain one; the range is widened as the layout needs.
struct LineAxisLayout {
    std::vector<double> decades;  // empty: automatic ticks of `step`
    double step = 1.0;
};

LineAxisLayout LayOutLineAxis(bool decadeMesh, double& minimum, double& maximum)
{
    LineAxisLayout layout;
    if (decadeMesh && MakeSectionDecades(minimum, maximum, layout.decades))
        return layout;
    layout.decades.clear();
    CalcAxisTickStep(maximum, minimum, layout.step);
    return layout;
}

void PlaceLineAxis(CSectionLine& layer, bool horizontal, const QString& title, const LineAxisLayout& layout,
                   double logBase, const std::vector<double>& meshPositions, double textSize)
{
    CSectionAxis* axis = FindOrAddSectionCompanion<CSectionAxis>(
        layer, horizontal ? QStringLiteral("X Axis") : QStringLiteral("Y Axis"), zr::model::kGroupTypeSectionAxis);
    if (!axis)
        return;
    const SectionLineParam& p = layer.Param;
    const std::vector<QString> labels =
        layout.decades.empty() ? std::vector<QString>() : SectionDecadeLabels(layout.decades, logBase);
    SectionAxisSetup::Mesh mesh;
    mesh.display = p.ReferGrid;
    mesh.moduleLength = horizontal ? p.XReferGridSize : p.YReferGridSize;
    mesh.color = p.GridColor;
    mesh.lineWidth = p.GridWidth;
    mesh.positions = &meshPositions;
    SectionAxisSetup setup;
    setup.horizontal = horizontal;
    setup.title = &title;
    setup.tickStep = layout.decades.empty() ? layout.step : 1.0;
    setup.firstBuild = layer.FirstBuild == 1;
    setup.textSize = textSize;
    setup.reversed = p.Invert == 1;
    setup.tickValues = layout.decades.empty() ? nullptr : &layout.decades;
    setup.tickLabels = layout.decades.empty() ? nullptr : &labels;
    setup.mesh = &mesh;
    SetUpSectionAxis(*axis, layer.Frame, setup);
}

} // namespace

SectionLineRequest SectionLineRequest::FromLayer(const CSectionLine& layer)
{
    SectionLineRequest r;
    r.Param = layer.Param;
    r.ArrayChannels = layer.ArrayChannels;
    return r;
}

std::vector<std::int32_t> SectionLineArrayColors(const QString& templatePath, int count)
{
    std::vector<zr::ColorRef> colours;
    if (!templatePath.isEmpty())
        zr::ReadColorTemplateFile(templatePath, colours);
    std::reverse(colours.begin(), colours.end());
    zr::ResizeColorList(colours, count);
    return std::vector<std::int32_t>(colours.begin(), colours.end());
}

SectionLineStatus CollectSectionLine(ZrDataBase* db, const SectionLineRequest& request, SectionLineData& data,
                                     const SectionLineProgress& progress)
{
    data = SectionLineData();
    if (!db)
        return SectionLineStatus::NoDatabase;
    const SectionLineParam& p = request.Param;
    ZrLine* line = p.Line >= 0 && p.Line < db->GetLineCount() ? db->GetLine(p.Line) : nullptr;
    if (!line)
        return SectionLineStatus::NoLine;
    data.HasLine = true;
    data.LineFullName = line->GetLineFullName();
    const int rows = std::max(0, line->GetPointCount());
    const std::vector<std::int32_t> channels =
        p.Radio == 1 ? request.ArrayChannels : std::vector<std::int32_t>{p.Single};
    const int steps = int(channels.size()) + 1;
    if (!LineStep(progress, 0, steps))
        return SectionLineStatus::Cancelled;

    // Stations: every row whose X and Y are usable, in row order. A channel
    // index the line no longer has counts as no channel: the stations are
    // then numbered, or take the constant Y (0 when that is unset too).
    SectionChannelCache cache(*line, rows);
    const double* X = cache.Get(p.XChannel);
    const double* Y = cache.Get(p.YChannel);
    const double yConstant = Y || SectionValueUsable(p.YConstant) ? p.YConstant : 0.0;
    const ZrChannel* xChannel = X ? line->GetChannel(p.XChannel) : nullptr;
    data.XAxisName = xChannel ? xChannel->GetChannelName() : QStringLiteral("ID");
    std::vector<StationPoint>& stations = data.Geometry.Stations;
    std::vector<int> stationRows;
    stations.reserve(std::size_t(rows));
    stationRows.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        const double x = X ? X[r] : double(r);
        const double y = Y ? Y[r] : yConstant;
        if (!SectionValueUsable(x) || !SectionValueUsable(y))
            continue;
        stations.push_back(StationPoint{x, y, 0.0});
        stationRows.push_back(r);
    }

    // Positions along the line; on a logarithmic axis a station whose
    // position has no logarithm is not kept.
    if (!stations.empty()) {
        const int start = ProjectLineGeometry(data.Geometry);
        data.Geometry.DistanceOffset =
            p.XAxisSet == 0 ? -stations[std::size_t(start)].distance : data.Geometry.CentreX;
    }
    const LineLog xLog(p.XLogBase);
    std::vector<int> keptRows;
    keptRows.reserve(stations.size());
    data.Positions.reserve(stations.size());
    for (std::size_t j = 0; j < stations.size(); ++j) {
        double h = data.Geometry.DistanceOffset + stations[j].distance;
        if (p.XLog == 1 && !xLog(h))
            continue;
        data.Positions.push_back(h);
        keptRows.push_back(stationRows[j]);
    }
    if (!data.Positions.empty()) {
        const auto [lo, hi] = std::minmax_element(data.Positions.begin(), data.Positions.end());
        data.XMin = *lo;
        data.XMax = *hi;
    }

    // The vertical axis's name: the plotted channel's, or the array label of
    // the first element (its name when it has no label).
    if (p.Radio == 1) {
        if (!channels.empty())
            if (const ZrChannel* first = channels.front() >= 0 ? line->GetChannel(channels.front()) : nullptr) {
                data.YAxisName = first->GetChannelArrayLabel();
                if (data.YAxisName.isEmpty())
                    data.YAxisName = first->GetChannelName();
            }
    } else if (const ZrChannel* single = p.Single >= 0 ? line->GetChannel(p.Single) : nullptr) {
        data.YAxisName = single->GetChannelName();
    }

    // Colours: the template's, reversed and fitted to the element list, in
    // array mode; an empty template draws every curve black.
    std::vector<std::int32_t> colors;
    if (p.Radio == 1)
        colors = SectionLineArrayColors(p.ArrayColorTbl, int(channels.size()));

    // Curves, one column each. A channel the line no longer has (the
    // database changed since the layer was built) gives no curve.
    const LineLog yLog(p.YLogBase);
    const std::size_t kept = keptRows.size();
    bool anyValue = false;
    double vmin = 0.0, vmax = 0.0;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        if (!LineStep(progress, int(k) + 1, steps))
            return SectionLineStatus::Cancelled;
        const int index = channels[k];
        const ZrChannel* channel = index >= 0 ? line->GetChannel(index) : nullptr;
        const double* column = channel ? cache.Get(index) : nullptr;
        if (!column)
            continue;
        SectionLineCurve curve;
        curve.Channel = index;
        curve.Name = channel->GetChannelName();
        curve.Color = p.Radio == 1 ? (k < colors.size() ? colors[k] : 0) : p.ColorSingle;
        curve.Values.resize(kept);
        double* out = curve.Values.data();
        for (std::size_t j = 0; j < kept; ++j) {
            double v = column[keptRows[j]];
            if (!SectionValueUsable(v) || (p.YLog == 1 && !yLog(v))) {
                out[j] = ZR_NULL_VALUE;
                continue;
            }
            out[j] = v;
            if (!anyValue) {
                vmin = vmax = v;
                anyValue = true;
            } else {
                vmin = std::min(vmin, v);
                vmax = std::max(vmax, v);
            }
        }
        data.Curves.push_back(std::move(curve));
    }
    if (anyValue) {
        data.YMin = vmin;
        data.YMax = vmax;
    }
    if (!LineStep(progress, steps, steps))
        return SectionLineStatus::Cancelled;
    return SectionLineStatus::Ok;
}

// ---- the builder ------------------------------------------------------------------

bool CSectionLine::CreateFromDatabase(ZrDataBase* db)
{
    SectionLineData data;
    CollectSectionLine(db, SectionLineRequest::FromLayer(*this), data);
    return PlaceSectionLine(data, db);
}

bool CSectionLine::PlaceSectionLine(const SectionLineData& data, ZrDataBase* database)
{
    const SectionLineParam& p = Param;
    ClearFeatures();
    CurveFlags.clear();

    // The plot inside the area, the point-location strip above it.
    const D2DBox A = LayoutRect;
    const double W = A.xmax - A.xmin, H = A.ymax - A.ymin;
    D2DBox& R = Frame.PlotRect;
    const bool invert = p.Invert == 1;
    R.xmin = A.xmin + 0.05 * W;
    R.xmax = A.xmin + 0.9 * W;
    R.ymin = A.ymin + (ShowPointPosition == 1 ? (invert ? 0.14 : 0.1) : (invert ? 0.09 : 0.05)) * H;
    R.ymax = A.ymin + 0.95 * H;
    const D2DBox strip(R.xmin, R.xmax, A.ymin, R.ymin);

    Geometry.Stations.clear();
    if (!data.HasLine) {
        FeaturesChanged();
        return false;
    }
    Geometry = data.Geometry;

    // Ranges and ticks; a first build sizes a decade axis to whole decades
    // of the mesh length.
    double xmin = data.XMin, xmax = data.XMax, ymin = data.YMin, ymax = data.YMax;
    const LineAxisLayout xLayout = LayOutLineAxis(p.XLog == 1 && p.ReferGrid == 1, xmin, xmax);
    if (!xLayout.decades.empty() && FirstBuild == 1)
        R.xmax = R.xmin + (xmax - xmin) * p.XReferGridSize;
    const LineAxisLayout yLayout = LayOutLineAxis(p.YLog == 1 && p.ReferGrid == 1, ymin, ymax);
    if (!yLayout.decades.empty() && FirstBuild == 1)
        R.ymax = R.ymin + (ymax - ymin) * p.YReferGridSize;

    Frame.DataXMin = Frame.HorzStart = xmin;
    Frame.DataXMax = Frame.HorzEnd = xmax;
    Frame.ScaleX = Frame.HorzFactor = (R.xmax - R.xmin) / (xmax - xmin);
    Frame.DataYMin = ymin;
    Frame.DataYMax = ymax;
    Frame.ScaleY = (R.ymax - R.ymin) / (ymax - ymin);
    const double left = R.xmin, top = R.ymin, bottom = R.ymax, sx = Frame.ScaleX, sy = Frame.ScaleY;
    const auto pageX = [=](double h) { return (h - xmin) * sx + left; };
    const auto pageY = [=](double v) { return invert ? top + (v - ymin) * sy : bottom - (v - ymin) * sy; };
    const double t = (R.ymax - R.ymin) / 3.5;

    AddAnnote(MakeSectionAnnote(p.MapName.isEmpty() ? data.LineFullName : p.MapName, (R.xmin + R.xmax) * 0.5,
                                A.ymin, 1.3 * t, 0));

    // Curves and markers.
    zr::model::ZrBase* page = GetOwner();
    // A page whose scale was never set smooths at its own unit's scale.
    double pageScale = page ? page->GetScaleX() : 1.0;
    if (!(pageScale > 0.0) || !std::isfinite(pageScale))
        pageScale = 1.0;
    const double smoothStep = 0.02 * pageScale;
    CurveColors.clear();
    CurveNames.clear();
    const std::size_t stations = data.Positions.size();
    std::vector<double> px(stations);
    for (std::size_t j = 0; j < stations; ++j)
        px[j] = pageX(data.Positions[j]);
    std::vector<double> xy;
    xy.reserve(2 * stations);
    for (const SectionLineCurve& c : data.Curves) {
        xy.clear();
        const std::size_t n = std::min(stations, c.Values.size());
        for (std::size_t j = 0; j < n; ++j) {
            const double v = c.Values[j];
            if (v == ZR_NULL_VALUE)
                continue;
            const double x = px[j], y = pageY(v);
            xy.push_back(x);
            xy.push_back(y);
            if (p.ShowPoint != 0) {
                auto marker = std::make_unique<D2PointFeature>();
                marker->x = x;
                marker->y = y;
                marker->symbolCode = p.ShowPoint;
                marker->size = float(p.PointSize);
                marker->fillColor = p.ColorPoint;
                marker->lineColor = kLineNoColor;
                AddPoint(std::move(marker), page);
            }
        }
        auto part = std::make_unique<D2Polyline>();
        part->AppendVertices(xy.data(), int(xy.size() / 2));
        const int count = part->GetCount();
        if (p.Smooth == 1)
            part->Smooth(smoothStep, 1, count - 1);
        auto curve = std::make_unique<D2CurveFeature>();
        curve->lineType = p.SecLineType;
        curve->lineWidth = p.SecLineWidth;
        curve->color = c.Color;
        curve->AddPart(std::move(part));
        AddCurve(std::move(curve));
        CurveFlags.push_back(true);
        CurveColors.push_back(c.Color);
        CurveNames.push_back(c.Name);
    }

    // The minor mesh lines between decades, as page positions.
    std::vector<double> xMesh, yMesh;
    if (p.ReferGrid == 1) {
        for (double l : SectionDecadeMinorLogs(xLayout.decades, p.XLogBase))
            xMesh.push_back(pageX(l));
        for (double l : SectionDecadeMinorLogs(yLayout.decades, p.YLogBase))
            yMesh.push_back(pageY(l));
    }

    if (p.Legend != 0) {
        if (auto* legend = FindOrAddSectionCompanion<CSectionLegend>(*this, QStringLiteral("Legend"),
                                                                     zr::model::kGroupTypeSectionLegend, true))
            SetUpSectionClassLegend(*legend, D2DBox(R.xmax, R.xmax + 0.1 * W, R.ymin, R.ymax), FirstBuild == 1, t,
                                    CurveColors, CurveNames);
    }

    const QString log = QStringLiteral("(log)");
    PlaceLineAxis(*this, false, data.YAxisName + (p.YLog == 1 ? log : QString()) + p.YUnit, yLayout, p.YLogBase,
                  yMesh, t);
    PlaceLineAxis(*this, true, data.XAxisName + (p.XLog == 1 ? log : QString()) + p.XUnit, xLayout, p.XLogBase,
                  xMesh, t);

    if (ShowPointPosition == 1) {
        if (auto* points = FindOrAddSectionCompanion<CSectionPointPosition>(
                *this, QStringLiteral("Point Location"), zr::model::kGroupTypeSectionPointPosition, false)) {
            SectionPointSetup setup;
            setup.strip = strip;
            setup.xLog = p.XLog;
            setup.xLogBase = p.XLogBase;
            setup.setVertical = false;
            SetUpSectionPointLocation(*points, Frame, Geometry, PointParam, setup);
            RebuildSectionPointLocation(*points, DatabasePath, database);
        }
    }

    PlaceSectionStrike(*this, R.xmin + 4.0 / 5.0 * (R.xmax - R.xmin), (A.ymin + R.ymin) / 2, (R.ymin - A.ymin) / 2,
                       Geometry.AxisAngle, t);

    if (FirstBuild == 1) {
        LayoutRect.xmax = R.xmax + 0.1 * W;
        LayoutRect.ymax = R.ymax + 0.05 * H;
    }
    FeaturesChanged();
    return true;
}

} // namespace zr::section
