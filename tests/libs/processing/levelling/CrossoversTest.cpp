#include "libs/processing/filters/ProfileFilters.h"
#include "libs/processing/levelling/Crossovers.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <geodesic.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <map>
#include <new>
#include <ostream>
#include <vector>

namespace {

using zr::proc::Crossover;
using zr::proc::CrossoverOptions;
using zr::proc::kNullValue;
using zr::proc::LevelTrack;

// Columns of one track, kept alive for the spans of a LevelTrack.
struct XoTestTrack {
    int id = 0;
    bool tie = false;
    std::vector<double> x, y, v, t;
};

std::vector<LevelTrack> XoTestSpans(const std::vector<XoTestTrack>& tracks)
{
    std::vector<LevelTrack> spans;
    for (const XoTestTrack& t : tracks)
        spans.push_back({t.id, t.tie, t.x, t.y, t.v, t.t});
    return spans;
}

std::vector<Crossover> XoTestFind(const std::vector<XoTestTrack>& tracks, CrossoverOptions options = {})
{
    std::vector<Crossover> out;
    QString error;
    EXPECT_TRUE(zr::proc::FindCrossovers(XoTestSpans(tracks), options, out, &error)) << error.toStdString();
    return out;
}

// A north-south line at x from y0 to y1 in `step`s; its value is y.
XoTestTrack XoTestLine(int id, double x, double y0, double y1, double step)
{
    XoTestTrack t{id, false, {}, {}, {}, {}};
    for (double y = y0; y <= y1 + 1e-9; y += step) {
        t.x.push_back(x);
        t.y.push_back(y);
        t.v.push_back(y);
    }
    return t;
}

// An east-west tie at y from x0 to x1 in `step`s; its value is 1000 + x.
XoTestTrack XoTestTie(int id, double y, double x0, double x1, double step)
{
    XoTestTrack t{id, true, {}, {}, {}, {}};
    for (double x = x0; x <= x1 + 1e-9; x += step) {
        t.x.push_back(x);
        t.y.push_back(y);
        t.v.push_back(1000.0 + x);
    }
    return t;
}

TEST(Crossovers, EveryLineTieIntersectionOfAGridOnceAtTheExactPoint)
{
    std::vector<XoTestTrack> tracks;
    // Five lines 100 apart sampled every 10; ties at a line vertex (300),
    // between vertices (55, 512.5) and sampled every 25 from -50.
    for (int i = 0; i < 5; ++i)
        tracks.push_back(XoTestLine(100 + i, 100.0 * i, 0.0, 1000.0, 10.0));
    const double tieY[] = {55.0, 300.0, 512.5};
    for (int j = 0; j < 3; ++j)
        tracks.push_back(XoTestTie(900 + j, tieY[j], -50.0, 450.0, 25.0));
    const std::vector<Crossover> found = XoTestFind(tracks);
    ASSERT_EQ(found.size(), 15u);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
            const Crossover& c = found[static_cast<std::size_t>(3 * i + j)];
            SCOPED_TRACE(testing::Message() << "line " << i << " tie " << j);
            EXPECT_EQ(c.line, 100 + i); // sorted by line, then distance along it
            EXPECT_EQ(c.tie, 900 + j);
            EXPECT_DOUBLE_EQ(c.x, 100.0 * i);
            EXPECT_DOUBLE_EQ(c.y, tieY[j]);
            EXPECT_DOUBLE_EQ(c.lineValue, tieY[j]);
            EXPECT_DOUBLE_EQ(c.tieValue, 1000.0 + 100.0 * i);
            EXPECT_DOUBLE_EQ(c.difference, tieY[j] - 1000.0 - 100.0 * i);
            EXPECT_DOUBLE_EQ(c.lineDistance, tieY[j]);
            EXPECT_DOUBLE_EQ(c.tieDistance, 100.0 * i + 50.0);
            EXPECT_DOUBLE_EQ(c.lineIndex, tieY[j] / 10.0);
            EXPECT_DOUBLE_EQ(c.tieIndex, (100.0 * i + 50.0) / 25.0);
            EXPECT_EQ(c.lineTime, kNullValue);
        }
    // Threads and finer or coarser cells change nothing, order included.
    for (int threads : {2, 5})
        for (double cell : {0.0, 7.0, 400.0}) {
            CrossoverOptions options;
            options.threads = threads;
            options.cellSize = cell;
            const std::vector<Crossover> again = XoTestFind(tracks, options);
            ASSERT_EQ(again.size(), found.size());
            for (std::size_t k = 0; k < found.size(); ++k) {
                EXPECT_EQ(again[k].line, found[k].line);
                EXPECT_EQ(again[k].tie, found[k].tie);
                EXPECT_EQ(again[k].lineIndex, found[k].lineIndex);
                EXPECT_EQ(again[k].tieIndex, found[k].tieIndex);
            }
        }
}

