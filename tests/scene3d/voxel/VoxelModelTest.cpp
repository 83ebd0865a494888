#include "scene3d/voxel/VoxelModel.h"

#include <gtest/gtest.h>

namespace {
using namespace zr::scene3d::voxel;
TEST(VoxelModel, StartsEmpty)
{
    VoxelModel m;
    EXPECT_EQ(m.GridType, kRegularGrid);
    EXPECT_TRUE(m.Values.empty());
}
} // namespace
