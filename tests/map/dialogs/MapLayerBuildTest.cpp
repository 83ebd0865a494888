// Layer builds from data: a group of the name is reused only when it is of
// the builder's kind, a build that fails or is declined changes nothing, and
// the undo records are the ones the builder asks for.
#include "map/dialogs/MapLayerBuild.h"
#include "map/items/CPosting.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>

namespace {

using zr::mapdlg::LayerBuildRequest;
using zr::mapdlg::LayerBuildResult;
using zr::mapdlg::MapLayerBuild;
using zr::mapdlg::ReuseRecord;
using zr::model::CBaseGroup;

// Makes a builder that adds `count` points at y 1, with x going up by one from x0: 5 and 10.0 give
// x 10 to 14. Its check for an empty layer runs on rebuilds too, so it also proves that the
// builder never sees the old features of a reused group. The values are captured by copy, so the
// function can be kept after this call.
std::function<bool(CBaseGroup&)> LayerBuildPoints(int count, double x0)
{
    return [count, x0](CBaseGroup& g) {
        EXPECT_EQ(g.GetPointCount(), 0) << "a detached layer starts without features";
        for (int i = 0; i < count; ++i) {
            auto p = std::make_unique<zr::model::D2PointFeature>();
            p->SetPoint(x0 + i, 1.0);
            g.AddPoint(std::move(p));
        }
        return true;
    };
}

// A request for the plain group kind. Tests of another kind change the type code afterwards;
// `record` matters only when a group of that name is reused.
LayerBuildRequest LayerBuildPlain(const QString& name, ReuseRecord record = ReuseRecord::None)
{
    LayerBuildRequest r;
    r.name = name;
    r.typeCode = zr::model::kGroupTypeBase;
    r.kindEnglish = QStringLiteral("point symbol");
    r.kindChinese = QStringLiteral("点位符号");
    r.reuseRecord = record;
    return r;
}

TEST(MapLayerBuildTest, NewLayerGoesFirstWithOneAddRecordAndUndoRemovesIt)
{
    zr::model::ZrBasemap page;
    page.AddGroupToView(QStringLiteral("Other"), std::make_unique<CBaseGroup>(), true);
    // Counted after "Other" was added, so the test compares growth and does not depend on what
    // that step recorded.
    const int records = page.GetHistory()->GetCount();
    MapLayerBuild builder(nullptr, page);
    CBaseGroup* placed = nullptr;
    ASSERT_EQ(builder.Build<CBaseGroup>(LayerBuildPlain(QStringLiteral("Points")), LayerBuildPoints(3, 0.0), &placed),
              LayerBuildResult::Built);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(page.FindGroup(QStringLiteral("Points")), placed);
    EXPECT_EQ(placed->GetPointCount(), 3);
    EXPECT_EQ(placed->GetOwner(), &page);
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 1);
    // One undo has to be enough to take the layer away, which fits the single record counted
    // above.
    page.GetHistory()->Undo();
    EXPECT_EQ(page.FindGroup(QStringLiteral("Points")), nullptr);
}

