#include "section/layers/SectionLayerTypes.h"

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
}

} // namespace zr::section
