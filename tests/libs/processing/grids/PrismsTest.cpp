/*
 * Checks the gravity and magnetic effects of rectangular prisms and two larger calculations,
 * terrain corrections from a DEM and voxel forward models. PrismGravity, PrismPotentialHessian and
 * PrismTotalField are first compared with independent references: numerical integration, a point
 * mass, a dipole and Laplace's equation. The later tests use these functions, or simple
 * landscapes, to judge VoxelForward and TerrainCorrection. Throughout, z is positive up and
 * gravity positive down; the magnetic directions take x as east and y as north.
 */
#include "libs/processing/grids/Prisms.h"

#include "libs/processing/NullValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

using namespace zr::proc;

// 1000 turns g/cm³ into kg/m³ and 1e5 turns m/s² into mGal, so the constant is 6.6743e-3.
constexpr double kPrismsG = 6.6743e-11 * 1000.0 * 1e5; // mGal per (g/cm³ · m)

// The attraction on the axis of a prism centred on (0, 0) of half sides a, b,
// its top h1 and bottom h2 below the station, by summing rectangular laminae
// (each 4Gσ atan(ab / (h √(a²+b²+h²)))) with Simpson's rule: an integration
// independent of the corner formula.
double PrismsAxisByLaminae(double a, double b, double h1, double h2)
{
    // Simpson's rule needs an even number of intervals. h1 must be above 0, since f divides by h.
    const int n = 20000;
    const double step = (h2 - h1) / n;
    auto f = [&](double h) { return 4 * std::atan(a * b / (h * std::sqrt(a * a + b * b + h * h))); };
    double sum = f(h1) + f(h2);
    for (int i = 1; i < n; ++i)
        sum += (i % 2 ? 4 : 2) * f(h1 + i * step);
    return kPrismsG * sum * step / 3;
}

TEST(PrismsTest, AttractionOnTheAxisEqualsTheSumOfLaminae)
{
    struct Case {
        double a, b, h1, h2, density;
    };
    for (const Case c : {Case{50, 50, 10, 110, 1.0}, Case{50, 50, 100, 200, 2.67}, Case{200, 30, 5, 25, 0.5},
                         Case{1, 1, 1000, 1002, 3.0}}) {
        // Depths below the station become heights with the sign changed and the order swapped,
        // because a prism lists its lower bound first: h1 = 10 and h2 = 110 give z from −110 to
        // −10.
        const Prism p{-c.a, c.a, -c.b, c.b, -c.h2, -c.h1};
        const double expected = c.density * PrismsAxisByLaminae(c.a, c.b, c.h1, c.h2);
        EXPECT_NEAR(PrismGravity(p, c.density, 0, 0, 0), expected, 1e-9 * std::abs(expected) + 1e-12)
            << c.a << " " << c.b << " " << c.h1;
        // Mass above pulls up: the same prism mirrored above the station.
        const Prism above{-c.a, c.a, -c.b, c.b, c.h1, c.h2};
        EXPECT_NEAR(PrismGravity(above, c.density, 0, 0, 0), -expected, 1e-9 * std::abs(expected) + 1e-12);
    }
}

TEST(PrismsTest, FarFromAPrismTheAttractionIsThatOfAPointMass)
{
    const Prism p{-10, 20, -5, 15, -130, -100}; // 30 × 20 × 30 m
    const double density = 2.5;
    const double mass = 30.0 * 20 * 30 * density; // in g/cm³·m³, matching kPrismsG
    const double cx = 5, cy = 5, cz = -115;
    struct Case {
        double x, y, z;
    };
    for (const Case c : {Case{5, 5, 5000}, Case{3000, -2000, 2000}, Case{-4000, 1000, 500}, Case{5, 5, -8000}}) {
        const double dx = cx - c.x, dy = cy - c.y, dz = cz - c.z;
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
        // dz points from the station to the centre. For a station above, dz is negative and −dz
        // makes the downward pull positive; from (5, 5, −8000) dz is 7885 and the expected value
        // is negative.
        const double expected = kPrismsG * mass * (-dz) / (r * r * r);
        EXPECT_NEAR(PrismGravity(p, density, c.x, c.y, c.z), expected, 1e-3 * std::abs(expected))
            << c.x << " " << c.y << " " << c.z;
    }
}

