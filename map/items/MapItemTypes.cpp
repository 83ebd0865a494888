/*
 * Fills the model's type table with the item classes, tying each numeric group code to a C++
 * class, its name as text and, for some, a function that converts a clone to page coordinates.
 * Every entry goes through one helper that looks the code up first and runs the entry's lambda
 * only when the code is free. The entries do not depend on one another, and the table itself
 * belongs to the model.
 */
#include "map/items/MapItemTypes.h"

#include "map/items/CColorAndProportional.h"
#include "map/items/CContour.h"
#include "map/items/CEMWire.h"
#include "map/items/CLegend.h"
#include "map/items/CLinePathPlot.h"
#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CMapSurround.h"
#include "map/items/CMapTitle.h"
#include "map/items/CNorthArrow.h"
#include "map/items/CPosting.h"
#include "map/items/CProfilePlot.h"
#include "map/items/CRefGridLine.h"
#include "map/items/CSoundingProfilePlot.h"
#include "map/items/CTextBalloon.h"
#include "map/items/CTextBlock.h"
#include "map/model/MapGroupType.h"

#include <QString>

namespace zr::items {

void RegisterMapItemGroupTypes()
{
    using namespace zr::model;
    // One line a class; a code registered already (a second call) is skipped.
    const auto add = [](int code, auto registerClass) {
        // The test is by code alone, so a code already taken keeps its earlier registration,
        // whatever class that names. Wrapping the registration in a lambda holds it back until the
        // test has passed.
        if (!IsMapGroupTypeRegistered(code))
            registerClass();
    };
    // The code is written twice in each entry, once for the test and once for the registration.
    // The two must match, or the test would guard a different code from the one registered.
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
    add(kGroupTypeLegend, [] { RegisterMapGroupClass<CLegend>(kGroupTypeLegend, QStringLiteral("CLegend")); });
    add(kGroupTypeTextBlock, [] {
        RegisterMapGroupClass<CTextBlock>(kGroupTypeTextBlock, QStringLiteral("CTextBlock"));
    });
    add(kGroupTypeTextBalloon, [] {
        RegisterMapGroupClass<CTextBalloon>(kGroupTypeTextBalloon, QStringLiteral("CTextBalloon"),
                                            [](CBaseGroup& clone, const MapDrawContext& ctx) {
                                                // The callback receives the clone as a plain
                                                // CBaseGroup. The cast is unchecked and relies on
                                                // this callback being registered together with
                                                // CTextBalloon, so that it is handed clones of that
                                                // class.
                                                static_cast<CTextBalloon&>(clone).ConvertToPage(ctx);
                                            });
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
    add(kGroupTypeLinePathPlot, [] {
        RegisterMapGroupClass<CLinePathPlot>(kGroupTypeLinePathPlot, QStringLiteral("CLinePathPlot"));
    });
    add(kGroupTypePosting, [] { RegisterMapGroupClass<CPosting>(kGroupTypePosting, QStringLiteral("CPosting")); });
    add(kGroupTypeEMWire, [] { RegisterMapGroupClass<CEMWire>(kGroupTypeEMWire, QStringLiteral("CEMWire")); });
    add(kGroupTypeColorAndProportional, [] {
        RegisterMapGroupClass<CColorAndProportional>(kGroupTypeColorAndProportional,
                                                     QStringLiteral("CColorAndProportional"));
    });
    add(kGroupTypeProfilePlot, [] {
        RegisterMapGroupClass<CProfilePlot>(kGroupTypeProfilePlot, QStringLiteral("CProfilePlot"));
    });
    add(kGroupTypeProfileLegend, [] {
        RegisterMapGroupClass<CProfileLegend>(kGroupTypeProfileLegend, QStringLiteral("CProfileLegend"));
    });
    // A further class needs its header included above and an entry of this form; its place in the
    // list does not matter.
    add(kGroupTypeSoundingProfilePlot, [] {
        RegisterMapGroupClass<CSoundingProfilePlot>(kGroupTypeSoundingProfilePlot,
                                                    QStringLiteral("CSoundingProfilePlot"));
    });
}

} // namespace zr::items
