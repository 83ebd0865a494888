#include "map/model/import/MapGisText.h"

#include "map/model/CBaseGroup.h"
#include "map/model/ZrBase.h"

namespace zr::mapimport {

QStringList SplitCommaFields(const QString& line) { return {line}; }

model::D2DBox GetWmapFileExtent(const QString& path)
{
    (void)path;
    return {};
}

std::unique_ptr<model::CBaseGroup> ReadWmapTextFile(const model::ZrBase& map, const QString& path)
{
    (void)map;
    (void)path;
    return nullptr;
}

} // namespace zr::mapimport
