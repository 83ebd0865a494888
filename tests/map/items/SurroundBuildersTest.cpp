// Builders of the page's surround items against hand-computed geometry.
#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CMapTitle.h"
#include "map/items/CNorthArrow.h"
#include "map/items/MapItemTypes.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "ItemRecordTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

using namespace zr::items;
using namespace zr::items::test;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::model::ZrBasemap;

namespace surround_builders {

// Positions that come from a few additions are checked this tightly; ExpectNear allows 1e-6
// because its points may also pass through sines, cosines and square roots.
constexpr double kTol = 1e-9;

// Inner margins top 2, left 1, right 1, bottom 1.5; data extension 0.5;
// page rectangle (5, 25) x (4, 18); 1:50,000 at 500 m per page cm.
void SetUpBuilderPage(ZrBasemap& page, double inRight = 1.0, double inBottom = 1.5)
{
    zr::model::ZrTemplate t;
    t.in_Top = 2.0;
    t.in_Left = 1.0;
    t.in_Right = inRight;
    t.in_Bottom = inBottom;
    t.DataExtend = 0.5;
    page.SetTemplate(t);
    // Box arguments run xmin, xmax, ymin, ymax, and y grows down the page. The bottom margin
    // therefore starts beyond y = 18 and the top margin lies above y = 4.
    page.SetPageRect(D2DBox(5.0, 25.0, 4.0, 18.0));
    page.SetScale(500.0, 500.0);
    page.SetScaleDenominator(50000.0);
}

// Reads the polygon's first part only and returns a copy, which stays valid when a later build
// replaces the features. The pointers are followed unchecked, so the polygon and vertex must
// exist.
D2DPoint Vertex(const CBaseGroup& g, int polygon, int vertex)
{
    return *g.GetPolygon(polygon)->GetPart(0)->GetPoint(vertex);
}

// Copies the points of the curve's first part in drawing order, so a test can tell which corner
// the line starts from and which way it runs.
std::vector<D2DPoint> CurvePoints(const CBaseGroup& g, int curve)
{
    std::vector<D2DPoint> points;
    const zr::model::D2Polyline* part = g.GetCurve(curve)->GetPart(0);
    for (int i = 0; i < part->GetCount(); ++i)
        points.push_back(*part->GetPoint(i));
    return points;
}

void ExpectNear(const D2DPoint& p, double x, double y, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-6) << what;
    EXPECT_NEAR(p.y, y, 1e-6) << what;
}

// SetUp runs before each test, so the registration has to bear being repeated in one process.
// TearDown runs after the test body has returned, when its local pages and items are already
// destroyed, and then waits for the clearing to finish.
class SurroundBuilders : public ::testing::Test {
protected:
    void SetUp() override { RegisterMapItemGroupTypes(); }
    void TearDown() override { CBaseGroup::WaitForClearing(); }
};

} // namespace surround_builders
using namespace surround_builders;

// ---- scale bar ----

TEST_F(SurroundBuilders, ScaleBarLabelsTakeTheGroundLengthFromThePage)
{
    struct Case {
        const char* what;
        QString unit;
        int style;
        int decimals;
        int labelUnit;
        QStringList labels;
    };
    // At 1:50,000 one page centimetre covers 50000 / 100 = 500 m, and labels stand one centimetre
    // apart. Label unit 1 divides by 1000, giving 0.5 with its word appended, while the first
    // label stays a bare "0". Label unit 3 leaves the later labels blank but still present, and
    // style 7 keeps just the zero.
    const Case cases[] = {
        {"plain", QStringLiteral("(metre)"), 0, 1, 0, {"0", "500.0", "1000.0", "1500.0", "2000.0"}},
        {"thousands", QStringLiteral("(metre)"), 0, 1, 1,
         {"0", "0.5Thousand", "1.0Thousand", "1.5Thousand", "2.0Thousand"}},
        {"no decimals", QStringLiteral("(metre)"), 2, 0, 0, {"0", "500", "1000"}},
        // Kilometres: 50000 / 100 / 1000 per centimetre.
        {"km", QStringLiteral("km"), 1, 1, 0, {"0", "0.5", "1.0", "1.5"}},
        {"label unit 3", QStringLiteral("(metre)"), 4, 1, 3, {"0", "", ""}},
        {"style 7", QStringLiteral("(metre)"), 7, 1, 0, {"0"}},
    };
    for (const Case& k : cases) {
        ZrBasemap page;
        SetUpBuilderPage(page);
        auto made = std::make_unique<CMapScaleBar>();
        made->X = 10.0;
        made->Y = 20.0;
        made->UnitText = k.unit;
        made->BarStyle = k.style;
        made->Decimals = k.decimals;
        made->LabelUnit = k.labelUnit;
        // The page takes ownership, so the returned pointer is good only while this case's page
        // lives.
        auto* bar = static_cast<CMapScaleBar*>(page.PlaceScaleBar(std::move(made)));
        QStringList want = k.labels;
        // No coordinate system was set on the page, so the unit caption is the last text and no
        // further line follows it.
        want << QStringLiteral("Unit:%1").arg(k.unit);
        EXPECT_EQ(AnnotationTexts(*bar), want) << k.what;
        // The loop takes in the blank labels of the "label unit 3" case too, so an empty text is
        // also expected to have a bounding box that is not empty.
        for (int i = 0; i < bar->GetAnnoteCount(); ++i)
            EXPECT_FALSE(bar->GetAnnote(i)->CachedBoundRect().IsEmpty()) << k.what << i;
    }
}