TEST(PrismsTest, AStationOnAFaceEdgeOrCornerIsFiniteAndContinuous)
{
    const Prism p{0, 100, 0, 60, -40, 0};
    struct Case {
        const char* where;
        double x, y, z;
    };
    // A tenth of a micrometre puts the station just off the boundary. Closed prism formulas
    // contain logarithms and arctangents whose arguments can degenerate on a face, edge or corner,
    // so the offsets in all directions look for a jump there.
    const double e = 1e-7;
    for (const Case c : {Case{"top face", 50, 30, 0}, Case{"side face", 0, 30, -20}, Case{"top edge", 0, 30, 0},
                         Case{"vertical edge", 100, 60, -20}, Case{"top corner", 0, 0, 0},
                         Case{"bottom corner", 100, 60, -40}, Case{"bottom face", 50, 30, -40}}) {
        const double on = PrismGravity(p, 2.67, c.x, c.y, c.z);
        ASSERT_TRUE(std::isfinite(on)) << c.where;
        for (const double dx : {-e, 0.0, e})
            for (const double dy : {-e, 0.0, e})
                for (const double dz : {-e, 0.0, e}) {
                    const double off = PrismGravity(p, 2.67, c.x + dx, c.y + dy, c.z + dz);
                    EXPECT_NEAR(off, on, 1e-6) << c.where << " " << dx << " " << dy << " " << dz;
                }
    }
    // On the top face the field is half the slab-like value's continuation:
    // the station just above and just on agree, and it pulls down.
    EXPECT_GT(PrismGravity(p, 2.67, 50, 30, 0), 0);
}

TEST(PrismsTest, TwoHalvesAttractAsTheWhole)
{
    const Prism whole{-30, 50, 10, 70, -90, -20};
    struct Case {
        Prism a, b;
    };
    // The cuts run at x = 10, y = 33 and z = −60, so the parts need not be equal. Attraction adds
    // up over mass, so the shared face must leave no trace.
    for (const Case& c : {Case{{-30, 10, 10, 70, -90, -20}, {10, 50, 10, 70, -90, -20}},
                         Case{{-30, 50, 10, 33, -90, -20}, {-30, 50, 33, 70, -90, -20}},
                         Case{{-30, 50, 10, 70, -90, -60}, {-30, 50, 10, 70, -60, -20}}}) {
        // At x = 10 and z = −20 the station sits on an edge of both parts of the first cut but
        // only on the top face of the whole, so what the edges add must cancel.
        for (const double x : {0.0, 10.0, 200.0, -30.0})
            for (const double z : {0.0, -20.0, 50.0}) {
                const double sum = PrismGravity(c.a, 1.7, x, 20, z) + PrismGravity(c.b, 1.7, x, 20, z);
                EXPECT_NEAR(sum, PrismGravity(whole, 1.7, x, 20, z), 1e-9) << x << " " << z;
            }
    }
}

TEST(PrismsTest, PotentialSecondDerivativesMatchTheAttractionAndLaplace)
{
    const Prism p{-20, 40, -10, 30, -80, -30};
    struct Case {
        double x, y, z;
    };
    for (const Case c : {Case{0, 0, 10}, Case{70, -30, 5}, Case{-50, 60, -40}, Case{10, 10, -100}}) {
        const PrismTensor t = PrismPotentialHessian(p, c.x, c.y, c.z);
        // gz (down) = −Gρ ∂Φ/∂z, so its derivatives are −Gρ times the Hessian's z row.
        const double h = 1e-3;
        // Central difference over 2 mm in the given direction. Dividing by −kPrismsG at density 1
        // removes the constant and the sign, which leaves a second derivative of Φ.
        auto dg = [&](double dx, double dy, double dz) {
            return (PrismGravity(p, 1.0, c.x + dx, c.y + dy, c.z + dz)
                    - PrismGravity(p, 1.0, c.x - dx, c.y - dy, c.z - dz))
                / (2 * h) / -kPrismsG;
        };
        EXPECT_NEAR(dg(0, 0, h), t.zz, 1e-6 * (1 + std::abs(t.zz)));
        EXPECT_NEAR(dg(h, 0, 0), t.xz, 1e-6 * (1 + std::abs(t.xz)));
        EXPECT_NEAR(dg(0, h, 0), t.yz, 1e-6 * (1 + std::abs(t.yz)));
        // xx and yy are checked only through this sum, which Laplace's equation makes zero outside
        // the mass.
        EXPECT_NEAR(t.xx + t.yy + t.zz, 0, 1e-9);
    }
    // Inside the prism the Laplacian is −4π.
    const PrismTensor in = PrismPotentialHessian(p, 0, 0, -50);
    EXPECT_NEAR(in.xx + in.yy + in.zz, -4 * std::numbers::pi, 1e-9);
}

