#include "section/layers/SectionDecayBuild.h"

#include "section/layers/CSectionDecayCurve.h"

namespace zr::section {

SectionDecayRequest SectionDecayRequest::FromLayer(const CSectionDecayCurve&) { return {}; }

SectionDecayStatus CollectSectionDecay(ZrDataBase*, const SectionDecayRequest&, SectionDecayData& data,
                                       const SectionDecayProgress&)
{
    data = SectionDecayData();
    return SectionDecayStatus::NoDatabase;
}

QString SectionDecayStatusText(SectionDecayStatus, const QString&) { return QString(); }

} // namespace zr::section
