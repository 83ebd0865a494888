#include "BasemapTestSupport.h"
#include "SecPageTestSupport.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrLayerTree.h"
#include "map/model/ZrSecBasemap.h"
#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zr::model;
using namespace zr::model::test;

namespace sec_page_tests {

// The order comes before the rectangle here.
ParentName View(int id, int parent, const QString& name, int kind, int order, const D2DBox& rect = D2DBox())
{
    return zr::model::test::View(id, parent, name, kind, rect, order);
}

// A group that paints its page rectangle in its colour and logs its name.
class PaintingGroup : public CBaseGroup {
public:
    PaintingGroup(const QString& groupName, DrawLog* log, QRgb color = 0, const D2DBox& rect = D2DBox())
        : m_log(log), m_color(color), m_rect(rect)
    {
        name = groupName;
    }
    bool DrawClipped(QPainter* dc, MapDrawContext* ctx) override
    {
        if (m_log)
            m_log->drawn << name;
        if (dc && ctx && !m_rect.IsEmpty()) {
            const QPoint a = ctx->PageToDevice(D2DPoint{m_rect.xmin, m_rect.ymin});
            const QPoint b = ctx->PageToDevice(D2DPoint{m_rect.xmax, m_rect.ymax});
            dc->fillRect(QRect(a, b - QPoint(1, 1)), QColor(m_color));
        }
        return !stopOnDraw;
    }
    D2DBox* GetMapExtent() override
    {
        pageExtent = m_rect;
        return &pageExtent;
    }
    bool stopOnDraw = false;

private:
    DrawLog* m_log;
    QRgb m_color;
    D2DBox m_rect;
};

// A section layer with a horizontal range, for the range sharing.
class RangeGroup : public CBaseGroup, public ZrSectionRangeLayer {
public:
    RangeGroup(int code, double s, double e, bool horizontalAxis = false) : start(s), end(e), axis(horizontalAxis)
    {
        type = code;
    }
    double GetHorizontalStart() const override { return start; }
    double GetHorizontalEnd() const override { return end; }
    void SetHorizontalRange(double e, double s) override
    {
        calls.push_back({e, s});
        start = s;
        end = e;
    }
    bool IsHorizontalAxis() const override { return axis; }
    double start, end;
    bool axis;
    std::vector<std::pair<double, double>> calls; // (end, start)
};

// Texts of the tree, depth first, children indented by two spaces, with the
// image and (for view items) the view id.
QStringList TreeLines(const ZrLayerTree& tree, ZrTreeItem item = nullptr, int depth = 0)
{
    QStringList out;
    for (ZrTreeItem i = item ? tree.GetChildItem(item) : tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) {
        QString line = QString(depth * 2, QLatin1Char(' ')) + tree.GetItemText(i) +
                       QStringLiteral(" [%1]").arg(tree.GetItemImage(i));
        if (tree.GetItemViewId(i) >= 0)
            line += QStringLiteral(" #%1").arg(tree.GetItemViewId(i));
        out << line;
        out << TreeLines(tree, i, depth + 1);
    }
    return out;
}

class ScopedAssist {
public:
    ScopedAssist() : m_previous(GetAssistDirectory()) { SetAssistDirectory(m_dir.path() + "/imgasst"); }
    ~ScopedAssist() { SetAssistDirectory(m_previous); }
    QString Folder() const { return m_dir.path() + "/imgasst"; }
    QString Root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

std::unique_ptr<ZrGrid> SecGrid(const QString& name)
{
    auto grid = std::make_unique<ZrGrid>();
    grid->name = name;
    grid->SetImage(std::make_unique<CmImage>());
    return grid;
}

} // namespace sec_page_tests
using namespace sec_page_tests;

TEST(SecPageViews, LookupsChildOrderChainsAndMovableFlags)
{
    ZrSecBasemap page;
    EXPECT_EQ(page.GetMaxViewId(), 0);
    EXPECT_TRUE(page.IsViewChainVisible(-1));
    // Children a, b, c of view 1 with orders 2, 2, 1: the exchange sort's
    // order of equal orders is c, b, a.
    page.AddViews({View(1, -1, "Main", kViewKindMain, 0), View(2, 1, "a", 4, 2), View(3, 1, "b", 4, 2),
                   View(4, 1, "c", 4, 1), View(5, 4, "leaf", 4, 0), View(6, -1, "Top", 2, 3)});
    std::vector<int> ids{99};
    page.GetChildViews(1, ids);
    EXPECT_EQ(ids, (std::vector<int>{99, 4, 3, 2})); // appended after what was there
    ids.clear();
    page.GetChildViews(-1, ids);
    EXPECT_EQ(ids, (std::vector<int>{1, 6}));
    EXPECT_EQ(page.GetMaxViewId(), 6);

    EXPECT_EQ(page.FindView("b", 1), page.GetViewById(3));
    EXPECT_EQ(page.FindView("B", 1), nullptr); // exact name
    EXPECT_EQ(page.FindView("b", -1), nullptr);
    EXPECT_EQ(page.GetViewById(42), nullptr);
    EXPECT_THROW(page.GetViewAt(6), std::invalid_argument);

    ids.clear();
    page.CollectViewTree(1, ids);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));

    // Hiding the grandparent hides the leaf's chain; an unknown id ends the walk.
    page.GetViewById(1)->bVisible = false;
    EXPECT_FALSE(page.IsViewChainVisible(5));
    EXPECT_FALSE(page.IsViewShown(*page.GetViewById(5)));
    EXPECT_TRUE(page.IsViewChainVisible(77));
    EXPECT_TRUE(page.IsViewShown(*page.GetViewById(6)));

    EXPECT_EQ(page.SetViewMovable(3, true), page.GetViewById(3));
    EXPECT_FALSE(page.IsViewMovable(3)); // nested views never move alone
    page.SetViewMovable(6, true);
    EXPECT_TRUE(page.IsViewMovable(6));
    EXPECT_EQ(page.SetViewMovable(42, true), nullptr);
    EXPECT_FALSE(page.IsViewMovable(42));
}

