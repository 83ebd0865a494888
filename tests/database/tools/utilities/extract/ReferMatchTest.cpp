// The reference-column matchers against plain searches written out here the
// long way (every bucket pair, every reference point), on random fixtures
// with duplicate keys, ties at equal distance, missing values and keys that
// differ in case.
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "database/tools/utilities/extract/ZrReferMatch.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "tests/common/TestSupport.h"

namespace refermatch_test {

// As a key it is left out of the tables, as a y its pair is dropped, and as a result it means that
// nothing matched.
constexpr double kNull = 4294967295.0;

// ---- the long way ------------------------------------------------------------------

struct SlowNearest {
    // Stays false when no key is both present and finite; the table is then never sized.
    bool valid = false;
    int buckets = 0;
    // Bucket b covers keys from minimum + b * width up to the next bucket. The range is the
    // largest distance accepted, both ends included.
    double width = 0, minimum = 0, range = 0;
    // False when the error range is the null value, which means no limit and makes Find widen its
    // search.
    bool hasRange = false;
    // Pairs of key and y for each bucket, in the order they were appended. That order decides
    // between equal keys and equal distances.
    std::vector<std::vector<std::pair<double, double>>> table;

    // Works in two passes: the first finds the count and the extremes of the keys, which fix the
    // bucket width; the second sorts the pairs into the buckets.
    SlowNearest(const std::vector<double>& xs, const std::vector<double>& ys, double errorRange)
    {
        long long n = 0;
        double mx = 0;
        for (double x : xs) {
            if (x == kNull || !std::isfinite(x))
                continue;
            // The first valid key sets both extremes; starting from 0 would stretch the span for
            // keys that all lie on one side of it.
            if (n == 0)
                minimum = mx = x;
            minimum = std::min(minimum, x);
            mx = std::max(mx, x);
            ++n;
        }
        if (n == 0)
            return;
        valid = true;
        // A quarter as many buckets as keys, but a fixed 10,000 once there are more than 10,000
        // keys: 8 keys give 2 buckets, 10,000 give 2,500 and 10,001 give 10,000. Fewer than 4 keys
        // give 0, which is raised to 1 below.
        long long bn = n > 10000 ? 10000 : n / 4;
        if (mx == minimum) {
            bn = 1;
            // Dividing by an infinite width gives 0 for any finite key, so everything lands in
            // bucket 0 and no division by a zero span occurs.
            width = std::numeric_limits<double>::infinity();
        } else {
            width = bn > 0 ? (mx - minimum) / double(bn) : std::numeric_limits<double>::infinity();
        }
        hasRange = errorRange != kNull;
        range = errorRange;
        // Buckets are never narrower than the range, which lets Find keep to one bucket on each
        // side. With a span of 99 and a range of 60 the count falls to 1; a range beyond the whole
        // span gives 0, raised to 1 below.
        if (hasRange && errorRange > width) {
            bn = (long long)((mx - minimum) / errorRange);
            width = errorRange;
        }
        buckets = int(std::max<long long>(bn, 1));
        table.resize(size_t(buckets));
        for (size_t i = 0; i < xs.size(); ++i) {
            // A key whose y is missing is dropped only here. It still counted towards the number
            // of keys and the extremes, so it influences the bucket layout.
            if (xs[i] == kNull || !std::isfinite(xs[i]) || ys[i] == kNull)
                continue;
            double b = std::floor((xs[i] - minimum) / width);
            // The largest key falls just past the end: with keys from 1 to 100 in two buckets of
            // 49.5, 100 gives 99 / 49.5 = 2 and is moved back into bucket 1.
            b = std::clamp(b, 0.0, double(buckets - 1));
            table[size_t(b)].push_back({xs[i], ys[i]});
        }
    }
    // The first and the last bucket do not count as a reason to stop widening, even when filled.
    // The scan in Find still reads them once the radius covers them.
    bool Usable(long long b) const { return b >= 1 && b <= buckets - 2 && !table[size_t(b)].empty(); }
    // Returns the y of the closest key in the buckets around v, or the null value when none is
    // accepted. Among equals the first one scanned wins.
    double Find(double v) const
    {
        const double gd = std::floor((v - minimum) / width);
        // Written as a negation so that NaN, which fails both comparisons, is refused as well. It
        // also keeps the cast below within the range of an int.
        if (!(gd >= double(INT_MIN) && gd <= double(INT_MAX)))
            return kNull;
        const long long g = (long long)gd;
        // Neighbouring buckets are read even when v's own bucket is filled, because the closest
        // key may lie just across the border.
        long long r = 1;
        // Without a range the radius grows until a filled inner bucket lies exactly r away on
        // either side; the bucket of v itself is not tested. With a range the radius stays 1.
        if (!hasRange && buckets / 2 >= 1)
            while (!Usable(g + r) && !Usable(g - r)) {
                ++r;
                // Ends with a radius one above half the bucket count. A value far outside the keys
                // can then reach no bucket at all and gets the null value: with 10,000 buckets,
                // bucket number 20,000 scans from 14,999 upwards.
                if (r > buckets / 2)
                    break;
            }
        // A distance that is not below this limit is no match, so 1.0e300 finds nothing even when
        // every key shares one bucket.
        double best = 3.4e38, y = kNull;
        // Buckets are read from low to high and pairs in appended order. Together with the strict
        // comparison below this settles ties: for 3.0 among keys 2, 2 and 4 the first 2 wins.
        for (long long b = g - r; b <= g + r; ++b) {
            if (b < 0 || b >= buckets)
                continue;
            for (const auto& [x, value] : table[size_t(b)]) {
                const double d = std::fabs(x - v);
                // Comes before the test for equality, so a negative range refuses even an equal
                // key, while a range of 0 accepts equal keys only.
                if (hasRange && d > range)
                    continue;
                if (d == 0)
                    return value;
                if (d < best) {
                    best = d;
                    y = value;
                }
            }
        }
        return y;
    }
};

// Gives one of 37 codes: 1 to 10 for the digits, 11 to 36 for the letters in either case, and 0
// for every other character.
int SlowCode(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0' + 1;
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 11;
    if (u >= 'A' && u <= 'Z')
        return u - 'A' + 11;
    return 0;
}

struct SlowText {
    // 37 codes for the first character times 37 for the second make 1369 buckets.
    std::vector<std::vector<std::pair<QString, double>>> table = std::vector<std::vector<std::pair<QString, double>>>(1369);
    // The first character weighs 37 times the second, so L1001 goes to 37 * 22 + 2 = 816. A
    // missing character counts as 0, which puts the empty text in bucket 0.
    static int Bucket(const QString& t)
    {
        return (t.size() > 1 ? SlowCode(t[1]) : 0) + 37 * (t.size() > 0 ? SlowCode(t[0]) : 0);
    }
    // A pair without a y is not stored, so it cannot hide a later pair with the same key.
    void Add(const QString& t, double y)
    {
        if (y != kNull)
            table[size_t(Bucket(t))].push_back({t, y});
    }
    // Bucket mates may differ from the third character on, as L1001 and L1002 do, so the full text
    // is compared. The first appended match wins.
    double Find(const QString& t) const
    {
        for (const auto& [key, y] : table[size_t(Bucket(t))])
            if (key.compare(t, Qt::CaseInsensitive) == 0)
                return y;
        return kNull;
    }
};

// Two NaN results count as equal here, which a plain comparison would deny.
bool SameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// ---- nearest value ---------------------------------------------------------------

TEST(ReferMatchTest, NearestValueAgreesWithTheBucketScan)
{
    // The fixed seed gives the same fixtures in every run, so the round printed by a failure can
    // be reproduced.
    std::mt19937_64 random(7);
    // No limit, several real limits, 0 for equal keys only, and -1, which accepts nothing.
    const double ranges[] = {kNull, 0.5, 3.0, 0.1, 1000.0, 0.0, -1.0};
    int checked = 0;
    for (int round = 0; round < 300; ++round) {
        // Every tenth round has 0 to 5 points, which covers empty input and the case of too few
        // keys for a quarter to give a bucket.
        const int n = round % 10 == 0 ? int(random() % 6) : int(random() % 400) + 1;
        // Half steps on a short scale: many equal values and ties at equal
        // distance; sometimes all equal, sometimes a far outlier.
        const int spread = round % 7 == 0 ? 0 : int(random() % 60) + 1;
        std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            xs[size_t(i)] = 0.5 * double(random() % size_t(spread + 1)) - 5.0;
            // The y is the position of the point, so a result shows which of several equal keys
            // was taken.
            ys[size_t(i)] = double(i);
            if (random() % 13 == 0)
                xs[size_t(i)] = kNull;
            if (random() % 11 == 0)
                ys[size_t(i)] = kNull;
            // Negative zero equals 0.0 as a key but carries another sign; the index must treat
            // both alike.
            if (random() % 17 == 0)
                xs[size_t(i)] = -0.0;
        }
        // Stretches the span so far that the other keys all share the first bucket.
        if (round % 5 == 1 && n > 0)
            xs[0] = 1.0e9;
        const double range = ranges[size_t(round) % std::size(ranges)];
        const SlowNearest slow(xs, ys, range);
        zrextract::ZrNearestValueIndex fast;
        ASSERT_EQ(fast.Build(xs, ys, range), slow.valid);
        if (!slow.valid)
            continue;
        // The layout has to agree as well as the values, since it decides how far a search reaches
        // and so when a distant value gets nothing.
        ASSERT_EQ(fast.BucketCount(), slow.buckets);
        // Values far outside the keys, where the bucket number may leave the range of an int,
        // together with the outlier itself, a point close to it and both zeros.
        std::vector<double> probes = {-1.0e12, 1.0e300, -1.0e300, 1.0e9, 1.0e9 + 0.25, 0.0, -0.0, 2.0e9, -40.0};
        // Keys lie on half steps, so quarter steps hit the keys themselves and also the midpoints
        // between neighbours, where ties arise.
        for (int q = 0; q < 60; ++q)
            probes.push_back(0.25 * double(int(random() % size_t(4 * spread + 40))) - 10.0);
        for (double v : probes) {
            ASSERT_TRUE(SameValue(fast.Find(v), slow.Find(v)))
                << "round " << round << " value " << v << " range " << range << " fast " << fast.Find(v) << " slow "
                << slow.Find(v);
            ++checked;
        }
    }
    // Guards against a test that passes because most rounds were skipped: with 69 probes a round,
    // 300 rounds give at most 20,700 checks.
    EXPECT_GT(checked, 10000);
}

