/*
 * Checks that a line without a comma splits into one untrimmed field.
 */
#include <gtest/gtest.h>

#include "map/model/import/MapGisText.h"

TEST(MapImportSkeleton, SplitKeepsALineWithoutCommaWhole)
{
    EXPECT_EQ(zr::mapimport::SplitCommaFields(QStringLiteral(" a ")), QStringList{QStringLiteral(" a ")});
}
