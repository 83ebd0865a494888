/*
 * Checks how a map page keeps its groups, layer tree, views, extents, paper layout and grids in
 * step, mostly by changing a page and reading back the whole state as short text lists. Groups are
 * kept by key, while a separate draw order decides painting. When a layer tree is attached, that
 * order is renumbered from the tree after groups are added, replaced or removed, and without a
 * tree gaps remain. Recording groups and a recording progress sink log what the page does to them,
 * so tests can compare sequences of calls. Helpers that redirect program, user or image folders
 * change shared settings and put them back in their destructors.
 */
#include "BasemapTestSupport.h"

#include "map/model/MapDrawContext.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrLayerTree.h"
#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"

#include <QFile>

#include <cmath>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zr::model;
using namespace zr::model::test;

namespace basemap_tests {

// The texts of the root items, each followed by its children in tree order.
QStringList PageTreeLayout(const ZrLayerTree& tree)
{
    // A view without groups gives just its name and colon, such as "Data:", so an empty view that
    // was left behind would show up in a comparison.
    QStringList out;
    for (ZrTreeItem v = tree.GetRootItem(); v; v = tree.GetNextSiblingItem(v)) {
        QString line = tree.GetItemText(v) + QLatin1Char(':');
        for (ZrTreeItem c = tree.GetChildItem(v); c; c = tree.GetNextSiblingItem(c))
            line += QLatin1Char(' ') + tree.GetItemText(c);
        out << line;
    }
    return out;
}

// name=drawOrder for every group in key order.
QStringList PageDrawOrders(const ZrBase& page)
{
    // Key order and draw order differ on purpose in most lists: "a=1", "b=0" means that b was
    // placed before a.
    QStringList out;
    for (const auto& [key, g] : page.Groups())
        out << QStringLiteral("%1=%2").arg(key).arg(g->drawOrder);
    return out;
}

// The limits come as xmin, xmax, ymin, ymax, the argument order of D2DBox, not as two corner
// points.
void ExpectPageBox(const D2DBox& b, double xmin, double xmax, double ymin, double ymax)
{
    EXPECT_NEAR(b.xmin, xmin, 1e-9);
    EXPECT_NEAR(b.xmax, xmax, 1e-9);
    EXPECT_NEAR(b.ymin, ymin, 1e-9);
    EXPECT_NEAR(b.ymax, ymax, 1e-9);
}

} // namespace basemap_tests
using namespace basemap_tests;

TEST(BasemapGroups, WithoutTreeDrawOrdersFollowAddingAndKeyInUseReplacesOldGroup)
{
    // The log is declared first so that it is destroyed last; groups still on the page report
    // their destruction to it.
    DrawLog log;
    ZrBasemap page;
    page.AddGroup(MakeGroup("b", &log));
    page.AddGroup(MakeGroup("a", &log));
    page.AddGroup(MakeGroup("c", &log));
    // Orders follow the sequence of adding, b, a, c, while the list itself is sorted by key.
    EXPECT_EQ(PageDrawOrders(page), QStringList({"a=1", "b=0", "c=2"}));

    // The same key again: the old object dies, the newcomer takes the key.
    CBaseGroup* newer = page.AddGroupToView("a", MakeGroup("x", &log), false);
    // Just the old group is gone. The newcomer arrived named "x" and takes the key as its name, as
    // checked below.
    EXPECT_EQ(log.destroyed, QStringList({"a"}));
    EXPECT_EQ(page.FindGroup("a"), newer);
    EXPECT_EQ(newer->name, "a");
    EXPECT_EQ(newer->GetOwner(), &page);
    EXPECT_EQ(page.GetGroupCount(), 3);
}

TEST(BasemapGroups, IndexAndIterationStayInsideTheMap)
{
    DrawLog log;
    ZrBasemap page;
    page.AddGroup(MakeGroup("b", &log));
    page.AddGroup(MakeGroup("a", &log));
    // Indexes count in key order, so "a" is at 0 although it was added second. An index outside
    // the map gives null.
    EXPECT_EQ(page.GetGroupAt(0)->name, "a");
    EXPECT_EQ(page.GetGroupAt(1)->name, "b");
    EXPECT_EQ(page.GetGroupAt(2), nullptr);
    EXPECT_EQ(page.GetGroupAt(-1), nullptr);

    EXPECT_EQ(page.NextGroup(), nullptr); // no iteration begun
    page.MoveFirstGroup();
    EXPECT_EQ(page.NextGroup()->name, "a");
    // Removing a group ends the iteration instead of leaving a dangling cursor.
    page.RemoveGroup(page.FindGroup("b"));
    // b would have been the next group, and it has just been deleted.
    EXPECT_EQ(page.NextGroup(), nullptr);
}

TEST(BasemapGroups, RemoveAndDetachRefuseForeignGroupsAndWithoutTreeKeepOrders)
{
    DrawLog log;
    ZrBasemap page;
    page.AddGroup(MakeGroup("a", &log));
    CBaseGroup* b = page.AddGroup(MakeGroup("b", &log));
    page.AddGroup(MakeGroup("c", &log));
    page.SetSelectedGroup(b);

    // It shares the key of a group on the page, so the page has to compare the object and not just
    // the name. Being a local variable, it must also never be deleted by the page.
    RecordingGroup stranger("a", &log); // same key, other object
    EXPECT_FALSE(page.RemoveGroup(&stranger));
    EXPECT_FALSE(page.RemoveGroup(nullptr));
    EXPECT_TRUE(log.destroyed.isEmpty());

    EXPECT_TRUE(page.RemoveGroup(b));
    EXPECT_EQ(log.destroyed, QStringList({"b"}));
    EXPECT_EQ(page.GetSelectedGroup(), nullptr);
    // c keeps 2 and the gap at 1 stays, because without a tree nothing renumbers the groups.
    EXPECT_EQ(PageDrawOrders(page), QStringList({"a=0", "c=2"}));

    CBaseGroup* c = page.FindGroup("c");
    // Detaching hands ownership to the caller, so the log gains no entry, unlike with RemoveGroup.
    std::unique_ptr<CBaseGroup> kept = page.DetachGroup(c);
    ASSERT_EQ(kept.get(), c);
    EXPECT_EQ(page.FindGroup("c"), nullptr);
    EXPECT_EQ(log.destroyed, QStringList({"b"}));
}

