/*
 * Checks levelling of crossing survey tracks, where constants and optional trends are found that
 * make lines and ties agree at their crossings. The synthetic tests build tracks with known
 * offsets, take the crossings from FindCrossovers, solve, and compare the corrections with the
 * offsets put in; another test compares a solve with a stored reference solution. CrossoverRms
 * measures the remaining mismatch before and after correction. Further tests cover median
 * levelling, shifting a line onto control points, the accuracy of repeated lines and applying a
 * correction to a column. Refused input is checked through the false return and, in many cases,
 * through a fragment of the error text.
 */
#include "libs/processing/filters/ProfileFilters.h"
#include "libs/processing/levelling/Crossovers.h"
#include "libs/processing/levelling/Levelling.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

using zr::proc::ControlPoint;
using zr::proc::Crossover;
using zr::proc::kNullValue;
using zr::proc::LevelDatum;
using zr::proc::LevelTrackInfo;
using zr::proc::LevelTrend;
using zr::proc::SystemLevellingOptions;
using zr::proc::TrackCorrection;

// The value depends on position alone, so a line and a tie read the same field where they cross.
// It cancels in the crossing difference, leaving just the offsets and drifts.
double LvTestField(double x, double y)
{
    return 40.0 * std::sin(x / 130.0) + 25.0 * std::cos(y / 210.0);
}

// A survey of 6 north-south lines (ids 1..6) and 4 east-west ties (ids
// 101..104) read from one field, each track shifted by its own offset and
// lines drifting by `drift[k]` per unit of the trend's variable (time runs
// at 5 distance units a second from 1000 s).
struct LvTestSurvey {
    // Entry k of info, offset and drift describes the same track, so the tests can compare
    // corrections with the true values by index. Indices 0 to 5 are the lines, 6 to 9 the ties.
    std::vector<LevelTrackInfo> info;
    std::vector<double> offset, drift;
    std::vector<Crossover> crossovers;
};

// Crossings fall on samples of both tracks: lines lie at x = 50, 250, ..., 1050 and ties at y =
// 100, 400, 700, 1000, all multiples of the 10-unit sample spacing. That keeps interpolation error
// out of the differences, which the tight tolerances of the callers depend on. Moving a track off
// this grid would bring such error in.
LvTestSurvey LvTestMakeSurvey(LevelTrend trend)
{
    LvTestSurvey s;
    struct Columns {
        std::vector<double> x, y, v, t;
    };
    std::vector<Columns> columns;
    std::vector<zr::proc::LevelTrack> tracks;
    for (int k = 0; k < 10; ++k) {
        const bool tie = k >= 6;
        // Ties start at k = 6, so 95 + k gives 101 to 104, clear of the line ids 1 to 6.
        const int id = tie ? 95 + k : 1 + k;
        s.info.push_back({id, tie});
        // The offsets are irregular on purpose of the k % 3 term: k = 0 gives 0, k = 1 gives 0.37
        // - 1.1 = -0.73 and k = 6 gives 2.22.
        s.offset.push_back(0.37 * k - 1.1 * (k % 3));
        s.drift.push_back(tie || k == 0 || trend == LevelTrend::None ? 0.0 : 1e-3 * (k - 2.5));
        Columns c;
        for (int i = 0; i <= 120; ++i) {
            const double along = 10.0 * i;
            const double x = tie ? along : 50.0 + 200.0 * k;
            const double y = tie ? 100.0 + 300.0 * (k - 6) : along;
            const double time = 1000.0 + along / 5.0;
            // The drift multiplies the absolute variable, not the distance from the track's start.
            // With a time trend it already acts at 1000 s, and the recovered constant is still the
            // plain offset because the slope is applied to the same absolute time.
            const double s_ = trend == LevelTrend::Time ? time : along;
            c.x.push_back(x);
            c.y.push_back(y);
            c.t.push_back(time);
            c.v.push_back(LvTestField(x, y) + s.offset.back() + s.drift.back() * s_);
        }
        columns.push_back(std::move(c));
    }
    for (int k = 0; k < 10; ++k)
        tracks.push_back({s.info[static_cast<std::size_t>(k)].id, s.info[static_cast<std::size_t>(k)].tie,
                          columns[static_cast<std::size_t>(k)].x, columns[static_cast<std::size_t>(k)].y,
                          columns[static_cast<std::size_t>(k)].v, columns[static_cast<std::size_t>(k)].t});
    QString error;
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a survey.
    EXPECT_TRUE(zr::proc::FindCrossovers(tracks, {}, s.crossovers, &error)) << error.toStdString();
    // Each of the 6 lines crosses each of the 4 ties once, giving 24 crossings.
    EXPECT_EQ(s.crossovers.size(), 24u);
    return s;
}

