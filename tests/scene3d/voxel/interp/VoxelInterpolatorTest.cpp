// Voxel models interpolated from soundings: the exact k nearest data points
// of every cell centre, the inverse-distance weights in floats, the data
// rules (nulls, bounds, logarithms, distance limits), cancelling and saving.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/interp/VoxelInterpolator.h"

using namespace zr::scene3d::voxel;

namespace {

// The null of the database columns. Cells without a value hold kVoxelNull instead, so the inputs
// below are written with one constant and the expected cells with the other.
constexpr double kNull = ZR_NULL_VALUE;

// One sounding: its position and its (depth, property) pairs, one per array
// element of the database.
struct Sounding {
    double x = 0.0, y = 0.0;
    // Either list may be shorter than the number of array elements; makeDatabase fills the rest
    // with nulls.
    std::vector<double> z, v;
};
using SurveyLine = std::vector<Sounding>;

// A database file in `folder` with the columns X, Y and the arrays "Depth"
// and "Res" of `elements` elements each, one line per entry of `lines`
// (selected unless `unselected` names it), written column by column as the
// importers write them.
struct SoundingDatabase {
    // Owns the database. The jobs only keep a plain pointer to it, so this struct has to outlive
    // them.
    std::unique_ptr<ZrDataBase> db;
    int x = -1, y = -1;
    // Channel indices by array element: depth[e] and res[e] belong together and form one data pair
    // per sounding.
    std::vector<int> depth, res;
};

SoundingDatabase makeDatabase(const QString& folder, const std::vector<SurveyLine>& lines, int elements,
                              const std::vector<int>& unselected = {})
{
    SoundingDatabase s;
    s.db = std::make_unique<ZrDataBase>();
    s.db->SetDbPath(QDir(folder).filePath(QStringLiteral("soundings.zdb")));
    s.db->SetCreateDateTime();
    s.x = s.db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    s.y = s.db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    // EXPECT, as this function returns a value and a gtest ASSERT would not compile here.
    EXPECT_TRUE(s.db->AddArrayChannel(QStringLiteral("Depth"), elements, 0, s.depth, true));
    EXPECT_TRUE(s.db->AddArrayChannel(QStringLiteral("Res"), elements, 0, s.res, true));
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const int n = int(lines[l].size());
        // Lines are numbered 10, 20, 30 and so on, while `unselected` counts positions in `lines`
        // from 0.
        const int index = s.db->AddLine(n, QStringLiteral("Line"), QString::number(10 * (l + 1)));
        ZrLine* line = s.db->GetLine(index);
        std::vector<double> xs, ys;
        for (const Sounding& p : lines[l]) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        line->GetChannel(s.x)->SetChannelData(xs.data(), n);
        line->GetChannel(s.y)->SetChannelData(ys.data(), n);
        // Turns the soundings into columns, one per element. With two elements, soundings of
        // depths {5, 15} and {5} give the columns (5, 5) and (15, null).
        for (int e = 0; e < elements; ++e) {
            std::vector<double> zs, vs;
            for (const Sounding& p : lines[l]) {
                zs.push_back(std::size_t(e) < p.z.size() ? p.z[std::size_t(e)] : kNull);
                vs.push_back(std::size_t(e) < p.v.size() ? p.v[std::size_t(e)] : kNull);
            }
            line->GetChannel(s.depth[std::size_t(e)])->SetChannelData(zs.data(), n);
            line->GetChannel(s.res[std::size_t(e)])->SetChannelData(vs.data(), n);
        }
        const bool off = std::find(unselected.begin(), unselected.end(), int(l)) != unselected.end();
        s.db->SelectLine(index, !off);
    }
    s.db->SetIndex(0);
    EXPECT_TRUE(s.db->SaveFile());
    return s;
}

// The origin is the lower corner of the block and not a cell centre: the centre of cell i is x0 +
// (i + 0.5) * dx, so an origin of 0 with 10 m cells puts the centres at 5, 15, 25. Values are left
// alone, which lets the tests of refused and cancelled runs expect them to be empty.
void setGrid(VoxelModel& m, int nx, int ny, int nz, double x0, double y0, double z0, double dx, double dy, double dz)
{
    m.GridType = kRegularGrid;
    m.SurfaceMode = kNoSurface;
    m.nx = nx;
    m.ny = ny;
    m.nz = nz;
    m.x0 = x0;
    m.y0 = y0;
    m.z0 = z0;
    m.dx = dx;
    m.dy = dy;
    m.dz = dz;
}

