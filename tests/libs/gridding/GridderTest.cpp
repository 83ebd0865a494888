// Inverse distance and kriging on points in memory, checked against
// computations done here from first principles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include "libs/gridding/Gridder.h"

using namespace zr::gridding;

namespace {

// The seed fixes the sequence, so repeated calls in one build give the same points and a failure
// can be rerun. The values follow a smooth wave with a slight rise in x, which gives both methods
// a structure to follow.
std::vector<DataPoint> scatter(int n, unsigned seed, double lo = 0.0, double hi = 100.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<DataPoint> pts;
    for (int i = 0; i < n; ++i) {
        // Declarators in one declaration are evaluated left to right, so x takes the first draw
        // and y the second. As arguments of a function call their order would be open.
        const double x = u(rng), y = u(rng);
        pts.push_back({x, y, std::sin(x / 9.0) + std::cos(y / 13.0) + 0.01 * x});
    }
    return pts;
}

// The origin is the lower left node, not the corner of a cell: with origin 10 and width 10, column
// 1 lies at x = 20. Rows of the result run from the highest y downwards, which callers must allow
// for when they index it.
GridGeometry geometry(int cols, int rows, double xll, double yll, double dx, double dy)
{
    GridGeometry g;
    g.columns = cols;
    g.rows = rows;
    g.originX = xll;
    g.originY = yll;
    g.cellWidth = dx;
    g.cellHeight = dy;
    return g;
}

// Runs the gridder where success is expected and returns the values row by row. A failure is
// recorded but does not stop the test, so callers that index the result check its size first.
std::vector<double> grid(const std::vector<DataPoint>& pts, const GridGeometry& g, const GridingParam& p,
                         int threads = 0)
{
    GridRunOptions o;
    o.threads = threads;
    std::vector<double> v;
    GridError e;
    // The fatal ASSERT form returns without a value and cannot be used in a function that returns
    // a vector.
    EXPECT_EQ(GridPoints(pts, g, p, o, v, &e), GridStatus::Ok) << e.english.toStdString();
    return v;
}

// The search written out plainly: every point's offset in the frame where
// the search ellipse is a circle of radius dRadiusX, nearest first; a point
// is taken unless its sector is full; the search ends at the radius, at
// nMaxPoints taken, when every sector is full, or after the scan limit.
struct Taken {
    std::size_t index;
    // Squared distance in the stretched frame, not on the map. With radii 25 and 10, a point 10
    // away along the short axis has d2 = 625, the same as one 25 away along the long axis.
    double d2;
};

std::vector<Taken> bruteSelect(const std::vector<DataPoint>& pts, double qx, double qy, const GridingParam& p)
{
    const double a = p.dAngle * std::numbers::pi / 180.0;
    // A radius counts as given only between 0 and 1e12. If neither is given the search has no
    // distance limit; if one is given it serves for both directions.
    const bool rx = p.dRadiusX > 0 && p.dRadiusX < 1e12, ry = p.dRadiusY > 0 && p.dRadiusY < 1e12;
    const bool limited = rx || ry;
    const double radius = rx ? p.dRadiusX : p.dRadiusY;
    // Stretches the second axis so that the ellipse becomes a circle of dRadiusX. Radii 25 and 10
    // give 2.5, which moves an offset of 10 out to 25. With a single radius the shape is already a
    // circle.
    const double yScale = rx && ry ? p.dRadiusX / p.dRadiusY : 1.0;
    struct Cand {
        std::size_t index;
        double u, v, d2;
    };
    std::vector<Cand> all;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double dx = pts[i].x - qx, dy = pts[i].y - qy;
        // Turns the offset back by the search angle, so u runs along the first axis of the ellipse
        // and v across it. At 30 degrees the offset (0.866, 0.5) becomes about u = 1, v = 0. The
        // stretch must follow the rotation, because it applies to the ellipse's own axis.
        const double u = dx * std::cos(a) + dy * std::sin(a);
        const double v = (-dx * std::sin(a) + dy * std::cos(a)) * yScale;
        all.push_back({i, u, v, u * u + v * v});
    }
    // A stable sort keeps points at equal distance in input order, so the choice at a limit is
    // repeatable.
    std::stable_sort(all.begin(), all.end(), [](const Cand& l, const Cand& r) { return l.d2 < r.d2; });
    const int sectors = std::max(1, p.nSectors);
    // With zero or one sector nMaxPerSector is ignored and the overall maximum is the only cap,
    // which is why cases without sectors can pass 0 for it.
    const int perSector = sectors > 1 ? p.nMaxPerSector : p.nMaxPoints;
    // Bounds how many candidates are looked at, taken or not. Eight sectors of 16 with a maximum
    // of 64 give the larger of 512 and 256, so 512.
    const std::size_t scanLimit = std::max<std::size_t>(4u * sectors * perSector, 4u * p.nMaxPoints);
    std::vector<int> count(sectors, 0);
    int full = 0;
    std::vector<Taken> out;
    std::size_t scanned = 0;
    for (const Cand& c : all) {
        // Candidates are in order of distance, so the first one outside ends the search. A point
        // exactly on the radius is still inside.
        if (limited && c.d2 > radius * radius)
            break;
        // Counted before the sector test, so candidates turned away by a full sector use up the
        // limit too.
        if (++scanned > scanLimit)
            break;
        int s = 0;
        if (sectors > 1) {
            double ang = std::atan2(c.v, c.u);
            // atan2 answers between -pi and pi; the shift brings the angle to 0 to 2 pi, counted
            // from the u axis. With four sectors, u = 1 and v = -1 give 7/4 pi and so sector 3.
            if (ang < 0)
                ang += 2 * std::numbers::pi;
            // A tiny negative angle plus 2 pi can round to 2 pi itself, which would index one past
            // the last sector; the minimum holds it in the last one.
            s = std::min(sectors - 1, int(ang / (2 * std::numbers::pi / sectors)));
        }
        // A full sector turns this point away but does not end the search, since a farther point
        // may fall in a sector with room.
        if (count[s] >= perSector)
            continue;
        out.push_back({c.index, c.d2});
        // Counts a sector once, at the moment it fills, so the comparison with the sector count
        // below is exact.
        if (++count[s] == perSector)
            ++full;
        if (int(out.size()) >= p.nMaxPoints || full == sectors)
            break;
    }
    return out;
}

