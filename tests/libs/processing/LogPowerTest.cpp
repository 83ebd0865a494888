#include "libs/processing/NullValue.h"
#include "libs/processing/filters/LogPower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

using namespace zr::proc;

// The field of a horizontal line source at depth z below the profile,
// strength s, crossing the profile at x0.
double PwsLineSource(double x, double x0, double z, double s)
{
    return s * z / ((x - x0) * (x - x0) + z * z);
}

struct PwsProfile {
    std::vector<double> distance, values;
};

PwsProfile PwsSources(std::size_t n, double spacing, double z1, double s1, double z2 = 0, double s2 = 0)
{
    PwsProfile p;
    const double mid = 0.5 * spacing * double(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = spacing * double(i);
        p.distance.push_back(x);
        double v = PwsLineSource(x, mid, z1, s1);
        if (z2 > 0)
            v += PwsLineSource(x, mid, z2, s2);
        p.values.push_back(v);
    }
    return p;
}

TEST(PowerSpectrum, SegmentOfALineSourceGivesItsDepth)
{
    // Depths from shallow to deep against the spacing, and a coarse spacing.
    struct Case {
        double depth, spacing;
        std::size_t samples;
    };
    for (const Case c : {Case{50, 10, 4000}, Case{100, 10, 4000}, Case{200, 10, 4000}, Case{400, 50, 2000}}) {
        const PwsProfile p = PwsSources(c.samples, c.spacing, c.depth, 1000);
        PowerSpectrumAccumulator acc;
        ASSERT_TRUE(acc.AddLine(p.distance, p.values));
        EXPECT_EQ(acc.Runs(), 1);
        const auto spectrum = acc.Spectrum();
        // ln P falls by 0.6 to 6 over the segment: well above the taper's
        // leakage and clear of the lowest wavenumbers the trend removal bends.
        const SpectrumSegment s = FitSpectrumSegment(spectrum, 0.3 / c.depth, 3.0 / c.depth);
        ASSERT_TRUE(s.valid) << c.depth;
        EXPECT_GT(s.points, 10) << c.depth;
        EXPECT_NEAR(s.depth, c.depth, 0.05 * c.depth) << c.depth;
    }
}

TEST(PowerSpectrum, RunsOfSeveralLinesAverageIntoTheSameBins)
{
    // Two lines, the second broken by a null gap into two runs, each holding
    // a source at the same depth: three runs, one depth.
    const double depth = 80;
    PwsProfile a = PwsSources(3000, 10, depth, 500);
    PwsProfile b = PwsSources(3000, 10, depth, 800);
    const PwsProfile half = PwsSources(1400, 10, depth, 300);
    for (std::size_t i = 0; i < 1400; ++i)
        b.values[i] = half.values[i], b.values[1600 + i] = half.values[i];
    for (std::size_t i = 1400; i < 1600; ++i)
        b.values[i] = kNullValue;
    PowerSpectrumAccumulator acc;
    ASSERT_TRUE(acc.AddLine(a.distance, a.values));
    const double width = acc.BinWidth();
    EXPECT_NEAR(width, SpectrumBinWidth(10, 3000), 1e-15);
    ASSERT_TRUE(acc.AddLine(b.distance, b.values));
    EXPECT_EQ(acc.Runs(), 3);
    EXPECT_EQ(acc.BinWidth(), width);
    const auto spectrum = acc.Spectrum();
    const SpectrumSegment s = FitSpectrumSegment(spectrum, 0.3 / depth, 3.0 / depth);
    ASSERT_TRUE(s.valid);
    EXPECT_NEAR(s.depth, depth, 0.05 * depth);
    // Wavenumbers increase, each bin's mean inside its bin.
    for (std::size_t i = 1; i < spectrum.size(); ++i)
        EXPECT_GT(spectrum[i].k, spectrum[i - 1].k);
}

TEST(PowerSpectrum, SegmentFitAndItsRefusals)
{
    std::vector<PowerSpectrumAccumulator::Point> points;
    for (int i = 1; i <= 50; ++i)
        points.push_back({0.001 * i, 3.0 - 2 * 120.0 * 0.001 * i});
    const SpectrumSegment s = FitSpectrumSegment(points, 0.005, 0.02);
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.points, 16);
    EXPECT_NEAR(s.slope, -240.0, 1e-9);
    EXPECT_NEAR(s.intercept, 3.0, 1e-9);
    EXPECT_NEAR(s.depth, 120.0, 1e-9);
    // One point, or none, fits no line.
    EXPECT_FALSE(FitSpectrumSegment(points, 0.0101, 0.0109).valid);
    EXPECT_FALSE(FitSpectrumSegment(points, 0.5, 0.9).valid);
    // Lines that cannot be read add nothing.
    PowerSpectrumAccumulator acc;
    const std::vector<double> distance{0, 10, 5, 15}, values{1, 2, 3, 4};
    EXPECT_FALSE(acc.AddLine(distance, values));
    EXPECT_FALSE(acc.AddLine(std::vector<double>{0, 1}, values));
    EXPECT_EQ(acc.Runs(), 0);
    EXPECT_TRUE(acc.Spectrum().empty());
}

