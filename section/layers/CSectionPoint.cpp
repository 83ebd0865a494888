#include "section/layers/CSectionPoint.h"

#include <QLatin1String>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionLayerSupport.h"
#include "section/layers/SectionPointBuild.h"

namespace zr::section {

namespace {

const char* const kPointArchiveName = "SectionPoint";
const char* const kPointArchiveTag = "SectionPoint_1.0.3";

// Every field of the layer's own but the features and the frame.
void CopyPointFields(CSectionPoint& to, const CSectionPoint& from)
{
    CopyArrayChartFields(to, from);
    to.m_Param = from.m_Param;
    to.Flags = from.Flags;
}

// The plot inside the chart's rectangle before the axes size it.
// The plot fills the middle nine tenths of the chart's rectangle.
constexpr SectionPlotShares kPointShares{};

zr::model::D2DBox PointPlotRect(const zr::model::D2DBox& a) { return SectionPlotInArea(a, kPointShares); }

} // namespace

CSectionPoint::CSectionPoint() : CSecArrayChart(zr::model::kGroupTypeSectionPoint) {}

CSectionPoint::~CSectionPoint() = default;

CSectionPoint& CSectionPoint::operator=(const CSectionPoint& other)
{
    if (&other == this)
        return *this;
    CSecChartGroup::operator=(other);
    CopyPointFields(*this, other);
    return *this;
}

// ---- archive ----------------------------------------------------------------

void CSectionPoint::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        const SectionPointParam& p = m_Param;
        ar << QString::fromLatin1(kPointArchiveTag);
        WriteArrayChartHead(ar, *this);
        ar << p.strMapName;
        ar << p.nLine << p.nPoint;
        ar << p.strXLabel << p.strXText;
        ar << p.nXLog << p.dXLogBase;
        ar << p.strYLabel << p.strYText;
        ar << p.nYLog << p.dYLogBase;
        ar << std::int32_t(p.clrCurve) << p.nCurveType;
        ar << p.dCurveWidth;
        ar << p.nSmooth;
        ar << p.nPointType << p.dPointSize;
        ar << std::int32_t(p.clrPoint);
        ar << p.nReferGrid << std::int32_t(p.clrGrid);
        ar << p.dGridSize;
        ar << p.dGridXLength << p.dGridYLength;
        ar << p.nXAbs << p.nYAbs;
        return;
    }

    const int version = ar.ReadVersionTag(QLatin1String(kPointArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    // Read into a copy: a damaged record leaves the layer as it was, and the
    // fields an older record lacks keep the values the layer has.
    CSectionPoint in;
    CopyPointFields(in, *this);
    in.Frame = Frame;
    SectionPointParam& p = in.m_Param;
    std::int32_t color = 0, dropped = 0;

    ReadArrayChartHead(ar, in, kMaxListCount);
    ar >> p.strMapName;
    ar >> p.nLine >> p.nPoint;
    ar >> p.strXLabel >> p.strXText;
    ar >> p.nXLog >> p.dXLogBase;
    ar >> p.strYLabel >> p.strYText;
    ar >> p.nYLog >> p.dYLogBase;
    ar >> color >> p.nCurveType;
    p.clrCurve = std::uint32_t(color);
    ar >> p.dCurveWidth;
    if (version >= kVersionSmooth)
        ar >> p.nSmooth;
    ar >> p.nPointType >> p.dPointSize;
    ar >> color;
    p.clrPoint = std::uint32_t(color);
    if (version < kVersionMeshWidth)
        ar >> dropped;
    ar >> p.nReferGrid >> color;
    p.clrGrid = std::uint32_t(color);
    if (version >= kVersionMeshWidth)
        ar >> p.dGridSize;
    ar >> p.dGridXLength >> p.dGridYLength;
    if (version >= kVersionAbs)
        ar >> p.nXAbs >> p.nYAbs;

    CopyPointFields(*this, in);
    Frame = in.Frame;
}

// ---- frame operations ---------------------------------------------------------

void CSectionPoint::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    CSecArrayChart::ScaleFrame(sx, sy, cx, cy, nx, ny);
    m_Param.dCurveWidth *= sy;
    m_Param.dPointSize *= sy;
    m_Param.dGridSize *= sy;
}

// ---- build --------------------------------------------------------------------