TEST(SecPageViews, DamagedParentCyclesEndTheWalks)
{
    ZrSecBasemap page;
    page.AddViews({View(1, 2, "x", 2, 0), View(2, 1, "y", 2, 1)});
    std::vector<int> ids;
    page.CollectViewTree(1, ids);
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
    EXPECT_TRUE(page.IsViewChainVisible(1));
    ZrMemoryLayerTree tree;
    page.SetLayerTree(&tree);
    page.RebuildLayerTree(false);
    EXPECT_EQ(tree.ItemCount(), 2);
    page.SetLayerTree(nullptr);
}

TEST(SecPageGroups, KeysByViewReplaceInTheSameViewAndShownRules)
{
    DrawLog log;
    ZrSecBasemap page;
    page.AddViews({View(3, -1, "V3", 2, 0), View(4, -1, "V4", 2, 1)});
    CBaseGroup* g3 = page.AddGroup("Grid", MakeGroup("x", &log), "V3", 3, false);
    CBaseGroup* g4 = page.AddGroup("Grid", MakeGroup("y", &log), "V4", 4, false);
    EXPECT_EQ(page.FindGroup("Grid_3"), g3);
    EXPECT_EQ(page.FindGroup("Grid_4"), g4);
    EXPECT_EQ(page.FindGroupInView("Grid", 4), g4);
    EXPECT_EQ(g3->GetName(), "Grid");
    EXPECT_EQ(g3->GetViewName(), "V3");
    EXPECT_EQ(g3->GetOwner(), &page);
    EXPECT_EQ(page.GroupKey(g4), "Grid_4");

    CBaseGroup* again = page.AddGroup("Grid", MakeGroup("z", &log), "V3", 3, false);
    EXPECT_EQ(log.destroyed, QStringList({"Grid"})); // the first Grid of view 3
    EXPECT_EQ(page.GetGroupCount(), 2);
    EXPECT_EQ(page.FindGroup("Grid_3"), again);
    // Without a tree the draw order is the count at adding.
    EXPECT_EQ(again->drawOrder, 1);

    std::vector<CBaseGroup*> groups{g4};
    page.GetViewGroups(3, groups);
    EXPECT_EQ(groups, (std::vector<CBaseGroup*>{again}));

    page.GetViewById(4)->bVisible = false;
    EXPECT_FALSE(page.IsGroupShown(g4));
    EXPECT_TRUE(page.IsGroupShown(again));
    again->visible = false;
    EXPECT_FALSE(page.IsGroupShown(again));
    EXPECT_FALSE(page.IsGroupShown(nullptr));
    CBaseGroup* loose = page.AddGroup("Loose", MakeGroup("l", &log), "Gone", 9, false);
    EXPECT_TRUE(page.IsGroupShown(loose)); // no record: not hidden by it

    // Renaming re-keys within the view and refuses a taken key.
    EXPECT_TRUE(page.RenameGroup(loose, "Moved"));
    EXPECT_EQ(page.FindGroup("Moved_9"), loose);
    EXPECT_EQ(page.FindGroup("Loose_9"), nullptr);
    page.AddGroup("Taken", MakeGroup("t", &log), "Gone", 9, false);
    EXPECT_FALSE(page.RenameGroup(loose, "Taken"));
    EXPECT_EQ(page.FindGroup("Moved_9"), loose);
    CBaseGroup stranger;
    EXPECT_FALSE(page.RenameGroup(&stranger, "x"));
}

