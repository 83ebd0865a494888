#include "CBaseGroup.h"

namespace zr::model {

void CBaseGroup::Serialize(CArchive& ar)
{
    (void)ar;
}

} // namespace zr::model