TEST(PrismsTest, FarFromASmallPrismTheTotalFieldIsThatOfADipole)
{
    const Prism p{-5, 5, -5, 5, -110, -100};
    const double chi = 0.01, volume = 1000;
    struct Case {
        double inc, dec, x, y, z;
    };
    for (const Case c : {Case{90, 0, 0, 0, 2000}, Case{90, 0, 1500, 0, 0}, Case{90, 0, 800, -900, 1000},
                         Case{60, 10, 1200, 700, 900}, Case{-30, -45, -900, 400, 300}, Case{0, 90, 0, 1500, 0}}) {
        MagneticField field;
        field.inclination = c.inc;
        field.declination = c.dec;
        field.intensity = 50000;
        const double i = c.inc * std::numbers::pi / 180, d = c.dec * std::numbers::pi / 180;
        // Axes are x east, y north, z up. Inclination is positive downwards, hence −sin(i), and
        // declination turns from north to east: inclination 0 with declination 90 gives (1, 0, 0),
        // and inclination 90 gives (0, 0, −1), up to rounding.
        const double m[3] = {std::cos(i) * std::sin(d), std::cos(i) * std::cos(d), -std::sin(i)};
        // Dipole of moment χFV/μ0 along m̂: B = (3(m̂·r̂)r̂ − m̂) χFV / (4π r³) in nT.
        const double r[3] = {c.x - 0, c.y - 0, c.z + 105};
        const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        const double mr = (m[0] * r[0] + m[1] * r[1] + m[2] * r[2]) / len;
        // The total-field anomaly is the part of B along the ambient field, so B is projected on
        // m̂. That comes to 3(m̂·r̂)² − 1: with inclination 90 it is 2 at (0, 0, 2000), but about
        // −0.985 beside the body at (1500, 0, 0).
        double projected = 0;
        for (int k = 0; k < 3; ++k)
            projected += m[k] * (3 * mr * r[k] / len - m[k]);
        const double expected = projected * chi * field.intensity * volume / (4 * std::numbers::pi * len * len * len);
        const double got = PrismTotalField(p, chi, field, c.x, c.y, c.z);
        EXPECT_NEAR(got, expected, 1e-3 * std::abs(expected) + 1e-9) << c.inc << " " << c.x << " " << c.y;
    }
    // Straight above a vertically magnetised body at the pole: 2χFV/(4πr³), positive.
    MagneticField pole;
    // z = 1895 is 2000 m above the prism's centre at −105. The field is left at its defaults, so
    // the check relies on their being vertical with an intensity of 50000.
    const double above = PrismTotalField(p, chi, pole, 0, 0, 1895);
    EXPECT_NEAR(above, 2 * chi * 50000 * volume / (4 * std::numbers::pi * 2000.0 * 2000 * 2000), 1e-6);
    EXPECT_GT(above, 0);
}

TEST(PrismsTest, TotalFieldIsFiniteOnFacesEdgesAndCornersAndUsesTheMeasuredDirection)
{
    const Prism p{0, 100, 0, 60, -40, 0};
    MagneticField field;
    field.inclination = 65;
    field.declination = 20;
    // y = 0 keeps the points on one side face: the nine combinations are its four corners, the
    // middles of its four edges and its centre.
    for (const double x : {0.0, 50.0, 100.0})
        for (const double z : {0.0, -20.0, -40.0})
            EXPECT_TRUE(std::isfinite(PrismTotalField(p, 0.05, field, x, 0, z))) << x << " " << z;
    // Measuring along the field's own direction is the total-field default.
    MagneticField same = field;
    same.ownDirection = true;
    same.measureInclination = 65;
    same.measureDeclination = 20;
    EXPECT_DOUBLE_EQ(PrismTotalField(p, 0.05, same, 30, 30, 50), PrismTotalField(p, 0.05, field, 30, 30, 50));
    // A horizontal measuring direction must change the result; otherwise the equality above would
    // also pass with the measuring direction ignored.
    same.measureInclination = 0;
    EXPECT_NE(PrismTotalField(p, 0.05, same, 30, 30, 50), PrismTotalField(p, 0.05, field, 30, 30, 50));
}

