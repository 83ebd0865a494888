// Section grids on a section page follow the page's linked cursor through
// their own frames.
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <memory>
#include <vector>

#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionFrame.h"

using namespace zr::section;
using namespace zr::model;

namespace {

// A grid over distances 0..100 and values 0..50 in plot, 0.1 cm a unit.
std::unique_ptr<CSectionGrid> Grid(const D2DBox& plot)
{
    auto g = std::make_unique<CSectionGrid>();
    g->SetCoordKind(kCoordPageUnits);
    g->Frame.PlotRect = plot;
    g->Frame.DataXMin = 0.0;
    g->Frame.DataXMax = 100.0;
    g->Frame.HorzStart = 0.0;
    g->Frame.HorzEnd = 100.0;
    // The factors make the ranges fill the plot: 100 distances at 0.1 are the 10 cm from 2 to 12,
    // and 50 values at 0.1 are 5 cm, the height of both plots used below. A plot of another size
    // would need other factors.
    g->Frame.HorzFactor = 0.1;
    g->Frame.DataYMin = 0.0;
    g->Frame.DataYMax = 50.0;
    g->Frame.ScaleY = 0.1;
    g->SetDataExtent(plot);
    // Both grids get the same database, line and X channel, so a point on one has a counterpart on
    // the other.
    g->DatabasePath = QStringLiteral("/survey/em.zdb");
    g->Line = 3;
    g->XChannel = 5;
    return g;
}

TEST(SectionLinkedCursor, TwoGridsOfOneLineGiveOnePointEach)
{
    ZrSecBasemap page;
    ParentName set;
    set.nId = 2;
    set.strName = QStringLiteral("Sections");
    set.nKind = kViewKindSectionSet;
    page.AddViews({set});
    CBaseGroup* top = page.AddGroup(QStringLiteral("Grid"), Grid(D2DBox(2, 12, 1, 6)), set.strName, 2, false);
    page.AddGroup(QStringLiteral("Lower"), Grid(D2DBox(2, 12, 8, 13)), set.strName, 2, false);

    // Only the upper plot, y 1 to 6, holds this point; the lower one starts at 8.
    EXPECT_EQ(page.PickLineSectionAt({7, 3.5}), top);
    std::vector<D2DPoint> points;
    // x gives (7 - 2) / 0.1 = 50, and y lies half way between 1 and 6, so the lower grid answers
    // half way between 8 and 13, at 10.5.
    page.MapPointToSections({7, 3.5}, points); // distance 50, value 25
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, 7.0, 1e-12);
    EXPECT_NEAR(points[0].y, 3.5, 1e-12);
    EXPECT_NEAR(points[1].x, 7.0, 1e-12);
    EXPECT_NEAR(points[1].y, 10.5, 1e-12);

    // The source of the section is read through the ZrLineSectionLayer interface, so the cast has
    // to succeed for the picked group.
    const auto* section = dynamic_cast<const ZrLineSectionLayer*>(top);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->SectionDatabasePath(), QStringLiteral("/survey/em.zdb"));
    EXPECT_EQ(section->SectionLineIndex(), 3);
    EXPECT_EQ(section->SectionHorizontalChannel(), 5);
}

} // namespace
