/*
 * Draws the soundings of one survey line side by side, each as a curve in its own slot of equal
 * width within a single plot. CreateFromDatabase collects the values and passes them to
 * PlaceSectionPointContrast, which replaces the features, Flags and scales and then sets up both
 * axes. The slots share one horizontal and one vertical range, so their curves can be compared
 * directly. Assignment and loading both go through CopyContrastFields, so a new field belongs
 * there as well as in both branches of Serialize.
 */
#include "section/layers/CSectionPointContrast.h"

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
#include "section/layers/CSectionAxis.h"
#include "section/layers/SectionLayerSupport.h"
#include "section/layers/SectionPointBuild.h"

namespace zr::section {

namespace {

const char* const kContrastArchiveName = "SectionContrast";
// The tag begins with the archive name, which is what loading compares, so the two texts have to
// change together.
const char* const kContrastArchiveTag = "SectionContrast_1.0.3";

// Every field of the layer's own but the features and the frame.
void CopyContrastFields(CSectionPointContrast& to, const CSectionPointContrast& from)
{
    // Frame is not among the fields copied here: Serialize carries it over by hand, in both
    // directions.
    CopyArrayChartFields(to, from);
    to.m_strMapName = from.m_strMapName;
    to.m_nLine = from.m_nLine;
    to.m_nPointIdChannel = from.m_nPointIdChannel;
    to.m_arrPoint = from.m_arrPoint;
    to.m_strXLabel = from.m_strXLabel;
    to.m_bIsXLog = from.m_bIsXLog;
    to.m_dXLog = from.m_dXLog;
    to.m_bXAbs = from.m_bXAbs;
    to.m_strYLabel = from.m_strYLabel;
    to.m_bIsYLog = from.m_bIsYLog;
    to.m_dYLog = from.m_dYLog;
    to.m_bYAbs = from.m_bYAbs;
    to.m_clrCurve = from.m_clrCurve;
    to.m_nCurveStyle = from.m_nCurveStyle;
    to.m_dCurveWidth = from.m_dCurveWidth;
    to.m_nCurveSmooth = from.m_nCurveSmooth;
    to.m_nShowPointId = from.m_nShowPointId;
    to.m_nSymbolStyle = from.m_nSymbolStyle;
    to.m_dSymbolWidth = from.m_dSymbolWidth;
    to.m_clrSymbol = from.m_clrSymbol;
    to.m_nYInvert = from.m_nYInvert;
    to.Flags = from.Flags;
}

// The plot inside the chart's rectangle; the inverted chart keeps a wider
// top margin for the horizontal axis's labels.
zr::model::D2DBox ContrastPlotRect(const zr::model::D2DBox& a, int inverted)
{
    // Only the value 1 means inverted, the same test that placing uses for its vertical direction.
    // The two must agree, or the wider margin would go with the wrong layout.
    return SectionPlotInArea(a, {.top = inverted == 1 ? 0.09 : 0.05});
}

} // namespace

CSectionPointContrast::CSectionPointContrast() : CSecArrayChart(zr::model::kGroupTypeSectionPointContrast) {}

CSectionPointContrast::~CSectionPointContrast() = default;

CSectionPointContrast& CSectionPointContrast::operator=(const CSectionPointContrast& other)
{
    if (&other == this)
        return *this;
    // This assignment stops at the chart group; the array chart's own fields follow through
    // CopyArrayChartFields inside the next call.
    CSecChartGroup::operator=(other);
    CopyContrastFields(*this, other);
    return *this;
}

// ---- archive ----------------------------------------------------------------

void CSectionPointContrast::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QString::fromLatin1(kContrastArchiveTag);
        WriteArrayChartHead(ar, *this);
        WriteSectionInts(ar, m_arrPoint);
        ar << m_strMapName;
        ar << m_nLine << m_nPointIdChannel;
        ar << m_strXLabel;
        ar << m_bIsXLog << m_dXLog;
        ar << m_strYLabel;
        ar << m_bIsYLog << m_dYLog;
        // Colours are unsigned in memory and signed in the record. The cast back on loading
        // restores the same bits, so a colour with its top bit set survives the trip.
        ar << std::int32_t(m_clrCurve) << m_nCurveStyle;
        ar << m_dCurveWidth;
        ar << m_nCurveSmooth;
        ar << m_nShowPointId << m_nSymbolStyle;
        ar << m_dSymbolWidth;
        ar << std::int32_t(m_clrSymbol);
        ar << m_nYInvert;
        ar << m_bXAbs << m_bYAbs;
        return;
    }

    const int version =
        ar.ReadVersionTag(QLatin1String(kContrastArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    // Read into a copy: a damaged record leaves the layer as it was, and the
    // fields an older record lacks keep the values the layer has.
    CSectionPointContrast in;
    CopyContrastFields(in, *this);
    in.Frame = Frame;
    std::int32_t color = 0;

    ReadArrayChartHead(ar, in, kMaxListCount);
    ReadSectionInts(ar, in.m_arrPoint, kMaxListCount);
    ar >> in.m_strMapName;
    ar >> in.m_nLine >> in.m_nPointIdChannel;
    ar >> in.m_strXLabel;
    ar >> in.m_bIsXLog >> in.m_dXLog;
    ar >> in.m_strYLabel;
    ar >> in.m_bIsYLog >> in.m_dYLog;
    ar >> color >> in.m_nCurveStyle;
    in.m_clrCurve = std::uint32_t(color);
    ar >> in.m_dCurveWidth;
    // The smoothing choice sits in the middle of the record. Read without this test, an older
    // record would give it the value of the next field and shift everything after it.
    if (version >= kVersionSmooth)
        ar >> in.m_nCurveSmooth;
    ar >> in.m_nShowPointId >> in.m_nSymbolStyle;
    ar >> in.m_dSymbolWidth;
    ar >> color;
    in.m_clrSymbol = std::uint32_t(color);
    if (version >= kVersionInverted)
        ar >> in.m_nYInvert;
    // These two are set to 0 when the record lacks them, whereas smoothing and inversion then keep
    // the layer's present value.
    if (version >= kVersionAbs) {
        ar >> in.m_bXAbs >> in.m_bYAbs;
    } else {
        // Records from before the choices existed took values as they stand.
        in.m_bXAbs = 0;
        in.m_bYAbs = 0;
    }

    CopyContrastFields(*this, in);
    Frame = in.Frame;
}

// ---- frame operations ---------------------------------------------------------

void CSectionPointContrast::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    CSecArrayChart::ScaleFrame(sx, sy, cx, cy, nx, ny);
    // Widths have no direction, so they follow the vertical factor alone: scaling by 2 across and
    // 1.5 down turns 0.2 into 0.3.
    m_dCurveWidth *= sy;
    m_dSymbolWidth *= sy;
}

