// Placeholder until the type registry's factory is in this branch.
#include "CBaseGroup.h"
#include "MapGroupType.h"
namespace zr::model {
std::unique_ptr<CBaseGroup> CreateGroupForType(int code, QString* message)
{
    const MapGroupTypeInfo* info = FindMapGroupTypeInfo(code);
    if (info && code != 0) {
        if (message)
            *message = QStringLiteral("Unknown layer type %1 (%2).").arg(code).arg(info->className);
        return nullptr;
    }
    return std::make_unique<CBaseGroup>();
}
}
