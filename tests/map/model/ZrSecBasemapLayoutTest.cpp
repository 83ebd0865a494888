/*
 * Pins down how a section page lays out its tree of views: which views, groups, frames, scales and
 * margins change when a rectangle is set, and how children are placed as views come and go. The
 * tests build records with View, hand them to AddViews and then file groups, because AddPoint
 * looks up the view's name by id. After the operation under test they read the result back through
 * GetViewById and through the group pointers kept from AddGroup. Those pointers stay usable
 * because the page owns the groups and changes them in place.
 */
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrLayerTree.h"
#include "map/model/ZrSecBasemap.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zr::model;

namespace sec_layout_tests {

// Sets six fields and leaves the rest at the defaults of ParentName, so a test that needs a scale,
// a layout or an inner frame sets it on the returned record before AddViews. A parent of -1 puts
// the view at the top of the tree.
ParentName View(const QString& name, int id, int parent, const D2DBox& rect, int kind, int order)
{
    ParentName v;
    v.strName = name;
    v.nId = id;
    v.nParentId = parent;
    v.rcView = rect;
    v.nKind = kind;
    v.nOrder = order;
    return v;
}

// A group of one point at (x, y).
std::unique_ptr<CBaseGroup> PointGroup(double x, double y)
{
    auto g = std::make_unique<CBaseGroup>();
    // The point is in the same page units as the view rectangles, so its expected place follows
    // from the stretch of its view without a conversion.
    g->SetCoordKind(kCoordPageUnits);
    auto point = std::make_unique<D2PointFeature>();
    point->SetPoint(x, y);
    g->AddPoint(std::move(point));
    return g;
}

// The view has to be on the page already, since its name is passed along with the id; an unknown
// id gives an empty name. Ownership of the group moves to the page, and the returned pointer is
// for looking at it later.
CBaseGroup* AddPoint(ZrSecBasemap& page, const QString& name, int viewId, double x, double y)
{
    const ParentName* v = page.GetViewById(viewId);
    return page.AddGroup(name, PointGroup(x, y), v ? v->strName : QString(), viewId, false);
}

// Reads the first point without checks, so it is meant for groups made by PointGroup, which hold
// exactly one.
D2DPoint PointOf(const CBaseGroup* g)
{
    const D2PointFeature* p = g->GetPoint(0);
    return {p->x, p->y};
}

// The limits come in the order of the D2DBox constructor, both x values before both y values. A
// failure is reported at these lines, which is why the looping tests add SCOPED_TRACE to tell
// which case failed.
void ExpectBox(const D2DBox& b, double xmin, double xmax, double ymin, double ymax)
{
    EXPECT_DOUBLE_EQ(b.xmin, xmin);
    EXPECT_DOUBLE_EQ(b.xmax, xmax);
    EXPECT_DOUBLE_EQ(b.ymin, ymin);
    EXPECT_DOUBLE_EQ(b.ymax, ymax);
}

// Stands for the scale bar of the item library: type 6, showing one view's
// scale, recording every scale it is rebuilt with.
class ScaleBarStub : public CBaseGroup, public ZrViewScaleLayer {
public:
    // The view passed here is the one whose scale is shown, which need not be the view the bar is
    // filed in. Keeping the two apart lets a test file a bar in one view and tie it to another.
    explicit ScaleBarStub(int viewId) : m_viewId(viewId) { type = kGroupTypeMapScaleBar; }
    int GetScaleViewId() const override { return m_viewId; }
    // Values are appended rather than overwritten, so a test can tell one rebuild from two and
    // from none.
    void ShowViewScale(double scale) override { shown.push_back(scale); }
    std::vector<double> shown;

private:
    int m_viewId;
};

TEST(SecBasemapLayout, ResizingAViewStretchesItsSubtreeGroupsAndInnerFrame)
{
    ZrSecBasemap page;
    ParentName outer = View("Outer", 1, -1, D2DBox(0, 10, 0, 20), kViewKindSection, 0);
    outer.SetInnerFrame(D2DBox(1, 2, 3, 4));
    page.AddViews({outer, View("Inner", 2, 1, D2DBox(5, 10, 10, 20), kViewKindItem, 0),
                   View("Deep", 3, 2, D2DBox(6, 8, 12, 16), kViewKindItem, 0),
                   View("Other", 4, -1, D2DBox(50, 60, 50, 60), kViewKindItem, 1)});
    CBaseGroup* own = AddPoint(page, "Own", 1, 5, 10);
    CBaseGroup* deep = AddPoint(page, "Deep", 3, 7, 14);
    CBaseGroup* other = AddPoint(page, "Other", 4, 55, 55);

    // Twice as wide, half as high, moved by (100, 200).
    page.SetViewRect(1, D2DBox(100, 120, 200, 210));

    // The change maps x to 100 + 2x and y to 200 + y / 2. Deep, two levels down, goes from x 6..8
    // and y 12..16 to 112..116 and 206..208, so it is stretched once and not again for its parent.
    ExpectBox(page.GetViewById(1)->rcView, 100, 120, 200, 210);
    ExpectBox(page.GetViewById(2)->rcView, 110, 120, 205, 210);
    ExpectBox(page.GetViewById(3)->rcView, 112, 116, 206, 208);
    // Other is outside the subtree of view 1, so neither its rectangle nor its point may change.
    ExpectBox(page.GetViewById(4)->rcView, 50, 60, 50, 60);
    // The inner frame holds distances, not positions, so it is scaled but not moved: 1 and 2
    // double, 3 and 4 halve.
    ExpectBox(page.GetViewById(1)->InnerFrame(), 2, 4, 1.5, 2);
    EXPECT_DOUBLE_EQ(PointOf(own).x, 110);
    EXPECT_DOUBLE_EQ(PointOf(own).y, 205);
    EXPECT_DOUBLE_EQ(PointOf(deep).x, 114);
    EXPECT_DOUBLE_EQ(PointOf(deep).y, 207);
    EXPECT_DOUBLE_EQ(PointOf(other).x, 55);
}

TEST(SecBasemapLayout, MovingWithoutResizingShiftsEverythingByTheSameOffset)
{
    ZrSecBasemap page;
    ParentName v = View("V", 1, -1, D2DBox(1, 4, 2, 6), kViewKindSectionSet, 0);
    v.SetInnerFrame(D2DBox(0.5, 0.5, 0.25, 0.25));
    page.AddViews({v, View("C", 2, 1, D2DBox(1, 2, 2, 3), kViewKindSection, 0)});
    CBaseGroup* a = AddPoint(page, "A", 1, 3, 3);
    CBaseGroup* b = AddPoint(page, "B", 2, 1.5, 2.5);
    // The view stays 3 wide and 4 high, so both factors are 1 and the move is (10, 5). The inner
    // frame keeps its values, as a shift does not touch distances.
    page.SetViewRect(1, D2DBox(11, 14, 7, 11));
    ExpectBox(page.GetViewById(2)->rcView, 11, 12, 7, 8);
    ExpectBox(page.GetViewById(1)->InnerFrame(), 0.5, 0.5, 0.25, 0.25);
    EXPECT_DOUBLE_EQ(PointOf(a).x, 13);
    EXPECT_DOUBLE_EQ(PointOf(a).y, 8);
    EXPECT_DOUBLE_EQ(PointOf(b).x, 11.5);
    EXPECT_DOUBLE_EQ(PointOf(b).y, 7.5);
}

TEST(SecBasemapLayout, AViewWithoutWidthOrHeightIsOnlyMoved)
{
    // The first rectangle has width but no height, the second height but no width. A factor for
    // the missing side would divide by zero, so neither side is stretched, not even the one that
    // has a length.
    for (const D2DBox& flat : {D2DBox(2, 12, 5, 5), D2DBox(4, 4, 1, 9)}) {
        SCOPED_TRACE(flat.xmax - flat.xmin);
        ZrSecBasemap page;
        ParentName v = View("Flat", 1, -1, flat, kViewKindPlan, 0);
        v.dScale = 5000;
        v.SetInnerFrame(D2DBox(1, 1, 1, 1));
        page.AddViews({v, View("Child", 2, 1, D2DBox(flat.xmin, flat.xmin + 1, flat.ymin, flat.ymin), kViewKindItem, 0)});
        CBaseGroup* g = AddPoint(page, "G", 1, flat.xmin + 1, flat.ymin);
        const D2DBox target(flat.xmin + 3, flat.xmin + 30, flat.ymin + 2, flat.ymin + 20);

        // With the first rectangle the width goes from 10 to 27, yet the child stays 1 wide and
        // moves by (3, 2), the shift of the lower limits. Scale and inner frame stay as they were
        // because nothing is stretched.
        page.SetViewRect(1, target);
        const ParentName* after = page.GetViewById(1);
        ExpectBox(after->rcView, target.xmin, target.xmax, target.ymin, target.ymax);
        EXPECT_EQ(after->dScale, 5000);
        ExpectBox(after->InnerFrame(), 1, 1, 1, 1);
        ExpectBox(page.GetViewById(2)->rcView, flat.xmin + 3, flat.xmin + 4, flat.ymin + 2, flat.ymin + 2);
        EXPECT_DOUBLE_EQ(PointOf(g).x, flat.xmin + 4);
        EXPECT_DOUBLE_EQ(PointOf(g).y, flat.ymin + 2);

        // RescaleView from the flat rectangle: the same translation.
        page.RescaleView(1, flat, D2DBox(flat.xmin, flat.xmax + 7, flat.ymin - 1, flat.ymax + 5));
        // The start is the rectangle passed in, not the one the view now has. From flat to the new
        // rectangle the lower limits move by (0, -1), so the point keeps its x and its y goes from
        // ymin + 2 to ymin + 1.
        EXPECT_DOUBLE_EQ(PointOf(g).x, flat.xmin + 4);
        EXPECT_DOUBLE_EQ(PointOf(g).y, flat.ymin + 1);
    }
}

TEST(SecBasemapLayout, APlanViewTwiceAsWideHalvesItsScaleAndRebuildsItsScaleBars)
{
    ZrSecBasemap page;
    ParentName plan = View("Map", 1, -1, D2DBox(2, 12, 2, 10), kViewKindPlan, 0);
    plan.dScale = 25000;
    page.AddViews({plan, View("Other", 2, -1, D2DBox(12, 20, 2, 10), kViewKindPlan, 1)});
    // The static_cast is valid because AddGroup hands back the very object given to it, here a
    // ScaleBarStub.
    auto* mine = static_cast<ScaleBarStub*>(page.AddGroup("Bar", std::make_unique<ScaleBarStub>(1), "Map", 1, false));
    auto* foreign =
        static_cast<ScaleBarStub*>(page.AddGroup("Bar", std::make_unique<ScaleBarStub>(2), "Other", 2, false));
    // A bar filed in the other view that shows this view's scale is rebuilt too.
    auto* elsewhere =
        static_cast<ScaleBarStub*>(page.AddGroup("Bar2", std::make_unique<ScaleBarStub>(1), "Other", 2, false));

    // The width goes from 10 to 20 while the height stays 8, so the scale follows the width: 25000
    // / 2 = 12500.
    page.SetViewRect(1, D2DBox(2, 22, 2, 10));
    // Its groups are drawn twice as large: a page centimetre covers half
    // the ground.
    EXPECT_EQ(page.GetViewById(1)->dScale, 12500);
    // One entry means the bar was rebuilt once, with the new scale and not the old one.
    EXPECT_EQ(mine->shown, std::vector<double>({12500}));
    EXPECT_EQ(elsewhere->shown, std::vector<double>({12500}));
    EXPECT_TRUE(foreign->shown.empty());

    // Only plan views have a scale.
    page.GetViewById(2)->dScale = 100;
    // GetViewById gives access to the page's own record, so this turns the view into an item in
    // place. Its width then doubles from 8 to 16, which would have made the scale 50 for a plan
    // view.
    page.GetViewById(2)->nKind = kViewKindItem;
    page.SetViewRect(2, D2DBox(12, 28, 2, 10));
    EXPECT_EQ(page.GetViewById(2)->dScale, 100);
    EXPECT_TRUE(foreign->shown.empty());
}

TEST(SecBasemapLayout, TheMainViewSetsTheMarginsAndLeavesItsContentsInPlace)
{
    ZrSecBasemap page;
    PageSetupParam setup;
    setup.dWidth = 29.7;
    setup.dHeight = 21;
    // The page size has to be known before the main view is resized, because the margins on the
    // far sides are measured from it.
    page.SetPageSetup(setup);
    page.AddViews({View("Main", 1, -1, D2DBox(0, 29.7, 0, 21), kViewKindMain, 0),
                   View("Map", 2, 1, D2DBox(3, 10, 3, 10), kViewKindPlan, 0)});
    CBaseGroup* g = AddPoint(page, "G", 1, 5, 5);

    // The margins are what the rectangle leaves free on the page: 2 at the near sides, 29.7 - 27.7
    // = 2 across and 21 - 19 = 2 down.
    page.SetViewRect(1, D2DBox(2, 27.7, 2, 19));
    const PageSetupParam& s = page.GetPageSetup();
    EXPECT_DOUBLE_EQ(s.dTopMargin, 2);
    EXPECT_DOUBLE_EQ(s.dLeftMargin, 2);
    EXPECT_DOUBLE_EQ(s.dBottomMargin, 2);
    EXPECT_DOUBLE_EQ(s.dRightMargin, 2);
    ExpectBox(page.GetViewById(1)->rcView, 2, 27.7, 2, 19);
    // View 2 is a child of the main view and would be moved and shrunk under another kind of
    // parent. Here the main view marks the printable part of the page, and its contents keep their
    // coordinates.
    ExpectBox(page.GetViewById(2)->rcView, 3, 10, 3, 10);
    EXPECT_DOUBLE_EQ(PointOf(g).x, 5);
}

TEST(SecBasemapLayout, ChildrenAreArrangedByTheLayoutMode)
{
    // A case with an empty cells list checks the row and column counts alone.
    struct Case {
        int layout;
        int children;
        int rows, columns;
        std::vector<D2DBox> cells;
    };
    const D2DBox r(0, 30, 0, 20);
    // Layouts 2 and 7 both give a grid close to a square, filled row by row. The counts fit
    // columns as the square root rounded up, with rows as needed: 5 children take 3 columns and 2
    // rows, with the sixth cell left free, and 10 take 4 and 3. Without children a row layout has
    // 0 columns, a column layout 0 rows, and the grid stays at 1 by 1.
    const std::vector<Case> cases = {
        {kViewLayoutRow, 3, 1, 3, {D2DBox(0, 10, 0, 20), D2DBox(10, 20, 0, 20), D2DBox(20, 30, 0, 20)}},
        {kViewLayoutColumn, 2, 2, 1, {D2DBox(0, 30, 0, 10), D2DBox(0, 30, 10, 20)}},
        {2, 5, 2, 3,
         {D2DBox(0, 10, 0, 10), D2DBox(10, 20, 0, 10), D2DBox(20, 30, 0, 10), D2DBox(0, 10, 10, 20),
          D2DBox(10, 20, 10, 20)}},
        {7, 2, 1, 2, {D2DBox(0, 15, 0, 20), D2DBox(15, 30, 0, 20)}},
        {2, 9, 3, 3, {}},
        {2, 10, 3, 4, {}},
        {kViewLayoutRow, 0, 1, 0, {}},
        {kViewLayoutColumn, 0, 0, 1, {}},
        {2, 0, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", " << c.children << " children");
        ZrSecBasemap page;
        ParentName parent = View("P", 1, -1, r, kViewKindItem, 0);
        parent.nLayout = c.layout;
        std::vector<ParentName> views = {parent};
        // Children listed in reverse of their order: placement follows the order.
        for (int i = 0; i < c.children; ++i)
            views.push_back(View(QStringLiteral("C%1").arg(i), 10 + i, 1, D2DBox(0, 1, 0, 1), kViewKindItem,
                                 c.children - 1 - i));
        page.AddViews(views);
        ASSERT_TRUE(page.ArrangeChildViews(1));
        const ParentName* p = page.GetViewById(1);
        EXPECT_EQ(p->nRows, c.rows);
        EXPECT_EQ(p->nColumns, c.columns);
        std::vector<int> ordered;
        // The ids come back in child order. With three children, ids 10, 11 and 12 have orders 2,
        // 1 and 0, so 12 must be in the first cell.
        page.GetChildViews(1, ordered);
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            SCOPED_TRACE(i);
            const D2DBox& cell = c.cells[i];
            ExpectBox(page.GetViewById(ordered[i])->rcView, cell.xmin, cell.xmax, cell.ymin, cell.ymax);
        }
    }
}