TEST(Crossovers, ALineCrossingATieSeveralTimesGivesEachCrossing)
{
    // A zig-zag line crossing the tie y = 50 four times, once through one
    // of its vertices; the tie is given before the line.
    XoTestTrack line{7, false, {0, 10, 20, 30, 40, 50}, {0, 100, 0, 50, 100, 0}, {1, 2, 3, 4, 5, 6}, {}};
    line.t = {0, 10, 20, 30, 40, 50};
    const XoTestTrack tie = XoTestTie(3, 50.0, -10.0, 60.0, 10.0);
    const std::vector<Crossover> found = XoTestFind({tie, line});
    ASSERT_EQ(found.size(), 4u);
    const double xs[] = {5.0, 15.0, 30.0, 45.0};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(found[k].line, 7);
        EXPECT_EQ(found[k].tie, 3);
        EXPECT_DOUBLE_EQ(found[k].x, xs[k]);
        EXPECT_DOUBLE_EQ(found[k].y, 50.0);
        EXPECT_DOUBLE_EQ(found[k].lineTime, xs[k]); // time runs with x here
        EXPECT_EQ(found[k].tieTime, kNullValue);
        if (k > 0)
            EXPECT_GT(found[k].lineDistance, found[k - 1].lineDistance);
    }
    EXPECT_DOUBLE_EQ(found[2].lineIndex, 3.0); // the vertex, counted once
    EXPECT_DOUBLE_EQ(found[2].lineValue, 4.0);
    EXPECT_DOUBLE_EQ(found[0].lineValue, 1.5);
}

struct XoCornerCase {
    const char* name;
    bool lineVertexAtCrossing;
    bool tieVertexAtCrossing;
};

void PrintTo(const XoCornerCase& c, std::ostream* os)
{
    *os << c.name;
}

class CrossoversAtACellCorner : public testing::TestWithParam<XoCornerCase> {};

