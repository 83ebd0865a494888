// Points gathered from a line database, grid geometry and node arithmetic.
#include <gtest/gtest.h>

#include "database/gridding/ZrGridWork.h"

namespace zd = zr::griddlg;

TEST(GridWork, Placeholder)
{
    zd::Extent e{0, 10, 0, 5, true};
    zr::GridGeometry g;
    ASSERT_TRUE(zd::MakeGridGeometry(e, 1.0, g, nullptr));
    EXPECT_EQ(g.columns, 11);
    EXPECT_EQ(g.rows, 6);
}