TEST(ReferMatchTest, NearestValueOnManyBucketsAgreesWithTheBucketScan)
{
    // More than 40,000 values: 10,000 buckets, most of them empty around an
    // outlier, so the search radius is widened far.
    std::mt19937_64 random(11);
    const int n = 60000;
    std::vector<double> xs(n), ys(n);
    std::uniform_real_distribution<double> along(0.0, 1.0e4);
    for (int i = 0; i < n; ++i) {
        // 60,000 values rounded to whole numbers up to 10,000 repeat many keys, so the order of
        // appending matters here too.
        xs[size_t(i)] = std::round(along(random));
        ys[size_t(i)] = double(i);
    }
    // The two outliers give a span of 1.3e9 and, without a range, buckets 130,000 wide. The keys
    // from 0 to 10,000 all lie in bucket 2307, with one outlier in the first bucket and one in the
    // last.
    xs[5] = 1.0e9;
    xs[6] = -3.0e8;
    for (const double range : {kNull, 0.5, 40.0}) {
        const SlowNearest slow(xs, ys, range);
        zrextract::ZrNearestValueIndex fast;
        ASSERT_TRUE(fast.Build(xs, ys, range));
        // Reaches beyond both outliers, so bucket numbers below 0 and above the last one occur.
        std::uniform_real_distribution<double> probe(-5.0e8, 1.2e9);
        for (int q = 0; q < 3000; ++q) {
            // Odd turns probe the wide empty stretches; even turns take half steps among the dense
            // keys, where x.5 lies midway between two of them.
            const double v = q % 2 ? probe(random) : std::round(along(random) * 2.0) / 2.0;
            ASSERT_TRUE(SameValue(fast.Find(v), slow.Find(v))) << v << " range " << range;
        }
    }
}

