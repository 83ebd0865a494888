#include "section/layers/CSectionCDI.h"

#include <QLatin1String>

#include <cstdint>
#include <utility>

#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionCdiBuild.h"
#include "section/layers/SectionLayerSupport.h"

namespace zr::section {

namespace {

const char* const kCdiArchiveName = "MapCDI";
const char* const kCdiArchiveTag = "MapCDI_1.3.0";
// The one version whose record has an extra int before the reserved pair.
constexpr int kVersionExtraInt = 10102;

// Every field of the layer's own but the features and the frame.
void CopyCdiFields(CSectionCDI& to, const CSectionCDI& from)
{
    to.FirstBuild = from.FirstBuild;
    to.MapName = from.MapName;
    to.DatabasePath = from.DatabasePath;
    to.Line = from.Line;
    to.XChannel = from.XChannel;
    to.YChannel = from.YChannel;
    to.YConstant = from.YConstant;
    to.DepthArrayName = from.DepthArrayName;
    to.DepthChannels = from.DepthChannels;
    to.ColorArrayName = from.ColorArrayName;
    to.ColorChannels = from.ColorChannels;
    to.TopoChannel = from.TopoChannel;
    to.ShowDepthLine = from.ShowDepthLine;
    to.ShowColor = from.ShowColor;
    to.MaxVal = from.MaxVal;
    to.MinVal = from.MinVal;
    to.LayoutRect = from.LayoutRect;
    to.Legend = from.Legend;
    to.RenderMode = from.RenderMode;
    to.ColorMode = from.ColorMode;
    to.TemplatePath = from.TemplatePath;
    to.XLog = from.XLog;
    to.YLog = from.YLog;
    to.XLogBase = from.XLogBase;
    to.YLogBase = from.YLogBase;
    to.XAxisSet = from.XAxisSet;
    to.YAxisType = from.YAxisType;
    to.ShowPointPosition = from.ShowPointPosition;
    to.PointParam = from.PointParam;
    to.Colors = from.Colors;
    to.ClassValues = from.ClassValues;
    to.Flags = from.Flags;
    to.Geometry = from.Geometry;
}

} // namespace

CSectionCDI::CSectionCDI()
{
    type = zr::model::kGroupTypeSectionCDI;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(QStringLiteral("Base Map"));
}

CSectionCDI::~CSectionCDI() = default;

CSectionCDI& CSectionCDI::operator=(const CSectionCDI& other)
{
    if (&other == this)
        return *this;
    CSecBaseGroup::operator=(other);
    CopyCdiFields(*this, other);
    return *this;
}

// ---- archive ----------------------------------------------------------------

void CSectionCDI::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        const zr::model::D2DBox& a = LayoutRect;
        ar << QString::fromLatin1(kCdiArchiveTag);
        ar << DatabasePath;
        ar << Line << XChannel;
        ar << YChannel << YConstant;
        ar << DepthArrayName;
        WriteSectionInts(ar, DepthChannels);
        ar << ColorArrayName;
        WriteSectionInts(ar, ColorChannels);
        ar << TopoChannel << ShowDepthLine << ShowColor;
        ar << std::int32_t(0);
        ar << MaxVal << MinVal;
        ar << a.xmin << a.xmax << a.ymin << a.ymax;
        ar << Legend << RenderMode << ColorMode;
        ar << TemplatePath;
        ar << XLog << YLog;
        ar << XLogBase << YLogBase;
        ar << std::int32_t(0) << std::int32_t(0);
        ar << XAxisSet;
        ar << YAxisType;
        WriteSectionFrame(ar, Frame);
        ar << std::int32_t(Flags.size());
        for (bool f : Flags)
            ar << f;
        WriteSectionInts(ar, Colors);
        ar << std::int32_t(ClassValues.size());
        for (double v : ClassValues)
            ar << v;
        ar << MapName;
        ar << ShowPointPosition;
        PointParam.WriteStored(ar);
        WriteSectionLineGeometry(ar, Geometry);
        return;
    }

    const int version = ar.ReadVersionTag(QLatin1String(kCdiArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    // Read into a copy: a damaged record leaves the layer as it was, and the
    // fields an older record lacks keep the values the layer has.
    CSectionCDI in;
    CopyCdiFields(in, *this);
    in.Frame = Frame;

    std::int32_t dropped = 0;
    double droppedValue = 0.0;
    zr::model::D2DBox& a = in.LayoutRect;
    ar >> in.DatabasePath;
    ar >> in.Line >> in.XChannel;
    if (version >= kVersionYChannel)
        ar >> in.YChannel >> in.YConstant;
    ar >> in.DepthArrayName;
    ReadSectionInts(ar, in.DepthChannels, kMaxListCount);
    ar >> in.ColorArrayName;
    ReadSectionInts(ar, in.ColorChannels, kMaxListCount);
    ar >> in.TopoChannel >> in.ShowDepthLine >> in.ShowColor;
    ar >> dropped;
    ar >> in.MaxVal >> in.MinVal;
    ar >> a.xmin >> a.xmax >> a.ymin >> a.ymax;
    ar >> in.Legend >> in.RenderMode >> in.ColorMode;
    ar >> in.TemplatePath;
    ar >> in.XLog >> in.YLog;
    ar >> in.XLogBase >> in.YLogBase;
    if (version >= kVersionReserved) {
        if (version == kVersionExtraInt)
            ar >> dropped;
        ar >> dropped >> dropped;
    }
    if (version >= kVersionOrigin)
        ar >> in.XAxisSet;
    if (version >= kVersionReserved)
        ar >> in.YAxisType;
    if (version >= kVersionReserved && version <= kVersionOrigin)
        ar >> dropped >> droppedValue >> droppedValue >> droppedValue;
    ReadSectionFrame(ar, in.Frame, version >= kVersionMapping);
    if (version >= kVersionMapping) {
        const std::int32_t n = ar.ReadCount(kMaxListCount, 1);
        in.Flags.assign(std::size_t(n), false);
        for (std::size_t i = 0; i < in.Flags.size(); ++i) {
            bool f = false;
            ar >> f;
            in.Flags[i] = f;
        }
    }
    if (version >= kVersionColors) {
        ReadSectionInts(ar, in.Colors, kMaxListCount);
        ReadSectionDoubles(ar, in.ClassValues, kMaxListCount);
    }
    if (version >= kVersionTitle) {
        ar >> in.MapName;
        ar >> in.ShowPointPosition;
        in.PointParam.ReadStored(ar);
    }
    if (version >= kVersionStations)
        ReadSectionLineGeometry(ar, in.Geometry);

    in.FirstBuild = FirstBuild;
    CopyCdiFields(*this, in);
    Frame = in.Frame;
}

// ---- frame operations ---------------------------------------------------------

void CSectionCDI::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    zr::section::ScaleFrame(Frame, sx, sy, cx, cy, nx, ny);
    ScaleFrameRect(LayoutRect, sx, sy, cx, cy, nx, ny);
}

void CSectionCDI::OffsetFrame(double dx, double dy)
{
    zr::section::OffsetFrame(Frame, dx, dy);
    OffsetFrameRect(LayoutRect, dx, dy);
}

void CSectionCDI::WorldToPage(double x, double y, double v, double& px, double& py) const
{
    zr::section::WorldToPage(Frame, Geometry, x, y, v, px, py);
}

void CSectionCDI::PageToWorld(double px, double py, double& x, double& y, double& v) const
{
    zr::section::PageToWorld(Frame, Geometry, px, py, x, y, v);
}

} // namespace zr::section
