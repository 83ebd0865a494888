/*
 * Compares computed grid derivatives with three kinds of reference: the dipole's analytic
 * derivatives, a plane whose slopes are known, and values written by gmt grdfft.
 * ComputeGridDerivatives fills dx, dy, dz and total in one call, and VerticalDerivative at order 1
 * must return the same numbers as dz. The RMS comparisons with the dipole leave out a margin,
 * because derivatives near the edges suffer from the grid's finite extent. Later tests fix the
 * contract for nulls, refused input, cancellation and thread counts.
 */
#include "libs/processing/grids/GridDerivatives.h"

#include "libs/processing/NullValue.h"
#include "tests/libs/processing/grids/GridTestDipole.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using namespace zr::proc;

// The grid gmt was given for the committed reference: 96 × 80 nodes 100 m
// apart, the dipole at (4730, 3870), 500 m deep.
RegularGrid GridDerivTestDipoleGrid(double background = 0)
{
    const gridtest::Dipole d;
    return gridtest::MakeGrid(96, 80, 100, [&](double x, double y) { return d.At(x, y).t + background; });
}

// RMS of (a − b) over the nodes at least `margin` from the edges, over the
// RMS of b there.
double GridDerivTestRelativeRms(const RegularGrid& a, const RegularGrid& b, std::int64_t margin)
{
    // Both sums run over the same nodes, so their count cancels and no division by it is needed.
    // The result is a fraction: 0.01 means one percent. Grid b must have a's shape, because a.nx
    // indexes both, and must not be zero at all the inner nodes, or ref is 0.
    double diff = 0, ref = 0;
    for (std::int64_t j = margin; j < a.ny - margin; ++j)
        for (std::int64_t i = margin; i < a.nx - margin; ++i) {
            const double u = a.values[std::size_t(j * a.nx + i)], v = b.values[std::size_t(j * a.nx + i)];
            diff += (u - v) * (u - v);
            ref += v * v;
        }
    return std::sqrt(diff / ref);
}

TEST(GridDerivatives, VerticalDerivativesOfADipoleEqualTheAnalyticOnes)
{
    const gridtest::Dipole d;
    const RegularGrid grid = GridDerivTestDipoleGrid(1200.0); // a background changes nothing
    // Order 1 is ∂/∂z towards the source; order 2 by a central difference of
    // the exact first derivative over depth.
    for (const double order : {1.0, 2.0}) {
        RegularGrid out;
        QString error;
        ASSERT_TRUE(VerticalDerivative(grid, order, out, {}, &error)) << error.toStdString();
        ASSERT_TRUE(out.SameGeometry(grid));
        const RegularGrid exact = gridtest::MakeGrid(96, 80, 100, [&](double x, double y) {
            if (order == 1)
                return d.At(x, y).tz;
            // At(x, y, -1) lies one metre nearer the source than the surface and At(x, y, 1) one
            // metre above it. Subtracting in this order over 2 m gives the slope for z positive
            // down, the sign the order 2 result must have.
            return (d.At(x, y, -1).tz - d.At(x, y, 1).tz) / 2;
        });
        EXPECT_LT(GridDerivTestRelativeRms(out, exact, 16), 0.01) << "order " << order;
        // Positive over the source, at the right peak value.
        const std::size_t peak = 39 * 96 + 47;
        // The RMS could hide a local misfit at the peak, so node (47, 39) at (4700, 3900), the one
        // nearest the dipole, is checked by itself.
        EXPECT_NEAR(out.values[peak], exact.values[peak], 0.01 * std::abs(exact.values[peak]));
        EXPECT_GT(out.values[peak], 0);
    }
}