TEST(ReferMatchTest, NearestValueCases)
{
    // Reference values 1, 2, 2, 4 (their y 10, 20, 21, 40) and 5 more far
    // away so that the buckets are narrow.
    const std::vector<double> xs = {1, 2, 2, 4, 100, 100, 100, 100, kNull};
    const std::vector<double> ys = {10, 20, 21, 40, 1, 1, 1, 1, 99};
    zrextract::ZrNearestValueIndex index;
    // The null key is not counted, so eight keys make two buckets 49.5 wide: 1, 2, 2 and 4 in the
    // first, the four 100s in the second.
    ASSERT_TRUE(index.Build(xs, ys, kNull));
    EXPECT_EQ(index.Find(2.0), 20.0);  // equal: the first appended
    EXPECT_EQ(index.Find(1.4), 10.0);  // nearer one
    EXPECT_EQ(index.Find(3.0), 20.0);  // tie at equal distance: the first found
    // Building again replaces the earlier content; the same keys now answer within 0.5 only.
    ASSERT_TRUE(index.Build(xs, ys, 0.5));
    EXPECT_EQ(index.Find(4.6), kNull);  // 0.6 away
    EXPECT_EQ(index.Find(4.5), 40.0);   // at the range
    // A missing reference value never matches, not even the null value.
    ASSERT_TRUE(index.Build(std::vector<double>{kNull, 3.0}, std::vector<double>{7.0, 8.0}, kNull));
    // The key 3 is the only one stored. The null value is searched like any other number and finds
    // it as the nearest, so the null key beside it would show up as a 7.
    EXPECT_EQ(index.Find(kNull), 8.0);
    // All equal: one bucket, found from anywhere.
    ASSERT_TRUE(index.Build(std::vector<double>{5, 5, 5, 5, 5, 5, 5, 5}, std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}, kNull));
    EXPECT_EQ(index.BucketCount(), 1);
    EXPECT_EQ(index.Find(-1.0e6), 1.0);
    EXPECT_EQ(index.Find(5.0), 1.0);
    // No valid reference value.
    EXPECT_FALSE(index.Build(std::vector<double>{kNull, kNull}, std::vector<double>{1, 2}, kNull));
    // After a failed build the index answers with the null value and not from the keys of the
    // build before.
    EXPECT_EQ(index.Find(1.0), kNull);
}