TEST(SecPageViews, OffsetMovesTheSubtreeWithImmovableGroupsAndGridOutlines)
{
    DrawLog log;
    ZrSecBasemap page;
    page.AddViews({View(1, -1, "Set", 3, 0, D2DBox(0, 10, 0, 10)), View(2, 1, "S1", 4, 0, D2DBox(1, 5, 1, 5)),
                   View(3, 2, "Deep", 4, 0, D2DBox(2, 3, 2, 3)), View(4, -1, "Other", 2, 1, D2DBox(20, 30, 0, 5)),
                   View(5, 1, "NoRect", 4, 1)});
    auto* inChild = static_cast<RecordingGroup*>(page.AddGroup("a", MakeGroup("a", &log), "S1", 2, false));
    auto* deep = static_cast<RecordingGroup*>(page.AddGroup("b", MakeGroup("b", &log), "Deep", 3, false));
    auto* other = static_cast<RecordingGroup*>(page.AddGroup("c", MakeGroup("c", &log), "Other", 4, false));
    auto grid = SecGrid("g");
    grid->Outline() = {{1, 1}, {2, 2}};
    auto* g = static_cast<ZrGrid*>(page.AddGroup("g", std::move(grid), "Set", 1, false));
    ASSERT_FALSE(inChild->movable);

    page.OffsetView(1, 2.0, -1.0);
    ASSERT_EQ(inChild->offsets.size(), 1u);
    EXPECT_TRUE(inChild->offsets[0].force);
    EXPECT_EQ(inChild->offsets[0].dx, 2.0);
    EXPECT_EQ(inChild->offsets[0].dy, -1.0);
    EXPECT_EQ(deep->offsets.size(), 1u);
    EXPECT_TRUE(other->offsets.empty());
    EXPECT_EQ(g->Outline()[1].x, 4.0);
    EXPECT_EQ(g->Outline()[1].y, 1.0);
    const D2DBox& d = page.GetViewById(3)->rcView;
    EXPECT_EQ(d.xmin, 4.0);
    EXPECT_EQ(d.ymax, 2.0);
    EXPECT_EQ(page.GetViewById(4)->rcView.xmin, 20.0);
    EXPECT_TRUE(page.GetViewById(5)->rcView.IsEmpty()); // an empty rectangle stays empty
}

