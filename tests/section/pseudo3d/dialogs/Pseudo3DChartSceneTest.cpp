// The preview scene without GL: which cell columns count as evenly stacked,
// and how a section's cells split into textured strips and quadrilaterals.
#include "section/pseudo3d/Pseudo3DGeometry.h"
#include "section/pseudo3d/Pseudo3DParams.h"
#include "section/pseudo3d/dialogs/Pseudo3DChartScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace zr::pseudo3d;

namespace {

// Builds one upright rectangular cell between plan positions a and b. Corners run bottom a, bottom
// b, top b, top a, so 0 and 1 share z0 while 2 and 3 share z1; the cases below that bend a single
// corner depend on this order.
SectionCell SceneCell(double xa, double ya, double xb, double yb, double z0, double z1, double value = 1.0,
                      int color = 0)
{
    SectionCell c;
    c.Corners = {Pseudo3DPoint{xa, ya, z0}, Pseudo3DPoint{xb, yb, z0}, Pseudo3DPoint{xb, yb, z1},
                 Pseudo3DPoint{xa, ya, z1}};
    c.Value = value;
    c.Color = color;
    return c;
}

// Cells of one column at plan positions (0, 0) and (10, 0) with the given
// bottoms and tops.
std::vector<SectionCell> SceneColumn(const std::vector<std::pair<double, double>>& spans)
{
    std::vector<SectionCell> cells;
    for (const auto& [z0, z1] : spans)
        cells.push_back(SceneCell(0, 0, 10, 0, z0, z1));
    return cells;
}

TEST(Pseudo3DChartSceneTest, OnlyEvenlyStackedColumnsPassAndComeOutBottomToTop)
{
    struct Case {
        // The name is streamed into each expectation, so a failing row of the table identifies
        // itself.
        std::string name;
        std::vector<SectionCell> cells;
        bool even;
        std::vector<std::size_t> order;  // bottom to top when even
    };
    std::vector<Case> cases;
    cases.push_back({"in order", SceneColumn({{0, 2}, {2, 4}, {4, 6}}), true, {0, 1, 2}});
    cases.push_back({"shuffled", SceneColumn({{4, 6}, {0, 2}, {2, 4}}), true, {1, 2, 0}});
    cases.push_back({"one cell", SceneColumn({{-5, -3}}), true, {0}});
    // The second top, 0.30000000000000004, and the third bottom, 0.3, are neighbouring doubles.
    // Comparing neighbours for exact equality would turn this column down, so the check needs a
    // tolerance.
    cases.push_back({"rounding of a few ulps", SceneColumn({{0.1, 0.2}, {0.2, 0.30000000000000004}, {0.3, 0.4}}),
                     true, {0, 1, 2}});
    cases.push_back({"one span twice as tall", SceneColumn({{0, 2}, {2, 6}, {6, 8}}), false, {}});
    // Heights 1, 3 and 2 add up to 6, just as three even cells of 2 would. A check of only the
    // total range and the cell count would accept it.
    cases.push_back({"uneven but filling the range", SceneColumn({{0, 1}, {1, 4}, {4, 6}}), false, {}});
    // Each cell is 2 high, yet the third starts at 6 where the second ended at 4, so equal heights
    // alone are not enough.
    cases.push_back({"a gap", SceneColumn({{0, 2}, {2, 4}, {6, 8}}), false, {}});
    cases.push_back({"a cell twice", SceneColumn({{0, 2}, {2, 4}, {2, 4}}), false, {}});
    // The heights are 2, 2.0002 and 1.9998. An error of 0.0002 on a step of 2 is one
    // ten-thousandth, which sets an upper limit on the tolerance that the rounding case requires.
    cases.push_back({"off by a ten-thousandth of a step", SceneColumn({{0, 2}, {2, 4.0002}, {4.0002, 6}}), false,
                     {}});
    // These cells meet without a gap and have equal heights, but the step is 0, so a tolerance
    // scaled by the step would be 0 as well.
    cases.push_back({"zero height", SceneColumn({{1, 1}, {1, 1}}), false, {}});
    cases.push_back({"upside down", SceneColumn({{2, 0}, {4, 2}}), false, {}});
    {
        auto cells = SceneColumn({{0, 2}, {2, 4}});
        // Corners 1 and 2 move together, so the cell remains an upright rectangle and differs from
        // the one below only in where it stands.
        cells[1].Corners[1].X = 11.0;
        cells[1].Corners[2].X = 11.0;
        cases.push_back({"another plan position", cells, false, {}});
    }
    {
        auto cells = SceneColumn({{0, 2}, {2, 4}});
        // Only the top corner at a moves, from Y 0 to 0.5, so that side is no longer vertical
        // although the heights still fit.
        cells[0].Corners[3].Y = 0.5;
        cases.push_back({"a leaning side", cells, false, {}});
    }
    {
        auto cells = SceneColumn({{0, 2}, {2, 4}});
        // The bottom edge now climbs from 2 to 2.5. Reading the height from corner 0 alone would
        // miss this.
        cells[1].Corners[1].Z = 2.5;
        cases.push_back({"a sloping bottom", cells, false, {}});
    }
    {
        auto cells = SceneColumn({{0, 2}, {2, 4}});
        // Comparisons with NaN are false, so a test of the form "differs by more than the
        // tolerance" would let this corner through.
        cells[0].Corners[2].Z = std::numeric_limits<double>::quiet_NaN();
        cases.push_back({"not a number", cells, false, {}});
    }
    for (Case& c : cases) {
        // The column is a list of indices into the cells, and the function reorders that list in
        // place. For the shuffled case 0, 1, 2 becomes 1, 2, 0, because cell 1 is the lowest.
        std::vector<std::size_t> column(c.cells.size());
        std::iota(column.begin(), column.end(), std::size_t(0));
        // The order is compared only for even columns; what a refused column's index list looks
        // like afterwards is left open.
        EXPECT_EQ(SortEvenChartColumn(c.cells, column), c.even) << c.name;
        if (c.even)
            EXPECT_EQ(column, c.order) << c.name;
    }
    // An empty column counts as not even, so a caller never gets a strip column without cells.
    std::vector<std::size_t> none;
    EXPECT_FALSE(SortEvenChartColumn({}, none));
    // Index 3 does not exist among two cells. It has to be refused before the cell is read.
    std::vector<std::size_t> outside{0, 3};
    EXPECT_FALSE(SortEvenChartColumn(SceneColumn({{0, 1}, {1, 2}}), outside));
}

// A grid section as the gridder lays it out: rows outer, columns inner, on
// a line that turns after its second node.
std::unique_ptr<Pseudo3DBase> SceneGridSection(int columns, int rows)
{
    auto s = std::make_unique<Pseudo3D_Griding>();
    std::vector<double> nx, ny;
    // A line of n columns needs n + 1 nodes. Past node 2 each step is (6, 8), again 10 long, so
    // for five columns the nodes end at (20, 0), (26, 8), (32, 16) and (38, 24).
    for (int c = 0; c <= columns; ++c) {
        nx.push_back(c <= 2 ? 10.0 * c : 20.0 + 6.0 * (c - 2));
        ny.push_back(c <= 2 ? 0.0 : 8.0 * (c - 2));
    }
    // Cell (r, c) lands at index r * columns + c, which the tests use to blank single cells. The
    // colour encodes the position: 7 in the low byte, the row in the next and the column in the
    // third.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            s->Cells.push_back(SceneCell(nx[c], ny[c], nx[c + 1], ny[c + 1], -50.0 + 2.5 * r, -50.0 + 2.5 * (r + 1),
                                         1.0, 0x010000 * c + 0x100 * r + 7));
    // The curve gives the section one primitive that is not a cell, so the tests can tell what
    // remains in the list once the cells have gone into a strip.
    SectionCurve curve;
    curve.Points = {{0, 0, 0}, {10, 0, 0}};
    s->Curves.push_back(curve);
    return s;
}