TEST(SecBasemapLayout, UnknownViewsAreRefusedOrIgnored)
{
    ZrSecBasemap page;
    page.AddViews({View("A", 1, -1, D2DBox(0, 1, 0, 1), kViewKindItem, 0)});
    EXPECT_FALSE(page.ArrangeChildViews(9));
    EXPECT_FALSE(page.DetachView(9));
    // Deleting a view that is not there counts as done, while arranging and detaching report
    // failure. The result of DeleteView therefore does not tell whether the view existed.
    EXPECT_TRUE(page.DeleteView(9));
    page.SetViewRect(9, D2DBox(0, 5, 0, 5));
    EXPECT_EQ(page.GetViewCount(), 1);
    ExpectBox(page.GetViewById(1)->rcView, 0, 1, 0, 1);
}

TEST(SecBasemapLayout, FindOrAddViewFindsByNameInAnyCaseUnderTheSameParent)
{
    // Declared before the page because locals are destroyed in reverse order: the page keeps a
    // pointer to the tree, which has to outlive it.
    ZrMemoryLayerTree tree;
    ZrSecBasemap page;
    page.SetLayerTree(&tree);
    page.AddViews({View("Main", 4, -1, D2DBox(0, 30, 0, 20), kViewKindMain, 0)});

    const int set = page.FindOrAddView("Sections", -1, D2DBox(0, 30, 0, 20), kViewKindSectionSet,
                                       kSecTreeImageSectionSet);
    // The new id is one more than the largest in use, 4 + 1.
    EXPECT_EQ(set, 5);
    const ParentName* v = page.GetViewById(set);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->nOrder, 1);
    EXPECT_EQ(v->nKind, kViewKindSectionSet);
    EXPECT_EQ(v->nImage, kSecTreeImageSectionSet);
    EXPECT_EQ(v->nLayout, kViewLayoutColumn);
    EXPECT_TRUE(v->bVisible);
    EXPECT_TRUE(v->bShowFrame);
    EXPECT_FALSE(v->bMovable);
    EXPECT_FALSE(v->bCoaxial);
    EXPECT_EQ(v->clrFrame, 0xC80000);
    EXPECT_EQ(v->dScale, 0);
    EXPECT_TRUE(v->rcExtra.IsEmpty());
    ExpectBox(v->InnerFrame(), 0, 0, 0, 0);
    ExpectBox(v->rcView, 0, 30, 0, 20);
    EXPECT_NE(page.FindViewTreeItem("Sections", set), nullptr);

    // Children take their cells from the parent, whatever rectangle is given.
    const int a = page.FindOrAddView("L1", set, D2DBox(), kViewKindSection, kSecTreeImageSection);
    const int b = page.FindOrAddView("L2", set, D2DBox(), kViewKindSection, kSecTreeImageSection);
    // The set is 20 high and lays its children out in a column, so once L2 is there both get 10,
    // including L1, which was added earlier.
    ExpectBox(page.GetViewById(a)->rcView, 0, 30, 0, 10);
    ExpectBox(page.GetViewById(b)->rcView, 0, 30, 10, 20);
    EXPECT_EQ(page.GetViewById(set)->nRows, 2);

    // The search ignores case but not the parent: "l1" under the set finds the first view and adds
    // nothing, while "L1" at the top of the tree becomes a fifth view.
    EXPECT_EQ(page.FindOrAddView("l1", set, D2DBox(), kViewKindSection, kSecTreeImageSection), a);
    EXPECT_EQ(page.GetViewCount(), 4);
    const int other = page.FindOrAddView("L1", -1, D2DBox(1, 2, 1, 2), kViewKindItem, kSecTreeImageItem);
    EXPECT_NE(other, a);
    EXPECT_EQ(page.GetViewCount(), 5);

    // A page that already uses the largest id gives the smallest free one.
    ZrSecBasemap full;
    full.AddViews({View("Max", 2147483647, -1, D2DBox(0, 1, 0, 1), kViewKindItem, 0),
                   View("One", 1, -1, D2DBox(0, 1, 0, 1), kViewKindItem, 1)});
    EXPECT_EQ(full.FindOrAddView("New", -1, D2DBox(0, 1, 0, 1), kViewKindItem, kSecTreeImageItem), 2);
}

