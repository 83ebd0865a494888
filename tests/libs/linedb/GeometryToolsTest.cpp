// Segment against rectangle.
#include "libs/linedb/CGeometryTools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace geometrytools_test {

// Runs a table of segments against one rectangle and checks whether LineIntersectRect reports
// contact, with edges and corners counted as contact. Each case is asked twice, the second time
// with the ends of the segment and the bounds of the rectangle swapped.
TEST(GeometryToolsTest, SegmentTouchesRectangle)
{
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        int touches;
    };
    // Rectangle x 0..10, y 0..5.
    const Case cases[] = {
        {"inside", 1, 1, 2, 2, 1},
        {"one end inside", 5, 2, 20, 30, 1},
        {"crossing through", -5, 2, 15, 3, 1},
        {"crossing diagonally", -1, -1, 11, 6, 1},
        {"ending on an edge", -5, 2, 0, 2, 1},
        {"touching a corner", -1, 6, 1, 4, 1},
        {"along an edge", -3, 0, 13, 0, 1},
        {"point on the edge", 10, 3, 10, 3, 1},
        {"outside left", -5, -5, -1, 10, 0},
        {"parallel above", -5, 6, 15, 6, 0},
        {"passing a corner", -1, 5.5, 0.5, 7, 0},
        {"pointing towards it", 20, 20, 12, 7, 0},
        {"point outside", 11, 3, 11, 3, 0},
        {"vertical beside", 10.001, -4, 10.001, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Any nonzero result counts as a hit. For example, -1,6 to 1,4 passes through 0,5, exactly
        // a corner, while -1,5.5 to 0.5,7 stays above y 5.
        EXPECT_EQ(CGeometryTools::LineIntersectRect(c.x1, c.y1, c.x2, c.y2, 0, 0, 10, 5) != 0, c.touches != 0);
        // Direction of the segment and order of the bounds do not matter.
        EXPECT_EQ(CGeometryTools::LineIntersectRect(c.x2, c.y2, c.x1, c.y1, 10, 5, 0, 0) != 0, c.touches != 0);
    }
    EXPECT_EQ(CGeometryTools::LineIntersectRect(NAN, 1, 2, 2, 0, 0, 10, 5), 0);
}

} // namespace geometrytools_test
