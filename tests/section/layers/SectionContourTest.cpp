// The section contour layer: lines traced from a section grid's file into
// its frame, labels cut into them, its record, and rebuilds that fail.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "SectionRecordTestSupport.h"
#include "map/items/ContourLabels.h"
#include "map/items/ItemsFeedback.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/archive/CArchive.h"
#include "section/layers/CSectionContour.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLayerTypes.h"

using namespace zr::section;
using namespace zr::model;
using namespace secrecordtest;

namespace seccontour_tests {

// A cone of height 9.5 (floored at 1) over 21 x 21 nodes one unit apart,
// its peak on the middle node.
bool WriteConeGrid(const QString& path)
{
    // The header gives 21 columns and rows, x from 0 to 20, y from 100 to 120 and a height range
    // of 0 to 10, so nodes stand one unit apart. The y origin of 100 differs from the x origin,
    // which shows up any code that mixes the two axes.
    QByteArray text = "DSAA\n21 21\n0 20\n100 120\n0 10\n";
    // Heights fall by one per unit of distance: the middle node holds 9.5 and a node six columns
    // away 3.5. Contours at 3, 5 and 7 are therefore circles of radius 6.5, 4.5 and 2.5, inside
    // the grid and clear of the floor, which starts at distance 8.5. The square of such a half
    // radius is no whole number, so no node sits exactly on a level.
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
            text += QByteArray::number(std::max(1.0, 9.5 - std::hypot(c - 10.0, r - 10.0)), 'g', 12) +
                    (c == 20 ? "\n" : " ");
    // The file object closes when the function returns, so the text is on disk before the fixture
    // loads it. A failed open or a short write returns false.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// A plain copy of a polyline point. Tests keep these across rebuilds and labelling, which may
// replace the features that a pointer would refer to.
struct Vertex {
    double x;
    double y;
};

std::vector<Vertex> Vertices(const D2CurveFeature& curve, int part = 0)
{
    // A missing part gives an empty list instead of a crash, so callers that read front() or
    // back() must know that the curve has vertices.
    std::vector<Vertex> out;
    const D2Polyline* p = curve.GetPart(part);
    for (int i = 0; p && i < p->GetCount(); ++i)
        out.push_back({p->GetPoint(i)->x, p->GetPoint(i)->y});
    return out;
}

// A section page at 1 page unit per centimetre with one view, holding a
// section grid over the cone and the contour layer in that view.
class SectionContourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration comes before the page receives its groups, so the section layer types are
        // known by the time the layers exist.
        RegisterSectionLayerGroupTypes();
        ASSERT_TRUE(m_dir.isValid());
        m_gridPath = m_dir.filePath(QStringLiteral("cone.grd"));
        ASSERT_TRUE(WriteConeGrid(m_gridPath));
        m_page.SetScale(1.0, 1.0);
        // Both layers are added with this view's name and id, which places the grid and its
        // contours in the same view.
        ParentName view;
        view.strName = QStringLiteral("Line 1");
        view.nId = 2;
        view.nParentId = -1;
        view.rcView = D2DBox(0, 50, 0, 20);
        view.nKind = kViewKindSection;
        m_page.AddViews({view});
        auto grid = std::make_unique<CSectionGrid>();
        // 42 x 10.5 cm for 21 x 21 cells: two centimetres a column, half a
        // centimetre a row.
        grid->Frame.PlotRect = D2DBox(2, 44, 1, 11.5);
        // The image is loaded while the test still owns the grid. A bad file then stops the set-up
        // with the grid's own message before the page holds anything.
        ASSERT_TRUE(grid->LoadImageFile(m_gridPath)) << grid->GetBuildMessage().toStdString();
        // Ownership moves to the page here. The pointer kept in the fixture is only for access and
        // must not be deleted.
        m_grid = static_cast<CSectionGrid*>(
            m_page.AddGroup(QStringLiteral("Section Grid"), std::move(grid), view.strName, view.nId, false));
        m_contour = static_cast<CSectionContour*>(m_page.AddGroup(
            QStringLiteral("Section Contours"), std::make_unique<CSectionContour>(), view.strName, view.nId, true));
    }