// A flat square DEM of n × n nodes from (0, 0), returned by value so that a test can shape or
// damage its own. With n = 60 and spacing 50 it spans 0 to 2950 m.
DemGrid PrismsDem(std::int64_t n, double spacing, double base)
{
    DemGrid dem;
    dem.x0 = 0;
    dem.y0 = 0;
    dem.dx = spacing;
    dem.dy = spacing;
    dem.nx = n;
    dem.ny = n;
    dem.values.assign(std::size_t(n * n), base);
    return dem;
}

TEST(PrismsTest, FlatTerrainNeedsNoCorrection)
{
    const DemGrid dem = PrismsDem(60, 50, 300);
    // A null elevation means the height is read from the DEM; the second station types in the same
    // 300. The third stands on a corner, where three quarters of the 2000 m circle is off the DEM,
    // and the missing terrain must not count as a height difference.
    const std::vector<TerrainStation> stations = {{1500, 1500, kNullValue}, {100, 2900, 300}, {0, 0, kNullValue}};
    TerrainOptions options;
    options.innerRadius = 500;
    options.outerRadius = 2000;
    std::vector<double> out;
    QString error;
    ASSERT_TRUE(TerrainCorrection(dem, stations, options, out, &error)) << error.toStdString();
    ASSERT_EQ(out.size(), 3u);
    for (const double v : out)
        EXPECT_EQ(v, 0.0);
}

TEST(PrismsTest, AHillGivesAPositiveCorrectionGrowingNearIt)
{
    DemGrid dem = PrismsDem(80, 25, 100);
    // A hill 60 m high around (1000, 1000), a valley around (1500, 1500).
    for (std::int64_t j = 0; j < dem.ny; ++j)
        for (std::int64_t i = 0; i < dem.nx; ++i) {
            const double x = double(i) * 25, y = double(j) * 25;
            const double d2 = (x - 1000) * (x - 1000) + (y - 1000) * (y - 1000);
            const double v2 = (x - 1500) * (x - 1500) + (y - 1500) * (y - 1500);
            // Both shapes are Gaussian: the hill adds 60 at its summit and 60/e, about 22, at 150
            // m from it, while the valley takes away 40 at its centre.
            dem.values[std::size_t(j * dem.nx + i)] = 100 + 60 * std::exp(-d2 / (150.0 * 150)) - 40 * std::exp(-v2 / (100.0 * 100));
        }
    TerrainOptions options;
    options.innerRadius = 300;
    options.outerRadius = 1500;
    std::vector<TerrainStation> stations;
    // These close in on the summit at x = 1000, from 500 m to 180 m away, so the corrections must
    // rise in list order.
    for (const double x : {500.0, 650.0, 750.0, 820.0})
        stations.push_back({x, 1000, kNullValue});
    stations.push_back({1500, 1200, kNullValue}); // beside the valley
    std::vector<double> out;
    QString error;
    ASSERT_TRUE(TerrainCorrection(dem, stations, options, out, &error)) << error.toStdString();
    // Higher ground pulls up, and missing mass in a valley fails to pull down. Both lower the
    // measured gravity, so the correction is positive for the valley station too.
    for (std::size_t s = 0; s < out.size(); ++s)
        EXPECT_GT(out[s], 0) << s;
    for (std::size_t s = 1; s < 4; ++s)
        EXPECT_GT(out[s], out[s - 1]) << s;
    // Any thread count gives the same bits.
    for (const int threads : {1, 2, 5}) {
        options.threads = threads;
        std::vector<double> again;
        ASSERT_TRUE(TerrainCorrection(dem, stations, options, again));
        EXPECT_EQ(again, out) << threads;
    }
}