// The reference estimate for one node: select the neighbours with bruteSelect, then take the
// weighted mean of their values, or the grid null if too few were found.
double bruteIdw(const std::vector<DataPoint>& pts, double qx, double qy, const GridingParam& p)
{
    const std::vector<Taken> nb = bruteSelect(pts, qx, qy, p);
    // A minimum of 0 is raised to 1, because with no neighbours the division at the end would be 0
    // / 0.
    if (int(nb.size()) < std::max(1, p.nMinPoints))
        return kGridNull;
    double sw = 0, swz = 0;
    for (const Taken& t : nb) {
        // At distance zero without smoothing the weight would be infinite, so the point's own
        // value is the answer. With smoothing the sum under the power stays above zero and the
        // point is averaged like the others.
        if (t.d2 == 0 && p.dSmoothing == 0)
            return pts[t.index].z;
        // d2 is already a square, so the exponent is halved. At distance 2 with power 3, d2 is 4
        // and 4 to the 1.5 is 8, which gives a weight of 1/8. Smoothing is a length and is squared
        // to match.
        const double w = 1.0 / std::pow(t.d2 + p.dSmoothing * p.dSmoothing, p.dPower / 2);
        sw += w;
        swz += w * pts[t.index].z;
    }
    return swz / sw;
}

// Arguments follow the order in which the search uses them: sector limits, point limits, ellipse,
// then weights. Fields not set here, such as those of the variogram, keep the record's defaults.
GridingParam idwParam(int sectors, int perSector, int maxPoints, int minPoints, double rx, double ry, double angle,
                      double power, double smoothing)
{
    GridingParam p;
    p.nMethod = GRIDING_METHOD_IDW;
    p.nSectors = sectors;
    p.nMaxPerSector = perSector;
    p.nMaxPoints = maxPoints;
    p.nMinPoints = minPoints;
    p.dRadiusX = rx;
    p.dRadiusY = ry;
    p.dAngle = angle;
    p.dPower = power;
    p.dSmoothing = smoothing;
    return p;
}

} // namespace

TEST(InverseDistance, MatchesBruteForceSearchAndWeights)
{
    struct Case {
        const char* name;
        GridingParam p;
    };
    // Each case leans on another part of the search: the sector caps, the rotation and stretch,
    // the minimum count, or a single radius. The last one gives only dRadiusY = 12, which must act
    // as a circle of 12.
    const Case cases[] = {
        {"record defaults, unlimited radius", GridingParam{}},
        {"nearest 12 within 15, no sectors", idwParam(0, 0, 12, 1, 15, 15, 0, 2, 0)},
        {"quadrants of 2, power 3", idwParam(4, 2, 8, 3, 20, 20, 0, 3, 0)},
        {"rotated ellipse, smoothing", idwParam(6, 3, 12, 1, 25, 10, 30, 1.5, 0.5)},
        {"too few points near the edges", idwParam(1, 0, 20, 5, 6, 6, 0, 2, 0)},
        {"one radius given", idwParam(8, 1, 8, 2, 0, 12, 0, 2, 0)},
    };
    const std::vector<DataPoint> pts = scatter(400, 7);
    // The nodes reach from -10 to 111 in x and from -8 to 109 in y, beyond the points' square of 0
    // to 100. Nodes outside it have fewer neighbours within a small radius and exercise the null
    // result.
    const GridGeometry g = geometry(23, 19, -10.0, -8.0, 5.5, 6.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> v = grid(pts, g, c.p);
        ASSERT_EQ(v.size(), std::size_t(23 * 19));
        int valued = 0;
        for (int r = 0; r < g.rows; ++r)
            for (int col = 0; col < g.columns; ++col) {
                const double want = bruteIdw(pts, g.NodeX(col), g.RowY(r), c.p);
                const double got = v[std::size_t(r) * g.columns + col];
                // A null must match exactly; a tolerance scaled to the null could accept a wrong
                // number.
                if (want == kGridNull) {
                    EXPECT_EQ(got, kGridNull) << "node " << col << "," << r;
                } else {
                    ++valued;
                    // The tolerance is relative for large values and stays at 1e-9 when the
                    // expected value is near zero.
                    EXPECT_NEAR(got, want, 1e-9 * (1 + std::fabs(want))) << "node " << col << "," << r;
                }
            }
        // Without this a case in which both sides gave null at every node would pass without
        // comparing a single estimate.
        EXPECT_GT(valued, 0);
    }
}

