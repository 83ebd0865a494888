/*
 * Checks how copied views and layers arrive on a section page through PastePlanMapLayers and
 * MergeViews, and how MergeSectionGroup moves the sections of one group into another. The tests
 * keep owning the copied layers and pass raw pointers; the page files clones, gives views new ids
 * and names where needed, and empties both arrays when the paste succeeds. A refused paste leaves
 * the arrays, the page and its history as they were. A successful one is a single history step, so
 * Undo and Redo have to treat views and layers together. The fixtures redirect the assist folder
 * to a temporary one and register the layer types that cloning needs.
 */
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "SecPageTestSupport.h"

#include "libs/raster/ColorTemplate.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace zr::model;

namespace sec_paste_tests {

using zr::model::test::View;

// A page-units layer of one point.
std::unique_ptr<CBaseGroup> PointLayer(const QString& name, double x = 1, double y = 1)
{
    auto g = std::make_unique<CBaseGroup>();
    // The name is set on the layer itself because a paste is given no other name for it; the
    // clone's name starts from this one.
    g->name = name;
    g->SetCoordKind(kCoordPageUnits);
    auto p = std::make_unique<D2PointFeature>();
    p->SetPoint(x, y);
    g->AddPoint(std::move(p));
    return g;
}

// The view must already be on the page, or the layer is filed with an empty view name. The page
// files the layer under its name and the view's id, so "Label" in view 4 has the key "Label_4".
CBaseGroup* AddLayer(ZrSecBasemap& page, const QString& name, int viewId, double x = 1, double y = 1)
{
    const ParentName* v = page.GetViewById(viewId);
    return page.AddGroup(name, PointLayer(name, x, y), v ? v->strName : QString(), viewId, false);
}

// Keys of the page's layers, in key order.
QStringList Keys(const ZrSecBasemap& page)
{
    QStringList keys;
    for (const auto& [key, g] : page.Groups())
        keys << key;
    return keys;
}

// Names come in child order, which can differ from the order of the records in Views().
QStringList ViewNames(const ZrSecBasemap& page, int parentId)
{
    std::vector<int> ids;
    page.GetChildViews(parentId, ids);
    QStringList names;
    for (int id : ids)
        names << page.GetViewById(id)->strName;
    return names;
}

class ScopedAssistFolder {
public:
    // The temporary folder is declared before the saved path, so it exists when the body asks for
    // its path. The destructor puts the old setting back before the members, and with them the
    // folder, go away. Copying is ruled out because two objects would each restore the setting.
    ScopedAssistFolder() : m_previous(GetAssistDirectory()) { SetAssistDirectory(m_dir.path() + "/imgasst"); }
    ~ScopedAssistFolder() { SetAssistDirectory(m_previous); }
    ScopedAssistFolder(const ScopedAssistFolder&) = delete;
    ScopedAssistFolder& operator=(const ScopedAssistFolder&) = delete;
    // The temporary folder itself, one level above the assist folder; tests put their page files
    // here.
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// main 1, a plan view 4 holding "Label", a section group 2.
void BasicPage(ZrSecBasemap& page)
{
    // The largest id, 4, is not in the last record. A new view therefore has to get 5, where
    // counting on from the last record would give 3.
    page.AddViews({View(1, -1, QStringLiteral("Main"), kViewKindMain, D2DBox(0, 30, 0, 30)),
                   View(4, -1, QStringLiteral("Plan"), kViewKindPlan, D2DBox(1, 10, 1, 10), 1),
                   View(2, -1, QStringLiteral("Sections"), kViewKindSectionSet, D2DBox(12, 28, 1, 20), 2)});
    AddLayer(page, QStringLiteral("Label"), 4);
}

class SecPaste : public ::testing::Test {
protected:
    // TearDown runs before the members of the fixture are destroyed, so the wait is over while the
    // temporary folder still exists.
    void TearDown() override { CBaseGroup::WaitForClearing(); }
    ScopedAssistFolder assist;
};

TEST_F(SecPaste, LoneLayerTakesTheFirstFreeNumberedName)
{
    ZrSecBasemap page;
    BasicPage(page);
    std::unique_ptr<CBaseGroup> copy = PointLayer(QStringLiteral("Label"), 3, 4);
    const int before = page.GetGroupCount();

    // "Label" is taken in view 4, so the clones become "Label_1" and "Label_2"; the key adds the
    // view id, giving "Label_1_4". The same copy is pasted twice, each time through a fresh array,
    // since a paste empties the one it gets.
    for (const char* expected : {"Label_1_4", "Label_2_4"}) {
        std::vector<ParentName> views;
        std::vector<CBaseGroup*> groups{copy.get()};
        QString message;
        ASSERT_TRUE(page.PastePlanMapLayers(4, views, groups, 6, {}, &message)) << message.toStdString();
        EXPECT_TRUE(groups.empty()) << "the clipboard's array is spent";
        CBaseGroup* clone = page.FindGroup(QString::fromLatin1(expected));
        ASSERT_NE(clone, nullptr) << expected;
        EXPECT_NE(clone, copy.get());
        EXPECT_EQ(clone->GetViewId(), 4);
        EXPECT_EQ(clone->GetViewName(), QStringLiteral("Plan"));
        EXPECT_EQ(clone->GetOwner(), &page);
        EXPECT_EQ(clone->GetPointCount(), 1);
    }
    EXPECT_EQ(page.FindGroup(QStringLiteral("Label_1_4"))->name, QStringLiteral("Label_1"));
    // The clone is drawn after what was there: with one layer on the page before the paste it gets
    // draw order 1.
    EXPECT_EQ(page.FindGroup(QStringLiteral("Label_1_4"))->drawOrder, before);
    EXPECT_EQ(copy->name, QStringLiteral("Label")) << "the copy itself is untouched";
    EXPECT_EQ(copy->GetOwner(), nullptr);
    EXPECT_EQ(page.GetHistory()->GetCount(), 2) << "one step per paste";
}

TEST_F(SecPaste, PastedViewNamesAreUniqueUnderTheTargetIgnoringCase)
{
    const struct {
        QStringList existing; // names under view 2 before the pastes
        QStringList expected; // names under view 2 after two pastes of "Profile"
    } cases[] = {
        {{}, {"Profile", "Profile_1"}},
        {{"PROFILE"}, {"PROFILE", "Profile_1", "Profile_2"}},
        {{"profile_1", "Profile"}, {"profile_1", "Profile", "Profile_2", "Profile_3"}},
    };
    for (const auto& c : cases) {
        ZrSecBasemap page;
        BasicPage(page);
        int id = 20;
        for (const QString& name : c.existing) {
            // The existing names get ids from 20 up, so the largest id differs between the cases
            // and the id check below does not rest on one fixed number.
            page.AddViews({View(id, 2, name, kViewKindSection, D2DBox(), id - 20)});
            ++id;
        }
        std::unique_ptr<CBaseGroup> layer = PointLayer(QStringLiteral("Contour"));
        for (int i = 0; i < 2; ++i) {
            // The copied view has id 1, which the main view of the page already uses, so the paste
            // has to give it a new one.
            std::vector<ParentName> views{View(1, -1, QStringLiteral("Profile"), kViewKindPlan, D2DBox(0, 5, 0, 5))};
            std::vector<CBaseGroup*> groups{layer.get()};
            const int maxId = page.GetMaxViewId();
            const int count = page.GetViewCount();
            ASSERT_TRUE(page.PastePlanMapLayers(2, views, groups, 2));
            EXPECT_TRUE(views.empty());
            const ParentName& added = page.Views().back();
            EXPECT_EQ(added.nId, maxId + 1);
            EXPECT_EQ(added.nParentId, 2);
            // The order is the number of views before the paste. With "PROFILE" present there are
            // four views, and the first pasted one gets order 4 although the orders written in
            // this test stop at 2.
            EXPECT_EQ(added.nOrder, count);
            EXPECT_EQ(added.nKind, kViewKindPlan);
            EXPECT_NE(page.FindGroupInView(QStringLiteral("Contour"), added.nId), nullptr);
        }
        // In the last case "profile_1" blocks "Profile_1" because case is ignored, so the two
        // pastes take the numbers 2 and 3.
        EXPECT_EQ(ViewNames(page, 2), c.expected) << c.existing.join(',').toStdString();
    }
}

TEST_F(SecPaste, PageItemsGoToOneBaseMapViewMadeOnFirstUse)
{
    ZrSecBasemap page;
    BasicPage(page);
    std::unique_ptr<CBaseGroup> title = PointLayer(QStringLiteral("Title"));
    ParentName copied = View(1, -1, QStringLiteral("Base Map"), kViewKindItem, D2DBox(2, 8, 20, 25));
    copied.bVisible = false;
    copied.bMovable = true;
    copied.nImage = 4;
    copied.dScale = 5000; // not taken over

    std::vector<ParentName> views{copied};
    std::vector<CBaseGroup*> groups{title.get()};
    // Kind 1 sends the copy to the top of the tree, although view 2 is passed as the target.
    // Visibility, mobility, image and rectangle come from the copied view, while id, parent and
    // order are set for this page.
    ASSERT_TRUE(page.PastePlanMapLayers(2, views, groups, 1));
    const ParentName base = page.Views().back();
    EXPECT_EQ(base.strName, QStringLiteral("Base Map"));
    EXPECT_EQ(base.nId, 5);
    EXPECT_EQ(base.nParentId, -1) << "page items go to the top, whatever is selected";
    EXPECT_EQ(base.nKind, kViewKindItem);
    EXPECT_EQ(base.nOrder, 3);
    EXPECT_FALSE(base.bVisible);
    EXPECT_TRUE(base.bMovable);
    EXPECT_EQ(base.nImage, 4);
    EXPECT_DOUBLE_EQ(base.rcView.ymin, 20);
    EXPECT_DOUBLE_EQ(base.dScale, 0.0);
    EXPECT_NE(page.FindGroup(QStringLiteral("Title_5")), nullptr);

    // A second paste, one layer of kind 5, reuses the view ("base map" in any case).
    page.GetViewById(5)->strName = QStringLiteral("BASE MAP");
    std::vector<ParentName> none;
    groups = {title.get()};
    // No view is passed this time, so the layer has to find the view left by the first paste.
    // "Title" is taken there, which makes the clone "Title_1".
    ASSERT_TRUE(page.PastePlanMapLayers(-1, none, groups, 5));
    EXPECT_EQ(page.GetViewCount(), 4);
    EXPECT_NE(page.FindGroup(QStringLiteral("Title_1_5")), nullptr);

    // Undo of the first paste takes the view it made along.
    page.GetHistory()->Undo();
    page.GetHistory()->Undo();
    EXPECT_EQ(page.GetViewById(5), nullptr);
    EXPECT_EQ(Keys(page), QStringList{"Label_4"});
    page.GetHistory()->Redo();
    ASSERT_NE(page.GetViewById(5), nullptr);
    EXPECT_NE(page.FindGroup(QStringLiteral("Title_5")), nullptr);
}

TEST_F(SecPaste, PlanLayerInDataUnitsArrivesInPageCentimetres)
{
    ZrBasemap plan;
    // The map is 1000 data units wide on 10 page centimetres, which matches the scale of 100 units
    // per centimetre set below.
    plan.SetMapDataRect(D2DBox(1000, 2000, 5000, 6000));
    plan.SetPageRect(D2DBox(2, 12, 3, 13));
    plan.SetScale(100, 100);
    auto layer = std::make_unique<CBaseGroup>();
    layer->name = QStringLiteral("Wells");
    layer->SetCoordKind(kCoordData);
    auto p = std::make_unique<D2PointFeature>();
    p->SetPoint(1500, 5500);
    layer->AddPoint(std::move(p));
    CBaseGroup* source = layer.get();
    // The paste is handed the layer and no map, so the layout used for the conversion has to be
    // reached through the layer. That is why it is added to a plan map that stays alive until the
    // paste is done.
    plan.AddGroup(std::move(layer));

    ZrSecBasemap page;
    BasicPage(page);
    std::vector<ParentName> views;
    std::vector<CBaseGroup*> groups{source};
    ASSERT_TRUE(page.PastePlanMapLayers(4, views, groups, 6));
    CBaseGroup* clone = page.FindGroup(QStringLiteral("Wells_4"));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetCoordKind(), kCoordPageUnits);
    ASSERT_EQ(clone->GetPointCount(), 1);
    // (x - 1000) / 100 + 2, 13 - (y - 5000) / 100 on the plan map's layout
    EXPECT_NEAR(clone->GetPoint(0)->x, 7.0, 1e-12);
    EXPECT_NEAR(clone->GetPoint(0)->y, 8.0, 1e-12);
    EXPECT_TRUE(clone->GetPoint(0)->pageUnits);
    // The conversion is done on the clone, so the layer on the plan map keeps its data units.
    EXPECT_EQ(source->GetCoordKind(), kCoordData);
    EXPECT_DOUBLE_EQ(source->GetPoint(0)->x, 1500);
}

TEST_F(SecPaste, LoneLayerWithoutReceivingViewIsRefusedAndChangesNothing)
{
    std::unique_ptr<CBaseGroup> layer = PointLayer(QStringLiteral("Curve"));
    const struct {
        bool merge;
        // A target of -1 is the top of the tree and 77 is an id that is not on the page. Without a
        // copied view to bring along, such a layer has nowhere to go.
        int target;
        int kind;
        const char* why;
    } cases[] = {
        {false, -1, 6, "a plan layer at the top of the tree"},
        {false, 77, 6, "a plan layer into a view that is gone"},
        {true, -1, 7, "a section layer at the top of the tree"},
        {true, 77, 4, "a section layer into a view that is gone"},
    };
    for (const auto& c : cases) {
        ZrSecBasemap page;
        BasicPage(page);
        std::vector<ParentName> views;
        std::vector<CBaseGroup*> groups{layer.get()};
        QString message;
        const bool pasted = c.merge ? page.MergeViews(c.target, views, groups, c.kind, &message)
                                    : page.PastePlanMapLayers(c.target, views, groups, c.kind, {}, &message);
        EXPECT_FALSE(pasted) << c.why;
        EXPECT_FALSE(message.isEmpty()) << c.why;
        // The arrays are emptied on success alone, so after a refusal the same copy can be pasted
        // into another view.
        EXPECT_EQ(groups.size(), 1u) << "the copy stays for a paste elsewhere";
        EXPECT_EQ(page.GetViewCount(), 3);
        EXPECT_EQ(Keys(page), QStringList{"Label_4"});
        EXPECT_EQ(page.GetHistory()->GetCount(), 0);
    }

    // A spent clipboard pastes nothing and records nothing.
    ZrSecBasemap page;
    BasicPage(page);
    std::vector<ParentName> views;
    std::vector<CBaseGroup*> groups;
    // The target is valid here; the paste fails because both arrays are empty, and an empty step
    // must not reach the history.
    EXPECT_FALSE(page.MergeViews(4, views, groups, 6));
    EXPECT_FALSE(page.PastePlanMapLayers(4, views, groups, 6));
    EXPECT_EQ(page.GetHistory()->GetCount(), 0);
}

TEST_F(SecPaste, IdsThatWouldPassTheLargestIntAreRefused)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    std::unique_ptr<CBaseGroup> layer = PointLayer(QStringLiteral("Curve"));
    {
        ZrSecBasemap page;
        BasicPage(page);
        // The page already holds the largest int as an id, so there is no room above it for a new
        // one, whichever of the two calls is used.
        page.AddViews({View(kMax, -1, QStringLiteral("Damaged"), kViewKindSectionSet)});
        std::vector<ParentName> views{View(1, -1, QStringLiteral("Profile"), kViewKindPlan)};
        std::vector<CBaseGroup*> groups{layer.get()};
        QString message;
        EXPECT_FALSE(page.PastePlanMapLayers(2, views, groups, 2, {}, &message));
        EXPECT_FALSE(message.isEmpty());
        message.clear();
        EXPECT_FALSE(page.MergeViews(2, views, groups, 4, &message));
        EXPECT_FALSE(message.isEmpty());
        EXPECT_EQ(page.GetViewCount(), 4);
        EXPECT_EQ(views.size(), 1u);
    }
    ZrSecBasemap page;
    BasicPage(page);
    // A copied id is raised by the page's largest id plus one. Here that is 2147483644 + 4 + 1 =
    // 2147483649, past the largest int of 2147483647, although the ids of the page itself are
    // small.
    std::vector<ParentName> views{View(kMax - 3, -1, QStringLiteral("Copied"), kViewKindSection)};
    std::vector<CBaseGroup*> groups{layer.get()};
    QString message;
    EXPECT_FALSE(page.MergeViews(2, views, groups, 4, &message)) << "a copied id near the largest int";
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(page.GetViewCount(), 3);
    EXPECT_EQ(page.GetHistory()->GetCount(), 0);
}

