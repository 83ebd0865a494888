#include "section/layers/CSectionPointContrast.h"

#include <QString>

#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionPointBuild.h"

namespace zr::section {

CSectionPointContrast::CSectionPointContrast()
{
    type = zr::model::kGroupTypeSectionPointContrast;
    editable = true;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(QStringLiteral("Base Map"));
}

CSectionPointContrast::~CSectionPointContrast() = default;

CSectionPointContrast& CSectionPointContrast::operator=(const CSectionPointContrast& other)
{
    if (&other == this)
        return *this;
    CSecBaseGroup::operator=(other);
    return *this;
}

void CSectionPointContrast::Serialize(CArchive& ar) { CBaseGroup::Serialize(ar); }

void CSectionPointContrast::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    CSecBaseGroup::ScaleFrame(sx, sy, cx, cy, nx, ny);
}

void CSectionPointContrast::OffsetFrame(double dx, double dy) { CSecBaseGroup::OffsetFrame(dx, dy); }

bool CSectionPointContrast::CreateFromDatabase(ZrDataBase&) { return false; }

bool CSectionPointContrast::PlaceSectionPointContrast(const SectionPointData&) { return false; }

void CSectionPointContrast::RemapFeaturesX(const HorizontalRemap& remap) { CSecBaseGroup::RemapFeaturesX(remap); }

} // namespace zr::section