// Builds bars without a page: the ground length per centimetre is set by hand, so only the layout
// of each style is under test.
TEST_F(SurroundBuilders, ScaleBarStylesPlaceStripesLabelsAndCaptions)
{
    struct Case {
        int style;
        int polygons;
        int curves;
        // The captions are centred between the first and last label: for style 1 that is (-2 + 1)
        // / 2 = -0.5, for style 2 (-2 + 0) / 2 = -1. With the single label of style 7 it falls on
        // that label, at -2.
        double centre; // relative to x
        std::vector<double> labelX;
    };
    // Style 3 has 14 cells: the first centimetre is cut into five in each of two rows, making 10,
    // and the next two centimetres add one cell per row each, making 4. Style 4 is drawn with
    // curves alone. Style 7 draws no bar, yet the build still reports success and keeps the zero
    // and both captions.
    const Case cases[] = {
        {0, 4, 0, 0.0, {-2, -1, 0, 1, 2}},
        {1, 3, 0, -0.5, {-2, -1, 0, 1}},
        {2, 2, 0, -1.0, {-2, -1, 0}},
        {3, 14, 0, -0.5, {-2, -1, 0, 1}},
        {4, 0, 2, -1.0, {-2, -1, 0}},
        {7, 0, 0, -2.0, {-2}},
    };
    for (const Case& k : cases) {
        CMapScaleBar bar;
        bar.X = 10.0;
        bar.Y = 20.0;
        bar.GroundDistance = 1000.0;
        bar.BarStyle = k.style;
        bar.CoordSysText = QStringLiteral("Unknow");
        ASSERT_TRUE(bar.BuildScaleBar());
        EXPECT_EQ(bar.GetPolygonCount(), k.polygons) << k.style;
        EXPECT_EQ(bar.GetCurveCount(), k.curves) << k.style;
        // The two extra texts are the unit caption and the coordinate system line, which follow
        // the labels in that order.
        ASSERT_EQ(bar.GetAnnoteCount(), static_cast<int>(k.labelX.size()) + 2) << k.style;
        for (std::size_t i = 0; i < k.labelX.size(); ++i) {
            const auto* a = bar.GetAnnote(static_cast<int>(i));
            EXPECT_NEAR(a->x, 10.0 + k.labelX[i], kTol) << k.style;
            // A smaller y is higher on the page, so the labels stand above the bar while both
            // captions, at +0.1 and +0.4, hang below its base line.
            EXPECT_NEAR(a->y, 20.0 - 0.39, kTol) << k.style;
            EXPECT_EQ(a->anchor, 8);
            EXPECT_DOUBLE_EQ(a->size, 2.8);
        }
        const auto* unit = bar.GetAnnote(static_cast<int>(k.labelX.size()));
        const auto* system = bar.GetAnnote(static_cast<int>(k.labelX.size()) + 1);
        EXPECT_EQ(unit->GetText(), "Unit:(metre)");
        EXPECT_NEAR(unit->x, 10.0 + k.centre, kTol) << k.style;
        EXPECT_NEAR(unit->y, 20.1, kTol);
        EXPECT_EQ(unit->anchor, 0);
        EXPECT_EQ(system->GetText(), "Coordinate System: Unknow");
        EXPECT_NEAR(system->y, 20.4, kTol);
    }
}