TEST(SecBasemapLayout, DeletingAViewRemovesItsSubtreeAndClosesUpASectionGroup)
{
    // The same deletion runs under two kinds of parent, because the remaining children are
    // rearranged under a section set and stay where they are under an item.
    for (const int parentKind : {kViewKindSectionSet, kViewKindItem}) {
        SCOPED_TRACE(parentKind);
        ZrMemoryLayerTree tree;
        ZrSecBasemap page;
        page.SetLayerTree(&tree);
        ParentName set = View("Set", 1, -1, D2DBox(0, 30, 0, 30), parentKind, 0);
        page.AddViews({set, View("A", 2, 1, D2DBox(0, 30, 0, 10), kViewKindSection, 0),
                       View("B", 3, 1, D2DBox(0, 30, 10, 20), kViewKindSection, 1),
                       View("Sub", 4, 3, D2DBox(0, 10, 10, 20), kViewKindItem, 0),
                       View("C", 5, 1, D2DBox(0, 30, 20, 30), kViewKindSection, 2)});
        // The three groups share the name "G", so the lookups below succeed or fail by view id
        // alone.
        AddPoint(page, "G", 3, 1, 11);
        AddPoint(page, "G", 4, 1, 11);
        AddPoint(page, "G", 5, 1, 21);
        ASSERT_NE(page.FindViewTreeItem("Sub", 4), nullptr);

        EXPECT_TRUE(page.DeleteView(3));
        EXPECT_EQ(page.GetViewById(3), nullptr);
        EXPECT_EQ(page.GetViewById(4), nullptr);
        EXPECT_EQ(page.FindGroupInView("G", 3), nullptr);
        EXPECT_EQ(page.FindGroupInView("G", 4), nullptr);
        EXPECT_NE(page.FindGroupInView("G", 5), nullptr);
        EXPECT_EQ(page.FindViewTreeItem("B", 3), nullptr);
        EXPECT_EQ(page.FindViewTreeItem("Sub", 4), nullptr);
        EXPECT_NE(page.FindViewTreeItem("C", 5), nullptr);
        EXPECT_EQ(page.GetViewCount(), 3);
        // In a section set A and C share the height of 30, 15 each. Under an item the gap from 10
        // to 20 stays open.
        if (parentKind == kViewKindSectionSet) {
            ExpectBox(page.GetViewById(2)->rcView, 0, 30, 0, 15);
            ExpectBox(page.GetViewById(5)->rcView, 0, 30, 15, 30);
        } else {
            ExpectBox(page.GetViewById(2)->rcView, 0, 30, 0, 10);
            ExpectBox(page.GetViewById(5)->rcView, 0, 30, 20, 30);
        }
    }
}

