#include "map/model/import/MapGisText.h"

#include "map/model/CBaseGroup.h"
#include "map/model/ZrBase.h"

namespace zr::mapimport {

QStringList SplitCommaFields(const QString& line)
{
    QStringList fields;
    QStringView rest(line);
    qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0) {
        fields.append(line);
        return fields;
    }
    while (comma >= 0) {
        fields.append(rest.left(comma).toString());
        rest = rest.mid(comma + 1).trimmed();
        if (rest.isEmpty())
            return fields;
        comma = rest.indexOf(QLatin1Char(','));
    }
    fields.append(rest.toString());
    return fields;
}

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
