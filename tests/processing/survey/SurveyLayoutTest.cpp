// Survey-line layout: line positions, chords, clipping by the rings, the
// shortest length, the serpentine directions and geographic areas.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "libs/geodesy/GeoRecords.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/CZoralMath.h"
#include "processing/survey/SurveyClip.h"
#include "processing/survey/SurveyLayout.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

// A named namespace: the test files of this target share unity batches.
namespace surveylayout_test {

using Rings = std::vector<SurveyRing>;
using Pieces = std::vector<LineSegment2d>;

// Each ring becomes a "poly N" header, numbered from 1, followed by one "x y" row per vertex. A
// closing vertex is written only if the ring already holds one, so a test chooses between closed
// and unclosed input.
bool WritePly(const QString& path, const Rings& rings)
{
    QByteArray text;
    for (size_t r = 0; r < rings.size(); ++r) {
        // 17 significant digits bring a double back unchanged when the text is parsed. The tests
        // that compare at 1e-6 or 1e-9 therefore measure the layout and not the file format.
        text += "poly " + QByteArray::number(static_cast<int>(r + 1)) + "\r\n";
        for (const Point2d& p : rings[r])
            text += QByteArray::number(p.x, 'g', 17) + " " + QByteArray::number(p.y, 'g', 17) + "\r\n";
    }
    QFile f(path);
    // A short write counts as a failure too. The destructor of f closes the file on return, so the
    // text is on disk before a layout reads it.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The four corners run counter-clockwise when x0 < x1 and y0 < y1, and the first is not repeated
// at the end. Use Closed or Reversed for the other forms.
SurveyRing Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

SurveyRing Reversed(SurveyRing r)
{
    std::reverse(r.begin(), r.end());
    return r;
}

// Gives an area in plain projected coordinates. CoordType and the projection fields keep their
// defaults, and the geographic tests set them on the returned value.
AreaWiringParam Area(const QString& ply, double x, double y, double azimuth, double spacing)
{
    AreaWiringParam p;
    p.PlyPath = ply;
    p.XPoint = x;
    p.YPoint = y;
    p.LineAngle = azimuth;
    p.LineSpacing = spacing;
    // A negative shortest length keeps pieces of any length, as the -1 row of ShortestLength
    // shows.
    p.LineMinLength = -1.0;
    return p;
}

// The outcome of one LayoutSurveyLines call. The vectors start empty, so after a refusal an empty
// vector means the call left no partial result in it.
struct Layout {
    bool ok = false;
    Rings rings;
    Pieces pieces;
    QString message;
};

Layout LayOut(const AreaWiringParam& p)
{
    Layout out;
    out.ok = LayoutSurveyLines(p, out.rings, out.pieces, &out.message);
    return out;
}

// Compares the ends in order, so a piece that covers the right stretch but runs the wrong way
// fails.
void ExpectPiece(const LineSegment2d& s, double x1, double y1, double x2, double y2, double tol = 1e-6)
{
    EXPECT_NEAR(s.x1, x1, tol);
    EXPECT_NEAR(s.y1, y1, tol);
    EXPECT_NEAR(s.x2, x2, tol);
    EXPECT_NEAR(s.y2, y2, tol);
}

// The fixture owns the scratch directory that holds the polygon files, so the paths returned by
// Ply are good for one test.
class SurveyLayoutTest : public ::testing::Test {
protected:
    // The same name overwrites the earlier file. A test that needs two areas at once must pass
    // different names, as RefusedInput does with "lon.ply" and "zigzag.ply".
    QString Ply(const Rings& rings, const char* name = "area.ply")
    {
        const QString path = m_dir.File(QString::fromLatin1(name));
        EXPECT_TRUE(WritePly(path, rings));
        return path;
    }
    zrtest::ScratchDir m_dir;
};

// The lines lie at 550 plus multiples of 100, so x = 50, 150 ... 950 fall inside and give ten
// pieces. The first is the easternmost, and the direction flips from piece to piece. Both windings
// of the rectangle must give the same list.
TEST_F(SurveyLayoutTest, RectangleAlongNorthRunsEastToWestAsASerpentine)
{
    for (const SurveyRing& ring : {Rect(0, 0, 1000, 500), Reversed(Rect(0, 0, 1000, 500))}) {
        const Layout l = LayOut(Area(Ply({ring}), 550, 250, 0, 100));
        ASSERT_TRUE(l.ok) << l.message.toStdString();
        ASSERT_EQ(l.pieces.size(), 10u);
        for (size_t i = 0; i < l.pieces.size(); ++i) {
            const double x = 950.0 - 100.0 * static_cast<double>(i);
            if (i % 2 == 0)
                ExpectPiece(l.pieces[i], x, 0, x, 500);
            else
                ExpectPiece(l.pieces[i], x, 500, x, 0);
        }
        // The rings come back as read: unclosed.
        ASSERT_EQ(l.rings.size(), 1u);
        EXPECT_EQ(l.rings[0].size(), 4u);
    }
}

// 450 and -270 both reduce to 90, so the three azimuths must give one layout. The lines at y = 50
// to 450 are ordered from south to north, whereas the northward lines of the previous test go from
// east to west.
TEST_F(SurveyLayoutTest, AzimuthsOfEastTakeTheLinesAlongX)
{
    const QString ply = Ply({Rect(0, 0, 1000, 500)});
    for (double azimuth : {90.0, 450.0, -270.0}) {
        SCOPED_TRACE(azimuth);
        const Layout l = LayOut(Area(ply, 550, 250, azimuth, 100));
        ASSERT_TRUE(l.ok);
        ASSERT_EQ(l.pieces.size(), 5u);
        for (size_t i = 0; i < l.pieces.size(); ++i) {
            const double y = 50.0 + 100.0 * static_cast<double>(i);
            if (i % 2 == 0)
                ExpectPiece(l.pieces[i], 0, y, 1000, y);
            else
                ExpectPiece(l.pieces[i], 1000, y, 0, y);
        }
    }
}

// The border angles matter most here: 45, 135 and 225 still belong to the row that ends there,
// while 315 already belongs to row 1 and not to row 4. -60 is the same azimuth as 300 and must
// land in row 4 with it.
TEST_F(SurveyLayoutTest, DirectionTableRowsAtTheirBorders)
{
    // Even pieces run along +Y (1), +X (2), -Y (3) or -X (4); odd ones the other way.
    struct Case {
        double azimuth;
        int row;
    } const cases[] = {{45, 1}, {135, 2}, {225, 3}, {315, 1}, {300, 4}, {10, 1}, {100, 2}, {200, 3}, {-60, 4}};
    const QString ply = Ply({Rect(0, 0, 1000, 1000)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.azimuth);
        // The reference point is off the diagonal on purpose: at azimuth 45 the line through it
        // passes 13/√2, about 9.2, from the diagonal, and with spacing 70 no line runs through a
        // corner of the square.
        const Layout l = LayOut(Area(ply, 510, 497, c.azimuth, 70));
        ASSERT_TRUE(l.ok);
        ASSERT_GT(l.pieces.size(), 6u);
        for (size_t i = 0; i < l.pieces.size(); ++i) {
            const LineSegment2d& s = l.pieces[i];
            // Rows 1 and 3 are judged by their progress in Y, rows 2 and 4 by their progress in X.
            // At 45 degrees both change, but the row still names the axis that is checked.
            const double along = (c.row == 1 || c.row == 3) ? s.y2 - s.y1 : s.x2 - s.x1;
            // Rows 1 and 2 start in the positive direction, and each odd piece flips the sign. For
            // row 3, piece 0 must have falling Y and piece 1 rising Y.
            const double sign = (c.row <= 2 ? 1.0 : -1.0) * (i % 2 == 0 ? 1.0 : -1.0);
            EXPECT_GT(along * sign, 0.0) << "piece " << i;
        }
    }
}

// The reference point fixes the phase of the lines and need not lie in the area. From -1234.5, 22
// steps of 100 reach 965.5, the last line before the edge at 1000; the lowest inside is 65.5,
// which makes ten.
TEST_F(SurveyLayoutTest, ReferencePointOutsideKeepsTheSpacingPhase)
{
    const Layout l = LayOut(Area(Ply({Rect(0, 0, 1000, 500)}), -1234.5, 7000, 0, 100));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.pieces.size(), 10u);
    for (size_t i = 0; i < l.pieces.size(); ++i)
        EXPECT_NEAR(l.pieces[i].x1, 965.5 - 100.0 * static_cast<double>(i), 1e-6);
}

// The sign of the spacing may change the order and the direction of the pieces, so the test
// compares only which stretches are covered.
TEST_F(SurveyLayoutTest, NegativeSpacingGivesTheSameLines)
{
    const QString ply = Ply({Rect(0, 0, 1000, 500)});
    const Layout plus = LayOut(Area(ply, 550, 250, 30, 60));
    const Layout minus = LayOut(Area(ply, 550, 250, 30, -60));
    ASSERT_TRUE(plus.ok && minus.ok);
    ASSERT_EQ(plus.pieces.size(), minus.pieces.size());
    // A midpoint is the same whichever way a piece runs. The sum of the two ends times 500 is the
    // midpoint in thousandths, rounded to hide floating-point noise, and sorting removes the order
    // of the pieces.
    auto mids = [](const Pieces& ps) {
        std::vector<std::pair<double, double>> m;
        for (const LineSegment2d& s : ps)
            m.push_back({std::round((s.x1 + s.x2) * 500.0), std::round((s.y1 + s.y2) * 500.0)});
        std::sort(m.begin(), m.end());
        return m;
    };
    EXPECT_EQ(mids(plus.pieces), mids(minus.pieces));
}

// The line at y = 200 crosses four edges: the arms cover x = 0 to 100 and 200 to 300, and the gap
// between them must stay empty. The eight first vertices in both windings change the order in
// which the edges are met, which must not change the result.
TEST_F(SurveyLayoutTest, UShapeGivesBothArmsFromAnyFirstVertex)
{
    const SurveyRing u = {{0, 0}, {300, 0}, {300, 300}, {200, 300}, {200, 100}, {100, 100}, {100, 300}, {0, 300}};
    for (bool reverse : {false, true})
        for (size_t start = 0; start < u.size(); ++start) {
            SCOPED_TRACE(testing::Message() << "start " << start << (reverse ? " reversed" : ""));
            SurveyRing ring(u.begin() + static_cast<std::ptrdiff_t>(start), u.end());
            // The tail goes in first and the skipped head of u is appended, which rotates the ring
            // without losing or repeating a vertex.
            ring.insert(ring.end(), u.begin(), u.begin() + static_cast<std::ptrdiff_t>(start));
            if (reverse)
                ring = Reversed(ring);
            // Spacing 1000 puts the neighbouring lines at y = 1200 and -800, outside the shape, so
            // one line alone produces the pieces.
            const Layout l = LayOut(Area(Ply({ring}), 150, 200, 90, 1000));
            ASSERT_TRUE(l.ok);
            ASSERT_EQ(l.pieces.size(), 2u);
            ExpectPiece(l.pieces[0], 0, 200, 100, 200);
            ExpectPiece(l.pieces[1], 300, 200, 200, 200);
        }
}

// A vertex on the line belongs to two edges, so the same crossing can be found twice. Such repeats
// must not split the piece or add one of zero length.
TEST_F(SurveyLayoutTest, LineThroughVerticesGivesOnePiece)
{
    // A diamond: the line y = 0 passes through two vertices, and a notch
    // touches the line from inside at (0, 0).
    const SurveyRing diamond = {{-100, 0}, {0, -100}, {100, 0}, {0, 100}};
    // At (0, 0) the ring touches the line and turns back up, so the inside continues below it. The
    // halves from -100 to 0 and from 0 to 100 must come out joined.
    const SurveyRing notched = {{-100, 0}, {0, -100}, {100, 0}, {50, 50}, {0, 0}, {-50, 50}};
    for (const SurveyRing& ring : {diamond, notched}) {
        const Layout l = LayOut(Area(Ply({ring}), 0, 0, 90, 1000));
        ASSERT_TRUE(l.ok);
        ASSERT_EQ(l.pieces.size(), 1u);
        ExpectPiece(l.pieces[0], -100, 0, 100, 0);
    }
}

TEST_F(SurveyLayoutTest, LineTouchingACornerIsSkipped)
{
    // Azimuth 315 through the lower-left corner: the line meets the box there
    // only, yet passes the crossing test (the corner counts as below).
    const QString ply = Ply({Rect(0, 0, 100, 100)});
    const Layout touching = LayOut(Area(ply, 0, 0, 315, 1000));
    ASSERT_TRUE(touching.ok) << touching.message.toStdString();
    // A position without a piece is no error: the layout succeeds with an empty list.
    EXPECT_TRUE(touching.pieces.empty());
    // The neighbours of that position are laid out as ever.
    const Layout l = LayOut(Area(ply, 0, 0, 315, 10));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.pieces.size(), 14u);
}