TEST(Pseudo3DChartSceneTest, AGridSectionBecomesOneStripWithItsColoursAndHoles)
{
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    sections.push_back(SceneGridSection(5, 4));
    // A hole inside column 1 (row 2) and all of column 3 without values.
    sections[0]->Cells[2 * 5 + 1].Value = kPseudo3DNull;
    for (int r = 0; r < 4; ++r)
        sections[0]->Cells[r * 5 + 3].Value = kPseudo3DNull;

    const ChartScene textured = BuildChartScene(sections, 1, 1, 1);
    const ChartScene plain = BuildChartScene(sections, 1, 1, 1, false);
    ASSERT_EQ(textured.strips.size(), 1u);
    ASSERT_EQ(textured.strips[0].size(), 1u);
    const ChartCellStrip& strip = textured.strips[0][0];
    // The column without values draws nothing either way.
    EXPECT_EQ(strip.width, 4);
    EXPECT_EQ(strip.height, 4);
    ASSERT_EQ(strip.columns.size(), 4u);
    // Four columns by four rows at four bytes per texel, 64 bytes in all.
    ASSERT_EQ(strip.texels.size(), 4u * 4u * 4u);
    // Maps strip columns back to grid columns. Grid column 3 is dropped, so strip column 3 shows
    // grid column 4 and the strip carries on across the gap.
    const int sourceColumn[4] = {0, 1, 2, 4};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) {
            // Texels are stored row by row from the bottom. Column 3 of row 2 starts at byte (2 *
            // 4 + 3) * 4 = 44.
            const std::uint8_t* t = strip.texels.data() + (k * 4 + j) * 4;
            if (j == 1 && k == 2) {
                // Only the alpha of a hole matters; its colour bytes are left unchecked.
                EXPECT_EQ(t[3], 0) << "the hole";
                continue;
            }
            const int c = sourceColumn[j];
            // The low byte of the cell colour comes first. Grid column 4, row 2 has 0x040207 and
            // must give 7, 2, 4.
            EXPECT_EQ(t[0], 7) << j << "," << k;
            EXPECT_EQ(t[1], k) << j << "," << k;
            EXPECT_EQ(t[2], c) << j << "," << k;
            EXPECT_EQ(t[3], 255) << j << "," << k;
        }
    // Column 4 on the turned part of the line, relative to the origin
    // (x 0, y 0, z -50).
    const auto& c4 = strip.columns[3];
    // Column 4 runs from node (32, 16) to node (38, 24). Entry 0 is its bottom at the first node
    // and entry 2 its top at the second, so one outline spans the whole column: four rows of 2.5
    // make the height of 10.
    EXPECT_DOUBLE_EQ(c4[0][0], 32.0);
    EXPECT_DOUBLE_EQ(c4[0][1], 16.0);
    EXPECT_DOUBLE_EQ(c4[0][2], 0.0);
    EXPECT_DOUBLE_EQ(c4[2][0], 38.0);
    EXPECT_DOUBLE_EQ(c4[2][1], 24.0);
    EXPECT_DOUBLE_EQ(c4[2][2], 10.0);

    // Only the curve is left in the list, the strip drawn after it; the
    // cells' quadrilaterals are the same 15 without strips.
    EXPECT_EQ(textured.stripsAt[0], 1u);
    EXPECT_EQ(textured.sections[0].size(), 1u);
    EXPECT_TRUE(plain.strips[0].empty());
    // Twenty cells less the four of column 3 and the one hole leave 15, plus the curve.
    EXPECT_EQ(plain.sections[0].size(), 1u + 15u);
    const ChartBounds& a = textured.bounds;
    const ChartBounds& b = plain.bounds;
    // Cells moved into a strip are absent from the primitive list but must still count towards the
    // bounds, or the two scenes would be framed differently.
    EXPECT_EQ(std::vector<double>({a.xmin, a.xmax, a.ymin, a.ymax, a.zmin, a.zmax}),
              std::vector<double>({b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax}));
}