    // The progress hooks outlive a test, and the lambdas installed below capture locals by
    // reference. Clearing them here covers a test that an ASSERT ended early.
    void TearDown() override { zr::items::SetProgressHooks({}); }

    // Fills the four parallel lists that describe the levels; index i in each of them belongs to
    // Levels[i]. Old entries are cleared first because the failing rebuild test calls this again
    // for every case.
    void SetLevels(const std::vector<double>& levels, bool labels)
    {
        CSectionContour& c = *m_contour;
        c.Levels = levels;
        c.LevelColors.clear();
        c.LevelWidths.clear();
        c.LevelLabels.assign(levels.size(), labels);
        for (size_t i = 0; i < levels.size(); ++i) {
            // The colour moves up one byte per level, 0x10, 0x1000, 0x100000, and the widths are
            // 0.1, 0.2, 0.3. An attribute taken from the wrong level is then visible for the
            // three-level lists used here.
            c.LevelColors.push_back(std::int32_t(0x10 << (8 * (i % 3))));
            c.LevelWidths.push_back(0.1 * double(i + 1));
        }
    }

    // Declared before the page, so it is destroyed after it: the folder with the grid file
    // outlasts the layers that were built from it.
    QTemporaryDir m_dir;
    QString m_gridPath;
    ZrSecBasemap m_page;
    CSectionGrid* m_grid = nullptr;
    CSectionContour* m_contour = nullptr;
};

TEST_F(SectionContourTest, ConeGivesEllipsesInTheFrameWithTheLevelsColoursAndWidths)
{
    SetLevels({3.0, 5.0, 7.0}, false);
    ASSERT_TRUE(m_contour->CreateFromGrid(m_grid)) << m_contour->GetBuildMessage().toStdString();

    // The peak node sits half a cell in from the grid's corner: with the
    // frame spanning whole cells it maps to the frame's centre.
    const double cx = 23.0, cy = 6.25, sx = 2.0, sy = 0.5;
    // The cone has one closed ring per level, so the number of curves equals the number of levels.
    ASSERT_EQ(m_contour->GetCurveCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const D2CurveFeature& curve = *m_contour->GetCurve(i);
        // The order in which the levels are traced is not assumed. The level is read back from the
        // curve, and k turns it into a list index: 3 gives 0, 5 gives 1, 7 gives 2.
        const int level = int(std::lround(curve.value));
        ASSERT_TRUE(level == 3 || level == 5 || level == 7) << curve.value;
        const size_t k = size_t((level - 3) / 2);
        SCOPED_TRACE(level);
        EXPECT_EQ(curve.color, m_contour->LevelColors[k]);
        // The listed width is scaled by the vertical scale of 0.5, so the second level's 0.2 is
        // drawn as 0.1.
        EXPECT_DOUBLE_EQ(curve.lineWidth, m_contour->LevelWidths[k] * sy);
        EXPECT_FLOAT_EQ(curve.tension, 0.3f);
        const std::vector<Vertex> v = Vertices(curve);
        ASSERT_GT(v.size(), 8u);
        // A closed ring repeats its first vertex at the end.
        EXPECT_DOUBLE_EQ(v.front().x, v.back().x);
        EXPECT_DOUBLE_EQ(v.front().y, v.back().y);
        // Solving 9.5 - distance = level gives the radius in cells: 4.5 for level 5.
        const double r = 9.5 - level;
        for (const Vertex& p : v) {
            // Back in cells, every vertex lies on the level's circle (the
            // straight cell edges cut its corners a little).
            const double d = std::hypot((p.x - cx) / sx, (p.y - cy) / sy);
            EXPECT_NEAR(d, r, 0.15);
        }
    }
    const SectionFrame& f = m_contour->Frame;
    EXPECT_EQ(f.PlotRect.xmin, 2.0);
    EXPECT_EQ(f.PlotRect.ymax, 11.5);
    // The frame covers 21 whole cells although the outer nodes are only 20 units apart; half a
    // cell is added on each side.
    EXPECT_DOUBLE_EQ(f.DataXMax - f.DataXMin, 21.0);
    EXPECT_DOUBLE_EQ(f.DataYMax - f.DataYMin, 21.0);
    // After a build the shown horizontal range is the full data range, which is why HorzFactor
    // below equals ScaleX.
    EXPECT_EQ(f.HorzStart, f.DataXMin);
    EXPECT_EQ(f.HorzEnd, f.DataXMax);
    EXPECT_DOUBLE_EQ(f.ScaleX, sx);
    EXPECT_DOUBLE_EQ(f.HorzFactor, sx);
    EXPECT_DOUBLE_EQ(f.ScaleY, sy);

    // Smoothing samples the spline through the same vertices: more of them,
    // still on the circles.
    m_contour->Smoothing = 1;
    // This build replaces the earlier curves. Were they kept, the count below would be six instead
    // of three.
    ASSERT_TRUE(m_contour->CreateFromGrid(m_grid));
    ASSERT_EQ(m_contour->GetCurveCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const D2CurveFeature& curve = *m_contour->GetCurve(i);
        const double r = 9.5 - curve.value;
        for (const Vertex& p : Vertices(curve))
            EXPECT_NEAR(std::hypot((p.x - cx) / sx, (p.y - cy) / sy), r, 0.2);
    }
}