// Ten lines cut both rings, hence 20 pieces without a limit. The limit is inclusive: 0.001 and
// 9.99 keep the pieces of just that length, and 0.0011 drops the ten short ones. A limit of 10
// removes all of them and the layout still succeeds.
TEST_F(SurveyLayoutTest, ShortestLength)
{
    // Pieces 9.99 long from the first ring, 0.001 long from the second.
    const QString ply = Ply({Rect(0, 0, 1000, 9.99), Rect(0, 20, 1000, 20.001)});
    struct Case {
        double minLength;
        size_t pieces;
    } const cases[] = {{-1, 20}, {0, 20}, {0.001, 20}, {0.0011, 10}, {9.99, 10}, {10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minLength);
        AreaWiringParam p = Area(ply, 50, 5, 0, 100);
        p.LineMinLength = c.minLength;
        const Layout l = LayOut(p);
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(l.pieces.size(), c.pieces);
    }
}

// Pieces are grouped by ring in the order of the file, not by position: the ring at x = 3000
// precedes the one at 2000. Within each ring they go from east to west.
TEST_F(SurveyLayoutTest, RingsInFileOrderShareOneAlternation)
{
    // The second ring is closed in the file, the third is not and needs its
    // closing edge (its top) to cut the lines at all.
    SurveyRing closed = Rect(3000, 0, 3500, 500);
    closed.push_back(closed.front());
    const SurveyRing openTop = {{2000, 500}, {2000, 0}, {2500, 0}, {2500, 500}};
    const Layout l = LayOut(Area(Ply({Rect(0, 0, 1000, 500), closed, openTop}), 550, 250, 0, 100));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.pieces.size(), 20u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(l.pieces[i].x1, 950.0 - 100.0 * static_cast<double>(i), 1e-6);
    for (size_t i = 10; i < 15; ++i)
        EXPECT_NEAR(l.pieces[i].x1, 3450.0 - 100.0 * static_cast<double>(i - 10), 1e-6);
    for (size_t i = 15; i < 20; ++i)
        EXPECT_NEAR(l.pieces[i].x1, 2450.0 - 100.0 * static_cast<double>(i - 15), 1e-6);
    // The direction follows the index in the whole list. The second ring has five pieces, so the
    // third starts at index 15 and its first piece runs south; restarting the alternation for each
    // ring would fail here.
    for (size_t i = 0; i < l.pieces.size(); ++i)
        EXPECT_EQ(l.pieces[i].y2 > l.pieces[i].y1, i % 2 == 0) << "piece " << i;
    EXPECT_EQ(l.rings[1].size(), 5u); // as read, closing vertex included
}

