// Picking, selecting, moving and deleting a layer's feature points and
// occurrences through the layer's hit index, in client pixels and model
// coordinates, on plans and sections.
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>

#include <cmath>
#include <functional>
#include <vector>

namespace gm_edit_test {

using namespace zr::strata;

// Both names are keys of strataData, and "Clay" sorts before "Sand". Expected selections that span
// both strata therefore list Clay first, even where a test fills Sand first.
const QString kSand = QStringLiteral("Sand");
const QString kClay = QStringLiteral("Clay");

// Gives a test its own model with two strata and no layers, so edits made in one test cannot leak
// into another. Tests add their plan or section and then write the layer's public fields directly.
class EditModel : public ZrGeoModelBase {
public:
    EditModel()
    {
        Set3DBox({0, 100, 0, 100, 0, 100});
        // Both strata refer to the single entry "S" of the first list, so renaming it means
        // changing it in three places.
        SetStratigraphy({{QStringLiteral("S")}}, {{kStrataKindStratum, kSand, QStringLiteral("S"), false, 0xFFFF},
                                                   {kStrataKindStratum, kClay, QStringLiteral("S"), false, 0xFF}});
    }
};

// A plan at scale 2 with the origin at (0, 200): model (x, y) is client
// (2x, 200 - 2y). Clay: one line (10,10)-(30,10)-(30,30) and an
// occurrence at (50, 50); Sand: a line (60,60)-(80,60) and one of a
// single point (90, 90).
C2DGMLayer* MakePlan(EditModel& m)
{
    // The tests use the returned pointer only while m is in scope and never delete it.
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
    plan->scale = 2;
    // Client y grows downwards while model y grows upwards, hence the subtraction from the
    // origin's y. The point (30, 10) lands on (2 * 30, 200 - 2 * 10) = (60, 180).
    plan->origin = QPoint(0, 200);
    // A SingleFeature addresses this data as stratum, line index, point index: {kClay, 0, 1} is
    // (30, 10, 5). Tests rely on these positions, so new points belong at the end.
    plan->strataData[kClay].featureLines = {{{10, 10, 5}, {30, 10, 5}, {30, 30, 5}}};
    plan->strataData[kClay].occurrences = {{50, 50, 5, 90, 30, 0}};
    // The line of one point has no segment. It checks that picking, line selection and deletion
    // cope with that shape.
    plan->strataData[kSand].featureLines = {{{60, 60, 5}, {80, 60, 5}}, {{90, 90, 5}}};
    return plan;
}

TEST(GeoModelEdit, ClickPicksTheNearestPointWithinFivePixels)
{
    // The pick radius is measured in client pixels and includes its limit. An offset of (3, 4)
    // gives sqrt(9 + 16) = 5 and still hits, while 6 px misses.
    EditModel m;
    C2DGMLayer* plan = MakePlan(m);
    struct Case {
        const char* what;
        QPoint click;
        std::vector<SingleFeature> features;
        std::vector<SingleOccurrence> occurrences;
    };
    // (30, 10) is client (60, 180); (50, 50) is (100, 100).
    const Case cases[] = {
        {"on the point", {60, 180}, {{kClay, 0, 1}}, {}},
        {"4 px off", {64, 180}, {{kClay, 0, 1}}, {}},
        {"3,4 px off: 5 px", {63, 184}, {{kClay, 0, 1}}, {}},
        {"6 px off", {66, 180}, {}, {}},
        {"occurrence", {102, 101}, {}, {{kClay, 0}}},
        {"single-point line", {180, 20}, {{kSand, 1, 0}}, {}},
        {"far away", {500, 500}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The outputs start with entries that match nothing in the plan. The comparisons below
        // then pass only if FindSinglePoint replaces old contents, on a miss as well as on a hit.
        std::vector<SingleFeature> f{{kSand, 9, 9}};
        std::vector<SingleOccurrence> o{{kSand, 9}};
        // The return value has to agree with the lists: true exactly when one of them is expected
        // to hold something.
        EXPECT_EQ(plan->FindSinglePoint(c.click, f, o), !c.features.empty() || !c.occurrences.empty());
        EXPECT_EQ(f, c.features);
        EXPECT_EQ(o, c.occurrences);
    }
}

TEST(GeoModelEdit, EqualDistancesPickTheFirstInDataOrder)
{
    EditModel m;
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
    plan->scale = 1;
    plan->origin = QPoint(0, 100);
    // Two strata with points 4 px either side of the click; Clay sorts
    // first, and within Clay the line's point comes before the occurrence.
    plan->strataData[kSand].featureLines = {{{10, 50, 0}}};
    plan->strataData[kClay].occurrences = {{14, 50, 0, 0, 0, 0}};
    plan->strataData[kClay].featureLines = {{{18, 50, 0}}};
    std::vector<SingleFeature> f;
    std::vector<SingleOccurrence> o;
    // At scale 1 the occurrence sits at client (14, 50), exactly under the click, and the two line
    // points are 4 px away at x = 10 and x = 18. Distance decides before data order does, and f
    // stays empty because only the winner is reported.
    ASSERT_TRUE(plan->FindSinglePoint(QPoint(14, 50), f, o));
    EXPECT_TRUE(f.empty());
    ASSERT_EQ(o.size(), 1u) << "the nearer one wins";
    plan->strataData[kClay].occurrences.clear();
    // The query above has already used the hit index, so a direct write to strataData has to be
    // announced before the next one. With the occurrence gone, both line points tie at 4 px and
    // Clay's wins by key order.
    plan->DataChanged();
    ASSERT_TRUE(plan->FindSinglePoint(QPoint(14, 50), f, o));
    EXPECT_EQ(f, (std::vector<SingleFeature>{{kClay, 0, 0}}));
}

// Line selection returns the points of the whole line in order, whichever segment was clicked. Its
// tolerance is tighter than that of point picking: 3 px from the segment still hits and 4 px does
// not.
TEST(GeoModelEdit, ClickNearALineSelectsTheWholeLine)
{
    EditModel m;
    C2DGMLayer* plan = MakePlan(m);
    const std::vector<SingleFeature> clayLine{{kClay, 0, 0}, {kClay, 0, 1}, {kClay, 0, 2}};
    struct Case {
        const char* what;
        QPoint click;
        std::vector<SingleFeature> features;
    };
    // Clay's first segment runs along client y = 180 from x = 20 to 60.
    const Case cases[] = {
        {"on the segment", {40, 180}, clayLine},
        {"3 px off", {40, 183}, clayLine},
        {"4 px off", {40, 184}, {}},
        {"second segment, 2 px off", {62, 150}, clayLine},
        {"past the segment's end", {40, 150}, {}},
        {"a line of one point", {181, 21}, {{kSand, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SingleFeature> f{{kSand, 9, 9}};
        EXPECT_EQ(plan->FindMultiFeaturePoint(c.click, f), !c.features.empty());
        EXPECT_EQ(f, c.features);
    }
}

TEST(GeoModelEdit, RectangleSelectsInModelCoordinatesBoundaryIncluded)
{
    EditModel m;
    C2DGMLayer* plan = MakePlan(m);
    std::vector<SingleFeature> f;
    std::vector<SingleOccurrence> o;
    // Corners in either order; (30, 30) and (50, 50) lie on the boundary.
    ASSERT_TRUE(plan->FindMultiPoint(Point3d{50, 50, 0}, Point3d{25, 5, 0}, f, o));
    EXPECT_EQ(f, (std::vector<SingleFeature>{{kClay, 0, 1}, {kClay, 0, 2}}));
    EXPECT_EQ(o, (std::vector<SingleOccurrence>{{kClay, 0}}));
    // The lists still hold the previous result here, so this also checks that a miss empties them.
    EXPECT_FALSE(plan->FindMultiPoint(Point3d{200, 200, 0}, Point3d{300, 300, 0}, f, o));
    EXPECT_TRUE(f.empty());
    EXPECT_TRUE(o.empty());
}

TEST(GeoModelEdit, PolygonSelectsByEvenOddConcaveAndEmpty)
{
    EditModel m;
    C2DGMLayer* plan = MakePlan(m);
    std::vector<SingleFeature> f;
    std::vector<SingleOccurrence> o;
    // A U open to the top: its notch (x 20..70, y 20..100) holds (30, 30)
    // and (50, 50) and the Sand line, its base (y 0..20) holds the points at
    // y = 10; (90, 90) is in the right arm.
    const std::vector<Point3d> u{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {85, 100, 0},
                                 {85, 20, 0}, {20, 20, 0}, {20, 100, 0}, {0, 100, 0}};
    // The outline does not repeat its first vertex; the closing edge from (0, 100) to (0, 0) is
    // implied. A bounding box test would wrongly take in the points in the notch.
    ASSERT_TRUE(plan->FindMultiPoint(u, f, o));
    EXPECT_EQ(f, (std::vector<SingleFeature>{{kClay, 0, 0}, {kClay, 0, 1}, {kSand, 1, 0}}));
    EXPECT_TRUE(o.empty());

    // Refilled so that the call with an empty polygon has something to clear.
    f = {{kSand, 0, 0}};
    o = {{kClay, 0}};
    EXPECT_FALSE(plan->FindMultiPoint(std::vector<Point3d>{}, f, o));
    EXPECT_TRUE(f.empty());
    EXPECT_TRUE(o.empty());
    EXPECT_FALSE(plan->FindMultiPoint(std::vector<Point3d>{{0, 0, 0}, {100, 100, 0}}, f, o)) << "two vertices";

    // A polygon with many vertices (the edge-indexed path): a 64-gon around
    // (50, 50) of radius 25 holds the occurrence and (60, 60); (30, 30) at
    // 28.3 and (80, 60) at 31.6 stay out.
    std::vector<Point3d> round;
    // Stops at 63 because vertex 64 would repeat vertex 0. The centre (50, 50) is the occurrence
    // itself, and (60, 60) is about 14.1 away, well inside the radius.
    for (int i = 0; i < 64; ++i) {
        const double a = i * 2 * 3.14159265358979323846 / 64;
        round.push_back({50 + 25 * std::cos(a), 50 + 25 * std::sin(a), 0});
    }
    ASSERT_TRUE(plan->FindMultiPoint(round, f, o));
    EXPECT_EQ(f, (std::vector<SingleFeature>{{kSand, 0, 0}}));
    EXPECT_EQ(o, (std::vector<SingleOccurrence>{{kClay, 0}}));
}

TEST(GeoModelEdit, SectionSelectionUsesChainageAndHeight)
{
    EditModel m;
    // The first leg is 50 long (a 3-4-5 triangle times ten) and the second 60, so chainage runs
    // from 0 to 110. The bend makes chainage differ from both x and y.
    C2DGMLayer* sec = m.AddSection(QStringLiteral("S"), {{0, 0}, {30, 40}, {30, 100}});
    sec->scale = 1;
    sec->origin = QPoint(0, 100);
    // Chainage 25 at z 33 and chainage 80 at z 90.
    sec->strataData[kClay].featureLines = {{{15, 20, 33}, {30, 70, 90}}};
    std::vector<SingleFeature> f;
    std::vector<SingleOccurrence> o;
    // Both corners have x = 30, so the rectangle would have no width in plan coordinates. On the
    // section they stand for chainage 50 to 110 and z 0 to 95, which takes in the second point and
    // leaves out the one at chainage 25.
    ASSERT_TRUE(sec->FindMultiPoint(Point3d{30, 40, 0}, Point3d{30, 100, 95}, f, o)) << "chainage 50..110";
    EXPECT_EQ(f, (std::vector<SingleFeature>{{kClay, 0, 1}}));
    ASSERT_TRUE(sec->FindSinglePoint(QPoint(25, 67), f, o)) << "client of chainage 25, z 33";
    EXPECT_EQ(f, (std::vector<SingleFeature>{{kClay, 0, 0}}));
}

TEST(GeoModelEdit, MoveKeepsThePlaneAndBumpsTheModel)
{
    EditModel m;
    // The trace runs along x = 0 from y = 0, so chainage equals y. Client coordinates are (2 *
    // chainage, 200 - 2 * z).
    C2DGMLayer* sec = m.AddSection(QStringLiteral("S"), {{0, 0}, {0, 100}});
    sec->scale = 2;
    sec->origin = QPoint(0, 200);
    sec->strataData[kClay].featureLines = {{{0, 10, 20}, {0, 40, 50}}};
    sec->strataData[kClay].occurrences = {{0, 60, 30, 0, 45, 1}};
    const std::vector<SingleFeature> f{{kClay, 0, 1}, {kClay, 0, 1}, {kClay, 5, 0}};
    const std::vector<SingleOccurrence> o{{kClay, 0}, {kSand, 0}};
    // The selected point is at client (80, 100), so this click is 2 px off. The next one falls
    // exactly on (20, 160), the line's other point, which is not in f: being on a point is not
    // enough, it has to be selected.
    EXPECT_TRUE(sec->CheckMovePoint(QPoint(80, 102), f, o)) << "on (chainage 40, z 50)";
    EXPECT_FALSE(sec->CheckMovePoint(QPoint(20, 160), f, o)) << "on a point not selected";
    // Read after the setup has written its data, so the increase checked below comes from
    // MovePoint.
    const quint64 before = m.Generation();
    // The offset is in client pixels. At scale 2, (10, -20) becomes 5 along the section and,
    // because client y points down, 10 upwards.
    ASSERT_TRUE(sec->MovePoint(QPoint(10, -20), f, o, false));
    EXPECT_GT(m.Generation(), before);
    // +5 chainage, +10 z, once although listed twice; the stale entries pass.
    EXPECT_EQ(sec->strataData[kClay].featureLines[0][1], (Point3d{0, 45, 60}));
    EXPECT_EQ(sec->strataData[kClay].featureLines[0][0], (Point3d{0, 10, 20}));
    // Only the first three values, the position, change; the remaining three are carried over.
    EXPECT_EQ(sec->strataData[kClay].occurrences[0], (GMPoint5d{0, 65, 40, 0, 45, 1}));
    // The index follows the data: the moved point answers at its new place.
    std::vector<SingleFeature> hit;
    std::vector<SingleOccurrence> occ;
    // Chainage 45 at z 60 maps to (90, 200 - 120) = (90, 80). The old place is more than 20 px
    // away, so it must no longer answer.
    ASSERT_TRUE(sec->FindSinglePoint(QPoint(90, 80), hit, occ));
    EXPECT_EQ(hit, (std::vector<SingleFeature>{{kClay, 0, 1}}));
    EXPECT_FALSE(sec->FindSinglePoint(QPoint(80, 100), hit, occ));
}

TEST(GeoModelEdit, MoveOnAPlanOffTheGroundKeepsTheHeight)
{
    EditModel m;
    C2DGMLayer* plan = MakePlan(m);
    // The pixel offset (4, 6) is +2 in x and -3 in y at scale 2, taking (10, 10) to (12, 7) while
    // z stays 5.
    ASSERT_TRUE(plan->MovePoint(QPoint(4, 6), {{kClay, 0, 0}}, {}, true));
    EXPECT_EQ(plan->strataData[kClay].featureLines[0][0], (Point3d{12, 7, 5}));
    // A zero offset changes nothing and reports false, even with a valid selection.
    EXPECT_FALSE(plan->MovePoint(QPoint(0, 0), {{kClay, 0, 0}}, {}, true));
}

TEST(GeoModelEdit, DeleteRemovesPointsAndEmptyLines)
{
    EditModel m;
    C2DGMLayer* plan = MakePlan(m);
    const quint64 before = m.Generation();
    ASSERT_TRUE(plan->DeletePoint({{kClay, 0, 2}, {kClay, 0, 0}, {kClay, 0, 0}, {kSand, 1, 0}, {kSand, 7, 0}},
                                  {{kClay, 0}, {kClay, 3}}, true));
    EXPECT_GT(m.Generation(), before);
    EXPECT_EQ(plan->strataData[kClay].featureLines, (std::vector<std::vector<Point3d>>{{{30, 10, 5}}}));
    EXPECT_TRUE(plan->strataData[kClay].occurrences.empty());
    ASSERT_EQ(plan->strataData[kSand].featureLines.size(), 1u) << "the emptied line is gone";
    std::vector<SingleFeature> f;
    std::vector<SingleOccurrence> o;
    EXPECT_FALSE(plan->FindSinglePoint(QPoint(180, 20), f, o)) << "the index forgot the deleted point";
    EXPECT_FALSE(plan->DeletePoint({{kSand, 4, 0}}, {}, false)) << "nothing valid: no change";
}

TEST(GeoModelEdit, HiddenPointsAreNeitherMovedNorDeleted)
{
    // A selection made while the points were shown still names them after
    // they were hidden: they stay as they are, the shown ones follow.
    const struct {
        // The two flags state what hide is expected to cover; the expectations in the loop are
        // derived from them. A new way of hiding needs only another row.
        const char* what;
        std::function<void(C2DGMLayer&)> hide;
        bool featuresHidden, occurrencesHidden;
    } cases[] = {
        {"layer hides features", [](C2DGMLayer& l) { l.HideFeature(true); }, true, false},
        {"layer hides occurrences", [](C2DGMLayer& l) { l.HideOccurrence(true); }, false, true},
        {"stratum hides features", [](C2DGMLayer& l) { l.strataData[kClay].hideFeatures = true; }, true, false},
        {"stratum hides occurrences", [](C2DGMLayer& l) { l.strataData[kClay].hideOccurrences = true; }, false,
         true},
        {"stratum hidden", [](C2DGMLayer& l) { l.strataData[kClay].visible = false; }, true, true},
        {"strata folder hidden", [](C2DGMLayer& l) { l.strataVisible = false; }, true, true},
    };
    const std::vector<SingleFeature> f{{kClay, 0, 0}};
    const std::vector<SingleOccurrence> o{{kClay, 0}};
    for (const auto& c : cases) {
        // Moving and deleting change the data, so the cases cannot share a model.
        EditModel m;
        C2DGMLayer* plan = MakePlan(m);
        c.hide(*plan);
        // Copies, not references: they must keep the values from before the move to be compared
        // with afterwards.
        const Point3d feature = plan->strataData[kClay].featureLines[0][0];
        const GMPoint5d occurrence = plan->strataData[kClay].occurrences[0];
        // One shown item is enough for the call to succeed. When both are hidden, as with the
        // hidden stratum or folder, it reports false.
        const bool anyShown = !c.featuresHidden || !c.occurrencesHidden;
        EXPECT_EQ(plan->MovePoint(QPoint(4, 6), f, o, false), anyShown) << c.what;
        EXPECT_EQ(plan->strataData[kClay].featureLines[0][0] == feature, c.featuresHidden) << c.what;
        EXPECT_EQ(plan->strataData[kClay].occurrences[0] == occurrence, c.occurrencesHidden) << c.what;
        // The move changed coordinates but no indices, so the same selection still names the same
        // items.
        EXPECT_EQ(plan->DeletePoint(f, o, false), anyShown) << c.what;
        // The line starts with three points and the selection names one of them, so two remain if
        // features are shown.
        EXPECT_EQ(plan->strataData[kClay].featureLines[0].size(), c.featuresHidden ? 3u : 2u) << c.what;
        EXPECT_EQ(plan->strataData[kClay].occurrences.size(), c.occurrencesHidden ? 1u : 0u) << c.what;
    }
}

TEST(GeoModelEdit, IndexFollowsAMappingChange)
{
    EditModel m;
    C2DGMLayer* plan = MakePlan(m);
    std::vector<SingleFeature> f;
    std::vector<SingleOccurrence> o;
    ASSERT_TRUE(plan->FindSinglePoint(QPoint(60, 180), f, o));
    // (30, 10) moves to client (90, 270) at scale 3; a stale index would
    // still answer at (60, 180).
    plan->scale = 3;
    plan->origin = QPoint(0, 300);
    // Scale and origin are plain fields set without DataChanged, so the query itself has to notice
    // that the mapping differs.
    EXPECT_FALSE(plan->FindSinglePoint(QPoint(60, 180), f, o));
    ASSERT_TRUE(plan->FindSinglePoint(QPoint(90, 270), f, o));
    EXPECT_EQ(f, (std::vector<SingleFeature>{{kClay, 0, 1}}));
    // Changes the origin alone, which shifts the point by 10 px to (100, 270).
    plan->origin = QPoint(10, 300);
    ASSERT_TRUE(plan->FindSinglePoint(QPoint(100, 270), f, o));
    // This click is 3 px from the point's previous place and 13 px from the present one, so only
    // an index that missed the shift would hit.
    EXPECT_FALSE(plan->FindSinglePoint(QPoint(90 - 3, 270), f, o));
    // Data changed from outside and announced.
    plan->strataData[kClay].featureLines[0][1] = {40, 10, 5};
    plan->DataChanged();
    EXPECT_TRUE(plan->FindSinglePoint(QPoint(130, 270), f, o));
}

TEST(GeoModelEdit, HiddenDataIsNeitherHitNorSelected)
{
    EditModel m;
    C2DGMLayer* plan = MakePlan(m);
    std::vector<SingleFeature> f;
    std::vector<SingleOccurrence> o;
    plan->HideOccurrence(true);
    EXPECT_TRUE(plan->IsHideOccurrence());
    EXPECT_FALSE(plan->FindSinglePoint(QPoint(100, 100), f, o));
    EXPECT_FALSE(plan->FindStrataOccurrence(kClay, o));
    plan->HideOccurrence(false);
    EXPECT_TRUE(plan->FindSinglePoint(QPoint(100, 100), f, o));

    // Set directly and without DataChanged, after queries have already run; the next lookups must
    // respect it all the same.
    plan->strataData[kClay].hideFeatures = true;
    EXPECT_FALSE(plan->FindSinglePoint(QPoint(60, 180), f, o));
    EXPECT_FALSE(plan->FindMultiFeaturePoint(QPoint(40, 180), f));
    EXPECT_FALSE(plan->FindStrataFeature(kClay, f));
    ASSERT_TRUE(plan->FindMultiPoint(Point3d{0, 0, 0}, Point3d{100, 100, 0}, f, o));
    // Two points from Sand's first line and one from its second.
    EXPECT_EQ(f.size(), 3u) << "only Sand's points";
    // The click is exactly on the point and the point is selected, but a hidden point cannot start
    // a move.
    EXPECT_FALSE(plan->CheckMovePoint(QPoint(60, 180), {{kClay, 0, 1}}, {}));
    ASSERT_TRUE(plan->FindStrataFeature(kSand, f));
    EXPECT_EQ(f, (std::vector<SingleFeature>{{kSand, 0, 0}, {kSand, 0, 1}, {kSand, 1, 0}}));
    plan->HideFeature(true);
    // (120, 80) is the client position of Sand's (60, 60), whose own stratum flag is not set, so
    // the layer-wide flag alone hides it.
    EXPECT_FALSE(plan->FindSinglePoint(QPoint(120, 80), f, o));
}

TEST(GeoModelEdit, HiddenDataIsNotDrawn)
{
    // Paints onto a fresh white image of fixed size, so that two results can be compared pixel by
    // pixel.
    auto paint = [](C2DGMLayer& layer) {
        QImage image(220, 220, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        layer.Draw(painter);
        return image;
    };
    EditModel m;
    C2DGMLayer* plan = MakePlan(m);
    const QImage shown = paint(*plan);
    plan->HideFeature(true);
    // Features are hidden through the layer and the occurrence through its stratum, so one picture
    // covers both routes.
    plan->strataData[kClay].hideOccurrences = true;
    const QImage hidden = paint(*plan);
    // Comes last because it destroys the data. Drawing the same layer without strata gives a
    // reference that still contains whatever else Draw paints.
    plan->strataData.clear();
    const QImage empty = paint(*plan);
    // Guards the comparison below, which would also hold if the layer's data were never drawn at
    // all.
    EXPECT_NE(shown, empty);
    EXPECT_EQ(hidden, empty);
}

// Directions are degrees clockwise from north. On a plan the direction is that of the stroke and
// the inclination is 0; on a section it is the way the line falls, whichever end was drawn first.
TEST(GeoModelEdit, AnglesOfADrawnOccurrence)
{
    EditModel m;
    C2DGMLayer* plan = m.AddPlan(QStringLiteral("P"), 50);
    // A section running east (azimuth 90).
    C2DGMLayer* sec = m.AddSection(QStringLiteral("S"), {{0, 50}, {100, 50}});
    struct Case {
        const char* what;
        C2DGMLayer* layer;
        Point3d from, to;
        double direction, inclination;
    };
    // Falling 10 over a run of 10 gives 45 degrees. A line rising east falls west, so its
    // direction is 90 + 180 = 270. A vertical line falls to neither side and takes the section's
    // own azimuth, 90.
    const Case cases[] = {
        {"plan, north", plan, {10, 10, 0}, {10, 20, 0}, 0, 0},
        {"plan, west", plan, {10, 10, 0}, {0, 10, 0}, 270, 0},
        {"plan, south-east", plan, {10, 10, 0}, {20, 0, 0}, 135, 0},
        {"section, falling east", sec, {10, 50, 50}, {20, 50, 40}, 90, 45},
        {"section, rising east", sec, {10, 50, 50}, {20, 50, 60}, 270, 45},
        {"section, drawn westwards and down", sec, {20, 50, 50}, {10, 50, 40}, 270, 45},
        {"section, vertical", sec, {10, 50, 50}, {10, 50, 20}, 90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.layer->GetDirectionAngle(c.from, c.to), c.direction, 1e-9);
        EXPECT_NEAR(c.layer->GetInclinationAngle(c.from, c.to), c.inclination, 1e-9);
    }
}

} // namespace gm_edit_test