// ---- text key ----------------------------------------------------------------------

TEST(ReferMatchTest, TextKeyAgreesWithTheTableScan)
{
    // Covers spellings that differ only in case, the empty text, a single character, keys that
    // share their first two characters, and letters outside A to Z, whose code is 0 in both cases.
    const QStringList names = {QStringLiteral("L1001"), QStringLiteral("l1001"), QStringLiteral("L1002"),
                               QStringLiteral("A"),     QStringLiteral("a"),     QString(),
                               QStringLiteral("ab"),    QStringLiteral("AB"),    QStringLiteral("\u00c9t"),
                               QStringLiteral("\u00e9T"), QStringLiteral("-x"),  QStringLiteral("1"),
                               QStringLiteral("Stn 7"), QStringLiteral("STN 7"), QStringLiteral("stn 8")};
    std::mt19937_64 random(3);
    for (int round = 0; round < 40; ++round) {
        SlowText slow;
        zrextract::ZrTextKeyIndex fast;
        for (int i = 0; i < 60; ++i) {
            const QString t = names[int(random() % size_t(names.size()))];
            // About one pair in five has no y, so often a later pair with the same key has to
            // answer.
            const double y = random() % 5 == 0 ? kNull : double(i);
            slow.Add(t, y);
            fast.Add(t, y);
        }
        for (const QString& t : names)
            EXPECT_EQ(fast.Find(t), slow.Find(t)) << t.toStdString();
        EXPECT_EQ(fast.Find(QStringLiteral("none")), kNull);
    }
    // Only the first two characters count, and their case does not.
    EXPECT_EQ(zrextract::TextKeyBucket(QStringLiteral("L1999")), zrextract::TextKeyBucket(QStringLiteral("l1001")));
    EXPECT_EQ(zrextract::TextKeyBucket(QString()), 0);
}

// ---- the database workers -------------------------------------------------------

