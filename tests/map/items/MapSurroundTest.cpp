/*
 * Checks the two nested rings a page puts round its map area, and the records and clones of the
 * frame and of the border table. The placing test gives a page a template and a rectangle, hands
 * it an empty frame item and measures the rings that come back. The second test builds a frame
 * without a page and sends it through store, load and clone, comparing bytes to show what the
 * record keeps and what it drops.
 */
#include "map/items/CMapSurround.h"
#include "map/items/MapItemTypes.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"

#include "platform/archive/CArchive.h"
#include "ItemRecordTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <memory>

using namespace zr::items;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::model::ZrBasemap;

using namespace zr::items::test;

namespace {

D2DBox RingBox(const zr::model::D2CurveFeature& c)
{
    // The box has to start empty rather than at the origin: with the 0.6 frame the expected xmin
    // is 2.9, which a box already holding 0 could not report.
    D2DBox box;
    for (int i = 0; i < c.GetVertexCount(); ++i)
        box.AddPoint(c.GetVertex(0, i)->x, c.GetVertex(0, i)->y);
    return box;
}

class MapSurround : public ItemTest {};

} // namespace

TEST_F(MapSurround, ThePagePlacesTheFrameAroundTheMapArea)
{
    // Zero is the edge case: there must still be two curves, with the outer one falling on the
    // inner margins.
    for (double frame : {0.6, 0.0}) {
        ZrBasemap page;
        zr::model::ZrTemplate t;
        t.DataExtend = 0.5;
        t.in_Left = 1.0;
        t.in_Right = 1.5;
        t.in_Top = 2.0;
        t.in_Bottom = 2.5;
        t.frameSize = frame;
        page.SetTemplate(t);
        page.SetPageRect(D2DBox(5, 25, 6, 20));
        auto* item = dynamic_cast<CMapSurround*>(page.PlaceFrame(std::make_unique<CMapSurround>()));
        ASSERT_NE(item, nullptr);
        // The width was set only in the template, so this shows that placing the item copies
        // frameSize into it.
        EXPECT_DOUBLE_EQ(item->GetFrameWidth(), frame);
        ASSERT_EQ(item->GetCurveCount(), 2);
        const D2DBox outer = RingBox(*item->GetCurve(0));
        const D2DBox inner = RingBox(*item->GetCurve(1));
        // With the 0.6 frame this is x from 2.9 to 27.6 and y from 2.9 to 23.6. The in_Top margin
        // comes off ymin and in_Bottom goes onto ymax; four different margins make a swapped side
        // show up.
        const D2DBox wantOuter(5 - 0.5 - 1.0 - frame, 25 + 0.5 + 1.5 + frame, 6 - 0.5 - 2.0 - frame,
                               20 + 0.5 + 2.5 + frame);
        EXPECT_DOUBLE_EQ(outer.xmin, wantOuter.xmin);
        EXPECT_DOUBLE_EQ(outer.xmax, wantOuter.xmax);
        EXPECT_DOUBLE_EQ(outer.ymin, wantOuter.ymin);
        EXPECT_DOUBLE_EQ(outer.ymax, wantOuter.ymax);
        // The inner line runs along the inner margins.
        EXPECT_DOUBLE_EQ(inner.xmin, 5 - 0.5 - 1.0);
        EXPECT_DOUBLE_EQ(inner.ymax, 20 + 0.5 + 2.5);
        EXPECT_DOUBLE_EQ(item->GetCurve(0)->lineWidth, 0.5);
        EXPECT_DOUBLE_EQ(item->GetCurve(1)->lineWidth, 0.1);
        // Closed, starting and ending at (xmin, ymin), going up first.
        const auto* ring = item->GetCurve(0)->GetPart(0);
        ASSERT_EQ(ring->GetCount(), 5);
        EXPECT_DOUBLE_EQ(ring->GetPoint(1)->y, wantOuter.ymax);
        EXPECT_DOUBLE_EQ(ring->GetPoint(4)->x, ring->GetPoint(0)->x);
        EXPECT_EQ(item->GetViewName(), zr::model::kViewBaseMap);
    }
}

TEST_F(MapSurround, FrameAndBorderTableRoundTripAndClone)
{
    CMapSurround frame;
    frame.pageExtent = D2DBox(1, 11, 2, 12);
    frame.SetFrameWidth(0.5);
    frame.BuildFrame();
    const QByteArray bytes = StoreGroup(frame);
    CMapSurround back;
    LoadGroup(back, bytes);
    EXPECT_EQ(back.GetCurveCount(), 2);
    // The width is lost but both curves are back, so the rings come from the record and are not
    // rebuilt from the width.
    EXPECT_DOUBLE_EQ(back.GetFrameWidth(), 0.0); // not stored
    EXPECT_EQ(StoreGroup(back), bytes);
    auto clone = zr::model::CloneGroup(&frame);
    auto* copy = dynamic_cast<CMapSurround*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // A clone carries the width that the record lacks, so cloning cannot be replaced by a store
    // and a load.
    EXPECT_DOUBLE_EQ(copy->GetFrameWidth(), 0.5);
    EXPECT_EQ(copy->type, 19);
    EXPECT_EQ(copy->GetCoordKind(), zr::model::kCoordPageUnits);

    auto table = zr::model::CreateGroupForType(zr::model::kGroupTypeMapBorderTable);
    ASSERT_NE(dynamic_cast<CMapBorderTable*>(table.get()), nullptr);
    EXPECT_EQ(table->type, 20);
    EXPECT_EQ(table->GetViewName(), zr::model::kViewData);
    EXPECT_EQ(table->GetCoordKind(), zr::model::kCoordData);
    EXPECT_FALSE(table->movable);
    auto line = std::make_unique<zr::model::D2CurveFeature>();
    line->AddPart(std::make_unique<zr::model::D2Polyline>());
    line->GetPart(0)->AddPoint(0, 0);
    line->GetPart(0)->AddPoint(3, 4);
    table->AddCurve(std::move(line));
    // Moves the table off its default view, so that the clone's view name below can only have come
    // from the copy.
    table->SetViewName(zr::model::kViewBaseMap);
    const QByteArray tableBytes = StoreGroup(*table);
    CMapBorderTable tableBack;
    LoadGroup(tableBack, tableBytes);
    EXPECT_EQ(StoreGroup(tableBack), tableBytes);
    auto tableClone = zr::model::CloneGroup(table.get());
    ASSERT_NE(dynamic_cast<CMapBorderTable*>(tableClone.get()), nullptr);
    EXPECT_EQ(tableClone->GetCurveCount(), 1);
    EXPECT_EQ(tableClone->GetViewName(), zr::model::kViewBaseMap);
}