TEST(SecPageViews, ExtentOfShownFramesAndGroupsElseTheGroupsFullExtent)
{
    DrawLog log;
    ZrSecBasemap page;
    page.AddViews({View(1, -1, "Main", 0, 0, D2DBox(0, 10, 0, 5)), View(2, -1, "Item", 1, 1, D2DBox(-50, -40, 0, 1)),
                   View(3, -1, "Plan", 2, 2, D2DBox(2, 4, 2, 4)), View(4, 3, "Child", 4, 0, D2DBox(3, 3.5, 3, 3.5))});
    page.GetViewById(3)->bShowFrame = false;
    page.AddGroup("in child", std::make_unique<PaintingGroup>("", &log, 0, D2DBox(3, 30, 3, 4)), "Child", 4, false);
    page.AddGroup("loose", std::make_unique<PaintingGroup>("", &log, 0, D2DBox(-100, -90, 0, 1)), "None", 8, false);

    // The main frame, the child's frame and the child's group; never the item
    // view, the unframed view or a group without a view.
    D2DBox e = *page.GetViewsExtent();
    EXPECT_EQ(e.xmin, 0.0);
    EXPECT_EQ(e.xmax, 30.0);
    EXPECT_EQ(e.ymin, 0.0);
    EXPECT_EQ(e.ymax, 5.0);
    EXPECT_EQ(page.GetFullExtent(true)->xmax, 30.0); // navigation fits the views

    D2DBox sub;
    page.GetViewSubtreeExtent(sub, 3);
    EXPECT_EQ(sub.xmin, 3.0);
    EXPECT_EQ(sub.xmax, 30.0);

    // Every view hidden: the visible groups of the page instead.
    for (int id : {1, 2, 3})
        page.GetViewById(id)->bVisible = false;
    e = *page.GetViewsExtent();
    EXPECT_EQ(e.xmin, -100.0);
    EXPECT_EQ(e.xmax, 30.0);
}

TEST(SecPageTree, RebuildListsMainItemThenByOrderWithNestedViewsAndGroups)
{
    DrawLog log;
    ZrSecBasemap page;
    ZrMemoryLayerTree tree;
    page.SetLayerTree(&tree);
    // Array order differs from the listing order on purpose.
    std::vector<ParentName> views{View(5, -1, "Sections", 3, 1), View(6, 5, "Line 2", 4, 1),
                                  View(7, 5, "Line 1", 4, 0),    View(2, -1, "Legend", 1, 3),
                                  View(1, -1, "Page", 0, 2),     View(8, -1, "Plan", 2, 0)};
    views[0].nImage = 3;
    views[1].nImage = views[2].nImage = 5;
    views[4].nImage = 0;
    views[5].nImage = 2;
    page.AddViews(views);
    // Without a record of a view id a group sits at the root.
    CBaseGroup* line1 = page.AddGroup("Depth", MakeGroup("", &log), "Line 1", 7, false);
    CBaseGroup* grid = page.AddGroup("Res", SecGrid(""), "Line 1", 7, true);
    CBaseGroup* title = page.AddGroup("Title", MakeGroup("", &log), "", -1, true);
    CBaseGroup* plan = page.AddGroup("Mag", MakeGroup("", &log), "Plan", 8, false);

    const QStringList expected{"Page [0] #1",         "Title [6]",         "Legend [1] #2",
                               "Plan [2] #8",         "  Mag [6]",         "Sections [3] #5",
                               "  Line 1 [5] #7",     "    Res [7]",       "    Depth [6]",
                               "  Line 2 [5] #6"};
    EXPECT_EQ(TreeLines(tree), expected);
    // Draw orders follow the tree, top to bottom, through every level.
    EXPECT_EQ(title->drawOrder, 0);
    EXPECT_EQ(plan->drawOrder, 1);
    EXPECT_EQ(grid->drawOrder, 2);
    EXPECT_EQ(line1->drawOrder, 3);
    const LayerItemData data = page.GetItemData(grid->treeItem);
    EXPECT_EQ(data.nViewId, -1);
    EXPECT_EQ(data.pGroup, grid);
    EXPECT_EQ(page.GetItemData(page.FindViewTreeItem("line 1", 7)).nViewId, 7); // any case
    EXPECT_EQ(page.FindViewTreeItem("Line 1", 6), nullptr);

    // A rebuild gives the same listing without renumbering.
    line1->drawOrder = 10;
    page.RebuildLayerTree(true);
    EXPECT_EQ(TreeLines(tree), expected);
    EXPECT_EQ(line1->drawOrder, 10);
    EXPECT_EQ(tree.RedrawCount(), 1);

    // Renaming the main view renames its groups' view too: one item for it.
    page.AddGroup("Frame", MakeGroup("", &log), "Page", 1, false);
    EXPECT_TRUE(page.RenameMainView("Line1"));
    EXPECT_EQ(page.FindGroup("Frame_1")->GetViewName(), "Line1");
    EXPECT_EQ(TreeLines(tree).mid(0, 2), QStringList({"Line1 [0] #1", "  Frame [6]"}));
    EXPECT_EQ(TreeLines(tree).filter("Page").size(), 0);

    EXPECT_TRUE(page.RenameView("Line 2", 6, "Line B"));
    EXPECT_EQ(page.GetViewById(6)->strName, "Line B");
    EXPECT_TRUE(TreeLines(tree).contains("  Line B [5] #6"));
    // The view record's own name as the old one: it is renamed on the way.
    EXPECT_TRUE(page.RenameView(page.GetViewById(6)->strName, 6, "Line D"));
    EXPECT_TRUE(TreeLines(tree).contains("  Line D [5] #6"));
    EXPECT_TRUE(page.RenameView("Line D", 6, "Line B"));

    // Removing a group removes its item; clearing drops every item handle.
    page.RemoveGroup(plan);
    EXPECT_FALSE(TreeLines(tree).contains("  Mag [6]"));
    page.ClearLayerTree();
    EXPECT_EQ(tree.ItemCount(), 0);
    EXPECT_EQ(grid->treeItem, nullptr);
    page.SetLayerTree(nullptr);
    EXPECT_FALSE(page.RenameView("Line B", 6, "Line C")); // no tree
    EXPECT_EQ(page.GetViewById(6)->strName, "Line C");
    EXPECT_FALSE(ZrSecBasemap().RenameMainView("x")); // no main view
}