// ---- scale bars and legends bound after the paste ----

template <int Code>
class ItemLayer : public CBaseGroup {
public:
    // The two classes made from this template differ just in their type number, so each can be
    // registered for its own type.
    ItemLayer() { type = Code; }
    // The contents are taken over by Copy of the base class, which is enough because the template
    // adds no fields of its own.
    ItemLayer& operator=(const ItemLayer& other)
    {
        Copy(&other);
        return *this;
    }
};

class SecPasteItems : public SecPaste {
protected:
    // The results of the two registrations are kept so that TearDown removes exactly what this
    // fixture added. Without that the types would stay registered for tests run later in the same
    // process.
    void SetUp() override
    {
        RegisterBuiltinMapGroupTypes();
        m_registeredBar = RegisterMapGroupClass<ItemLayer<kGroupTypeMapScaleBar>>(kGroupTypeMapScaleBar,
                                                                                 QStringLiteral("CMapScaleBar"));
        m_registeredLegend =
            RegisterMapGroupClass<ItemLayer<kGroupTypeLegend>>(kGroupTypeLegend, QStringLiteral("CLegend"));
    }
    void TearDown() override
    {
        if (m_registeredBar)
            UnregisterMapGroupType(kGroupTypeMapScaleBar);
        if (m_registeredLegend)
            UnregisterMapGroupType(kGroupTypeLegend);
        // The base version still has to be called, as overriding TearDown replaces it and the wait
        // for clearing would be skipped.
        SecPaste::TearDown();
    }
    bool m_registeredBar = false;
    bool m_registeredLegend = false;
};

