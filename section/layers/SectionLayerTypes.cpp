/*
 * Ties section layer type codes to C++ classes in the page model's group type table. One function
 * walks a fixed list, and each entry passes a small local helper a code and a lambda that does the
 * registering. The helper asks the table about the code first and runs the lambda only when the
 * code is free, so the table itself is the only state and nothing is remembered here between
 * calls.
 */
#include "section/layers/SectionLayerTypes.h"

#include "map/model/MapGroupType.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/CSectionContour.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/CSectionLineLegend.h"
#include "section/layers/CSectionNull.h"
#include "section/layers/CSectionPoint.h"
#include "section/layers/CSectionPointContrast.h"
#include "section/layers/CSectionPointPosition.h"
#include "section/layers/CSectionPolygon.h"

#include <QString>

namespace zr::section {

// The order of the entries doesn't matter, since each is tested against its own code alone.
void RegisterSectionLayerGroupTypes()
{
    using namespace zr::model;
    // One line a class; a code registered already (a second call) is skipped.
    const auto add = [](int code, auto registerClass) {
        // Whatever holds the code already stays in force: the lambda isn't run, so a class
        // registered elsewhere under this code is not replaced.
        if (!IsMapGroupTypeRegistered(code))
            registerClass();
    };
    // The code stands twice in an entry, once for the test and once for the registration, and the
    // two must be the same constant; otherwise the test would guard a different code from the one
    // registered. The class is a template argument, which is why its header is included above.
    add(kGroupTypeSectionAxis,
        [] { RegisterMapGroupClass<CSectionAxis>(kGroupTypeSectionAxis, QStringLiteral("CSectionAxis")); });
    add(kGroupTypeSectionLegend,
        [] { RegisterMapGroupClass<CSectionLegend>(kGroupTypeSectionLegend, QStringLiteral("CSectionLegend")); });
    add(kGroupTypeSectionLineLegend, [] {
        RegisterMapGroupClass<CSectionLineLegend>(kGroupTypeSectionLineLegend, QStringLiteral("CSectionLineLegend"));
    });
    add(kGroupTypeSectionPointPosition, [] {
        RegisterMapGroupClass<CSectionPointPosition>(kGroupTypeSectionPointPosition,
                                                     QStringLiteral("CSectionPointPosition"));
    });
    add(kGroupTypeSectionGrid,
        [] { RegisterMapGroupClass<CSectionGrid>(kGroupTypeSectionGrid, QStringLiteral("CSectionGrid")); });
    add(kGroupTypeSectionContour, [] {
        RegisterMapGroupClass<CSectionContour>(kGroupTypeSectionContour, QStringLiteral("CSectionContour"));
    });
    add(kGroupTypeSectionCDI, [] { RegisterMapGroupClass<CSectionCDI>(kGroupTypeSectionCDI, QStringLiteral("CSectionCDI")); });
    add(kGroupTypeSectionNull,
        [] { RegisterMapGroupClass<CSectionNull>(kGroupTypeSectionNull, QStringLiteral("CSectionNull")); });
    add(kGroupTypeSectionLine,
        [] { RegisterMapGroupClass<CSectionLine>(kGroupTypeSectionLine, QStringLiteral("CSectionLine")); });
    add(kGroupTypeSectionDecayCurve, [] {
        RegisterMapGroupClass<CSectionDecayCurve>(kGroupTypeSectionDecayCurve, QStringLiteral("CSectionDecayCurve"));
    });
    add(kGroupTypeSectionPoint,
        [] { RegisterMapGroupClass<CSectionPoint>(kGroupTypeSectionPoint, QStringLiteral("CSectionPoint")); });
    add(kGroupTypeSectionPointContrast, [] {
        RegisterMapGroupClass<CSectionPointContrast>(kGroupTypeSectionPointContrast,
                                                     QStringLiteral("CSectionPointContrast"));
    });
    // A further layer class needs an entry of this form and its header.
    add(kGroupTypeSectionPolygon,
        [] { RegisterMapGroupClass<CSectionPolygon>(kGroupTypeSectionPolygon, QStringLiteral("CSectionPolygon")); });
}

} // namespace zr::section
