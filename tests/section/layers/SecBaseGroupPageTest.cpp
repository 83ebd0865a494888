#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSecBaseGroup.h"
#include "section/layers/SectionFrame.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zr::model;
using namespace zr::section;

namespace secbase_page_tests {

ParentName View(const QString& name, int id, int parent, const D2DBox& rect, int kind, bool coaxial)
{
    ParentName v;
    v.strName = name;
    v.nId = id;
    v.nParentId = parent;
    v.rcView = rect;
    v.nKind = kind;
    v.nOrder = id;
    v.bCoaxial = coaxial;
    return v;
}

// A section layer on a 10 cm plot showing [start, end], with one point at
// distance `at`. A horizontal axis stands for the axis class, whose range is
// what coaxial sections share.
class Layer : public CSecBaseGroup {
public:
    Layer(int code, double start, double end, double at, bool horizontalAxis)
        : m_axis(horizontalAxis)
    {
        type = code;
        SetCoordKind(kCoordPageUnits);
        Frame.PlotRect = D2DBox(2, 12, 1, 6);
        Frame.DataXMin = Frame.HorzStart = start;
        Frame.DataXMax = Frame.HorzEnd = end;
        Frame.ScaleX = Frame.HorzFactor = 10 / (end - start);
        auto point = std::make_unique<D2PointFeature>();
        point->SetPoint(SectionToPage(at, 0.5).x, 3);
        AddPoint(std::move(point));
    }
    bool IsHorizontalAxis() const override { return m_axis; }
    double PointX() const { return GetPoint(0)->x; }

private:
    bool m_axis;
};

struct Page {
    ZrSecBasemap page;
    Layer* axisA = nullptr;
    Layer* axisB = nullptr;
    Layer* strip = nullptr;
    Layer* vertical = nullptr;

    // A section group (view 1) of two sections (views 2 and 3): an X axis
    // over 0..100 and a point strip over 20..60 in the first, an X axis over
    // -50..80 and a Y axis (not horizontal) over 0..10 in the second.
    explicit Page(bool coaxial, bool withHorizontalAxes = true)
    {
        page.AddViews({View("Set", 1, -1, D2DBox(0, 30, 0, 20), kViewKindSectionSet, coaxial),
                       View("L1", 2, 1, D2DBox(0, 30, 0, 10), kViewKindSection, false),
                       View("L2", 3, 1, D2DBox(0, 30, 10, 20), kViewKindSection, false)});
        axisA = Add("X axis", 2, std::make_unique<Layer>(kGroupTypeSectionAxis, 0, 100, 50, withHorizontalAxes));
        strip = Add("Points", 2, std::make_unique<Layer>(kGroupTypeSectionPointPosition, 20, 60, 40, false));
        axisB = Add("X axis", 3, std::make_unique<Layer>(kGroupTypeSectionAxis, -50, 80, 0, withHorizontalAxes));
        vertical = Add("Y axis", 3, std::make_unique<Layer>(kGroupTypeSectionAxis, 0, 10, 5, false));
    }

    Layer* Add(const QString& name, int viewId, std::unique_ptr<Layer> layer)
    {
        Layer* raw = layer.get();
        page.AddGroup(name, std::move(layer), page.GetViewById(viewId)->strName, viewId, false);
        return raw;
    }
};

} // namespace secbase_page_tests
using namespace secbase_page_tests;

TEST(SecBaseGroupPage, CoaxialSectionsShareTheUnionOfTheirHorizontalAxes)
{
    Page p(true);
    p.page.SyncSectionRanges(1);
    // The union of the two X axes, -50..100 (the Y axis does not count),
    // 150 units on 10 cm.
    for (const Layer* layer : {p.axisA, p.strip, p.axisB, p.vertical}) {
        EXPECT_EQ(layer->GetHorizontalStart(), -50) << layer->name.toStdString();
        EXPECT_EQ(layer->GetHorizontalEnd(), 100) << layer->name.toStdString();
        EXPECT_DOUBLE_EQ(layer->Frame.HorzFactor, 10.0 / 150);
    }
    // Each point now sits at its distance in the shared range.
    EXPECT_DOUBLE_EQ(p.axisA->PointX(), 2 + 100 * (10.0 / 150));
    EXPECT_DOUBLE_EQ(p.strip->PointX(), 2 + 90 * (10.0 / 150));
    EXPECT_DOUBLE_EQ(p.axisB->PointX(), 2 + 50 * (10.0 / 150));
    // The data ranges stay what the layers were built with.
    EXPECT_EQ(p.strip->Frame.DataXMin, 20);
    EXPECT_EQ(p.strip->Frame.DataXMax, 60);

    // Syncing again changes nothing.
    const double before = p.strip->PointX();
    p.page.SyncSectionRanges(1);
    EXPECT_EQ(p.strip->PointX(), before);
}

TEST(SecBaseGroupPage, WithoutASharedRangeEachLayerKeepsItsOwn)
{
    for (const bool coaxial : {false, true}) {
        SCOPED_TRACE(coaxial ? "coaxial view without a horizontal axis" : "view not coaxial");
        Page p(coaxial, /*withHorizontalAxes=*/!coaxial);
        const double stripX = p.strip->PointX();
        p.page.SyncSectionRanges(1);
        EXPECT_EQ(p.strip->GetHorizontalStart(), 20);
        EXPECT_EQ(p.strip->GetHorizontalEnd(), 60);
        EXPECT_EQ(p.strip->PointX(), stripX);
        EXPECT_EQ(p.axisB->GetHorizontalStart(), -50);
    }

    // The "no range" interval the page's search starts from, handed over
    // directly, is no range either.
    Page p(false);
    const double stripX = p.strip->PointX();
    p.strip->SetHorizontalRange(-3.4e38, 3.4e38);
    EXPECT_EQ(p.strip->PointX(), stripX);
    EXPECT_EQ(p.strip->GetHorizontalEnd(), 60);
}

TEST(SecBaseGroupPage, ResizingASectionViewCarriesTheFrameAndTheSharedRangeHolds)
{
    Page p(true);
    p.page.SyncSectionRanges(1);
    // Twice as wide: the frames follow the features, and the shared range
    // (re-applied by the page) leaves them where the resize put them.
    p.page.SetViewRect(1, D2DBox(0, 60, 0, 20));
    EXPECT_DOUBLE_EQ(p.strip->Frame.PlotRect.xmin, 4);
    EXPECT_DOUBLE_EQ(p.strip->Frame.PlotRect.xmax, 24);
    EXPECT_DOUBLE_EQ(p.strip->Frame.HorzFactor, 20.0 / 150);
    EXPECT_DOUBLE_EQ(p.strip->PointX(), 4 + 90 * (20.0 / 150));
    EXPECT_EQ(p.strip->GetHorizontalStart(), -50);

    // The page's typed copy keeps the frame.
    Layer copy(kGroupTypeSectionPointPosition, 0, 1, 0, false);
    static_cast<CSecBaseGroup&>(copy) = *p.strip;
    EXPECT_EQ(copy.Frame.HorzStart, -50);
    EXPECT_EQ(copy.Frame.PlotRect.xmax, 24);
    EXPECT_EQ(copy.GetPointCount(), 1);
    EXPECT_EQ(copy.PointX(), p.strip->PointX());
}