struct LvTrendCase {
    const char* name;
    LevelTrend trend;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const LvTrendCase& c, std::ostream* os)
{
    *os << c.name;
}

class SystemLevellingNoiseFree : public testing::TestWithParam<LvTrendCase> {};

TEST_P(SystemLevellingNoiseFree, RecoversTheOffsetsAndDriftsRelativeToTheDatum)
{
    const LevelTrend trend = GetParam().trend;
    const LvTestSurvey s = LvTestMakeSurvey(trend);
    SystemLevellingOptions options;
    options.trend = trend;
    options.datumId = 1;
    std::vector<TrackCorrection> out;
    QString error;
    ASSERT_TRUE(zr::proc::SystemLevelling(s.info, s.crossovers, options, out, &error)) << error.toStdString();
    ASSERT_EQ(out.size(), 10u);
    for (std::size_t k = 0; k < 10; ++k) {
        SCOPED_TRACE(testing::Message() << "track " << out[k].id);
        EXPECT_EQ(out[k].id, s.info[k].id);
        // Corrections are added to the readings, so a track's constant brings it to the level of
        // the held line. Track 2 gets 0 - (-0.73) = 0.73 and tie 101 gets 0 - 2.22 = -2.22.
        EXPECT_NEAR(out[k].constant, s.offset[0] - s.offset[k], 1e-8);
        EXPECT_NEAR(out[k].slope, -s.drift[k], 1e-12);
        EXPECT_EQ(out[k].crossings, k < 6 ? 4 : 6);
        EXPECT_EQ(out[k].adjusted, k != 0); // the datum is held
    }
    EXPECT_GT(zr::proc::CrossoverRms(s.crossovers), 1.0);
    // The trend passed here must be the one used in the solve, since it decides which variable the
    // slopes are multiplied by.
    EXPECT_LT(zr::proc::CrossoverRms(s.crossovers, out, trend), 1e-8);
}

// The last argument turns the case name into part of the test name, so names must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, SystemLevellingNoiseFree,
                         testing::Values(LvTrendCase{"constant", LevelTrend::None},
                                         LvTrendCase{"trendInDistance", LevelTrend::Distance},
                                         LvTrendCase{"trendInTime", LevelTrend::Time}),
                         [](const testing::TestParamInfo<LvTrendCase>& info) { return info.param.name; });

QString LvTestDataPath(const char* name)
{
    return qEnvironmentVariable("ZR_TEST_DATA", QStringLiteral("tests/data"))
        + QStringLiteral("/../libs/processing/levelling/data/") + QLatin1String(name);
}

// Track names of the reference list: "L<k>" lines are ids k, "T<k>" ties 100 + k.
int LvTestId(const QByteArray& name)
{
    // The first character picks the range and the rest is the number: "L7" becomes 7 and "T3"
    // becomes 103. Text that is not a number counts as 0.
    return (name.startsWith('T') ? 100 : 0) + name.mid(1).toInt();
}

