/*
 * Stores a curve map's settings, lists, frame and geometry, and moves, scales and converts
 * coordinates with them. Loading reads the base record and the version tag, then takes the current
 * layout in Serialize or the older one in LoadOldVersion. Both fill a temporary layer that starts
 * with this layer's values and copy it back after the last read. CopyLineFields carries the
 * layer's own fields in the loaders and in assignment, while Frame and FirstBuild are handled
 * apart from it.
 */
#include "section/layers/CSectionLine.h"

#include <QLatin1String>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionLayerSupport.h"

namespace zr::section {

namespace {

const char* const kLineArchiveName = "SectionLine";
const char* const kLineArchiveTag = "SectionLine_1.4.0";

// Every field of the layer's own but the features, the frame and FirstBuild.
void CopyLineFields(CSectionLine& to, const CSectionLine& from)
{
    // A new field has to be added here as well; otherwise assignment skips it and a loaded value
    // stays behind in the temporary layer.
    to.DatabasePath = from.DatabasePath;
    to.LayoutRect = from.LayoutRect;
    to.ArrayChannels = from.ArrayChannels;
    to.Param = from.Param;
    to.ShowPointPosition = from.ShowPointPosition;
    to.PointParam = from.PointParam;
    to.CurveFlags = from.CurveFlags;
    to.CurveColors = from.CurveColors;
    to.CurveNames = from.CurveNames;
    to.Geometry = from.Geometry;
}

} // namespace

CSectionLine::CSectionLine()
{
    type = zr::model::kGroupTypeSectionLine;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(QStringLiteral("Base Map"));
}

CSectionLine::~CSectionLine() = default;

CSectionLine& CSectionLine::operator=(const CSectionLine& other)
{
    if (&other == this)
        return *this;
    CSecBaseGroup::operator=(other);
    // Copied here and not in CopyLineFields, because the loaders use that function and must leave
    // FirstBuild alone.
    FirstBuild = other.FirstBuild;
    CopyLineFields(*this, other);
    return *this;
}

// ---- archive ----------------------------------------------------------------

void CSectionLine::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    const SectionLineParam& p = Param;
    if (ar.IsStoring()) {
        // The order from here on is the record format. A new part needs a new version and a
        // matching read behind a version test below, or stored records no longer load.
        ar << QString::fromLatin1(kLineArchiveTag);
        ar << DatabasePath;
        WriteSectionRect(ar, LayoutRect);
        WriteSectionFrame(ar, Frame);
        WriteSectionFlags(ar, CurveFlags);
        WriteSectionInts(ar, CurveColors);
        WriteSectionTexts(ar, CurveNames);
        WriteSectionInts(ar, ArrayChannels);
        ar << p.MapName;
        ar << p.Line << p.XChannel;
        ar << p.XUnit;
        ar << p.XLog;
        ar << p.XLogBase;
        ar << p.Radio << p.Single << p.ColorSingle;
        ar << p.Array << p.ArrayColorTbl << p.YUnit;
        ar << p.YLog;
        ar << p.YLogBase;
        ar << p.SecLineType;
        ar << p.SecLineWidth;
        ar << p.Smooth;
        ar << p.ShowPoint;
        ar << p.PointSize;
        ar << p.ColorPoint;
        ar << p.ReferGrid << p.GridColor;
        ar << p.GridWidth;
        ar << p.XReferGridSize << p.YReferGridSize;
        ar << p.Invert;
        ar << p.Legend;
        // Fills the reserved pair, which the reader takes and drops.
        ar << std::int32_t(0) << std::int32_t(0);
        ar << p.YChannel;
        ar << p.YConstant;
        ar << p.XAxisSet;
        ar << ShowPointPosition;
        PointParam.WriteStored(ar);
        WriteSectionLineGeometry(ar, Geometry);
        return;
    }