TEST(GridDerivatives, VerticalDerivativeMatchesTheCommittedGmtGrdfftValues)
{
    // gmt grdfft -D multiplies by |k| in radians per metre, our sign and units.
    QFile file(qEnvironmentVariable("ZR_TEST_DATA", QStringLiteral("tests/data"))
               + QStringLiteral("/processing/grids/dipole_vertical_derivative_grdfft.txt"));
    // ZR_TEST_DATA names the data folder; without it the path is relative to the working
    // directory, and a run from elsewhere fails here instead of passing without reference values.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const RegularGrid grid = GridDerivTestDipoleGrid();
    RegularGrid out;
    ASSERT_TRUE(VerticalDerivative(grid, 1, out));
    double diff = 0, ref = 0;
    int count = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> f = line.simplified().split(' ');
        ASSERT_EQ(f.size(), 3) << line.toStdString();
        // The first two columns are positions in metres. Rounding after dividing by the 100 m
        // spacing gives the node index even if the text is slightly off: 4699.99 still gives 47,
        // where truncation would give 46.
        const auto i = std::int64_t(std::lround(f[0].toDouble() / 100)), j = std::int64_t(std::lround(f[1].toDouble() / 100));
        const double expected = f[2].toDouble();
        const double ours = out.values[std::size_t(j * grid.nx + i)];
        diff += (ours - expected) * (ours - expected);
        ref += expected * expected;
        ++count;
    }
    // A short or partly read file could still give a small misfit, so the number of compared nodes
    // is fixed, a tenth of the grid's 7680.
    EXPECT_EQ(count, 768);
    EXPECT_LT(std::sqrt(diff / ref), 0.01);
}

TEST(GridDerivatives, TheSetHoldsTheHorizontalDerivativesAndTheTotalGradient)
{
    const gridtest::Dipole d;
    // A regional plane on top: its slope belongs to dx and dy, not to dz.
    const double bx = 0.02, by = -0.015;
    const RegularGrid grid = gridtest::MakeGrid(96, 80, 100, [&](double x, double y) {
        return d.At(x, y).t + 300 + bx * x + by * y;
    });
    GridDerivativeSet set;
    QString error;
    ASSERT_TRUE(ComputeGridDerivatives(grid, set, {}, &error)) << error.toStdString();
    const RegularGrid ex = gridtest::MakeGrid(96, 80, 100, [&](double x, double y) { return d.At(x, y).tx + bx; });
    const RegularGrid ey = gridtest::MakeGrid(96, 80, 100, [&](double x, double y) { return d.At(x, y).ty + by; });
    const RegularGrid ez = gridtest::MakeGrid(96, 80, 100, [&](double x, double y) { return d.At(x, y).tz; });
    EXPECT_LT(GridDerivTestRelativeRms(set.dx, ex, 16), 0.01);
    EXPECT_LT(GridDerivTestRelativeRms(set.dy, ey, 16), 0.01);
    EXPECT_LT(GridDerivTestRelativeRms(set.dz, ez, 16), 0.01);
    RegularGrid vd;
    ASSERT_TRUE(VerticalDerivative(grid, 1, vd));
    // Exact equality: both entry points must give the same bits for order 1, so callers can use
    // either.
    EXPECT_EQ(vd.values, set.dz.values);
    for (std::size_t k = 0; k < grid.values.size(); ++k) {
        const double x = set.dx.values[k], y = set.dy.values[k], z = set.dz.values[k];
        ASSERT_DOUBLE_EQ(set.total.values[k], std::sqrt(x * x + y * y + z * z));
    }
}

TEST(GridDerivatives, APlaneHasItsSlopesAndNoVerticalDerivative)
{
    RegularGrid grid = gridtest::MakeGrid(40, 33, 25, [](double x, double y) { return 50000 + 0.3 * x - 0.7 * y; });
    // Moving the origin after the values are set shifts the coordinates only. The slopes must stay
    // 0.3 and −0.7 despite the large offsets, and the results must carry the new origin.
    grid.x0 = 512000;
    grid.y0 = 4200000;
    GridDerivativeSet set;
    ASSERT_TRUE(ComputeGridDerivatives(grid, set));
    for (std::size_t k = 0; k < grid.values.size(); ++k) {
        ASSERT_NEAR(set.dx.values[k], 0.3, 1e-9);
        ASSERT_NEAR(set.dy.values[k], -0.7, 1e-9);
        ASSERT_NEAR(set.dz.values[k], 0, 1e-9);
    }
    EXPECT_EQ(set.dx.x0, grid.x0);
    EXPECT_EQ(set.dx.y0, grid.y0);
}

