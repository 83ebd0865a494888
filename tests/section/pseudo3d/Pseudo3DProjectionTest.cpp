// The oblique projection, the extent, the tick values and the box of axes.
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrSecBasemap.h"
#include "section/pseudo3d/Pseudo3DGeometry.h"
#include "section/pseudo3d/Pseudo3DParams.h"
#include "section/pseudo3d/Pseudo3DProjection.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <memory>
#include <vector>

using namespace zr::pseudo3d;

namespace {

// One range given to MakeTicks and the ticks expected from it.
struct TickCase {
    double min, max;
    double step;          // expected distance between ticks
    double first, last;   // expected first and last tick
    int count;
};

} // namespace

// At inclination 90 and declination 0 the projection is the identity. The tolerance absorbs the
// cosine of 90 degrees, which is not exactly zero in floating point.
TEST(Pseudo3DProjection, StraightDownLeavesPointsAsTheyAre)
{
    const Pseudo3DAngles a = Pseudo3DAnglesFromDegrees(90.0, 0.0);
    for (const D3Point& p : {D3Point{1.5, -2.0, 3.0}, D3Point{-100.0, 40.0, -7.25}, D3Point{0.0, 0.0, 0.0}}) {
        D3Point out;
        const double depth = ProjectPseudo3D(p, a.ax, a.ay, a.az, out);
        EXPECT_NEAR(out.x, p.x, 1e-12);
        EXPECT_NEAR(out.y, p.y, 1e-12);
        EXPECT_NEAR(out.z, p.z, 1e-12);
        // The returned depth and out.z must be the same quantity, so callers may use either one.
        EXPECT_DOUBLE_EQ(depth, out.z);
    }
}

TEST(Pseudo3DProjection, ObliqueViewFollowsTheClosedFormAndTheProjectorAgrees)
{
    const double i = 30.0, d = 40.0;
    const Pseudo3DAngles a = Pseudo3DAnglesFromDegrees(i, d);
    const Pseudo3DProjector projector(a);
    const double ri = i / 180.0 * 3.141592653589793, rd = d / 180.0 * 3.141592653589793;
    const D3Point p{12.0, -5.0, 7.0};
    D3Point out;
    const double depth = ProjectPseudo3D(p, a.ax, a.ay, a.az, out);
    // The point is first turned about z by the declination, then tilted by the inclination. Here
    // x1 is about 12.406 and y1 about 3.883, which gives a picture y of about 8.004 and a depth of
    // about 0.137.
    const double x1 = std::cos(rd) * p.x - std::sin(rd) * p.y;
    const double y1 = std::sin(rd) * p.x + std::cos(rd) * p.y;
    EXPECT_NEAR(out.x, x1, 1e-9);
    EXPECT_NEAR(out.y, std::sin(ri) * y1 + std::cos(ri) * p.z, 1e-9);
    EXPECT_NEAR(depth, std::sin(ri) * p.z - std::cos(ri) * y1, 1e-9);
    double px = 0, py = 0;
    // The comparison is exact on purpose: the projector must give bit for bit the numbers of the
    // free function, so a change to the arithmetic of one has to be made in the other.
    EXPECT_EQ(projector.Project(p.x, p.y, p.z, px, py), depth);
    EXPECT_EQ(px, out.x);
    EXPECT_EQ(py, out.y);
}

TEST(Pseudo3DProjection, TicksTable)
{
    // Ticks are the multiples of the step inside the range. For -250 to 1730 with step 200 the
    // first is -200 and the last 1600, so there are 1800 / 200 + 1 = 10. In the second row the end
    // 0.05 is itself a tick and must not be lost to rounding.
    const TickCase cases[] = {
        {0.0, 7.3, 1.0, 0.0, 7.0, 8},
        {0.0, 0.05, 0.01, 0.0, 0.05, 6},
        {-250.0, 1730.0, 200.0, -200.0, 1600.0, 10},
    };
    for (const TickCase& c : cases) {
        // MakeTicks can change its limits, so it gets copies; the checks at the end of the loop
        // show that an ordinary range comes back untouched.
        double lo = c.min, hi = c.max;
        std::vector<double> ticks;
        MakeTicks(lo, hi, ticks);
        SCOPED_TRACE(c.max);
        // The test has to stop here on a wrong count, since the next lines read the first, second
        // and last tick.
        ASSERT_EQ(static_cast<int>(ticks.size()), c.count);
        EXPECT_NEAR(ticks.front(), c.first, 1e-6 * c.step);
        EXPECT_NEAR(ticks.back(), c.last, 1e-5 * c.step);
        EXPECT_NEAR(ticks[1] - ticks[0], c.step, 1e-6 * c.step);
        EXPECT_EQ(lo, c.min);
        EXPECT_EQ(hi, c.max);
    }
}