TEST(MatchedFilter, ModelNeedsTheDeepSegmentDeeper)
{
    SpectrumSegment deep, shallow;
    deep.valid = shallow.valid = true;
    deep.depth = 500, shallow.depth = 50;
    MatchedFilterModel m;
    EXPECT_TRUE(MakeMatchedFilterModel(deep, shallow, m));
    EXPECT_FALSE(MakeMatchedFilterModel(shallow, deep, m));
    shallow.depth = -5;
    EXPECT_FALSE(MakeMatchedFilterModel(deep, shallow, m));
    shallow.depth = 50;
    shallow.valid = false;
    EXPECT_FALSE(MakeMatchedFilterModel(deep, shallow, m));
    // The response: 1 at k = 0, one half where the two amplitudes meet,
    // finite and falling for any k.
    MatchedFilterModel model{500, 2 * std::log(1.0), 50, 2 * std::log(0.1)};
    EXPECT_EQ(MatchedDeepResponse(model, 0), 1.0);
    const double cross = std::log(10.0) / 450.0;
    EXPECT_NEAR(MatchedDeepResponse(model, cross), 0.5, 1e-12);
    EXPECT_GT(MatchedDeepResponse(model, 1e-6), 0.9);
    EXPECT_GE(MatchedDeepResponse(model, 1e6), 0.0);
    EXPECT_LT(MatchedDeepResponse(model, 0.1), 1e-15);
}

struct PwsMatchedCase {
    double deepDepth, deepStrength, shallowDepth, shallowStrength;
};

// Regional and residual against the two sources' own fields, over the
// middle of the line, relative to each field's peak.
void PwsExpectSeparated(const PwsProfile& p, const PwsMatchedCase& c, const MatchedFilterModel& model, double tolerance)
{
    const std::size_t n = p.values.size();
    std::vector<double> regional(n), residual(n);
    ASSERT_TRUE(MatchedFilter(p.distance, p.values, model, {}, regional, residual));
    const double mid = 0.5 * (p.distance.front() + p.distance.back());
    const double deepPeak = c.deepStrength / c.deepDepth;
    const double shallowPeak = c.shallowStrength / c.shallowDepth;
    double worstDeep = 0, worstShallow = 0;
    for (std::size_t i = n / 4; i < 3 * n / 4; ++i) {
        const double deep = PwsLineSource(p.distance[i], mid, c.deepDepth, c.deepStrength);
        const double shallow = PwsLineSource(p.distance[i], mid, c.shallowDepth, c.shallowStrength);
        worstDeep = std::max(worstDeep, std::abs(regional[i] - deep) / deepPeak);
        worstShallow = std::max(worstShallow, std::abs(residual[i] - shallow) / shallowPeak);
        EXPECT_NEAR(regional[i] + residual[i], p.values[i], 1e-12);
    }
    EXPECT_LT(worstDeep, tolerance);
    EXPECT_LT(worstShallow, tolerance);
}

TEST(MatchedFilter, SeparatesTwoLineSourcesWithTheExactModel)
{
    const PwsMatchedCase c{600, 1200, 40, 60};
    const PwsProfile p = PwsSources(4000, 20, c.deepDepth, c.deepStrength, c.shallowDepth, c.shallowStrength);
    // Power A = strength² up to a common factor that cancels in the filter.
    const MatchedFilterModel exact{c.deepDepth, 2 * std::log(c.deepStrength), c.shallowDepth,
                                   2 * std::log(c.shallowStrength)};
    PwsExpectSeparated(p, c, exact, 0.005);
}

TEST(MatchedFilter, SeparatesTwoLineSourcesFromTheirSpectrumSegments)
{
    // The shallow source's peak is 3/8 of the deep one's: its amplitude
    // still adds 10 % to the deep segment's, which the segment's depth
    // carries as a bias of a few per cent.
    const PwsMatchedCase c{600, 1200, 40, 30};
    const PwsProfile p = PwsSources(4000, 20, c.deepDepth, c.deepStrength, c.shallowDepth, c.shallowStrength);
    PowerSpectrumAccumulator acc;
    ASSERT_TRUE(acc.AddLine(p.distance, p.values));
    const auto spectrum = acc.Spectrum();
    const SpectrumSegment deep = FitSpectrumSegment(spectrum, 0.0005, 0.003);
    const SpectrumSegment shallow = FitSpectrumSegment(spectrum, 0.02, 0.08);
    EXPECT_NEAR(deep.depth, c.deepDepth, 0.1 * c.deepDepth);
    EXPECT_NEAR(shallow.depth, c.shallowDepth, 0.05 * c.shallowDepth);
    MatchedFilterModel model;
    ASSERT_TRUE(MakeMatchedFilterModel(deep, shallow, model));
    PwsExpectSeparated(p, c, model, 0.04);
}

} // namespace