// A job over the database's X, Y, Depth and Res columns.
void bind(VoxelInterpolator& job, const SoundingDatabase& s)
{
    job.Database = s.db.get();
    job.XChannel = s.x;
    job.YChannel = s.y;
    // Z and property channels are matched by position, so both lists must have the same order and
    // length.
    job.ZChannels = s.depth;
    job.PropertyChannels = s.res;
}

// A file that cannot be opened gives an empty array, which differs from the bytes the tests look
// for, so a missing file fails the comparison too.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The value of one cell by an all-pairs search: every data point's squared
// distance to the centre, the K nearest (ties by index), the distance
// limits, then the weights.
double bruteForceCell(const VoxelDataPoints& data, const VoxelIdwSettings& s, double qx, double qy, double qz)
{
    // The distance comes first and the index second, so the pair's own ordering settles equal
    // distances by the lower index.
    std::vector<std::pair<double, std::size_t>> all(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        const auto& p = data.positions[i];
        const double ex = qx - p[0], ey = qy - p[1], ez = qz - p[2];
        all[i] = {ex * ex + ey * ey + ez * ez, i};
    }
    // Held between 0 and the number of points, as partial_sort needs its middle iterator inside
    // the range.
    const std::size_t k = std::min<std::size_t>(std::size_t(std::max(0, s.maxSearchPoints)), all.size());
    std::partial_sort(all.begin(), all.begin() + std::ptrdiff_t(k), all.end());
    std::vector<float> t, v;
    std::vector<double> d2;
    for (std::size_t n = 0; n < k; ++n) {
        const auto& p = data.positions[all[n].second];
        // The limits are applied after the K nearest are chosen, so a neighbour thrown out here is
        // not replaced by a farther one. kVoxelNull means no limit on that axis. A point exactly
        // on the limit stays, hence a limit of 0 keeps points that share the coordinate.
        if ((s.maxXDistance != kVoxelNull && std::fabs(qx - p[0]) > s.maxXDistance)
            || (s.maxYDistance != kVoxelNull && std::fabs(qy - p[1]) > s.maxYDistance)
            || (s.maxZDistance != kVoxelNull && std::fabs(qz - p[2]) > s.maxZDistance))
            continue;
        // d2, t and v grow together, so the same index means the same neighbour in all three.
        d2.push_back(all[n].first);
        // (d^2)^power in double; for power 2 the correctly rounded square.
        t.push_back(float(s.power == 2.0 ? all[n].first * all[n].first : std::pow(all[n].first, s.power)));
        v.push_back(data.values[all[n].second]);
    }
    if (v.empty())
        return kVoxelNull;
    std::vector<float> w;
    // The weights come from the function under test, so this search checks the choice of
    // neighbours and the summing. The weights themselves are checked by the two tests that follow.
    VoxelIdwWeights(t, d2, s.power, w);
    // Summed in float and from the nearest outwards. The cells are compared for equality, and a
    // double sum or another order could round differently.
    float sum = 0.0f;
    for (std::size_t n = 0; n < v.size(); ++n)
        sum += w[n] * v[n];
    return double(sum);
}

} // namespace

TEST(VoxelInterpolator, WorkedWeights)
{
    struct Case {
        const char* name;
        std::vector<float> t;
        std::vector<float> expected;
    };
    // These are not plain 1/t shares: for 1, 4, 16 those would be 0.7619, 0.1905 and 0.0476.
    // Neighbours on the centre have t = 0, where 1/t has no value, yet the weights must stay
    // finite.
    const Case cases[] = {
        {"1, 4, 16", {1.0f, 4.0f, 16.0f}, {0.6482f, 0.2706f, 0.0813f}},
        {"on the centre beside t = 4", {0.0f, 4.0f}, {0.9902f, 0.0098f}},
        {"a single neighbour", {7.0f}, {1.0f}},
        {"all on the centre: their mean", {0.0f, 0.0f, 0.0f, 0.0f}, {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> d2;
        // With power 2, t is the square of the squared distance, so its root gives d2 back: t = 16
        // belongs to d2 = 4.
        for (float t : c.t)
            d2.push_back(std::sqrt(double(t)));
        std::vector<float> w;
        VoxelIdwWeights(c.t, d2, 2.0, w);
        ASSERT_EQ(w.size(), c.expected.size());
        // The expected weights are rounded to four decimals, so half a unit of the last one is
        // allowed.
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.expected[i], 5e-5) << i;
    }
}

TEST(VoxelInterpolator, WeightsBeyondAFloatStayFiniteAndKeepTheirRatios)
{
    // Power 10 on distances of 100 and 200: (d^2)^10 overflows a float, the
    // weights are those of the distances taken relative to the largest.
    const std::vector<double> d2 = {1.0e4, 2.5e4, 4.0e4};
    std::vector<float> t, relative;
    std::vector<double> d2Relative;
    for (double d : d2) {
        t.push_back(float(std::pow(d, 10.0)));
        // Relative to the largest the distances are 0.25, 0.625 and 1; their tenth powers, about
        // 9.5e-7, 0.0091 and 1, fit a float well.
        d2Relative.push_back(d / 4.0e4);
        relative.push_back(float(std::pow(d / 4.0e4, 10.0)));
    }
    // Makes sure the input really overflows; otherwise the test would pass without reaching the
    // case it is for.
    ASSERT_TRUE(std::isinf(t.back()));
    std::vector<float> w, expected;
    VoxelIdwWeights(t, d2, 10.0, w);
    VoxelIdwWeights(relative, d2Relative, 10.0, expected);
    EXPECT_EQ(w, expected);
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-6);
    EXPECT_GT(w[0], w[1]);
    EXPECT_GT(w[1], w[2]);
}