TEST(Pseudo3DProjection, FlatAxisIsWidenedBeforeTheStepIsChosen)
{
    double lo = 5.0, hi = 5.0;
    std::vector<double> ticks;
    MakeTicks(lo, hi, ticks);
    // A range of zero length offers nothing to derive a step from, so 5 to 5 becomes 4.9 to 5.1.
    // The widened limits go back to the caller, who must use them so that axis and ticks agree.
    EXPECT_DOUBLE_EQ(lo, 4.9);
    EXPECT_DOUBLE_EQ(hi, 5.1);
    ASSERT_FALSE(ticks.empty());
    EXPECT_GE(ticks.front(), lo);
    EXPECT_LE(ticks.back(), hi);
}

TEST(Pseudo3DProjection, TicksOfNonFiniteRangesAreNone)
{
    double lo = 0.0, hi = INFINITY;
    // The vector starts with an entry, so an empty result shows that old ticks are cleared even
    // when the range is rejected.
    std::vector<double> ticks{1.0};
    MakeTicks(lo, hi, ticks);
    EXPECT_TRUE(ticks.empty());
}

TEST(Pseudo3DProjection, TickTextDropsTrailingZerosAndPoint)
{
    EXPECT_EQ(Pseudo3DTickText(-200.0), QStringLiteral("-200"));
    EXPECT_EQ(Pseudo3DTickText(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(Pseudo3DTickText(0.0), QStringLiteral("0"));
}

TEST(Pseudo3DProjection, ExtentMergesEveryListAndGivesEachSectionItsCentre)
{
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    auto a = std::make_unique<Pseudo3D_CDI>();
    SectionCell cell;
    cell.Corners = {Pseudo3DPoint{0, 0, -10}, Pseudo3DPoint{10, 0, -10}, Pseudo3DPoint{10, 0, 0},
                    Pseudo3DPoint{0, 0, 0}};
    a->Cells.push_back(cell);
    // A label counts towards the extent as well as the cells. This one alone sets the largest x
    // and z.
    SectionLabel label;
    label.X = 20.0;
    label.Z = 5.0;
    a->DecorLabels.push_back(label);
    auto b = std::make_unique<Pseudo3D_Line>();
    SectionCurve curve;
    curve.Points = {{-4, 30, 1}, {-2, 32, 2}};
    b->Curves.push_back(curve);
    sections.push_back(std::move(a));
    // A section without geometry still gets a centre, at the origin, so that centres keep the same
    // index as sections.
    sections.push_back(std::make_unique<Pseudo3D_Griding>()); // no geometry
    sections.push_back(std::move(b));

    // The limits start inverted, minimum above maximum, so the first point met replaces both ends.
    // The caller must set them this way, because the function merges into what it is given.
    double xmin = kPseudo3DExtentStart, xmax = -kPseudo3DExtentStart, ymin = kPseudo3DExtentStart,
           ymax = -kPseudo3DExtentStart, zmin = kPseudo3DExtentStart, zmax = -kPseudo3DExtentStart;
    std::vector<D3Point> centres;
    GetPseudo3DExtent(sections, xmin, xmax, ymin, ymax, zmin, zmax, centres);
    EXPECT_EQ(xmin, -4.0);
    EXPECT_EQ(xmax, 20.0);
    EXPECT_EQ(ymin, 0.0);
    EXPECT_EQ(ymax, 32.0);
    EXPECT_EQ(zmin, -10.0);
    EXPECT_EQ(zmax, 5.0);
    ASSERT_EQ(centres.size(), 3u);
    // The first section spans x 0 to 20 and z -10 to 5 with its label, so its centre is at 10 and
    // -2.5. The centre is that of the section itself, not of the merged extent.
    EXPECT_EQ(centres[0].x, 10.0);
    EXPECT_EQ(centres[0].z, -2.5);
    EXPECT_EQ(centres[1].x, 0.0);
    EXPECT_EQ(centres[1].y, 0.0);
    EXPECT_EQ(centres[2].y, 31.0);
    EXPECT_TRUE(Pseudo3DExtentFound(xmin, xmax, ymin, ymax, zmin, zmax));
}

TEST(Pseudo3DProjection, NoGeometryLeavesTheStartingValues)
{
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    sections.push_back(std::make_unique<Pseudo3D_CDI>());
    double xmin = kPseudo3DExtentStart, xmax = -kPseudo3DExtentStart, ymin = kPseudo3DExtentStart,
           ymax = -kPseudo3DExtentStart, zmin = kPseudo3DExtentStart, zmax = -kPseudo3DExtentStart;
    std::vector<D3Point> centres;
    GetPseudo3DExtent(sections, xmin, xmax, ymin, ymax, zmin, zmax, centres);
    // With no point found the limits stay inverted, which is how the check tells an empty picture
    // from a real extent. The one section still adds its centre.
    EXPECT_FALSE(Pseudo3DExtentFound(xmin, xmax, ymin, ymax, zmin, zmax));
    EXPECT_EQ(centres.size(), 1u);
}

TEST(Pseudo3DProjection, NearCornerStraightDownIsC5)
{
    const Pseudo3DBox box{-1, 1, -2, 2, -3, 3};
    // Corner names count from 1 and the returned index from 0, so C5 is 4.
    EXPECT_EQ(Pseudo3DNearCorner(box, Pseudo3DAnglesFromDegrees(90.0, 0.0)), 4);
}

TEST(Pseudo3DProjection, TurningTheDeclinationByHalfATurnMovesTheNearColumnDiagonally)
{
    const Pseudo3DBox box{-1, 1, -2, 2, -3, 3};
    struct Case {
        double inclination, declination;
    };
    for (const Case c : {Case{30, 30}, Case{30, 120}, Case{60, 75}, Case{45, -20}}) {
        const int a = Pseudo3DNearCorner(box, Pseudo3DAnglesFromDegrees(c.inclination, c.declination));
        const int b = Pseudo3DNearCorner(box, Pseudo3DAnglesFromDegrees(c.inclination, c.declination + 180.0));
        SCOPED_TRACE(c.declination);
        // The low two bits of a corner index give its vertical column, and columns diagonally
        // opposite add up to 3. At 30/30 the near corner is 0, so after half a turn the column
        // must be 3, which is also the far column of corner 0.
        EXPECT_EQ(a & 3, 3 - (b & 3));
        EXPECT_EQ(Pseudo3DFarColumn(a), b & 3);
    }
    // Seen from above at 30/30 the bottom corner with the smallest turned y
    // is nearest: C1.
    EXPECT_EQ(Pseudo3DNearCorner(box, Pseudo3DAnglesFromDegrees(30, 30)), 0);
}

namespace {

// Builds an input whose parts agree: each scaled limit is (value - centre) * scale. For z, (-250 -
// 740) * 0.5 = -495, and for y, (0 - 250) * 2 = -500. Change a scale or the centre and the scaled
// box must follow.
Pseudo3DAxesInput P3dTestAxes(double inclination, double declination)
{
    Pseudo3DAxesInput in;
    in.unscaled = Pseudo3DBox{0, 1000, 0, 500, -250, 1730};
    in.centre = D3Point{500, 250, 740};
    in.xScale = 1.0;
    in.yScale = 2.0;
    in.zScale = 0.5;
    in.scaled = Pseudo3DBox{-500, 500, -500, 500, -495, 495};
    in.angles = Pseudo3DAnglesFromDegrees(inclination, declination);
    in.labelSize = 4.0;
    return in;
}

// Returns the anchor of the first annotation with this text, or -100 if there is none. It cannot
// tell apart equal numbers on two axes, so it suits only texts that are unique or share an anchor.
int P3dAnchorOf(const zr::model::CBaseGroup& g, const QString& text)
{
    for (int i = 0; i < g.GetAnnoteCount(); ++i) {
        if (g.GetAnnote(i)->GetText() == text)
            return g.GetAnnote(i)->anchor;
    }
    return -100;
}

} // namespace

TEST(Pseudo3DProjection, AxesSplitTheTwelveEdgesAndLabelTheNearOnes)
{
    Pseudo3DPictureExtent picture;
    const Pseudo3DAxesInput in = P3dTestAxes(90.0, 0.0);
    Pseudo3DAxesGroups g = MakePseudo3DAxes(in, picture);
    ASSERT_TRUE(g.back && g.front);
    EXPECT_EQ(g.nearCorner, 4);
    // Each of the box's twelve edges must land in exactly one group: 5 behind and 7 in front.
    EXPECT_EQ(g.back->GetCurveCount(), 5);
    EXPECT_EQ(g.front->GetCurveCount(), 7);
    EXPECT_EQ(g.back->GetCoordKind(), zr::model::kCoordPageUnits);
    // Straight down the picture is the plan: the extent is the box's x and y.
    EXPECT_NEAR(picture.pxmin, -500, 1e-9);
    EXPECT_NEAR(picture.pxmax, 500, 1e-9);
    EXPECT_NEAR(picture.pymin, -500, 1e-9);
    EXPECT_NEAR(picture.pymax, 500, 1e-9);
    // C5: "X" at (Xmax, Ymin), anchors of the second row of the table.
    EXPECT_EQ(P3dAnchorOf(*g.front, QStringLiteral("X")), 3);
    EXPECT_EQ(P3dAnchorOf(*g.front, QStringLiteral("Y")), 6);
    EXPECT_EQ(P3dAnchorOf(*g.front, QStringLiteral("Z")), 4);
    // z ticks -200 .. 1600 are at (v - 740) * 0.5 on the near column.
    EXPECT_EQ(P3dAnchorOf(*g.front, QStringLiteral("1600")), 2);
    EXPECT_EQ(P3dAnchorOf(*g.front, QStringLiteral("-200")), 2);
    for (int i = 0; i < g.front->GetAnnoteCount(); ++i) {
        const zr::model::D2AnnoteFeature* a = g.front->GetAnnote(i);
        const QString t = a->GetText();
        // Axis titles use the full label size of 4, tick numbers half of it.
        EXPECT_DOUBLE_EQ(a->size, t == "X" || t == "Y" || t == "Z" ? 4.0 : 2.0) << t.toStdString();
    }
    // The x tick "400" stands at scaled x -100 on the edge through C5 (the
    // z tick "400" stands on the near column).
    bool found = false;
    for (int i = 0; i < g.front->GetAnnoteCount(); ++i) {
        const zr::model::D2AnnoteFeature* a = g.front->GetAnnote(i);
        // The text alone is ambiguous, so the position decides: (400 - 500) * 1 = -100 in x, and
        // -500 is the scaled Ymin. Straight down, picture coordinates equal the scaled ones.
        if (a->GetText() == "400" && std::fabs(a->x + 100.0) < 1e-9 && std::fabs(a->y + 500.0) < 1e-9)
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST(Pseudo3DProjection, AnchorsFollowTheFirstRowForC1)
{
    Pseudo3DPictureExtent picture;
    Pseudo3DAxesGroups g = MakePseudo3DAxes(P3dTestAxes(30.0, 30.0), picture);
    // The anchors depend on the near corner, so checking them is pointless if it is not C1.
    // Against C5 the anchors of X and Y change places while Z keeps its own.
    ASSERT_EQ(g.nearCorner, 0);
    EXPECT_EQ(P3dAnchorOf(*g.front, QStringLiteral("X")), 6);
    EXPECT_EQ(P3dAnchorOf(*g.front, QStringLiteral("Y")), 3);
    EXPECT_EQ(P3dAnchorOf(*g.front, QStringLiteral("Z")), 4);
}

TEST(Pseudo3DProjection, BuildingTheAxesTwiceLeavesOneGroupOfEachName)
{
    zr::model::ZrSecBasemap page;
    page.SetPageRect(zr::model::D2DBox(0, 30, 0, 20));
    const int view = page.FindOrAddView(QStringLiteral("Map"), -1, *page.GetPageRect(), zr::model::kViewKindSection,
                                        zr::model::kSecTreeImageSection);
    std::vector<zr::model::CBaseGroup*> created;
    // The second run must replace the groups of the first on the page, leaving two. The created
    // list is not cleared between runs and grows by two each time, to four.
    for (int run = 0; run < 2; ++run) {
        Pseudo3DPictureExtent picture;
        BuildPseudo3DAxes(P3dTestAxes(30.0, 30.0), picture, page, QStringLiteral("Map"), view, created);
    }
    std::vector<zr::model::CBaseGroup*> groups;
    page.GetViewGroups(view, groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_NE(page.FindGroupInView(Pseudo3DBackAxesName(), view), nullptr);
    EXPECT_NE(page.FindGroupInView(Pseudo3DFrontAxesName(), view), nullptr);
    EXPECT_EQ(created.size(), 4u);
}