TEST(BasemapTree, ViewItemsDataLastOthersFirstAndGroupsInTreeOrder)
{
    DrawLog log;
    ZrMemoryLayerTree tree;
    ZrBasemap page;
    page.SetLayerTree(&tree);
    page.AddGroup(MakeGroup("Contour", &log));
    page.AddGroup(MakeGroup("Title", &log, kViewBaseMap));
    page.AddGroup(MakeGroup("Grid", &log));
    // The last argument true puts the group at the head of its view, so Scale Bar stands before
    // Title although it was added later. The group also gets the key as its name in place of "sb".
    page.AddGroupToView("Scale Bar", MakeGroup("sb", &log, kViewBaseMap), true);
    page.AddGroup(MakeGroup("Notes", &log, "Sketch"));

    // A new view goes in front of the existing ones, with Data staying last. Inside a view, groups
    // added without the head flag keep the order of adding.
    EXPECT_EQ(PageTreeLayout(tree),
              QStringList({"Sketch: Notes", "Base Map: Scale Bar Title", "Data: Contour Grid"}));
    // Orders count down the tree from 0 across all views.
    EXPECT_EQ(PageDrawOrders(page), QStringList({"Contour=3", "Grid=4", "Notes=0", "Scale Bar=1", "Title=2"}));
    // A new view is shown and fixed; its item reaches the page's flag.
    ZrTreeItem sketch = tree.GetRootItem();
    EXPECT_TRUE(tree.GetCheck(sketch));
    // The tree item holds the address of the flag inside the page, not a copy. Code that changes
    // how flags are stored must keep that address valid while the item exists.
    EXPECT_EQ(tree.GetItemViewFlag(sketch), &page.ViewVisible("Sketch"));
    EXPECT_TRUE(page.ViewVisible("Sketch"));
    EXPECT_FALSE(page.IsViewMovable("Sketch"));
    EXPECT_EQ(tree.GetItemGroup(tree.GetChildItem(sketch)), page.FindGroup("Notes"));
    EXPECT_EQ(page.FindGroup("Notes")->treeItem, tree.GetChildItem(sketch));
}

TEST(BasemapTree, KeyInUseDeletesOldItemAndRenumbers)
{
    DrawLog log;
    ZrMemoryLayerTree tree;
    ZrBasemap page;
    page.SetLayerTree(&tree);
    page.AddGroup(MakeGroup("a", &log));
    page.AddGroup(MakeGroup("b", &log));
    page.AddGroupToView("a", MakeGroup("a2", &log), false);
    EXPECT_EQ(tree.GetItemGroup(page.FindGroup("a")->treeItem), page.FindGroup("a"));
    // The replacement does not inherit the old position: it is appended after b, and the orders
    // are counted again from there.
    EXPECT_EQ(PageTreeLayout(tree), QStringList({"Data: b a"}));
    EXPECT_EQ(PageDrawOrders(page), QStringList({"a=1", "b=0"}));
    // The Data item and two group items; a leftover item of the replaced group would make it four.
    EXPECT_EQ(tree.ItemCount(), 3);
}

TEST(BasemapTree, ReplaceGroupHandsOverItemSelectionAndOrder)
{
    DrawLog log;
    ZrMemoryLayerTree tree;
    ZrBasemap page;
    page.SetLayerTree(&tree);
    page.AddGroup(MakeGroup("a", &log));
    CBaseGroup* old = page.AddGroup(MakeGroup("b", &log));
    page.SetSelectedGroup(old);

    std::unique_ptr<CBaseGroup> incoming = MakeGroup("b", &log);
    // Hidden before the exchange, to see whether the tree's check mark follows the new group
    // rather than the old one.
    incoming->visible = false;
    CBaseGroup* fresh = incoming.get();
    // Read before the exchange, since the old group's item pointer is cleared by it.
    const ZrTreeItem oldItem = old->treeItem;
    // incoming is passed by reference because it works both ways: it brings the new group and
    // takes the old one away.
    ASSERT_TRUE(page.ReplaceGroup("b", incoming));
    EXPECT_EQ(incoming.get(), old); // the caller now owns the old one
    EXPECT_EQ(page.FindGroup("b"), fresh);
    EXPECT_EQ(page.GetSelectedGroup(), fresh);
    EXPECT_EQ(fresh->treeItem, oldItem);
    EXPECT_EQ(old->treeItem, nullptr);
    EXPECT_EQ(tree.GetItemGroup(fresh->treeItem), fresh);
    EXPECT_FALSE(tree.GetCheck(fresh->treeItem));
    EXPECT_EQ(fresh->drawOrder, 1);
    EXPECT_TRUE(log.destroyed.isEmpty());

    // An absent key exchanges nothing but still renumbers from the tree.
    page.FindGroup("a")->drawOrder = 7;
    std::unique_ptr<CBaseGroup> unused = MakeGroup("z", &log);
    EXPECT_FALSE(page.ReplaceGroup("z", unused));
    EXPECT_NE(unused, nullptr);
    EXPECT_EQ(page.FindGroup("a")->drawOrder, 0);
}