// A small fixture where the limits decide: ten points close by to the east,
// one far to the west with a very different value.
TEST(InverseDistance, SectorAndPointLimitsDecideWhichPointsCount)
{
    std::vector<DataPoint> pts;
    // The node is at (0, 0). The eastern points lie between 1 and about 1.9 away, and their y is
    // zero or above, which puts them in the first of two sectors.
    for (int i = 0; i < 10; ++i)
        pts.push_back({1.0 + 0.1 * i, 0.01 * i, 1.0});
    pts.push_back({-50.0, 0.0, 1001.0});
    const GridGeometry node = geometry(1, 1, 0.0, 0.0, 1.0, 1.0);
    // The western point is 50 away, so at power 2 it weighs 1 / 2500 = 0.0004. Times 1001 that
    // adds about 0.4 to the weighted sum, enough to show in the result.
    const double west = 1.0 / 2500.0;
    double east = 0.0;
    for (int i = 0; i < 10; ++i)
        east += 1.0 / ((1.0 + 0.1 * i) * (1.0 + 0.1 * i) + 0.0001 * i * i);
    // The eastern weights add up to about 5.39, so the estimate is about 1.07 with the western
    // point and exactly 1 without it.
    const double withWest = (east * 1.0 + west * 1001.0) / (east + west);
    struct Case {
        const char* name;
        GridingParam p;
        double want;
    };
    // The western point is at angle pi and so opens the second of two sectors. Ten eastern points
    // fill the first sector and the western one still gets in, whereas a plain limit of ten leaves
    // it out. With one point per sector only the point at distance 1 joins it: 1.4004 / 1.0004,
    // about 1.4. Within radius 40 ten points remain, enough for a minimum of ten but not of
    // eleven.
    const Case cases[] = {
        {"ten nearest: all east", idwParam(1, 0, 10, 1, 0, 0, 0, 2, 0), 1.0},
        {"eleven nearest reach west", idwParam(1, 0, 11, 1, 0, 0, 0, 2, 0), withWest},
        {"two sectors of ten reach west", idwParam(2, 10, 64, 1, 0, 0, 0, 2, 0), withWest},
        {"radius 40 keeps west out", idwParam(2, 10, 64, 1, 40, 40, 0, 2, 0), 1.0},
        {"eleven needed within 40: none", idwParam(2, 10, 64, 11, 40, 40, 0, 2, 0), kGridNull},
        {"ten needed within 40: enough", idwParam(2, 10, 64, 10, 40, 40, 0, 2, 0), 1.0},
        {"sector of one east plus west", idwParam(2, 1, 64, 1, 0, 0, 0, 2, 0), (1.0 + 1001.0 / 2500.0) / (1.0 + west)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> v = grid(pts, node, c.p);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_NEAR(v[0], c.want, 1e-9 * std::fabs(c.want));
    }
}

TEST(InverseDistance, NodeOnADataPointTakesItsValue)
{
    std::vector<DataPoint> pts = scatter(50, 3);
    pts.push_back({20.0, 30.0, 42.0});
    const GridGeometry g = geometry(3, 3, 10.0, 20.0, 10.0, 10.0);  // (20, 30) is the centre node
    const std::vector<double> v = grid(pts, g, GridingParam{});
    // Index 1 * 3 + 1 is the middle of the 3 x 3 grid, whichever end the rows are counted from.
    // The weight at distance zero has no finite value, so the gridder must take the point's value
    // directly.
    EXPECT_DOUBLE_EQ(v[1 * 3 + 1], 42.0);
}

// Grids a list with bad points mixed in and requires the same bits as from the good points alone.
// Dropping a bad point must therefore leave the order of the others as it was, since another order
// of summing could round differently.
TEST(Gridding, NullsAndUnusableInputPointsAreSkipped)
{
    const std::vector<DataPoint> clean = scatter(200, 11);
    const double nan = std::nan("");
    const double inf = INFINITY;
    struct Case {
        const char* name;
        // A template for the bad point; its x is moved below when it is the usable 50.
        DataPoint bad;
    };
    const Case cases[] = {
        {"value is the null", {50.0, 50.0, kSystemNull}},
        {"value is not a number", {50.0, 50.0, nan}},
        {"value is infinite", {50.0, 50.0, -inf}},
        {"x is the null", {kSystemNull, 50.0, 5.0}},
        {"y is not a number", {50.0, nan, 5.0}},
    };
    const GridGeometry g = geometry(11, 11, 0.0, 0.0, 10.0, 10.0);
    for (int method : {int(GRIDING_METHOD_IDW), int(GRIDING_METHOD_KRIGING)}) {
        GridingParam p;
        p.nMethod = method;
        const std::vector<double> want = grid(clean, g, p);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (method ? " (kriging)" : " (inverse distance)"));
            std::vector<DataPoint> dirty = clean;
            // Several, next to and on nodes, where they would dominate if used.
            for (int i = 0; i < 20; ++i) {
                DataPoint d = c.bad;
                // Points with a usable x are spread over the nodes x = 0, 10 .. 100 of the row y =
                // 50; i = 12 gives x = 10 again. Points whose x is itself the bad value are left
                // alone.
                if (d.x == 50.0)
                    d.x = 10.0 * (i % 11);
                // Inserted at every seventh place up to 133, among the good points rather than at
                // the end. The position is computed afresh from begin() because an insert may move
                // the vector's storage.
                dirty.insert(dirty.begin() + i * 7, d);
            }
            const std::vector<double> got = grid(dirty, g, p);
            ASSERT_EQ(got.size(), want.size());
            // Compares bytes, not values within a tolerance: a bad point with even a tiny weight
            // would show.
            EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * sizeof(double)), 0);
        }
    }
    // With nothing left after the skipping, the run must say NoData, give no values and fill both
    // messages.
    std::vector<DataPoint> onlyNulls(30, DataPoint{1.0, 2.0, kSystemNull});
    std::vector<double> v;
    GridError e;
    EXPECT_EQ(GridPoints(onlyNulls, g, GridingParam{}, {}, v, &e), GridStatus::NoData);
    EXPECT_TRUE(v.empty());
    EXPECT_FALSE(e.english.isEmpty());
    EXPECT_FALSE(e.chinese.isEmpty());
}

