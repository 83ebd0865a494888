/*
 * Checks Euler deconvolution on a synthetic dipole whose position, depth and background are known.
 * EulerTestExact samples the field and its analytic derivatives, so a misfit there points at the
 * solver; another test takes the derivatives from ComputeGridDerivatives and allows for their
 * error. The remaining tests cover holes, thread counts, refused input, cancellation and the
 * filter applied to finished solutions. EulerTestOptions is the common starting point, and tests
 * change fields on a copy of it.
 */
#include "libs/processing/grids/Euler.h"

#include "libs/processing/NullValue.h"
#include "libs/processing/grids/GridDerivatives.h"
#include "tests/libs/processing/grids/GridTestDipole.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace zr::proc;

// The dipole's field (plus a background) and its exact derivatives on a
// 100 m grid of 96 × 80 nodes.
struct EulerTestGrids {
    RegularGrid t, tx, ty, tz;
};

EulerTestGrids EulerTestExact(const gridtest::Dipole& d, double background)
{
    // The initialisers must follow the member order t, tx, ty, tz. Only t carries the background,
    // since a constant has zero derivative.
    return {gridtest::MakeGrid(96, 80, 100, [&](double x, double y) { return d.At(x, y).t + background; }),
            gridtest::MakeGrid(96, 80, 100, [&](double x, double y) { return d.At(x, y).tx; }),
            gridtest::MakeGrid(96, 80, 100, [&](double x, double y) { return d.At(x, y).ty; }),
            gridtest::MakeGrid(96, 80, 100, [&](double x, double y) { return d.At(x, y).tz; })};
}

EulerOptions EulerTestOptions()
{
    // Index 3 is the one that fits a dipole; another would bias the depth. The window counts
    // nodes, so 10 of them span 900 m.
    EulerOptions o;
    o.structuralIndex = 3;
    o.window = 10;
    return o;
}

TEST(Euler, ExactDerivativesOfADipoleGiveItsPositionDepthAndBackground)
{
    const gridtest::Dipole d;
    // A survey's total field as background must not cost precision.
    for (const double background : {250.0, 50000.0}) {
        const EulerTestGrids g = EulerTestExact(d, background);
        std::vector<EulerSolution> found;
        QString error;
        ASSERT_TRUE(EulerDeconvolution(g.t, g.tx, g.ty, g.tz, EulerTestOptions(), found, &error))
            << error.toStdString();
        // Without a minimum count an empty result would pass the loop below unchecked.
        ASSERT_GE(found.size(), 50u);
        for (const EulerSolution& s : found) {
            EXPECT_NEAR(s.x, d.xs, 0.5);
            EXPECT_NEAR(s.y, d.ys, 0.5);
            EXPECT_NEAR(s.depth, d.depth, 0.5);
            EXPECT_NEAR(s.background, background, 0.25);
            EXPECT_EQ(s.index, 3.0);
            EXPECT_LE(s.uncertainty, 0.1);
        }
    }
}

TEST(Euler, FftDerivativesOfADipoleGiveItWithinFivePercent)
{
    const gridtest::Dipole d;
    const RegularGrid field = gridtest::MakeGrid(96, 80, 100, [&](double x, double y) { return d.At(x, y).t + 48000; });
    GridDerivativeSet set;
    ASSERT_TRUE(ComputeGridDerivatives(field, set));
    std::vector<EulerSolution> found;
    ASSERT_TRUE(EulerDeconvolution(field, set.dx, set.dy, set.dz, EulerTestOptions(), found));
    ASSERT_GE(found.size(), 20u);
    for (const EulerSolution& s : found) {
        EXPECT_NEAR(s.x, d.xs, 0.05 * d.depth);
        EXPECT_NEAR(s.y, d.ys, 0.05 * d.depth);
        EXPECT_NEAR(s.depth, d.depth, 0.05 * d.depth);
        EXPECT_LE(s.uncertainty, 15);
    }
}