TEST(BasemapTree, RebuildLaysOutByDrawOrderWithoutRenumbering)
{
    DrawLog log;
    ZrBasemap page;
    page.AddGroup(MakeGroup("a", &log));
    page.AddGroup(MakeGroup("b", &log, kViewBaseMap));
    page.AddGroup(MakeGroup("c", &log));
    // The page has no tree yet, so these numbers stay as set. c at 1 and a at 5 reverse their
    // order by key and by adding, and b and c share the number 1.
    page.FindGroup("a")->drawOrder = 5;
    page.FindGroup("c")->drawOrder = 1;
    page.FindGroup("c")->visible = false;
    page.ViewVisible(kViewBaseMap) = false;

    ZrMemoryLayerTree tree;
    page.SetLayerTree(&tree);
    page.RebuildLayerTree(true);
    // Inside Data, c with order 1 precedes a with order 5. Numbers are compared within a view
    // only, as Base Map goes before Data in any case.
    EXPECT_EQ(PageTreeLayout(tree), QStringList({"Base Map: b", "Data: c a"}));
    // a is the last of three items and still has order 5, so a rebuild reads the numbers without
    // changing them.
    EXPECT_EQ(PageDrawOrders(page), QStringList({"a=5", "b=1", "c=1"}));
    EXPECT_FALSE(tree.GetCheck(tree.GetRootItem())); // the view's stored flag
    EXPECT_FALSE(tree.GetCheck(page.FindGroup("c")->treeItem));
    EXPECT_EQ(tree.RedrawCount(), 1);
}

TEST(BasemapDraw, HighestOrderFirstCurrentGroupLastHiddenSkipped)
{
    DrawLog log;
    ZrBasemap page;
    for (const char* n : {"a", "b", "c", "d", "e"})
        page.AddGroup(MakeGroup(n, &log));
    page.AddGroup(MakeGroup("f", &log, "Hidden"));
    // Orders: a=0 .. e=4, f=5. Without a tree a view is hidden until shown.
    page.ViewVisible(kViewData) = true;
    page.FindGroup("c")->visible = false;
    page.ViewVisible("Hidden") = false;
    page.FindGroup("b")->visible = false; // hidden, yet current: drawn on top
    page.SetCurrentGroup("b", -1);

    RecordingSink sink;
    SinkInstaller installer(&sink);
    EXPECT_TRUE(page.Draw(nullptr, page.GetDrawContext()));
    // f is skipped because of its view and c because of its own flag. The rest go from the highest
    // order down, e=4, d=3, a=0, and b is held back to the end as the current group.
    EXPECT_EQ(log.drawn, QStringList({"e", "d", "a", "b"}));
    // Progress is reported in one step for the whole page, not group by group.
    EXPECT_EQ(sink.calls, QStringList({"begin 1000", "step 100/100", "end"}));
}

TEST(BasemapDraw, CancelStopsAtTheCancellingGroup)
{
    DrawLog log;
    ZrBasemap page;
    for (const char* n : {"a", "b", "c"})
        page.AddGroup(MakeGroup(n, &log));
    static_cast<RecordingGroup*>(page.FindGroup("b"))->cancelOnDraw = true;
    page.ViewVisible(kViewData) = true;
    page.SetCurrentGroup("a", -1);
    RecordingSink sink;
    SinkInstaller installer(&sink);
    EXPECT_FALSE(page.Draw(nullptr, page.GetDrawContext()));
    // The order is c=2, then b=1, which cancels. The current group a would have been drawn last
    // and is not reached.
    EXPECT_EQ(log.drawn, QStringList({"c", "b"}));
    // The step is missing, yet the display is still closed with "end" after a cancel.
    EXPECT_EQ(sink.calls, QStringList({"begin 1000", "end"}));
}

TEST(BasemapExtent, FullExtentCountsShownGroupsOnlyElsePaperOrPageRect)
{
    DrawLog log;
    ZrBasemap page;
    page.SetPageRect(D2DBox(1, 2, 3, 4));
    ZrPaperSize paper;
    paper.Width = 21;
    paper.Height = 29.7;
    page.SetPaperSize(paper);
    auto hiddenView = MakeGroup("far", &log, "Hidden");
    hiddenView->extent = D2DBox(100, 200, 100, 200);
    page.AddGroup(std::move(hiddenView));
    page.ViewVisible("Hidden") = false;
    auto hidden = MakeGroup("hid", &log);
    hidden->extent = D2DBox(-50, -40, 0, 1);
    hidden->visible = false;
    page.AddGroup(std::move(hidden));
    page.AddGroup(MakeGroup("noextent", &log));
    page.ViewVisible(kViewData) = true;

    // The shown view holds just a hidden group and one without an extent, so nothing counts and
    // the fallback is used: the page rectangle for false, the paper for true.
    ExpectPageBox(*page.GetFullExtent(false), 1, 2, 3, 4);
    ExpectPageBox(*page.GetFullExtent(true), 0, 21, 0, 29.7);
    ZrTemplate turned;
    // A turned template exchanges the sides, so the 21 by 29.7 paper becomes 29.7 wide and 21
    // high.
    turned.Rotation = 90;
    page.SetTemplate(turned);
    ExpectPageBox(*page.GetFullExtent(true), 0, 29.7, 0, 21);

    auto shown = MakeGroup("shown", &log);
    shown->extent = D2DBox(25, 30, -5, 10);
    page.AddGroup(std::move(shown));
    // The turned paper, 0 to 29.7 by 0 to 21, is joined with the group's 25 to 30 by -5 to 10,
    // which gives 0 to 30 by -5 to 21. With false the group's box stands alone.
    ExpectPageBox(*page.GetFullExtent(true), 0, 30, -5, 21);
    ExpectPageBox(*page.GetFullExtent(false), 25, 30, -5, 10);
    // The view extent ignores visibility.
    ExpectPageBox(page.GetViewExtent("Hidden"), 100, 200, 100, 200);
    // "ALL" joins the boxes of far, hid and shown, hidden or not. A view name without groups falls
    // back to the page rectangle.
    ExpectPageBox(page.GetViewExtent("ALL"), -50, 200, -5, 200);
    ExpectPageBox(page.GetViewExtent("Nothing"), 1, 2, 3, 4);
}

