// The scale bar of a plan view on a section page follows the view's scale.
#include "map/items/CMapScaleBar.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "ItemRecordTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

using namespace zr::items;
using namespace zr::items::test;
using zr::model::D2DBox;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

namespace sec_scale_bar {

TEST(SecScaleBar, APlanViewTwiceAsWideRebuildsItsBarAtTwiceTheGroundLength)
{
    ZrSecBasemap page;
    ParentName plan;
    plan.strName = QStringLiteral("Map");
    plan.nId = 1;
    plan.nKind = zr::model::kViewKindPlan;
    plan.rcView = D2DBox(2, 12, 2, 10);
    plan.dScale = 250;
    page.AddViews({plan});

    auto made = std::make_unique<CMapScaleBar>();
    made->X = 5.0;
    made->Y = 9.0;
    // The view id ties the bar to the plan view added above. GroundDistance is set by hand to the
    // same 250 as the view's scale, so the bar starts out in step with it.
    made->RefViewId = 1;
    made->GroundDistance = 250;
    auto* bar = static_cast<CMapScaleBar*>(page.AddGroup(QStringLiteral("Scale"), std::move(made), "Map", 1, false));
    // The labels are made here from the fields set above, so this has to run before they are read.
    // The second label then stands one GroundDistance from the zero, at 250.0.
    bar->BuildScaleBar();
    ASSERT_EQ(AnnotationTexts(*bar).value(1), QStringLiteral("250.0"));

    page.SetViewRect(1, D2DBox(2, 22, 2, 10));
    EXPECT_EQ(page.GetViewById(1)->dScale, 500);
    EXPECT_EQ(bar->GroundDistance, 500);
    const QStringList labels = AnnotationTexts(*bar);
    EXPECT_EQ(labels.mid(0, 5), QStringList({"0", "500.0", "1000.0", "1500.0", "2000.0"}));
}

} // namespace sec_scale_bar