TEST(PrismsTest, HammerSectorsInTheInnermostZoneAgreeWithPrisms)
{
    // A plateau 50 m above the stations' typed elevation, and a hill.
    DemGrid plateau = PrismsDem(80, 25, 150);
    DemGrid hill = PrismsDem(80, 25, 100);
    for (std::int64_t j = 0; j < hill.ny; ++j)
        for (std::int64_t i = 0; i < hill.nx; ++i) {
            const double x = double(i) * 25 - 1000, y = double(j) * 25 - 1000;
            hill.values[std::size_t(j * hill.nx + i)] = 100 + 60 * std::exp(-(x * x + y * y) / (150.0 * 150));
        }
    const std::vector<TerrainStation> stations = {{1000, 1000, 100}, {1200, 950, kNullValue}, {700, 1000, kNullValue}};
    TerrainOptions prisms;
    prisms.innerRadius = 400;
    prisms.outerRadius = 900;
    TerrainOptions sectors = prisms;
    sectors.hammerRadius = 200;
    sectors.hammerRings = 8;
    // On the plateau the rings see the same step as the prisms: they agree.
    std::vector<double> a, b;
    // subspan picks the first station alone: its typed 100 gives the 50 m step, while the others
    // take the DEM's height and would see flat ground.
    ASSERT_TRUE(TerrainCorrection(plateau, std::span(stations).subspan(0, 1), prisms, a));
    ASSERT_TRUE(TerrainCorrection(plateau, std::span(stations).subspan(0, 1), sectors, b));
    EXPECT_NEAR(b[0], a[0], 0.02 * a[0]);
    // Beside the hill the flat-topped sectors read its slope as steps, so
    // they only keep the sign and the growth towards it.
    ASSERT_TRUE(TerrainCorrection(hill, std::span(stations).subspan(1, 2), sectors, b));
    // b follows the order of the subspan: b[0] is (1200, 950), about 206 m from the summit, and
    // b[1] is (700, 1000), 300 m away.
    EXPECT_GT(b[1], 0);
    EXPECT_GT(b[0], b[1]);
    // A flat DEM stays at zero with sectors too; a Hammer radius beyond the
    // inner one is refused.
    const DemGrid flat = PrismsDem(60, 25, 80);
    std::vector<double> out;
    QString error;
    ASSERT_TRUE(TerrainCorrection(flat, std::span(stations).subspan(2, 1), sectors, out, &error))
        << error.toStdString();
    EXPECT_EQ(out[0], 0.0);
    sectors.hammerRadius = 500;
    EXPECT_FALSE(TerrainCorrection(flat, std::span(stations).subspan(2, 1), sectors, out));
}

TEST(PrismsTest, TerrainRefusesStationsOffTheDemAndBadGrids)
{
    DemGrid dem = PrismsDem(10, 10, 0);
    struct Case {
        double x, y;
        const char* name;
    };
    // The nodes run from 0 to 90, so −1 and 95 fall outside. NaN fails ordered comparisons, so a
    // test written as x < min or x > max would let it through.
    for (const Case c : {Case{-1, 5, "Station 2"}, Case{50, 95, "Station 2"}, Case{std::nan(""), 5, "Station 2"}}) {
        // A good first station makes the bad one number 2: messages count from 1.
        const std::vector<TerrainStation> stations = {{5, 5, 0}, {c.x, c.y, 0}};
        std::vector<double> out;
        QString error;
        EXPECT_FALSE(TerrainCorrection(dem, stations, {}, out, &error));
        EXPECT_TRUE(error.contains(c.name)) << error.toStdString();
        EXPECT_TRUE(error.contains("outside the DEM")) << error.toStdString();
        EXPECT_TRUE(out.empty());
    }
    // A station over a hole of the DEM without a typed elevation.
    dem.values[std::size_t(3 * 10 + 3)] = kNullValue;
    std::vector<double> out;
    QString error;
    // Node (3, 3) is at (30, 30), so (32, 32) has a missing node beside it and no height can be
    // read for the station.
    const std::vector<TerrainStation> hole = {{32, 32, kNullValue}};
    EXPECT_FALSE(TerrainCorrection(dem, hole, {}, out, &error));
    EXPECT_TRUE(error.contains("Station 1")) << error.toStdString();
    // Values that do not fill the grid.
    dem.values.resize(99);
    EXPECT_FALSE(TerrainCorrection(dem, {}, {}, out, &error));
    // 2^40 × 2^40 is 2^80, which overflows 64 bits, so a bare nx * ny cannot be compared with the
    // number of values.
    dem.nx = std::int64_t(1) << 40;
    dem.ny = std::int64_t(1) << 40;
    EXPECT_FALSE(TerrainCorrection(dem, {}, {}, out, &error));
}

