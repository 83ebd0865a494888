// The shared data-format list, value <-> text conversion in its formats, and
// the date/time/angle encodings.
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataFormat.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrText.h"
#include "tests/common/TestSupport.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace dataformat_test {

// Every test starts from the built-in formats with its own storage file, so
// nothing reaches the user's real config folder.
class DataFormatTest : public ::testing::Test {
protected:
    // The tests work on one format list that the ProcessTools conversions also read, so what one
    // test adds would be visible to the next. Setting the storage path makes the list load again
    // from that file; in a new folder there is none, which leaves the 15 built-in formats. Formats
    // a test adds start at position 15, and setting the same path again stands in for a restart of
    // the program.
    void SetUp() override { Formats().SetStoragePath(m_dir.File(QStringLiteral("DataFormats.xml"))); }
    // Moving to a second folder, where no test writes a file, drops the formats of the finished
    // test and takes the list off the folder about to go away.
    void TearDown() override { Formats().SetStoragePath(m_spare.File(QStringLiteral("DataFormats.xml"))); }
    static ZrDataFormat& Formats() { return ProcessTools::m_zrDataFormat; }
    QString StorePath() const { return m_dir.File(QStringLiteral("DataFormats.xml")); }

    // Fills a record without checking it, so that tests can also build formats which Add or Modify
    // has to refuse. Parts and separators are given in the order in which they appear in the text.
    static std::unique_ptr<DataFormat> Make(const char* name, int type, int p1, const char* s1, int p2,
                                            const char* s2, int p3)
    {
        auto f = std::make_unique<DataFormat>();
        f->name = QString::fromUtf8(name);
        f->type = type;
        f->part1 = p1;
        f->sep1 = QString::fromUtf8(s1);
        f->part2 = p2;
        f->sep2 = QString::fromUtf8(s2);
        f->part3 = p3;
        return f;
    }

    zrtest::ScratchDir m_dir;
    zrtest::ScratchDir m_spare;
};

// A date that does not exist is recorded as a test failure, and the caller still gets a value
// back, so use this helper only with real dates.
double Date(int y, int m, int d)
{
    double v = 0.0;
    EXPECT_TRUE(ProcessTools::SetYYMMDD(y, m, d, v)) << y << "-" << m << "-" << d;
    return v;
}

// Also used for angles, as degrees, minutes and seconds divide in the same way: 30, 20, 10 gives
// 30 + 20/60 + 10/3600 = 30.336111.
double Hours(int h, int m, double s)
{
    return h + m / 60.0 + s / 3600.0;
}

TEST_F(DataFormatTest, BuiltInPositionsTheProgramRelies)
{
    // The first position open to users equals the number of built-ins, so a new built-in would
    // shift the position of each user format.
    ASSERT_EQ(Formats().GetDataFormatCount(), ZrDataFormat::kFirstUserPosition);
    QStringList names = Formats().GetAllFormatName();
    ASSERT_EQ(names.size(), 15);
    // If a name were dropped here, the entries after it would move and the index checks in the
    // loop below would fail as well.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 15) << "names are the lookup key and must be unique";

    EXPECT_EQ(Formats().GetDataFormat(0)->type, ZR_FMT_NORMAL);
    EXPECT_EQ(Formats().GetDataFormat(1)->type, ZR_FMT_EXP);
    EXPECT_EQ(Formats().GetDataFormat(2)->type, ZR_FMT_TIME);
    EXPECT_EQ(Formats().GetDataFormat(5)->type, ZR_FMT_DATE);
    EXPECT_EQ(Formats().GetDataFormat(10)->type, ZR_FMT_LONLAT);
    EXPECT_EQ(Formats().GetDataFormat(10)->sep1, QStringLiteral("."));
    EXPECT_EQ(Formats().GetDataFormat(11)->type, ZR_FMT_LONLAT);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(ZrDataFormat::IsValid(*Formats().GetDataFormat(i)));
        EXPECT_TRUE(ZrDataFormat::IsBuiltIn(i));
        EXPECT_EQ(Formats().GetDataFormatIndex(names[i]), i);
    }
    // Positions just outside the list and an unknown name give an empty result, so callers have to
    // test it before they use it.
    EXPECT_FALSE(Formats().GetDataFormat(-1).has_value());
    EXPECT_FALSE(Formats().GetDataFormat(15).has_value());
    EXPECT_FALSE(Formats().GetDataFormat(QStringLiteral("no such format")).has_value());
}