// A database at `path` (not saved) with the given numeric and text columns
// and lines of the given values (one vector per column per line).
struct ReferFixtureColumn {
    QString name;
    // 0 makes a numeric column, 1 a text column.
    int style = 0;
};
// The values are indexed by line, then column, then point. The point count of a line comes from
// its first column, so each line needs at least one column and all its columns the same length.
std::unique_ptr<ZrDataBase> MakeReferDb(const QString& path, const std::vector<ReferFixtureColumn>& columns,
                                        const std::vector<std::vector<std::vector<QString>>>& lines)
{
    auto db = std::make_unique<ZrDataBase>();
    db->SetDbPath(path);
    for (const auto& c : columns)
        db->AddChannel(c.name, c.style);
    for (size_t l = 0; l < lines.size(); ++l) {
        const int points = int(lines[l][0].size());
        // Numeric columns are filled from text as well; an empty string there becomes a missing
        // value.
        const int index = db->AddLine(points, QStringLiteral("L"), QString::number(l + 1));
        for (size_t c = 0; c < columns.size(); ++c)
            db->GetLine(index)->GetChannel(int(c))->SetChannelTexts(lines[l][c]);
        // Lines start selected; a test that needs an unselected one clears it afterwards.
        db->SelectLine(index, true);
    }
    db->SetIndex(0);
    return db;
}

// Draws from very few keys so that matches and duplicates are frequent, and leaves about one in
// nine empty. 0 and -0 are different texts but the same number, and the names differ in case.
QString ReferKeyText(std::mt19937_64& random, bool text)
{
    if (random() % 9 == 0)
        return QString();
    if (text) {
        static const char* names[] = {"a1", "A1", "b2", "B2", "c3"};
        return QString::fromLatin1(names[random() % 5]);
    }
    static const char* numbers[] = {"0", "-0", "1", "2", "2.5"};
    return QString::fromLatin1(numbers[random() % 5]);
}

// The exact matcher the long way: every active point against every point of
// every reference line, through GetValue / GetData.
void SlowExact(ZrDataBase& active, ZrDataBase& ref, const std::vector<std::pair<int, int>>& pairs,
               const std::vector<int>& extract, std::vector<std::vector<std::vector<QString>>>& out)
{
    out.clear();
    for (int i = 0; i < active.GetLineCount(); ++i) {
        ZrLine* line = active.GetLine(i);
        const int L = line->GetPointCount();
        // Empty strings are what an unselected line and a point without a match keep. Results are
        // held as text so that numeric and text columns compare alike.
        out.emplace_back(extract.size(), std::vector<QString>(size_t(L)));
        if (!line->GetLineSelect())
            continue;
        for (int j = 0; j < L; ++j) {
            // One missing key is enough to leave the point out, so a gap in the active line never
            // pairs with a gap in the reference.
            bool skip = false;
            for (auto [a, b] : pairs) {
                ZrChannel* ch = line->GetChannel(a);
                if (ch->GetChannelDataStyle() ? ch->GetData(j, false).isEmpty() : ch->GetValue(j) == kNull)
                    skip = true;
            }
            if (skip)
                continue;
            for (int k = 0; k < ref.GetLineCount(); ++k) {
                ZrLine* rl = ref.GetLine(k);
                for (int p = 0; p < rl->GetPointCount(); ++p) {
                    bool match = true;
                    // All pairs have to agree at the same reference point, not each at a point of
                    // its own.
                    for (auto [a, b] : pairs) {
                        ZrChannel* ch = line->GetChannel(a);
                        ZrChannel* rc = rl->GetChannel(b);
                        if (ch->GetChannelDataStyle()) {
                            const QString t = rc->GetData(p, false);
                            match = match && !t.isEmpty() && t.compare(ch->GetData(j, false), Qt::CaseInsensitive) == 0;
                        } else {
                            const double v = rc->GetValue(p);
                            match = match && v != kNull && v == ch->GetValue(j);
                        }
                    }
                    if (match) {
                        for (size_t c = 0; c < extract.size(); ++c)
                            out[size_t(i)][c][size_t(j)] = rl->GetChannel(extract[c])->GetData(p, false);
                        break;
                    }
                }
            }
        }
    }
}