TEST(Euler, WindowsWithHolesAreSkippedAndTheOrderIsByWindow)
{
    const gridtest::Dipole d;
    EulerTestGrids g = EulerTestExact(d, 0);
    EulerOptions o = EulerTestOptions();
    o.step = 10; // windows side by side: 9 × 8 of them
    // With both limits lifted, the count is the number of complete windows: 96 / 10 gives 9 across
    // and 80 / 10 gives 8 along y, 72 in all. The 6 leftover columns start no window.
    o.maxDistance = 1e9;
    o.maxUncertainty = std::numeric_limits<double>::infinity();
    std::vector<EulerSolution> all;
    ASSERT_TRUE(EulerDeconvolution(g.t, g.tx, g.ty, g.tz, o, all));
    ASSERT_EQ(all.size(), 72u);
    // A hole in dy at node (45, 38) takes out the window from (40, 30) only.
    g.ty.values[38 * 96 + 45] = kNullValue;
    std::vector<EulerSolution> holed;
    ASSERT_TRUE(EulerDeconvolution(g.t, g.tx, g.ty, g.tz, o, holed));
    ASSERT_EQ(holed.size(), 71u);
    // Windows are counted along x first, so the one from node (40, 30) is row 3, column 4: 3 * 9 +
    // 4 = 31. From there on the holed list runs one behind, and holed[31] is compared with
    // all[32].
    const std::size_t skipped = 3 * 9 + 4;
    for (std::size_t k = 0; k < holed.size(); ++k) {
        const EulerSolution& want = all[k < skipped ? k : k + 1];
        EXPECT_EQ(holed[k].x, want.x);
        EXPECT_EQ(holed[k].depth, want.depth);
    }
}

TEST(Euler, SolutionsDoNotDependOnTheThreadCount)
{
    const gridtest::Dipole d;
    // The ripple added to the dipole is not a field of index 3, so the windows give imperfect fits
    // and scattered solutions instead of near copies of one answer.
    const RegularGrid field = gridtest::MakeGrid(96, 80, 100, [&](double x, double y) {
        return d.At(x, y).t + 3 * std::sin(x / 900) * std::cos(y / 1300);
    });
    GridDerivativeSet set;
    ASSERT_TRUE(ComputeGridDerivatives(field, set));
    EulerOptions o = EulerTestOptions();
    o.maxUncertainty = 50;
    std::vector<EulerSolution> one, many;
    o.threads = 1;
    ASSERT_TRUE(EulerDeconvolution(field, set.dx, set.dy, set.dz, o, one));
    o.threads = 6;
    ASSERT_TRUE(EulerDeconvolution(field, set.dx, set.dy, set.dz, o, many));
    ASSERT_EQ(one.size(), many.size());
    ASSERT_FALSE(one.empty());
    // Exact comparison at the same k checks the order as well as the values: threads may finish in
    // any turn, but the list must not show it.
    for (std::size_t k = 0; k < one.size(); ++k) {
        EXPECT_EQ(one[k].x, many[k].x);
        EXPECT_EQ(one[k].y, many[k].y);
        EXPECT_EQ(one[k].depth, many[k].depth);
        EXPECT_EQ(one[k].background, many[k].background);
        EXPECT_EQ(one[k].uncertainty, many[k].uncertainty);
    }
}