// Compares one thread with seven, byte for byte. This holds only if a node's value depends on the
// points alone and not on which thread computed it or what that thread computed before.
TEST(Gridding, ResultDoesNotDependOnTheThreadCount)
{
    const std::vector<DataPoint> pts = scatter(3000, 5);
    const GridGeometry g = geometry(61, 47, 0.0, 0.0, 1.7, 2.1);
    for (int method : {int(GRIDING_METHOD_IDW), int(GRIDING_METHOD_KRIGING)}) {
        GridingParam p;
        p.nMethod = method;
        p.nMaxPoints = 24;
        const std::vector<double> one = grid(pts, g, p, 1);
        const std::vector<double> many = grid(pts, g, p, 7);
        ASSERT_EQ(one.size(), many.size());
        EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(double)), 0) << "method " << method;
    }
}

// Both loops expect a refusal with a status, an empty result and a message in both languages. The
// name of the test also promises that nothing is allocated, but only the refusal is checked.
TEST(Gridding, UnusableGeometryOrRecordIsRefusedBeforeAllocating)
{
    const std::vector<DataPoint> pts = scatter(20, 1);
    struct GeoCase {
        const char* name;
        GridGeometry g;
    };
    // The last case has 2e9 columns and rows. Each fits in a 32-bit int, but their product, 4e18,
    // does not, so the size has to be checked in a wider type.
    const GeoCase geos[] = {
        {"no columns", geometry(0, 10, 0, 0, 1, 1)},
        {"negative rows", geometry(10, -3, 0, 0, 1, 1)},
        {"zero cell width", geometry(10, 10, 0, 0, 0, 1)},
        {"negative cell height", geometry(10, 10, 0, 0, 1, -1)},
        {"origin not a number", geometry(10, 10, std::nan(""), 0, 1, 1)},
        {"product beyond the limit", geometry(2'000'000'000, 2'000'000'000, 0, 0, 1, 1)},
    };
    for (const GeoCase& c : geos) {
        SCOPED_TRACE(c.name);
        // Starts with one value, so that the check below proves the output is cleared on refusal
        // and not merely left alone.
        std::vector<double> v{1.0};
        GridError e;
        EXPECT_EQ(GridPoints(pts, c.g, GridingParam{}, {}, v, &e), GridStatus::BadGeometry);
        EXPECT_TRUE(v.empty());
        EXPECT_FALSE(e.english.isEmpty());
        EXPECT_FALSE(e.chinese.isEmpty());
    }
    struct ParamCase {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each starts from
        // a default record and spoils what its name says.
        void (*spoil)(GridingParam&);
    };
    // The variogram cases switch nMethod to 1 first, because the defaults select inverse distance.
    // The minimum case asks for 65 points where the default maximum is 64. Zero per sector is
    // refused here because the default has eight sectors; a search without sectors accepts it.
    const ParamCase params[] = {
        {"unknown method", [](GridingParam& p) { p.nMethod = 2; }},
        {"no points allowed", [](GridingParam& p) { p.nMaxPoints = 0; }},
        {"huge neighbourhood", [](GridingParam& p) { p.nMaxPoints = 1'000'000; }},
        {"negative sectors", [](GridingParam& p) { p.nSectors = -1; }},
        {"too many sectors", [](GridingParam& p) { p.nSectors = 100000; }},
        {"empty sectors", [](GridingParam& p) { p.nMaxPerSector = 0; }},
        {"minimum above maximum", [](GridingParam& p) { p.nMinPoints = p.nMaxPoints + 1; }},
        {"negative radius", [](GridingParam& p) { p.dRadiusX = -1; }},
        {"radius not a number", [](GridingParam& p) { p.dRadiusY = std::nan(""); }},
        {"negative power", [](GridingParam& p) { p.dPower = -2; }},
        {"negative smoothing", [](GridingParam& p) { p.dSmoothing = -1; }},
        {"unknown model", [](GridingParam& p) { p.nMethod = 1; p.nVariogramModel = 7; }},
        {"no lags", [](GridingParam& p) { p.nMethod = 1; p.nVariogramLags = 0; }},
        {"zero range", [](GridingParam& p) { p.nMethod = 1; p.dRange = 0; }},
        {"negative nugget", [](GridingParam& p) { p.nMethod = 1; p.dNugget = -0.1; }},
        {"sill below nugget", [](GridingParam& p) { p.nMethod = 1; p.dNugget = 2; p.dSill = 1; }},
    };
    for (const ParamCase& c : params) {
        SCOPED_TRACE(c.name);
        GridingParam p;
        c.spoil(p);
        std::vector<double> v;
        GridError e;
        EXPECT_EQ(GridPoints(pts, geometry(5, 5, 0, 0, 1, 1), p, {}, v, &e), GridStatus::BadParameters);
        EXPECT_TRUE(v.empty());
        EXPECT_FALSE(e.english.isEmpty());
        EXPECT_FALSE(e.chinese.isEmpty());
    }
}