TEST(SecBasemapLayout, DetachingAViewHandsItsGroupsToTheCaller)
{
    ZrMemoryLayerTree tree;
    ZrSecBasemap page;
    page.SetLayerTree(&tree);
    page.AddViews({View("Set", 1, -1, D2DBox(0, 30, 0, 30), kViewKindSectionSet, 0),
                   View("A", 2, 1, D2DBox(0, 30, 0, 15), kViewKindSection, 0),
                   View("B", 3, 1, D2DBox(0, 30, 15, 30), kViewKindSection, 1)});
    AddPoint(page, "G", 2, 1, 1);
    AddPoint(page, "H", 3, 1, 16);

    std::vector<ParentName> views;
    std::vector<CBaseGroup*> groups;
    page.GetViewSubtree(3, views, groups);
    ASSERT_EQ(groups.size(), 1u);
    // The subtree has to be collected while the view is still on the page. From here held owns the
    // group, which works because DetachView lets go of it without destroying it.
    std::unique_ptr<CBaseGroup> held(groups[0]);

    EXPECT_TRUE(page.DetachView(3));
    EXPECT_EQ(page.GetViewById(3), nullptr);
    EXPECT_EQ(page.FindGroupInView("H", 3), nullptr);
    EXPECT_EQ(page.FindViewTreeItem("B", 3), nullptr);
    EXPECT_EQ(held->treeItem, nullptr);
    // The group keeps its coordinates on the way out, though A grows over the space B had.
    EXPECT_DOUBLE_EQ(PointOf(held.get()).y, 16);
    ExpectBox(page.GetViewById(2)->rcView, 0, 30, 0, 30);
}