TEST(Euler, BadGridsAndOptionsAreRefusedWithAnEmptyResult)
{
    const gridtest::Dipole d;
    const EulerTestGrids g = EulerTestExact(d, 0);
    RegularGrid shifted = g.ty;
    // Half a cell off: size and spacing still match, so only a check of the origin can refuse it.
    shifted.x0 += 50;
    RegularGrid malformed = g.tz;
    malformed.values.resize(10);
    RegularGrid small = gridtest::MakeGrid(8, 80, 100, [](double, double) { return 1.0; });
    struct Case {
        const char* what;
        const RegularGrid* ty;
        const RegularGrid* tz;
        EulerOptions options;
    };
    // Changes one field on otherwise valid options, so a refusal can only come from that field.
    const auto with = [](auto change) {
        EulerOptions o = EulerTestOptions();
        change(o);
        return o;
    };
    const Case cases[] = {
        {"shifted dy", &shifted, &g.tz, EulerTestOptions()},
        {"malformed dz", &g.ty, &malformed, EulerTestOptions()},
        {"index -1", &g.ty, &g.tz, with([](EulerOptions& o) { o.structuralIndex = -1; })},
        {"index NaN", &g.ty, &g.tz, with([](EulerOptions& o) { o.structuralIndex = std::nan(""); })},
        {"window 2", &g.ty, &g.tz, with([](EulerOptions& o) { o.window = 2; })},
        {"window 101", &g.ty, &g.tz, with([](EulerOptions& o) { o.window = 101; })},
        {"window over the grid", &g.ty, &g.tz, with([](EulerOptions& o) { o.window = 81; })},
        {"step 0", &g.ty, &g.tz, with([](EulerOptions& o) { o.step = 0; })},
        {"distance 0", &g.ty, &g.tz, with([](EulerOptions& o) { o.maxDistance = 0; })},
        {"uncertainty -1", &g.ty, &g.tz, with([](EulerOptions& o) { o.maxUncertainty = -1; })},
    };
    for (const Case& c : cases) {
        // Three stale solutions go in, so an empty result shows that a refusal clears the output.
        std::vector<EulerSolution> out(3);
        QString error;
        EXPECT_FALSE(EulerDeconvolution(g.t, g.tx, *c.ty, *c.tz, c.options, out, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    // A field grid narrower than the window.
    std::vector<EulerSolution> out(3);
    EXPECT_FALSE(EulerDeconvolution(small, small, small, small, EulerTestOptions(), out));
    EXPECT_TRUE(out.empty());
    // Cancelled.
    std::atomic<bool> cancel{true};
    ProcessingFeedback feedback;
    feedback.cancel = &cancel;
    QString error;
    // The grids and options are valid and the flag is set before the call, so only cancellation
    // explains the failure.
    EXPECT_FALSE(EulerDeconvolution(g.t, g.tx, g.ty, g.tz, EulerTestOptions(), out, &error, feedback));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(Euler, TheResultFilterKeepsOrderAndDropsByUncertaintyAndDepth)
{
    std::vector<EulerSolution> s(5);
    const double depths[] = {100, 400, 800, 300, 1200};
    const double uncertainties[] = {2, 20, 5, 15, 1};
    for (int k = 0; k < 5; ++k) {
        // x holds the original position in the list, so the kept x values show both which
        // solutions survive and their order.
        s[std::size_t(k)].x = k;
        s[std::size_t(k)].depth = depths[k];
        s[std::size_t(k)].uncertainty = uncertainties[k];
    }
    struct Case {
        EulerFilter filter;
        std::vector<double> keptX;
    };
    // A filter lists maximum uncertainty, minimum depth and maximum depth, where a maximum depth
    // of 0 means no limit. Limits are inclusive: {15, 0, 0} keeps number 3 with uncertainty 15,
    // and {100, 300, 0} keeps its depth of 300. In {15, 200, 1000} number 0 is too shallow, 1 too
    // uncertain and 4 too deep.
    for (const Case& c : {Case{{15, 0, 0}, {0, 2, 3, 4}}, Case{{10, 0, 0}, {0, 2, 4}}, Case{{100, 300, 0}, {1, 2, 3, 4}},
                          Case{{100, 0, 800}, {0, 1, 2, 3}}, Case{{15, 200, 1000}, {2, 3}}}) {
        std::vector<double> kept;
        for (const EulerSolution& k : FilterEulerSolutions(s, c.filter))
            kept.push_back(k.x);
        EXPECT_EQ(kept, c.keptX) << c.filter.maxUncertainty << " " << c.filter.minDepth << " " << c.filter.maxDepth;
    }
}

} // namespace
