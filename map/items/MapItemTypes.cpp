#include "map/items/MapItemTypes.h"

#include "map/items/CContour.h"
#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CMapTitle.h"
#include "map/items/CNorthArrow.h"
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
    add(kGroupTypeMapTitle, [] { RegisterMapGroupClass<CMapTitle>(kGroupTypeMapTitle, QStringLiteral("CMapTitle")); });
    add(kGroupTypeMapLabel, [] { RegisterMapGroupClass<CMapLabel>(kGroupTypeMapLabel, QStringLiteral("CMapLabel")); });
    add(kGroupTypeNorthArrow,
        [] { RegisterMapGroupClass<CNorthArrow>(kGroupTypeNorthArrow, QStringLiteral("CNorthArrow")); });
    add(kGroupTypeMapScaleBar,
        [] { RegisterMapGroupClass<CMapScaleBar>(kGroupTypeMapScaleBar, QStringLiteral("CMapScaleBar")); });
}

} // namespace zr::items
