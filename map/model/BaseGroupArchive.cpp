#include "CBaseGroup.h"

namespace zr::model {

void CBaseGroup::Serialize(CArchive& ar, ProgressSink* progress)
{
    (void)ar;
    (void)progress;
}

} // namespace zr::model