// Each case has one cause of refusal and must fail with a message that names it, leave both
// outputs empty and finish within a second.
TEST_F(SurveyLayoutTest, RefusedInput)
{
    const QString ply = Ply({Rect(0, 0, 1000, 500)});
    const QString empty = m_dir.File(QStringLiteral("empty.ply"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("poly 1\r\n");
    }
    // Longitude 181 is out of range, while the projection is a usable one, so the coordinates are
    // the reason for the refusal.
    AreaWiringParam lonLat = Area(Ply({{{181, 10}, {182, 10}, {182, 11}}}, "lon.ply"), 181.5, 10.5, 0, 100);
    lonLat.CoordType = 1;
    lonLat.ProjParam = QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
    // 202 vertices swing between y = 0 and y = 999. At spacing 0.01 that makes 99,900 lines, just
    // below the line limit, but each crosses about 200 edges, near 20 million crossings. The limit
    // on crossings has to catch this one.
    SurveyRing zigzag;
    for (int i = 0; i <= 100; ++i) {
        zigzag.push_back({10.0 * i, 0});
        zigzag.push_back({10.0 * i + 5, 999});
    }
    const QString zigzagPly = Ply({zigzag}, "zigzag.ply");
    // Spacing 0.001 over a width of 1000 would need a million lines. The far reference point is
    // refused although only ten lines would cut the area, because the area lies about ten million
    // spacings away from it.
    struct Case {
        const char* what;
        AreaWiringParam param;
        const char* message;
    } const cases[] = {
        {"millions of crossings", Area(zigzagPly, 0.5, 0.005, 90, 0.01), "too many times"},
        {"missing file", Area(m_dir.File(QStringLiteral("none.ply")), 0, 0, 0, 100), "Failed to open polygon file"},
        {"no ring", Area(empty, 0, 0, 0, 100), "is empty"},
        {"zero spacing", Area(ply, 550, 250, 0, 0), "spacing"},
        {"over 100000 lines", Area(ply, 550, 250, 0, 0.001), "100000"},
        {"far reference point", Area(ply, 1e9, 250, 0, 100), "100000"},
        {"longitude 181", lonLat, "not latitude and longitude data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto started = std::chrono::steady_clock::now();
        const Layout l = LayOut(c.param);
        EXPECT_FALSE(l.ok);
        EXPECT_TRUE(l.message.contains(QString::fromLatin1(c.message))) << l.message.toStdString();
        EXPECT_TRUE(l.pieces.empty());
        EXPECT_TRUE(l.rings.empty());
        // A refusal has to come before the heavy work; building the lines or crossings first and
        // counting them afterwards would be at risk of missing this bound.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
    // 100,000 lines are still laid out.
    const Layout most = LayOut(Area(Ply({Rect(0, 0, 99999, 1)}, "wide.ply"), 0.5, 0.5, 0, 1));
    EXPECT_TRUE(most.ok) << most.message.toStdString();
    EXPECT_EQ(most.pieces.size(), 99999u);
}

// The ring and the reference point are in degrees, but the spacing of 500 and the azimuth apply in
// the projected system. The pieces come back in degrees, while the returned rings keep the values
// of the file.
TEST_F(SurveyLayoutTest, LatLonAreaGoesThroughTheProjectedSystem)
{
    const QString utm = QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
    const SurveyRing lonLatRing = {{116.90, 39.90}, {117.05, 39.88}, {117.10, 40.02}, {116.95, 40.05}};
    AreaWiringParam p = Area(Ply({lonLatRing}, "lonlat.ply"), 117.0, 39.95, 20, 500);
    p.CoordType = 1;
    p.ProjName = QStringLiteral("UTM 50N");
    p.ProjParam = utm;
    const Layout l = LayOut(p);
    ASSERT_TRUE(l.ok) << l.message.toStdString();
    ASSERT_GT(l.pieces.size(), 20u);
    EXPECT_EQ(l.rings[0].size(), 4u);
    EXPECT_DOUBLE_EQ(l.rings[0][1].x, 117.05); // as read

    // The same layout made by hand in the projected system.
    ZrTransform there;
    ASSERT_TRUE(there.SetProjSingle(utm, ZR_TRANSFORM_LONLAT_TO_XY));
    SurveyRing projected = lonLatRing;
    for (Point2d& v : projected)
        ASSERT_TRUE(there.ExecTransform(v.x, v.y));
    double rx = p.XPoint, ry = p.YPoint;
    ASSERT_TRUE(there.ExecTransform(rx, ry));
    // With CoordType left at its default this run does no projection of its own. It gets the same
    // azimuth and spacing, so its pieces must match in number, order and direction.
    const Layout xy = LayOut(Area(Ply({projected}, "xy.ply"), rx, ry, 20, 500));
    ASSERT_TRUE(xy.ok);
    ASSERT_EQ(xy.pieces.size(), l.pieces.size());
    ZrTransform back;
    ASSERT_TRUE(back.SetProjSingle(utm, ZR_TRANSFORM_XY_TO_LONLAT));
    for (size_t i = 0; i < l.pieces.size(); ++i) {
        LineSegment2d s = xy.pieces[i];
        ASSERT_TRUE(back.ExecTransform(s.x1, s.y1));
        ASSERT_TRUE(back.ExecTransform(s.x2, s.y2));
        // 1e-9 of a degree is about a tenth of a millimetre on the ground.
        ExpectPiece(l.pieces[i], s.x1, s.y1, s.x2, s.y2, 1e-9);
        // In longitude and latitude, inside the area's range.
        EXPECT_GT(l.pieces[i].x1, 116.89);
        EXPECT_LT(l.pieces[i].y2, 40.06);
    }
}

// ---- the two segment primitives -------------------------------------------

TEST(SurveySegments, SegmentsIntersectCountsTouching)
{
    struct Case {
        Point2d a1, a2, b1, b2;
        bool meet;
    } const cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},  // crossing
        {{0, 0}, {10, 0}, {5, 0}, {5, 5}, true},     // end on the other
        {{0, 0}, {10, 0}, {10, 0}, {20, 5}, true},   // ends touching
        {{0, 0}, {10, 0}, {5, 0}, {15, 0}, true},    // collinear overlap
        {{0, 0}, {10, 0}, {11, 0}, {15, 0}, false},  // collinear apart
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false},   // parallel
        {{0, 0}, {10, 10}, {6, 4}, {10, 0}, false},  // the line crosses, the segment does not
    };
    // Each pair is tried both ways round, since the answer must not depend on which segment comes
    // first.
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentsIntersect(c.a1, c.a2, c.b1, c.b2), c.meet);
        EXPECT_EQ(SegmentsIntersect(c.b1, c.b2, c.a1, c.a2), c.meet);
    }
}

