/*
 * Checks how dates and clock hours become running seconds and decimal years, using differences
 * between samples so that no particular starting point for the seconds is assumed.
 */
#include "processing/dialogs/SampleTimes.h"

#include <gtest/gtest.h>

#include <vector>

#include "libs/linedb/ProcessTools.h"
#include "libs/processing/filters/ProfileFilters.h"

namespace {

using namespace zr::proc;

double DateOf(int y, int m, int d)
{
    double v = 0;
    EXPECT_TRUE(ProcessTools::SetYYMMDD(y, m, d, v));
    return v;
}

TEST(SampleTimes, SecondsRunByTheClockAcrossLeapDaysAndYearEnds)
{
    // The samples pair up: 23:59 on 28 February to 00:01 on 1 March is 120 s, and 23:30 to 00:30
    // over New Year is 3600 s. The last has a null date and must stay null.
    const std::vector<double> dates{DateOf(2023, 2, 28), DateOf(2023, 3, 1), DateOf(2023, 12, 31),
                                    DateOf(2024, 1, 1), kNullValue};
    const std::vector<double> hours{23.0 + 59.0 / 60, 1.0 / 60, 23.5, 0.5, 1.0};
    std::vector<double> s(dates.size());
    ASSERT_TRUE(SampleSeconds(dates, hours, kNullValue, s));
    EXPECT_DOUBLE_EQ(s[1] - s[0], 120.0);
    EXPECT_DOUBLE_EQ(s[3] - s[2], 3600.0);
    EXPECT_EQ(s[4], kNullValue);
    // A typed survey date stands for a missing date column.
    std::vector<double> typed(2);
    ASSERT_TRUE(SampleSeconds({}, std::vector<double>{1.0, 2.0}, DateOf(2023, 3, 1), typed));
    EXPECT_DOUBLE_EQ(typed[1] - typed[0], 3600.0);
    // s[1] is 00:01 on the same day: less 60 s is midnight, plus 3600 s is 01:00.
    EXPECT_DOUBLE_EQ(typed[0], s[1] - 60.0 + 3600.0);
    // Five dates against one hour are refused.
    EXPECT_FALSE(SampleSeconds(dates, std::vector<double>{1.0}, kNullValue, s));
}

TEST(SampleTimes, DecimalYearCountsLeapYears)
{
    double y = 0;
    ASSERT_TRUE(DecimalYear(DateOf(2020, 1, 1), 0, y));
    EXPECT_DOUBLE_EQ(y, 2020.0);
    ASSERT_TRUE(DecimalYear(DateOf(2020, 7, 2), 0, y)); // day 183 of 366
    EXPECT_NEAR(y, 2020.0 + 183.0 / 366.0, 1e-12);
    ASSERT_TRUE(DecimalYear(DateOf(2021, 7, 2), 12, y)); // day 182.5 of 365
    EXPECT_NEAR(y, 2021.0 + 182.5 / 365.0, 1e-12);
    EXPECT_FALSE(DecimalYear(kNullValue, 0, y));
}

} // namespace
