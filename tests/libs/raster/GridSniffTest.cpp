/*
 * Checks the classifier's answer when it is given no bytes.
 */
#include "libs/raster/GridFile.h"
#include <gtest/gtest.h>

TEST(GridSniff, EmptyStartIsUnknown)
{
    EXPECT_EQ(zr::ClassifyGridFileStart("", 0), zr::GridFileUnknown);
}