// ---- build --------------------------------------------------------------------

bool CSectionPointContrast::CreateFromDatabase(ZrDataBase& db)
{
    m_buildMessage.clear();
    SectionPointData data;
    const SectionPointStatus status = CollectSectionPointsOnPage(*this, db, SectionPointRequest::FromLayer(*this),
                                                                 QStringLiteral("Create Section Comparison..."), data);
    // The plot is set even on failure, so the frame still matches the chart's rectangle when there
    // is nothing to draw.
    if (status != SectionPointStatus::Ok) {
        // The plot where the rectangle puts it.
        Frame.PlotRect = ContrastPlotRect(m_rcFrame, m_nYInvert);
        return FailBuild(SectionPointStatusText(status, data.LineFullName));
    }
    return PlaceSectionPointContrast(data);
}

bool CSectionPointContrast::PlaceSectionPointContrast(const SectionPointData& data)
{
    using zr::model::D2DBox;
    m_buildMessage.clear();
    // Features and Flags are emptied together, because Flags is filled anew as the curves are
    // added.
    ClearFeatures();
    Flags.clear();

    const D2DBox A = m_rcFrame;
    D2DBox& R = Frame.PlotRect;
    // R refers into Frame, so this already changes the layer. A is a copy, and m_rcFrame itself is
    // left alone.
    R = ContrastPlotRect(A, m_nYInvert);
    // Without a sounding there is no slot to divide the plot into (and data
    // shorter than its counts say gives none either).
    const std::size_t nx = std::size_t(std::max(data.XCount, 0)), ny = std::size_t(std::max(data.YCount, 0));
    // The values lie sounding after sounding, so 3 soundings of 20 elements need 60 values.
    // Negative counts were raised to 0 before the conversion to an unsigned type, where -1 would
    // have become a huge number.
    if (data.PointCount <= 0 || data.X.size() < std::size_t(data.PointCount) * nx ||
        data.Y.size() < std::size_t(data.PointCount) * ny) {
        m_buildMessage = SectionPointStatusText(SectionPointStatus::NoPoints, data.LineFullName);
        // The old features are already gone at this point, so the change has to be announced on
        // this way out too.
        FeaturesChanged();
        return false;
    }
    const std::size_t P = std::size_t(data.PointCount);

    // Common axes for all slots: a horizontal range with values widened by
    // 10% of its width each way (the curves of neighbouring slots keep
    // apart), a vertical one by 5%.
    const SectionChartAxis X = LayOutSectionChartAxis(data.XMin, data.XMax, false, m_dXLog, data.HasX ? 0.1 : 0.0);
    // Values from 100 to 300 get a margin of 10 at each end. Without values there is nothing to
    // widen, and the margin is 0.
    const SectionChartAxis Y = LayOutSectionChartAxis(data.YMin, data.YMax, false, m_dYLog, data.HasY ? 0.05 : 0.0);
    // A plot 18 wide with 6 soundings gives slots of 3. The horizontal scale below is set from
    // this width and not from the whole plot, so the full horizontal range fits into each slot.
    const double S = (R.xmax - R.xmin) / double(P);
    SetSectionChartScales(Frame, X, Y, S, R.ymax - R.ymin);
    const double left = R.xmin, top = R.ymin, bottom = R.ymax, sx = Frame.ScaleX, sy = Frame.ScaleY;
    const bool inverted = m_nYInvert == 1;
    // Page y grows downward, so the normal chart measures up from the bottom edge. For a range of
    // 0 to 100 on a plot from 1 to 11, the value 25 lands at 8.5, or at 3.5 when inverted.
    const auto pageY = [&](double v) { return inverted ? top + (v - Y.min) * sy : bottom - (v - Y.min) * sy; };

    const double T = AddSectionChartTitle(*this, m_strMapName.isEmpty() ? data.LineFullName : m_strMapName, R, A);

    // One curve per slot: pair j is horizontal element j with vertical
    // element j, as far as the shorter list goes.
    const std::size_t pairs = std::min(nx, ny);
    const double smoothStep = SectionSmoothStep(*this);
    std::vector<double> xy;
    // The buffer is shared by the slots: clearing it in the loop empties it but keeps the memory
    // reserved here.
    xy.reserve(2 * pairs);
    for (std::size_t i = 0; i < P; ++i) {
        // With the plot starting at 1 and slots of 3, slot 2 starts at 7. pageX captures this edge
        // and is therefore made anew for each slot.
        const double L = left + double(i) * S;
        const auto pageX = [&](double h) { return L + (h - X.min) * sx; };
        xy.clear();
        AppendSectionVertices(xy, data.X.data() + i * nx, data.Y.data() + i * ny, pairs, pageX, pageY);
        // Counted from what was appended and not from pairs, so the curve and its symbols take
        // only vertices that are really in the buffer.
        const int count = int(xy.size() / 2);
        // Flags goes to the curves only; the symbols below are added without an entry in it.
        AddSectionDataCurve(*this, Flags, xy.data(), count,
                            {.lineType = m_nCurveStyle, .lineWidth = m_dCurveWidth, .color = std::int32_t(m_clrCurve),
                             .smooth = m_nCurveSmooth == 1, .smoothStep = smoothStep});
        // Symbols without an outline.
        if (m_nSymbolStyle != 0)
            AddSectionSymbols(*this, xy.data(), count,
                              {.code = m_nSymbolStyle, .size = m_dSymbolWidth,
                               .fillColor = std::int32_t(m_clrSymbol), .lineColor = zr::model::kNoColor});
    }

    // One labelled tick in the middle of each slot.
    std::vector<double> slotTicks;
    std::vector<QString> slotLabels;
    if (m_nShowPointId != 0) {
        slotTicks.reserve(P);
        slotLabels.reserve(P);
        for (std::size_t i = 0; i < P; ++i) {
            // The tick values continue the first slot's axis across the plot. With a range of 2 to
            // 6 the middles are 4, 8 and 12; the value 8 lies 6 units from the left edge, which is
            // one and a half slots.
            slotTicks.push_back((double(i) + 0.5) * (X.max - X.min) + X.min);
            // A sounding without a label still gets an empty one, so ticks and labels stay paired
            // by index.
            slotLabels.push_back(i < data.Labels.size() ? data.Labels[i] : QString());
        }
    }

    // The axes, vertical first; both keep the mesh they have.
    const auto placeAxis = [&](bool horizontal) {
        QString title = horizontal ? m_strXLabel : m_strYLabel;
        if ((horizontal ? m_bIsXLog : m_bIsYLog) != 0)
            title += QStringLiteral("(log)");
        auto* axis = FindOrAddSectionCompanion<CSectionAxis>(
            *this, horizontal ? QStringLiteral("X Axis") : QStringLiteral("Y Axis"), zr::model::kGroupTypeSectionAxis);
        // Without an axis object this axis is skipped, and the build still counts as successful.
        if (!axis)
            return;
        // The title and the tick lists are locals passed by pointer, so they are valid only during
        // this call. The horizontal axis gets its ticks from the lists, the vertical one from the
        // step of its range.
        SetUpSectionAxis(*axis, Frame,
                         {.horizontal = horizontal, .title = &title, .tickStep = horizontal ? 1.0 : Y.step,
                          .firstBuild = m_bNewLayout != 0, .textSize = T, .keepMesh = true, .reversed = inverted,
                          .tickValues = horizontal ? &slotTicks : nullptr,
                          .tickLabels = horizontal ? &slotLabels : nullptr});
    };
    placeAxis(false);
    placeAxis(true);
    FeaturesChanged();
    return true;
}

} // namespace zr::section
