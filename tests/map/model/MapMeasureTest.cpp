// Measuring arithmetic: lengths along clicked points, clockwise angles
// between rays, the read-outs, and a database sample's spreadsheet row.
#include "map/model/MapMeasure.h"

#include <gtest/gtest.h>

using zr::model::D2DPoint;
using zr::model::MapMeasurement;

TEST(MapMeasure, DistanceReadOutsFollowClicksPointerAndUndo)
{
    MapMeasurement m(MapMeasurement::Kind::Distance);
    EXPECT_EQ(m.Anchor(), nullptr);
    EXPECT_EQ(m.PointerText(D2DPoint(1, 1)), QString());
    EXPECT_FALSE(m.Click(D2DPoint(0, 0)));
    EXPECT_EQ(m.ClickText(), QStringLiteral("Length:0.000000"));
    EXPECT_FALSE(m.Click(D2DPoint(3, 4)));
    EXPECT_EQ(m.ClickText(), QStringLiteral("Length:5.000000"));
    // The pointer adds its distance from the last point.
    EXPECT_EQ(m.PointerText(D2DPoint(3, 8)), QStringLiteral("Length:9.000000"));
    EXPECT_EQ(m.Anchor()->x, 3.0);
    EXPECT_EQ(m.CompleteText(), QStringLiteral("Length:5.000000"));
    EXPECT_TRUE(m.Undo());
    EXPECT_EQ(m.Points().size(), 1u);
    EXPECT_EQ(m.PointerText(D2DPoint(0, 2)), QStringLiteral("Length:2.000000"));
    EXPECT_TRUE(m.Undo());
    EXPECT_FALSE(m.Undo());
    EXPECT_EQ(m.Anchor(), nullptr);
}

TEST(MapMeasure, BearingsAndClockwiseAngles)
{
    const D2DPoint v(5, -2);
    const struct {
        double dx, dy, bearing;
    } cases[] = {{0, 10, 0}, {10, 10, 45}, {10, 0, 90}, {3, -3, 135}, {0, -7, 180},
                 {-4, -4, 225}, {-10, 0, 270}, {-1, 1, 315}};
    for (const auto& c : cases)
        EXPECT_NEAR(zr::model::MeasureBearing(v, D2DPoint(v.x + c.dx, v.y + c.dy)), c.bearing, 1e-9)
            << c.dx << "," << c.dy;
    EXPECT_DOUBLE_EQ(zr::model::MeasureTurn(350, 10), 20);
    EXPECT_DOUBLE_EQ(zr::model::MeasureTurn(10, 350), 340);
    EXPECT_DOUBLE_EQ(zr::model::MeasureTurn(90, 90), 0);
}

TEST(MapMeasure, AngleReadOutsAndThirdClickCompletes)
{
    MapMeasurement m(MapMeasurement::Kind::Angle);
    EXPECT_FALSE(m.Click(D2DPoint(0, 0)));  // vertex
    EXPECT_EQ(m.ClickText(), QString());
    EXPECT_EQ(m.PointerText(D2DPoint(10, 0)), QString()); // no ray yet
    EXPECT_FALSE(m.Click(D2DPoint(0, 10))); // first ray, bearing 0
    EXPECT_EQ(m.Anchor()->y, 0.0);          // the rubber line starts at the vertex
    EXPECT_EQ(m.PointerText(D2DPoint(10, 0)), QStringLiteral("Degree\uFF1A90.000000"));
    EXPECT_EQ(m.PointerText(D2DPoint(-10, 0)), QStringLiteral("Degree\uFF1A270.000000"));
    EXPECT_EQ(m.CompleteText(), QString());
    EXPECT_TRUE(m.Click(D2DPoint(-10, 0)));
    EXPECT_EQ(m.CompleteText(), QStringLiteral("Degree\uFF1A270.000000"));
}

TEST(MapMeasure, LinkedRowOfSample)
{
    const struct {
        std::int64_t point, start;
        int increment, rows, row;
    } cases[] = {
        {110, 100, 2, 50, 5},  // a master channel from 100 by 2
        {111, 100, 2, 50, 5},  // between two rows: the row before
        {100, 100, 2, 50, 0},  {198, 100, 2, 50, 49},
        {200, 100, 2, 50, -1}, // past the last row
        {99, 100, 2, 50, -1},  // before the first
        {7, 0, 1, 10, 7},      // no master channel: rows are points
        {10, 0, 1, 10, -1},    {5, 0, 0, 10, -1},
        {std::int64_t(1) << 40, 0, 1, 10, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zr::model::MeasureLinkedRow(c.point, c.start, c.increment, c.rows), c.row) << c.point;
}
