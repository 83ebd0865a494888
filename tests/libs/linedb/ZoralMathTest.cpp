// Polygon files and the point-in-polygon test.
#include "libs/linedb/CZoralMath.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <random>

namespace zoralmath_test {

// The returned path names a complete file, because the local QFile flushes and closes when the
// function ends. Opening with WriteOnly truncates, so callers can reuse one name for case after
// case. The open check is an EXPECT because a gtest ASSERT needs a function that returns void.
QString WritePly(const zrtest::ScratchDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.File(QString::fromUtf8(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

using Ring = std::vector<Point2d>;

// One input file and the result expected from both ReadPlyFile overloads. The rings are listed in
// file order, and a header without vertices contributes no ring.
struct PlyCase {
    const char* name;
    QByteArray bytes;
    // Expected return value: 1 as soon as a polygon header was met, even if no vertex follows, and
    // 0 for a file without a header. So 1 with an empty polygon list is a valid pair.
    int ok;
    std::vector<Ring> polygons;
};

// Layouts of every writer of the program, and the damage a reader meets.
const PlyCase kPlyCases[] = {
    {"polygon dialog, CR LF",
     "poly 1\r\n\t\t  1.000000\t\t  2.000000\r\n\t\t  3.500000\t\t -4.000000\r\n\t\t  5.000000\t\t  6.000000\r\n"
     "\r\npoly 2\r\nexclusive\r\n\t\t10.000000\t\t 10.000000\r\n\t\t11.000000\t\t 10.000000\r\n\t\t11.000000\t\t 11.000000\r\n",
     1,
     {{{1, 2}, {3.5, -4}, {5, 6}}, {{10, 10}, {11, 10}, {11, 11}}}},
    {"rectangle dialog, texts as typed",
     "poly 1\r\n\t\t         0\t\t         0\r\n\t\t        10\t\t         0\r\n\t\t        10\t\t         5\r\n\t\t         0\t\t         5\r\n",
     1,
     {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}}},
    {"geographic dialog, leading empty line, LF",
     "\npoly 1\n\t100.000000          \t20.000000           \n\t110.000000          \t20.000000           \n"
     "\t110.000000          \t30.000000           \n",
     1,
     {{{100, 20}, {110, 20}, {110, 30}}}},
    {"mask export with layer names",
     "poly 0 Layer One\n1.5\t\t\t\t2.5\n3\t\t\t\t4\n5\t\t\t\t6\n\npoly 1 Layer One\n-1e3\t\t\t\t+2E2\n0\t\t\t\t0\n1\t\t\t\t1\n\n",
     1,
     {{{1.5, 2.5}, {3, 4}, {5, 6}}, {{-1000, 200}, {0, 0}, {1, 1}}}},
    {"truncated last line, header without vertices, capitals",
     "POLY 1\r\n0 0\r\n1 0\r\n1 1\r\npoly 2\r\n\r\nPoly 3\r\nEXCLUSIVE\r\n7 7\r\n8 7\r\n8 8\r\n9",
     1,
     {{{0, 0}, {1, 0}, {1, 1}}, {{7, 7}, {8, 7}, {8, 8}}}},
    {"remarks, extra columns and lines before the first header skipped",
     "99 99\nnot a header\npoly 1\n0 0 12.5\n# remark\n2 0\nx 1\n2 2\n",
     1,
     {{{0, 0}, {2, 0}, {2, 2}}}},
    {"only headers: read, but empty", "poly 1\r\nexclusive\r\n\r\npoly 2\r\n", 1, {}},
    {"no header at all", "1 2\n3 4\n5 6\n", 0, {}},
    {"empty file", "", 0, {}},
};

TEST(ZoralMathTest, ReadsEveryWritersLayout)
{
    zrtest::ScratchDir dir;
    for (const PlyCase& c : kPlyCases) {
        SCOPED_TRACE(c.name);
        const QString path = WritePly(dir, "case.ply", c.bytes);
        // Both outputs start with a stale entry. The size checks below then fail if the reader
        // appends to what it is given, or leaves it in place when it returns 0.
        std::vector<Point2d> points = {{9, 9}};
        std::vector<int> counts = {9};
        ASSERT_EQ(CZoralMath::ReadPlyFile(path, &points, &counts), c.ok);
        std::vector<std::vector<Point2d>> nested = {{{9, 9}}};
        ASSERT_EQ(CZoralMath::ReadPlyFile(path, nested), c.ok);
        ASSERT_EQ(counts.size(), c.polygons.size());
        ASSERT_EQ(nested.size(), c.polygons.size());
        // Runs through the flat point array across the rings while v restarts for each ring. With
        // counts {3, 3}, the second ring is compared from points[3] on.
        size_t at = 0;
        for (size_t p = 0; p < c.polygons.size(); ++p) {
            const Ring& expected = c.polygons[p];
            ASSERT_EQ(counts[p], static_cast<int>(expected.size()));
            ASSERT_EQ(nested[p].size(), expected.size());
            for (size_t v = 0; v < expected.size(); ++v, ++at) {
                EXPECT_EQ(points[at].x, expected[v].x);
                EXPECT_EQ(points[at].y, expected[v].y);
                EXPECT_EQ(nested[p][v].x, expected[v].x);
                EXPECT_EQ(nested[p][v].y, expected[v].y);
            }
        }
        // After the loops, `at` is the sum of the expected ring sizes, so a surplus point that
        // belongs to no polygon shows up here.
        EXPECT_EQ(points.size(), at);
    }
}

TEST(ZoralMathTest, MissingFileIsUnreadable)
{
    std::vector<Point2d> points;
    std::vector<int> counts;
    EXPECT_EQ(CZoralMath::ReadPlyFile(QStringLiteral("/no/such/file.ply"), &points, &counts), 0);
    // Null outputs are passed along with the missing file, and the call still has to come back
    // with 0.
    EXPECT_EQ(CZoralMath::ReadPlyFile(QStringLiteral("/no/such/file.ply"), nullptr, nullptr), 0);
    std::vector<std::vector<Point2d>> nested;
    EXPECT_EQ(CZoralMath::ReadPlyFile(QStringLiteral("/no/such/file.ply"), nested), 0);
}

TEST(ZoralMathTest, BoundaryCountsAsInside)
{
    // A U shape: the notch between the arms is outside.
    const Ring u = {{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}};
    struct Case {
        double x, y;
        int inside;
        const char* what;
    };
    const Case cases[] = {
        {1, 1, 1, "base"},         {1, 5, 1, "left arm"},     {5, 5, 1, "right arm"},
        {3, 4, 0, "notch"},        {3, 2, 1, "notch floor"},  {0, 3, 1, "left edge"},
        {6, 0, 1, "corner"},       {4, 4, 1, "inner edge"},   {3, 6, 0, "above the notch"},
        {-1, 2, 0, "left, on a vertex's height"}, {7, 6, 0, "right, on the top's height"},
        {3, -0.0001, 0, "just below"}, {5, 6.0001, 0, "just above an arm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CZoralMath::IsPtInPoly(c.x, c.y, u), c.inside);
        EXPECT_EQ(CZoralMath::IsPtInPoly(c.x, c.y, u.data(), static_cast<int>(u.size())), c.inside);
    }
    // A ring written closed gives the same answers.
    Ring closed = u;
    // Repeating the first vertex adds a closing edge of zero length, which must neither count as a
    // crossing nor change what lies on the boundary.
    closed.push_back(u.front());
    for (const Case& c : cases)
        EXPECT_EQ(CZoralMath::IsPtInPoly(c.x, c.y, closed), c.inside) << c.what;
    // Fewer than three vertices contain nothing.
    const Ring segment = {{0, 0}, {1, 1}};
    EXPECT_EQ(CZoralMath::IsPtInPoly(0.5, 0.5, segment), 0);
    // The count of 5 passes the three-vertex minimum, so the null pointer itself has to lead to 0.
    EXPECT_EQ(CZoralMath::IsPtInPoly(0, 0, nullptr, 5), 0);
}

TEST(ZoralMathTest, AgreesWithAnIndependentTestAwayFromTheBoundary)
{
    // A star-shaped ring of 50 vertices, tested at 20000 random points.
    std::mt19937 rng(11);
    // The radii stay positive while the angle grows steadily, so the ring winds once around the
    // origin without crossing itself. The coordinates reach 12, beyond the largest radius of 10,
    // so there are points clearly outside.
    std::uniform_real_distribution<double> radius(2.0, 10.0);
    std::uniform_real_distribution<double> coord(-12.0, 12.0);
    Ring ring;
    QPolygonF reference;
    for (int i = 0; i < 50; ++i) {
        const double a = i * 2.0 * M_PI / 50.0, r = radius(rng);
        ring.push_back({r * std::cos(a), r * std::sin(a)});
        // The reference polygon gets the very same doubles, so a mismatch cannot come from
        // rounding of the vertices.
        reference << QPointF(ring.back().x, ring.back().y);
    }
    int inside = 0;
    for (int i = 0; i < 20000; ++i) {
        const double x = coord(rng), y = coord(rng);
        const int got = CZoralMath::IsPtInPoly(x, y, ring);
        ASSERT_EQ(got != 0, reference.containsPoint(QPointF(x, y), Qt::OddEvenFill)) << x << ", " << y;
        inside += got;
    }
    // With radii averaging 6 the ring covers roughly 113 of the square's 576 units, or about 3900
    // of the 20000 points. The wide bounds catch sampling that falls almost entirely on one side,
    // where the agreement above would prove little.
    EXPECT_GT(inside, 1000);
    EXPECT_LT(inside, 19000);
}

} // namespace zoralmath_test
