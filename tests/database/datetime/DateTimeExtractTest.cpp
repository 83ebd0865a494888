// Copying a reference column into the target by nearest time stamp.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <random>

#include "database/datetime/CDlgDateTimeTools.h"
#include "database/datetime/ZrDateTimeTools.h"
#include "database/tools/interp/ZrNullFill.h"
#include "libs/linedb/ProcessTools.h"
#include "tests/database/datetime/DateTimeTestSupport.h"

using namespace dttest;

namespace {

// A date that SetYYMMDD refuses fails the calling test through EXPECT_TRUE but does not stop it,
// so the caller goes on with whatever value is left in date. Pass real calendar days here.
double Day(int year, int month, int day)
{
    double date = 0.0;
    EXPECT_TRUE(ProcessTools::SetYYMMDD(year, month, day, date));
    return date;
}

// Clock time as fractional hours, the unit of the Time columns in these tests: Hours(23, 59, 30)
// gives 23 + 0.98333 + 0.00833 = 23.99167.
double Hours(int h, int m, double s = 0.0)
{
    return h + m / 60.0 + s / 3600.0;
}

// Nearest by looking at every sample: smallest distance; equal distances go
// to the lower key, equal keys to the sample added first.
long long BruteNearest(const std::vector<std::pair<double, double>>& samples, double key, double range)
{
    // Stays -1 when no sample lies within the range, which is also the answer expected of
    // TimeIndex::Nearest.
    long long best = -1;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double k = samples[i].first;
        const double d = std::fabs(k - key);
        // kNullValue switches the limit off. The test is written as a negated "less or equal" so
        // that a NaN distance is rejected too, and a negative range rejects every sample because a
        // distance is at least 0.
        if (range != zrdt::kNullValue && !(d <= range))
            continue;
        if (best < 0) {
            best = static_cast<long long>(i);
            continue;
        }
        const double bk = samples[static_cast<size_t>(best)].first;
        const double bd = std::fabs(bk - key);
        // Both comparisons are strict, so a later sample with the same key cannot displace the
        // earlier one. For key 1.5 with samples 2.0 and then 1.0, both distances are 0.5 and the
        // second sample wins because 1.0 is the lower key.
        if (d < bd || (d == bd && k < bk))
            best = static_cast<long long>(i);
    }
    return best;
}

TEST(DateTimeIndex, NearestMatchesAFullSearchOnRandomData)
{
    // The fixed seed repeats the same sequence on each run, so a mismatch can be reproduced.
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        // Integer keys in a small range give many equal keys and equal
        // distances on both sides; values tell the samples apart.
        const int n = 1 + static_cast<int>(rng() % 200);
        // Keys run from 0 to 150 in steps of 0.5, while the queries below run from -10 to 160 in
        // steps of 0.25. A query such as 10.25 therefore lies exactly midway between two possible
        // keys. These steps are exact in binary, so ties are real ties and not rounding accidents.
        std::uniform_int_distribution<int> keyDist(0, 300);
        std::vector<std::pair<double, double>> samples;
        zrdt::TimeIndex index;
        for (int i = 0; i < n; ++i) {
            const double k = keyDist(rng) * 0.5;
            // The value is the insertion number. It identifies a sample even when several share
            // one key, which the key alone could not do.
            samples.emplace_back(k, static_cast<double>(i));
            index.Add(k, static_cast<double>(i));
        }
        // Finish comes after the last Add and before the first Nearest; the queries below rely on
        // that order.
        index.Finish();
        // The ranges cover no limit, exact matches, one key step, a few steps, a limit wider than
        // the largest possible distance of 160, and a negative range that must match nothing.
        for (double range : {zrdt::kNullValue, 0.0, 0.5, 3.25, 1000.0, -1.0}) {
            for (int q = 0; q < 200; ++q) {
                // Queries cover below, inside (on and between keys) and above.
                const double key = std::uniform_int_distribution<int>(-40, 640)(rng) * 0.25;
                const long long want = BruteNearest(samples, key, range);
                const long long got = index.Nearest(key, range);
                if (want < 0) {
                    EXPECT_EQ(got, -1) << "key " << key << " range " << range;
                } else {
                    // Fatal on purpose: ValueAt must not be reached with -1. The positions
                    // themselves are not compared, since want counts in insertion order and got is
                    // a position inside the index; the stored values are what must agree.
                    ASSERT_GE(got, 0) << "key " << key << " range " << range;
                    EXPECT_EQ(index.ValueAt(got), samples[static_cast<size_t>(want)].second)
                        << "key " << key << " range " << range;
                }
            }
        }
    }
}

