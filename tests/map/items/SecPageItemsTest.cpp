// Map items on section pages: the scale bar of a plan view follows the
// view's scale, and every item class goes through the page's archive.
#include "map/items/CMapScaleBar.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "ItemRecordTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QStringList>

#include <memory>

using namespace zr::items;
using namespace zr::items::test;
using zr::model::D2DBox;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

namespace sec_page_items {

class SecPageItems : public ItemTest {};

QByteArray Store(ZrSecBasemap& page)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    page.Serialize(ar);
    return bytes;
}

// A plan view "Map" (id 1, 10 cm wide) of `scale` ground metres per page
// centimetre, with a scale bar in `unit` bound to it.
CMapScaleBar* PlanViewWithBar(ZrSecBasemap& page, double scale, const QString& unit)
{
    ParentName plan;
    plan.strName = QStringLiteral("Map");
    plan.nId = 1;
    plan.nKind = zr::model::kViewKindPlan;
    plan.rcView = D2DBox(2, 12, 2, 10);
    plan.dScale = scale;
    page.AddViews({plan});
    auto made = std::make_unique<CMapScaleBar>();
    made->X = 5.0;
    made->Y = 9.0;
    made->UnitText = unit;
    auto* bar = static_cast<CMapScaleBar*>(page.AddGroup(QStringLiteral("Scale"), std::move(made), "Map", 1, false));
    bar->RefViewId = 1;
    bar->ShowViewScale(scale);
    return bar;
}

// The view's groups grow with it: a page centimetre then covers half the
// ground, and its bar is rebuilt to say so.
TEST_F(SecPageItems, APlanViewTwiceAsWideRebuildsItsBarAtHalfTheGroundLength)
{
    ZrSecBasemap page;
    CMapScaleBar* bar = PlanViewWithBar(page, 250, QStringLiteral("m"));
    ASSERT_EQ(AnnotationTexts(*bar).value(1), QStringLiteral("250.0"));

    page.SetViewRect(1, D2DBox(2, 22, 2, 10));
    EXPECT_EQ(page.GetViewById(1)->dScale, 125);
    EXPECT_EQ(bar->GroundDistance, 125);
    const QStringList labels = AnnotationTexts(*bar);
    EXPECT_EQ(labels.mid(0, 5), QStringList({"0", "125.0", "250.0", "375.0", "500.0"}));
}

// The view's scale is in metres: a bar in kilometres shows a thousandth
// of it, after a resize as when it was placed.
TEST_F(SecPageItems, APlanViewsScaleReachesABarInTheBarsUnit)
{
    ZrSecBasemap page;
    CMapScaleBar* bar = PlanViewWithBar(page, 2500, QStringLiteral("km"));
    EXPECT_DOUBLE_EQ(bar->GroundDistance, 2.5);
    page.SetViewRect(1, D2DBox(2, 22, 2, 10));
    EXPECT_DOUBLE_EQ(bar->GroundDistance, 1.25);
    EXPECT_EQ(AnnotationTexts(*bar).value(1), QStringLiteral("1.3"));
}

TEST_F(SecPageItems, EveryRegisteredClassRoundTripsOnASectionPageByteForByte)
{
    ZrSecBasemap page;
    ParentName main;
    main.strName = QStringLiteral("Main");
    main.nId = 1;
    main.nKind = zr::model::kViewKindMain;
    main.rcView = D2DBox(0, 29.7, 0, 21);
    page.AddViews({main});
    int made = 0;
    for (const zr::model::MapGroupTypeInfo& info : zr::model::ListedMapGroupTypes()) {
        if (!zr::model::IsMapGroupTypeRegistered(info.code))
            continue;
        std::unique_ptr<zr::model::CBaseGroup> g = zr::model::CreateGroupForType(info.code);
        ASSERT_NE(g, nullptr) << info.className;
        const QString name = QString::fromLatin1(info.className);
        page.AddGroup(name, std::move(g), QStringLiteral("Main"), 1, false);
        ++made;
    }
    // The items of this library and the model's own classes.
    EXPECT_GT(made, 15);

    const QByteArray first = Store(page);
    ZrSecBasemap loaded;
    {
        QByteArray bytes = first;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        ASSERT_NO_THROW(loaded.Serialize(ar));
        EXPECT_EQ(ar.BytesLeft(), 0);
    }
    EXPECT_EQ(loaded.GetGroupCount(), made);
    EXPECT_EQ(Store(loaded), first);
}

} // namespace sec_page_items