// Covers the two ways to stop a run: a flag already set when it starts, and a progress callback
// that answers false. Both must give Cancelled and no values.
TEST(Gridding, CancelStopsWithNoResult)
{
    const std::vector<DataPoint> pts = scatter(2000, 9);
    const GridGeometry g = geometry(200, 200, 0, 0, 0.5, 0.5);
    GridingParam p;
    p.nMethod = GRIDING_METHOD_KRIGING;

    std::atomic<bool> cancel{true};
    GridRunOptions early;
    early.cancel = &cancel;
    std::vector<double> v;
    // Passing no error record is allowed; the status alone tells the outcome.
    EXPECT_EQ(GridPoints(pts, g, p, early, v, nullptr), GridStatus::Cancelled);
    EXPECT_TRUE(v.empty());

    int calls = 0;
    GridRunOptions byCallback;
    byCallback.progress = [&](int done, int total) {
        EXPECT_LE(done, total);
        // The first report answers true and the second false, so the run is stopped after it has
        // begun. The counter is a plain int and relies on reports not overlapping.
        return ++calls < 2;
    };
    GridError e;
    EXPECT_EQ(GridPoints(pts, g, p, byCallback, v, &e), GridStatus::Cancelled);
    EXPECT_TRUE(v.empty());
    EXPECT_FALSE(e.english.isEmpty());
}

// --------------------------------------------------------------- kriging

namespace {

// Passing kSystemNull for nugget, sill or range asks for that value to be fitted from the data.
// The minimum is lowered from the default 7 to 1, since some tests grid only three or four points
// and would otherwise get nulls.
GridingParam krigingParam(int model, double nugget, double sill, double range)
{
    GridingParam p;
    p.nMethod = GRIDING_METHOD_KRIGING;
    p.nVariogramModel = model;
    p.dNugget = nugget;
    p.dSill = sill;
    p.dRange = range;
    p.nMinPoints = 1;
    return p;
}

} // namespace

