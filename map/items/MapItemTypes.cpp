#include "map/items/MapItemTypes.h"

#include "map/items/CContour.h"
#include "map/items/CMapSurround.h"
#include "map/items/CRefGridLine.h"
#include "map/model/MapGroupType.h"

#include <QString>

namespace zr::items {

void RegisterMapItemGroupTypes()
{
    using namespace zr::model;
    // One line a class; a code registered already (a second call) is skipped.
    const auto add = [](int code, auto registerClass) {
        if (!IsMapGroupTypeRegistered(code))
            registerClass();
    };
    add(kGroupTypeContour, [] {
        RegisterMapGroupClass<CContour>(kGroupTypeContour, QStringLiteral("CContour"),
                                        ConvertContourOutlineToPage);
    });
    add(kGroupTypeRefGridLine, [] {
        RegisterMapGroupClass<CRefGridLine>(kGroupTypeRefGridLine, QStringLiteral("CRefGridLine"));
    });
    add(kGroupTypeMapSurround, [] {
        RegisterMapGroupClass<CMapSurround>(kGroupTypeMapSurround, QStringLiteral("CMapSurround"));
    });
    add(kGroupTypeMapBorderTable, [] {
        RegisterMapGroupClass<CMapBorderTable>(kGroupTypeMapBorderTable, QStringLiteral("CMapBorderTable"));
    });
}

} // namespace zr::items