TEST_F(SectionContourTest, LevelWithoutAttributesKeepsTheCurveDefaults)
{
    // Attribute lists shorter than the level list (as a record may hold
    // them): the level without entries draws as a plain curve would.
    m_contour->Levels = {3.0, 5.0};
    // Only level 3 has a colour and a width, and LevelLabels is left unset, so level 5 has to be
    // built without reading past the end of these lists.
    m_contour->LevelColors = {0x00FF00};
    m_contour->LevelWidths = {0.4};
    ASSERT_TRUE(m_contour->CreateFromGrid(m_grid));
    ASSERT_EQ(m_contour->GetCurveCount(), 2);
    // Supplies the default colour and width from the class itself, so the test still holds if
    // those defaults change.
    const D2CurveFeature plain;
    for (int i = 0; i < 2; ++i) {
        const D2CurveFeature& curve = *m_contour->GetCurve(i);
        const bool listed = std::lround(curve.value) == 3;
        EXPECT_EQ(curve.color, listed ? 0x00FF00 : plain.color);
        // The vertical scale of 0.5 applies to a default width as well as to a listed one: 0.4
        // becomes 0.2.
        EXPECT_DOUBLE_EQ(curve.lineWidth, (listed ? 0.4 : plain.lineWidth) * 0.5);
    }
    EXPECT_EQ(m_contour->GetAnnoteCount(), 0);
}

// ---- labels -----------------------------------------------------------------

// A straight line at height y from x0 to x1 in steps of 0.5 cm.
std::unique_ptr<D2CurveFeature> StraightLine(double level, double x0, double x1, double y, std::int32_t colour)
{
    auto curve = std::make_unique<D2CurveFeature>();
    curve->value = level;
    curve->color = colour;
    auto part = std::make_unique<D2Polyline>();
    // From 20 to 0 this gives 40 steps and 41 vertices. The signed difference in the loop keeps
    // the direction, so a line may run right to left. The ends must lie at least 0.25 apart, or n
    // is zero and the loop divides by it.
    const int n = int(std::lround(std::fabs(x1 - x0) / 0.5));
    for (int i = 0; i <= n; ++i)
        part->AddPoint(x0 + (x1 - x0) * i / n, y);
    curve->AddPart(std::move(part));
    return curve;
}

