#include "scene3d/vector/VectorBodyAlg.h"

#include <gtest/gtest.h>

using namespace zr::scene3d;

TEST(VectorBodyAlgGeometry, TooFewPointsDoNotTriangulate)
{
    const CVectorBodyAlg alg;
    std::vector<std::int32_t> triples;
    EXPECT_FALSE(alg.Triangulate({{0, 0}, {1, 0}}, triples));
    EXPECT_TRUE(triples.empty());
}
