// The one place where the group classes of this build register with the
// type table. A new group class adds its line here.
#include "MapGroupType.h"
#include "ZrGrid.h"

#include "CBaseGroup.h"
#include "ZrGrid.h"

namespace zr::model {

void RegisterBuiltinMapGroupTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterMapGroupType(
        kGroupTypeBase, QStringLiteral("CBaseGroup"), [] { return std::make_unique<CBaseGroup>(); },
        [](CBaseGroup& target, const CBaseGroup& source) { target.Copy(&source); });
    RegisterMapGroupClass<ZrGrid>(kGroupTypeGrid, QStringLiteral("ZrGrid"), ConvertGridOutlineToPage);
}

} // namespace zr::model