TEST(SecPageRanges, CoaxialViewsShareTheAxesRangeOthersKeepTheirOwn)
{
    ZrSecBasemap page;
    page.AddViews({View(1, -1, "Set", 3, 0), View(2, 1, "A", 4, 0), View(3, 1, "B", 4, 1), View(4, -1, "Else", 3, 1)});
    auto* axisA = static_cast<RangeGroup*>(
        page.AddGroup("axis", std::make_unique<RangeGroup>(kGroupTypeSectionAxis, 100, 400, true), "A", 2, false));
    auto* axisB = static_cast<RangeGroup*>(
        page.AddGroup("axis", std::make_unique<RangeGroup>(kGroupTypeSectionAxis, 50, 300, true), "B", 3, false));
    auto* vertical = static_cast<RangeGroup*>(
        page.AddGroup("depth", std::make_unique<RangeGroup>(kGroupTypeSectionAxis, -900, 900), "B", 3, false));
    auto* line = static_cast<RangeGroup*>(
        page.AddGroup("line", std::make_unique<RangeGroup>(kGroupTypeSectionLine, 120, 180), "A", 2, false));
    // A code without a horizontal range is left alone even when it could.
    auto* legend = static_cast<RangeGroup*>(
        page.AddGroup("legend", std::make_unique<RangeGroup>(kGroupTypeSectionLegend, 1, 2), "A", 2, false));
    auto* outside = static_cast<RangeGroup*>(
        page.AddGroup("line", std::make_unique<RangeGroup>(kGroupTypeSectionLine, 7, 8), "Else", 4, false));

    page.GetViewById(1)->bCoaxial = true;
    page.SyncSectionRanges(1);
    for (RangeGroup* g : {axisA, axisB, vertical, line}) {
        ASSERT_EQ(g->calls.size(), 1u);
        EXPECT_EQ(g->calls[0], std::make_pair(400.0, 50.0));
    }
    EXPECT_TRUE(legend->calls.empty());
    EXPECT_TRUE(outside->calls.empty());

    // Not coaxial: every layer gets its own range again.
    page.GetViewById(1)->bCoaxial = false;
    line->start = 10;
    line->end = 20;
    page.SyncSectionRanges(1);
    EXPECT_EQ(line->calls.back(), std::make_pair(20.0, 10.0));

    // Coaxial without a horizontal axis: no shared range to give, each keeps its own.
    page.GetViewById(4)->bCoaxial = true;
    page.SyncSectionRanges(4);
    ASSERT_EQ(outside->calls.size(), 1u);
    EXPECT_EQ(outside->calls[0], std::make_pair(8.0, 7.0));
    page.SyncSectionRanges(42); // no record: nothing
}