TEST_F(SurroundBuilders, ScaleBarStripesAndDividedBarColours)
{
    CMapScaleBar bar;
    bar.X = 0.0;
    bar.Y = 0.0;
    bar.GroundDistance = 1000.0;
    bar.BuildScaleBar();
    const std::int32_t striped[] = {0, 0xC0C0C0, 0, 0xC0C0C0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar.GetPolygon(i)->fillColor, striped[i]) << i;
        EXPECT_DOUBLE_EQ(bar.GetPolygon(i)->lineWidth, 0.1);
        // Vertex 0 is the stripe's start on the base line and vertex 2 the opposite corner, so the
        // two together fix its 1 cm length and 0.15 cm height.
        ExpectNear(Vertex(bar, i, 0), -2.0 + i, 0.0, "stripe start");
        ExpectNear(Vertex(bar, i, 2), -1.0 + i, -0.15, "stripe top");
    }

    // Divided bar, labels in ten thousands: 0.1, 0.2 and 0.3.
    bar.BarStyle = 3;
    bar.LabelUnit = 2;
    // Building again on the same bar has to replace the old stripes and labels. Were the new ones
    // appended, polygon 1 would still start at -1.0 instead of -1.8.
    bar.BuildScaleBar();
    EXPECT_EQ(AnnotationTexts(bar).mid(0, 4),
              QStringList({"0", "0.1Ten Thousand", "0.2Ten Thousand", "0.3Ten Thousand"}));
    const std::int32_t light = 0xF0FBFF;
    // Cells 0 to 4 are the lower fine row, 5 to 9 the upper one with the colours swapped, which
    // makes a chequerboard. Cells 10 to 13 are the coarse ones.
    const std::int32_t cells[] = {0, light, 0, light, 0, light, 0, light, 0, light, light, 0, 0, light};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(bar.GetPolygon(i)->fillColor, cells[i]) << i;
    // A fine cell is 1 / 5 = 0.2 cm wide, so the second starts at -2.0 + 0.2. Each row takes half
    // of the 0.15 cm height, which puts the upper row's base at -0.075.
    ExpectNear(Vertex(bar, 1, 0), -1.8, 0.0, "second fine cell");
    ExpectNear(Vertex(bar, 5, 0), -2.0, -0.075, "upper row");
    ExpectNear(Vertex(bar, 13, 2), 1.0, -0.15, "last coarse cell");
    EXPECT_DOUBLE_EQ(bar.GetPolygon(0)->lineWidth, 0.1);
    EXPECT_DOUBLE_EQ(bar.GetPolygon(10)->lineWidth, 0.01);
}

TEST_F(SurroundBuilders, ScaleBarCoordinateSystemLineOnlyForANamedSystem)
{
    // The match is case-sensitive: "unknow" hides the line while "Unknow" is printed like a real
    // name.
    const struct {
        const char* name;
        bool shown;
    } cases[] = {{"*Undefined", false}, {"unknow", false}, {"", false}, {"Unknow", true}, {"UTM 50N", true}};
    for (const auto& k : cases) {
        ZrBasemap page;
        SetUpBuilderPage(page);
        page.SetCoordinateSystem(QString::fromLatin1(k.name), QString());
        auto* bar = page.PlaceScaleBar(std::make_unique<CMapScaleBar>());
        // Compares two truths: whether the last text is the system line, and whether it should be.
        // For a hidden name the last text is another one, so the comparison yields false as
        // wanted.
        EXPECT_EQ(AnnotationTexts(*bar).last() == QStringLiteral("Coordinate System: %1").arg(QLatin1String(k.name)), k.shown)
            << k.name;
    }
}