TEST(Pseudo3DChartSceneTest, UnevenColumnsStayQuadrilateralsAndStripsSplitByHeightAndWidth)
{
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    auto s = std::make_unique<Pseudo3D_CDI>();
    // Column A: 3 even cells; B: 3 uneven ones; C: 2 even; D: 3 even.
    for (const auto& [z0, z1] : std::vector<std::pair<double, double>>{{0, 1}, {1, 2}, {2, 3}})
        s->Cells.push_back(SceneCell(0, 0, 1, 0, z0, z1));
    // Heights 1, 2 and 1 fill 0 to 4 without a gap, so only the unevenness keeps B out of the
    // strips.
    for (const auto& [z0, z1] : std::vector<std::pair<double, double>>{{0, 1}, {1, 3}, {3, 4}})
        s->Cells.push_back(SceneCell(1, 0, 2, 0, z0, z1));
    for (const auto& [z0, z1] : std::vector<std::pair<double, double>>{{0, 5}, {5, 10}})
        s->Cells.push_back(SceneCell(2, 0, 3, 0, z0, z1));
    // D has as many cells as A, but C with its two lies between them, so D cannot join A's strip.
    for (const auto& [z0, z1] : std::vector<std::pair<double, double>>{{1, 2}, {2, 3}, {3, 4}})
        s->Cells.push_back(SceneCell(3, 0, 4, 0, z0, z1));
    sections.push_back(std::move(s));
    // 1030 columns of two cells: more than one texture's worth.
    sections.push_back(std::make_unique<Pseudo3D_Griding>());
    // Columns are the outer loop here, the reverse of SceneGridSection, so the grouping has to
    // work for either cell order.
    for (int c = 0; c < 1030; ++c)
        for (int r = 0; r < 2; ++r)
            sections[1]->Cells.push_back(SceneCell(c, 50, c + 1, 50, r, r + 1));

    const ChartScene scene = BuildChartScene(sections, 1, 1, 1);
    ASSERT_EQ(scene.strips.size(), 2u);
    // A | C | D: the height changes twice.
    ASSERT_EQ(scene.strips[0].size(), 3u);
    EXPECT_EQ(scene.strips[0][0].height, 3);
    EXPECT_EQ(scene.strips[0][1].height, 2);
    EXPECT_EQ(scene.strips[0][2].height, 3);
    for (const ChartCellStrip& strip : scene.strips[0])
        EXPECT_EQ(strip.width, 1);
    ASSERT_EQ(scene.sections[0].size(), 3u) << "column B as three quadrilaterals";
    // Column B starts at x = 1 and the section's lowest x is 0, so the first point of each
    // quadrilateral is at 1.
    for (const ChartPrimitive& p : scene.sections[0])
        EXPECT_EQ(p.points[0][0], 1.0);
    // Two strips for 1030 columns hold only while the limit lies between 515 and 1029.
    ASSERT_EQ(scene.strips[1].size(), 2u);
    EXPECT_EQ(scene.strips[1][0].width, kChartStripMaxColumns);
    EXPECT_EQ(scene.strips[1][1].width, 1030 - kChartStripMaxColumns);
    // A section whose cells all went into strips keeps an empty list of its own, so the indices of
    // strips and sections stay in step.
    EXPECT_TRUE(scene.sections[1].empty());
}

} // namespace