TEST(SystemLevelling, NoisyCrossingsMatchTheReferenceSolutionWithTheSameDatum)
{
    QFile coe(LvTestDataPath("coe.txt"));
    ASSERT_TRUE(coe.open(QIODevice::ReadOnly)) << coe.fileName().toStdString();
    std::vector<Crossover> crossovers;
    for (const QByteArray& raw : coe.readAll().split('\n')) {
        const QList<QByteArray> f = raw.simplified().split(' ');
        // Comments and lines without exactly three fields are skipped, including the empty piece
        // after the final newline. The count below catches data lines lost this way.
        if (raw.startsWith('#') || f.size() != 3)
            continue;
        Crossover c;
        c.difference = f[0].toDouble();
        c.line = LvTestId(f[1]);
        c.tie = LvTestId(f[2]);
        crossovers.push_back(c);
    }
    // Eight lines and four ties make only 32 pairs, so 64 crossings mean that some pairs cross
    // more than once.
    ASSERT_EQ(crossovers.size(), 64u);
    std::vector<LevelTrackInfo> info;
    for (int k = 1; k <= 8; ++k)
        info.push_back({k, false});
    for (int k = 1; k <= 4; ++k)
        info.push_back({100 + k, true});
    info.push_back({9, false}); // a line that crosses nothing stays as it is

    QFile ref(LvTestDataPath("x2sys_solve.txt"));
    ASSERT_TRUE(ref.open(QIODevice::ReadOnly));
    std::map<int, double> offsets;
    for (const QByteArray& raw : ref.readAll().split('\n')) {
        const QList<QByteArray> f = raw.simplified().split(' ');
        if (f.size() == 3)
            offsets[LvTestId(f[0])] = f[2].toDouble();
    }
    ASSERT_EQ(offsets.size(), 12u);

    SystemLevellingOptions options;
    options.datumId = 3;
    options.datum = LevelDatum::ZeroSum;
    std::vector<TrackCorrection> zeroSum, held;
    QString error;
    ASSERT_TRUE(zr::proc::SystemLevelling(info, crossovers, options, zeroSum, &error)) << error.toStdString();
    // The reference prints offsets (six significant digits, all below 1
    // here): the constants with the sign turned.
    for (const TrackCorrection& c : zeroSum) {
        if (c.id == 9) {
            EXPECT_EQ(c.crossings, 0);
            EXPECT_FALSE(c.adjusted);
            EXPECT_EQ(c.constant, 0.0);
            continue;
        }
        EXPECT_NEAR(-c.constant, offsets.at(c.id), 1e-6) << c.id;
    }
    // Holding the datum line moves every constant by the same amount; equal
    // weights change nothing.
    const std::vector<double> weights(crossovers.size(), 2.5);
    options.datum = LevelDatum::Track;
    options.weights = weights;
    ASSERT_TRUE(zr::proc::SystemLevelling(info, crossovers, options, held, &error));
    // Index 2 is track 3, the datum. Its constant is exactly 0, not merely close to it.
    EXPECT_EQ(held[2].constant, 0.0);
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_NEAR(held[k].constant - zeroSum[k].constant, -zeroSum[2].constant, 1e-12) << k;
    const double before = zr::proc::CrossoverRms(crossovers);
    const double after = zr::proc::CrossoverRms(crossovers, held);
    EXPECT_GT(before, 0.3);
    EXPECT_LT(after, 0.1);
    // A shift common to all crossed tracks cancels in every line-minus-tie difference, so both
    // choices of datum leave the same mismatch.
    EXPECT_NEAR(after, zr::proc::CrossoverRms(crossovers, zeroSum), 1e-12);
}