TEST(SecBasemapLayout, GridOutlinesFollowTheirView)
{
    ZrSecBasemap page;
    page.AddViews({View("Map", 1, -1, D2DBox(0, 10, 0, 10), kViewKindPlan, 0)});
    auto grid = std::make_unique<ZrGrid>();
    grid->Outline() = {{0, 0}, {10, 0}, {10, 10}};
    auto* g = static_cast<ZrGrid*>(page.AddGroup("Grid", std::move(grid), "Map", 1, false));
    // The width doubles and the height halves, so x becomes 5 + 2x and y becomes 5 + y / 2: the
    // corner (10, 10) lands on (25, 10). The outline is stored apart from the point features and
    // has to be stretched as well.
    page.SetViewRect(1, D2DBox(5, 25, 5, 10));
    ASSERT_EQ(g->Outline().size(), 3u);
    EXPECT_DOUBLE_EQ(g->Outline()[0].x, 5);
    EXPECT_DOUBLE_EQ(g->Outline()[0].y, 5);
    EXPECT_DOUBLE_EQ(g->Outline()[2].x, 25);
    EXPECT_DOUBLE_EQ(g->Outline()[2].y, 10);
}

TEST(SecBasemapLayout, AViewWithoutARectangleLeavesItsChildrenInPlace)
{
    for (const int layout : {kViewLayoutRow, kViewLayoutColumn, 2}) {
        SCOPED_TRACE(layout);
        ZrSecBasemap page;
        ParentName parent = View("P", 1, -1, D2DBox(), kViewKindSectionSet, 0);
        parent.nLayout = layout;
        page.AddViews({parent, View("A", 2, 1, D2DBox(1, 2, 3, 4), kViewKindSection, 0),
                       View("B", 3, 1, D2DBox(5, 6, 7, 8), kViewKindSection, 1)});
        // Having no space to share out is not a failure: the call succeeds and stores the counts,
        // but leaves the rectangles of the children alone.
        ASSERT_TRUE(page.ArrangeChildViews(1));
        ExpectBox(page.GetViewById(2)->rcView, 1, 2, 3, 4);
        ExpectBox(page.GetViewById(3)->rcView, 5, 6, 7, 8);
        // Two children give 1 by 2, 2 by 1 or 1 by 2 for the three layouts, so the product is 2 in
        // each case.
        EXPECT_EQ(page.GetViewById(1)->nRows * page.GetViewById(1)->nColumns, 2);
    }
}

} // namespace sec_layout_tests
