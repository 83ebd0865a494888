#include "libs/processing/filters/ProfileFilters.h"
#include "libs/processing/qc/QcStatistics.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <span>
#include <vector>

namespace {

using zr::proc::kNullValue;
using QcColumn = std::vector<double>;
constexpr double QN = kNullValue;

std::size_t QcCountNull(const QcColumn& v)
{
    std::size_t n = 0;
    for (const double x : v)
        n += x == QN ? 1 : 0;
    return n;
}

// A cubic in the sample index, as a noiseless profile over a smooth anomaly.
QcColumn QcCubic(std::size_t n, double a, double b, double c, double d)
{
    QcColumn v(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i);
        v[i] = a + x * (b + x * (c + x * d));
    }
    return v;
}

struct QcCubicCase {
    double a, b, c, d;
};

TEST(QcFourthDifference, CubicsGiveZeroAndEndsAreNull)
{
    const QcCubicCase cases[] = {{50000.0, 0.0, 0.0, 0.0},
                                 {48000.0, 1.5, 0.0, 0.0},
                                 {-20.0, 0.3, -0.02, 0.0},
                                 {35000.0, -2.0, 0.01, -1e-4}};
    for (const QcCubicCase& c : cases) {
        QcColumn in = QcCubic(400, c.a, c.b, c.c, c.d);
        in[100] = QN; // splits the line into runs of 100 and 299 samples
        QcColumn out(in.size(), 7.0);
        zr::proc::ColumnStatistics stats;
        ASSERT_TRUE(zr::proc::FourthDifferenceNoise(in, out, &stats));
        EXPECT_EQ(stats.count, 400u - 1 - 2 * 4);
        EXPECT_NEAR(stats.rms, 0.0, 1e-9 * std::fabs(c.a));
        for (const std::size_t i : {0u, 1u, 98u, 99u, 100u, 101u, 102u, 398u, 399u})
            EXPECT_EQ(out[i], QN) << i;
        EXPECT_NEAR(out[2], 0.0, 1e-9 * std::fabs(c.a));
        EXPECT_NEAR(out[103], 0.0, 1e-9 * std::fabs(c.a));
    }
}