TEST(BasemapPick, SmallestContainingShownGroupWinsBorderMisses)
{
    DrawLog log;
    ZrBasemap page;
    auto add = [&](const char* name, D2DBox box, const QString& view = kViewData) {
        auto g = MakeGroup(name, &log, view);
        g->extent = box;
        return page.AddGroup(std::move(g));
    };
    CBaseGroup* big = add("big", D2DBox(0, 10, 0, 10));
    add("small", D2DBox(2, 4, 2, 4));
    add("same", D2DBox(2, 4, 2, 4));
    // The smallest box around (3, 3), but in a hidden view, so it must not win.
    add("tiny", D2DBox(2.5, 3, 2.5, 3), "Off");
    page.ViewVisible(kViewData) = true;
    page.ViewVisible("Off") = false;

    // A preferred group wins over smaller ones only if it contains the point itself; (-1, 5) lies
    // outside big and picks nothing.
    struct Case {
        D2DPoint p;
        CBaseGroup* preferred;
        QString expect;
    } cases[] = {
        {{3, 3}, nullptr, "same"},   // "same" < "small" in key order, equal areas
        {{3, 3}, big, "big"},        // the preferred group qualifies
        {{2, 3}, nullptr, "big"},    // on the small ones' border
        {{10, 5}, nullptr, ""},      // on the big one's border
        {{8, 8}, nullptr, "big"},
        {{-1, 5}, big, ""},
    };
    for (const Case& c : cases) {
        CBaseGroup* g = page.PickGroup(c.p, c.preferred);
        // A null result becomes a null string, which compares equal to the empty text used in the
        // table for no hit.
        EXPECT_EQ(g ? g->name : QString(), c.expect) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(page.PickGroupName({8, 8}), "big");
}

TEST(BasemapViews, OffsetRenameRemoveAndViewGroups)
{
    DrawLog log;
    ZrMemoryLayerTree tree;
    ZrBasemap page;
    page.SetLayerTree(&tree);
    page.SetPageRect(D2DBox(1, 5, 1, 5));
    page.AddGroup(MakeGroup("d1", &log));
    page.AddGroup(MakeGroup("t1", &log, kViewBaseMap));
    page.AddGroup(MakeGroup("t2", &log, kViewBaseMap));
    auto* d1 = static_cast<RecordingGroup*>(page.FindGroup("d1"));
    auto* t1 = static_cast<RecordingGroup*>(page.FindGroup("t1"));

    // Not movable: nothing moves.
    page.OffsetView(kViewBaseMap, 1, 1);
    page.OffsetView(kViewData, 1, 1);
    EXPECT_TRUE(t1->offsets.empty());
    ExpectPageBox(*page.GetPageRect(), 1, 5, 1, 5);

    // A view starts out fixed, so both flags must be set before an offset has an effect.
    page.SetViewMovable(kViewBaseMap, true);
    page.SetViewMovable(kViewData, true);
    page.OffsetView(kViewBaseMap, 0.5, -0.25);
    ASSERT_EQ(t1->offsets.size(), 1u);
    EXPECT_EQ(t1->offsets[0].dx, 0.5);
    EXPECT_TRUE(t1->offsets[0].force);
    page.OffsetView("data", 2, 3); // flags are per exact name: "data" is fixed
    ExpectPageBox(*page.GetPageRect(), 1, 5, 1, 5);
    page.OffsetView(kViewData, 2, 3); // the data view moves the page rectangle
    // Offset by (2, 3), x goes from 1..5 to 3..7 and y from 1..5 to 4..8. The groups of the data
    // view receive no offset of their own, as d1 shows.
    ExpectPageBox(*page.GetPageRect(), 3, 7, 4, 8);
    EXPECT_TRUE(d1->offsets.empty());

    auto names = [](const std::vector<CBaseGroup*>& list) {
        QStringList out;
        for (auto* g : list)
            out << g->name;
        return out;
    };
    // Here the view name matches in any letter case, unlike the movable flags above.
    EXPECT_EQ(names(page.GetViewGroups("base map")), QStringList({"t1", "t2"}));
    // The list follows the draw order, 0, 1, 2; by key d1 would be first.
    EXPECT_EQ(names(page.GetViewGroups("all")), QStringList({"t1", "t2", "d1"}));

    EXPECT_TRUE(page.RenameView(kViewBaseMap, "Layout"));
    EXPECT_EQ(t1->GetViewName(), "Layout");
    // Renaming keeps the view's place and its groups in the tree, and changes the view name stored
    // in the groups too.
    EXPECT_EQ(PageTreeLayout(tree), QStringList({"Layout: t1 t2", "Data: d1"}));
    EXPECT_FALSE(page.RenameView("Nowhere", "X"));

    EXPECT_TRUE(page.RenameGroup(t1, "t9"));
    EXPECT_EQ(page.FindGroup("t9"), t1);
    EXPECT_EQ(page.FindGroup("t1"), nullptr);
    // Map key, object and tree text change together, and the group pointer stays valid.
    EXPECT_EQ(tree.GetItemText(t1->treeItem), "t9");
    EXPECT_FALSE(page.RenameGroup(t1, "d1")); // taken: never overwrites
    EXPECT_EQ(page.FindGroup("d1"), d1);

    EXPECT_TRUE(page.RemoveView("Layout"));
    EXPECT_EQ(PageTreeLayout(tree), QStringList({"Data: d1"}));
    EXPECT_EQ(page.GetGroupCount(), 1);
    // Removing the view deleted the two groups in front of it, so d1 moves from order 2 to 0.
    EXPECT_EQ(d1->drawOrder, 0);
}

TEST(BasemapPage, ScaleDenominatorFollowsScaleAndSettingsFileSitsBesideMap)
{
    ZrBasemap page;
    page.SetScale(100, 100);
    page.SetScaleDenominator(10000);
    // The denominator grows with the x scale: 10000 * 250 / 100 = 25000. Going by y, 200 / 100,
    // would give 20000.
    EXPECT_DOUBLE_EQ(page.SetScale(250, 200), 25000);
    EXPECT_EQ(page.GetScaleX(), 250);
    EXPECT_EQ(page.GetScaleY(), 200);

    page.SetFilePath("/data/survey/North Block.map");
    EXPECT_EQ(page.GetIniFilePath(), "/data/survey/ZrMap_North Block.ini");
}

TEST(BasemapPage, DataOutlineFromPageRectOrTransformedRange)
{
    ZrBasemap page;
    page.SetScale(1000, 1000); // 10 m per cm
    page.SetMapDataRect(D2DBox(5000, 15000, 20000, 30000));
    page.SetPageRect(D2DBox(2, 12, 3, 13));
    ZrTemplate t;
    // Widens the page rectangle by 1 cm on each side before it is converted, so 2..12 by 3..13
    // becomes 1..13 by 2..14.
    t.DataExtend = 1;
    page.SetTemplate(t);
    page.BuildDataOutline();
    const auto& o = page.GetDataOutline();
    ASSERT_EQ(o.size(), 4u);
    // Page (1, 14) and (13, 2) on the map: x = 5000 + (px - 2) * 1000,
    // y = 30000 - (py - 3) * 1000.
    const double x1 = 4000, y1 = 19000, x2 = 16000, y2 = 31000;
    // Page y runs down and map y runs up, so the page's lower limit 2 becomes the map's upper
    // limit 31000.
    const D2DPoint expect[] = {{x1, y2}, {x1, y1}, {x2, y1}, {x2, y2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(o[i].x, expect[i].x, 1e-6) << i;
        EXPECT_NEAR(o[i].y, expect[i].y, 1e-6) << i;
    }

    page.SetRangeNeedsTransform(1);
    page.SetCoordinateSystem("UTM 50N", "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
    page.SetDataRange(D2DBox(117, 118, 30, 31));
    page.BuildDataOutline();
    // Four edges of 101 points each, so that an edge can curve under the projection instead of
    // being drawn straight from corner to corner.
    ASSERT_EQ(page.GetDataOutline().size(), 404u);
    // Corners repeat at the joins of the edges; x grows eastward.
    const auto& t4 = page.GetDataOutline();
    EXPECT_NEAR(t4[100].x, t4[101].x, 1e-6);
    EXPECT_NEAR(t4[100].y, t4[101].y, 1e-6);
    // Point 202 begins the third edge, two corners on from point 0, so it lies on the opposite
    // side of the range. One degree of longitude near latitude 30 is about 96 km, well above the
    // 50 km asked for.
    EXPECT_GT(t4[202].x, t4[0].x + 50000);
    EXPECT_GT(t4[0].x, 100000);

    // A range shrunk to a single point still gives the full number of points, here all from the
    // same position.
    page.SetDataRange(D2DBox(117, 117, 30, 30));
    page.BuildDataOutline();
    ASSERT_EQ(page.GetDataOutline().size(), 404u);
    EXPECT_EQ(page.GetDataOutline().front().x, page.GetDataOutline().back().x);
}

namespace basemap_tests {

// A paper table in a folder of its own, holding the given papers.
class PaperFixture {
public:
    // The folders and the message sink are shared settings, so two of these fixtures alive at once
    // would overwrite each other's folders.
    PaperFixture()
    {
        SetPaperMessageSink([](const QString&, const QString&) {});
        SetMapProgramFolder(m_dir.path() + "/program");
        SetMapUserFolder(m_dir.path() + "/user");
        table = std::make_unique<PaperSizeTable>();
        table->Append(std::unique_ptr<ZrPaperSize>(new ZrPaperSize{"A4", 21.0, 29.7}));
        table->Append(std::unique_ptr<ZrPaperSize>(new ZrPaperSize{"Strip", 10.0, 50.0}));
    }
    ~PaperFixture()
    {
        // The table goes first, while the folders still point into the temporary directory. The
        // settings are then cleared before m_dir is destroyed and removes that directory.
        table.reset();
        SetMapProgramFolder(QString());
        SetMapUserFolder(QString());
        SetPaperMessageSink({});
    }
    std::unique_ptr<PaperSizeTable> table;

private:
    QTemporaryDir m_dir;
};

// The inner margins come as top, bottom, left, right. One outer margin serves all four sides.
ZrTemplate PageTemplate(const char* name, const char* paper, int rotation, double inT, double inB, double inL,
                    double inR, double out, double frame, double extend)
{
    ZrTemplate t;
    t.name = name;
    t.paperName = paper;
    t.Rotation = rotation;
    t.in_Top = inT;
    t.in_Bottom = inB;
    t.in_Left = inL;
    t.in_Right = inR;
    t.out_Top = t.out_Bottom = t.out_Left = t.out_Right = out;
    t.frameSize = frame;
    t.DataExtend = extend;
    return t;
}

} // namespace basemap_tests
using namespace basemap_tests;

TEST(BasemapLayout, TemplateCasesGivePaperMarginsAndPageRect)
{
    // scale is in map units per centimetre of paper. The expected margins are listed inner before
    // outer for each axis, left and right first, then top and bottom, which is not the argument
    // order of PageTemplate.
    struct Case {
        const char* what;
        ZrTemplate tmpl;
        D2DBox range;
        double scale;
        double paperW, paperH;
        double inL, inR, outL, outR, inT, inB, outT, outB;
        D2DBox pageRect;
    };
    // The data needs 14 cm where 13 are free. The horizontal margins 1, 3, 1 and 1 add up to 6, so
    // each gives up a sixth of itself: 3 becomes 2.5 and 1 becomes about 0.83.
    const double s6 = 1.0 / 6.0;
    // pageRect starts after the outer margin, frame, inner margin and data extension. In the exact
    // fit that is 1 + 0.5 + 1 + 0.5 = 3, and 1300 / 100 = 13 cm of data end at 16. The 11.7 cm
    // left over vertically is halved between the equal inner margins: 2 + 5.85 = 7.85.
    const Case cases[] = {
        {"adaptive: the paper is sized to the data",
         PageTemplate("Adaptive(Horizontal)", "A4", 0, 0, 0, 0, 0, 0, 0, 0.5), D2DBox(0, 1000, 0, 500), 100,
         11, 6, 0, 0, 0, 0, 0, 0, 0, 0, D2DBox(0.5, 10.5, 0.5, 5.5)},
        {"adaptive name in any case, turned paper",
         PageTemplate("ADAPTIVE(vertical)", "A4", 90, 1, 2, 0.5, 0.5, 1, 0.25, 0.5), D2DBox(0, 1000, 0, 500), 100,
         // X = .25+1+.5+10+.5+.25+1+1 = 14.5, Y = 1+.25+1+5+2+.25+1+1 = 11.5
         11.5, 14.5, 0.5, 0.5, 1, 1, 1, 2, 1, 1, D2DBox(2.25, 12.25, 2.75, 7.75)},
        {"exact fit keeps the margins; vertical slack goes to the inner margins by share",
         PageTemplate("Portrait", "a4", 0, 2, 2, 1, 3, 1, 0.5, 0.5), D2DBox(0, 1300, 0, 1000), 100,
         // 21 - (1+.5+1+.5) - (1+.5+3+.5) = 13; 29.7 - 4 - 4 - 10 = 11.7
         21, 29.7, 1, 3, 1, 1, 7.85, 7.85, 1, 1, D2DBox(3, 16, 9.85, 19.85)},
        {"1 cm too wide: the four horizontal margins give it up by share",
         PageTemplate("Portrait", "A4", 0, 2, 2, 1, 3, 1, 0.5, 0.5), D2DBox(0, 1400, 0, 1000), 100,
         21, 29.7, 1 - s6, 3 - 3 * s6, 1 - s6, 1 - s6, 7.85, 7.85, 1, 1,
         D2DBox(2 * (1 - s6) + 1, 2 * (1 - s6) + 15, 9.85, 19.85)},
        {"turned paper: the long side across; zero inner margins share equally",
         PageTemplate("Landscape", "A4", 1, 0, 0, 0, 0, 1, 0, 0), D2DBox(0, 2000, 0, 1500), 100,
         // across 29.7 - 2 - 20 = 7.7, down 21 - 2 - 15 = 4
         21, 29.7, 3.85, 3.85, 1, 1, 2, 2, 1, 1, D2DBox(4.85, 24.85, 3, 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new table and page for each case, so a result cannot come from an earlier one.
        PaperFixture papers;
        ZrBasemap page;
        page.ApplyPaperTemplate(c.range, c.tmpl, c.scale, 10000, "m", papers.table.get());
        const ZrPaperSize& p = *page.GetPaperSize();
        // The table's spelling is kept even where the template asks for "a4", and an adaptive page
        // keeps the name although its size is new.
        EXPECT_EQ(p.Media, "A4");
        EXPECT_NEAR(p.Width, c.paperW, 1e-9);
        EXPECT_NEAR(p.Height, c.paperH, 1e-9);
        const ZrTemplate& t = *page.GetTemplate();
        EXPECT_EQ(t.name, c.tmpl.name);
        EXPECT_NEAR(t.in_Left, c.inL, 1e-9);
        EXPECT_NEAR(t.in_Right, c.inR, 1e-9);
        EXPECT_NEAR(t.out_Left, c.outL, 1e-9);
        EXPECT_NEAR(t.out_Right, c.outR, 1e-9);
        EXPECT_NEAR(t.in_Top, c.inT, 1e-9);
        EXPECT_NEAR(t.in_Bottom, c.inB, 1e-9);
        EXPECT_NEAR(t.out_Top, c.outT, 1e-9);
        EXPECT_NEAR(t.out_Bottom, c.outB, 1e-9);
        ExpectPageBox(*page.GetPageRect(), c.pageRect.xmin, c.pageRect.xmax, c.pageRect.ymin, c.pageRect.ymax);
        // The map rectangle is the range as given. The data extension takes up room on the paper
        // without widening it.
        ExpectPageBox(*page.GetMapDataRect(), c.range.xmin, c.range.xmax, c.range.ymin, c.range.ymax);
        EXPECT_EQ(page.GetScaleX(), c.scale);
        EXPECT_EQ(page.GetScaleY(), c.scale);
        EXPECT_EQ(page.GetScaleDenominator(), 10000);
        EXPECT_EQ(page.GetUnitName(), "m");
    }
}

TEST(BasemapLayout, UnknownPaperOrZeroScaleChangesNothing)
{
    PaperFixture papers;
    ZrBasemap page;
    // Values that a successful call would replace, so the checks at the end can see whether a
    // refused call wrote anything.
    page.SetPageRect(D2DBox(1, 2, 3, 4));
    page.SetUnitName("ft");
    // The fixture's table has no paper named "Letter".
    page.ApplyPaperTemplate(D2DBox(0, 10, 0, 10), PageTemplate("T", "Letter", 0, 1, 1, 1, 1, 1, 0, 0), 1, 100, "m",
                            papers.table.get());
    // The range is divided by the scale to get centimetres, which zero, NaN and infinity make
    // meaningless. NaN also compares false with everything, so a plain test for zero would let it
    // through.
    for (double scale : {0.0, std::nan(""), HUGE_VAL})
        page.ApplyPaperTemplate(D2DBox(0, 10, 0, 10), PageTemplate("T", "A4", 0, 1, 1, 1, 1, 1, 0, 0), scale, 100,
                                "m", papers.table.get());
    ExpectPageBox(*page.GetPageRect(), 1, 2, 3, 4);
    EXPECT_EQ(page.GetUnitName(), "ft");
    EXPECT_TRUE(page.GetPaperSize()->Media.isEmpty());
    EXPECT_EQ(page.GetScaleX(), 0);
}

namespace basemap_tests {

// A recording group that can also be built as part of the page surround. It copies the extent and
// owner at the moment of each call, so tests can tell what had been set before Build ran and not
// just what holds afterwards.
class SurroundGroup : public RecordingGroup, public ZrSurroundItem {
public:
    using RecordingGroup::RecordingGroup;
    void Build(ZrBasemap& page) override
    {
        builtOn = &page;
        extentAtBuild = pageExtent;
        ownerAtBuild = GetOwner();
    }
    void SetCoordinateSystemName(const QString& name) override
    {
        csName = name;
        ownerAtCsName = GetOwner();
    }
    void SetFrameWidth(double w) override { frameWidth = w; }

    ZrBasemap* builtOn = nullptr;
    ZrBase* ownerAtBuild = nullptr;
    // A pointer value that no page can have and that is not dereferenced. It separates "called
    // without an owner", which gives null, from "not called at all".
    ZrBase* ownerAtCsName = reinterpret_cast<ZrBase*>(1);
    D2DBox extentAtBuild;
    QString csName;
    double frameWidth = -1;
};

} // namespace basemap_tests
using namespace basemap_tests;

TEST(BasemapSurround, PlacingAgainReplacesAndHeadsTheView)
{
    DrawLog log;
    ZrMemoryLayerTree tree;
    ZrBasemap page;
    page.SetLayerTree(&tree);
    page.SetCoordinateSystem("Beijing 1954 / GK 20", "+proj=tmerc");
    page.AddGroup(MakeGroup("Title", &log, kViewBaseMap));
    page.AddGroup(MakeGroup("Contour", &log));

    auto first = std::make_unique<SurroundGroup>("whatever", &log, kViewBaseMap);
    page.PlaceScaleBar(std::move(first));
    auto second = std::make_unique<SurroundGroup>("whatever", &log, kViewBaseMap);
    SurroundGroup* bar = second.get();
    EXPECT_EQ(page.PlaceScaleBar(std::move(second)), bar);

    // The first bar is logged under the fixed key, so its own name "whatever" was replaced when it
    // was placed.
    EXPECT_EQ(log.destroyed, QStringList({"Scale Bar"}));
    EXPECT_EQ(page.FindGroup(kKeyScaleBar), bar);
    EXPECT_EQ(bar->name, kKeyScaleBar);
    EXPECT_EQ(PageTreeLayout(tree), QStringList({"Base Map: Scale Bar Title", "Data: Contour"}));
    // Placed at the head of the first view, ahead of Title, so the count starts with it.
    EXPECT_EQ(bar->drawOrder, 0);
    EXPECT_EQ(bar->csName, "Beijing 1954 / GK 20");
    EXPECT_EQ(bar->ownerAtCsName, nullptr); // named before it joined the page
    EXPECT_EQ(bar->builtOn, &page);
    // Unlike the coordinate system name, Build comes after the group has joined the page, so it
    // can rely on GetOwner.
    EXPECT_EQ(bar->ownerAtBuild, &page);

    // Null places nothing and does not remove the group already there.
    EXPECT_EQ(page.PlaceTitle(nullptr), nullptr);
    EXPECT_NE(page.FindGroup("Title"), nullptr);
    // A plain group is stored unbuilt under the fixed key.
    page.PlaceNorthArrow(MakeGroup("n", &log, kViewBaseMap));
    EXPECT_NE(page.FindGroup(kKeyNorthArrow), nullptr);
}

TEST(BasemapSurround, FrameIsSizedFromPageRectAndTemplateBeforeBuilding)
{
    DrawLog log;
    ZrBasemap page;
    page.SetPageRect(D2DBox(4, 14, 5, 25));
    page.SetTemplate(PageTemplate("T", "A4", 0, 1, 2, 0.5, 1.5, 1, 0.3, 0.25));
    auto frame = std::make_unique<SurroundGroup>("f", &log, kViewBaseMap);
    SurroundGroup* f = frame.get();
    page.PlaceFrame(std::move(frame));
    // Outward from the page rectangle come the data extension, the inner margin of that side and
    // the frame width; the outer margin has no part in it. The left edge is 4 - 0.25 - 0.5 - 0.3 =
    // 2.95. The lower y limit uses the top margin, because page y runs downward.
    ExpectPageBox(f->extentAtBuild, 4 - 0.25 - 0.5 - 0.3, 14 + 0.25 + 1.5 + 0.3, 5 - 0.25 - 1 - 0.3, 25 + 0.25 + 2 + 0.3);
    EXPECT_DOUBLE_EQ(f->frameWidth, 0.3);
    EXPECT_EQ(page.FindGroup(kKeyFrame), f);
}

namespace basemap_tests {

// The empty image gives GetImage something to return, which the test of property files needs.
std::unique_ptr<ZrGrid> MakeGrid(const QString& name, const QString& path, bool visible = true)
{
    auto grid = std::make_unique<ZrGrid>();
    grid->name = name;
    grid->SetGridPath(path);
    grid->visible = visible;
    grid->SetImage(std::make_unique<CmImage>());
    return grid;
}

} // namespace basemap_tests

TEST(BasemapGrids, LookupsByKeyOrderVisibilityAndPreference)
{
    DrawLog log;
    ZrBasemap page;
    page.AddGroup(MakeGroup("A plain", &log));
    ZrGrid* hidden = static_cast<ZrGrid*>(page.AddGroup(MakeGrid("B hidden", "/d/b.grd", false)));
    ZrGrid* shown = static_cast<ZrGrid*>(page.AddGroup(MakeGrid("C shown", "/d/C.GRD")));
    ZrGrid* later = static_cast<ZrGrid*>(page.AddGroup(MakeGrid("D later", "/d/c.grd")));
    page.AddGroupToView(kKeyMeshLines, MakeGroup("m", &log, kViewBaseMap), true);

    // The first grid by key counts even if it is hidden; the plain group before it is passed over.
    EXPECT_EQ(page.FindFirstGrid(), hidden);
    EXPECT_EQ(page.FindVisibleGrid(nullptr), shown);
    EXPECT_EQ(page.FindVisibleGrid(later), later);
    EXPECT_EQ(page.FindVisibleGrid(hidden), shown); // a hidden preference is no preference
    ZrGrid stranger;
    EXPECT_EQ(page.FindVisibleGrid(&stranger), nullptr); // visible, but not on this page
    EXPECT_EQ(page.FindMeshLines(), page.FindGroup(kKeyMeshLines));

    // Paths match in any letter case, so both "/d/C.GRD" and "/d/c.grd" are replaced, not just the
    // first hit.
    EXPECT_TRUE(page.ReplaceGridPath("/d/c.grd", "/e/new.grd"));
    EXPECT_EQ(shown->GetGridPath(), "/e/new.grd");
    EXPECT_EQ(later->GetGridPath(), "/e/new.grd");
    EXPECT_EQ(hidden->GetGridPath(), "/d/b.grd");
    EXPECT_FALSE(page.ReplaceGridPath("/d/none.grd", "/x.grd"));
}

namespace basemap_tests {

// Points the image-assist folder at a temporary folder while it lives, so
// property files written by renames land there.
class ScopedAssistFolder {
public:
    // The old folder is remembered before the new one is set. The destructor body restores it
    // before the members are destroyed, so the setting is back before the temporary folder is
    // removed.
    ScopedAssistFolder() : m_previous(GetAssistDirectory()) { SetAssistDirectory(m_dir.path() + "/imgasst"); }
    ~ScopedAssistFolder() { SetAssistDirectory(m_previous); }
    QString Folder() const { return m_dir.path() + "/imgasst"; }
    QString Root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// A legend reduced to its type, its name and the name of the grid it belongs to, enough to see
// whether the page updates the link.
class LinkedLegend : public CBaseGroup, public ZrGridNameLink {
public:
    LinkedLegend(const QString& legendName, const QString& grid) : m_grid(grid)
    {
        type = kGroupTypeLegend;
        name = legendName;
    }
    QString GetLinkedGridName() const override { return m_grid; }
    void SetLinkedGridName(const QString& n) override { m_grid = n; }

private:
    QString m_grid;
};

} // namespace basemap_tests

TEST(BasemapGrids, LegendsFollowARenamedGridOnly)
{
    DrawLog log;
    ScopedAssistFolder assist;
    ZrBasemap page;
    ZrGrid* grid = static_cast<ZrGrid*>(page.AddGroup(MakeGrid("Mag", "/d/mag.grd")));
    // "MAG" differs from the grid's name "Mag" in letter case and must still count as a link to
    // it.
    auto* ofGrid = static_cast<LinkedLegend*>(page.AddGroup(std::make_unique<LinkedLegend>("L1", "MAG")));
    auto* other = static_cast<LinkedLegend*>(page.AddGroup(std::make_unique<LinkedLegend>("L2", "Gravity")));
    auto plainGroup = MakeGroup("Mag2", &log);
    CBaseGroup* plain = page.AddGroup(std::move(plainGroup));

    EXPECT_TRUE(page.RenameGroup(grid, "Mag RTP"));
    EXPECT_EQ(ofGrid->GetLinkedGridName(), "Mag RTP");
    EXPECT_EQ(other->GetLinkedGridName(), "Gravity");
    // A plain layer's rename leaves the legends alone.
    EXPECT_TRUE(page.RenameGroup(plain, "Gravity"));
    EXPECT_EQ(other->GetLinkedGridName(), "Gravity");
}

TEST(BasemapGrids, RenamingAGridMovesItsPropertyFileAndDeletingRemovesThem)
{
    ScopedAssistFolder scoped;
    const QString assist = scoped.Folder();
    ZrBasemap page;
    page.SetFilePath(scoped.Root() + "/maps/North.map");
    // The file name joins the map's base name and the group's key: North.map and Mag give
    // North_Mag.pro.
    EXPECT_EQ(page.GridPropertyPath("Mag"), assist + "/North_Mag.pro");

    ZrGrid* grid = static_cast<ZrGrid*>(page.AddGroup(MakeGrid("Mag", "/d/mag.grd")));
    grid->GetImage()->SetPropertyPath(page.GridPropertyPath("Mag"));
    // The file must exist before the rename, otherwise its absence under the old name later would
    // prove nothing.
    ASSERT_TRUE(grid->GetImage()->SaveGridProperty());
    ASSERT_TRUE(QFile::exists(assist + "/North_Mag.pro"));

    EXPECT_TRUE(page.RenameGroup(grid, "Mag RTP"));
    EXPECT_FALSE(QFile::exists(assist + "/North_Mag.pro"));
    EXPECT_TRUE(QFile::exists(assist + "/North_Mag RTP.pro"));
    // The image has to learn the new path as well, or its next save would bring back the file
    // under the old name.
    EXPECT_EQ(grid->GetImage()->GetPropertyPath(), assist + "/North_Mag RTP.pro");
    EXPECT_EQ(page.FindGroup("Mag RTP"), grid);

    // Works from the page's present grids, so the file is found under the new name.
    page.DeleteGridPropertyFiles();
    EXPECT_FALSE(QFile::exists(assist + "/North_Mag RTP.pro"));
}

TEST(BasemapTreeModel, StaleHandlesAreIgnored)
{
    ZrMemoryLayerTree tree;
    ZrTreeItem view = tree.InsertItem("Data", kTreeImageView, nullptr, false);
    ZrTreeItem a = tree.InsertItem("a", kTreeImageGroup, view, false);
    // With true the item goes to the head of its parent, so b stands before a although it was
    // inserted later.
    ZrTreeItem b = tree.InsertItem("b", kTreeImageGroup, view, true);
    tree.SelectItem(a);
    EXPECT_EQ(tree.GetChildItem(view), b);
    EXPECT_EQ(tree.GetNextSiblingItem(b), a);
    EXPECT_EQ(tree.GetParentItem(a), view);
    // Deleting the view takes its children along, and the selection on a is dropped with them.
    tree.DeleteItem(view);
    EXPECT_EQ(tree.ItemCount(), 0);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    // Handles of deleted items: every call is a no-op or an empty answer.
    tree.SetItemText(a, "x");
    tree.DeleteItem(b);
    EXPECT_EQ(tree.GetItemText(a), QString());
    EXPECT_EQ(tree.GetItemGroup(a), nullptr);
    EXPECT_EQ(tree.GetNextSiblingItem(b), nullptr);
    // A stale parent makes a root item rather than touching freed memory.
    ZrTreeItem c = tree.InsertItem("c", kTreeImageGroup, a, false);
    EXPECT_EQ(tree.GetRootItem(), c);
}