// Text of a value in each built-in format, and the value read back from it.
TEST_F(DataFormatTest, EveryBuiltInFormatRoundTrips)
{
    // The tolerance covers what the text leaves out: half a second where whole seconds are shown,
    // and nothing where a date is shown in full.
    struct Case {
        int format;
        int decimals;
        double value;
        const char* text;
        double tolerance;
    };
    const Case cases[] = {
        {0, 3, -12.3456, "-12.346", 1e-3},
        {1, 2, 12345.0, "1.23e+04", 100.0},
        {2, 0, Hours(23, 59, 1), "23:59:01", 0.5 / 3600},
        {2, 2, Hours(7, 5, 1.5), "07:05:01.50", 1e-9},
        {2, 0, 0.0, "00:00:00", 0.0},
        {3, 0, Hours(7, 15, 0), "07:15", 1e-12},
        {4, 0, Hours(23, 59, 1), "235901", 0.5 / 3600},
        {5, 0, Date(2018, 12, 31), "2018/12/31", 0.0},
        {6, 0, Date(2020, 2, 29), "2020-02-29", 0.0},
        {7, 0, Date(2000, 1, 1), "20000101", 0.0},
        {8, 0, Date(1999, 7, 4), "99/07/04", 0.0},
        {8, 0, Date(2007, 3, 9), "07/03/09", 0.0},
        {9, 0, Date(2018, 1, 31), "31/01/2018", 0.0},
        {10, 0, Hours(30, 20, 10), "030.20.10", 0.5 / 3600},
        {10, 1, -Hours(120, 30, 0.2), "-120.30.00.2", 0.05 / 3600},
        {11, 2, Hours(5, 3, 0), "005:03:00.00", 1e-12},
        {12, 0, Hours(45, 0, 0), "045 00 00", 1e-12},
        {13, 0, Date(2018, 12, 31), "12/31/2018", 0.0},
        {14, 0, Date(2018, 12, 31), "31-Dec-2018", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " text " << c.text);
        EXPECT_EQ(ProcessTools::FormatVal2Str(c.format, c.decimals, c.value), QString::fromUtf8(c.text));
        const double back = ProcessTools::FormatStr2Val(c.format, QString::fromUtf8(c.text));
        EXPECT_NEAR(back, c.value, c.tolerance);
        // The text of the value read back is the same text.
        EXPECT_EQ(ProcessTools::FormatVal2Str(c.format, c.decimals, back), QString::fromUtf8(c.text));
    }
}

TEST_F(DataFormatTest, ManagerExamplesShowTheirPresetTexts)
{
    QString text = QStringLiteral("2018/12/31");
    // The value is 2018 + 365/366, the last of the 366 slots a year is divided into.
    ProcessTools::FormatVal2Str(5, 0, 2018.9972677595629, text);
    EXPECT_EQ(text, QStringLiteral("2018/12/31"));
    text = QStringLiteral("23:59:01");
    // The fraction .983611 is 3540.9996 seconds, or 59 minutes and 0.9996 seconds. The text must
    // round this to 01 and not cut it to 00.
    ProcessTools::FormatVal2Str(2, 0, 23.983611, text);
    EXPECT_EQ(text, QStringLiteral("23:59:01"));
    text.clear();
    ProcessTools::FormatVal2Str(10, 0, 30.336111, text);
    EXPECT_EQ(text, QStringLiteral("030.20.10"));
    // The null value has no text: the in/out form leaves the text alone.
    text = QStringLiteral("keep");
    ProcessTools::FormatVal2Str(5, 0, ZR_NULL_VALUE, text);
    EXPECT_EQ(text, QStringLiteral("keep"));
    EXPECT_EQ(ProcessTools::FormatVal2Str(5, 0, ZR_NULL_VALUE), QString());
    // An unknown position prints a plain number.
    EXPECT_EQ(ProcessTools::FormatVal2Str(99, 2, 1.5), QStringLiteral("1.50"));
}

struct Day {
    int y, m, d;
};

// Goes through the date value instead of counting from the parts, so a key tested here depends on
// SetYYMMDD as well as on GetDateDayKey.
long long DayKey(int y, int m, int d)
{
    long long key = 0;
    EXPECT_TRUE(ProcessTools::GetDateDayKey(Date(y, m, d), key)) << y << "-" << m << "-" << d;
    return key;
}

// Days since 1970-01-01 by Qt's own calendar, for years it counts like ours.
long long QtDayKey(int y, int m, int d)
{
    // Taking the difference of two Julian day numbers moves Qt's zero day to 1970-01-01.
    return QDate(y, m, d).toJulianDay() - QDate(1970, 1, 1).toJulianDay();
}

TEST_F(DataFormatTest, DateEncodingKeepsTheManagerExampleAndTheOrderOfDays)
{
    // Counting from zero, 31 December takes slot 365 in common years too, which gives 2018 +
    // 365/366. The first of January takes slot 0, so its value is the bare year.
    EXPECT_EQ(Date(2018, 12, 31), 2018.9972677595629);
    EXPECT_EQ(Date(2018, 1, 1), 2018.0);
    // Every day of leap and common years, and of year 0: the value reads back
    // as its day and is larger than the value of the day before.
    for (int year : {0, 1900, 1999, 2000, 2018, 2020, 9999}) {
        // Year 0 starts at the value 0.0, so the starting point has to lie below that.
        double previous = -1.0;
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                double v = 0.0;
                // The loops offer 31 days for each month, and refusal is how days such as 30
                // February are passed over.
                if (!ProcessTools::SetYYMMDD(year, month, day, v))
                    continue;
                int y = 0, m = 0, d = 0;
                ASSERT_TRUE(ProcessTools::GetYYMMDD(v, y, m, d));
                // Packing the parts into one number compares them in a single step: 31 December
                // 2018 becomes 20181231 on both sides.
                ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day);
                ASSERT_GT(v, previous) << year << "-" << month << "-" << day;
                previous = v;
            }
        }
    }
}