// Without a nugget, kriging is an exact interpolator: at a data point the whole weight falls on
// that point. The values are random, so no smooth surface could match them by chance.
TEST(Kriging, ZeroNuggetReproducesTheDataAtTheDataPoints)
{
    // Data on 40 distinct nodes of a 25 x 25 grid, values without structure.
    std::mt19937 rng(21);
    std::uniform_int_distribution<int> node(0, 24);
    std::uniform_real_distribution<double> val(-50.0, 50.0);
    std::vector<DataPoint> pts;
    std::vector<std::pair<int, int>> used;
    // Nodes must be distinct because coincident points are merged to their mean, and then neither
    // value would be reproduced. With 625 nodes for 40 points the loop soon ends.
    while (pts.size() < 40) {
        const int c = node(rng), k = node(rng);
        if (std::find(used.begin(), used.end(), std::make_pair(c, k)) != used.end())
            continue;
        used.emplace_back(c, k);
        // The step of 4 and the origin (100, 200) are those of the grid below, so the points fall
        // exactly on nodes.
        pts.push_back({100.0 + 4.0 * c, 200.0 + 4.0 * k, val(rng)});
    }
    const GridGeometry g = geometry(25, 25, 100.0, 200.0, 4.0, 4.0);
    struct Case {
        const char* name;
        GridingParam p;
    };
    const Case cases[] = {
        {"spherical, sill and range fitted", krigingParam(VARIOGRAM_SPHERICAL, 0.0, kSystemNull, kSystemNull)},
        {"exponential, given", krigingParam(VARIOGRAM_EXPONENTIAL, 0.0, 800.0, 30.0)},
        {"gaussian, given", krigingParam(VARIOGRAM_GAUSSIAN, 0.0, 800.0, 12.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Receives the variogram the run really used, to show that a nugget of 0 was taken as
        // given and not as a request to fit one.
        Variogram usedVg;
        GridRunOptions o;
        std::vector<double> v;
        ASSERT_EQ(GridPoints(pts, g, c.p, o, v, nullptr, &usedVg), GridStatus::Ok);
        EXPECT_EQ(usedVg.nugget, 0.0);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const auto [col, k] = used[i];
            // k counts upwards from the origin while result rows start at the top, so k = 0 is row
            // 24. The tolerance leaves room for the rounding of a solved system.
            EXPECT_NEAR(v[std::size_t(24 - k) * 25 + col], pts[i].z, 1e-6) << "point " << i;
        }
    }
}

namespace {

// Semivariances of the three models, written out.
double gammaOf(int model, double nugget, double sill, double range, double h)
{
    // The semivariance is zero at distance zero even with a nugget; the nugget is the jump just
    // beyond it.
    if (h == 0)
        return 0;
    const double r = h / range;
    double f;
    // The spherical model reaches the sill exactly at the range; halfway it gives 0.75 - 0.0625 =
    // 0.6875. The other two only approach it, and the factor 3 puts them at 1 - exp(-3), about 95
    // percent, when h equals the range.
    if (model == VARIOGRAM_SPHERICAL)
        f = r < 1 ? 1.5 * r - 0.5 * r * r * r : 1.0;
    else if (model == VARIOGRAM_EXPONENTIAL)
        f = 1 - std::exp(-3 * r);
    else
        f = 1 - std::exp(-3 * r * r);
    // The sill is the total height, nugget included. Nugget 0.5 and sill 2 at half the range of
    // the spherical model give 0.5 + 1.5 * 0.6875 = 1.53125.
    return nugget + (sill - nugget) * f;
}

// Determinant of a 4 x 4 matrix by cofactor expansion.
double det3(const double m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Expands along row 0: each entry times the determinant of what remains without its row and
// column, with alternating sign.
double det4(const double m[4][4])
{
    double d = 0;
    for (int c = 0; c < 4; ++c) {
        double minor[3][3];
        // jj restarts for each row and moves on only for kept columns, so for c = 1 the columns 0,
        // 2, 3 land in 0, 1, 2.
        for (int i = 1; i < 4; ++i)
            for (int j = 0, jj = 0; j < 4; ++j)
                if (j != c)
                    minor[i - 1][jj++] = m[i][j];
        d += (c % 2 ? -1 : 1) * m[0][c] * det3(minor);
    }
    return d;
}

} // namespace

TEST(Kriging, ThreePointsMatchTheOrdinaryKrigingSystem)
{
    const std::vector<DataPoint> pts = {{0.0, 0.0, 1.0}, {10.0, 0.0, 3.0}, {0.0, 8.0, 2.0}};
    // Nodes lie at x = -2, 2, 6, 10 and y = 1, 4.5, 8, so none falls on a data point and the full
    // system decides each value.
    const GridGeometry g = geometry(4, 3, -2.0, 1.0, 4.0, 3.5);
    struct Case {
        int model;
        double nugget, sill, range;
    };
    // The data points are 10, 8 and about 12.8 apart. With range 15 these pairs are on the rising
    // part of the curve; with range 6 they are on the sill.
    const Case cases[] = {
        {VARIOGRAM_SPHERICAL, 0.5, 2.0, 15.0},
        {VARIOGRAM_SPHERICAL, 0.0, 1.0, 6.0},  // beyond the range for some pairs
        {VARIOGRAM_EXPONENTIAL, 0.2, 3.0, 20.0},
        {VARIOGRAM_GAUSSIAN, 0.3, 1.5, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << " range " << c.range);
        GridingParam p = krigingParam(c.model, c.nugget, c.sill, c.range);
        // Turns sectors off so that no sector cap can drop a point; the reference below uses all
        // three.
        p.nSectors = 0;
        const std::vector<double> v = grid(pts, g, p);
        for (int r = 0; r < g.rows; ++r)
            for (int col = 0; col < g.columns; ++col) {
                const double x = g.NodeX(col), y = g.RowY(r);
                // [gamma_ij 1; 1 0] [w; mu] = [gamma_i0; 1], solved by Cramer's rule.
                double a[4][4], b[4];
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j)
                        a[i][j] = gammaOf(c.model, c.nugget, c.sill, c.range,
                                          std::hypot(pts[i].x - pts[j].x, pts[i].y - pts[j].y));
                    // The row and column of ones force the weights to add up to 1; the fourth
                    // unknown, mu, is the multiplier that goes with that condition.
                    a[i][3] = a[3][i] = 1.0;
                    b[i] = gammaOf(c.model, c.nugget, c.sill, c.range, std::hypot(pts[i].x - x, pts[i].y - y));
                }
                a[3][3] = 0.0;
                b[3] = 1.0;
                const double d = det4(a);
                double want = 0.0, wsum = 0.0;
                for (int i = 0; i < 3; ++i) {
                    double ai[4][4];
                    // A fresh copy for each weight, because Cramer's rule replaces one column at a
                    // time in the original matrix. The multiplier is not solved for, as the
                    // estimate does not need it.
                    std::memcpy(ai, a, sizeof a);
                    for (int k = 0; k < 4; ++k)
                        ai[k][i] = b[k];
                    const double w = det4(ai) / d;
                    wsum += w;
                    want += w * pts[i].z;
                }
                // Checks the reference itself: if the weights do not add up to 1, the determinants
                // here are at fault and not the gridder.
                EXPECT_NEAR(wsum, 1.0, 1e-9);
                EXPECT_NEAR(v[std::size_t(r) * g.columns + col], want, 1e-9) << "node " << col << "," << r;
            }
    }
}

