/*
 * Gives the section charts their common group settings, assignment and failure handling, with
 * Flags deciding which curves follow a new horizontal range.
 */
#include "section/layers/CSecChartGroup.h"

#include <QString>

#include "map/model/CBaseGroup.h"

namespace zr::section {

CSecChartGroup::CSecChartGroup(int groupType)
{
    type = groupType;
    editable = true;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(QStringLiteral("Base Map"));
}

CSecChartGroup::~CSecChartGroup() = default;

CSecChartGroup& CSecChartGroup::operator=(const CSecChartGroup& other)
{
    if (&other == this)
        return *this;
    CSecBaseGroup::operator=(other);
    Flags = other.Flags;
    return *this;
}

bool CSecChartGroup::FailBuild(const QString& message)
{
    // Features and flags are cleared together, since a flag has meaning only beside its curve.
    ClearFeatures();
    Flags.clear();
    m_buildMessage = message;
    return false;
}

void CSecChartGroup::RemapFeaturesX(const HorizontalRemap& remap) { RemapFlaggedCurvesX(*this, Flags, remap, true); }

} // namespace zr::section
