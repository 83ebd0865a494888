/*
 * Passes once this test, with the gridding header, compiles and links.
 */
#include <gtest/gtest.h>
#include "libs/gridding/Gridder.h"
TEST(GriddingSmoke, Builds) { SUCCEED(); }
