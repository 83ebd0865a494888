#include "section/layers/CSectionDecayCurve.h"

#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionDecayBuild.h"

namespace zr::section {

CSectionDecayCurve::CSectionDecayCurve()
{
    type = zr::model::kGroupTypeSectionDecayCurve;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(QStringLiteral("Base Map"));
}

CSectionDecayCurve::~CSectionDecayCurve() = default;

CSectionDecayCurve& CSectionDecayCurve::operator=(const CSectionDecayCurve& other)
{
    if (&other != this)
        CSecBaseGroup::operator=(other);
    return *this;
}

void CSectionDecayCurve::Serialize(CArchive& ar) { CBaseGroup::Serialize(ar); }

void CSectionDecayCurve::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    CSecBaseGroup::ScaleFrame(sx, sy, cx, cy, nx, ny);
}

void CSectionDecayCurve::OffsetFrame(double dx, double dy) { CSecBaseGroup::OffsetFrame(dx, dy); }

bool CSectionDecayCurve::CreateFromDatabase(ZrDataBase*) { return false; }

bool CSectionDecayCurve::PlaceSectionDecay(const SectionDecayData&) { return true; }

void CSectionDecayCurve::RemapFeaturesX(const HorizontalRemap& remap)
{
    RemapFlaggedCurvesX(*this, Flags, remap, true);
}

} // namespace zr::section