TEST_F(SectionContourTest, LabelMethodsOnARightToLeftLine)
{
    // The texts and escapements are listed in the order in which the annotations are made.
    // Escapements are tenths of a degree, so 1800 is half a turn.
    struct Case {
        std::int32_t method;
        std::vector<QString> texts;
        std::vector<int> escapements;
    };
    const Case cases[] = {
        {0, {"5", ".", "0"}, {1800, 1800, 1800}},     // along the line: upside down
        {1, {"0", ".", "5"}, {0, 0, 0}},              // turned, characters reversed
        {2, {"5.0"}, {1800}},                         // straight, upside down
        {3, {"5.0"}, {0}},                            // straight, readable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The four cases share one layer, so the curves and labels of the previous case have to go
        // before the new line becomes curve 0.
        m_contour->ClearFeatures();
        m_contour->Levels = {5.0};
        m_contour->LevelLabels = {true};
        m_contour->LabelDecimal = 1;
        m_contour->LabelType = c.method;
        m_contour->LabelSize = 2.0;
        m_contour->LabelFont = QStringLiteral("Courier New");
        // With this value the label takes the colour of its line, which is the 0x123456 checked
        // below.
        m_contour->LabelColor = CSectionContour::kLineColor;
        // Methods 1 and 3 are bold and 0 and 2 are not, so both font weights are covered without
        // further cases.
        m_contour->LabelBold = c.method % 2;
        m_contour->AddCurve(StraightLine(5.0, 20.0, 0.0, 4.0, 0x123456));
        m_contour->LabelContours();

        // The first label lies a quarter of 10 cm along the line, the next
        // four times as far on: two labels on 20 cm.
        const size_t perLabel = c.texts.size();
        // Labels start 2.5 cm and 12.5 cm along the line; a third at 22.5 would lie past the end.
        // Methods 0 and 1 make one annotation per character, so six in all, and methods 2 and 3
        // make two.
        ASSERT_EQ(size_t(m_contour->GetAnnoteCount()), 2 * perLabel);
        for (size_t i = 0; i < perLabel; ++i) {
            const D2AnnoteFeature& a = *m_contour->GetAnnote(int(i));
            EXPECT_EQ(a.GetText(), c.texts[i]);
            EXPECT_EQ(a.font.escapement, c.escapements[i]);
            EXPECT_EQ(a.anchor, 8);
            EXPECT_EQ(a.color, 0x123456);
            EXPECT_EQ(a.font.weight, c.method % 2 ? 700 : 400);
            EXPECT_EQ(a.GetFaceName(), QStringLiteral("Courier New"));
            EXPECT_DOUBLE_EQ(a.size, 2.0);
            EXPECT_DOUBLE_EQ(a.y, 4.0);
            // Character width 2 mm x 0.07 = 0.14 cm, the label starting
            // 2.5 cm along the line from x = 20.
            const double start = 20.0 - 2.5;
            // The line runs towards smaller x, so centres are subtracted from 17.5. A whole label
            // of 3 x 0.14 cm is centred at 17.29; single characters sit at 17.43, 17.29 and 17.15.
            // With method 1 the "0" comes first, at 17.43, so the text reads 5.0 from left to
            // right.
            const double centre = perLabel == 1 ? start - 0.21 : start - 0.07 - 0.14 * double(i);
            EXPECT_NEAR(a.x, centre, 1e-9);
        }
        // Two gaps: three pieces, none running through a label.
        ASSERT_EQ(m_contour->GetCurveCount(), 3);
        // Cutting leaves the tail of the line in curve 0 and appends the pieces cut off before it.
        // The piece ahead of the first label is therefore curve 1, ending where that label starts.
        const std::vector<Vertex> first = Vertices(*m_contour->GetCurve(1));
        EXPECT_DOUBLE_EQ(first.front().x, 20.0);
        EXPECT_NEAR(first.back().x, 17.5, 1e-9);
        const std::vector<Vertex> rest = Vertices(*m_contour->GetCurve(0));
        EXPECT_DOUBLE_EQ(rest.back().x, 0.0);
    }
}

TEST_F(SectionContourTest, PartTooShortStaysWholeAndUnlabelled)
{
    // Each case blocks labelling for a different reason. A length of 2 ends before the first place
    // at 2.5 cm. With size 10 the text needs 2.1 cm and would end at 4.6 on a line of 3. The last
    // part is long enough but has just two vertices.
    struct Case {
        const char* name;
        double length;
        double labelSize;
    };
    const Case cases[] = {
        {"no candidate before its end", 2.0, 1.0},
        {"no room for the text", 3.0, 10.0}, // text 3 x 0.7 cm from 2.5 cm on
        {"two vertices", 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_contour->ClearFeatures();
        m_contour->Levels = {5.0};
        m_contour->LevelLabels = {true};
        m_contour->LabelDecimal = 1;
        m_contour->LabelSize = c.labelSize;
        // A length of zero marks the case whose part is built by hand, because StraightLine would
        // put a vertex at every half centimetre.
        if (c.length > 0.0) {
            m_contour->AddCurve(StraightLine(5.0, 0.0, c.length, 3.0, 0));
        } else {
            auto curve = std::make_unique<D2CurveFeature>();
            curve->value = 5.0;
            auto part = std::make_unique<D2Polyline>();
            part->AddPoint(0, 3);
            part->AddPoint(30, 3);
            curve->AddPart(std::move(part));
            m_contour->AddCurve(std::move(curve));
        }
        // Copied before labelling, since the curve behind the pointer may be replaced by it.
        const std::vector<Vertex> before = Vertices(*m_contour->GetCurve(0));
        m_contour->LabelContours();
        EXPECT_EQ(m_contour->GetAnnoteCount(), 0);
        ASSERT_EQ(m_contour->GetCurveCount(), 1);
        const std::vector<Vertex> after = Vertices(*m_contour->GetCurve(0));
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i].x, before[i].x);
    }
}