TEST(SystemLevelling, RefusesWhatItCannotLevel)
{
    const auto x = [](int line, int tie, double d) {
        Crossover c;
        c.line = line;
        c.tie = tie;
        c.difference = d;
        return c;
    };
    const std::vector<LevelTrackInfo> info{{1, false}, {2, false}, {3, false}, {11, true}, {12, true}};
    struct Case {
        const char* name;
        std::vector<Crossover> crossovers;
        int datum;
        const char* message;
    };
    // In the last case the crossings form two groups, tracks 1 and 11 and tracks 2, 3 and 12. With
    // datum 1 nothing ties the second group to a level, so the message counts its 3 tracks and
    // names track 2.
    const std::vector<Case> cases{
        {"datum without crossings", {x(1, 11, 1.0), x(2, 11, 2.0)}, 3, "datum line 3 has no crossings"},
        {"unknown datum", {x(1, 11, 1.0)}, 7, "datum line 7 is not in"},
        {"no tie crosses a line", {}, 1, "No tie crosses a line"},
        {"unknown track", {x(1, 13, 1.0)}, 1, "track 13, which is not in"},
        {"two separate groups", {x(1, 11, 1.0), x(2, 12, 2.0), x(3, 12, 0.5)}, 1, "3 crossed track(s), track 2"},
    };
    for (const Case& c : cases) {
        SystemLevellingOptions options;
        options.datumId = c.datum;
        std::vector<TrackCorrection> out;
        QString error;
        EXPECT_FALSE(zr::proc::SystemLevelling(info, c.crossovers, options, out, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(out.empty()) << c.name;
    }
    // A non-positive weight, and a trend without times.
    std::vector<Crossover> two{x(1, 11, 1.0), x(2, 11, 2.0)};
    const std::vector<double> weights{1.0, 0.0};
    SystemLevellingOptions options;
    options.datumId = 1;
    options.weights = weights;
    std::vector<TrackCorrection> out;
    QString error;
    EXPECT_FALSE(zr::proc::SystemLevelling(info, two, options, out, &error));
    EXPECT_TRUE(error.contains(QLatin1String("weight"))) << error.toStdString();
    // The bad weights are cleared first, so that the next refusal can only come from the missing
    // times.
    options.weights = {};
    options.trend = LevelTrend::Time;
    two[0].lineTime = two[0].tieTime = kNullValue;
    EXPECT_FALSE(zr::proc::SystemLevelling(info, two, options, out, &error));
    EXPECT_TRUE(error.contains(QLatin1String("no time"))) << error.toStdString();
}

TEST(SystemLevelling, ACancelRaisedFromTheProgressIsSeenAroundTheSolve)
{
    const std::vector<LevelTrackInfo> info{{1, false}, {2, false}, {11, true}};
    std::vector<Crossover> crossovers(2);
    crossovers[0].line = 1, crossovers[0].tie = 11, crossovers[0].difference = 1.0;
    crossovers[1].line = 2, crossovers[1].tie = 11, crossovers[1].difference = 2.0;
    SystemLevellingOptions options;
    options.datumId = 1;
    // Like the program's feedback: the Cancel comes in with a progress call,
    // once before the solve and once after it.
    for (const double at : {0.4, 0.9}) {
        std::atomic<bool> cancel{false};
        zr::proc::ProcessingFeedback feedback;
        feedback.cancel = &cancel;
        feedback.progress = [&](double f) {
            // The comparison is exact, so the solver has to report precisely 0.4 and 0.9. If those
            // progress values change, the cancel is never raised and the test fails.
            if (f == at)
                cancel = true;
        };
        std::vector<TrackCorrection> out;
        QString error;
        EXPECT_FALSE(zr::proc::SystemLevelling(info, crossovers, options, out, &error, &feedback)) << at;
        EXPECT_TRUE(error.contains(QLatin1String("Cancelled"))) << at << ": " << error.toStdString();
        EXPECT_TRUE(out.empty()) << at;
    }
}

TEST(MedianLevelling, OneBadCrossingDoesNotMoveALine)
{
    // Line 1 reads 2 above every tie, but one crossing is wild.
    std::vector<Crossover> crossovers;
    // Sorted, the seven differences are six times 2 and one 502, so the median is 2 and the line's
    // constant is -2.
    const double differences[] = {2.0, 2.0, 2.0, 502.0, 2.0, 2.0, 2.0};
    for (int k = 0; k < 7; ++k) {
        Crossover c;
        c.line = 1;
        c.tie = 10 + k % 3;
        c.difference = differences[k];
        crossovers.push_back(c);
    }
    const std::vector<LevelTrackInfo> info{{1, false}, {10, true}, {11, true}, {12, true}, {2, false}};
    std::vector<TrackCorrection> out;
    QString error;
    ASSERT_TRUE(zr::proc::MedianLevelling(info, crossovers, 1, out, &error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(out[0].constant, -2.0);
    EXPECT_EQ(out[0].crossings, 7);
    for (std::size_t k = 1; k < 4; ++k) {
        EXPECT_EQ(out[k].constant, 0.0); // ties held
        EXPECT_FALSE(out[k].adjusted);
    }
    EXPECT_FALSE(out[4].adjusted); // no crossings
    EXPECT_EQ(out[4].crossings, 0);
    // Least squares is pulled by the wild crossing; the median is not.
    SystemLevellingOptions options;
    options.datumId = 1;
    std::vector<TrackCorrection> system;
    ASSERT_TRUE(zr::proc::SystemLevelling(info, crossovers, options, system, &error));
    EXPECT_GT(std::abs(system[1].constant - 2.0), 10.0);
    // Zero iterations are refused, as are empty crossings in the next check.
    EXPECT_FALSE(zr::proc::MedianLevelling(info, crossovers, 0, out, &error));
    EXPECT_FALSE(zr::proc::MedianLevelling(info, {}, 1, out, &error));
    EXPECT_TRUE(error.contains(QLatin1String("No tie crosses a line"))) << error.toStdString();
}

TEST(MedianLevelling, IteratingTiesThenLinesLevelsConsistentOffsets)
{
    const LvTestSurvey s = LvTestMakeSurvey(LevelTrend::None);
    std::vector<TrackCorrection> once, twice;
    ASSERT_TRUE(zr::proc::MedianLevelling(s.info, s.crossovers, 1, once));
    ASSERT_TRUE(zr::proc::MedianLevelling(s.info, s.crossovers, 2, twice));
    // Ties held, lines alone leave the ties' own offsets in the crossings.
    EXPECT_GT(zr::proc::CrossoverRms(s.crossovers, once), 0.1);
    EXPECT_LT(zr::proc::CrossoverRms(s.crossovers, twice), 1e-9);
    double tieSum = 0;
    for (const TrackCorrection& c : twice)
        if (c.tie) {
            EXPECT_TRUE(c.adjusted);
            tieSum += c.constant;
        }
    // The tie offsets are 2.22, 1.49, 0.76 and 3.33, with mean 1.95. Constants that sum to zero
    // and make all crossings agree must bring each tie to that mean, for example -0.27 for tie
    // 101.
    EXPECT_NEAR(tieSum, 0.0, 1e-9); // the tie network keeps its level
}

TEST(PointLevelling, ReachesTheControlValues)
{
    std::vector<double> d, v;
    for (int i = 0; i <= 10; ++i) {
        d.push_back(100.0 * i);
        v.push_back(50.0 + i);
    }
    v[9] = kNullValue;
    std::vector<double> out(d.size());
    QString error;
    // One control point between samples 2 and 3: a constant shift.
    const std::vector<ControlPoint> one{{250.0, 60.0}};
    // At 250 the line reads 52.5, halfway between 52 and 53, so the control value 60 gives a shift
    // of 7.5. The null at 900 stays null.
    ASSERT_TRUE(zr::proc::PointLevelling(d, v, one, out, &error)) << error.toStdString();
    for (std::size_t i = 0; i < d.size(); ++i)
        EXPECT_EQ(out[i], i == 9 ? kNullValue : v[i] + 7.5) << i;
    // Two: linear between them, constant beyond.
    const std::vector<ControlPoint> two{{800.0, 50.0}, {200.0, 60.0}};
    // The controls are given in descending distance, so the input need not be sorted.
    ASSERT_TRUE(zr::proc::PointLevelling(d, v, two, out, &error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(out[2], 60.0);
    EXPECT_DOUBLE_EQ(out[8], 50.0);
    EXPECT_DOUBLE_EQ(out[5], 55.0 + 0.5 * (8.0 - 8.0)); // misfits 8 and -8: 0 halfway
    EXPECT_DOUBLE_EQ(out[0], 50.0 + 8.0);
    EXPECT_DOUBLE_EQ(out[10], 60.0 - 8.0);
    // Refusals: a control in the gap, beyond the line, or none.
    const std::vector<std::vector<ControlPoint>> bad{{{850.0, 1.0}}, {{1200.0, 1.0}}, {}};
    // Distance 850 lies between a valid sample and the null at 900, and 1200 lies past the last
    // sample at 1000, so the line has no value there to compare with.
    for (const auto& controls : bad)
        EXPECT_FALSE(zr::proc::PointLevelling(d, v, controls, out, &error)) << controls.size();
    // Controls at one distance count once, at their mean value.
    const std::vector<ControlPoint> doubled{{100.0, 1.0}, {700.0, 0.0}, {100.0, 2.0}};
    const std::vector<ControlPoint> merged{{700.0, 0.0}, {100.0, 1.5}};
    std::vector<double> expected(d.size());
    ASSERT_TRUE(zr::proc::PointLevelling(d, v, doubled, out, &error)) << error.toStdString();
    ASSERT_TRUE(zr::proc::PointLevelling(d, v, merged, expected, &error)) << error.toStdString();
    EXPECT_EQ(out, expected);
}

TEST(PointLevelling, EverySampleAControlWithStandstillsMatchesTheDirectSum)
{
    // A line that stands still now and then (repeated distances), with a
    // null and a control reading at every valid sample.
    std::vector<double> d, v;
    double at = 0;
    for (int i = 0; i < 3000; ++i) {
        // Every seventh sample keeps the previous distance, so samples 2 and 3 both lie at 4.5.
        // The repeated distances are bit-for-bit equal, which the exact comparisons below need.
        if (i % 7 != 3)
            at += 1.5;
        d.push_back(at);
        v.push_back(std::sin(0.01 * i) * 10.0);
    }
    // Sample 1501 stands at the same distance as this null, so that standstill has a single valid
    // sample and its reference value comes from 1501 itself.
    v[1500] = kNullValue;
    std::vector<ControlPoint> controls;
    for (std::size_t i = 0; i < d.size(); ++i)
        if (v[i] != kNullValue)
            controls.push_back({d[i], v[i] + 100.0 + 0.001 * double(i)});
    std::vector<double> out(d.size());
    QString error;
    ASSERT_TRUE(zr::proc::PointLevelling(d, v, controls, out, &error)) << error.toStdString();
    // Each sample lands on the mean of the controls at its distance, read
    // against the line's value there (the first of a standstill's samples).
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (v[i] == kNullValue) {
            EXPECT_EQ(out[i], kNullValue);
            continue;
        }
        std::size_t first = i;
        while (first > 0 && d[first - 1] == d[i] && v[first - 1] != kNullValue)
            --first;
        double sum = 0;
        int count = 0;
        for (std::size_t j = 0; j < d.size(); ++j)
            if (d[j] == d[i] && v[j] != kNullValue) {
                sum += v[j] + 100.0 + 0.001 * double(j);
                ++count;
            }
        // All samples of a standstill get one shift, the mean control minus the value of the first
        // valid sample, so they keep their differences from each other.
        EXPECT_NEAR(out[i], v[i] + sum / count - v[first], 1e-9) << i;
    }
}

TEST(RepeatLineAccuracy, TwoRepeatsFollowTheFormula)
{
    const std::vector<double> a{1.0, 2.0, 3.0, 4.0, 5.0};
    const std::vector<double> b{1.2, 1.8, 3.4, 4.0, kNullValue};
    const std::span<const double> repeats[] = {a, b};
    double epsilon = 0;
    int points = 0;
    QString error;
    ASSERT_TRUE(zr::proc::RepeatLineAccuracy(repeats, epsilon, &points, &error)) << error.toStdString();
    // δ = ±(a − b)/2, so Σδ² = Σ(a − b)²/2 = 0.12 over m = 4 points, n − 1 = 1.
    EXPECT_EQ(points, 4);
    // The differences are -0.2, 0.2, -0.4 and 0, whose squares sum to 0.24, half of which is 0.12.
    // The fifth point drops out because one repeat is null there.
    EXPECT_NEAR(epsilon, std::sqrt(0.12 / 4.0), 1e-15);
    const std::vector<double> shorter{1.0};
    const std::span<const double> uneven[] = {a, shorter};
    EXPECT_FALSE(zr::proc::RepeatLineAccuracy(uneven, epsilon, nullptr, &error));
    // A single repeat is refused, since n - 1 would be 0.
    EXPECT_FALSE(zr::proc::RepeatLineAccuracy(std::span(repeats, 1), epsilon, nullptr, &error));
}

TEST(ApplyCorrection, AddsTheConstantAndTrendKeepingNulls)
{
    const std::vector<double> v{1.0, kNullValue, 3.0}, s{0.0, 10.0, 20.0};
    std::vector<double> out(3);
    TrackCorrection c;
    c.constant = 0.5;
    c.slope = 0.1;
    ASSERT_TRUE(zr::proc::ApplyCorrection(v, s, c, out));
    // The last value is 3 + 0.5 + 0.1 * 20 = 5.5.
    EXPECT_EQ(out, (std::vector<double>{1.5, kNullValue, 5.5}));
    // A correction with a slope needs a position for each value, so an empty position column is
    // refused.
    EXPECT_FALSE(zr::proc::ApplyCorrection(v, {}, c, out));
}

} // namespace