TEST(MapLayerBuildTest, ReusedGroupKeepsItsPlaceAndTakesTheNewFeatures)
{
    // Both record modes run through the same steps on a page of their own; they may differ only in
    // the history, checked at the end of the loop.
    for (const ReuseRecord record : {ReuseRecord::None, ReuseRecord::Modify}) {
        SCOPED_TRACE(record == ReuseRecord::None ? "no record" : "modify record");
        zr::model::ZrBasemap page;
        MapLayerBuild builder(nullptr, page);
        ASSERT_EQ(builder.Build<CBaseGroup>(LayerBuildPlain(QStringLiteral("Points"), record), LayerBuildPoints(2, 0.0)),
                  LayerBuildResult::Built);
        CBaseGroup* first = page.FindGroup(QStringLiteral("Points"));
        // Visibility and opacity are set by hand between the builds, so finding them on the
        // rebuilt layer shows that they were carried over and not reset.
        first->visible = false;
        first->SetOpacity(90);
        const int order = first->drawOrder;
        const auto item = first->treeItem;
        const int records = page.GetHistory()->GetCount();

        CBaseGroup* placed = nullptr;
        ASSERT_EQ(builder.Build<CBaseGroup>(LayerBuildPlain(QStringLiteral("Points"), record),
                                            LayerBuildPoints(5, 10.0), &placed),
                  LayerBuildResult::Built);
        EXPECT_EQ(page.GetGroupCount(), 1);
        EXPECT_EQ(page.FindGroup(QStringLiteral("Points")), placed);
        // Five and not seven: the new features replace the two old ones. The first x of 10.0
        // confirms that they come from the second build.
        EXPECT_EQ(placed->GetPointCount(), 5);
        EXPECT_DOUBLE_EQ(placed->GetPoint(0)->x, 10.0);
        EXPECT_FALSE(placed->visible);
        EXPECT_EQ(placed->GetOpacity(), 90);
        EXPECT_EQ(placed->drawOrder, order);
        EXPECT_EQ(placed->treeItem, item);
        if (record == ReuseRecord::None) {
            // Without a record the rebuild cannot be undone on its own, and the history stays as
            // long as it was.
            EXPECT_EQ(page.GetHistory()->GetCount(), records);
        } else {
            ASSERT_EQ(page.GetHistory()->GetCount(), records + 1);
            page.GetHistory()->Undo();
            // The group is looked up again by name, as the undo may have put another object in the
            // place of `placed`.
            const CBaseGroup* back = page.FindGroup(QStringLiteral("Points"));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->GetPointCount(), 2);
        }
    }
}

// Follows a posting layer through a rebuild: the builder starts from the settings of the old
// layer, its changes reach the page, and the object, name, type and visibility stay as they were.
TEST(MapLayerBuildTest, TypedLayerTakesTheNewSettingsAndKeepsItsIdentity)
{
    zr::model::ZrBasemap page;
    MapLayerBuild builder(nullptr, page);
    LayerBuildRequest request = LayerBuildPlain(QStringLiteral("Label_Survey_Mag"));
    request.typeCode = zr::model::kGroupTypePosting;
    // Returns a typed builder that sets the decimals and then adds points through the plain one,
    // which accepts the layer because CPosting derives from CBaseGroup.
    const auto build = [](int decimals, int points) {
        return std::function<bool(zr::items::CPosting&)>([decimals, points](zr::items::CPosting& layer) {
            EXPECT_EQ(layer.GetPointCount(), 0);
            layer.Param.DecimalPlaces = decimals;
            return LayerBuildPoints(points, 0.0)(layer);
        });
    };
    ASSERT_EQ(builder.Build<zr::items::CPosting>(request, build(1, 4)), LayerBuildResult::Built);
    auto* layer = dynamic_cast<zr::items::CPosting*>(page.FindGroup(request.name));
    ASSERT_NE(layer, nullptr);
    layer->visible = false;
    // -1 is no value the first build set, so reading 1 later proves both that the second builder
    // ran and that it saw the old setting.
    int seenDecimals = -1;
    const std::function<bool(zr::items::CPosting&)> second = [&](zr::items::CPosting& fresh) {
        // The detached layer starts from the reused one's settings.
        seenDecimals = fresh.Param.DecimalPlaces;
        fresh.Param.DecimalPlaces = 3;
        return LayerBuildPoints(2, 0.0)(fresh);
    };
    zr::items::CPosting* placed = nullptr;
    ASSERT_EQ(builder.Build<zr::items::CPosting>(request, second, &placed), LayerBuildResult::Built);
    EXPECT_EQ(seenDecimals, 1);
    // The same object is still on the page, so pointers held to the layer stay good across a
    // rebuild of its own kind.
    EXPECT_EQ(placed, layer);
    EXPECT_EQ(layer->Param.DecimalPlaces, 3);
    EXPECT_EQ(layer->GetPointCount(), 2);
    EXPECT_EQ(layer->type, zr::model::kGroupTypePosting);
    EXPECT_EQ(layer->name, request.name);
    EXPECT_FALSE(layer->visible);
}

