/*
 * Archives and copies the settings of a decay curve chart layer, and keeps its sizes in step when
 * its frame is scaled or moved. Serialize writes one fixed field order and, on reading, uses the
 * record's version to decide which fields are present. Values go into a scratch object seeded from
 * the layer and are copied back after the last read. CopyDecayFields does both copies and also
 * serves assignment, so a new setting has to be added there as well as to both halves of
 * Serialize.
 */
#include "section/layers/CSectionDecayCurve.h"

#include <QLatin1String>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionDecayBuild.h"
#include "section/layers/SectionLayerSupport.h"

namespace zr::section {

namespace {

// The name is what loading looks for, and the tag is the same name with the version that storing
// writes. The two have to agree, or the layer could not read its own records.
const char* const kDecayArchiveName = "SectionDecayCurve";
const char* const kDecayArchiveTag = "SectionDecayCurve_1.1.4";

// Every field of the layer's own but the features and the frame.
void CopyDecayFields(CSectionDecayCurve& to, const CSectionDecayCurve& from)
{
    // FirstBuild is copied here but is not part of the archive, so a load leaves it at the layer's
    // present value.
    to.FirstBuild = from.FirstBuild;
    to.LayoutRect = from.LayoutRect;
    to.DatabasePath = from.DatabasePath;
    to.Line = from.Line;
    to.LabelChannel = from.LabelChannel;
    to.Points = from.Points;
    to.TimeChannels = from.TimeChannels;
    to.TimeArrayName = from.TimeArrayName;
    to.TimeUnit = from.TimeUnit;
    to.DecayChannels = from.DecayChannels;
    to.DecayArrayName = from.DecayArrayName;
    to.DecayUnit = from.DecayUnit;
    to.LineType = from.LineType;
    to.LineWidth = from.LineWidth;
    to.TemplatePath = from.TemplatePath;
    to.Smoothing = from.Smoothing;
    to.SymbolDrawing = from.SymbolDrawing;
    to.SymbolCode = from.SymbolCode;
    to.SymbolColor = from.SymbolColor;
    to.SymbolSize = from.SymbolSize;
    to.XLog = from.XLog;
    to.XLogBase = from.XLogBase;
    to.YLog = from.YLog;
    to.YLogBase = from.YLogBase;
    to.YInverted = from.YInverted;
    to.MapName = from.MapName;
    to.MeshMode = from.MeshMode;
    to.MeshColor = from.MeshColor;
    to.MeshLineWidth = from.MeshLineWidth;
    to.XMeshLength = from.XMeshLength;
    to.YMeshLength = from.YMeshLength;
    to.Colors = from.Colors;
    to.Labels = from.Labels;
    to.Flags = from.Flags;
}

} // namespace

CSectionDecayCurve::CSectionDecayCurve() : CSecChartGroup(zr::model::kGroupTypeSectionDecayCurve) {}

CSectionDecayCurve::~CSectionDecayCurve() = default;

CSectionDecayCurve& CSectionDecayCurve::operator=(const CSectionDecayCurve& other)
{
    if (&other == this)
        return *this;
    CSecChartGroup::operator=(other);
    CopyDecayFields(*this, other);
    return *this;
}

// ---- archive ----------------------------------------------------------------

void CSectionDecayCurve::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QString::fromLatin1(kDecayArchiveTag);
        WriteSectionRect(ar, LayoutRect);
        ar << DatabasePath << TimeArrayName << DecayArrayName;
        ar << Line << LabelChannel;
        ar << TimeUnit << DecayUnit;
        ar << LineType << LineWidth;
        ar << TemplatePath;
        ar << Smoothing << SymbolDrawing << SymbolCode << SymbolColor;
        ar << SymbolSize;
        ar << XLog << XLogBase << YLog << YLogBase;
        ar << MapName;
        ar << MeshMode << MeshColor;
        ar << MeshLineWidth;
        ar << XMeshLength << YMeshLength;
        // Two zeros fill places in the record that hold no setting. The reader skips them under
        // kVersionFlags, so removing them would shift every field after them.
        ar << std::int32_t(0) << std::int32_t(0);
        ar << YInverted;
        WriteSectionFrame(ar, Frame);
        WriteSectionInts(ar, Points);
        WriteSectionInts(ar, TimeChannels);
        WriteSectionInts(ar, DecayChannels);
        WriteSectionInts(ar, Colors);
        WriteSectionTexts(ar, Labels);
        WriteSectionFlags(ar, Flags);
        return;
    }

    const int version =
        ar.ReadVersionTag(QLatin1String(kDecayArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    // Read into a copy: a damaged record leaves the layer as it was, and the
    // fields an older record lacks keep the values the layer has.
    CSectionDecayCurve in;
    CopyDecayFields(in, *this);
    // CopyDecayFields leaves the frame out, so it is carried into the scratch object here and back
    // at the end.
    in.Frame = Frame;

    std::int32_t dropped = 0;
    ReadSectionRect(ar, in.LayoutRect);
    if (version >= kVersionPaths)
        ar >> in.DatabasePath >> in.TimeArrayName >> in.DecayArrayName;
    ar >> in.Line >> in.LabelChannel;
    ar >> in.TimeUnit >> in.DecayUnit;
    ar >> in.LineType >> in.LineWidth;
    ar >> in.TemplatePath;
    ar >> in.Smoothing >> in.SymbolDrawing >> in.SymbolCode >> in.SymbolColor;
    ar >> in.SymbolSize;
    ar >> in.XLog >> in.XLogBase >> in.YLog >> in.YLogBase;
    if (version >= kVersionTitle)
        ar >> in.MapName;
    // Records in this version range have one extra integer ahead of the mesh mode. It is read only
    // to move past it; otherwise MeshMode would take its value and each later field would be off
    // by one integer.
    if (version >= kVersionTitle && version < kVersionMeshWidth)
        ar >> dropped;
    if (version >= kVersionTitle)
        ar >> in.MeshMode >> in.MeshColor;
    // Older records have no width at this place, so MeshLineWidth keeps the value seeded from the
    // layer.
    if (version >= kVersionMeshWidth)
        ar >> in.MeshLineWidth;
    if (version >= kVersionTitle)
        ar >> in.XMeshLength >> in.YMeshLength;
    if (version >= kVersionFlags)
        ar >> dropped >> dropped;
    if (version >= kVersionInverted)
        ar >> in.YInverted;
    // The frame and the lists that follow are in records of every accepted version, apart from the
    // flags, which are tested separately. Each list is read with kMaxListCount as its limit.
    ReadSectionFrame(ar, in.Frame);
    ReadSectionInts(ar, in.Points, kMaxListCount);
    ReadSectionInts(ar, in.TimeChannels, kMaxListCount);
    ReadSectionInts(ar, in.DecayChannels, kMaxListCount);
    ReadSectionInts(ar, in.Colors, kMaxListCount);
    ReadSectionTexts(ar, in.Labels, kMaxListCount);
    if (version >= kVersionFlags)
        ReadSectionFlags(ar, in.Flags, kMaxListCount);

    CopyDecayFields(*this, in);
    Frame = in.Frame;
}

// ---- frame operations ---------------------------------------------------------

void CSectionDecayCurve::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    // The qualified name is required: inside the class, plain ScaleFrame finds this member and
    // hides the free function that takes a frame.
    zr::section::ScaleFrame(Frame, sx, sy, cx, cy, nx, ny);
    ScaleFrameRect(LayoutRect, sx, sy, cx, cy, nx, ny);
    // Line, symbol and mesh widths follow the vertical factor alone: with sx = 3 and sy = 2, a
    // symbol size of 4 becomes 8. The mesh lengths are not touched.
    LineWidth *= sy;
    SymbolSize *= sy;
    MeshLineWidth *= sy;
}

void CSectionDecayCurve::OffsetFrame(double dx, double dy)
{
    // A move shifts the frame and the layout rectangle by the same amount, which keeps them
    // aligned; widths and symbol size do not depend on position.
    zr::section::OffsetFrame(Frame, dx, dy);
    OffsetFrameRect(LayoutRect, dx, dy);
}

} // namespace zr::section
