#include <gtest/gtest.h>

#include <memory>

#include "section/pseudo3d/Pseudo3DParams.h"

using namespace zr::pseudo3d;

TEST(Pseudo3DParams, CopyOfBuiltSetIsUnbuiltAndKeepsOwnGeometry)
{
    Pseudo3D_Griding a;
    a.Built = 1;
    a.Lines = {3};
    a.XCellCount = 40;
    a.Cells.resize(2);
    Pseudo3D_Griding b;
    b.Lines = {1, 2};
    b.XCellCount = 7;
    b.Cells.resize(5);
    b.Built = 1;
    b.Copy(a);
    EXPECT_EQ(b.Built, 0);
    EXPECT_EQ(b.Lines, std::vector<int>({3}));
    EXPECT_EQ(b.XCellCount, 40);
    EXPECT_EQ(b.Cells.size(), 5u);
}
