#include "map/items/MapItemTypes.h"

#include "map/items/CContour.h"
#include "map/items/CLinePathPlot.h"
#include "map/items/CPosting.h"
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
    add(kGroupTypeLinePathPlot, [] {
        RegisterMapGroupClass<CLinePathPlot>(kGroupTypeLinePathPlot, QStringLiteral("CLinePathPlot"));
    });
    add(kGroupTypePosting, [] { RegisterMapGroupClass<CPosting>(kGroupTypePosting, QStringLiteral("CPosting")); });
}

} // namespace zr::items
