#include "section/layers/SectionLayerTypes.h"

#include "section/layers/CSectionLegend.h"
#include "section/layers/CSectionLineLegend.h"

#include "map/model/MapGroupType.h"

namespace zr::section {

void RegisterSectionLayerGroupTypes()
{
    using namespace zr::model;
    // One line a class; a code registered already (a second call) is skipped.
    const auto add = [](int code, auto registerClass) {
        if (!IsMapGroupTypeRegistered(code))
            registerClass();
    };
    (void)add;
    add(kGroupTypeSectionLegend,
        [] { RegisterMapGroupClass<CSectionLegend>(kGroupTypeSectionLegend, QStringLiteral("CSectionLegend")); });
    add(kGroupTypeSectionLineLegend, [] {
        RegisterMapGroupClass<CSectionLineLegend>(kGroupTypeSectionLineLegend, QStringLiteral("CSectionLineLegend"));
    });
}

} // namespace zr::section
