#include "section/layers/CSectionLine.h"

#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionLineBuild.h"

namespace zr::section {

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
    FirstBuild = other.FirstBuild;
    DatabasePath = other.DatabasePath;
    LayoutRect = other.LayoutRect;
    ArrayChannels = other.ArrayChannels;
    Param = other.Param;
    ShowPointPosition = other.ShowPointPosition;
    PointParam = other.PointParam;
    CurveFlags = other.CurveFlags;
    CurveColors = other.CurveColors;
    CurveNames = other.CurveNames;
    Geometry = other.Geometry;
    return *this;
}

void CSectionLine::Serialize(CArchive& ar) { CBaseGroup::Serialize(ar); }

void CSectionLine::LoadOldVersion(CArchive& ar, int version)
{
    (void)ar;
    (void)version;
}

void CSectionLine::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    zr::section::ScaleFrame(Frame, sx, sy, cx, cy, nx, ny);
    ScaleFrameRect(LayoutRect, sx, sy, cx, cy, nx, ny);
}

void CSectionLine::OffsetFrame(double dx, double dy)
{
    zr::section::OffsetFrame(Frame, dx, dy);
    OffsetFrameRect(LayoutRect, dx, dy);
}

void CSectionLine::SetHorizontalRange(double end, double start) { CSecBaseGroup::SetHorizontalRange(end, start); }

void CSectionLine::WorldToPage(double x, double y, double v, double& px, double& py) const
{
    zr::section::WorldToPage(Frame, Geometry, x, y, v, px, py);
}

void CSectionLine::PageToWorld(double px, double py, double& x, double& y, double& v) const
{
    zr::section::PageToWorld(Frame, Geometry, px, py, x, y, v);
}

bool CSectionLine::CreateFromDatabase(ZrDataBase* db)
{
    (void)db;
    return false;
}

bool CSectionLine::PlaceSectionLine(const SectionLineData& data, ZrDataBase* database)
{
    (void)database;
    return data.HasLine;
}

} // namespace zr::section