TEST(DateTimeIndex, EmptyAndNonFiniteQueries)
{
    zrdt::TimeIndex index;
    index.Finish();
    // An index finished without samples answers -1 even when no range limit is set.
    EXPECT_EQ(index.Nearest(1.0, zrdt::kNullValue), -1);
    // Samples may be added after a Finish, provided Finish is called again before the next query.
    index.Add(5.0, 1.0);
    index.Finish();
    // NaN has no nearest sample, whereas the huge but finite keys below still find the single
    // sample at position 0.
    EXPECT_EQ(index.Nearest(std::numeric_limits<double>::quiet_NaN(), zrdt::kNullValue), -1);
    EXPECT_EQ(index.Nearest(-1e300, zrdt::kNullValue), 0);
    EXPECT_EQ(index.Nearest(1e300, zrdt::kNullValue), 0);
}

TEST(DateTimeIndex, KeysAndColumnNames)
{
    double key = 0;
    // A null date, a null time or an infinite date yields no key. The return value is what tells
    // the caller, so the key must not be used after false.
    EXPECT_FALSE(zrdt::TimeKey(N, 1.0, key));
    EXPECT_FALSE(zrdt::TimeKey(1.0, N, key));
    EXPECT_FALSE(zrdt::TimeKey(std::numeric_limits<double>::infinity(), 1.0, key));
    // The prefix is the file name up to its last dot, so an inner dot as in "base.station"
    // survives.
    EXPECT_EQ(zrdt::ExtractColumnName(QStringLiteral("base.station.zdb"), QStringLiteral("Mag")),
              QStringLiteral("base.station_Mag"));
    // Without a dot nothing is left of the file name, and the result begins with the underscore.
    EXPECT_EQ(zrdt::ExtractColumnName(QStringLiteral("base"), QStringLiteral("Mag")), QStringLiteral("_Mag"));
}

