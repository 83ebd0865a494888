#include "libs/processing/filters/ProfileFilters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using zr::proc::IsNullValue;

TEST(ProfileFilters, NullValuesAreTheDatabaseNullAndNonFiniteNumbers)
{
    EXPECT_TRUE(IsNullValue(zr::proc::kNullValue));
    EXPECT_TRUE(IsNullValue(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(IsNullValue(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(IsNullValue(0.0));
    EXPECT_FALSE(IsNullValue(4294967294.0));
}

} // namespace
