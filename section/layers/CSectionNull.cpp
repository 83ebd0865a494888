/*
 * Lays out an empty section for one survey line: a plot rectangle with its scales, a title, two
 * axes and a strike symbol. CreateFromDatabase reads the line into a SectionNullData and hands it
 * to PlaceSectionNull, which can also be called alone with data read elsewhere. Placing stores the
 * line geometry first, takes the axis ranges from it and from the levels, and then fills Frame.
 * WorldToPage and PageToWorld rest on that Frame and Geometry, so they need a build or a load
 * before them. A new stored field has to be entered in operator= and in both branches of
 * Serialize.
 */
#include "section/layers/CSectionNull.h"

#include <QLatin1String>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "libs/linedb/ProcessTools.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/AxisTicks.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/SectionLayerSupport.h"
#include "section/layers/SectionNullBuild.h"

namespace zr::section {

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;

namespace {

const char* const kNullArchiveName = "SectionNull";

// Ends the global progress on every way out of a build.
struct NullProgressGuard {
    NullProgressGuard()
    {
        zr::model::SetGlobalProgressTitle(zr::IsEnglish() ? QStringLiteral("Create Empty Section...")
                                                          : QStringLiteral("生成空剖面..."));
        zr::model::BeginGlobalProgress(500);
        zr::model::StepGlobalProgress(0, 100);
    }
    ~NullProgressGuard() { zr::model::EndGlobalProgress(); }
    // A copy would end the same progress a second time when it is destroyed.
    NullProgressGuard(const NullProgressGuard&) = delete;
    NullProgressGuard& operator=(const NullProgressGuard&) = delete;
};

// The smallest and largest of the values kept; 0 and 1 when none is.
void NullRange(const std::vector<double>& values, double& lo, double& hi)
{
    // The reversed start lets the first value set both ends. A single value gives equal ends, say
    // 5 and 5, so the caller must widen the range before dividing by it.
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    for (double v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (values.empty()) {
        lo = 0.0;
        hi = 1.0;
    }
}

// The axis `name` of the layer's view over the layer's frame, its ranges,
// ticks and title replaced; its style set only on a first build.
void PlaceNullAxis(CSectionNull& layer, ZrSecBasemap& page, bool horizontal, const QString& title, double tickStep,
               double textSize)
{
    // The lookup goes by axis name and view, so a rebuild finds the axes of the build before
    // instead of adding a second pair. FirstBuild is only read here, not reset: whoever wants the
    // user's axis style kept sets it to 0 before building again.
    CSectionAxis* axis = FindOrAddSectionAxis(page, horizontal ? QStringLiteral("X Axis") : QStringLiteral("Y Axis"),
                                              layer.GetViewName(), layer.GetViewId());
    SetUpSectionAxis(*axis, layer.Frame,
                     {.horizontal = horizontal, .title = &title, .tickStep = tickStep,
                      .firstBuild = layer.FirstBuild == 1, .textSize = textSize});
}

} // namespace

CSectionNull::CSectionNull()
{
    type = zr::model::kGroupTypeSectionNull;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(QStringLiteral("Base Map"));
}

CSectionNull::~CSectionNull() = default;

CSectionNull& CSectionNull::operator=(const CSectionNull& other)
{
    if (&other == this)
        return *this;
    CSecBaseGroup::operator=(other);
    // FirstBuild and the build message travel with a copy, although the archive holds neither.
    FirstBuild = other.FirstBuild;
    MapName = other.MapName;
    DatabasePath = other.DatabasePath;
    Line = other.Line;
    XChannel = other.XChannel;
    YChannel = other.YChannel;
    YConstant = other.YConstant;
    ArrayName = other.ArrayName;
    DepthChannels = other.DepthChannels;
    LayoutRect = other.LayoutRect;
    XLog = other.XLog;
    YLog = other.YLog;
    XLogBase = other.XLogBase;
    YLogBase = other.YLogBase;
    XAxisSet = other.XAxisSet;
    YAxisType = other.YAxisType;
    Geometry = other.Geometry;
    m_buildMessage = other.m_buildMessage;
    return *this;
}

// ---- archive -----------------------------------------------------------------

void CSectionNull::Serialize(CArchive& ar)
{
    // The base record comes first in both directions. The loading branch below must read the
    // fields in exactly the order in which this one writes them, because a value is recognised by
    // its position alone.
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("SectionNull_1.0.0");
        ar << DatabasePath << MapName;
        ar << Line << XChannel << YChannel << YConstant;
        ar << ArrayName;
        WriteSectionInts(ar, DepthChannels);
        WriteSectionRect(ar, LayoutRect);
        ar << XLog << YLog << XLogBase << YLogBase << XAxisSet << YAxisType;
        WriteSectionFrame(ar, Frame);
        WriteSectionLineGeometry(ar, Geometry);
        return;
    }