TEST(VoxelInterpolator, LinearFieldSampledAtTheCentresComesBackExactlyWithOneNeighbour)
{
    // f = 2x - y + 3z on a lattice through the cell centres: one line per
    // row of cells, one sounding per column, one array element per layer.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int nx = 5, ny = 4, nz = 6;
    const double x0 = 500100.0, y0 = 3500200.0, z0 = -60.0, dx = 20.0, dy = 40.0, dz = 10.0;
    // With these centres f gives whole numbers of about -2.5 million, which a float holds exactly,
    // so the comparisons below can ask for equality.
    auto f = [](double x, double y, double z) { return 2.0 * x - y + 3.0 * z; };
    auto centre = [](double origin, double size, int i) { return origin + (i + 0.5) * size; };
    std::vector<SurveyLine> lines;
    for (int j = 0; j < ny; ++j) {
        SurveyLine line;
        for (int i = 0; i < nx; ++i) {
            Sounding s{centre(x0, dx, i), centre(y0, dy, j), {}, {}};
            for (int k = 0; k < nz; ++k) {
                s.z.push_back(centre(z0, dz, k));
                s.v.push_back(f(s.x, s.y, s.z.back()));
            }
            line.push_back(s);
        }
        lines.push_back(line);
    }
    // The element count is nz, so array element k holds the readings of cell layer k.
    const SoundingDatabase s = makeDatabase(dir.path(), lines, nz);
    VoxelInterpolator job;
    bind(job, s);
    // One neighbour has the weight 1, so a cell returns its own reading without any averaging.
    job.MaxSearchPoints = 1;
    setGrid(job.OutputModel, nx, ny, nz, x0, y0, z0, dx, dy, dz);
    ASSERT_EQ(job.Run(), 1) << job.LastError().toStdString();
    const VoxelModel& m = job.OutputModel;
    ASSERT_EQ(m.Values.size(), std::size_t(nx * ny * nz));
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // The readings pass through float on their way to the cells, so the expected value
                // takes the same step.
                const double expected = double(float(f(centre(x0, dx, i), centre(y0, dy, j), centre(z0, dz, k))));
                ASSERT_EQ(m.Values[m.Index(i, j, k)], expected) << i << " " << j << " " << k;
            }
    // f grows with x and z and falls with y, so the minimum lies at the first column, last row and
    // lowest layer: 2 * 500110 - 3500340 + 3 * -55 = -2500285. The maximum lies at the opposite
    // corner: 2 * 500190 - 3500220 + 3 * -5 = -2499855.
    EXPECT_EQ(m.Min, double(float(f(centre(x0, dx, 0), centre(y0, dy, ny - 1), centre(z0, dz, 0)))));
    EXPECT_EQ(m.Max, double(float(f(centre(x0, dx, nx - 1), centre(y0, dy, 0), centre(z0, dz, nz - 1)))));

    // Saved as a regular voxel file that reads back with the same cells.
    const QString path = dir.filePath(QStringLiteral("lattice.zrvox"));
    ASSERT_TRUE(job.SaveVoxel(path)) << job.LastError().toStdString();
    VoxelModel back;
    ASSERT_TRUE(back.LoadFile(path));
    EXPECT_EQ(back.GridType, kRegularGrid);
    EXPECT_EQ(back.nx, nx);
    EXPECT_EQ(back.ny, ny);
    EXPECT_EQ(back.nz, nz);
    EXPECT_EQ(back.Values, m.Values);
}