TEST_F(SectionContourTest, OnlyFlaggedLevelsWithinTheToleranceGetLabels)
{
    // The four lines have heights of their own, so the y of a label tells which line it belongs
    // to. 5.000009 is 0.000009 away from level 5 and still matches; 5.00002 is 0.00002 away and
    // does not.
    m_contour->Levels = {5.0, 6.0, 7.0};
    m_contour->LevelLabels = {true, false}; // 7 has no flag at all
    m_contour->LabelType = 3;
    m_contour->AddCurve(StraightLine(5.000009, 0.0, 20.0, 1.0, 0));
    m_contour->AddCurve(StraightLine(6.0, 0.0, 20.0, 5.0, 0));
    m_contour->AddCurve(StraightLine(7.0, 0.0, 20.0, 9.0, 0));
    m_contour->AddCurve(StraightLine(5.00002, 0.0, 20.0, 13.0, 0));
    m_contour->LabelContours();
    // Without this check the loop below would pass on an empty list.
    ASSERT_GT(m_contour->GetAnnoteCount(), 0);
    for (int i = 0; i < m_contour->GetAnnoteCount(); ++i)
        EXPECT_DOUBLE_EQ(m_contour->GetAnnote(i)->y, 1.0);
}

TEST_F(SectionContourTest, NearbyLabelsKeepTheClearanceWhateverTheLookup)
{
    // Two levels whose lines run 0.1 cm apart: both would be labelled at
    // the same place.
    const auto build = [&](zr::items::LabelLookup lookup) {
        // The lambda runs twice on the same layer, so it starts by dropping the earlier result and
        // returns the anchors by value.
        m_contour->ClearFeatures();
        m_contour->Levels = {5.0, 6.0};
        m_contour->LevelLabels = {true, true};
        m_contour->LabelType = 3;
        m_contour->LabelDecimal = 1;
        m_contour->AddCurve(StraightLine(5.0, 0.0, 30.0, 3.0, 0));
        m_contour->AddCurve(StraightLine(6.0, 0.0, 30.0, 3.1, 0));
        m_contour->LabelContours(lookup);
        std::vector<Vertex> anchors;
        for (int i = 0; i < m_contour->GetAnnoteCount(); ++i)
            anchors.push_back({m_contour->GetAnnote(i)->x, m_contour->GetAnnote(i)->y});
        return anchors;
    };
    const std::vector<Vertex> scanned = build(zr::items::LabelLookup::Scan);
    const std::vector<Vertex> anchors = build(zr::items::LabelLookup::Grid);
    // Both lookups must choose the same places in the same order, so the coordinates are compared
    // exactly and index by index.
    ASSERT_EQ(anchors.size(), scanned.size());
    for (size_t i = 0; i < anchors.size(); ++i) {
        EXPECT_EQ(anchors[i].x, scanned[i].x);
        EXPECT_EQ(anchors[i].y, scanned[i].y);
    }
    // The clearance: twice the text length, 2 x 3 x 0.07 cm.
    const double g = 2 * 3 * 0.07;
    std::vector<Vertex> lower, upper;
    // The lines lie at 3.0 and 3.1, so 3.05 separates their labels.
    for (const Vertex& a : anchors)
        (a.y < 3.05 ? lower : upper).push_back(a);
    ASSERT_FALSE(lower.empty());
    ASSERT_FALSE(upper.empty());
    for (const Vertex& u : upper)
        for (const Vertex& l : lower)
            EXPECT_GE(std::fabs(u.x - l.x), g - 0.5) << u.x << " " << l.x;
    // The second line's first label moved on from where the first one sits.
    EXPECT_GT(upper.front().x, lower.front().x + g - 0.5);
}