TEST(MapLayerBuildTest, FailedOrDeclinedBuildsChangeNothing)
{
    // The undo history copies layers by their registered kind.
    zr::items::RegisterMapItemGroupTypes();
    zr::model::ZrBasemap page;
    page.AddGroupToView(QStringLiteral("Points"), std::make_unique<zr::items::CPosting>(), true);
    page.AddGroupToView(QStringLiteral("Kept"), std::make_unique<CBaseGroup>(), true);
    CBaseGroup* kept = page.FindGroup(QStringLiteral("Kept"));
    // Gives "Kept" its three points. The request asks for no record, and the history is counted
    // only after this build, so the later checks start from here.
    ASSERT_EQ(MapLayerBuild(nullptr, page).Build<CBaseGroup>(LayerBuildPlain(QStringLiteral("Kept")),
                                                            LayerBuildPoints(3, 0.0)),
              LayerBuildResult::Built);
    const int records = page.GetHistory()->GetCount();

    MapLayerBuild builder(nullptr, page);
    QStringList asked;
    bool answer = false;
    // `answer` is captured by reference: setting it to true further down changes the reply of this
    // same question.
    builder.SetQuestion([&](const QString& text, const QString&) {
        asked << text;
        return answer;
    });
    // A failed rebuild keeps the reused group's features.
    const std::function<bool(CBaseGroup&)> fails = [](CBaseGroup& g) {
        LayerBuildPoints(7, 0.0)(g);
        return false;
    };
    EXPECT_EQ(builder.Build<CBaseGroup>(LayerBuildPlain(QStringLiteral("Kept")), fails), LayerBuildResult::Failed);
    EXPECT_EQ(page.FindGroup(QStringLiteral("Kept")), kept);
    EXPECT_EQ(kept->GetPointCount(), 3);
    // Rebuilding a group of the same kind asks nothing, even when the build fails.
    EXPECT_TRUE(asked.isEmpty());

    // A group of another kind is replaced only after a yes.
    EXPECT_EQ(builder.Build<CBaseGroup>(LayerBuildPlain(QStringLiteral("Points")), LayerBuildPoints(1, 0.0)),
              LayerBuildResult::Declined);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().contains(QStringLiteral("Points")));
    EXPECT_EQ(page.FindGroup(QStringLiteral("Points"))->type, zr::model::kGroupTypePosting);
    EXPECT_EQ(page.GetHistory()->GetCount(), records);

    answer = true;
    ASSERT_EQ(builder.Build<CBaseGroup>(LayerBuildPlain(QStringLiteral("Points")), LayerBuildPoints(1, 0.0)),
              LayerBuildResult::Built);
    EXPECT_EQ(page.FindGroup(QStringLiteral("Points"))->type, zr::model::kGroupTypeBase);
    // Replacing a group of another kind adds two records, not one, so it takes two undos to bring
    // the posting layer back.
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 2);
    page.GetHistory()->Undo();
    page.GetHistory()->Undo();
    ASSERT_NE(page.FindGroup(QStringLiteral("Points")), nullptr);
    EXPECT_EQ(page.FindGroup(QStringLiteral("Points"))->type, zr::model::kGroupTypePosting);
}

TEST(MapLayerBuildTest, EdgeWeightRatiosAndTheUnconvertedCount)
{
    // Index 0 gives 0.1, the same as index 3. From index 1 on the ratio starts at 0.05 and grows
    // by 0.025 a step, so index 5 gives 0.05 + 4 * 0.025 = 0.15.
    const double expected[] = {0.1, 0.05, 0.075, 0.1, 0.125, 0.15};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(zr::mapdlg::EdgeWeightRatio(i), expected[i]) << i;
    // Only the leading count and its space are checked, so the test does not depend on the wording
    // after them.
    EXPECT_TRUE(zr::mapdlg::UnconvertedPointsText(12).startsWith(QStringLiteral("12 ")));
}

} // namespace