TEST(VoxelInterpolator, MatchesAnAllPairsSearchForAnyThreadCount)
{
    // 10^4 points scattered through a 1000 x 800 x 300 block; cells of a
    // coarser grid that reaches beyond the data on every side.
    std::mt19937_64 rng(20261217);
    std::uniform_real_distribution<double> ux(0.0, 1000.0), uy(0.0, 800.0), uz(-300.0, 0.0), uv(1.0, 500.0);
    VoxelDataPoints data;
    // The language does not fix the order in which these arguments draw their numbers, so
    // compilers may scatter the points differently. That does not matter, as the expected cells
    // are worked out from the same points.
    for (int n = 0; n < 10000; ++n)
        data.push_back(ux(rng), uy(rng), uz(rng), float(uv(rng)));
    VoxelModel grid;
    // Reaches from -50 to 1075 in x, -40 to 830 in y and -320 to 13 in z, so the outer cells have
    // their neighbours on one side only.
    setGrid(grid, 18, 15, 9, -50.0, -40.0, -320.0, 62.5, 58.0, 37.0);

    struct Case {
        const char* name;
        VoxelIdwSettings settings;
    };
    VoxelIdwSettings plain;
    plain.maxSearchPoints = 24;
    // Copied after the search count is set, so both cases use 24 neighbours. Y keeps its default
    // limit.
    VoxelIdwSettings limited = plain;
    limited.maxXDistance = 40.0;
    limited.maxZDistance = 25.0;
    limited.power = 1.5;
    const Case cases[] = {{"no limits, power 2", plain}, {"X and Z limits, power 1.5", limited}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Worked out once per case and compared with both thread counts, so the runs must agree
        // with the search and with one another to the last bit.
        std::vector<double> expected(grid.CellCount());
        for (int k = 0; k < grid.nz; ++k)
            for (int j = 0; j < grid.ny; ++j)
                for (int i = 0; i < grid.nx; ++i)
                    expected[grid.Index(i, j, k)] =
                        bruteForceCell(data, c.settings, grid.x0 + (i + 0.5) * grid.dx, grid.y0 + (j + 0.5) * grid.dy,
                                       grid.z0 + (k + 0.5) * grid.dz);
        for (int threads : {1, 8}) {
            SCOPED_TRACE(threads);
            // A fresh copy for each run, so no values of the run before can make a comparison
            // pass.
            VoxelModel m = grid;
            VoxelInterpRunOptions o;
            o.threads = threads;
            ASSERT_EQ(InterpolateVoxelCells(data, c.settings, m, o), VoxelInterpStatus::Done);
            ASSERT_EQ(m.Values.size(), expected.size());
            // ASSERT stops at the first cell that differs instead of listing up to 2430 of them.
            for (std::size_t n = 0; n < expected.size(); ++n)
                ASSERT_EQ(m.Values[n], expected[n]) << "cell " << n;
        }
    }
}

TEST(VoxelInterpolator, NeighboursAllOnTheCentreGiveTheirMean)
{
    // Three readings at the centre of cell 0 and one far away: K = 3 keeps
    // the three (all t = 0, where the weights would divide by zero).
    VoxelDataPoints data;
    // Three equal positions with different values: their mean is (1 + 2 + 6) / 3 = 3. With K = 3
    // the point at x = 95 stays out of cell 0, where it would pull the result up.
    data.push_back(5.0, 5.0, 5.0, 1.0f);
    data.push_back(5.0, 5.0, 5.0, 2.0f);
    data.push_back(5.0, 5.0, 5.0, 6.0f);
    data.push_back(95.0, 5.0, 5.0, 100.0f);
    VoxelModel m;
    setGrid(m, 10, 1, 1, 0.0, 0.0, 0.0, 10.0, 10.0, 10.0);
    VoxelIdwSettings s;
    s.maxSearchPoints = 3;
    ASSERT_EQ(InterpolateVoxelCells(data, s, m, {}), VoxelInterpStatus::Done);
    EXPECT_EQ(m.Values[0], 3.0);
    // The last cell has its centre on the far point: one neighbour at distance 0 beside two
    // distant ones must give a finite value as well.
    for (double v : m.Values) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_NE(v, kVoxelNull);
    }
}