TEST_F(SurroundBuilders, AnUnplacedScaleBarIsCentredInTheBottomMarginAndFollowsTheScale)
{
    ZrBasemap page;
    SetUpBuilderPage(page);
    auto* bar = static_cast<CMapScaleBar*>(page.PlaceScaleBar(std::make_unique<CMapScaleBar>()));
    EXPECT_DOUBLE_EQ(bar->X, 15.0);
    EXPECT_DOUBLE_EQ(bar->Y, 18.0 + 0.5 + 0.75);
    // Text 0 is the zero label, so text 1 shows the ground length of one centimetre: 50000 / 100 =
    // 500, and after the change below 10000 / 100 = 100.
    EXPECT_EQ(AnnotationTexts(*bar)[1], "500.0");
    // A new scale rebuilds through the page's surround interface.
    page.SetScaleDenominator(10000.0);
    static_cast<zr::model::ZrSurroundItem*>(bar)->Build(page);
    EXPECT_EQ(AnnotationTexts(*bar)[1], "100.0");
    EXPECT_DOUBLE_EQ(bar->X, 15.0);
    // Moving the group moves its reference point; scaling leaves it.
    bar->Offset(1.0, -2.0, false);
    EXPECT_DOUBLE_EQ(bar->X, 16.0);
    EXPECT_DOUBLE_EQ(bar->Y, 17.25);
    // Doubling about the origin would take X from 16 to 32 if the reference point followed the
    // scaling.
    bar->Scale(2.0, 2.0, 0.0, 0.0, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(bar->X, 16.0);
}

// ---- north arrow ----

TEST_F(SurroundBuilders, NorthArrowShapesByStyleAndAngle)
{
    const double s10 = std::sin(10.0 * std::numbers::pi / 180.0);
    const double c10 = std::cos(10.0 * std::numbers::pi / 180.0);
    CNorthArrow arrow;
    arrow.SetPosition(0.0, 0.0);
    // Angles count anticlockwise, so 350 leans the arrow 10 degrees clockwise. With y growing
    // downwards the tip of a unit arrow lies at (sin 10, -cos 10).
    arrow.SetAngle(360.0 - 10.0);
    ASSERT_TRUE(arrow.BuildSectionNorthArrow());
    ASSERT_EQ(arrow.GetPolygonCount(), 2);
    EXPECT_EQ(arrow.GetPolygon(0)->fillColor, 0);
    EXPECT_EQ(arrow.GetPolygon(1)->fillColor, 0xC0C0C0);
    ExpectNear(Vertex(arrow, 0, 2), s10, -c10, "tip, 10 degrees clockwise");
    ExpectNear(Vertex(arrow, 1, 2), s10, -c10, "grey half shares the tip");
    ASSERT_EQ(arrow.GetAnnoteCount(), 1);
    const auto* word = arrow.GetAnnote(0);
    EXPECT_EQ(word->GetText(), "North");
    // The word leans with the arrow; its escapement is in tenths of a degree, so 350 becomes 3500.
    EXPECT_EQ(word->font.escapement, 3500);
    ExpectNear({word->x, word->y}, 1.5 * s10, -1.5 * c10, "word beyond the tip");

    struct Case {
        int style;
        int polygons;
        int points;
    };
    // Style 5 has no shape of its own: nothing is drawn for it, but the word is still written.
    for (const Case& k : {Case{0, 2, 0}, Case{1, 4, 0}, Case{2, 1, 1}, Case{5, 0, 0}}) {
        CNorthArrow a;
        a.SetPosition(3.0, 4.0);
        a.SetStyle(k.style);
        a.BuildSectionNorthArrow();
        EXPECT_EQ(a.GetPolygonCount(), k.polygons) << k.style;
        EXPECT_EQ(a.GetPointCount(), k.points) << k.style;
        EXPECT_EQ(AnnotationTexts(a), QStringList({"North"})) << k.style;
    }

    // Upright: the tip straight above, the black half on the left.
    CNorthArrow up;
    up.SetPosition(3.0, 4.0);
    up.BuildSectionNorthArrow();
    ExpectNear(Vertex(up, 0, 2), 3.0, 3.0, "upright tip");
    // The foot lies at distance 1 from the centre like the tip, 30 degrees off straight down: sin
    // 30 = 0.5 across and cos 30 = sqrt(3) / 2 below.
    ExpectNear(Vertex(up, 0, 0), 3.0 - 0.5, 4.0 + std::sqrt(3.0) / 2.0, "black half on the left");
    // Diamond: tail below, quarter-width sides.
    up.SetStyle(1);
    up.BuildSectionNorthArrow();
    ExpectNear(Vertex(up, 0, 2), 2.75, 4.0, "left side");
    ExpectNear(Vertex(up, 3, 1), 3.0, 5.0, "tail");
    EXPECT_EQ(up.GetPolygon(3)->fillColor, 0);
    // Circle and dart.
    up.SetStyle(2);
    up.BuildSectionNorthArrow();
    EXPECT_EQ(up.GetPoint(0)->symbolCode, -1);
    EXPECT_FLOAT_EQ(up.GetPoint(0)->size, 10.0f);
    EXPECT_FLOAT_EQ(up.GetPoint(0)->halfSize, 0.5f);
    EXPECT_EQ(up.GetPoint(0)->fillColor, 0x1000000);
    ExpectNear(Vertex(up, 0, 1), 3.0, 4.5, "dart notch");
    ExpectNear(Vertex(up, 0, 3), 3.0, 3.0, "dart tip");
}

TEST_F(SurroundBuilders, SectionNorthArrowScalesEveryLength)
{
    CNorthArrow arrow;
    arrow.SetPosition(10.0, 10.0);
    arrow.SetSize(2.0);
    arrow.BuildSectionNorthArrow();
    const auto* word = arrow.GetAnnote(0);
    // The word stands at 1.5 times the arrow length: 1.5 * 2 = 3 above the centre, hence y = 10 -
    // 3.
    ExpectNear({word->x, word->y}, 10.0, 7.0, "label 3 above");
    EXPECT_DOUBLE_EQ(word->size, 8.0);
    ExpectNear(Vertex(arrow, 0, 2), 10.0, 8.0, "tip 2 above");
}

// The azimuth a dialog shows for a stored angle, within [0, 360): what the
// angle was made from, whole turns off, the float's noise rounded away.
TEST_F(SurroundBuilders, NorthArrowAzimuthIsTheAngleTurnedBack)
{
    // The azimuth is 360 minus the angle, brought into [0, 360). For 707.5 that is -347.5, and one
    // turn more gives 12.5; for -30 it is 390, and one turn less gives 30.
    const struct {
        double angle;
        double azimuth;
    } cases[] = {{330.0, 30.0}, {360.0, 0.0}, {0.0, 0.0}, {350.0, 10.0}, {-30.0, 30.0}, {720.0 - 12.5, 12.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        CNorthArrow arrow;
        arrow.SetAngle(c.angle);
        EXPECT_DOUBLE_EQ(arrow.Azimuth(), c.azimuth);
        // Adding 720 keeps the dividend from going negative, and the remainder ignores whole
        // turns: if 347.5 comes back for 707.5, the sum is 360 and the remainder 0.
        EXPECT_NEAR(std::fmod(CNorthArrow::AngleFromAzimuth(arrow.Azimuth()) - c.angle + 720.0, 360.0), 0.0, 1e-4);
    }
    CNorthArrow broken;
    // Written straight into the field. The azimuth must come out as a plain 0, since a NaN passed
    // on would compare unequal to any number.
    broken.Angle = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(broken.Azimuth(), 0.0);
}

TEST_F(SurroundBuilders, UnplacedNorthArrowGoesIntoTheWiderMargin)
{
    struct Case {
        double inRight;
        double inBottom;
        bool right;
    };
    // A tie goes to the right margin, and a right margin of 3 is taken even against 10 at the
    // bottom, but 1.5 loses to 3.
    const Case cases[] = {{1.5, 3.0, false}, {3.0, 3.0, true}, {3.0, 10.0, true}, {2.0, 2.0, true}, {1.0, 1.5, false}};
    for (const Case& k : cases) {
        ZrBasemap page;
        SetUpBuilderPage(page, k.inRight, k.inBottom);
        auto* arrow = static_cast<CNorthArrow*>(page.PlaceNorthArrow(std::make_unique<CNorthArrow>()));
        if (k.right) {
            // Across the margin the arrow is centred; along it, it stands 5 cm from the inner
            // frame's corner. On the right that is 5 below the frame's top line at 1.5, at the
            // bottom 5 from its left line at 3.5.
            EXPECT_DOUBLE_EQ(arrow->X, 25.0 + 0.5 + k.inRight / 2.0) << k.inRight << " " << k.inBottom;
            EXPECT_DOUBLE_EQ(arrow->Y, 4.0 - 0.5 - 2.0 + 5.0);
        } else {
            EXPECT_DOUBLE_EQ(arrow->X, 5.0 - 0.5 - 1.0 + 5.0) << k.inRight << " " << k.inBottom;
            EXPECT_DOUBLE_EQ(arrow->Y, 18.0 + 0.5 + k.inBottom / 2.0);
        }
        EXPECT_EQ(arrow->GetPolygonCount(), 2);
    }
    // Placed when only one coordinate is at its unplaced value.
    ZrBasemap page;
    SetUpBuilderPage(page);
    auto made = std::make_unique<CNorthArrow>();
    // An x of 99999.9 alone counts as a real coordinate; automatic placing needs both at that
    // value.
    made->SetPosition(99999.9, 12.0);
    auto* arrow = static_cast<CNorthArrow*>(page.PlaceNorthArrow(std::move(made)));
    EXPECT_DOUBLE_EQ(arrow->X, 99999.9);
    EXPECT_DOUBLE_EQ(arrow->Y, 12.0);
    // Moving and scaling carry the centre along.
    arrow->Offset(1.0, 2.0, false);
    EXPECT_DOUBLE_EQ(arrow->Y, 14.0);
    // Each coordinate is taken relative to the old base point, scaled and added to the new one:
    // for y, (14 - 4) * 0.5 + 0 = 5.
    arrow->Scale(2.0, 0.5, 0.0, 4.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(arrow->Y, 5.0);
}

// ---- title ----

TEST_F(SurroundBuilders, TitlePlacesItselfInTheTopMarginOnce)
{
    ZrBasemap page;
    SetUpBuilderPage(page);
    auto made = std::make_unique<CMapTitle>();
    made->SetTitle(QStringLiteral("Total magnetic field"));
    auto* title = static_cast<CMapTitle*>(page.PlaceTitle(std::move(made)));
    // Between the inner frame's left (3.5) and right (26.5) lines; the middle
    // of the 2 cm top margin below the frame line at 1.5.
    EXPECT_DOUBLE_EQ(title->X, 15.0);
    EXPECT_DOUBLE_EQ(title->Y, 2.5);
    ASSERT_EQ(title->GetAnnoteCount(), 1);
    const auto* text = title->GetAnnote(0);
    EXPECT_EQ(text->GetText(), "Total magnetic field");
    EXPECT_DOUBLE_EQ(text->size, 7.0);
    EXPECT_EQ(text->anchor, 8);
    EXPECT_EQ(text->GetFaceName(), "Arial");
    EXPECT_TRUE(text->pageUnits);
    const D2DBox box = text->CachedBoundRect();
    ASSERT_FALSE(box.IsEmpty());
    // The text's width depends on the font, so only the middle of its box is checked, and loosely.
    EXPECT_NEAR((box.xmin + box.xmax) / 2.0, 15.0, 0.05);

    // An empty title keeps what it shows.
    title->Title.clear();
    title->BuildTitle();
    EXPECT_EQ(title->GetAnnoteCount(), 1);
    // Placed as soon as one coordinate is not at its unplaced value.
    CMapTitle half;
    // This title is not handed to the page, only told which page it belongs to. The page is
    // declared first and so outlives it.
    half.SetOwner(&page);
    half.SetTitle(QStringLiteral("T"));
    // The title's unplaced value is 9999.9, not the 99999.9 of the north arrow.
    half.X = 9999.9;
    half.Y = 5.0;
    half.BuildTitle();
    EXPECT_DOUBLE_EQ(half.X, 9999.9);
    EXPECT_DOUBLE_EQ(half.GetAnnote(0)->y, 5.0);
}

// ---- title block ----

TEST_F(SurroundBuilders, PlanTitleBlockSitsInTheInnerFramesLowerRightCorner)
{
    ZrBasemap page;
    SetUpBuilderPage(page);
    auto made = std::make_unique<CMapLabel>();
    zr::MapLabelInfo info;
    info.company = QStringLiteral("Survey Co.");
    info.mapName = QStringLiteral("Total field");
    info.cartographer = QStringLiteral("A");
    info.engineer = QStringLiteral("E");
    info.mapId = QStringLiteral("M-1");
    info.dataSource = QStringLiteral("DB");
    info.x = zr::MapLabelInfo::kUnplaced;
    info.y = zr::MapLabelInfo::kUnplaced;
    made->SetLabelInfo(info);
    auto* label = static_cast<CMapLabel*>(page.PlaceMapLabel(std::move(made)));

    // L = 25 + 0.5 + 1 - 9, M = 18 + 0.5 + 1.5.
    const double l = 17.5, m = 20.0;
    ASSERT_EQ(label->GetCurveCount(), 10);
    const auto outline = CurvePoints(*label, 0);
    ASSERT_EQ(outline.size(), 5u);
    ExpectNear(outline[0], l, m, "lower left");
    // Two opposite corners fix the block's size: 9 wide and 20 - 15 = 5 high.
    ExpectNear(outline[2], l + 9.0, 15.0, "upper right");
    EXPECT_DOUBLE_EQ(label->GetCurve(0)->lineWidth, 0.3);
    // Five rows of 0.7 end at 3.5, and texts sit in the middle of their cells: the top row spans
    // 2.8 to 3.5, so its value is at 3.15, and the bottom row's caption is at 0.35.
    ExpectNear(CurvePoints(*label, 5)[0], l, m - 3.5, "fifth row line");
    ExpectNear(CurvePoints(*label, 6)[1], l + 9.0, m - 4.3, "heading line");
    ExpectNear(CurvePoints(*label, 9)[1], l + 6.5, m - 3.5, "last column line");
    EXPECT_DOUBLE_EQ(label->GetCurve(9)->lineWidth, 0.1);

    // Company and map name come first, then ten pairs with the caption at the even index and its
    // value at the odd one.
    ASSERT_EQ(label->GetAnnoteCount(), 22);
    const QStringList texts = AnnotationTexts(*label);
    EXPECT_EQ(texts.mid(0, 4), QStringList({"Survey Co.", "Total field", "Proposed", "A"}));
    EXPECT_EQ(texts[11], "E");
    EXPECT_EQ(texts.mid(12, 2), QStringList({"Map Number", "M-1"}));
    EXPECT_EQ(texts[21], "DB");
    ExpectNear({label->GetAnnote(0)->x, label->GetAnnote(0)->y}, l + 4.5, m - 4.65, "company");
    ExpectNear({label->GetAnnote(3)->x, label->GetAnnote(3)->y}, l + 3.25, m - 3.15, "first value");
    ExpectNear({label->GetAnnote(20)->x, label->GetAnnote(20)->y}, l + 5.5, m - 0.35, "last caption");
    EXPECT_DOUBLE_EQ(label->GetAnnote(1)->size, 3.5);
    EXPECT_DOUBLE_EQ(label->GetAnnote(2)->size, 3.0);
    // The automatic place is worked out anew at every build.
    EXPECT_DOUBLE_EQ(label->Info.x, zr::MapLabelInfo::kUnplaced);

    // Moved, then rebuilt: back in its corner.
    label->Offset(-3.0, -4.0, false);
    ExpectNear(CurvePoints(*label, 0)[0], l - 3.0, m - 4.0, "moved");
    ASSERT_TRUE(label->BuildMapLabel());
    ExpectNear(CurvePoints(*label, 0)[0], l, m, "rebuilt");

    // The compact block at a stored place.
    label->Style = 0;
    label->Info.x = 2.0;
    label->Info.y = 3.0;
    label->BuildMapLabel();
    EXPECT_EQ(label->GetCurveCount(), 5);
    // The stored place is the lower left corner, so the block reaches 2 + 9 = 11 to the right and
    // 3 - 1.5 = 1.5 upwards.
    ExpectNear(CurvePoints(*label, 0)[2], 11.0, 1.5, "compact upper right");
    // The empty sequence number still gets its text, so the indices of the cells do not depend on
    // what is filled in.
    EXPECT_EQ(AnnotationTexts(*label), QStringList({"Total field", "Map Number", "M-1", "Sequence Number", ""}));
    ExpectNear({label->GetAnnote(0)->x, label->GetAnnote(0)->y}, 6.5, 1.9, "compact heading");
    ExpectNear({label->GetAnnote(4)->x, label->GetAnnote(4)->y}, 9.75, 2.65, "compact last cell");
}

TEST_F(SurroundBuilders, SectionTitleBlockFillsItsRectangle)
{
    CMapLabel label;
    label.Info.mapName = QStringLiteral("Section A");
    label.Info.mapId = QStringLiteral("7");
    label.Style = 0;
    // Nothing to fill: the old features stay.
    label.BlockRect = D2DBox();
    // A bare annotation serves as a marker: if a refused build cleared the group first, the count
    // would drop to 0.
    label.AddAnnote(std::make_unique<zr::model::D2AnnoteFeature>());
    EXPECT_FALSE(label.BuildSectionMapLabel());
    EXPECT_EQ(label.GetAnnoteCount(), 1);
    label.BlockRect = D2DBox(4.0, 3.0, 1.0, 2.0); // inverted
    EXPECT_FALSE(label.BuildSectionMapLabel());
    EXPECT_EQ(label.GetAnnoteCount(), 1);

    // Compact 8 x 2: 4 mm texts, row line at ymin + 1.
    label.BlockRect = D2DBox(2.0, 10.0, 5.0, 7.0);
    ASSERT_TRUE(label.BuildSectionMapLabel());
    ASSERT_EQ(label.GetCurveCount(), 5);
    const auto outline = CurvePoints(label, 0);
    ExpectNear(outline[1], 2.0, 7.0, "outline goes down first");
    ExpectNear(CurvePoints(label, 1)[0], 2.0, 6.0, "row line");
    ExpectNear(CurvePoints(label, 2)[0], 4.0, 6.0, "first column line");
    ASSERT_EQ(label.GetAnnoteCount(), 5);
    ExpectNear({label.GetAnnote(0)->x, label.GetAnnote(0)->y}, 6.0, 5.5, "map name");
    ExpectNear({label.GetAnnote(2)->x, label.GetAnnote(2)->y}, 5.0, 6.5, "map number value");
    // Texts take W/2 mm unless one would overrun its cell: then all shrink
    // alike until the longest caption fits its quarter of the width.
    for (int i = 0; i < 5; ++i) {
        const zr::model::D2AnnoteFeature* text = label.GetAnnote(i);
        EXPECT_LE(text->size, 4.0) << i;
        EXPECT_DOUBLE_EQ(text->size, label.GetAnnote(0)->size) << i;
        const zr::model::D2DBox box = text->GetTextExtent(1.0);
        // The map name may use the full 8 cm width, the other four texts only their quarter, 8 / 4
        // = 2.
        EXPECT_LE(box.xmax - box.xmin, i == 0 ? 8.0 : 2.0) << i;
    }
    EXPECT_LT(label.GetAnnote(3)->size, 4.0) << "\"Sequence Number\" does not fit 2 cm at 4 mm";
    // A block wide enough for its texts keeps W/2 mm.
    label.BlockRect = D2DBox(0.0, 30.0, 5.0, 7.0);
    ASSERT_TRUE(label.BuildSectionMapLabel());
    EXPECT_LT(label.GetAnnote(3)->size, 15.0) << "a row of 1 cm holds no 15 mm text";
    // Here the row height sets the size: two thirds of a 10 mm row is 6.67 mm, below the 30 / 2 =
    // 15 the width would give. In the 8 cm block, W/2 = 4 was already under that limit.
    EXPECT_NEAR(label.GetAnnote(3)->size, 10.0 * 2.0 / 3.0, 1e-9);

    // Full 8 x 7: rows a = 1, quarters of 2, the company 1.2 times larger.
    label.Style = 1;
    label.BlockRect = D2DBox(2.0, 10.0, 5.0, 12.0);
    ASSERT_TRUE(label.BuildSectionMapLabel());
    ASSERT_EQ(label.GetCurveCount(), 10);
    ExpectNear(CurvePoints(label, 6)[1], 10.0, 11.0, "sixth row line");
    // The column lines start at y = 7, below the company row (5 to 6) and the map name row (6 to
    // 7), which span the whole width.
    ExpectNear(CurvePoints(label, 7)[0], 4.0, 7.0, "first column line");
    ASSERT_EQ(label.GetAnnoteCount(), 22);
    // 1.2 * 4 = 4.8 with 4 = 8 / 2, so no text forces this block to shrink.
    EXPECT_DOUBLE_EQ(label.GetAnnote(0)->size, 4.8);
    ExpectNear({label.GetAnnote(1)->x, label.GetAnnote(1)->y}, 6.0, 6.5, "map name");
    ExpectNear({label.GetAnnote(2)->x, label.GetAnnote(2)->y}, 3.0, 7.5, "first caption");
    ExpectNear({label.GetAnnote(21)->x, label.GetAnnote(21)->y}, 9.0, 11.5, "last value");

    // The rectangle moves and scales with the group.
    label.Offset(1.0, 1.0, false);
    EXPECT_DOUBLE_EQ(label.BlockRect.xmin, 3.0);
    EXPECT_DOUBLE_EQ(label.BlockRect.ymax, 13.0);
    label.Scale(2.0, 1.0, 3.0, 0.0, 3.0, 0.0);
    // The offset took xmax from 10 to 11; scaling about x = 3 gives 3 + (11 - 3) * 2 = 19.
    EXPECT_DOUBLE_EQ(label.BlockRect.xmax, 19.0);
}

TEST_F(SurroundBuilders, UndoingAChangedItemBringsBackItsFields)
{
    ZrBasemap page;
    SetUpBuilderPage(page);
    auto* bar = static_cast<CMapScaleBar*>(page.PlaceScaleBar(std::make_unique<CMapScaleBar>()));
    zr::model::ZrHtyStack* history = page.GetHistory();
    ASSERT_NE(history, nullptr);
    // The history hands out a separate copy to edit. The cast checks that it is a full scale bar
    // and not just a plain group, for otherwise its own fields could not be restored.
    auto* edited = dynamic_cast<CMapScaleBar*>(history->RecordModifyGroup(bar));
    ASSERT_NE(edited, nullptr);
    EXPECT_NE(edited, bar);
    // The copy brings its built stripes along, before any Build is called on it.
    EXPECT_EQ(edited->GetPolygonCount(), 4);
    edited->BarStyle = 4;
    edited->Build(page);
    EXPECT_EQ(edited->GetPolygonCount(), 0);
    history->Undo();
    // The bar is looked up by key again because undoing changes which object the page holds. Both
    // the field and the geometry must then be those from before the edit.
    auto* back = dynamic_cast<CMapScaleBar*>(page.FindGroup(zr::model::kKeyScaleBar));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->BarStyle, 0);
    EXPECT_EQ(back->GetPolygonCount(), 4);
}
