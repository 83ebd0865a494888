#include "section/layers/CSectionPoint.h"

#include <QString>

#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionPointBuild.h"

namespace zr::section {

CSectionPoint::CSectionPoint()
{
    type = zr::model::kGroupTypeSectionPoint;
    editable = true;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(QStringLiteral("Base Map"));
}

CSectionPoint::~CSectionPoint() = default;

CSectionPoint& CSectionPoint::operator=(const CSectionPoint& other)
{
    if (&other == this)
        return *this;
    CSecBaseGroup::operator=(other);
    m_bNewLayout = other.m_bNewLayout;
    m_strDBPath = other.m_strDBPath;
    m_rcFrame = other.m_rcFrame;
    m_arrXChannel = other.m_arrXChannel;
    m_arrYChannel = other.m_arrYChannel;
    m_Param = other.m_Param;
    Flags = other.Flags;
    return *this;
}

void CSectionPoint::Serialize(CArchive& ar) { CBaseGroup::Serialize(ar); }

void CSectionPoint::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    CSecBaseGroup::ScaleFrame(sx, sy, cx, cy, nx, ny);
}

void CSectionPoint::OffsetFrame(double dx, double dy) { CSecBaseGroup::OffsetFrame(dx, dy); }

bool CSectionPoint::CreateFromDatabase(ZrDataBase&) { return false; }

bool CSectionPoint::PlaceSectionPoint(const SectionPointData&) { return false; }

void CSectionPoint::RemapFeaturesX(const HorizontalRemap& remap) { CSecBaseGroup::RemapFeaturesX(remap); }

} // namespace zr::section