// Both inputs stand for endless lines, so a point beyond the segments counts, as in the last row.
// Two equal points stand for a single point, which is found only if it lies on the other line. In
// the vertical rows, y at x = 3 is 1 + 3/10 = 1.3.
TEST(SurveySegments, LineIntersectionOfTheLines)
{
    struct Case {
        Point2d a1, a2, b1, b2;
        bool found;
        Point2d at;
    } const cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
        {{3, 0}, {3, 9}, {0, 1}, {10, 2}, true, {3, 1.3}},   // first vertical
        {{0, 1}, {10, 2}, {3, 0}, {3, 9}, true, {3, 1.3}},   // second vertical
        {{0, 0}, {0, 5}, {1, 0}, {1, 5}, false, {}},          // both vertical
        {{0, 0}, {10, 5}, {0, 1}, {10, 6}, false, {}},        // parallel
        {{2, 2}, {2, 2}, {2, 2}, {2, 2}, true, {2, 2}},       // two points
        {{2, 2}, {2, 2}, {3, 2}, {3, 2}, false, {}},          // two points apart
        {{4, 2}, {4, 2}, {0, 0}, {8, 4}, true, {4, 2}},       // point on the other line
        {{0, 0}, {8, 4}, {4, 2}, {4, 2}, true, {4, 2}},
        {{2, 7}, {2, 7}, {2, 0}, {2, 5}, true, {2, 7}},       // point on a vertical line
        {{0, 0}, {10, 0}, {20, 5}, {30, 10}, true, {10, 0}},  // beyond both segments
    };
    for (const Case& c : cases) {
        Point2d out{-1, -1};
        ASSERT_EQ(LineIntersection(c.a1, c.a2, c.b1, c.b2, out), c.found);
        // The output point is compared only when an intersection is reported; the table sets no
        // value for it otherwise.
        if (c.found) {
            EXPECT_NEAR(out.x, c.at.x, 1e-12);
            EXPECT_NEAR(out.y, c.at.y, 1e-12);
        }
    }
}