TEST(SecPageFiles, GridPropertyFilesFollowRenamesAndOnlyThisMapsFilesAreDeleted)
{
    ScopedAssist scoped;
    const QString assist = scoped.Folder();
    ZrSecBasemap page;
    page.SetFilePath(scoped.Root() + "/maps/Line1.zsec");
    EXPECT_EQ(page.GetIniFilePath(), scoped.Root() + "/maps/ZrSec_Line1.ini");
    page.AddViews({View(2, -1, "Plan", 2, 0)});
    auto* grid = static_cast<ZrGrid*>(page.AddGroup("A", SecGrid(""), "Plan", 2, false));
    grid->GetImage()->SetPropertyPath(page.GridPropertyPath("A_2"));
    page.SaveGridProperties();
    ASSERT_TRUE(QFile::exists(assist + "/Line1_A_2.pro"));

    EXPECT_TRUE(page.RenameGroup(grid, "B"));
    EXPECT_FALSE(QFile::exists(assist + "/Line1_A_2.pro"));
    EXPECT_TRUE(QFile::exists(assist + "/Line1_B_2.pro"));
    EXPECT_EQ(grid->GetImage()->GetPropertyPath(), assist + "/Line1_B_2.pro");
    page.LoadGridProperties();

    // A grid that still names a plan map's property file leaves it in place.
    auto* cloned = static_cast<ZrGrid*>(page.AddGroup("C", SecGrid(""), "Plan", 2, false));
    const QString planFile = scoped.Root() + "/Plan_Mag.pro";
    cloned->GetImage()->SetPropertyPath(planFile);
    ASSERT_TRUE(cloned->GetImage()->SaveGridProperty());
    page.DeleteGridProperties();
    EXPECT_FALSE(QFile::exists(assist + "/Line1_B_2.pro"));
    EXPECT_TRUE(QFile::exists(planFile));

    // A layer put in another's place (undo, rebuilds) shares its file: the
    // file stays. Removing a layer for good takes its own file along, a
    // foreign one stays.
    page.SaveGridProperties();
    ASSERT_TRUE(QFile::exists(assist + "/Line1_B_2.pro"));
    std::unique_ptr<CBaseGroup> swap = SecGrid("B");
    swap->SetViewId(2);
    ASSERT_TRUE(page.ReplaceGroup("B_2", swap));
    EXPECT_EQ(swap.get(), grid); // the old layer comes back to the caller
    EXPECT_TRUE(QFile::exists(assist + "/Line1_B_2.pro"));
    ASSERT_TRUE(page.ReplaceGroup("B_2", swap));
    EXPECT_TRUE(page.RemoveGroup(grid));
    EXPECT_FALSE(QFile::exists(assist + "/Line1_B_2.pro"));
    EXPECT_TRUE(page.RemoveGroup(cloned));
    EXPECT_TRUE(QFile::exists(planFile));
}

// ---- drawing ----

namespace sec_page_tests {

// 10 pixels per centimetre, origin at the device's corner.
QImage DrawPage(ZrSecBasemap& page, MapRenderFeedback* feedback = nullptr, bool* result = nullptr)
{
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xFFFFFFFFu);
    MapDrawContext* ctx = page.GetDrawContext();
    ctx->SetPixelsPerCm(10.0, 10.0);
    ctx->SetDeviceRect(ZrRect{0, 0, 120, 80});
    ctx->SetFeedback(feedback);
    QPainter painter(&image);
    ctx->AttachDC(&painter);
    const bool ok = page.Draw(&painter, ctx);
    ctx->AttachDC(nullptr);
    ctx->SetFeedback(nullptr);
    if (result)
        *result = ok;
    return image;
}

QRgb Px(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

} // namespace sec_page_tests