// A grid layer of 3 classes.
std::unique_ptr<CBaseGroup> GridLayer(const QString& name)
{
    CGrdData data;
    data.SetCols(3);
    data.SetRows(2);
    data.SetXCellSize(1.0);
    data.SetYCellSize(1.0);
    // ASSERT macros return without a value and so cannot be used in a function that returns a
    // layer; EXPECT is used instead.
    EXPECT_TRUE(data.SetGrdData(std::vector<double>{1, 2, 3, 4, 5, 6}));
    auto image = std::make_unique<CmImage>();
    image->SetGrid(std::move(data));
    image->SetColorTemplate({0x0000FF, 0x00FF00, 0xFF0000});
    // The grid is created through the type registry, so this helper needs the built-in types that
    // SetUp of SecPasteItems registers. The pointer from the dynamic_cast refers to the same
    // object, which made goes on owning.
    std::unique_ptr<CBaseGroup> made = CreateGroupForType(kGroupTypeGrid);
    auto* grid = dynamic_cast<ZrGrid*>(made.get());
    EXPECT_NE(grid, nullptr);
    grid->name = name;
    grid->SetCoordKind(kCoordPageUnits);
    grid->SetImage(std::move(image));
    return made;
}

TEST_F(SecPasteItems, ScaleBarAndLegendAreBoundThroughTheHooks)
{
    ASSERT_TRUE(m_registeredBar && m_registeredLegend);
    ZrSecBasemap page;
    page.SetFilePath(assist.Path() + QStringLiteral("/Sections.zsec"));
    BasicPage(page);
    page.GetViewById(4)->dScale = 25000;
    // A second plan view at the top of the tree, so the hook has a real choice and the order of
    // the offered ids can be checked.
    page.AddViews({View(6, -1, QStringLiteral("Plan B"), kViewKindPlan, D2DBox(), 3)});
    CBaseGroup* grid = page.AddGroup(QStringLiteral("Grid"), GridLayer(QStringLiteral("Grid")), QStringLiteral("Plan"), 4, false);
    ASSERT_NE(grid, nullptr);

    // The bar and the legend live on the stack, which is possible because the page clones what it
    // is given and takes no ownership.
    ItemLayer<kGroupTypeMapScaleBar> bar;
    bar.name = QStringLiteral("Scale");
    bar.SetCoordKind(kCoordPageUnits);
    ItemLayer<kGroupTypeLegend> legend;
    legend.name = QStringLiteral("Legend");
    legend.SetCoordKind(kCoordPageUnits);

    std::vector<int> offeredViews;
    std::vector<CBaseGroup*> offeredGrids;
    // The start value -2 is neither a view id nor the -1 that stands for no choice, so a hook that
    // was not called shows up in the checks.
    int boundView = -2;
    double boundScale = 0;
    CBaseGroup* boundBar = nullptr;
    std::vector<std::int32_t> colors;
    std::vector<double> values;
    int legendView = -2;
    SecPasteHooks hooks;
    // The hooks write to the locals above by reference. They run during the paste, so the results
    // can be read as soon as it returns.
    hooks.selectScaleView = [&](const std::vector<int>& ids) {
        offeredViews = ids;
        return 4;
    };
    hooks.bindScaleBar = [&](CBaseGroup& g, int id, double scale) {
        boundBar = &g;
        boundView = id;
        boundScale = scale;
    };
    hooks.selectLegendGrid = [&](const std::vector<CBaseGroup*>& grids) {
        offeredGrids = grids;
        return grids.front();
    };
    hooks.bindLegend = [&](CBaseGroup&, int id, const std::vector<std::int32_t>& c, const std::vector<double>& v) {
        legendView = id;
        colors = c;
        values = v;
    };

    std::vector<ParentName> views;
    std::vector<CBaseGroup*> groups{&bar, &legend};
    // Both layers go to view 2, while the hooks choose view 4 and its grid. Different ids show
    // whether the binding uses the view that was chosen or the one that was pasted into.
    ASSERT_TRUE(page.PastePlanMapLayers(2, views, groups, 6, hooks));

    EXPECT_EQ(offeredViews, (std::vector<int>{4, 6})) << "the top-level plan views in child order";
    EXPECT_EQ(boundView, 4);
    EXPECT_DOUBLE_EQ(boundScale, 25000);
    ASSERT_NE(boundBar, nullptr);
    // The bar takes the name of the chosen view, "Scale" plus "_Plan", while its key ends in 2,
    // the view it lies in. The new name has to reach the key as well, or FindGroup would miss the
    // bar.
    EXPECT_EQ(boundBar->name, QStringLiteral("Scale_Plan"));
    EXPECT_EQ(page.FindGroup(QStringLiteral("Scale_Plan_2")), boundBar) << "renamed in its view";

    EXPECT_EQ(offeredGrids, (std::vector<CBaseGroup*>{grid}));
    // The legend is bound with the id of the view that holds the chosen grid, not with view 2,
    // where it was pasted.
    EXPECT_EQ(legendView, 4);
    const CmImage* image = static_cast<ZrGrid*>(grid)->GetImage();
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors, (std::vector<std::int32_t>{0x0000FF, 0x00FF00, 0xFF0000}));
    ASSERT_EQ(values.size(), 3u);
    // There is one value for each colour class, the upper end of its range. The expected numbers
    // are asked from the image, so the test does not depend on how the classes divide the data.
    for (int i = 0; i < 3; ++i) {
        double lower = 0, upper = 0;
        image->GetGrdRangeForClrIndex(i, lower, upper);
        EXPECT_DOUBLE_EQ(values[static_cast<size_t>(i)], upper);
    }

    // "No Basis" leaves the bar as cloned.
    hooks.selectScaleView = [](const std::vector<int>&) { return -1; };
    boundBar = nullptr;
    groups = {&bar};
    ASSERT_TRUE(page.PastePlanMapLayers(2, views, groups, 6, hooks));
    EXPECT_EQ(boundBar, nullptr);
    // The name gets no number: the first bar was renamed to "Scale_Plan", so "Scale" is free in
    // view 2 again.
    EXPECT_NE(page.FindGroup(QStringLiteral("Scale_2")), nullptr);
}