// ---- clipping: the fast form against the all-pairs form ----------------------

// Parallel chords at `theta` (degrees from +X) `step` apart across the box.
Pieces Chords(const SurveyRing& ring, double theta, double step, double offset)
{
    // The limits start inverted, so the first vertex replaces all four.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const Point2d& p : ring) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // r is the whole diagonal, while no vertex is farther than half of it from the centre. Chords
    // reaching r to each side therefore start and end outside the ring.
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, r = std::hypot(x1 - x0, y1 - y0);
    const double dx = std::cos(theta * M_PI / 180), dy = std::sin(theta * M_PI / 180);
    Pieces out;
    // s moves the chord along the normal (-dy, dx). At theta 0 that is a shift in Y, and the chord
    // runs from cx - r to cx + r at height cy + s.
    for (double s = -r + offset; s <= r; s += step)
        out.push_back({cx - dy * s - dx * r, cy + dx * s - dy * r, cx - dy * s + dx * r, cy + dx * s + dy * r});
    return out;
}

// Lines along X (theta 0) or Y at every whole number across the ring.
Pieces GridChords(const SurveyRing& ring, bool alongX)
{
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const Point2d& p : ring) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    Pieces out;
    // The chords overshoot the box by 1 at each end, so none starts on the ring. With whole-number
    // vertices, each vertex lies on one of them. Those along Y run downwards, which also tries a
    // falling direction.
    if (alongX)
        for (double y = std::floor(y0); y <= y1; ++y)
            out.push_back({x0 - 1, y, x1 + 1, y});
    else
        for (double x = std::floor(x0); x <= x1; ++x)
            out.push_back({x, y1 + 1, x, y0 - 1});
    return out;
}

