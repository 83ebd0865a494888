#include "section/layers/SectionPointBuild.h"

#include <QString>

#include "section/layers/CSectionPoint.h"
#include "section/layers/CSectionPointContrast.h"

namespace zr::section {

SectionPointRequest SectionPointRequest::FromLayer(const CSectionPoint&) { return {}; }

SectionPointRequest SectionPointRequest::FromLayer(const CSectionPointContrast&) { return {}; }

SectionPointStatus CollectSectionPoints(ZrDataBase*, const SectionPointRequest&, SectionPointData& data,
                                        const SectionPointProgress&)
{
    data = SectionPointData();
    return SectionPointStatus::NoDatabase;
}

QString SectionPointStatusText(SectionPointStatus, const QString&) { return QString(); }

QString SectionSlotLabel(const QString& text) { return text; }

} // namespace zr::section