TEST(Kriging, CoincidentPointsCountOnceWithTheirMean)
{
    // The values 3 and 5 share the place (10, 0). Kept as two points they would give two equal
    // rows in the kriging matrix, which could then not be solved; merged they count as one point
    // of value 4.
    std::vector<DataPoint> pts = {{0, 0, 1}, {10, 0, 3}, {0, 8, 2}, {10, 0, 5}};
    const GridGeometry g = geometry(2, 1, 10.0, 0.0, 5.0, 1.0);  // node 0 sits on the doubled point
    const std::vector<double> v = grid(pts, g, krigingParam(VARIOGRAM_SPHERICAL, 0.0, 2.0, 15.0));
    EXPECT_NEAR(v[0], 4.0, 1e-9);
    // The same data merged by hand. Node 1, at (15, 0), must agree with it, which shows that the
    // doubled point does not get double weight away from its own place either.
    std::vector<DataPoint> merged = {{0, 0, 1}, {10, 0, 4}, {0, 8, 2}};
    const std::vector<double> w = grid(merged, g, krigingParam(VARIOGRAM_SPHERICAL, 0.0, 2.0, 15.0));
    EXPECT_NEAR(v[1], w[1], 1e-12);
}

namespace {

// A Gaussian random field with the covariance of `model` at random points,
// drawn through the Cholesky factor of its covariance matrix.
std::vector<DataPoint> simulateField(int model, double sill, double range, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<DataPoint> pts(std::size_t(n), DataPoint{});
    for (auto& p : pts) {
        p.x = u(rng);
        p.y = u(rng);
    }
    // A full n x n array stored by rows; only the lower triangle is filled.
    std::vector<double> l(std::size_t(n) * n, 0.0);
    // Covariance is the sill minus the semivariance, so points far apart are nearly or wholly
    // independent. The 1e-8 on the diagonal keeps the matrix positive definite despite rounding
    // when points lie close together.
    auto cov = [&](int i, int j) {
        const double h = std::hypot(pts[i].x - pts[j].x, pts[i].y - pts[j].y);
        return sill - gammaOf(model, 0.0, sill, range, h) + (i == j ? 1e-8 : 0.0);
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            // Going row by row, the entries to the left in row i and those of row j are ready when
            // needed. For sill 4 the first diagonal entry is the root of 4, so 2.
            double s = cov(i, j);
            for (int k = 0; k < j; ++k)
                s -= l[std::size_t(i) * n + k] * l[std::size_t(j) * n + k];
            // The floor keeps the root real and above zero; later rows divide by this diagonal
            // entry.
            l[std::size_t(i) * n + j] = i == j ? std::sqrt(std::max(s, 1e-12)) : s / l[std::size_t(j) * n + j];
        }
    std::vector<double> e(static_cast<std::size_t>(n));
    for (double& x : e)
        x = normal(rng);
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int k = 0; k <= i; ++k)
            s += l[std::size_t(i) * n + k] * e[std::size_t(k)];
        // Multiplying independent unit normals by the factor gives values with the wanted
        // covariance; 5 is the mean of the field.
        pts[std::size_t(i)].z = 5.0 + s;
    }
    return pts;
}

} // namespace