TEST(VoxelInterpolator, DataRulesAndDistanceLimits)
{
    // Four cells along x (centres 5, 15, 25, 35), one along y and z
    // (centres 5); soundings along one line unless a case says otherwise.
    struct Case {
        const char* name;
        std::vector<SurveyLine> lines;
        int elements;
        // A plain function pointer, so the lambdas of the table cannot capture anything and have
        // to do all their work on the job they are given.
        void (*setup)(VoxelInterpolator&);
        std::vector<double> expected;  // the four cells
        // Positions of the lines to leave unselected; the default lets the other cases omit it.
        std::vector<int> unselected = {};
    };
    auto none = [](VoxelInterpolator&) {};
    const Case cases[] = {
        {"a null depth drops only its pair",
         {{{5.0, 5.0, {kNull, 5.0}, {7.0, 2.0}}}},
         2,
         [](VoxelInterpolator& j) { j.MaxSearchPoints = 5; },
         {2.0, 2.0, 2.0, 2.0}},
        {"a null X drops the whole point",
         {{{kNull, 5.0, {5.0}, {7.0}}, {35.0, 5.0, {5.0}, {3.0}}}},
         1,
         [](VoxelInterpolator& j) { j.MaxSearchPoints = 5; },
         {3.0, 3.0, 3.0, 3.0}},
        {"Y beyond its bound drops the whole point",
         {{{5.0, 11.0, {5.0, 5.0}, {7.0, 8.0}}, {35.0, 5.0, {5.0, 5.0}, {3.0, kNull}}}},
         2,
         [](VoxelInterpolator& j) {
             // K is larger than the number of points, so a point kept by mistake would take part
             // in all four cells and shift them away from 3.
             j.MaxSearchPoints = 5;
             j.YMax = 10.0;
         },
         {3.0, 3.0, 3.0, 3.0}},
        {"a property beyond its bound drops only its pair",
         {{{5.0, 5.0, {5.0, 6.0}, {50.0, 2.0}}}},
         2,
         [](VoxelInterpolator& j) {
             j.MaxSearchPoints = 1;
             // The reading of 50 lies right at depth 5, the level of the centres. If it were kept,
             // cell 0 would return 50 instead of the 2 one metre deeper.
             j.PropertyMax = 10.0;
         },
         {2.0, 2.0, 2.0, 2.0}},
        {"bounds are inclusive",
         {{{5.999, 5.0, {5.0}, {100.0}}, {6.0, 5.0, {5.0}, {1.0}}, {35.0, 5.0, {5.0}, {3.0}}, {35.001, 5.0, {5.0}, {100.0}}}},
         1,
         [](VoxelInterpolator& j) {
             j.MaxSearchPoints = 1;
             // The points at 6 and 35 lie exactly on the bounds and stay. The one at 5.999 goes;
             // being nearer to the centre at 5, it would otherwise give cell 0 the value 100.
             j.XMin = 6.0;
             j.XMax = 35.0;
         },
         {1.0, 1.0, 3.0, 3.0}},
        {"X max bounds the data, not the grid",
         {{{0.0, 5.0, {5.0}, {1.0}}, {12.0, 5.0, {5.0}, {2.0}}, {30.0, 5.0, {5.0}, {9.0}}}},
         1,
         [](VoxelInterpolator& j) {
             j.MaxSearchPoints = 1;
             // The point at 30 is dropped, but the cells at 25 and 35 are still filled, from the
             // point at 12.
             j.XMax = 12.0;
         },
         {1.0, 2.0, 2.0, 2.0}},
        {"one neighbour: the nearest point's value", {{{0.0, 5.0, {5.0}, {1.0}}, {12.0, 5.0, {5.0}, {2.0}}, {40.0, 5.0, {5.0}, {4.0}}}},
         1,
         [](VoxelInterpolator& j) { j.MaxSearchPoints = 1; },
         {1.0, 2.0, 2.0, 4.0}},
        {"a rejected logarithm drops the pair, an accepted one converts",
         {{{5.0, 5.0, {5.0, 6.0}, {-1.0, 100.0}}, {-3.0, 5.0, {5.0}, {1000.0}}}},
         2,
         [](VoxelInterpolator& j) {
             j.MaxSearchPoints = 1;
             // The reading of 100 becomes log10(100) = 2, the value expected in the cells. The
             // reading of -1 has no logarithm, so its pair goes and the sounding's other pair
             // remains.
             j.PropertyLog = 1;
             j.XLog = 1;
         },
         // x = 5 becomes log10(6) ~ 0.78, nearest to every centre; the
         // point at x = -3 is rejected by the non-negative logarithm.
         {2.0, 2.0, 2.0, 2.0}},
        {"a limit of 0 keeps only neighbours on the node's coordinate",
         {{{15.0, 6.0, {5.0}, {2.0}}, {0.0, 5.0, {5.0}, {1.0}}}},
         1,
         [](VoxelInterpolator& j) {
             j.MaxSearchPoints = 2;
             // The centres have y = 5. The point at y = 6 is out for all four cells, even for the
             // one at x = 15 to which it is the nearer; K = 2 lets the other point be found.
             j.MaxYDistance = 0.0;
         },
         {1.0, 1.0, 1.0, 1.0}},
        {"the K nearest beyond a limit give null though farther points pass",
         {{{9.0, 5.0, {5.0}, {1.0}}, {5.0, 5.0, {15.0}, {2.0}}}},
         1,
         [](VoxelInterpolator& j) {
             j.MaxSearchPoints = 1;
             // For cell 0 the nearest point is 4 m away, all of it in x, and so breaks the limit
             // of 3. The second point has the same x as the centre but lies 10 m deeper, and K = 1
             // never gets to it.
             j.MaxXDistance = 3.0;
         },
         {kVoxelNull, kVoxelNull, kVoxelNull, kVoxelNull}},
        {"the same with K = 2 finds the passing point",
         {{{9.0, 5.0, {5.0}, {1.0}}, {5.0, 5.0, {15.0}, {2.0}}}},
         1,
         [](VoxelInterpolator& j) {
             // Now the deeper point is among the neighbours of cell 0 and passes. The other
             // centres are at least 6 m from both points in x and stay null.
             j.MaxSearchPoints = 2;
             j.MaxXDistance = 3.0;
         },
         {2.0, kVoxelNull, kVoxelNull, kVoxelNull}},
        {"no selected line: every cell null", {{{5.0, 5.0, {5.0}, {1.0}}}}, 1, none,
         {kVoxelNull, kVoxelNull, kVoxelNull, kVoxelNull}, {0}},
        {"no Z channel: every cell null", {{{5.0, 5.0, {5.0}, {1.0}}}}, 1,
         [](VoxelInterpolator& j) {
             // Both lists are emptied together to keep them matched. A run without data still
             // counts as done and leaves null cells.
             j.ZChannels.clear();
             j.PropertyChannels.clear();
         },
         {kVoxelNull, kVoxelNull, kVoxelNull, kVoxelNull}},
        {"unselected lines give nothing",
         {{{5.0, 5.0, {5.0}, {1.0}}}, {{35.0, 5.0, {5.0}, {3.0}}}},
         1,
         [](VoxelInterpolator& j) { j.MaxSearchPoints = 5; },
         {3.0, 3.0, 3.0, 3.0},
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const SoundingDatabase s = makeDatabase(dir.path(), c.lines, c.elements, c.unselected);
        VoxelInterpolator job;
        bind(job, s);
        // The grid comes before the case's own setup, so a case could still change it.
        setGrid(job.OutputModel, 4, 1, 1, 0.0, 0.0, 0.0, 10.0, 10.0, 10.0);
        c.setup(job);
        // 1 is expected even where nothing can be interpolated: a lack of data is a result and not
        // a failure.
        ASSERT_EQ(job.Run(), 1) << job.LastError().toStdString();
        ASSERT_EQ(job.OutputModel.Values.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(job.OutputModel.Values[std::size_t(i)], c.expected[std::size_t(i)]) << "cell " << i;
    }
}

TEST(VoxelInterpolator, UnusableGridIsRefusedBeforeReadingOrAllocating)
{
    struct Case {
        const char* name;
        int nx, ny, nz;
        double x0, dx;
    };
    // The third case asks for 2^60 cells, a product that does not fit 32 bits, so the count has to
    // be checked without wrapping round to a small number.
    const Case cases[] = {
        {"no cells along x", 0, 4, 4, 0.0, 1.0},
        {"negative count", 4, -1, 4, 0.0, 1.0},
        {"more cells than a model may hold", 1 << 20, 1 << 20, 1 << 20, 0.0, 1.0},
        {"zero cell size", 4, 4, 4, 0.0, 0.0},
        {"cell size not a number", 4, 4, 4, 0.0, std::nan("")},
        {"origin not a number", 4, 4, 4, std::numeric_limits<double>::infinity(), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The data is usable in all the cases, which leaves the grid as the only reason to refuse.
        const SoundingDatabase s = makeDatabase(dir.path(), {{{5.0, 5.0, {5.0}, {1.0}}}}, 1);
        VoxelInterpolator job;
        bind(job, s);
        // Stays 0 only if the run gives up before it reports any stage, that is before it collates
        // the data.
        int progressCalls = 0;
        job.RunOptions.progress = [&](VoxelInterpStage, std::int64_t, std::int64_t) {
            ++progressCalls;
            return true;
        };
        setGrid(job.OutputModel, c.nx, c.ny, c.nz, c.x0, 0.0, 0.0, c.dx, 1.0, 1.0);
        EXPECT_EQ(job.Run(), -1);
        EXPECT_FALSE(job.LastError().isEmpty());
        EXPECT_EQ(progressCalls, 0);
        EXPECT_TRUE(job.OutputModel.Values.empty());
        // Saving after a refused run must fail too and must not leave an empty file behind.
        EXPECT_FALSE(job.SaveVoxel(dir.filePath(QStringLiteral("bad.zrvox"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bad.zrvox"))));
    }
    // The other way round: a good grid but no database to read.
    VoxelInterpolator noDatabase;
    setGrid(noDatabase.OutputModel, 2, 2, 2, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(noDatabase.Run(), -1);
    EXPECT_FALSE(noDatabase.LastError().isEmpty());
}

TEST(VoxelInterpolator, ProgressComesFromTheRunningThreadAndReachesEachTotal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<SurveyLine> lines(3, SurveyLine{{5.0, 5.0, {5.0, 15.0}, {1.0, 2.0}}, {25.0, 5.0, {5.0}, {3.0}}});
    const SoundingDatabase s = makeDatabase(dir.path(), lines, 2);
    VoxelInterpolator job;
    bind(job, s);
    // Several workers, so that a progress call made from one of them would show up as another
    // thread.
    job.RunOptions.threads = 4;
    setGrid(job.OutputModel, 6, 5, 4, 0.0, 0.0, 0.0, 10.0, 10.0, 10.0);
    const std::thread::id caller = std::this_thread::get_id();
    bool otherThread = false;
    // -1 means not reported yet; 0 would not do, as it is a possible count.
    std::int64_t lastCollate = -1, collateTotal = -1, lastRows = -1, rowsTotal = -1;
    job.RunOptions.progress = [&](VoxelInterpStage stage, std::int64_t done, std::int64_t total) {
        otherThread = otherThread || std::this_thread::get_id() != caller;
        EXPECT_LE(done, total);
        if (stage == VoxelInterpStage::CollateData) {
            // No row may have been reported yet: the data is collated completely before the
            // interpolation begins.
            EXPECT_EQ(lastRows, -1);
            lastCollate = done;
            collateTotal = total;
        } else {
            // Rows may finish in any order among the workers, but the count that is reported must
            // not fall.
            EXPECT_GE(done, lastRows);
            lastRows = done;
            rowsTotal = total;
        }
        return true;
    };
    ASSERT_EQ(job.Run(), 1);
    EXPECT_FALSE(otherThread);
    // Collating is counted in database lines, of which there are three.
    EXPECT_EQ(collateTotal, 3);
    EXPECT_EQ(lastCollate, 3);
    // Interpolating is counted in rows of cells along x, so the total is ny * nz = 20 and nx plays
    // no part.
    EXPECT_EQ(rowsTotal, 5 * 4);
    EXPECT_EQ(lastRows, 5 * 4);
}

TEST(VoxelInterpolator, CancelledRunReturnsZeroAndWritesNothing)
{
    struct Case {
        const char* name;
        bool flagBefore;                // the cancel flag is set before the run
        VoxelInterpStage stopIn;        // else the progress answers false in this stage
    };
    const Case cases[] = {
        {"flag set before the run", true, VoxelInterpStage::CollateData},
        {"cancelled while collating", false, VoxelInterpStage::CollateData},
        {"cancelled while interpolating", false, VoxelInterpStage::Interpolate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        std::vector<SurveyLine> lines;
        for (int l = 0; l < 4; ++l) {
            SurveyLine line;
            for (int p = 0; p < 50; ++p)
                line.push_back({p * 7.0, l * 30.0, {-5.0, -15.0, -25.0}, {10.0 + p, 20.0 + l, 30.0}});
            lines.push_back(line);
        }
        const SoundingDatabase s = makeDatabase(dir.path(), lines, 3);
        const QString path = dir.filePath(QStringLiteral("Voxel.zrvox"));
        {
            // The block closes the file before the run, so the old bytes are on disk when they are
            // read again.
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older voxel bytes");
        }
        VoxelInterpolator job;
        bind(job, s);
        // Enough rows of cells that the workers are still busy when the run looks.
        setGrid(job.OutputModel, 60, 60, 60, 0.0, 0.0, -30.0, 6.0, 2.0, 0.5);
        std::atomic<bool> cancel{c.flagBefore};
        job.RunOptions.cancel = &cancel;
        // The grid has 60 * 60 = 3600 rows, shared by two workers.
        job.RunOptions.threads = 2;
        job.RunOptions.progress = [&](VoxelInterpStage stage, std::int64_t, std::int64_t) {
            // When the flag is set beforehand the progress never objects, so the flag alone has to
            // end the run. In the other cases the flag stays false and the answer given in the
            // chosen stage has to do it.
            return c.flagBefore || stage != c.stopIn;
        };
        // 0 stands apart from 1 for a finished run and -1 for a refused one, so a caller can tell
        // a cancel from an error.
        EXPECT_EQ(job.Run(), 0);
        EXPECT_TRUE(job.OutputModel.Values.empty());
        EXPECT_FALSE(job.SaveVoxel(path));
        // The trailing star would also match a partly written file whose name goes on after the
        // suffix, so no such leftover may remain either.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.zrvox*")}, QDir::Files),
                  QStringList{QStringLiteral("Voxel.zrvox")});
        EXPECT_EQ(readAll(path), QByteArray("older voxel bytes"));
    }
}

TEST(VoxelInterpolator, SavingReplacesAnOlderFileOnlyWhenWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SoundingDatabase s = makeDatabase(dir.path(), {{{5.0, 5.0, {5.0}, {4.0}}}}, 1);
    const QString path = dir.filePath(QStringLiteral("Voxel.zrvox"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older voxel bytes");
    }
    VoxelInterpolator job;
    bind(job, s);
    // 3 * 2 * 2 = 12 cells and a single reading of 4, so the cells all hold 4 when the file is
    // read back.
    setGrid(job.OutputModel, 3, 2, 2, 0.0, 0.0, 0.0, 10.0, 10.0, 10.0);
    ASSERT_EQ(job.Run(), 1);
    // A folder that does not exist: nothing written, the job says why.
    EXPECT_FALSE(job.SaveVoxel(dir.filePath(QStringLiteral("missing/Voxel.zrvox"))));
    // The reason has to reach LastError, as SaveVoxel itself only answers false.
    EXPECT_TRUE(job.LastError().contains(QStringLiteral("could not be written")));
    EXPECT_EQ(readAll(path), QByteArray("older voxel bytes"));
    // The same job saves after its failed attempt: the values are still there and no second run is
    // needed.
    ASSERT_TRUE(job.SaveVoxel(path));
    VoxelModel back;
    ASSERT_TRUE(back.LoadFile(path));
    EXPECT_EQ(back.Values, std::vector<double>(12, 4.0));
}

TEST(VoxelInterpolator, AThrowingProgressStopsTheWorkersAndReachesTheCaller)
{
    VoxelDataPoints data;
    for (int n = 0; n < 500; ++n)
        data.push_back(n * 2.0, n % 17 * 3.0, -(n % 11) * 5.0, float(n));
    VoxelModel m;
    // 64000 cells in 1600 rows give the three workers plenty left to do when the exception comes.
    setGrid(m, 40, 40, 40, 0.0, 0.0, -60.0, 25.0, 1.5, 1.5);
    VoxelIdwSettings s;
    VoxelInterpRunOptions o;
    o.threads = 3;
    // Throws at the first report, whichever stage it names.
    o.progress = [](VoxelInterpStage, std::int64_t, std::int64_t) -> bool { throw std::runtime_error("stop"); };
    EXPECT_THROW(InterpolateVoxelCells(data, s, m, o), std::runtime_error);
    // An exception must not leave a half-filled model that could pass for a result.
    EXPECT_TRUE(m.Values.empty());
}

TEST(VoxelInterpolator, CoordinatesThatAreNoNumberAreRefused)
{
    VoxelDataPoints data;
    data.push_back(1.0, 2.0, 3.0, 4.0f);
    // One such point is enough to refuse the whole call, unlike a null in the database, which only
    // drops its own point. A NaN compares false with any number, so distances made from it have no
    // order to search by.
    data.push_back(std::nan(""), 2.0, 3.0, 5.0f);
    VoxelModel m;
    setGrid(m, 2, 2, 2, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0);
    // The optional last argument receives the reason; the other tests leave it out.
    QString why;
    EXPECT_EQ(InterpolateVoxelCells(data, {}, m, {}, &why), VoxelInterpStatus::Failed);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(m.Values.empty());
}