// ---- record -------------------------------------------------------------------

void FillContour(CSectionContour& c)
{
    c.LabelSize = 2.5;
    c.LabelFont = QStringLiteral("Times");
    c.LabelColor = 0x0A0B0C;
    c.LabelBold = 1;
    c.LabelDecimal = 3;
    c.LabelType = 2;
    c.GridName = QStringLiteral("Section Grid");
    c.Smoothing = 1;
    c.ColorScheme = 2;
    c.ColorTemplate = QStringLiteral("C:/tbl/Rainbow.tbl");
    c.ColorTransform = 1;
    c.GradeCount = 12;
    // The levels are unsorted, one is negative and the flags are mixed, so the record has to keep
    // the order and the sign as given.
    c.Levels = {1.5, -2.25, 3.0};
    c.LevelColors = {0xFF, 0xFF00, 0xFF0000};
    c.LevelLabels = {true, false, true};
    c.LevelWidths = {0.1, 0.2, 0.35};
    c.Frame.PlotRect = D2DBox(1.5, 20.25, 2.5, 9.75);
    c.Frame.DataXMin = -10;
    c.Frame.DataXMax = 90;
    c.Frame.DataYMin = -50;
    c.Frame.DataYMax = 5;
    c.Frame.ScaleX = 0.19;
    c.Frame.ScaleY = 0.13;
    // The shown range 0 to 80 differs from the data range -10 to 90, and HorzFactor differs from
    // ScaleX. Exchanged fields would not compare equal.
    c.Frame.HorzEnd = 80;
    c.Frame.HorzStart = 0;
    c.Frame.HorzFactor = 0.25;
    auto curve = StraightLine(1.5, 0, 4, 2, 0xFF);
    // A tension other than the usual 0.3 makes it visible that loading sets the value.
    curve->tension = 0.0f;
    c.AddCurve(std::move(curve));
}

// Leaves out the frame and the curves, which callers check apart. EXPECT is used throughout so
// that one run reports every setting that differs.
void ExpectSameSettings(const CSectionContour& a, const CSectionContour& b)
{
    EXPECT_EQ(a.LabelSize, b.LabelSize);
    EXPECT_EQ(a.LabelFont, b.LabelFont);
    EXPECT_EQ(a.LabelColor, b.LabelColor);
    EXPECT_EQ(a.LabelBold, b.LabelBold);
    EXPECT_EQ(a.LabelDecimal, b.LabelDecimal);
    EXPECT_EQ(a.LabelType, b.LabelType);
    EXPECT_EQ(a.GridName, b.GridName);
    EXPECT_EQ(a.Smoothing, b.Smoothing);
    EXPECT_EQ(a.ColorScheme, b.ColorScheme);
    EXPECT_EQ(a.ColorTemplate, b.ColorTemplate);
    EXPECT_EQ(a.ColorTransform, b.ColorTransform);
    EXPECT_EQ(a.GradeCount, b.GradeCount);
    EXPECT_EQ(a.Levels, b.Levels);
    EXPECT_EQ(a.LevelColors, b.LevelColors);
    EXPECT_EQ(a.LevelLabels, b.LevelLabels);
    EXPECT_EQ(a.LevelWidths, b.LevelWidths);
}

TEST(SectionContourRecord, RoundTripsEveryFieldAndRestoresTheTension)
{
    CSectionContour full;
    FillContour(full);
    const QByteArray bytes = StoreRecord(full);
    CSectionContour back;
    LoadRecord(back, bytes);
    ExpectSameSettings(back, full);
    ExpectSameFrame(back.Frame, full.Frame);
    ASSERT_EQ(back.GetCurveCount(), 1);
    EXPECT_FLOAT_EQ(back.GetCurve(0)->tension, 0.3f);
    // The loaded curve now has tension 0.3 where the stored one had 0, yet the bytes are equal, so
    // the tension has no influence on the record.
    EXPECT_EQ(StoreRecord(back), bytes);

    // A clone copies every field.
    CSectionContour copy;
    copy = full;
    ExpectSameSettings(copy, full);
    ExpectSameFrame(copy.Frame, full.Frame);
}