TEST_F(SecPasteItems, PastedGridGetsItsOwnPropertyFile)
{
    ZrSecBasemap source;
    source.SetFilePath(assist.Path() + QStringLiteral("/Other.zsec"));
    source.AddViews({View(1, -1, QStringLiteral("Main"), kViewKindMain, D2DBox(0, 30, 0, 30))});
    CBaseGroup* grid = source.AddGroup(QStringLiteral("Grid"), GridLayer(QStringLiteral("Grid")), QStringLiteral("Main"), 1, false);
    CmImage* sourceImage = static_cast<ZrGrid*>(grid)->GetImage();
    // The source image is given a path of its own first. A clone that merely kept this path would
    // then fail the comparison below.
    sourceImage->SetPropertyPath(source.GridPropertyPath(QStringLiteral("Grid_1")));

    ZrSecBasemap page;
    page.SetFilePath(assist.Path() + QStringLiteral("/Sections.zsec"));
    BasicPage(page);
    std::vector<ParentName> views;
    std::vector<CBaseGroup*> groups{grid};
    ASSERT_TRUE(page.MergeViews(4, views, groups, 6));
    auto* clone = dynamic_cast<ZrGrid*>(page.FindGroup(QStringLiteral("Grid_4")));
    ASSERT_NE(clone, nullptr);
    const QString path = clone->GetImage()->GetPropertyPath();
    // The path is built from the name of the page file and the layer's key, so "Sections.zsec" and
    // "Grid_4" give "Sections_Grid_4.pro". The page therefore needs its file path before the
    // paste. The file must also exist by the time the paste returns, not just be named.
    EXPECT_EQ(path, page.GridPropertyPath(QStringLiteral("Grid_4")));
    EXPECT_TRUE(path.endsWith(QStringLiteral("Sections_Grid_4.pro"))) << path.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(sourceImage->GetPropertyPath(), source.GridPropertyPath(QStringLiteral("Grid_1")));
}