bool CSectionPoint::CreateFromDatabase(ZrDataBase& db)
{
    m_buildMessage.clear();
    SectionPointData data;
    const SectionPointStatus status = CollectSectionPointsOnPage(*this, db, SectionPointRequest::FromLayer(*this),
                                                                 QStringLiteral("Create Point Curve..."), data);
    if (status != SectionPointStatus::Ok) {
        // The plot where the rectangle puts it.
        Frame.PlotRect = PointPlotRect(m_rcFrame);
        return FailBuild(SectionPointStatusText(status, data.LineFullName));
    }
    return PlaceSectionPoint(data);
}

bool CSectionPoint::PlaceSectionPoint(const SectionPointData& data)
{
    using zr::model::D2DBox;
    const SectionPointParam& p = m_Param;
    m_buildMessage.clear();
    ClearFeatures();
    Flags.clear();

    // Both axes exactly over the values (no margin). On a first build a
    // decade axis sizes the plot from the mesh lengths, and the chart's
    // rectangle is fitted so that a rebuild, which places the plot by the
    // rectangle alone, finds the same plot: Apply with nothing changed then
    // changes nothing.
    const SectionChartAxis X = LayOutSectionChartAxis(data.XMin, data.XMax, p.nXLog != 0 && p.nReferGrid == 1,
                                                      p.dXLogBase, 0.0);
    const SectionChartAxis Y = LayOutSectionChartAxis(data.YMin, data.YMax, p.nYLog != 0 && p.nReferGrid == 1,
                                                      p.dYLogBase, 0.0);
    if (m_bNewLayout == 1)
        FitSectionAreaToPlot(m_rcFrame, kPointShares, X.decades.empty() ? 0.0 : (X.max - X.min) * p.dGridXLength,
                             Y.decades.empty() ? 0.0 : (Y.max - Y.min) * p.dGridYLength);
    const D2DBox A = m_rcFrame;
    D2DBox& R = Frame.PlotRect;
    R = PointPlotRect(A);

    SetSectionChartScales(Frame, X, Y, R.xmax - R.xmin, R.ymax - R.ymin);
    const double left = R.xmin, bottom = R.ymax, sx = Frame.ScaleX, sy = Frame.ScaleY;
    const auto pageX = [&](double h) { return left + (h - X.min) * sx; };
    const auto pageY = [&](double v) { return bottom - (v - Y.min) * sy; };

    const double T = AddSectionChartTitle(*this, p.strMapName.isEmpty() ? data.LineFullName : p.strMapName, R, A);

    // The one curve: pair j is horizontal element j with vertical element j,
    // as far as the shorter list goes.
    const std::size_t pairs = std::size_t(std::max(0, std::min(data.XCount, data.YCount)));
    std::vector<double> xy;
    xy.reserve(2 * pairs);
    const bool whole = data.PointCount > 0 && data.XCount >= 0 && data.YCount >= 0 &&
                       data.X.size() >= std::size_t(data.XCount) && data.Y.size() >= std::size_t(data.YCount);
    if (whole)
        AppendSectionVertices(xy, data.X.data(), data.Y.data(), pairs, pageX, pageY);
    const int count = int(xy.size() / 2);
    AddSectionDataCurve(*this, Flags, xy.data(), count,
                        {.lineType = p.nCurveType, .lineWidth = p.dCurveWidth, .color = std::int32_t(p.clrCurve),
                         .smooth = p.nSmooth == 1, .smoothStep = SectionSmoothStep(*this)});
    // Symbols without an outline.
    if (p.nPointType != 0)
        AddSectionSymbols(*this, xy.data(), count,
                          {.code = p.nPointType, .size = p.dPointSize, .fillColor = std::int32_t(p.clrPoint),
                           .lineColor = zr::model::kNoColor});

    // The axes, vertical first; a decade axis gets its decades and the
    // minor mesh as page positions.
    const auto placeAxis = [&](bool horizontal) {
        QString title = horizontal ? p.strXLabel : p.strYLabel;
        if ((horizontal ? p.nXLog : p.nYLog) != 0)
            title += QStringLiteral("(log)");
        PlaceSectionChartAxis(*this, Frame, horizontal ? X : Y,
                              {.horizontal = horizontal, .title = title, .firstBuild = m_bNewLayout != 0,
                               .textSize = T, .reversed = false,
                               .mesh = {.display = p.nReferGrid,
                                        .moduleLength = horizontal ? p.dGridXLength : p.dGridYLength,
                                        .color = std::int32_t(p.clrGrid), .lineWidth = p.dGridSize},
                               .toPage = [&](double m) { return horizontal ? pageX(m) : pageY(m); }});
    };
    placeAxis(false);
    placeAxis(true);

    FeaturesChanged();
    return true;
}

} // namespace zr::section