    // The tag's three parts become one number, so 1.4.0 is compared as 10400 and 1.2.3 as 10203.
    const int version = ar.ReadVersionTag(QLatin1String(kLineArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    if (version < kVersionTable) {
        LoadOldVersion(ar, version);
        return;
    }
    // Read into a copy: a damaged record leaves the layer as it was, and the
    // fields an older record lacks keep the values the layer has.
    CSectionLine in;
    CopyLineFields(in, *this);
    in.Frame = Frame;
    SectionLineParam& q = in.Param;
    std::int32_t dropped = 0;

    ar >> in.DatabasePath;
    ReadSectionRect(ar, in.LayoutRect);
    ReadSectionFrame(ar, in.Frame);
    ReadSectionFlags(ar, in.CurveFlags, CSectionLine::kMaxListCount);
    ReadSectionInts(ar, in.CurveColors, kMaxListCount);
    ReadSectionTexts(ar, in.CurveNames, CSectionLine::kMaxListCount);
    ReadSectionInts(ar, in.ArrayChannels, kMaxListCount);
    ar >> q.MapName;
    ar >> q.Line >> q.XChannel;
    ar >> q.XUnit;
    ar >> q.XLog;
    ar >> q.XLogBase;
    ar >> q.Radio >> q.Single >> q.ColorSingle;
    ar >> q.Array >> q.ArrayColorTbl >> q.YUnit;
    ar >> q.YLog;
    ar >> q.YLogBase;
    ar >> q.SecLineType;
    ar >> q.SecLineWidth;
    // A version test must stand where its field lies in the record, or the reads after it shift. A
    // 10202 record, for example, goes from SecLineWidth straight to ShowPoint.
    if (version >= kVersionSmooth)
        ar >> q.Smooth;
    ar >> q.ShowPoint;
    ar >> q.PointSize;
    ar >> q.ColorPoint;
    // Before 10202 a retired int lies here and must still be consumed; those records in turn have
    // no mesh width after GridColor.
    if (version < kVersionGridWidth)
        ar >> dropped;
    ar >> q.ReferGrid >> q.GridColor;
    if (version >= kVersionGridWidth)
        ar >> q.GridWidth;
    ar >> q.XReferGridSize >> q.YReferGridSize;
    if (version >= kVersionInvert)
        ar >> q.Invert;
    ar >> q.Legend;
    if (version >= kVersionReserved)
        ar >> dropped >> dropped;
    if (version >= kVersionYChannel)
        ar >> q.YChannel >> q.YConstant;
    if (version >= kVersionOrigin)
        ar >> q.XAxisSet;
    if (version >= kVersionPoints) {
        ar >> in.ShowPointPosition;
        in.PointParam.ReadStored(ar);
    }
    if (version >= kVersionStations)
        ReadSectionLineGeometry(ar, in.Geometry);

    // Assigning the whole object would also replace the base part just loaded and FirstBuild, so
    // the fields and the frame are copied separately.
    CopyLineFields(*this, in);
    Frame = in.Frame;
}

void CSectionLine::LoadOldVersion(CArchive& ar, int version)
{
    CSectionLine in;
    CopyLineFields(in, *this);
    in.Frame = Frame;
    SectionLineParam& q = in.Param;
    // Defaults for this layout. Some, such as Line and SecLineWidth, are overwritten by the reads
    // below; others, such as GridColor and YChannel, stay. Fields neither set nor read here, such
    // as XAxisSet, keep the layer's value.
    q.MapName.clear();
    q.XUnit.clear();
    q.YUnit.clear();
    q.Line = -1;
    q.SecLineType = 0;
    q.SecLineWidth = 0.01;
    q.Smooth = 0;
    q.ShowPoint = 0;
    q.PointSize = 1.0;
    q.ColorPoint = 0xFF;
    q.ReferGrid = 0;
    q.GridColor = 0xFFFF14;
    q.GridWidth = 0.1;
    q.XReferGridSize = 6.25;
    q.YReferGridSize = 6.25;
    q.Invert = 0;
    q.Legend = 1;
    q.YChannel = -1;
    q.YConstant = 0.0;

    ar >> in.DatabasePath;
    ReadSectionRect(ar, in.LayoutRect);
    ar >> q.Line >> q.XChannel >> q.Radio >> q.Single >> q.ColorSingle;
    ar >> q.Array;
    // The order differs from the current layout: the channel list stands between Array and
    // ArrayColorTbl, and further down both log flags come before both bases.
    ReadSectionInts(ar, in.ArrayChannels, kMaxListCount);
    ar >> q.ArrayColorTbl;
    ar >> q.SecLineWidth;
    ar >> q.Legend >> q.XLog >> q.YLog;
    ar >> q.XLogBase >> q.YLogBase;
    ReadSectionFrame(ar, in.Frame, false);
    // The two tests follow the record, not the version numbers: a 10100 record has colours and
    // names but no mapping, a 10101 record has the mapping and flags first.
    if (version >= kVersionOldMapping) {
        ar >> in.Frame.HorzEnd >> in.Frame.HorzStart >> in.Frame.HorzFactor;
        ReadSectionFlags(ar, in.CurveFlags, CSectionLine::kMaxListCount);
    }
    if (version >= kVersionOldColors) {
        ReadSectionInts(ar, in.CurveColors, kMaxListCount);
        ReadSectionTexts(ar, in.CurveNames, CSectionLine::kMaxListCount);
    }

    CopyLineFields(*this, in);
    Frame = in.Frame;
}

// ---- frame operations ---------------------------------------------------------

void CSectionLine::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    // The namespace is needed because the member of the same name hides the free function.
    zr::section::ScaleFrame(Frame, sx, sy, cx, cy, nx, ny);
    ScaleFrameRect(LayoutRect, sx, sy, cx, cy, nx, ny);
    Param.SecLineWidth *= sy;
    Param.PointSize *= sy;
    Param.GridWidth *= sy;
}

void CSectionLine::OffsetFrame(double dx, double dy)
{
    zr::section::OffsetFrame(Frame, dx, dy);
    OffsetFrameRect(LayoutRect, dx, dy);
}

// CurveFlags is matched to the curve features by position, so adding, removing or reordering
// curves means updating the flags too.
void CSectionLine::RemapFeaturesX(const HorizontalRemap& remap)
{
    // The sample markers sit on the curves, so they move with them; the
    // title stays over the plot.
    RemapFlaggedCurvesX(*this, CurveFlags, remap, true);
}

void CSectionLine::WorldToPage(double x, double y, double v, double& px, double& py) const
{
    // The mapping uses the stored frame and geometry, so a loaded layer needs no database for it.
    zr::section::WorldToPage(Frame, Geometry, x, y, v, px, py);
}

void CSectionLine::PageToWorld(double px, double py, double& x, double& y, double& v) const
{
    zr::section::PageToWorld(Frame, Geometry, px, py, x, y, v);
}

} // namespace zr::section