TEST(ReferMatchTest, ExactMatchAgreesWithThePointByPointSearch)
{
    zrtest::ScratchDir dir;
    std::mt19937_64 random(5);
    for (int round = 0; round < 12; ++round) {
        const bool textKey = round % 3 == 2;
        // Active: K1, K2 (text when textKey), Other. Reference: R1, R2, Mag, Name.
        std::vector<std::vector<std::vector<QString>>> activeLines, refLines;
        for (int l = 0; l < 3; ++l) {
            std::vector<std::vector<QString>> cols(3);
            const int points = int(random() % 30) + 1;
            for (int p = 0; p < points; ++p) {
                cols[0].push_back(ReferKeyText(random, false));
                cols[1].push_back(ReferKeyText(random, textKey));
                cols[2].push_back(QString::number(p));
            }
            activeLines.push_back(cols);
        }
        for (int l = 0; l < 4; ++l) {
            std::vector<std::vector<QString>> cols(4);
            const int points = int(random() % 30) + 1;
            for (int p = 0; p < points; ++p) {
                cols[0].push_back(ReferKeyText(random, false));
                cols[1].push_back(ReferKeyText(random, textKey));
                // Line and point can be read from the number, as a line has at most 30 points.
                // About one in seven is missing, so a matched point may still deliver a gap.
                cols[2].push_back(random() % 7 ? QString::number(100 * l + p) : QString());
                cols[3].push_back(QStringLiteral("n%1_%2").arg(l).arg(p));
            }
            refLines.push_back(cols);
        }
        auto active = MakeReferDb(dir.Path() + QStringLiteral("/a%1.zdb").arg(round),
                                  {{QStringLiteral("K1"), 0}, {QStringLiteral("K2"), textKey ? 1 : 0},
                                   {QStringLiteral("Other"), 0}},
                                  activeLines);
        auto ref = MakeReferDb(dir.Path() + QStringLiteral("/Survey2.zdb"),
                               {{QStringLiteral("R1"), 0}, {QStringLiteral("R2"), textKey ? 1 : 0},
                                {QStringLiteral("Mag"), 0}, {QStringLiteral("Name"), 1}},
                               refLines);
        // Unselected in odd rounds; its outputs must then stay empty.
        active->SelectLine(1, round % 2 == 0);
        const int mode = round % 3; // 0: pair one, 1: pair two, 2: both
        std::vector<std::pair<int, int>> pairs;
        if (mode != 1)
            pairs.push_back({0, 0});
        if (mode != 0)
            pairs.push_back({1, 1});
        if (textKey)
            pairs = {{0, 0}, {1, 1}};
        const std::vector<int> extract = {2, 3};
        std::vector<std::vector<std::vector<QString>>> expected;
        // Worked out before the worker runs, since the worker adds its output columns to the
        // active database.
        SlowExact(*active, *ref, pairs, extract, expected);
        // -1 marks an unused pair. In mode 1 the only pair is (1, 1), so the first raw column
        // becomes -1 and the second 1.
        const int rawOne = pairs[0].first == 0 ? 0 : -1;
        const int rawTwo = pairs.back().first == 1 ? 1 : -1;
        std::vector<int> outputs;
        ASSERT_EQ(zrextract::ExtractByExactMatch(*active, *ref, rawOne, rawOne >= 0 ? 0 : -1, rawTwo,
                                                 rawTwo >= 0 ? 1 : -1, extract, {}, nullptr, &outputs),
                  zrextract::ZrReferStatus::Done);
        ASSERT_EQ(outputs.size(), 2u);
        EXPECT_EQ(active->GetLine(0)->GetChannel(outputs[0])->GetChannelName(), QStringLiteral("Survey2_Mag"));
        EXPECT_EQ(active->GetLine(0)->GetChannel(outputs[1])->GetChannelDataStyle(), 1);
        // Includes the unselected line, which gets the output columns but no values.
        for (int i = 0; i < active->GetLineCount(); ++i)
            for (size_t c = 0; c < extract.size(); ++c)
                EXPECT_EQ(active->GetLine(i)->GetChannel(outputs[c])->GetChannelTexts(), expected[size_t(i)][c])
                    << "round " << round << " line " << i << " column " << c;
    }
}