TEST(SecPageDraw, GroupsFromHighestOrderDownCurrentLastStopOnFalse)
{
    struct Case {
        const char* what;
        const char* current; // name of the current group, "" for none
        int currentView;
        bool hideCurrent;
        const char* stopping; // group that returns false, "" for none
        QStringList drawn;
        bool result;
    };
    const Case cases[] = {
        {"plain", "", -1, false, "", {"g2", "g1", "g0"}, true},
        {"current is order 1", "G1", 1, false, "", {"g2", "g0", "g1"}, true},
        {"current hidden still drawn", "g1", 1, true, "", {"g2", "g0", "g1"}, true},
        {"current must match the view", "g1", 2, false, "", {"g2", "g1", "g0"}, true},
        {"order 1 stops the page", "g2", 1, false, "g1", {"g1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawLog log;
        ZrSecBasemap page;
        page.SetPaperOutlineHidden(1);
        page.AddViews({View(1, -1, "V", 2, 0), View(2, -1, "Hidden", 2, 1)});
        page.GetViewById(2)->bVisible = false;
        // Added without a tree: draw orders 0, 1, 2 in adding order, the keys
        // in another order (g0_1 < g1_1 < g2_1 < hid_2 < x_9).
        for (const char* n : {"g0", "g1", "g2"}) {
            auto g = std::make_unique<PaintingGroup>(n, &log);
            g->stopOnDraw = QString(n) == c.stopping;
            page.AddGroup(n, std::move(g), "V", 1, false);
        }
        page.AddGroup("hid", std::make_unique<PaintingGroup>("hid", &log), "Hidden", 2, false)->drawOrder = -1;
        page.AddGroup("invisible", std::make_unique<PaintingGroup>("invisible", &log), "V", 1, false)->visible = false;
        if (c.hideCurrent)
            page.FindGroupInView(c.current, 1)->visible = false;
        page.SetCurrentGroup(c.current, c.currentView);
        RecordingSink sink;
        SinkInstaller installer(&sink);
        bool ok = !c.result;
        DrawPage(page, nullptr, &ok);
        EXPECT_EQ(log.drawn, c.drawn);
        EXPECT_EQ(ok, c.result);
        EXPECT_EQ(sink.calls.first(), "begin 1000");
        EXPECT_EQ(sink.calls.last(), "end");
        EXPECT_EQ(sink.calls.contains("step 100/100"), c.result);
    }
}

TEST(SecPageDraw, PixelsPaperOutlineFramesAndLaterGroupsOnTop)
{
    DrawLog log;
    ZrSecBasemap page;
    PageSetupParam setup;
    setup.dWidth = 11.0;
    setup.dHeight = 7.0;
    page.SetPageSetup(setup);
    // Main view with inner frame insets 0.5 left/right and 0.3 top/bottom.
    ParentName main = View(1, -1, "Main", 0, 0, D2DBox(1, 10, 1, 6));
    main.dLeftMargin = 0.5;
    main.dUpMargin = 0.3;
    main.clrFrame = 0x0000FF; // red
    ParentName item = View(2, 1, "Legend", 1, 0, D2DBox(2, 3, 2, 3));
    ParentName set = View(3, 1, "Sections", 3, 1, D2DBox(4, 9, 2, 5));
    ParentName plan = View(4, -1, "Plan", 2, 1, D2DBox(2, 3, 4, 5));
    ParentName hiddenParent = View(5, -1, "Off", 2, 2, D2DBox(6, 7, 6.5, 6.9));
    ParentName child = View(6, 5, "Child", 4, 0, D2DBox(8, 9, 6.5, 6.9));
    hiddenParent.bVisible = false;
    for (ParentName* v : {&item, &set, &plan, &child})
        v->clrFrame = 0x00FF00; // green
    page.AddViews({main, item, set, plan, hiddenParent, child});
    // Three overlapping groups: order 0 (blue) ends on top.
    page.AddGroup("b", std::make_unique<PaintingGroup>("b", &log, qRgb(0, 0, 255), D2DBox(7, 8, 3, 4)), "Sections",
                  3, false);
    page.AddGroup("y", std::make_unique<PaintingGroup>("y", &log, qRgb(255, 255, 0), D2DBox(7, 8.5, 3, 4)),
                  "Sections", 3, false);
    page.AddGroup("m", std::make_unique<PaintingGroup>("m", &log, qRgb(255, 0, 255), D2DBox(7, 9, 3, 4)), "Sections",
                  3, false);
    page.FindGroupInView("b", 3)->drawOrder = 0;
    page.FindGroupInView("y", 3)->drawOrder = 1;
    page.FindGroupInView("m", 3)->drawOrder = 2;

    const QImage image = DrawPage(page);
    const QRgb paper = 0xE1E1E1, red = 0xFF0000, green = 0x00FF00, white = 0xFFFFFF;
    EXPECT_EQ(Px(image, 0, 0), paper);
    EXPECT_EQ(Px(image, 110, 35), paper); // right edge x = 11 cm
    EXPECT_EQ(Px(image, 50, 70), paper);  // bottom edge y = 7 cm
    EXPECT_EQ(Px(image, 10, 30), red);    // main frame
    EXPECT_EQ(Px(image, 15, 30), red);    // inner frame, 0.5 in
    EXPECT_EQ(Px(image, 95, 30), red);    // 0.5 in from the right
    EXPECT_EQ(Px(image, 50, 13), red);    // 0.3 in from the top
    EXPECT_EQ(Px(image, 50, 57), red);    // 0.3 in from the bottom
    EXPECT_EQ(Px(image, 20, 25), white);  // item view: no frame
    EXPECT_EQ(Px(image, 40, 25), white);  // section group view: no frame
    EXPECT_EQ(Px(image, 20, 45), green);  // plan view framed
    EXPECT_EQ(Px(image, 85, 65), white);  // child of a hidden view: no frame
    EXPECT_EQ(Px(image, 75, 35), qRgb(0, 0, 255) & 0xFFFFFFu);
    EXPECT_EQ(Px(image, 82, 35), qRgb(255, 255, 0) & 0xFFFFFFu);
    EXPECT_EQ(Px(image, 88, 35), qRgb(255, 0, 255) & 0xFFFFFFu);

    page.SetPaperOutlineHidden(1);
    EXPECT_EQ(Px(DrawPage(page), 0, 0), white);
}

TEST(SecPageDraw, BackgroundAndSynchronousDrawingsGiveTheSameImage)
{
    ZrSecBasemap page;
    PageSetupParam setup;
    setup.dWidth = 12.0;
    setup.dHeight = 8.0;
    page.SetPageSetup(setup);
    page.AddViews({View(1, -1, "Main", 0, 0, D2DBox(0.5, 11.5, 0.5, 7.5)), View(2, 1, "S", 4, 0, D2DBox(1, 11, 1, 7))});
    // Enough small cells for the banded background path, plus a line layer.
    auto cells = std::make_unique<CBaseGroup>();
    cells->SetCoordKind(kCoordPageUnits);
    for (int i = 0; i < 2400; ++i) {
        const double x = 1.0 + (i % 60) * 0.165, y = 1.0 + (i / 60) * 0.15;
        auto poly = std::make_unique<D2PolygonFeature>();
        auto ring = std::make_unique<D2Polyline>();
        ring->AddPoint(x, y);
        ring->AddPoint(x + 0.16, y);
        ring->AddPoint(x + 0.16, y + 0.14);
        ring->AddPoint(x, y + 0.14);
        poly->AddPart(std::move(ring));
        poly->fillColor = static_cast<std::int32_t>((i * 2654435761u) & 0xFFFFFF);
        poly->lineColor = kNoColor;
        poly->GetBoundRect();
        cells->AddPolygon(std::move(poly));
    }
    page.AddGroup("cells", std::move(cells), "S", 2, false);
    auto lines = std::make_unique<CBaseGroup>();
    lines->SetCoordKind(kCoordPageUnits);
    auto curve = std::make_unique<D2CurveFeature>();
    auto part = std::make_unique<D2Polyline>();
    part->AddPoint(1, 1);
    part->AddPoint(11, 7);
    curve->AddPart(std::move(part));
    curve->color = 0x0000FF;
    curve->lineWidth = 1.0;
    curve->GetBoundRect();
    lines->AddCurve(std::move(curve));
    page.AddGroup("line", std::move(lines), "S", 2, false)->drawOrder = -1;

    page.PrepareForDraw();
    RecordingSink sink;
    SinkInstaller installer(&sink);
    const QImage synchronous = DrawPage(page);
    const int syncCalls = sink.calls.size();
    MapRenderFeedback feedback;
    bool ok = false;
    const QImage background = DrawPage(page, &feedback, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(sink.calls.size(), syncCalls); // the global display is left alone
    int painted = 0;
    for (int y = 12; y < 68; ++y)
        for (int x = 12; x < 108; ++x)
            painted += Px(synchronous, x, y) != 0xFFFFFFu;
    EXPECT_GT(painted, 96 * 56 / 2); // the cells were drawn
    EXPECT_EQ(background, synchronous);

    // A cancelled background drawing stops.
    feedback.Cancel();
    DrawPage(page, &feedback, &ok);
    EXPECT_FALSE(ok);
}