TEST_P(CrossoversAtACellCorner, AreFoundOnce)
{
    // Cells of 3 from (0, 0): the crossing (3, 3) is a corner of four
    // cells, with or without a vertex of either track on it.
    const XoCornerCase& c = GetParam();
    XoTestTrack line{1, false, {}, {}, {}, {}};
    XoTestTrack tie{2, true, {}, {}, {}, {}};
    for (double s : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}) {
        if (!c.lineVertexAtCrossing && s == 3.0)
            continue;
        line.x.push_back(3.0);
        line.y.push_back(s);
        line.v.push_back(s);
    }
    for (double s : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}) {
        if (!c.tieVertexAtCrossing && s == 3.0)
            continue;
        tie.x.push_back(s);
        tie.y.push_back(3.0);
        tie.v.push_back(-s);
    }
    for (double cell : {3.0, 1.5, 1.0}) {
        CrossoverOptions options;
        options.cellSize = cell;
        const std::vector<Crossover> found = XoTestFind({line, tie}, options);
        ASSERT_EQ(found.size(), 1u) << cell;
        EXPECT_DOUBLE_EQ(found[0].x, 3.0);
        EXPECT_DOUBLE_EQ(found[0].y, 3.0);
        EXPECT_DOUBLE_EQ(found[0].difference, 6.0);
        EXPECT_DOUBLE_EQ(found[0].lineDistance, 3.0);
        EXPECT_DOUBLE_EQ(found[0].tieDistance, 3.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CrossoversAtACellCorner,
                         testing::Values(XoCornerCase{"bothVertices", true, true},
                                         XoCornerCase{"lineVertex", true, false},
                                         XoCornerCase{"tieVertex", false, true},
                                         XoCornerCase{"noVertex", false, false}),
                         [](const testing::TestParamInfo<XoCornerCase>& info) { return info.param.name; });

TEST(Crossovers, ParallelAndOverlappingSegmentsGiveNone)
{
    const XoTestTrack line = XoTestLine(1, 0.0, 0.0, 100.0, 10.0);
    // A tie running along the line over part of it, one beside it, and one
    // that continues the line beyond its end.
    const XoTestTrack along{2, true, {0, 0, 0}, {20, 40, 60}, {1, 2, 3}, {}};
    const XoTestTrack beside{3, true, {5, 5}, {0, 100}, {1, 2}, {}};
    const XoTestTrack beyond{4, true, {0, 0}, {100, 150}, {1, 2}, {}};
    EXPECT_TRUE(XoTestFind({line, along, beside, beyond}).empty());
}

TEST(Crossovers, NullsSplitTracksAndOnlyAllPairsCrossesLikeTracks)
{
    XoTestTrack line = XoTestLine(1, 0.0, 0.0, 100.0, 10.0);
    // A null value at y = 30 removes the segments 20-30 and 30-40: the tie
    // at y = 35 is not crossed; a null x at 70 likewise for y = 65; the tie
    // at y = 95 is crossed where the samples resume.
    line.v[3] = kNullValue;
    line.x[7] = kNullValue;
    std::vector<XoTestTrack> tracks{line};
    for (int j = 0; j < 3; ++j)
        tracks.push_back(XoTestTie(10 + j, 35.0 + 30.0 * j, -50.0, 50.0, 10.0));
    // A second line, diagonal, crosses line 1 and the ties.
    tracks.push_back({2, false, {-40, 40}, {0, 100}, {0, 1}, {}});
    std::vector<Crossover> found = XoTestFind(tracks);
    std::vector<std::pair<int, int>> pairs;
    for (const Crossover& c : found)
        pairs.emplace_back(c.line, c.tie);
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 12}, {2, 10}, {2, 11}, {2, 12}}));
    EXPECT_DOUBLE_EQ(found[0].lineIndex, 9.5); // indices count the null samples
    EXPECT_DOUBLE_EQ(found[0].lineDistance, 95.0);
    CrossoverOptions all;
    all.allPairs = true;
    found = XoTestFind(tracks, all);
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0].line, 1); // given first, so the "line" of the pair
    EXPECT_EQ(found[0].tie, 2);
    EXPECT_DOUBLE_EQ(found[0].y, 50.0);
    EXPECT_EQ(found[1].tie, 12);
}