// One random field of 700 points shows the model only roughly, so the bounds are wide: a range of
// 20 may come out between 12 and 32, a sill of 4 between 1.6 and 8. The standard does not fix what
// its distributions draw, so another library may give other fields for the same seeds.
TEST(Kriging, VariogramFitRecoversTheRangeOfASyntheticField)
{
    struct Case {
        int model;
        double range;
        unsigned seed;
    };
    const Case cases[] = {
        {VARIOGRAM_SPHERICAL, 20.0, 2},
        {VARIOGRAM_EXPONENTIAL, 18.0, 3},
        {VARIOGRAM_GAUSSIAN, 15.0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.model);
        const std::vector<DataPoint> pts = simulateField(c.model, 4.0, c.range, 700, c.seed);
        // Nugget, sill and range are all left to the fit.
        GridingParam p = krigingParam(c.model, kSystemNull, kSystemNull, kSystemNull);
        p.nVariogramLags = 14;
        ExperimentalVariogram ev;
        const Variogram v = EstimateVariogram(pts, p, &ev);
        EXPECT_FALSE(ev.distance.empty());
        // The three lists run in parallel, one entry per lag, so their lengths must agree.
        EXPECT_EQ(ev.distance.size(), ev.gamma.size());
        EXPECT_EQ(ev.distance.size(), ev.pairs.size());
        EXPECT_GT(v.range, 0.6 * c.range);
        EXPECT_LT(v.range, 1.6 * c.range);
        EXPECT_GT(v.sill, 0.4 * 4.0);
        EXPECT_LT(v.sill, 2.0 * 4.0);
        EXPECT_LT(v.nugget, 0.25 * v.sill);
    }
}

// Feeds the fit with lags taken from the model itself, free of sampling noise, so the bounds can
// be much tighter than for a simulated field.
TEST(Kriging, FitOfExactModelLagsFindsTheModel)
{
    struct Case {
        int model;
        double nugget, sill, range;
    };
    const Case cases[] = {
        {VARIOGRAM_SPHERICAL, 0.0, 2.0, 35.0},
        {VARIOGRAM_SPHERICAL, 0.4, 1.0, 12.0},
        {VARIOGRAM_EXPONENTIAL, 1.0, 5.0, 50.0},
        {VARIOGRAM_GAUSSIAN, 0.1, 0.6, 28.0},
    };
    const double maxLag = 70.0;  // candidate ranges step by maxLag / 40
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << " range " << c.range);
        ExperimentalVariogram ev;
        for (int k = 0; k < 15; ++k) {
            // Distances run from 2 to 65 and stay below maxLag. The longest range tried, 50, is
            // thus covered by the lags.
            const double h = 2.0 + 4.5 * k;
            ev.distance.push_back(h);
            ev.gamma.push_back(gammaOf(c.model, c.nugget, c.sill, c.range, h));
            ev.pairs.push_back(100.0 + 10.0 * k);
        }
        const Variogram v = FitVariogram(ev, c.model, maxLag);
        // One step of the candidate ranges, 70 / 40 = 1.75, is the allowance, since a true range
        // such as 12 falls between two candidates.
        EXPECT_NEAR(v.range, c.range, maxLag / 40.0);
        EXPECT_NEAR(v.sill, c.sill, 0.05 * c.sill);
        // Measured against the sill, because a nugget of 0 would leave a relative tolerance of
        // nothing.
        EXPECT_NEAR(v.nugget, c.nugget, 0.05 * c.sill);
    }
}

TEST(Kriging, ValuesSetInTheRecordAreKeptAndTheOthersFitted)
{
    const std::vector<DataPoint> pts = simulateField(VARIOGRAM_SPHERICAL, 4.0, 30.0, 400, 8);
    struct Case {
        double nugget, sill, range;
    };
    const Case cases[] = {
        {0.5, kSystemNull, kSystemNull},
        {kSystemNull, 3.0, kSystemNull},
        {kSystemNull, kSystemNull, 12.0},
        {1.0, 2.0, 40.0},
    };
    for (const Case& c : cases) {
        // Given values are compared exactly below: they must pass through the estimate untouched,
        // whatever the fit does with the rest.
        const Variogram v = EstimateVariogram(pts, krigingParam(VARIOGRAM_SPHERICAL, c.nugget, c.sill, c.range));
        if (c.nugget != kSystemNull)
            EXPECT_EQ(v.nugget, c.nugget);
        if (c.sill != kSystemNull)
            EXPECT_EQ(v.sill, c.sill);
        if (c.range != kSystemNull)
            EXPECT_EQ(v.range, c.range);
        // These hold for any mix of given and fitted values. With a sill fixed at 3, for example,
        // the fitted nugget may not rise above 3.
        EXPECT_GE(v.nugget, 0.0);
        EXPECT_GE(v.sill, v.nugget);
        EXPECT_GT(v.range, 0.0);
    }
}