TEST(GridDerivatives, HolesStayHolesAndDoNotDisturbTheRest)
{
    const RegularGrid full = GridDerivTestDipoleGrid();
    RegularGrid holed = full;
    // A block of nulls and a NaN, far from the source.
    for (std::int64_t j = 60; j < 66; ++j)
        for (std::int64_t i = 10; i < 18; ++i)
            holed.values[std::size_t(j * 96 + i)] = kNullValue;
    holed.values[5 * 96 + 80] = std::nan("");
    GridDerivativeSet a, b;
    ASSERT_TRUE(ComputeGridDerivatives(full, a));
    ASSERT_TRUE(ComputeGridDerivatives(holed, b));
    for (const auto& [got, whole] : {std::pair{&b.dx, &a.dx}, std::pair{&b.dy, &a.dy}, std::pair{&b.dz, &a.dz},
                                     std::pair{&b.total, &a.total}})
        for (std::size_t k = 0; k < holed.values.size(); ++k) {
            // NaN does not equal anything, itself included, so the first check passes only if a
            // hole comes out as kNullValue. The other branch catches holes that spread to their
            // neighbours.
            if (IsNullValue(holed.values[k]))
                ASSERT_EQ(got->values[k], kNullValue) << k;
            else
                ASSERT_FALSE(IsNullValue(got->values[k])) << k;
        }
    // Near the source the filled holes change next to nothing.
    const std::size_t peak = 39 * 96 + 47;
    EXPECT_NEAR(b.dz.values[peak], a.dz.values[peak], 1e-3 * std::abs(a.dz.values[peak]));
}

TEST(GridDerivatives, BadGridsAndOrdersAreRefusedAndLeaveTheOutputAlone)
{
    RegularGrid good = GridDerivTestDipoleGrid();
    RegularGrid wrongSize = good;
    wrongSize.values.pop_back();
    RegularGrid zeroSpacing = good;
    zeroSpacing.dy = 0;
    // A single row has no extent in y to differentiate along.
    RegularGrid oneRow = gridtest::MakeGrid(50, 1, 100, [](double x, double) { return x; });
    RegularGrid allNull = gridtest::MakeGrid(8, 8, 100, [](double, double) { return kNullValue; });
    struct Case {
        const RegularGrid* grid;
        double order;
    };
    for (const Case c : {Case{&wrongSize, 1}, Case{&zeroSpacing, 1}, Case{&oneRow, 1}, Case{&allNull, 1},
                         Case{&good, 0}, Case{&good, -1}, Case{&good, std::nan("")}, Case{&good, 11}}) {
        RegularGrid out;
        // The 7.0 stands for an earlier result: a refused call must not touch it, unlike
        // EulerDeconvolution, which clears its output.
        out.values = {7.0};
        QString error;
        EXPECT_FALSE(VerticalDerivative(*c.grid, c.order, out, {}, &error)) << c.order;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(out.values, std::vector<double>{7.0});
        // The remaining cases pair the good grid with a bad order. ComputeGridDerivatives takes no
        // order, so it would succeed on them.
        if (c.grid != &good) {
            GridDerivativeSet set;
            set.dx.values = {7.0};
            // Otherwise the message left by VerticalDerivative would satisfy the check below.
            error.clear();
            EXPECT_FALSE(ComputeGridDerivatives(*c.grid, set, {}, &error));
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(set.dx.values, std::vector<double>{7.0});
        }
    }
    // A cancelled run says so and leaves the output alone too.
    std::atomic<bool> cancel{true};
    ProcessingFeedback feedback;
    feedback.cancel = &cancel;
    RegularGrid out;
    QString error;
    EXPECT_FALSE(VerticalDerivative(good, 1, out, {}, &error, feedback));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(out.values.empty());
}

TEST(GridDerivatives, ResultsDoNotDependOnTheThreadCount)
{
    RegularGrid grid = gridtest::MakeGrid(123, 77, 50, [](double x, double y) {
        return std::sin(x / 700) * std::cos(y / 400) + 1e-4 * x * y / 1000;
    });
    grid.values[77 * 40 + 3] = kNullValue;
    GridDerivativeSet one, many;
    GridDerivativeOptions o1, o5;
    o1.threads = 1;
    o5.threads = 5;
    ASSERT_TRUE(ComputeGridDerivatives(grid, one, o1));
    ASSERT_TRUE(ComputeGridDerivatives(grid, many, o5));
    EXPECT_EQ(one.dx.values, many.dx.values);
    EXPECT_EQ(one.dy.values, many.dy.values);
    EXPECT_EQ(one.dz.values, many.dz.values);
    EXPECT_EQ(one.total.values, many.total.values);
    RegularGrid v1, v5;
    // Orders need not be whole: 1.5 is accepted, and the thread count must not alter its result
    // either.
    ASSERT_TRUE(VerticalDerivative(grid, 1.5, v1, o1));
    ASSERT_TRUE(VerticalDerivative(grid, 1.5, v5, o5));
    EXPECT_EQ(v1.values, v5.values);
}

} // namespace