TEST(Crossovers, BadTracksAreRefusedWithAReason)
{
    XoTestTrack a = XoTestLine(1, 0.0, 0.0, 10.0, 1.0);
    XoTestTrack b = XoTestTie(1, 5.0, -5.0, 5.0, 1.0);
    std::vector<Crossover> out(3);
    QString error;
    EXPECT_FALSE(zr::proc::FindCrossovers(XoTestSpans({a, b}), {}, out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("share the id 1"))) << error.toStdString();
    EXPECT_TRUE(out.empty());
    b.id = 2;
    b.v.pop_back();
    EXPECT_FALSE(zr::proc::FindCrossovers(XoTestSpans({a, b}), {}, out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Track 2"))) << error.toStdString();
    b.v.push_back(0);
    b.t = {1.0};
    EXPECT_FALSE(zr::proc::FindCrossovers(XoTestSpans({a, b}), {}, out, &error));
    // Tracks too short to cross, or all null, simply have none.
    const XoTestTrack dot{3, true, {0}, {5}, {1}, {}};
    const XoTestTrack empty{4, true, {}, {}, {}, {}};
    XoTestTrack nulls = XoTestTie(5, 5.0, -5.0, 5.0, 1.0);
    std::fill(nulls.y.begin(), nulls.y.end(), kNullValue);
    EXPECT_TRUE(zr::proc::FindCrossovers(XoTestSpans({a, dot, empty, nulls}), {}, out, &error));
    EXPECT_TRUE(out.empty());
}

TEST(Crossovers, RunawayInputStopsWithAReason)
{
    std::vector<XoTestTrack> tracks;
    for (int i = 0; i < 4; ++i)
        tracks.push_back(XoTestLine(1 + i, 10.0 * i, 0.0, 100.0, 5.0));
    for (int j = 0; j < 4; ++j)
        tracks.push_back(XoTestTie(11 + j, 12.5 + 20.0 * j, -10.0, 50.0, 5.0));
    struct Case {
        const char* name;
        CrossoverOptions options;
        bool cancel;
        const char* message;
    };
    CrossoverOptions capped;
    capped.maxCrossings = 15;
    CrossoverOptions threaded = capped;
    threaded.threads = 3;
    const std::vector<Case> cases{{"more crossings than allowed", capped, false, "more than 15"},
                                  {"the same on threads", threaded, false, "more than 15"},
                                  {"cancelled", {}, true, "Cancelled"}};
    for (const Case& c : cases) {
        std::atomic<bool> cancel{c.cancel};
        zr::proc::ProcessingFeedback feedback;
        feedback.cancel = &cancel;
        std::vector<Crossover> out;
        QString error;
        EXPECT_FALSE(zr::proc::FindCrossovers(XoTestSpans(tracks), c.options, out, &error, &feedback)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(out.empty()) << c.name;
    }
    capped.maxCrossings = 16;
    EXPECT_EQ(XoTestFind(tracks, capped).size(), 16u);
    // Positions at the ends of the number range cannot be differenced.
    const XoTestTrack far{20, true, {-1e308, 1e308}, {0, 0}, {0, 0}, {}};
    tracks.push_back(far);
    std::vector<Crossover> out;
    QString error;
    EXPECT_FALSE(zr::proc::FindCrossovers(XoTestSpans(tracks), {}, out, &error));
    EXPECT_TRUE(error.contains(QLatin1String("too far apart"))) << error.toStdString();
}

TEST(Crossovers, GeographicTracksMeasureGeodesicDistances)
{
    // A meridian line at 10°E from the equator to 1°N every 0.1°, a tie
    // along 0.55°N from 9.5°E to 10.5°E every 0.25°.
    XoTestTrack line{1, false, {}, {}, {}, {}};
    for (int i = 0; i <= 10; ++i) {
        line.x.push_back(10.0);
        line.y.push_back(0.1 * i);
        line.v.push_back(i);
    }
    const XoTestTrack tie{2, true, {9.5, 9.75, 10.0, 10.25, 10.5}, {0.55, 0.55, 0.55, 0.55, 0.55}, {0, 1, 2, 3, 4}, {}};
    CrossoverOptions options;
    options.geographic = true;
    const std::vector<Crossover> found = XoTestFind({line, tie}, options);
    ASSERT_EQ(found.size(), 1u);
    geod_geodesic wgs84{};
    geod_init(&wgs84, 6378137.0, 1.0 / 298.257223563);
    double alongLine = 0, alongTie = 0, a1 = 0, a2 = 0;
    geod_inverse(&wgs84, 0.0, 10.0, 0.55, 10.0, &alongLine, &a1, &a2);
    geod_inverse(&wgs84, 0.55, 9.5, 0.55, 10.0, &alongTie, &a1, &a2);
    EXPECT_NEAR(found[0].x, 10.0, 1e-12);
    EXPECT_NEAR(found[0].y, 0.55, 1e-12);
    EXPECT_NEAR(found[0].lineDistance, alongLine, 0.01); // metres, linear within a 0.1° step
    EXPECT_NEAR(found[0].tieDistance, alongTie, 0.01);
    EXPECT_NEAR(found[0].lineIndex, 5.5, 1e-9);
    EXPECT_NEAR(found[0].difference, 5.5 - 2.0, 1e-9);
}

// The committed tracks and what gmt x2sys_cross made of them.
QString XoTestDataPath(const char* name)
{
    return qEnvironmentVariable("ZR_TEST_DATA", QStringLiteral("tests/data"))
        + QStringLiteral("/../libs/processing/levelling/data/") + QLatin1String(name);
}

TEST(Crossovers, JitteredTracksMatchTheReferenceCrossings)
{
    QFile tracksFile(XoTestDataPath("tracks.txt"));
    ASSERT_TRUE(tracksFile.open(QIODevice::ReadOnly)) << tracksFile.fileName().toStdString();
    std::map<int, XoTestTrack> byId;
    for (const QByteArray& raw : tracksFile.readAll().split('\n')) {
        const QList<QByteArray> f = raw.simplified().split(' ');
        if (raw.startsWith('#') || f.size() != 5)
            continue;
        XoTestTrack& t = byId[f[0].toInt()];
        t.id = f[0].toInt();
        t.tie = f[1].toInt() != 0;
        t.x.push_back(f[2].toDouble());
        t.y.push_back(f[3].toDouble());
        t.v.push_back(f[4].toDouble());
    }
    std::vector<XoTestTrack> tracks;
    for (auto& [id, t] : byId)
        tracks.push_back(t);
    ASSERT_EQ(tracks.size(), 8u);
    const std::vector<Crossover> found = XoTestFind(tracks);

    // "> line 0 tie 0 ..." headers, then "x y i_1 i_2 dist_1 dist_2 head_1
    // head_2 vel_1 vel_2 z_X z_M" with z_X = line - tie.
    QFile refFile(XoTestDataPath("x2sys_cross.txt"));
    ASSERT_TRUE(refFile.open(QIODevice::ReadOnly));
    std::size_t k = 0;
    int line = 0, tie = 0;
    for (const QByteArray& raw : refFile.readAll().split('\n')) {
        const QList<QByteArray> f = raw.simplified().split(' ');
        if (raw.startsWith('>')) {
            line = f.value(1).toInt();
            tie = f.value(3).toInt();
            continue;
        }
        if (raw.startsWith('#') || f.size() != 12)
            continue;
        ASSERT_LT(k, found.size());
        const Crossover& c = found[k++];
        SCOPED_TRACE(testing::Message() << "crossing " << k);
        EXPECT_EQ(c.line, line);
        EXPECT_EQ(c.tie, tie);
        EXPECT_NEAR(c.x, f[0].toDouble(), 1e-3);
        EXPECT_NEAR(c.y, f[1].toDouble(), 1e-3);
        EXPECT_NEAR(c.lineIndex, f[2].toDouble(), 1e-6);
        EXPECT_NEAR(c.tieIndex, f[3].toDouble(), 1e-6);
        EXPECT_NEAR(c.lineDistance, f[4].toDouble(), 1e-3);
        EXPECT_NEAR(c.tieDistance, f[5].toDouble(), 1e-3);
        EXPECT_NEAR(c.difference, f[10].toDouble(), 1e-6);
        EXPECT_NEAR(0.5 * (c.lineValue + c.tieValue), f[11].toDouble(), 1e-6);
    }
    EXPECT_EQ(k, 15u);
    EXPECT_EQ(found.size(), 15u);
}

// A survey big enough that the search visits many thousand grid cells.
std::vector<XoTestTrack> XoTestBigGrid()
{
    std::vector<XoTestTrack> tracks;
    for (int i = 0; i < 60; ++i)
        tracks.push_back(XoTestLine(1 + i, 10.0 * i + 3.0, 0.0, 600.0, 2.0));
    for (int j = 0; j < 60; ++j)
        tracks.push_back(XoTestTie(1001 + j, 10.0 * j + 4.0, 0.0, 600.0, 2.0));
    return tracks;
}

TEST(Crossovers, ACancelRaisedFromTheProgressDuringTheSearchStopsIt)
{
    const std::vector<XoTestTrack> tracks = XoTestBigGrid();
    for (int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " thread(s)");
        // Like the program's feedback: the Cancel is only noticed when
        // progress is reported.
        std::atomic<bool> cancel{false};
        std::vector<double> seen;
        zr::proc::ProcessingFeedback feedback;
        feedback.cancel = &cancel;
        feedback.progress = [&](double f) {
            seen.push_back(f);
            if (f > 0.3 && f < 0.9)
                cancel = true;
        };
        CrossoverOptions options;
        options.threads = threads;
        std::vector<Crossover> out;
        QString error;
        EXPECT_FALSE(zr::proc::FindCrossovers(XoTestSpans(tracks), options, out, &error, &feedback));
        EXPECT_TRUE(error.contains(QLatin1String("Cancelled"))) << error.toStdString();
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    }
    // Left alone, the same search reports its way through and finds all.
    std::vector<double> seen;
    zr::proc::ProcessingFeedback feedback;
    feedback.progress = [&](double f) { seen.push_back(f); };
    std::vector<Crossover> out;
    ASSERT_TRUE(zr::proc::FindCrossovers(XoTestSpans(tracks), {}, out, nullptr, &feedback));
    EXPECT_EQ(out.size(), 3600u);
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](double f) { return f > 0.3 && f < 0.9; }), 0);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0);
}