// The day key is a true day count: consecutive calendar days differ by one,
// also where the 366-slot date skips a slot (28 February to 1 March of a
// common year), and the key gives its date back.
TEST_F(DataFormatTest, DayKeyStepsByOnePerCalendarDay)
{
    struct Case {
        Day before, after;
    };
    // The years cover the whole leap rule: 2020 is a leap year, 1900 and 2100 are not, and 2000
    // and 0 are. The remaining pairs cross the end of a month, of a year, and of day zero at 1970.
    const Case cases[] = {
        {{2019, 2, 28}, {2019, 3, 1}},  {{2018, 2, 28}, {2018, 3, 1}},  {{1900, 2, 28}, {1900, 3, 1}},
        {{2100, 2, 28}, {2100, 3, 1}},  {{2020, 2, 28}, {2020, 2, 29}}, {{2020, 2, 29}, {2020, 3, 1}},
        {{2000, 2, 28}, {2000, 2, 29}}, {{2000, 2, 29}, {2000, 3, 1}},  {{0, 2, 29}, {0, 3, 1}},
        {{2018, 12, 31}, {2019, 1, 1}}, {{2020, 12, 31}, {2021, 1, 1}}, {{1999, 12, 31}, {2000, 1, 1}},
        {{0, 12, 31}, {1, 1, 1}},       {{1969, 12, 31}, {1970, 1, 1}}, {{2019, 1, 31}, {2019, 2, 1}},
        {{9999, 12, 30}, {9999, 12, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before.y << "-" << c.before.m << "-" << c.before.d);
        const long long k0 = DayKey(c.before.y, c.before.m, c.before.d);
        const long long k1 = DayKey(c.after.y, c.after.m, c.after.d);
        EXPECT_EQ(k1 - k0, 1);
        for (const Day& day : {c.before, c.after}) {
            double back = 0.0;
            // Going back from the key must give the same double and not merely a near one, so
            // dates can be compared with ==.
            ASSERT_TRUE(ProcessTools::SetDateDayKey(DayKey(day.y, day.m, day.d), back));
            EXPECT_EQ(back, Date(day.y, day.m, day.d)) << "the key gives the same date value back";
            // Qt's calendar has no year 0, so the comparison starts with year 1.
            if (day.y >= 1)
                EXPECT_EQ(DayKey(day.y, day.m, day.d), QtDayKey(day.y, day.m, day.d));
        }
    }
    EXPECT_EQ(DayKey(1970, 1, 1), 0);
    // From 1 January of year 0 to 1 January 1970 there are 719528 days, so keys before 1970 are
    // negative and a negative key is no error.
    EXPECT_EQ(DayKey(0, 1, 1), -719528);
    // Whole years walked day by day, into the next year: one step a day, and
    // the same count as Qt's calendar.
    for (int year : {1, 1899, 1900, 1999, 2000, 2018, 2019, 2020, 9998}) {
        double v = Date(year, 1, 1);
        long long key = DayKey(year, 1, 1);
        // With 400 steps each walk passes a year end whether the year has 365 or 366 days.
        // Starting in 9998 keeps the last walk inside 9999, the final year that has dates.
        for (int step = 0; step < 400; ++step) {
            double next = 0.0;
            ASSERT_TRUE(ProcessTools::SetDateDayKey(key + 1, next));
            // Neighbouring keys must also give growing date values, or sorting by date and sorting
            // by key would disagree.
            ASSERT_GT(next, v);
            long long nextKey = 0;
            ASSERT_TRUE(ProcessTools::GetDateDayKey(next, nextKey));
            ASSERT_EQ(nextKey, key + 1);
            int y = 0, m = 0, d = 0;
            ASSERT_TRUE(ProcessTools::GetYYMMDD(next, y, m, d));
            ASSERT_EQ(nextKey, QtDayKey(y, m, d)) << y << "-" << m << "-" << d;
            v = next;
            key = nextKey;
        }
    }
    // The slot the 366-slot year keeps for 29 February of a common year reads
    // as 1 March, and so does its key.
    long long phantom = 0;
    // January fills slots 0 to 30 and February starts at 31, so slot 59 is the place of 29
    // February.
    ASSERT_TRUE(ProcessTools::GetDateDayKey((2019.0 * 366 + 59) / 366.0, phantom));
    EXPECT_EQ(phantom, DayKey(2019, 3, 1));
    // Outside years 0-9999 there is no date.
    double v = 0.0;
    long long k = 0;
    // One day beyond either end is enough to be refused, and the output is then set to the null
    // value.
    EXPECT_FALSE(ProcessTools::SetDateDayKey(DayKey(0, 1, 1) - 1, v));
    EXPECT_EQ(v, ZR_NULL_VALUE);
    EXPECT_FALSE(ProcessTools::SetDateDayKey(DayKey(9999, 12, 31) + 1, v));
    EXPECT_FALSE(ProcessTools::GetDateDayKey(ZR_NULL_VALUE, k));
    EXPECT_FALSE(ProcessTools::GetDateDayKey(-1.0, k));
}

// Time keys of samples on both sides of a day end are as far apart as the
// clock says, and a key splits back into its date and time.
TEST_F(DataFormatTest, TimeKeysAreSecondsAcrossDayEnds)
{
    struct Case {
        Day before;
        double beforeHours;
        Day after;
        double afterHours;
        double seconds; // after - before
    };
    // The first two cases have the same clock times on the same days of the year. In 2019 they are
    // one hour apart; in 2020 the leap day between them adds another 86400 seconds.
    const Case cases[] = {
        {{2019, 2, 28}, 23.5, {2019, 3, 1}, 0.5, 3600.0},
        {{2020, 2, 28}, 23.5, {2020, 3, 1}, 0.5, 86400.0 + 3600.0},
        {{2018, 12, 31}, Hours(23, 59, 59), {2019, 1, 1}, 0.0, 1.0},
        {{2018, 6, 1}, 0.0, {2018, 6, 1}, Hours(12, 0, 1), 43201.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before.y << "-" << c.before.m << "-" << c.before.d);
        const double d0 = Date(c.before.y, c.before.m, c.before.d);
        const double d1 = Date(c.after.y, c.after.m, c.after.d);
        double t0 = 0.0, t1 = 0.0;
        ASSERT_TRUE(ProcessTools::GetDateTimeKey(d0, c.beforeHours, t0));
        ASSERT_TRUE(ProcessTools::GetDateTimeKey(d1, c.afterHours, t1));
        EXPECT_NEAR(t1 - t0, c.seconds, 1e-4);
        // Both ends of the pair are split again. The date has to come back exactly, while the
        // hours may differ by a tiny rounding error.
        for (const auto& [t, date, hours] : {std::tuple{t0, d0, c.beforeHours}, std::tuple{t1, d1, c.afterHours}}) {
            double backDate = 0.0, backHours = 0.0;
            ASSERT_TRUE(ProcessTools::SplitDateTimeKey(t, backDate, backHours));
            EXPECT_EQ(backDate, date);
            EXPECT_NEAR(backHours, hours, 1e-9);
        }
    }
    // The outputs start at zero, so the null checks below show that a refused call overwrites
    // them.
    double t = 0.0, date = 0.0, hours = 0.0;
    EXPECT_FALSE(ProcessTools::GetDateTimeKey(ZR_NULL_VALUE, 1.0, t));
    EXPECT_EQ(t, ZR_NULL_VALUE);
    EXPECT_FALSE(ProcessTools::GetDateTimeKey(Date(2018, 1, 1), ZR_NULL_VALUE, t));
    EXPECT_FALSE(ProcessTools::SplitDateTimeKey(NAN, date, hours));
    // A finite number can be refused too: 1e300 lies far beyond any day that has a date.
    EXPECT_FALSE(ProcessTools::SplitDateTimeKey(1e300, date, hours));
    EXPECT_EQ(date, ZR_NULL_VALUE);
    EXPECT_EQ(hours, ZR_NULL_VALUE);
}

TEST_F(DataFormatTest, InvalidDatesTimesAndValuesAreRefused)
{
    double v = 0.0;
    EXPECT_FALSE(ProcessTools::SetYYMMDD(2019, 2, 29, v));
    EXPECT_EQ(v, ZR_NULL_VALUE);
    EXPECT_FALSE(ProcessTools::SetYYMMDD(2018, 13, 1, v));
    EXPECT_FALSE(ProcessTools::SetYYMMDD(2018, 4, 31, v));
    EXPECT_FALSE(ProcessTools::SetYYMMDD(-1, 1, 1, v));
    // The limit is past 24, not past 23, as the text 24:00:00 is read as 24 hours in another test.
    EXPECT_FALSE(ProcessTools::SetHHMMSS(25, 0, 0, v));
    EXPECT_FALSE(ProcessTools::SetHHMMSS(12, 60, 0, v));
    EXPECT_TRUE(ProcessTools::SetHHMMSS(23, 59, 1, v));
    EXPECT_NEAR(v, 23.98361111, 1e-8);
    int a = 0, b = 0, c = 0;
    double s = 0.0;
    // The null value, a negative number, NaN and infinity are all reported through the return
    // value, so callers have to check it before they use the parts.
    EXPECT_FALSE(ProcessTools::GetYYMMDD(ZR_NULL_VALUE, a, b, c));
    EXPECT_FALSE(ProcessTools::GetYYMMDD(-3.0, a, b, c));
    EXPECT_FALSE(ProcessTools::GetYYMMDD(std::nan(""), a, b, c));
    EXPECT_FALSE(ProcessTools::GetHHMMSS(ZR_NULL_VALUE, a, b, s));
    EXPECT_FALSE(ProcessTools::GetDEGMMSS(INFINITY, a, b, s));
}

TEST_F(DataFormatTest, MalformedTextsReadAsNull)
{
    struct Case {
        int format;
        const char* text;
    };
    // Some texts have the right shape but a part out of range, such as 25:61:00. Others lack a
    // part, have letters in it, or give the year with the wrong number of digits for formats 5 and
    // 8. The bare numbers 25 and -400 fail because, even as stored values, they are no time of day
    // and no angle. Position 99 does not exist and takes plain numbers only.
    const Case cases[] = {
        {2, "25:61:00"}, {2, "25:00:00"},   {2, "12:60:00"},   {2, "12:30:60"},  {2, "-1:00:00"},
        {2, "ab:cd:ef"}, {2, ""},           {2, "   "},        {2, "12::30"},    {2, "1 2:30:00"},
        {3, "12:5x"},    {4, "12300"},   {2, "25"},   {10, "-400"},      {5, "2018/13/01"}, {5, "2019/02/29"}, {5, "2018/12"},
        {5, "18/12/31"}, {5, "2018/1x/31"}, {8, "2018/12/31"}, {10, "30.61.00"},  {10, "400.00.00"},
        {10, "a.b.c"},   {14, "31-Dex-2018"}, {0, "abc"},      {0, "1.5e"},      {0, "0x10"},
        {0, "inf"},      {0, "1,5"},        {99, "12:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " text '" << c.text << "'");
        EXPECT_EQ(ProcessTools::FormatStr2Val(c.format, QString::fromUtf8(c.text)), ZR_NULL_VALUE);
    }
}

TEST_F(DataFormatTest, ReadingIsLenientWhereItIsSafe)
{
    struct Case {
        int format;
        const char* text;
        double value;
    };
    // When a text fits its format, that reading comes before the plain number: 235901.5 in format
    // 4 means 23:59:01.5. Format 3 needs a colon, so there 12 is taken as the stored value of 12
    // hours. Where the separator itself is a blank, as in format 12, several blanks in a row count
    // as one.
    const Case cases[] = {
        // A stored value typed into a formatted column is that value.
        {5, "2018.5", 2018.5},
        {10, "30.336111", 30.336111},
        {0, " -1.5e3 ", -1500.0},
        {3, "12", 12.0},
        {4, "235901.5", Hours(23, 59, 1.5)},
        // Blanks around the parts, one-digit fields, full month names.
        {5, " 2018 / 1 / 2 ", Date(2018, 1, 2)},
        {14, "1-DECEMBER-2018", Date(2018, 12, 1)},
        {14, "01-dec-2018", Date(2018, 12, 1)},
        {2, "24:00:00", 24.0},
        {12, "30   20   10", Hours(30, 20, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " text '" << c.text << "'");
        EXPECT_NEAR(ProcessTools::FormatStr2Val(c.format, QString::fromUtf8(c.text)), c.value, 1e-9);
    }
}

// The decimal-places tool splits a value, rounds its seconds and hands
// "%d:%d:%f" or "%d.%d.%f" texts to formats 2 and 10; they must read back.
TEST_F(DataFormatTest, SplitTextsOfTheRoundingToolReadBack)
{
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> hours(0.0, 24.0);
    std::uniform_real_distribution<double> angles(-180.0, 180.0);
    for (int i = 0; i < 2000; ++i) {
        // The first pass uses a fixed time whose seconds, 0.999996, lie just below a whole second.
        const double t = i == 0 ? 23.98361111 : hours(rng);
        int h = 0, m = 0;
        double s = 0.0;
        ASSERT_TRUE(ProcessTools::GetHHMMSS(t, h, m, s));
        ASSERT_GE(s, 0.0);
        ASSERT_LT(s, 60.0);
        const QString text = zr::Format("%d:%d:%f", h, m, s);
        // Printing with six decimals loses at most half a millionth of a second, and the tolerance
        // is one millionth of a second expressed in hours.
        ASSERT_NEAR(ProcessTools::FormatStr2Val(2, text), t, 1e-6 / 3600) << text.toStdString();

        // Both fixed angles have zero degrees, so the minus sign moves to the minutes or the
        // seconds. For -0.5 the text is 0.-30.0.000000, and reading has to accept a sign there.
        const double a = i == 0 ? -0.5 : (i == 1 ? -0.001 : angles(rng));
        ASSERT_TRUE(ProcessTools::GetDEGMMSS(a, h, m, s));
        const QString geo = zr::Format("%d.%d.%f", h, m, s);
        ASSERT_NEAR(ProcessTools::FormatStr2Val(10, geo), a, 1e-6 / 3600) << geo.toStdString();
    }
    // Seconds rounded up to 60 without a carry still read.
    EXPECT_NEAR(ProcessTools::FormatStr2Val(10, QStringLiteral("30.20.60.000000")), Hours(30, 21, 0), 1e-12);
}

TEST_F(DataFormatTest, SplittingCarriesTheSignOnTheFirstNonZeroPart)
{
    struct Case {
        double value;
        int first, minute;
        double second;
    };
    // An integer zero cannot carry a sign, so the minus goes to the first part that is not zero
    // and the parts after it stay positive. Thus -30.5 splits into -30 and 30, while -0.5 splits
    // into 0 and -30. For -0.001 only the seconds are left, at -3.6.
    const Case cases[] = {
        {23.98361111, 23, 59, 0.999996},
        {-30.5, -30, 30, 0.0},
        {-0.5, 0, -30, 0.0},
        {-0.001, 0, 0, -3.6},
        {1.0 - 1e-15, 1, 0, 0.0}, // rounding noise is no part of its own
        {12.0, 12, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        int f = 0, m = 0;
        double s = 0.0;
        ASSERT_TRUE(ProcessTools::GetDEGMMSS(c.value, f, m, s));
        // The whole parts are compared exactly, so 1.0 - 1e-15 must not come out as 0, 59 and
        // almost 60 seconds.
        EXPECT_EQ(f, c.first);
        EXPECT_EQ(m, c.minute);
        EXPECT_NEAR(s, c.second, 1e-5);
    }
}

TEST_F(DataFormatTest, SpecialFormatOfATextIsTheFirstThatReadsIt)
{
    struct Case {
        const char* text;
        int format;
        bool withSplit;
    };
    // Formats are tried by position, and a failed range check passes the text on. 12:30:05 stops
    // at time format 2, but 30:20:10 has too many hours and ends at angle format 11. 12/31/2018
    // has no month 31, so format 9 refuses it and 13 accepts it. A result of 0 means that no
    // special format fits. The text 123000 fits format 4 but contains no separator, so the second
    // check is false.
    const Case cases[] = {
        {"12:30:05", 2, true},    {"12:30", 3, true},         {"2018/12/31", 5, true},
        {"2018-12-31", 6, true},  {"99/07/04", 8, true},      {"31/12/2018", 9, true},
        {"30.20.10", 10, true},   {"30:20:10", 11, true},     {"12/31/2018", 13, true},
        {"31-Dec-2018", 14, true}, {"abc", 0, false},         {"12.5", 0, false},
        {"123000", 4, false},     {"", 0, false},             {"1-2-3-4", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ProcessTools::IsSpecialDataFmt(QString::fromUtf8(c.text)), c.format);
        EXPECT_EQ(ProcessTools::IsNumberWithSplit(QString::fromUtf8(c.text)), c.withSplit);
    }
}

TEST_F(DataFormatTest, UserFormatsFollowTheBuiltInsAndPersistAfterSave)
{
    EXPECT_FALSE(Formats().Add(Make("bad", ZR_FMT_DATE, ZR_PART_YEAR4, "/", ZR_PART_NONE, "/", ZR_PART_NONE)))
        << "Year(4) / None / None repeats None";
    // A day part does not belong in a time format, even though both parts are known and differ.
    EXPECT_FALSE(Formats().Add(Make("mixed", ZR_FMT_TIME, ZR_PART_HOUR, ":", ZR_PART_DAY2, "", ZR_PART_NONE)));
    EXPECT_FALSE(Formats().Add(Make("", ZR_FMT_TIME, ZR_PART_HOUR, ":", ZR_PART_MINUTE, "", ZR_PART_NONE)));
    EXPECT_FALSE(Formats().Add(nullptr));
    ASSERT_TRUE(Formats().Add(Make("Stunde und Minute", ZR_FMT_TIME, ZR_PART_HOUR, " h ", ZR_PART_MINUTE, "", ZR_PART_NONE)));
    // The quote, the angle brackets, the ampersand, the tab and the Chinese characters must
    // survive storage as XML, which is checked after the reload below.
    ASSERT_TRUE(Formats().Add(Make("日期\"<&>", ZR_FMT_DATE, ZR_PART_DAY2, "日", ZR_PART_MONTH2, "\t", ZR_PART_YEAR4)));
    EXPECT_FALSE(Formats().Add(Make("yyyy/mm/dd", ZR_FMT_DATE, ZR_PART_DAY2, ".", ZR_PART_MONTH2, ".", ZR_PART_YEAR4)))
        << "a taken name is refused";
    // The name alone decides here: the parts differ from those of the first format, yet the record
    // is refused.
    EXPECT_FALSE(Formats().Add(Make("Stunde und Minute", ZR_FMT_TIME, ZR_PART_MINUTE, ":", ZR_PART_SECOND, "", ZR_PART_NONE)));
    // Only the two accepted formats count; the refused ones take up no position.
    ASSERT_EQ(Formats().GetDataFormatCount(), 17);
    EXPECT_EQ(Formats().GetDataFormatIndex(QStringLiteral("Stunde und Minute")), 15);
    EXPECT_EQ(ProcessTools::FormatVal2Str(15, 0, Hours(9, 5, 0)), QStringLiteral("09 h 05"));
    EXPECT_EQ(ProcessTools::FormatVal2Str(16, 0, Date(2018, 12, 31)), QStringLiteral("31日12\t2018"));
    EXPECT_NEAR(ProcessTools::FormatStr2Val(16, QStringLiteral("31日12\t2018")), Date(2018, 12, 31), 0.0);

    ASSERT_TRUE(Formats().Save());
    // A fresh load of the same file (as at the next start) gives the same list.
    Formats().SetStoragePath(StorePath());
    ASSERT_EQ(Formats().GetDataFormatCount(), 17);
    const std::optional<DataFormat> f = Formats().GetDataFormat(16);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->name, QStringLiteral("日期\"<&>"));
    EXPECT_EQ(f->sep1, QStringLiteral("日"));
    EXPECT_EQ(f->sep2, QStringLiteral("\t"));
    EXPECT_EQ(Formats().GetDataFormat(15)->sep1, QStringLiteral(" h "));
}

TEST_F(DataFormatTest, BuiltInsCannotBeChangedUserFormatsCan)
{
    // The record carries the name x so that a later check can show that Modify takes over
    // everything but the name.
    const DataFormat values = *Make("x", ZR_FMT_DATE, ZR_PART_DAY2, ".", ZR_PART_MONTH2, ".", ZR_PART_YEAR4);
    EXPECT_FALSE(Formats().Modify(QStringLiteral("yyyy/mm/dd"), values));
    EXPECT_FALSE(Formats().Delete(QStringLiteral("yyyy/mm/dd")));
    EXPECT_FALSE(Formats().Delete(QStringLiteral("Normal")));
    EXPECT_EQ(Formats().GetDataFormat(5)->sep1, QStringLiteral("/"));

    ASSERT_TRUE(Formats().Add(Make("A", ZR_FMT_DATE, ZR_PART_YEAR4, "-", ZR_PART_MONTH2, "", ZR_PART_NONE)));
    ASSERT_TRUE(Formats().Add(Make("B", ZR_FMT_TIME, ZR_PART_MINUTE, ":", ZR_PART_SECOND, "", ZR_PART_NONE)));
    EXPECT_FALSE(Formats().Modify(QStringLiteral("nobody"), values));
    // A change is checked like a new format, and using the year twice is refused.
    EXPECT_FALSE(Formats().Modify(QStringLiteral("A"), *Make("A", ZR_FMT_DATE, ZR_PART_YEAR4, "", ZR_PART_YEAR4, "", ZR_PART_NONE)));
    ASSERT_TRUE(Formats().Modify(QStringLiteral("A"), values));
    EXPECT_EQ(Formats().GetDataFormat(15)->name, QStringLiteral("A")) << "the name stays";
    EXPECT_EQ(ProcessTools::FormatVal2Str(15, 0, Date(2018, 12, 31)), QStringLiteral("31.12.2018"));
    ASSERT_TRUE(Formats().Delete(QStringLiteral("A")));
    EXPECT_FALSE(Formats().Delete(QStringLiteral("A")));
    // A position is not a lasting handle for a user format: B moves from 16 to 15 when A is
    // deleted. The name still finds it.
    EXPECT_EQ(Formats().GetDataFormatIndex(QStringLiteral("B")), 15) << "later formats move up";
    ASSERT_TRUE(Formats().Save());
    Formats().SetStoragePath(StorePath());
    EXPECT_EQ(Formats().GetAllFormatName().mid(15), QStringList{QStringLiteral("B")});
}

TEST_F(DataFormatTest, MissingPartsInTheMiddleDropTheirSeparator)
{
    // The separator that follows a missing part is dropped with it. Here the + goes and the -
    // stays; in the next format the ? goes and the colon stays.
    ASSERT_TRUE(Formats().Add(Make("year-month", ZR_FMT_DATE, ZR_PART_YEAR4, "-", ZR_PART_NONE, "+", ZR_PART_MONTH2)));
    ASSERT_TRUE(Formats().Add(Make("min:sec", ZR_FMT_TIME, ZR_PART_NONE, "?", ZR_PART_MINUTE, ":", ZR_PART_SECOND)));
    EXPECT_EQ(ProcessTools::FormatVal2Str(15, 0, Date(2018, 12, 31)), QStringLiteral("2018-12"));
    // A text without a day reads as the first of the month.
    EXPECT_EQ(ProcessTools::FormatStr2Val(15, QStringLiteral("2018-12")), Date(2018, 12, 1));
    // Without hours the minutes hold the whole time.
    EXPECT_EQ(ProcessTools::FormatVal2Str(16, 1, Hours(2, 3, 4.2)), QStringLiteral("123:04.2"));
    // The leading 123 minutes become 2 hours and 3 minutes, so the usual limit of 59 cannot apply
    // to minutes that have no hours before them.
    EXPECT_NEAR(ProcessTools::FormatStr2Val(16, QStringLiteral("123:04.25")), Hours(2, 3, 4.25), 1e-12);
}

TEST_F(DataFormatTest, DamagedStorageLeavesTheBuiltIns)
{
    QFile file(StorePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text breaks off inside a tag, so it is no complete XML document.
    file.write("<Settings><Root name=\"DataFormats\"><Element");
    file.close();
    Formats().SetStoragePath(StorePath());
    EXPECT_EQ(Formats().GetDataFormatCount(), 15);

    // Records that are not valid formats, and an absurd count, are skipped.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The count claims far more records than the three that follow, so loading must not rely on
    // it. The record named bad differs from the good one only in its name and its first part, and
    // the last one takes the name of a built-in.
    file.write("<Settings><Root name=\"DataFormats\"><Element name=\"DataFormats:User\">"
               "<Item key=\"User:Count\">999999999</Item>"
               "<Item key=\"User:Name-0\">ok</Item><Item key=\"User:Type-0\">3</Item>"
               "<Item key=\"User:Part1-0\">6</Item><Item key=\"User:Part2-0\">7</Item><Item key=\"User:Part3-0\">0</Item>"
               "<Item key=\"User:Name-1\">bad</Item><Item key=\"User:Type-1\">3</Item>"
               "<Item key=\"User:Part1-1\">2</Item><Item key=\"User:Part2-1\">7</Item><Item key=\"User:Part3-1\">0</Item>"
               "<Item key=\"User:Name-2\">Normal</Item><Item key=\"User:Type-2\">3</Item>"
               "<Item key=\"User:Part1-2\">6</Item><Item key=\"User:Part2-2\">7</Item><Item key=\"User:Part3-2\">0</Item>"
               "</Element></Root></Settings>");
    file.close();
    Formats().SetStoragePath(StorePath());
    EXPECT_EQ(Formats().GetAllFormatName().mid(15), QStringList{QStringLiteral("ok")});
}

// The format manager edits the shared list while a worker thread formats and
// reads values in it. Every reader must see one whole state of the list: a
// record that is there, or none; never a record being changed or freed.
TEST_F(DataFormatTest, ReadersAndAnEditorShareTheListSafely)
{
    // These are patterns that the editor copies on each pass, because Add takes ownership of the
    // record it is given.
    const auto w1 = Make("W1", ZR_FMT_TIME, ZR_PART_HOUR, " h ", ZR_PART_MINUTE, "", ZR_PART_NONE);
    const auto w1b = Make("W1", ZR_FMT_TIME, ZR_PART_HOUR, " u ", ZR_PART_MINUTE, "", ZR_PART_NONE);
    const auto w2 = Make("W2", ZR_FMT_TIME, ZR_PART_MINUTE, ":", ZR_PART_SECOND, "", ZR_PART_NONE);
    // 9:05 gives a different text in each state of the list: 09 h 05 or 09 u 05 from W1, 545:00
    // from W2, since 9 * 60 + 5 = 545 minutes, and a plain 9 without a user format.
    const double value = Hours(9, 5, 0);
    // What position 15 can show: W1 before or after its change, W2 once W1
    // is gone, or a plain number while no user format exists.
    const std::set<std::string> allowed = {"09 h 05", "09 u 05", "545:00", "9"};

    std::atomic<bool> done{false};
    std::atomic<int> faults{0};
    std::atomic<int> started{0};
    std::thread editor([&] {
        // Edit only while every reader is reading.
        while (started.load() < 3)
            std::this_thread::yield();
        for (int i = 0; i < 3000; ++i) {
            // The order gives each state its turn. W1 takes position 15 and W2 takes 16, W1 is
            // changed, and deleting it moves W2 to 15 before that goes too. The first edit to fail
            // skips the rest of its pass and counts as one fault.
            if (!Formats().Add(std::make_unique<DataFormat>(*w1)) || !Formats().Add(std::make_unique<DataFormat>(*w2))
                || !Formats().Modify(QStringLiteral("W1"), *w1b) || !Formats().Delete(QStringLiteral("W1"))
                || !Formats().Delete(QStringLiteral("W2")))
                ++faults;
        }
        done = true;
    });
    std::vector<std::thread> readers;
    // Each reader writes to its own list, so no lock is needed, and the lists are examined only
    // after the joins.
    std::vector<std::vector<std::string>> seen(3);
    for (int r = 0; r < 3; ++r) {
        // The reader number is captured by value because the loop changes r while the threads run.
        readers.emplace_back([&, r] {
            ++started;
            while (!done) {
                const QString text = ProcessTools::FormatVal2Str(15, 0, value);
                if (!allowed.count(text.toStdString()))
                    seen[r].push_back(text.toStdString());
                // The result is a copy of the record, so it stays usable after the editor has
                // changed or deleted the entry.
                const auto byPosition = Formats().GetDataFormat(15);
                if (byPosition && (!ZrDataFormat::IsValid(*byPosition) || !byPosition->name.startsWith(QLatin1Char('W'))))
                    seen[r].push_back("record at 15: " + byPosition->name.toStdString());
                const auto byName = Formats().GetDataFormat(QStringLiteral("W2"));
                if (byName && (byName->name != QStringLiteral("W2") || byName->part1 != ZR_PART_MINUTE))
                    seen[r].push_back("record named W2: " + byName->name.toStdString());
                const int special = ProcessTools::IsSpecialDataFmt(QStringLiteral("09 h 05"));
                // Only W1 with its h separator reads this text, and W1 never sits anywhere but at
                // 15. While it is changed or gone, the answer is 0.
                if (special != 0 && special != 15)
                    seen[r].push_back("special format " + std::to_string(special));
                const int count = Formats().GetDataFormatCount();
                // The editor holds at most two formats at a time on top of the 15 built-ins.
                if (count < 15 || count > 17)
                    seen[r].push_back("count " + std::to_string(count));
            }
        });
    }
    // The editor has to finish first, since it sets the flag that lets the readers leave their
    // loops.
    editor.join();
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(faults.load(), 0) << "every edit of the single editor succeeds";
    for (const auto& list : seen)
        EXPECT_TRUE(list.empty()) << list.front();
    // Each pass removes what it added, so only the built-in formats may remain.
    EXPECT_EQ(Formats().GetDataFormatCount(), 15);
}

} // namespace dataformat_test