TEST(PrismsTest, AVoxelModelWithOneAnomalousCellGivesThatPrismsResponse)
{
    VoxelModel model;
    model.xEdges = {0, 10, 25, 40};
    model.yEdges = {0, 20, 30};
    model.zEdges = {-100, -60, -20};
    const std::size_t cells = 3 * 2 * 2;
    // Null density and zero susceptibility both mean that a cell adds nothing.
    model.density.assign(cells, kNullValue);
    model.susceptibility.assign(cells, 0.0);
    // Cell (1, 1, 0): x 10–25, y 20–30, z −100 to −60.
    const std::size_t c = (0 * 2 + 1) * 3 + 1;
    // Cells are stored with x fastest, then y, then z, so (1, 1, 0) is index 4.
    model.density[c] = 0.4;
    model.susceptibility[c] = 0.02;
    const Prism prism{10, 25, 20, 30, -100, -60};
    MagneticField field;
    field.inclination = 55;
    field.declination = -8;
    std::vector<ObservationPoint> points;
    for (int i = 0; i < 7; ++i)
        points.push_back({-20.0 + 15 * i, 5.0 * i, 5});
    ForwardResult result;
    QString error;
    ASSERT_TRUE(VoxelForward(model, points, field, result, 0, &error)) << error.toStdString();
    ASSERT_EQ(result.gravity.size(), points.size());
    ASSERT_EQ(result.totalField.size(), points.size());
    for (std::size_t s = 0; s < points.size(); ++s) {
        EXPECT_NEAR(result.gravity[s], PrismGravity(prism, 0.4, points[s].x, points[s].y, points[s].z), 1e-12);
        EXPECT_NEAR(result.totalField[s], PrismTotalField(prism, 0.02, field, points[s].x, points[s].y, points[s].z),
                    1e-12);
    }
    // Thread counts agree bit for bit; densities alone give no total field.
    model.susceptibility.clear();
    model.density.assign(cells, 0.1);
    ForwardResult one, many;
    ASSERT_TRUE(VoxelForward(model, points, field, one, 1));
    ASSERT_TRUE(VoxelForward(model, points, field, many, 4));
    EXPECT_EQ(one.gravity, many.gravity);
    EXPECT_TRUE(one.totalField.empty());
}

TEST(PrismsTest, VoxelForwardRefusesTooManyPairsAndMalformedModelsBeforeRunning)
{
    VoxelModel model;
    // 101 edges bound 100 cells along an axis, which gives the 10⁶ cells.
    for (int i = 0; i <= 100; ++i) {
        model.xEdges.push_back(i);
        model.yEdges.push_back(i);
        model.zEdges.push_back(i - 200);
    }
    // 10⁶ cells × 1001 stations; the values need not even be there.
    const std::vector<ObservationPoint> points(1001);
    // Progress calls are counted to show that the refusal comes before any work is reported.
    int progressCalls = 0;
    ProcessingFeedback feedback;
    feedback.progress = [&](double) { ++progressCalls; };
    ForwardResult result;
    QString error;
    EXPECT_FALSE(VoxelForward(model, points, {}, result, 0, &error, feedback));
    EXPECT_TRUE(error.contains("1000000 cells")) << error.toStdString();
    EXPECT_EQ(progressCalls, 0);

    struct Case {
        std::vector<double> x;
        std::size_t values;
    };
    // In turn: a repeated edge gives a cell of no width, a single edge bounds no cell, NaN has no
    // place in an ordered list, and two cells come with three values.
    for (const Case& c : {Case{{0, 1, 1}, 2}, Case{{0}, 0}, Case{{0, std::nan("")}, 1}, Case{{0, 1, 2}, 3}}) {
        VoxelModel bad;
        bad.xEdges = c.x;
        bad.yEdges = {0, 1};
        bad.zEdges = {0, 1};
        bad.density.assign(c.values, 1.0);
        EXPECT_FALSE(VoxelForward(bad, std::vector<ObservationPoint>(2), {}, result, 0, &error)) << c.values;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PrismsTest, ACancelledRunStopsAndSaysSo)
{
    VoxelModel model;
    model.xEdges = {0, 1};
    model.yEdges = {0, 1};
    model.zEdges = {-1, 0};
    model.density = {1.0};
    std::atomic<bool> cancel{true};
    ProcessingFeedback feedback;
    feedback.cancel = &cancel;
    ForwardResult result;
    QString error;
    // The flag is set before the start, so the run ends without results. The model's single cell
    // is well formed, which rules out a bad model as the reason, and the message must name the
    // cancellation.
    EXPECT_FALSE(VoxelForward(model, std::vector<ObservationPoint>(50), {}, result, 2, &error, feedback));
    EXPECT_TRUE(error.contains("cancelled"));
    EXPECT_TRUE(result.gravity.empty());
    const DemGrid dem = PrismsDem(10, 10, 0);
    std::vector<double> out;
    EXPECT_FALSE(TerrainCorrection(dem, std::vector<TerrainStation>(5, TerrainStation{5, 5, 0}), {}, out, &error,
                                   feedback));
    EXPECT_TRUE(out.empty());
}

} // namespace