TEST(ReferMatchTest, NearestAndTextWorkersFillSelectedLinesAndKeepNullKeys)
{
    zrtest::ScratchDir dir;
    auto ref = MakeReferDb(dir.Path() + QStringLiteral("/Ref.zdb"),
                           {{QStringLiteral("T"), 0}, {QStringLiteral("Mag"), 0}, {QStringLiteral("Stn"), 1}},
                           {{{"1", "2", "", "4", "8"}, {"10", "20", "30", "40", "80"}, {"A1", "b2", "c3", "B2", "d4"}},
                            {{"2", "5"}, {"21", "50"}, {"x", "y"}}});
    auto active = MakeReferDb(dir.Path() + QStringLiteral("/Act.zdb"),
                              {{QStringLiteral("T"), 0}, {QStringLiteral("Stn"), 1}},
                              {{{"2", "", "3.1", "7"}, {"a1", "B2", "zz", ""}}, {{"1"}, {"A1"}}});
    // The key 1 of this line has a match in the reference, so a value in its output would show
    // that the selection was ignored.
    active->SelectLine(1, false);
    int out = -1;
    ASSERT_EQ(zrextract::ExtractByNearestValue(*active, *ref, 0, 0, 1, {}, nullptr, &out),
              zrextract::ZrReferStatus::Done);
    // 2 takes 20 from the first line, not 21 from the second; the missing key stays missing; 3.1
    // is 0.9 from 4 and 1.1 from 2 and takes 40; 7 is 1 from 8 and takes 80.
    EXPECT_EQ(active->GetLine(0)->GetChannel(out)->GetChannelValues(),
              (std::vector<double>{20, kNull, 40, 80}));
    EXPECT_EQ(active->GetLine(1)->GetChannel(out)->GetChannelValues(), (std::vector<double>{kNull}));
    // The text key: ignoring case, the first appended pair wins.
    ZrDataBase* activeDb = active.get();
    ZrDataBase* refDb = ref.get();
    // Takes the active database back to its own two columns before the next worker adds its
    // output.
    activeDb->DeleteChannel(out);
    ASSERT_EQ(zrextract::ExtractByTextKey(*activeDb, *refDb, 1, 2, 1, {}, nullptr, &out),
              zrextract::ZrReferStatus::Done);
    // a1 finds A1, and B2 finds b2 with 20 before B2 with 40. zz has no partner and the empty key
    // is not searched for.
    EXPECT_EQ(activeDb->GetLine(0)->GetChannel(out)->GetChannelValues(),
              (std::vector<double>{10, 20, kNull, kNull}));
    // No valid reference value.
    auto empty = MakeReferDb(dir.Path() + QStringLiteral("/E.zdb"), {{QStringLiteral("T"), 0}, {QStringLiteral("Mag"), 0}},
                             {{{"", ""}, {"1", "2"}}});
    // Both keys are missing although their y are present, so there is nothing to search. The
    // caller may pass no place for the output index.
    EXPECT_EQ(zrextract::ExtractByNearestValue(*activeDb, *empty, 0, 0, 1, {}, nullptr, nullptr),
              zrextract::ZrReferStatus::InvalidReference);
}

TEST(ReferMatchTest, NullProcessingLeavesTextOutputsAlone)
{
    zrtest::ScratchDir dir;
    auto ref = MakeReferDb(dir.Path() + QStringLiteral("/R.zdb"),
                           {{QStringLiteral("K"), 0}, {QStringLiteral("Mag"), 0}, {QStringLiteral("Name"), 1}},
                           {{{"1", "2", "3", "4", "5", "6"}, {"10", "20", "30", "40", "50", "60"},
                             {"n1", "n2", "n3", "n4", "n5", "n6"}}});
    auto active = MakeReferDb(dir.Path() + QStringLiteral("/A.zdb"), {{QStringLiteral("K"), 0}},
                              {{{"1", "2", "3", "", "5", "6", "9"}}});
    zrextract::ZrReferOptions options;
    options.nullProcessing = 1;
    std::vector<int> outputs;
    // The empty key and the 9, which has no partner, leave gaps at points 3 and 6 of both outputs
    // before the null processing.
    ASSERT_EQ(zrextract::ExtractByExactMatch(*active, *ref, 0, 0, -1, -1, {1, 2}, options, nullptr, &outputs),
              zrextract::ZrReferStatus::Done);
    const std::vector<double> mag = active->GetLine(0)->GetChannel(outputs[0])->GetChannelValues();
    // The gaps are filled (the spline passes through the straight line).
    ASSERT_EQ(mag.size(), 7u);
    for (double v : mag)
        EXPECT_NE(v, kNull);
    // The neighbours 30 and 50 lie on a line that rises by 10 a point, so the filled value has to
    // be 40. The gap at the end is only required to be filled.
    EXPECT_NEAR(mag[3], 40.0, 1e-9);
    EXPECT_EQ(active->GetLine(0)->GetChannel(outputs[1])->GetChannelTexts(),
              (std::vector<QString>{"n1", "n2", "n3", "", "n5", "n6", ""}));
}

} // namespace refermatch_test