// The clipping functions get the closing edge as an explicit last vertex. EdgeOrderPairing needs
// it too, because it walks neighbouring vertices only.
SurveyRing Closed(SurveyRing r)
{
    r.push_back(r.front());
    return r;
}

// Equality is exact, without a tolerance, and covers order and direction. The size check returns
// from this helper first, so b is not read past its end.
void ExpectSamePieces(const Pieces& a, const Pieces& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x1, b[i].x1);
        EXPECT_EQ(a[i].y1, b[i].y1);
        EXPECT_EQ(a[i].x2, b[i].x2);
        EXPECT_EQ(a[i].y2, b[i].y2);
    }
}

// The slower form serves as the reference. Rings have 5 to 204 vertices at a distance of 50 to 90
// from the centre, so a chord can cross many edges.
TEST(SurveyClip, FastFormMatchesAllPairsOnRandomRings)
{
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        // Star-shaped rough rings; every third one on a whole-number grid so
        // that lines run through vertices and along edges.
        const bool grid = trial % 3 == 0;
        const int n = 5 + static_cast<int>(unit(rng) * 200);
        SurveyRing ring;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const double r = 50 + 40 * unit(rng);
            Point2d p{1000 + r * std::cos(a), -500 + r * std::sin(a)};
            if (grid)
                p = {std::round(p.x), std::round(p.y)};
            ring.push_back(p);
        }
        // Grid trials are the multiples of 3, so the parity of the trial alternates them between
        // the axes: 0 runs along X, 3 along Y, 6 along X.
        const Pieces chords = grid ? GridChords(ring, trial % 2 == 0)
                                   : Chords(ring, 360 * unit(rng), 0.5 + 3 * unit(rng), unit(rng));
        Pieces fast, slow;
        survey::ClipChordsByRing(Closed(ring), chords, fast);
        survey::ClipChordsByRingAllPairs(Closed(ring), chords, slow);
        // Without this check, two forms that both return nothing would pass as equal.
        EXPECT_FALSE(fast.empty());
        ExpectSamePieces(fast, slow);
    }
}

