// The rules "Split by Azimuth" cuts by: directions, entry matching, the
// turn-back rule, the decimating factor and the texts of the azimuth list.
#include <gtest/gtest.h>

#include <vector>

#include "database/tools/lines/split/ZrAzimuthSplit.h"
#include "libs/linedb/ZrRecords.h"

using namespace zrazimuth;

namespace {

std::vector<saLineAngle> AzRuleList(std::initializer_list<std::pair<double, double>> entries)
{
    std::vector<saLineAngle> list;
    for (const auto& [a, e] : entries) {
        saLineAngle s;
        s.azimuth = a;
        s.error = e;
        list.push_back(s);
    }
    FillAzimuthIntervals(list);
    return list;
}

// A polyline through the given corners, one point per unit step.
struct AzRuleTrack {
    std::vector<double> x, y;
    void Start(double x0, double y0)
    {
        x = {x0};
        y = {y0};
    }
    void Walk(int steps, double dx, double dy)
    {
        for (int i = 0; i < steps; ++i) {
            x.push_back(x.back() + dx);
            y.push_back(y.back() + dy);
        }
    }
    int Count() const { return int(x.size()); }
};

std::vector<AzimuthPiece> AzRulePieces(const AzRuleTrack& t, int k, const std::vector<saLineAngle>& list, bool drop)
{
    auto pieces = FindAzimuthPieces(t.x.data(), t.y.data(), t.Count(), k, list, drop);
    EXPECT_TRUE(pieces.has_value());
    return pieces.value_or(std::vector<AzimuthPiece>{});
}

} // namespace

TEST(AzimuthSplitRulesTest, DirectionsAndIntervals)
{
    const auto list = AzRuleList({{90, 10}});
    const double expected[8] = {80, 100, 260, 280, -100, -80, 440, 460};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(list[0].interval[i], expected[i]);
    struct Case {
        double xp, yp, xq, yq;
        bool has;
        double direction;
        int cls;
    };
    const double n = ZR_NULL_VALUE;
    const Case cases[] = {
        {0, 0, 1, 0, true, 270, 0},     // heading east
        {1, 0, 0, 0, true, 90, 0},      // heading west
        {0, 0, 0, 1, true, 180, -1},    // heading north
        {0, 1, 0, 0, true, 0, -1},      // heading south
        {3, 3, 3, 3, true, 90, 0},      // the same place: the nudge of dx makes it 90
        {0, 0, 1, 1, true, 225, -1},
        {n, 0, 1, 0, false, 0, -1},     // a missing coordinate gives no direction
        {0, 0, 1, n, false, 0, -1},
        {0, 0, 1e-13, 0, false, 0, -1}, // nudged onto the very same place
    };
    for (const Case& c : cases) {
        double d = -1;
        ASSERT_EQ(StepDirection(c.xp, c.yp, c.xq, c.yq, d), c.has) << c.xp << "," << c.yp << " " << c.xq;
        if (!c.has)
            continue;
        EXPECT_NEAR(d, c.direction, 1e-9);
        EXPECT_EQ(ClassifyAzimuth(list, d), c.cls) << d;
    }
}

TEST(AzimuthSplitRulesTest, SeveralMatchesGoToTheNearestFoldedAzimuth)
{
    // Both match 40; folded 0 is 180, so 90 is nearer (50 against 140).
    const auto list = AzRuleList({{0, 60}, {90, 60}});
    EXPECT_EQ(ClassifyAzimuth(list, 40), 1);
    EXPECT_EQ(ClassifyAzimuth(list, 100), 1);
    EXPECT_EQ(ClassifyAzimuth(list, 200), 0);
    // Equal differences: the earlier entry.
    const auto twins = AzRuleList({{30, 20}, {30, 40}});
    EXPECT_EQ(ClassifyAzimuth(twins, 35), 0);
    EXPECT_EQ(ClassifyAzimuth(twins, 65), 1);
    EXPECT_EQ(ClassifyAzimuth(twins, 120), -1);
}

TEST(AzimuthSplitRulesTest, TurnBackRule)
{
    const auto list = AzRuleList({{90, 10}});
    AzimuthClassifier c(list);
    c.Open(270);
    EXPECT_EQ(c.Classify(270), 0);
    EXPECT_EQ(c.Classify(275), 0);
    EXPECT_EQ(c.Reference(), 275);
    // The reverse of 275 is 95: 90 lies within 45 degrees of it.
    EXPECT_EQ(c.Classify(90), 1);
    EXPECT_EQ(c.Reference(), 275);
    EXPECT_EQ(c.Classify(0), -1);
    EXPECT_EQ(c.Reference(), 275);
}