TEST(DateTimeIndex, KeysCountClockSecondsAcrossMonthLeapDayAndYearEnds)
{
    struct Case {
        const char* name;
        double date0, hours0, date1, hours1;
        double seconds; // second key minus first
    };
    // The expected seconds follow from the calendar: 23:59 to 00:01 is 120 s in each month-end
    // row. From 1 March 2019 to 1 March 2020 the span contains 29 February 2020, hence 366 days,
    // while June 2018 to June 2019 has 365. On the same day, 2.25 h - 1.5 h = 0.75 h = 2700 s.
    const Case cases[] = {
        {"February to March, common year", Day(2019, 2, 28), Hours(23, 59), Day(2019, 3, 1), Hours(0, 1), 120.0},
        {"into the leap day", Day(2020, 2, 28), Hours(23, 59), Day(2020, 2, 29), Hours(0, 1), 120.0},
        {"out of the leap day", Day(2020, 2, 29), Hours(23, 59), Day(2020, 3, 1), Hours(0, 1), 120.0},
        {"year end", Day(2018, 12, 31), Hours(23, 59, 30), Day(2019, 1, 1), Hours(0, 0, 30), 60.0},
        {"a year over a leap day", Day(2019, 3, 1), 0.0, Day(2020, 3, 1), 0.0, 366.0 * 86400.0},
        {"a year over a common February", Day(2018, 6, 1), 12.0, Day(2019, 6, 1), 12.0, 365.0 * 86400.0},
        {"same day", Day(2019, 7, 4), 1.5, Day(2019, 7, 4), 2.25, 2700.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double k0 = 0.0, k1 = 0.0;
        ASSERT_TRUE(zrdt::TimeKey(c.date0, c.hours0, k0));
        ASSERT_TRUE(zrdt::TimeKey(c.date1, c.hours1, k1));
        // Keys are in seconds, but fractions such as 23 h 59 min are not exact as doubles, so a
        // millisecond of tolerance absorbs the rounding.
        EXPECT_NEAR(k1 - k0, c.seconds, 1e-3);
    }
}

// Reference: columns Date, Time, Mag. Target: columns Date, Time, X.
class DateTimeExtract : public ::testing::Test {
protected:
    // Writes the lines to a file and reads them back into m_ref. The file name matters, because
    // the extracted column is named after it ("base_Mag"). The ASSERT only leaves this helper; the
    // calling test carries on after a failed read.
    void BuildReference(const std::vector<LineData>& lines, const std::vector<bool>& selected = {})
    {
        Build(m_dir.File(QStringLiteral("base.zdb")), {"Date", "Time", "Mag"}, lines, selected);
        ASSERT_TRUE(m_ref.ReadFile(m_dir.File(QStringLiteral("base.zdb"))));
    }
    void BuildTarget(const std::vector<LineData>& lines, const std::vector<bool>& selected = {})
    {
        // The target has three columns, so a newly extracted column lands at index 3, which
        // several tests rely on.
        Build(m_dir.File(QStringLiteral("survey.zdb")), {"Date", "Time", "X"}, lines, selected);
        ASSERT_TRUE(m_target.ReadFile(m_dir.File(QStringLiteral("survey.zdb"))));
    }
    // By default there is no distance limit and gaps stay null. The range is in seconds although
    // the Time columns hold hours.
    zrdt::ExtractRequest Request(double range = zrdt::kNullValue, zrdt::GapFill fill = zrdt::GapFill::None)
    {
        zrdt::ExtractRequest rq;
        rq.targetDate = 0;
        rq.targetTime = 1;
        rq.referenceDate = 0;
        rq.referenceTime = 1;
        rq.referenceColumn = 2;
        rq.errorRange = range;
        rq.fill = fill;
        return rq;
    }

    // Declared before the databases so that it is destroyed after them, as members go in reverse
    // order of declaration.
    zrtest::ScratchDir m_dir;
    ZrDataBase m_ref;
    ZrDataBase m_target;
};

TEST_F(DateTimeExtract, UnsortedReferenceAcrossLinesAndTimesOutsideItsRange)
{
    // Times in hours on day 10; reference lines out of order, one unselected.
    BuildReference({{{10, 10, 10}, {3.0, 1.0, 2.0}, {30, 10, 20}},
                    {{10, 10}, {1.5, N}, {15, 99}},
                    {{10}, {1.25}, {777}}},
                   {true, true, false});
    // Target times: before the range, between, on a key, after, a null time.
    BuildTarget({{{10, 10, 10, 10, 10, 9}, {0.0, 1.3, 2.0, 5.0, N, 23.9}, {0, 0, 0, 0, 0, 0}},
                 {{10}, {2.0}, {0}}},
                {true, false});
    int column = -1;
    ASSERT_EQ(zrdt::ExtractByTime(m_target, m_ref, Request(), {}, &column), zrdt::RunResult::Done);
    // Expected matches point by point: 0.0 h takes 1.0 h (10); 1.3 h is 0.2 h from 1.5 h and 0.3 h
    // from 1.0 h (15); 2.0 h is exact (20); 5.0 h takes the last sample (30); the null time gets
    // null; 23.9 h on day 9 is 1.1 h before the first sample of day 10 (10). The reference point
    // with value 99 has no time and cannot match.
    EXPECT_EQ(m_target.GetChannelName(column), QStringLiteral("base_Mag"));
    // 1.3 h is nearer 1.5 (15) than 1.25 (unselected line's 777) would be
    // allowed to be; the day before the first sample takes the first sample.
    EXPECT_EQ(Column(m_target, 0, column), std::vector<double>({10, 15, 20, 30, N, 10}));
    EXPECT_EQ(Column(m_target, 1, column), std::vector<double>({N})); // line not selected

    // With a tolerance of 30 minutes, only points that near a sample match.
    ASSERT_EQ(zrdt::ExtractByTime(m_target, m_ref, Request(1800.0), {}, &column), zrdt::RunResult::Done);
    // The limit is 0.5 h. The point at 1.3 h is 720 s from its sample and stays, while 0.0 h (3600
    // s), 5.0 h (7200 s) and the day before (3960 s) become null.
    EXPECT_EQ(Column(m_target, 0, column), std::vector<double>({N, 15, 20, N, N, N}));
}

TEST_F(DateTimeExtract, SamplesEitherSideOfMidnightMatchAcrossMonthAndYearEnds)
{
    // Each target time lies two minutes (or thirty seconds) before a
    // reference sample on the next calendar day, and hours after the last
    // sample of its own day.
    BuildReference({{{Day(2019, 2, 28), Day(2019, 3, 1), Day(2019, 12, 31), Day(2020, 1, 1), Day(2020, 2, 28),
                      Day(2020, 2, 29)},
                     {Hours(20, 0), Hours(0, 1), Hours(12, 0), Hours(0, 0), Hours(12, 0), Hours(0, 1)},
                     {1, 2, 3, 4, 5, 6}}});
    // At 23:59 on 28 February 2019 the sample of the same day at 20:00 is 14340 s away, the one at
    // 00:01 on 1 March only 120 s. Comparing within one calendar day would pick 1 instead of 2.
    BuildTarget({{{Day(2019, 2, 28), Day(2019, 12, 31), Day(2020, 2, 28)},
                  {Hours(23, 59), Hours(23, 59, 30), Hours(23, 59)},
                  {0, 0, 0}}});
    int column = -1;
    ASSERT_EQ(zrdt::ExtractByTime(m_target, m_ref, Request(), {}, &column), zrdt::RunResult::Done);
    EXPECT_EQ(Column(m_target, 0, column), std::vector<double>({2, 4, 6}));
    // The true distances are 120, 30 and 120 s, so a 300 s limit must not remove any match.
    ASSERT_EQ(zrdt::ExtractByTime(m_target, m_ref, Request(300.0), {}, &column), zrdt::RunResult::Done);
    EXPECT_EQ(Column(m_target, 0, column), std::vector<double>({2, 4, 6}));
}

TEST_F(DateTimeExtract, TiesAndExactMatchesAndNullValuesThatWin)
{
    // Two samples at 2 h: the first read wins; 1.5 h lies midway between 1 h
    // and 2 h: the earlier one wins. A null extract value can win.
    BuildReference({{{1, 1, 1, 1}, {2.0, 1.0, 2.0, 4.0}, {200, 100, 201, N}}});
    BuildTarget({{{1, 1, 1, 1, 1}, {2.0, 1.5, 2.0, 3.9, 3.0}, {0, 0, 0, 0, 0}}});
    int column = -1;
    ASSERT_EQ(zrdt::ExtractByTime(m_target, m_ref, Request(), {}, &column), zrdt::RunResult::Done);
    // 3.9 h is nearest to the sample at 4 h, whose value is null, and that null is copied rather
    // than replaced by the next best sample. 3.0 h is midway between 2 h and 4 h, so the earlier
    // time wins, and of its two samples the first one read (200).
    EXPECT_EQ(Column(m_target, 0, column), std::vector<double>({200, 100, 200, N, 200}));
    // A range of 0 takes exact matches only.
    ASSERT_EQ(zrdt::ExtractByTime(m_target, m_ref, Request(0.0), {}, &column), zrdt::RunResult::Done);
    EXPECT_EQ(Column(m_target, 0, column), std::vector<double>({200, N, 200, N, N}));
}

TEST_F(DateTimeExtract, NoSelectedReferenceLineGivesNullsEvenWithFilling)
{
    // The only reference line is unselected, so there are no samples at all. The run still counts
    // as Done, unlike the run with an empty database further down, which fails.
    BuildReference({{{1, 1}, {1.0, 2.0}, {1, 2}}}, {false});
    BuildTarget({{{1, 1, 1}, {1.0, 1.5, 2.0}, {0, 0, 0}}});
    int column = -1;
    ASSERT_EQ(zrdt::ExtractByTime(m_target, m_ref, Request(zrdt::kNullValue, zrdt::GapFill::Akima), {}, &column),
              zrdt::RunResult::Done);
    // Filling needs known points to work from; with none on the line it must leave the nulls
    // alone.
    EXPECT_EQ(Column(m_target, 0, column), std::vector<double>({N, N, N}));
}

TEST_F(DateTimeExtract, GapsFilledAlongTheLineWithEitherMethod)
{
    // Reference every hour with value 10 * hour; target every 10 minutes with
    // a 5 minute tolerance: only the full hours match, the rest are gaps.
    LineData ref(3);
    // Eleven samples, from 0 h with value 0 to 10 h with value 100.
    for (int h = 0; h <= 10; ++h) {
        ref[0].push_back(3);
        ref[1].push_back(h);
        ref[2].push_back(10.0 * h);
    }
    BuildReference({ref});
    LineData target(3);
    // This gives 61 points, and every sixth one is a full hour. The points nearest to an hour are
    // 600 s away from it, twice the tolerance used below.
    for (int m = 0; m <= 600; m += 10) {
        target[0].push_back(3);
        target[1].push_back(m / 60.0);
        target[2].push_back(0);
    }
    target[0].push_back(3);
    // Point 61 lies 600 s after the last sample, so it is a gap with a known point on one side
    // only. The known values rise by 10 every 6 points, which puts it at 100 + 10/6 = 101.667, the
    // same as 10 * 610/60.
    target[1].push_back(610 / 60.0); // beyond the last sample: an extrapolated end
    target[2].push_back(0);
    BuildTarget({target});
    for (zrdt::GapFill fill : {zrdt::GapFill::Akima, zrdt::GapFill::CubicSpline}) {
        int column = -1;
        ASSERT_EQ(zrdt::ExtractByTime(m_target, m_ref, Request(300.0, fill), {}, &column), zrdt::RunResult::Done);
        const std::vector<double> v = Column(m_target, 0, column);
        // Fatal because the loop below indexes target[1] with positions taken from v.
        ASSERT_EQ(v.size(), target[1].size());
        // Equally spaced points on a straight line (filling runs along the
        // point index): both methods give the line, the end extrapolated.
        for (size_t p = 0; p < v.size(); ++p)
            EXPECT_NEAR(v[p], 10.0 * target[1][p], 1e-6) << "point " << p;
    }
    // Without filling, the gaps stay.
    int column = -1;
    ASSERT_EQ(zrdt::ExtractByTime(m_target, m_ref, Request(300.0), {}, &column), zrdt::RunResult::Done);
    const std::vector<double> v = Column(m_target, 0, column);
    EXPECT_EQ(v[0], 0.0);
    // Point 1 is at 10 minutes and has no sample within 300 s; point 6 is at one hour and matches
    // exactly.
    EXPECT_EQ(v[1], N);
    EXPECT_EQ(v[6], 10.0);
}

TEST_F(DateTimeExtract, CancelInEitherPassRestoresTheTarget)
{
    BuildReference({{{1, 1, 1}, {1.0, 2.0, 3.0}, {1, 2, 3}}, {{1}, {4.0}, {4}}});
    BuildTarget({{{1, 1}, {1.0, 2.0}, {5, 6}}, {{1}, {3.0}, {7}}});
    // This edit exists only in memory. It must survive each cancel, so undoing the run by
    // reloading the file would fail the check for 42 below.
    m_target.GetLine(0)->GetChannel(2)->SetValue(0, 42.0); // unsaved edit before the tool
    // Each round cancels one progress step later than the one before, on the same target, so a
    // round also depends on the previous cancel having restored everything.
    for (int cancelAt = 1; cancelAt <= 6; ++cancelAt) {
        SCOPED_TRACE(cancelAt);
        int steps = 0;
        zrdt::Progress progress;
        progress.step = [&](long long done, long long total) {
            EXPECT_GE(done, 0);
            EXPECT_LE(done, total);
            // False cancels. With cancelAt 1 the first report already stops the run; with 3 the
            // first two pass and the third stops it.
            return ++steps < cancelAt;
        };
        const zrdt::RunResult r = zrdt::ExtractByTime(m_target, m_ref, Request(), progress);
        // Reached once cancelAt exceeds the number of steps in a full run. The count of 4 also
        // shows that the cancelled rounds left no columns behind.
        if (r == zrdt::RunResult::Done) {
            // Past the last step: the run finished; nothing more to cancel.
            EXPECT_EQ(m_target.GetChannelCount(), 4);
            break;
        }
        EXPECT_EQ(r, zrdt::RunResult::Cancelled);
        EXPECT_EQ(Names(m_target), QStringList({"Date", "Time", "X"}));
        EXPECT_EQ(Column(m_target, 0, 2), std::vector<double>({42, 6}));
    }
}

TEST_F(DateTimeExtract, LongLinesCanBeCancelledBeforeTheirEnd)
{
    // One long line in each database: the cancel comes inside the line.
    const int n = 20000;
    // One sample per second from 0 to 19999 s. The same lines serve as target, so both passes have
    // n points to go through.
    LineData ref(3, std::vector<double>(n, 1.0));
    for (int p = 0; p < n; ++p)
        ref[1][p] = p / 3600.0;
    BuildReference({ref});
    BuildTarget({ref});
    for (const char* pass : {"reference", "matching"}) {
        SCOPED_TRACE(pass);
        bool cancelledInside = false;
        bool matching = false;
        zrdt::Progress progress;
        // The caption is the only sign of which pass is running. If the matching pass stops
        // announcing itself with a caption beginning "Extract", its cancel is never triggered and
        // the test fails.
        progress.begin = [&](const QString& caption, int) { matching = caption.startsWith(QStringLiteral("Extract")); };
        progress.step = [&](long long done, long long total) {
            const bool wanted = std::string(pass) == "matching" ? matching : !matching;
            // With a single line, progress reported only between lines would give 0 or n. A value
            // strictly between them proves that the tool also reports, and can stop, inside a
            // line.
            if (wanted && done > 0 && done < n) {
                cancelledInside = true;
                return false;
            }
            (void)total;
            return true;
        };
        EXPECT_EQ(zrdt::ExtractByTime(m_target, m_ref, Request(), progress), zrdt::RunResult::Cancelled);
        EXPECT_TRUE(cancelledInside);
        // A cancel in either pass must take the new column away again.
        EXPECT_EQ(m_target.GetChannelCount(), 3);
    }
}

TEST_F(DateTimeExtract, BadColumnIndicesAndEmptyReferenceChangeNothing)
{
    BuildReference({{{1}, {1.0}, {1}}});
    BuildTarget({{{1}, {1.0}, {0}}});
    zrdt::ExtractRequest rq = Request();
    // One past the last reference column, whose indices are 0 to 2.
    rq.referenceColumn = 3;
    EXPECT_EQ(zrdt::ExtractByTime(m_target, m_ref, rq, {}), zrdt::RunResult::Failed);
    rq = Request();
    rq.targetTime = -1;
    EXPECT_EQ(zrdt::ExtractByTime(m_target, m_ref, rq, {}), zrdt::RunResult::Failed);
    ZrDataBase empty;
    EXPECT_EQ(zrdt::ExtractByTime(m_target, empty, Request(), {}), zrdt::RunResult::Failed);
    // The three refusals above must come without a column having been added to the target.
    EXPECT_EQ(m_target.GetChannelCount(), 3);
}

TEST_F(DateTimeExtract, DialogFromPickingTheReferenceToTheNewColumn)
{
    ScriptedUi ui;
    BuildReference({{{1, 1}, {1.0, 2.0}, {11, 22}}});
    BuildTarget({{{1, 1}, {1.0, 1.9}, {0, 0}}});
    // A file that is no database.
    {
        QFile bad(m_dir.File(QStringLiteral("bad.zdb")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a database at all");
    }
    const QString refPath = m_dir.File(QStringLiteral("base.zdb"));
    std::vector<CDlgDateTimeGetChannel::Candidate> candidates{
        {QStringLiteral("base.zdb"), refPath}, {QStringLiteral("bad.zdb"), m_dir.File(QStringLiteral("bad.zdb"))}};
    int lookups = 0;
    // Stands for the search among open windows. It knows base.zdb alone, so for bad.zdb the dialog
    // gets nullptr and ends with the format message checked below.
    auto lookup = [&](const QString& path) -> ZrDataBase* {
        ++lookups;
        return path == refPath ? &m_ref : nullptr;
    };
    CDlgDateTimeGetChannel dlg(&m_target, candidates, lookup, m_dir.Path());
    EXPECT_FALSE(dlg.MethodCombo()->isEnabled());
    // The fill method can be chosen only while the null handling is something other than its first
    // entry.
    dlg.NullCombo()->setCurrentIndex(1);
    EXPECT_TRUE(dlg.MethodCombo()->isEnabled());
    dlg.NullCombo()->setCurrentIndex(0);

    dlg.OnReferenceSelected(1);
    ASSERT_FALSE(ui.Messages().isEmpty());
    EXPECT_EQ(ui.Messages().back(), QStringLiteral("File format not supported!"));
    // After a reference that cannot be read, the dialog must offer no columns to extract.
    EXPECT_EQ(dlg.ExtractCombo()->count(), 0);
    dlg.OnReferenceSelected(7); // no such entry: nothing happens
    dlg.OnReferenceSelected(0);
    EXPECT_EQ(dlg.ExtractCombo()->count(), 3);

    dlg.TargetDateCombo()->setCurrentIndex(0);
    dlg.TargetTimeCombo()->setCurrentIndex(1);
    // This name belongs to no candidate. The column choices are made as well, so that the missing
    // database is what OnExtract complains about.
    dlg.ReferenceCombo()->setCurrentText(QStringLiteral("missing.zdb"));
    dlg.ReferenceDateCombo()->setCurrentIndex(0);
    dlg.ReferenceTimeCombo()->setCurrentIndex(1);
    dlg.ExtractCombo()->setCurrentIndex(2);
    // Drops the earlier format message so that the count below covers OnExtract alone.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg.OnExtract());
    ASSERT_EQ(ui.Messages().size(), 1);
    EXPECT_EQ(ui.Messages()[0], QStringLiteral("The reference database was not found!"));
    EXPECT_EQ(m_target.GetChannelCount(), 3);

    dlg.ReferenceCombo()->setCurrentText(QStringLiteral("base.zdb"));
    // 600 s is enough here: the target time 1.9 h is 360 s before the sample at 2.0 h, which gives
    // 22.
    dlg.ErrorRangeEdit()->setText(QStringLiteral("600"));
    ASSERT_TRUE(dlg.OnExtract());
    EXPECT_EQ(dlg.Result(), zrdt::RunResult::Done);
    const int column = m_target.GetChannelIndex(QStringLiteral("base_Mag"));
    ASSERT_EQ(column, 3);
    EXPECT_EQ(Column(m_target, 0, column), std::vector<double>({11, 22}));
    EXPECT_GT(lookups, 0);

    // The inputs come back at the next opening.
    CDlgDateTimeGetChannel again(&m_target, candidates, lookup, QString());
    EXPECT_EQ(again.TargetTimeCombo()->currentIndex(), 1);
    EXPECT_EQ(again.ErrorRangeEdit()->text(), QStringLiteral("600"));
    // The second dialog was given no folder, so this one comes from the remembered inputs. Both
    // sides go through QDir so that a different spelling of the same folder does not matter.
    EXPECT_EQ(QDir(again.ReferenceDir()).absolutePath(), QDir(m_dir.Path()).absolutePath());
}

TEST_F(DateTimeExtract, ReferenceReadFromItsFileWhenNoWindowHasIt)
{
    ScriptedUi ui;
    BuildReference({{{1, 1}, {1.0, 2.0}, {11, 22}}});
    BuildTarget({{{1}, {2.2}, {0}}});
    // No candidates and no lookup function: the dialog has to read the reference from disk by
    // itself. m_ref was filled by BuildReference but is not handed over.
    CDlgDateTimeGetChannel dlg(&m_target, {}, {}, m_dir.Path());
    // The answer has to be queued before OnBrowseReference, which asks for the file while it runs.
    zr::ZrUiScript::PushFileAnswer(m_dir.File(QStringLiteral("base.zdb")));
    dlg.OnBrowseReference();
    EXPECT_EQ(dlg.ReferenceCombo()->currentText(), QStringLiteral("base.zdb"));
    ASSERT_EQ(dlg.ExtractCombo()->count(), 3);
    dlg.TargetDateCombo()->setCurrentIndex(0);
    dlg.TargetTimeCombo()->setCurrentIndex(1);
    dlg.ReferenceDateCombo()->setCurrentIndex(0);
    dlg.ReferenceTimeCombo()->setCurrentIndex(1);
    dlg.ExtractCombo()->setCurrentIndex(2);
    ASSERT_TRUE(dlg.OnExtract());
    // 2.2 h lies after the last sample at 2.0 h and takes its value.
    EXPECT_EQ(Column(m_target, 0, 3), std::vector<double>({22}));
}

} // namespace