    // The name and version checked here have to agree with the tag text written above: 10000
    // stands for 1.0.0.
    ar.ReadVersionTag(QLatin1String(kNullArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    // Read apart and taken over only once the whole record was read.
    CSectionNull s;
    ar >> s.DatabasePath >> s.MapName;
    ar >> s.Line >> s.XChannel >> s.YChannel >> s.YConstant;
    ar >> s.ArrayName;
    ReadSectionInts(ar, s.DepthChannels, kMaxListCount);
    ReadSectionRect(ar, s.LayoutRect);
    ar >> s.XLog >> s.YLog >> s.XLogBase >> s.YLogBase >> s.XAxisSet >> s.YAxisType;
    // Starts from the layer's present frame, so a part that ReadSectionFrame does not set keeps
    // its value instead of falling back to a default.
    s.Frame = Frame;
    ReadSectionFrame(ar, s.Frame);
    ReadSectionLineGeometry(ar, s.Geometry);

    // FirstBuild and the build message are not in the record and are left as this layer has them.
    DatabasePath = std::move(s.DatabasePath);
    MapName = std::move(s.MapName);
    Line = s.Line;
    XChannel = s.XChannel;
    YChannel = s.YChannel;
    YConstant = s.YConstant;
    ArrayName = std::move(s.ArrayName);
    DepthChannels = std::move(s.DepthChannels);
    LayoutRect = s.LayoutRect;
    XLog = s.XLog;
    YLog = s.YLog;
    XLogBase = s.XLogBase;
    YLogBase = s.YLogBase;
    XAxisSet = s.XAxisSet;
    YAxisType = s.YAxisType;
    Frame = s.Frame;
    Geometry = std::move(s.Geometry);
}

// ---- frame operations --------------------------------------------------------

void CSectionNull::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    CSecBaseGroup::ScaleFrame(sx, sy, cx, cy, nx, ny);
    // PlaceSectionNull derives the plot from LayoutRect. If the area stayed behind while the frame
    // was scaled or moved, the next build would put the section back at its old place and size.
    ScaleFrameRect(LayoutRect, sx, sy, cx, cy, nx, ny);
}

void CSectionNull::OffsetFrame(double dx, double dy)
{
    CSecBaseGroup::OffsetFrame(dx, dy);
    OffsetFrameRect(LayoutRect, dx, dy);
}

void CSectionNull::WorldToPage(double x, double y, double v, double& px, double& py) const
{
    // The qualification is needed: inside the class the plain name finds the member, which hides
    // the free function.
    zr::section::WorldToPage(Frame, Geometry, x, y, v, px, py);
}

void CSectionNull::PageToWorld(double px, double py, double& x, double& y, double& v) const
{
    zr::section::PageToWorld(Frame, Geometry, px, py, x, y, v);
}

// ---- building ------------------------------------------------------------------

bool CSectionNull::CreateFromDatabase(ZrDataBase* db)
{
    m_buildMessage.clear();
    auto* page = dynamic_cast<ZrSecBasemap*>(GetOwner());
    if (DepthChannels.empty() || !page || !page->GetDrawContext()) {
        // With no channels and no page at once, the missing channels are the reason reported. Both
        // checks come before the progress starts, and the old features stay.
        m_buildMessage = DepthChannels.empty()
                             ? SectionNullStatusText(SectionNullStatus::NoElements, QString())
                             : (zr::IsEnglish() ? QStringLiteral("The section is on no section map")
                                                : QStringLiteral("剖面不在剖面图上"));
        return false;
    }
    NullProgressGuard progress;
    SectionNullData data;
    // With 3 of 12 parts read the step is 3 * 90 / 12 = 22, the fraction being cut off. The
    // product is formed in 64 bits so that a large count cannot overflow, and a total of 0 reports
    // step 0 instead of dividing by it.
    const SectionNullStatus status =
        CollectSectionNull(db, SectionNullRequest::FromLayer(*this), data, [](int done, int all) {
            // The reading is the first 90 of the 100 steps.
            return zr::model::StepGlobalProgress(all > 0 ? qint64(done) * 90 / all : 0, 100);
        });
    if (status != SectionNullStatus::Ok) {
        // A missing line or X channel leaves the section empty.
        if (status == SectionNullStatus::NoLine || status == SectionNullStatus::NoXChannel) {
            // Other failures keep the features of the build before.
            ClearFeatures();
            FeaturesChanged();
        }
        m_buildMessage = SectionNullStatusText(status, data.LineFullName.isEmpty() ? QString::number(Line)
                                                                                   : data.LineFullName);
        return false;
    }
    // The progress guard is still alive during this call, so the final step to 100 falls inside
    // the same progress.
    return PlaceSectionNull(data);
}

bool CSectionNull::PlaceSectionNull(const SectionNullData& data)
{
    m_buildMessage.clear();
    auto* page = dynamic_cast<ZrSecBasemap*>(GetOwner());
    if (!page || !page->GetDrawContext()) {
        m_buildMessage = zr::IsEnglish() ? QStringLiteral("The section is on no section map")
                                         : QStringLiteral("剖面不在剖面图上");
        return false;
    }
    // The old content goes only after the page check, so a layer on no page keeps it. Geometry
    // must be set before the loops below, which read the stations from it.
    ClearFeatures();
    Geometry = data.Geometry;

    // The frame: the left twentieth and the right tenth of the area stay
    // free for the vertical axis and a legend, a twentieth at top and bottom.
    const D2DBox L = LayoutRect;
    // An area from 0 to 20 across and 0 to 10 down gives a plot from 1 to 18 and from 0.5 to 9.5.
    const double W = L.xmax - L.xmin, H = L.ymax - L.ymin;
    D2DBox& R = Frame.PlotRect;
    R.xmin = L.xmin + 0.05 * W;
    R.xmax = L.xmin + 0.9 * W;
    R.ymin = L.ymin + 0.05 * H;
    R.ymax = L.ymin + 0.95 * H;

    // Horizontal positions; stations without a logarithm are left out.
    std::vector<double> positions;
    positions.reserve(Geometry.Stations.size());
    for (const StationPoint& s : Geometry.Stations) {
        // p is a local copy: the logarithm replaces p, while Geometry keeps the plain distances.
        // With an offset of 1000, a station at distance 250 stands at 1250.
        double p = Geometry.DistanceOffset + s.distance;
        if (XLog && !ProcessTools::GetLogVal(p, XLogBase))
            continue;
        positions.push_back(p);
    }
    // Vertical values likewise.
    std::vector<double> values;
    values.reserve(data.Levels.size());
    for (double v : data.Levels) {
        if (YLog && !(YAxisType ? ProcessTools::GetDepthLogVal(v, YLogBase) : ProcessTools::GetLogVal(v, YLogBase)))
            continue;
        values.push_back(v);
    }
    double x0 = 0.0, x1 = 1.0, y0 = 0.0, y1 = 1.0;
    NullRange(positions, x0, x1);
    NullRange(values, y0, y1);
    // Either call may swap or widen its pair, so no scale below divides by 0.
    double xStep = 1.0, yStep = 1.0;
    CalcAxisTickStep(x1, x0, xStep);
    CalcAxisTickStep(y1, y0, yStep);
    // Page length per axis unit, taken after the ranges are final. A plot 17 wide over positions 0
    // to 1000 gives 0.017. On a logarithmic axis the unit is one step of the logarithm.
    Frame.ScaleX = (R.xmax - R.xmin) / (x1 - x0);
    Frame.ScaleY = (R.ymax - R.ymin) / (y1 - y0);
    // The horizontal window starts as the full data range, so a window set earlier does not
    // outlast a build.
    Frame.DataXMin = Frame.HorzStart = x0;
    Frame.DataXMax = Frame.HorzEnd = x1;
    Frame.HorzFactor = Frame.ScaleX;
    Frame.DataYMin = y0;
    Frame.DataYMax = y1;

    // The text size follows the plot height: 9 gives about 2.57. The axes and the strike symbol
    // get it as it is, the title 1.3 times as much.
    const double t = (R.ymax - R.ymin) / 3.5;
    AddAnnote(
        MakeSectionAnnote(MapName.isEmpty() ? data.LineFullName : MapName, (R.xmin + R.xmax) / 2, L.ymin, 1.3 * t, 0));

    const QString log = QStringLiteral("(log)");
    PlaceNullAxis(*this, *page, false, YLog ? data.ArrayLabel + log : data.ArrayLabel, yStep, t);
    PlaceNullAxis(*this, *page, true, XLog ? data.XChannelName + log : data.XChannelName, xStep, t);
    zr::model::StepGlobalProgress(100, 100);

    // The strike symbol: an arrow head pointing right, its upper half black
    // and its lower half grey, and the line's azimuth beside its tip.
    if (CBaseGroup* strike = PlaceSectionStrike(*this, R.xmin + 0.8 * (R.xmax - R.xmin), (R.ymin + L.ymin) / 2,
                                                (R.ymin - L.ymin) / 2, Geometry.AxisAngle, t)) {
        // The strike symbol is a group of its own, so the layer's own FeaturesChanged below does
        // not speak for it.
        strike->FeaturesChanged();
    }
    FeaturesChanged();
    return true;
}

} // namespace zr::section