// The pairing of crossings in the order of the ring's edges: what convex
// areas have always given.
Pieces EdgeOrderPairing(const SurveyRing& ring, const Pieces& chords)
{
    Pieces out;
    // A difference below 1e-7 does not count as rising, so rounding noise in the X of a vertical
    // piece cannot make it look turned against its chord.
    auto rises = [](double a, double b) { return b - a >= 1e-7; };
    for (const LineSegment2d& c : chords) {
        std::vector<Point2d> hits;
        for (size_t i = 0; i + 1 < ring.size(); ++i) {
            Point2d p;
            // The first test limits the hit to the segments and the second computes the point.
            // LineIntersection alone would accept points beyond the ends.
            if (SegmentsIntersect({c.x1, c.y1}, {c.x2, c.y2}, ring[i], ring[i + 1])
                && LineIntersection({c.x1, c.y1}, {c.x2, c.y2}, ring[i], ring[i + 1], p))
                hits.push_back(p);
        }
        // Neighbouring hits are joined when their midpoint is inside the ring. This suits convex
        // rings, where a chord enters and leaves once; with more crossings the order of the edges
        // need not be the order along the chord.
        for (size_t j = 0; j + 1 < hits.size(); ++j) {
            if (!CZoralMath::IsPtInPoly((hits[j].x + hits[j + 1].x) * 0.5, (hits[j].y + hits[j + 1].y) * 0.5, ring))
                continue;
            LineSegment2d s{hits[j].x, hits[j].y, hits[j + 1].x, hits[j + 1].y};
            // Edge order may meet the far end first, so the piece is turned to run the way of its
            // chord.
            if (rises(s.x1, s.x2) != rises(c.x1, c.x2) || rises(s.y1, s.y2) != rises(c.y1, c.y2))
                s = {s.x2, s.y2, s.x1, s.y1};
            out.push_back(s);
        }
    }
    return out;
}

// Points at sorted angles on an ellipse form a convex ring, here with 3 to 42 vertices and the
// winding reversed in every second trial. The comparison is exact, so a change in how a crossing
// is computed can fail here even if the geometry stays right.
TEST(SurveyClip, ConvexAreasKeepTheEdgeOrderResult)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        // A convex ring: sorted angles on an ellipse, any first vertex.
        const int n = 3 + static_cast<int>(unit(rng) * 40);
        std::vector<double> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back(2 * M_PI * unit(rng));
        std::sort(angles.begin(), angles.end());
        SurveyRing ring;
        for (double a : angles)
            ring.push_back({300 * std::cos(a) + 5000, 120 * std::sin(a) - 2000});
        if (trial % 2)
            ring = Reversed(ring);
        const Pieces chords = Chords(ring, 360 * unit(rng), 7.3, unit(rng));
        Pieces mended;
        survey::ClipChordsByRing(Closed(ring), chords, mended);
        ExpectSamePieces(mended, EdgeOrderPairing(Closed(ring), chords));
    }
}

} // namespace surveylayout_test