TEST(QcFourthDifference, WhiteNoiseGivesPointFiveTwoThreeSigma)
{
    std::mt19937_64 rng(58);
    const double sigma = 0.8;
    std::normal_distribution<double> noise(0.0, sigma);
    QcColumn in(1000000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = 52000.0 + 0.01 * static_cast<double>(i) + noise(rng);
    QcColumn out(in.size());
    zr::proc::ColumnStatistics stats;
    ASSERT_TRUE(zr::proc::FourthDifferenceNoise(in, out, &stats));
    EXPECT_EQ(stats.count, in.size() - 4);
    const double expected = std::sqrt(70.0) / 16.0 * sigma; // 0.523 sigma
    EXPECT_NEAR(stats.stdDev, expected, 0.02 * expected);
    EXPECT_NEAR(stats.rms, expected, 0.02 * expected);
    EXPECT_NEAR(stats.mean, 0.0, 0.01 * expected);
}

TEST(QcFourthDifference, ShortRunsNullsInPlaceAndBadSizes)
{
    // Runs of 4 samples or fewer have no fourth difference.
    QcColumn in = {1, 2, 3, 4, QN, 5, 6, QN, 1, 2, 4, 8, 16, 32};
    QcColumn out(in.size());
    zr::proc::ColumnStatistics stats;
    ASSERT_TRUE(zr::proc::FourthDifferenceNoise(in, out, &stats));
    EXPECT_EQ(stats.count, 2u);
    EXPECT_EQ(QcCountNull(out), in.size() - 2);
    EXPECT_DOUBLE_EQ(out[10], (1 - 8 + 24 - 32 + 16) / 16.0);
    EXPECT_DOUBLE_EQ(out[11], (2 - 16 + 48 - 64 + 32) / 16.0);

    // In place gives the same column.
    QcColumn inPlace = in;
    ASSERT_TRUE(zr::proc::FourthDifferenceNoise(inPlace, inPlace));
    EXPECT_EQ(inPlace, out);

    // All nulls and an empty column: no statistics, no crash.
    QcColumn nulls(10, QN), nullOut(10, 1.0);
    ASSERT_TRUE(zr::proc::FourthDifferenceNoise(nulls, nullOut, &stats));
    EXPECT_EQ(stats.count, 0u);
    EXPECT_EQ(stats.stdDev, QN);
    EXPECT_EQ(QcCountNull(nullOut), 10u);
    ASSERT_TRUE(zr::proc::FourthDifferenceNoise({}, {}, &stats));

    // Values near the largest double: a difference that overflows is null.
    const double big = 1e308;
    QcColumn huge = {big, -big, big, -big, big, 1, 2, 3, 4, 5};
    QcColumn hugeOut(huge.size());
    ASSERT_TRUE(zr::proc::FourthDifferenceNoise(huge, hugeOut, &stats));
    EXPECT_EQ(hugeOut[2], QN);
    for (const double v : hugeOut)
        EXPECT_TRUE(v == QN || std::isfinite(v));
    zr::proc::ConsistencyStatistics hugeConsistency;
    QcColumn hugeDiff(2);
    ASSERT_TRUE(zr::proc::Consistency(QcColumn{big, 1}, QcColumn{-big, 0}, hugeDiff, hugeConsistency));
    EXPECT_EQ(hugeDiff[0], QN);
    EXPECT_EQ(hugeConsistency.differences.count, 1u);
    EXPECT_EQ(hugeConsistency.differences.mean, 1.0);

    QcColumn shortOut(3, 9.0);
    QString error;
    EXPECT_FALSE(zr::proc::FourthDifferenceNoise(in, shortOut, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(shortOut, QcColumn(3, 9.0));
}

// The residual of a least-squares line through the window, fitted the
// plain way with centred sums, for comparison. Times and values are taken
// about the sample's own (differences of close doubles are exact), so the
// reference does not lose digits to seconds since 1970.
double QcBruteResidual(const QcColumn& t, const QcColumn& y, std::size_t k, std::size_t h)
{
    double mt = 0, my = 0;
    for (std::size_t j = k - h; j <= k + h; ++j) {
        mt += t[j] - t[k];
        my += y[j] - y[k];
    }
    const double m = static_cast<double>(2 * h + 1);
    mt /= m;
    my /= m;
    double stt = 0, sty = 0;
    for (std::size_t j = k - h; j <= k + h; ++j) {
        const double dt = t[j] - t[k] - mt;
        stt += dt * dt;
        sty += dt * (y[j] - y[k] - my);
    }
    return -(my - sty / stt * mt);
}

TEST(QcLinearFitNoise, StraightLinesGiveZeroAndResidualsMatchADirectFit)
{
    // Times in seconds since 1970, unevenly spaced, and a field of 50,000 nT:
    // the running sums must not lose the residuals to the offsets.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> step(0.05, 0.15);
    std::normal_distribution<double> noise(0.0, 0.05);
    const std::size_t n = 20000;
    QcColumn t(n), line(n), noisy(n);
    t[0] = 1.7e9;
    for (std::size_t i = 1; i < n; ++i)
        t[i] = t[i - 1] + step(rng);
    for (std::size_t i = 0; i < n; ++i) {
        line[i] = 50000.0 + 0.2 * (t[i] - t[0]);
        noisy[i] = line[i] + noise(rng);
    }
    const int window = 11;
    const std::size_t h = 5;
    QcColumn out(n);
    zr::proc::ColumnStatistics stats;
    ASSERT_TRUE(zr::proc::LinearFitNoise(line, t, window, out, &stats));
    EXPECT_EQ(stats.count, n - 2 * h);
    EXPECT_LT(stats.rms, 1e-6);
    EXPECT_EQ(out[h - 1], QN);
    EXPECT_EQ(out[n - h], QN);

    ASSERT_TRUE(zr::proc::LinearFitNoise(noisy, t, window, out, &stats));
    double worst = 0;
    for (std::size_t k = h; k + h < n; ++k)
        worst = std::fmax(worst, std::fabs(out[k] - QcBruteResidual(t, noisy, k, h)));
    EXPECT_LT(worst, 1e-9);

    // By sample index: the same on evenly spaced samples.
    QcColumn index(n), byIndex(n);
    for (std::size_t i = 0; i < n; ++i)
        index[i] = static_cast<double>(i);
    ASSERT_TRUE(zr::proc::LinearFitNoise(noisy, {}, window, byIndex));
    ASSERT_TRUE(zr::proc::LinearFitNoise(noisy, index, window, out));
    for (std::size_t k = h; k + h < n; k += 997)
        EXPECT_NEAR(byIndex[k], out[k], 1e-9) << k;
}

TEST(QcLinearFitNoise, NullsSplitRunsAndShortRunsAreNull)
{
    QcColumn in(30, 0.0);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = (i % 2) ? 1.0 : -1.0; // alternating: the worst noise a line can leave
    in[10] = QN;
    QcColumn t(30);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<double>(i);
    t[20] = QN; // a null time nulls its sample too
    QcColumn out(30);
    zr::proc::ColumnStatistics stats;
    ASSERT_TRUE(zr::proc::LinearFitNoise(in, t, 5, out, &stats));
    // Runs [0,10), [11,20), [21,30): 10, 9 and 9 samples, each loses 2 at each end.
    EXPECT_EQ(stats.count, 6u + 5u + 5u);
    for (const std::size_t i : {0u, 1u, 8u, 9u, 10u, 11u, 12u, 18u, 19u, 20u, 21u, 22u, 28u, 29u})
        EXPECT_EQ(out[i], QN) << i;
    EXPECT_NE(out[2], QN);

    // A window longer than every run: all null, no statistics.
    ASSERT_TRUE(zr::proc::LinearFitNoise(in, t, 11, out, &stats));
    EXPECT_EQ(stats.count, 0u);
    EXPECT_EQ(stats.mean, QN);
    EXPECT_EQ(QcCountNull(out), out.size());
}

TEST(QcLinearFitNoise, BadWindowsAndSizesAreRefused)
{
    const QcColumn in(50, 1.0);
    for (const int window : {-3, 0, 1, 2, 4, 10}) {
        QcColumn out(50, 5.0);
        QString error;
        EXPECT_FALSE(zr::proc::LinearFitNoise(in, {}, window, out, nullptr, &error)) << window;
        EXPECT_FALSE(error.isEmpty()) << window;
        EXPECT_EQ(out, QcColumn(50, 5.0)) << window;
    }
    QcColumn out(50);
    EXPECT_FALSE(zr::proc::LinearFitNoise(in, QcColumn(49, 0.0), 5, out));
    QcColumn shortOut(49);
    EXPECT_FALSE(zr::proc::LinearFitNoise(in, {}, 5, shortOut));
}

TEST(QcConsistency, SelfOffsetNullsAndSizes)
{
    std::mt19937_64 rng(3);
    std::normal_distribution<double> field(50000.0, 100.0);
    QcColumn a(1000);
    for (double& v : a)
        v = field(rng);
    a[17] = QN;

    // A column against itself: every measure is 0.
    zr::proc::ConsistencyStatistics self;
    QcColumn diff(a.size());
    ASSERT_TRUE(zr::proc::Consistency(a, a, diff, self));
    EXPECT_EQ(self.differences.count, 999u);
    EXPECT_EQ(self.differences.mean, 0.0);
    EXPECT_EQ(self.differences.stdDev, 0.0);
    EXPECT_EQ(self.differences.rms, 0.0);
    EXPECT_EQ(self.meanRelativeError, 0.0);
    EXPECT_EQ(diff[17], QN);
    EXPECT_EQ(diff[18], 0.0);

    // A second sensor reading 2 nT high with a null of its own.
    QcColumn b = a;
    for (double& v : b)
        if (v != QN)
            v -= 2.0;
    b[40] = QN;
    zr::proc::ConsistencyStatistics offset;
    ASSERT_TRUE(zr::proc::Consistency(a, b, {}, offset));
    EXPECT_EQ(offset.differences.count, 998u);
    EXPECT_NEAR(offset.differences.mean, 2.0, 1e-9);
    EXPECT_NEAR(offset.differences.stdDev, 0.0, 1e-9);
    EXPECT_NEAR(offset.differences.rms, 2.0, 1e-9);
    EXPECT_NEAR(offset.meanRelativeError, 2.0 / 50000.0, 1e-6);

    // Alternating +1/-1 differences: mean 0, deviation and RMS 1.
    const QcColumn c = {10, 10, 10, 10}, d = {9, 11, 9, 11};
    ASSERT_TRUE(zr::proc::Consistency(c, d, {}, offset));
    EXPECT_DOUBLE_EQ(offset.differences.mean, 0.0);
    EXPECT_DOUBLE_EQ(offset.differences.stdDev, 1.0);
    EXPECT_DOUBLE_EQ(offset.differences.rms, 1.0);

    // No common sample: null measures.
    ASSERT_TRUE(zr::proc::Consistency(QcColumn{QN, 1}, QcColumn{1, QN}, {}, offset));
    EXPECT_EQ(offset.differences.count, 0u);
    EXPECT_EQ(offset.meanRelativeError, QN);

    QString error;
    EXPECT_FALSE(zr::proc::Consistency(a, QcColumn(3, 0.0), {}, offset, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(QcDrift, RateFromRepeatedBaseReadings)
{
    // Five occupations over a day, times since 1970, 0.05 mGal per hour.
    const double t0 = 1.7e9;
    QcColumn t, g;
    for (const double hours : {0.0, 2.5, 5.0, 7.0, 9.5}) {
        t.push_back(t0 + hours * 3600.0);
        g.push_back(978123.4 + 0.05 * hours);
    }
    t.push_back(QN);
    g.push_back(1.0);
    zr::proc::DriftFit fit;
    ASSERT_TRUE(zr::proc::DriftRate(t, g, fit));
    EXPECT_EQ(fit.count, 5u);
    EXPECT_NEAR(fit.RatePerHour(), 0.05, 1e-9);
    EXPECT_NEAR(fit.atFirstTime, 978123.4, 1e-7);
    EXPECT_NEAR(fit.residualStdDev, 0.0, 1e-7);
    EXPECT_EQ(fit.firstTime, t0);
    EXPECT_EQ(fit.lastTime, t0 + 9.5 * 3600.0);

    // One time, or readings all at one time: no rate.
    QString error;
    EXPECT_FALSE(zr::proc::DriftRate(QcColumn{t0}, QcColumn{1.0}, fit, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(zr::proc::DriftRate(QcColumn{t0, t0}, QcColumn{1.0, 2.0}, fit));
    EXPECT_FALSE(zr::proc::DriftRate(QcColumn{t0, QN}, QcColumn{1.0, 2.0}, fit));
}

// A base station read every 10 s over two UT days: quiet (a slow linear
// drift) except for a 12 nT bump of 5 minutes on the second day.
struct QcBaseSeries {
    QcColumn t, b;
    double day2 = 0;
};

QcBaseSeries QcTwoDays()
{
    QcBaseSeries s;
    const double day1 = 19700.0 * 86400.0;
    s.day2 = day1 + 86400.0;
    for (double time = day1; time < day1 + 2 * 86400.0; time += 10.0) {
        double v = 50000.0 + 1e-4 * (time - day1);
        const double u = time - (s.day2 + 43200.0);
        if (u >= 0 && u <= 300.0)
            v += 12.0 * std::sin(3.141592653589793 * u / 300.0);
        s.t.push_back(time);
        s.b.push_back(v);
    }
    return s;
}

TEST(QcDiurnal, ChordDeviationIsZeroOnALineAndNullAtTheEnds)
{
    const QcBaseSeries s = QcTwoDays();
    QcColumn dev(s.t.size());
    ASSERT_TRUE(zr::proc::ChordDeviation(s.t, s.b, 120.0, dev));
    EXPECT_EQ(dev[0], QN);
    EXPECT_EQ(dev[5], QN); // 50 s: the window reaches before the first reading
    EXPECT_NEAR(dev[6], 0.0, 1e-7);
    EXPECT_EQ(dev[dev.size() - 6], QN);
    EXPECT_NEAR(dev[dev.size() - 7], 0.0, 1e-7);
    // A window between samples interpolates its ends: still 0 on the line.
    ASSERT_TRUE(zr::proc::ChordDeviation(s.t, s.b, 95.0, dev));
    EXPECT_NEAR(dev[100], 0.0, 1e-7);

    QcColumn back = {1, 3, 2}, vals = {0, 0, 0}, out(3);
    QString error;
    EXPECT_FALSE(zr::proc::ChordDeviation(back, vals, 1.0, out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("3"))) << error.toStdString();
    for (const double w : {0.0, -5.0, std::nan("")})
        EXPECT_FALSE(zr::proc::ChordDeviation(vals, vals, w, out)) << w;
}

struct QcDayCase {
    const char* name;
    double chord, range, rate;
    bool day1, day2;
    bool byChord, byRange, byRate; // on day 2
};

TEST(QcDiurnal, DisturbedDaysByChordRangeAndRate)
{
    const QcBaseSeries s = QcTwoDays();
    // Day 1 drifts 8.64 nT, day 2 the same plus the bump; the bump rises at
    // up to 12*pi/300*60 = 7.5 nT/min and leaves the 10-minute chord by about 12 nT.
    const QcDayCase cases[] = {
        {"no limits", 0, 0, 0, false, false, false, false, false},
        {"chord", 5, 0, 0, false, true, true, false, false},
        {"loose chord", 20, 0, 0, false, false, false, false, false},
        {"range", 0, 15, 0, false, true, false, true, false},
        {"tight range", 0, 8, 0, true, true, false, true, false},
        {"rate", 0, 0, 5, false, true, false, false, true},
        {"all", 5, 15, 5, false, true, true, true, true},
    };
    for (const QcDayCase& c : cases) {
        zr::proc::DiurnalLimits limits;
        limits.windowSeconds = 600.0;
        limits.chordLimit = c.chord;
        limits.rangeLimit = c.range;
        limits.rateLimitPerMinute = c.rate;
        std::vector<zr::proc::DiurnalDay> days;
        QcColumn dev(s.t.size());
        ASSERT_TRUE(zr::proc::DiurnalDays(s.t, s.b, limits, days, dev)) << c.name;
        ASSERT_EQ(days.size(), 2u) << c.name;
        EXPECT_EQ(days[1].dayStart, s.day2);
        EXPECT_EQ(days[0].samples, 8640u);
        EXPECT_EQ(days[0].Disturbed(), c.day1) << c.name;
        EXPECT_EQ(days[1].Disturbed(), c.day2) << c.name;
        EXPECT_EQ(days[1].byChord, c.byChord) << c.name;
        EXPECT_EQ(days[1].byRange, c.byRange) << c.name;
        EXPECT_EQ(days[1].byRate, c.byRate) << c.name;
        EXPECT_EQ(days[0].flagged, 0u) << c.name;
        EXPECT_GT(days[1].maxDeviation, 10.0) << c.name;
        EXPECT_LT(days[0].maxDeviation, 1e-6) << c.name;
        if (c.chord > 0 && c.byChord)
            EXPECT_GT(days[1].flagged, 0u) << c.name;
    }
    // The day-1 drift is 1e-4 nT/s over 86390 s; the rate 0.006 nT/min.
    std::vector<zr::proc::DiurnalDay> days;
    ASSERT_TRUE(zr::proc::DiurnalDays(s.t, s.b, {}, days));
    EXPECT_NEAR(days[0].range, 8.639, 1e-6);
    EXPECT_NEAR(days[0].maxRatePerMinute, 0.006, 1e-9);

    // Nulls and an empty series: no days, no crash.
    ASSERT_TRUE(zr::proc::DiurnalDays(QcColumn(5, QN), QcColumn(5, QN), {}, days));
    EXPECT_TRUE(days.empty());
}

} // namespace