// ---- section views ----

TEST_F(SecPaste, CopiedSubtreeIdsPassTheLargestId)
{
    ZrSecBasemap page;
    ParentName target = View(5, -1, QStringLiteral("Target"), kViewKindSectionSet, D2DBox(0, 10, 0, 10), 2);
    target.nLayout = kViewLayoutColumn;
    // The last record is not the one with the largest id.
    page.AddViews({View(1, -1, QStringLiteral("Main"), kViewKindMain, D2DBox(0, 30, 0, 30)),
                   View(9, -1, QStringLiteral("Other"), kViewKindSectionSet, D2DBox(12, 20, 0, 10), 1), target,
                   View(6, 5, QStringLiteral("G"), kViewKindSection, D2DBox(0, 10, 0, 10), 3),
                   // Views have left the page: orders run past the count.
                   View(3, -1, QStringLiteral("Legend"), kViewKindItem, D2DBox(20, 25, 20, 25), 40)});

    // Parent 7 is not among the copied views, so this view is the top of the copy and is hung
    // under the target. The other two name view 1 as their parent and have to follow it to its new
    // id.
    std::vector<ParentName> views{View(1, 7, QStringLiteral("G"), kViewKindSection, D2DBox(0, 4, 0, 4)),
                                  View(2, 1, QStringLiteral("S1"), kViewKindSection, D2DBox(0, 4, 0, 2)),
                                  View(3, 1, QStringLiteral("S2"), kViewKindSection, D2DBox(0, 4, 2, 4))};
    std::vector<std::unique_ptr<CBaseGroup>> copies;
    // The layers are tied to the copied views by id. Two of them are called "Grid", so they can be
    // told apart by their views alone.
    copies.push_back(PointLayer(QStringLiteral("Axis")));
    copies.back()->SetViewId(1);
    copies.back()->SetViewName(QStringLiteral("G"));
    copies.push_back(PointLayer(QStringLiteral("Grid")));
    copies.back()->SetViewId(2);
    copies.back()->SetViewName(QStringLiteral("S1"));
    copies.push_back(PointLayer(QStringLiteral("Grid")));
    copies.back()->SetViewId(3);
    copies.back()->SetViewName(QStringLiteral("S2"));
    std::vector<CBaseGroup*> groups{copies[0].get(), copies[1].get(), copies[2].get()};

    ASSERT_TRUE(page.MergeViews(5, views, groups, kViewKindSection));
    EXPECT_TRUE(views.empty());
    EXPECT_TRUE(groups.empty());

    std::set<int> ids;
    for (const ParentName& v : page.Views())
        EXPECT_TRUE(ids.insert(v.nId).second) << "id " << v.nId << " twice";
    // The largest id on the page is 9, so copied ids are raised by 10: 1, 2 and 3 become 11, 12
    // and 13, and the parent ids inside the copy move with them.
    const ParentName* top = page.GetViewById(11);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->nParentId, 5);
    EXPECT_EQ(top->strName, QStringLiteral("G_1")) << "unique among the target's children";
    // The orders count on from the largest one, 40, so the three views get 41, 42 and 43. Counting
    // views instead would give 5 and put the copy before "Legend".
    EXPECT_EQ(top->nOrder, 41);
    ASSERT_NE(page.GetViewById(12), nullptr);
    EXPECT_EQ(page.GetViewById(12)->nParentId, 11);
    EXPECT_EQ(page.GetViewById(13)->nParentId, 11);
    EXPECT_EQ(page.GetViewById(13)->nOrder, 43);

    CBaseGroup* axis = page.FindGroup(QStringLiteral("Axis_11"));
    ASSERT_NE(axis, nullptr);
    // The view was renamed on arrival, and the layer has to carry the new name and not the "G" it
    // was copied with.
    EXPECT_EQ(axis->GetViewName(), QStringLiteral("G_1"));
    ASSERT_NE(page.FindGroup(QStringLiteral("Grid_12")), nullptr);
    EXPECT_EQ(page.FindGroup(QStringLiteral("Grid_12"))->GetViewName(), QStringLiteral("S1"));
    ASSERT_NE(page.FindGroup(QStringLiteral("Grid_13")), nullptr);
    EXPECT_EQ(copies[0]->GetViewId(), 1) << "the copies are untouched";

    // The target's children share its rectangle, one above the other.
    EXPECT_DOUBLE_EQ(page.GetViewById(6)->rcView.ymax, 5.0);
    EXPECT_DOUBLE_EQ(top->rcView.ymin, 5.0);
    EXPECT_DOUBLE_EQ(top->rcView.ymax, 10.0);

    // One step: Undo takes the copies away, Redo brings them back.
    ASSERT_EQ(page.GetHistory()->GetCount(), 1);
    page.GetHistory()->Undo();
    EXPECT_EQ(page.GetViewById(11), nullptr);
    EXPECT_EQ(page.GetViewById(12), nullptr);
    // The page had no layers before the paste, so none may be left after Undo.
    EXPECT_EQ(page.GetGroupCount(), 0);
    page.GetHistory()->Redo();
    EXPECT_NE(page.GetViewById(12), nullptr);
    EXPECT_NE(page.FindGroup(QStringLiteral("Grid_13")), nullptr);
}