TEST(Crossovers, RunningOutOfMemoryInTheSearchIsAnErrorNotACrash)
{
    const std::vector<XoTestTrack> tracks = XoTestBigGrid();
    zr::proc::ProcessingFeedback feedback;
    feedback.progress = [](double f) {
        if (f > 0.3 && f < 0.9)
            throw std::bad_alloc();
    };
    CrossoverOptions options;
    options.threads = 4;
    std::vector<Crossover> out;
    QString error;
    EXPECT_FALSE(zr::proc::FindCrossovers(XoTestSpans(tracks), options, out, &error, &feedback));
    EXPECT_TRUE(error.contains(QLatin1String("Not enough memory"))) << error.toStdString();
    EXPECT_TRUE(out.empty());
}

TEST(Crossovers, AStandstillCrowdingOneCellKeepsEveryCrossing)
{
    // A line dithering back and forth across x = 0 thousands of times in a
    // tiny area (a standstill), then moving on; two ties cross the area.
    XoTestTrack line{1, false, {}, {}, {}, {}};
    for (int i = 0; i < 4000; ++i) {
        line.x.push_back(i % 2 == 0 ? -0.01 : 0.01);
        line.y.push_back(0.001 * i);
        line.v.push_back(i);
    }
    for (int i = 1; i <= 50; ++i) {
        line.x.push_back(0.01);
        line.y.push_back(4.0 + 10.0 * i);
        line.v.push_back(4000 + i);
    }
    std::vector<XoTestTrack> tracks{line, XoTestTie(2, 1.0005, -100.0, 100.0, 7.0),
                                    XoTestTie(3, 250.0, -100.0, 100.0, 10.0)};
    std::vector<Crossover> found = XoTestFind(tracks);
    // The tie at y 1.0005 lies inside segment 1000 only (from y 1.0 to 1.001).
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].tie, 2);
    EXPECT_NEAR(found[0].lineIndex, 1000.5, 1e-9);
    EXPECT_EQ(found[1].tie, 3);
    // Every pair of tracks gives the same crossings: the line's own
    // segments never cross each other in the results.
    CrossoverOptions all;
    all.allPairs = true;
    EXPECT_EQ(XoTestFind(tracks, all).size(), 2u);
}

} // namespace
