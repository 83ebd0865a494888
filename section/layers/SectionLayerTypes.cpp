#include "section/layers/SectionLayerTypes.h"

#include "map/model/MapGroupType.h"
#include "section/layers/CSectionGrid.h"

namespace zr::section {

void RegisterSectionLayerGroupTypes()
{
    using namespace zr::model;
    // One line a class; a code registered already (a second call) is skipped.
    const auto add = [](int code, auto registerClass) {
        if (!IsMapGroupTypeRegistered(code))
            registerClass();
    };
    add(kGroupTypeSectionGrid, [] { RegisterMapGroupClass<CSectionGrid>(kGroupTypeSectionGrid, QStringLiteral("CSectionGrid")); });
}

} // namespace zr::section