TEST_F(SecPaste, SectionLayerOfAnItemGoesToTheBaseMap)
{
    ZrSecBasemap page;
    BasicPage(page);
    std::unique_ptr<CBaseGroup> title = PointLayer(QStringLiteral("Title"));
    // An id from the page the layer was copied from. No view 3 exists here, and the layer still
    // arrives, because kind 5 goes to the base map view.
    title->SetViewId(3);
    std::vector<ParentName> views;
    std::vector<CBaseGroup*> groups{title.get()};
    // Kind 5 is accepted at the top of the tree, where kind 7 is refused, since the receiving view
    // is made when it is missing.
    ASSERT_TRUE(page.MergeViews(-1, views, groups, 5));
    const ParentName& base = page.Views().back();
    EXPECT_EQ(base.strName, QStringLiteral("Base Map"));
    EXPECT_EQ(base.nKind, kViewKindItem);
    EXPECT_EQ(base.nParentId, -1);
    CBaseGroup* clone = page.FindGroup(ZrSecBasemap::ViewGroupKey(QStringLiteral("Title"), base.nId));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetViewName(), QStringLiteral("Base Map"));
}

// ---- merging section groups ----

TEST_F(SecPaste, MergingGroupBIntoAMovesItsSectionsAndUndoBringsBBack)
{
    ZrSecBasemap page;
    ParentName a = View(2, -1, QStringLiteral("A"), kViewKindSectionSet, D2DBox(0, 10, 0, 12), 1);
    ParentName b = View(4, -1, QStringLiteral("B"), kViewKindSectionSet, D2DBox(10, 20, 0, 10), 2);
    page.AddViews({View(1, -1, QStringLiteral("Main"), kViewKindMain, D2DBox(0, 30, 0, 30)), a,
                   View(3, 2, QStringLiteral("S1"), kViewKindSection, D2DBox(0, 10, 0, 12), 3), b,
                   View(5, 4, QStringLiteral("S1"), kViewKindSection, D2DBox(10, 20, 0, 5), 5),
                   View(6, 4, QStringLiteral("B2"), kViewKindSection, D2DBox(10, 20, 5, 10), 6)});
    AddLayer(page, QStringLiteral("Grid"), 3);
    AddLayer(page, QStringLiteral("Grid"), 5, 12, 2);
    AddLayer(page, QStringLiteral("Curve"), 6, 12, 7);
    AddLayer(page, QStringLiteral("Title"), 4, 15, 1);

    QString message;
    // The first id is the group that is dissolved, the second the one that receives its sections.
    // "S1" exists in both, so the one from B arrives as "S1_1", and "B2" keeps its name.
    ASSERT_TRUE(page.MergeSectionGroup(4, 2, &message)) << message.toStdString();
    EXPECT_EQ(ViewNames(page, 2), (QStringList{"S1", "S1_1", "B2"}));
    EXPECT_EQ(page.GetViewById(4), nullptr);
    EXPECT_EQ(page.GetViewById(5), nullptr);
    EXPECT_EQ(page.GetViewById(6), nullptr);
    // Each copy's ids pass the largest id of the page at its paste: 5 + 7, 6 + 13.
    EXPECT_EQ(Keys(page), (QStringList{"Curve_19", "Grid_12", "Grid_3"}))
        << "the sections' layers came along; B's own layer left with B";
    EXPECT_EQ(page.FindGroup(QStringLiteral("Grid_12"))->GetViewName(), QStringLiteral("S1_1"));
    // A's three sections share its rectangle.
    ASSERT_NE(page.GetViewById(19), nullptr);
    // A is 12 high and now has three sections of 4 each, so the last one covers 8..12.
    EXPECT_DOUBLE_EQ(page.GetViewById(19)->rcView.ymin, 8.0);
    EXPECT_DOUBLE_EQ(page.GetViewById(19)->rcView.ymax, 12.0);
    EXPECT_EQ(page.GetHistory()->GetCount(), 3) << "one step per section and one for removing B";

    // Removing B was the last step, so one Undo brings back B with its sections, their layers and
    // its own "Title", while the copies in A are still there. The next two take the copies away,
    // and the keys are the four from the start.
    page.GetHistory()->Undo();
    ASSERT_NE(page.GetViewById(4), nullptr);
    EXPECT_EQ(ViewNames(page, 4), (QStringList{"S1", "B2"}));
    EXPECT_NE(page.FindGroup(QStringLiteral("Grid_5")), nullptr);
    EXPECT_NE(page.FindGroup(QStringLiteral("Curve_6")), nullptr);
    EXPECT_NE(page.FindGroup(QStringLiteral("Title_4")), nullptr);
    page.GetHistory()->Undo();
    page.GetHistory()->Undo();
    EXPECT_EQ(ViewNames(page, 2), QStringList{"S1"});
    EXPECT_EQ(Keys(page), (QStringList{"Curve_6", "Grid_3", "Grid_5", "Title_4"}));
}

TEST_F(SecPaste, MergingRefusesTheSameOrAnUnknownGroup)
{
    ZrSecBasemap page;
    BasicPage(page);
    QString message;
    EXPECT_FALSE(page.MergeSectionGroup(2, 2, &message));
    EXPECT_EQ(message, QStringLiteral("Cannot merge with itself!"));
    // The message is optional; these two calls leave it out and are refused through the return
    // value, first for an unknown source and then for an unknown target.
    EXPECT_FALSE(page.MergeSectionGroup(40, 2));
    EXPECT_FALSE(page.MergeSectionGroup(2, 40));
    EXPECT_EQ(page.GetViewCount(), 3);
    EXPECT_EQ(page.GetHistory()->GetCount(), 0);
}

} // namespace sec_paste_tests