TEST(SectionContourRecord, OldestRecordHoldsOnlyTheFrame)
{
    CSectionContour full;
    FillContour(full);
    const QByteArray bytes = HandMadeRecord<CSectionContour>([&](CArchive& ar) {
        // The oldest layout has a lower-case tag followed directly by the frame, with no settings,
        // levels or curves.
        ar << QStringLiteral("sectioncontour_1.0.0");
        WriteSectionFrame(ar, full.Frame);
    });
    CSectionContour layer;
    // An untouched layer provides the defaults that the settings must keep when the record has
    // none.
    const CSectionContour fresh;
    LoadRecord(layer, bytes);
    ExpectSameSettings(layer, fresh);
    EXPECT_TRUE(layer.Levels.empty());
    ExpectSameFrame(layer.Frame, full.Frame);
}

TEST(SectionContourRecord, DamagedOrForeignRecordsThrowAndChangeNothing)
{
    CSectionContour full;
    FillContour(full);
    const QByteArray good = StoreRecord(full);
    // Writes a tag, the settings in record order, a level count and a single level value. The
    // count is free to claim more than that one value, or less than none.
    const auto settingsThen = [&](const QString& tag, std::int32_t levelCount) {
        return HandMadeRecord<CSectionContour>([&, tag, levelCount](CArchive& ar) {
            ar << tag;
            ar << full.LabelSize << full.LabelFont << full.LabelColor << full.LabelBold << full.LabelDecimal
               << full.LabelType << full.GridName << full.Smoothing << full.ColorScheme << full.ColorTemplate
               << full.ColorTransform << full.GradeCount;
            ar << levelCount << 1.0;
        });
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        CArchiveException::Cause cause;
    };
    // A count of 0x7FFFFFFF is expected to fail as badSchema and not as endOfFile, so it has to be
    // compared with the bytes at hand before the levels are read. Cutting four bytes off a good
    // record is the case that does run out of data.
    const Case cases[] = {
        {"newer version", settingsThen(QStringLiteral("SectionContour_1.1.1"), 1), CArchiveException::badSchema},
        {"other name", settingsThen(QStringLiteral("SectionGrid_1.1.0"), 1), CArchiveException::badSchema},
        {"level count beyond the bytes", settingsThen(QStringLiteral("SectionContour_1.1.0"), 0x7FFFFFFF),
         CArchiveException::badSchema},
        {"negative level count", settingsThen(QStringLiteral("SectionContour_1.1.0"), -1),
         CArchiveException::badSchema},
        {"truncated", good.left(good.size() - 4), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSectionContour layer;
        // These marks cover a setting, a list and the frame. If loading wrote into the layer
        // before the whole record was read, at least one of them could change.
        layer.GridName = QStringLiteral("kept");
        layer.Levels = {9.0};
        layer.Frame.ScaleX = 7.0;
        try {
            LoadRecord(layer, c.bytes);
            // Reached only when nothing was thrown; otherwise a damaged record that loads would
            // pass unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
        EXPECT_EQ(layer.GridName, QStringLiteral("kept"));
        EXPECT_EQ(layer.Levels, std::vector<double>{9.0});
        EXPECT_EQ(layer.Frame.ScaleX, 7.0);
    }
}

TEST(SectionContourRecord, RegisteredAsTypeThirtyFour)
{
    RegisterSectionLayerGroupTypes();
    // The group is made from its type number, so a null or foreign result means that the number is
    // not registered for this class.
    std::unique_ptr<CBaseGroup> group = CreateGroupForType(kGroupTypeSectionContour);
    ASSERT_NE(dynamic_cast<CSectionContour*>(group.get()), nullptr);
    EXPECT_EQ(group->type, kGroupTypeSectionContour);
    EXPECT_EQ(group->GetCoordKind(), kCoordPageUnits);
}

// ---- rebuilds that fail -------------------------------------------------------

TEST_F(SectionContourTest, FailedOrCancelledRebuildKeepsTheOldLayer)
{
    // Labels are switched on for the first build, so that the old layer has cut lines and
    // annotations to lose.
    SetLevels({3.0, 5.0, 7.0}, true);
    ASSERT_TRUE(m_contour->CreateFromGrid(m_grid));
    const int curves = m_contour->GetCurveCount();
    const int annotes = m_contour->GetAnnoteCount();
    ASSERT_GT(annotes, 0);
    const std::vector<Vertex> firstLine = Vertices(*m_contour->GetCurve(0));
    // Taken by value: a reference would follow the layer and compare the frame with itself.
    const SectionFrame frame = m_contour->Frame;

    // arrange sets up the failure and returns the grid to build from. reachesTrace is true where
    // the build should get as far as tracing, and its default lets the other cases leave it out.
    struct Case {
        const char* name;
        std::function<const CSectionGrid*()> arrange;
        bool reachesTrace = false;
    };
    CSectionGrid noImage;
    bool tracing = false;
    const Case cases[] = {
        {"no grid", [] { return nullptr; }},
        {"grid without image", [&] { return &noImage; }},
        {"grid file gone",
         [&] {
             m_grid->SetGridPath(m_dir.filePath(QStringLiteral("missing.grd")));
             return m_grid;
         }},
        {"cancelled trace",
         [&] {
             // Cancel a few rows into the trace, after the grid was read.
             zr::items::ProgressHooks hooks;
             hooks.setTitle = [&](const QString& title) { tracing = title == QStringLiteral("Create Contour"); };
             // Returning false cancels. While tracing, steps 0 to 2 pass and step 3 stops the
             // build; the steps before the trace are let through.
             hooks.step = [&](int i, int) { return !(tracing && i > 2); };
             zr::items::SetProgressHooks(hooks);
             return m_grid;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous case arranged: the missing path and the cancelling hooks must
        // not leak into the next one.
        m_grid->SetGridPath(m_gridPath);
        zr::items::SetProgressHooks({});
        // A rebuild that would change the lines, had it come through.
        SetLevels({4.0, 6.0}, false);
        tracing = false;
        // The argument is evaluated first, so the failure is in place when the build starts.
        EXPECT_FALSE(m_contour->CreateFromGrid(c.arrange()));
        EXPECT_EQ(tracing, c.reachesTrace);
        EXPECT_FALSE(m_contour->GetBuildMessage().isEmpty());
        EXPECT_EQ(m_contour->GetCurveCount(), curves);
        EXPECT_EQ(m_contour->GetAnnoteCount(), annotes);
        const std::vector<Vertex> line = Vertices(*m_contour->GetCurve(0));
        ASSERT_EQ(line.size(), firstLine.size());
        for (size_t i = 0; i < line.size(); ++i) {
            EXPECT_EQ(line[i].x, firstLine[i].x);
            EXPECT_EQ(line[i].y, firstLine[i].y);
        }
        ExpectSameFrame(m_contour->Frame, frame);
    }
    // Hooks from the last case refer to the local flag, so they are removed before it goes out of
    // scope.
    zr::items::SetProgressHooks({});
}

TEST_F(SectionContourTest, CancelWhileLabellingStillSucceedsWithTheRestWhole)
{
    SetLevels({3.0, 5.0, 7.0}, true);
    // The labelling reports its own steps after the trace's; cancel there.
    bool labelling = false;
    zr::items::ProgressHooks hooks;
    hooks.setTitle = [&](const QString& title) { labelling = title == QStringLiteral("Contour Drawing..."); };
    // Labelling step 0 passes and step 1 cancels, which leaves exactly one line handled.
    hooks.step = [&](int i, int) { return !(labelling && i >= 1); };
    zr::items::SetProgressHooks(hooks);
    ASSERT_TRUE(m_contour->CreateFromGrid(m_grid));
    // The first line was labelled and cut, the others stayed whole.
    EXPECT_GT(m_contour->GetAnnoteCount(), 0);
    EXPECT_GT(m_contour->GetCurveCount(), 3);
    // The pieces cut from the first line are appended behind the three originals, so curves 1 and
    // 2 are the untouched rings. Equal first and last vertices show that they are still closed.
    for (int i = 1; i < 3; ++i) {
        const std::vector<Vertex> v = Vertices(*m_contour->GetCurve(i));
        EXPECT_EQ(v.front().x, v.back().x);
        EXPECT_EQ(v.front().y, v.back().y);
    }
}

} // namespace seccontour_tests