TEST(AzimuthSplitRulesTest, PiecesOfWorkedLines)
{
    const auto list = AzRuleList({{90, 10}});
    struct Case {
        const char* what;
        AzRuleTrack track;
        int k;
        bool drop;
        std::vector<AzimuthPiece> pieces;
    };
    std::vector<Case> cases;
    AzRuleTrack t;
    // East, then straight back west: cut at the turn.
    t.Start(0, 0);
    t.Walk(10, 1, 0);
    t.Walk(10, -1, 0);
    cases.push_back({"turn back", t, 1, false, {{0, 10}, {11, 20}}});
    // Two legs joined by a north-south turn of 4 steps.
    t.Start(0, 0);
    t.Walk(10, 1, 0);
    t.Walk(4, 0, 1);
    t.Walk(10, -1, 0);
    cases.push_back({"turn kept", t, 1, false, {{0, 10}, {11, 14}, {15, 24}}});
    cases.push_back({"turn dropped", t, 1, true, {{0, 10}, {15, 24}}});
    // Decimating factor 5: the coarse step 20-25 changes the class, the
    // single step 22-23 is the first that differs.
    t.Start(0, 0);
    t.Walk(22, 1, 0);
    t.Walk(20, 0, 1);
    cases.push_back({"decimate 5", t, 5, false, {{0, 22}, {23, 42}}});
    cases.push_back({"decimate 5, dropped", t, 5, true, {{0, 22}}});
    // East, north, east with k = 5: the coarse steps go on at 25, 30, ...
    // not realigned to the cut at 22, so the turn's segment opens with the
    // step 25-30 and reaches point 30.
    t.Start(0, 0);
    t.Walk(22, 1, 0);
    t.Walk(6, 0, 1);
    t.Walk(20, 1, 0);
    cases.push_back({"decimate 5, short turn", t, 5, false, {{0, 22}, {23, 30}, {31, 48}}});
    // No more points than the decimating factor: one piece, kept even when
    // deviating points are dropped.
    t.Start(0, 0);
    t.Walk(4, 0, 1);
    cases.push_back({"too short", t, 5, true, {{0, 4}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AzRulePieces(c.track, c.k, list, c.drop), c.pieces);
    }
}

TEST(AzimuthSplitRulesTest, MissingCoordinatesNeitherBendNorCutTheLine)
{
    const auto list = AzRuleList({{90, 10}});
    for (int axis = 0; axis < 2; ++axis) {
        AzRuleTrack t;
        t.Start(0, 0);
        t.Walk(20, 1, 0);
        (axis == 0 ? t.x : t.y)[7] = ZR_NULL_VALUE;
        const auto pieces = AzRulePieces(t, 1, list, true);
        EXPECT_EQ(pieces, (std::vector<AzimuthPiece>{{0, 20}})) << "axis " << axis;
    }
    // A line of missing coordinates only has no class: kept whole.
    AzRuleTrack none;
    none.x.assign(6, ZR_NULL_VALUE);
    none.y.assign(6, 1.0);
    EXPECT_EQ(AzRulePieces(none, 1, list, true), (std::vector<AzimuthPiece>{{0, 5}}));
}

TEST(AzimuthSplitRulesTest, ProgressCanStopTheSearch)
{
    const auto list = AzRuleList({{90, 10}});
    AzRuleTrack t;
    t.Start(0, 0);
    t.Walk(200000, 1, 0);
    std::vector<int> reached;
    auto stopAtSecond = [&](int p) {
        reached.push_back(p);
        return reached.size() < 2;
    };
    EXPECT_FALSE(FindAzimuthPieces(t.x.data(), t.y.data(), t.Count(), 1, list, false, stopAtSecond).has_value());
    EXPECT_EQ(reached, (std::vector<int>{65536, 131072}));
}

TEST(AzimuthSplitRulesTest, Texts)
{
    EXPECT_EQ(NumberText(30.5), QStringLiteral("30.5"));
    EXPECT_EQ(NumberText(45), QStringLiteral("45"));
    EXPECT_EQ(NumberText(0), QStringLiteral("0"));
    EXPECT_EQ(NumberText(100.125), QStringLiteral("100.125"));
    EXPECT_EQ(ReduceEnteredAzimuth(200), 20);
    EXPECT_EQ(ReduceEnteredAzimuth(360), 0);
    EXPECT_EQ(ReduceEnteredAzimuth(180), 0);
    EXPECT_EQ(ReduceEnteredAzimuth(179.5), 179.5);
    EXPECT_EQ(OppositeDirection(30), 210);
    EXPECT_EQ(OppositeDirection(200), 20);
    EXPECT_EQ(OppositeDirection(180), 0);
    auto list = AzRuleList({{30, 5}, {100, 5}});
    EXPECT_EQ(AzimuthListText(list), QStringLiteral("(30-210),(100-280)"));
    EXPECT_EQ(AzimuthListText({}), QString());
}
