// Colour symbols without the dialog: the classes of a value, linear and
// equalised class boundaries, the symbols a column gives (sizes, colours,
// masks, conversion) and the legend's rows, labels and title.
#include "map/dialogs/symbols/ColorSymbolMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zr::colorsym::ClassTransform;
using zr::model::CBaseGroup;

namespace {

constexpr zr::ColorRef kColorClassA = 0x0000FF, kColorClassB = 0x00FF00, kColorClassC = 0xFF0000;

class ColorSymbolMap : public ::testing::Test {
protected:
    void SetUp() override { surveytest::SetUpPage(page); }
    void TearDown() override { CBaseGroup::WaitForClearing(); }

    QTemporaryDir dir;
    surveytest::SurveyDb survey{dir.path()};
    zr::model::ZrBasemap page;
};

} // namespace

TEST(ColorSymbolClasses, AValueTakesTheColourOfItsClass)
{
    const std::vector<double> b = {0, 10, 20, 30};
    const std::vector<zr::ColorRef> colours = {kColorClassA, kColorClassB, kColorClassC};
    const struct {
        double value;
        zr::ColorRef colour;
    } cases[] = {
        {-5, kColorClassA},      // at or below the first boundary: the first class
        {0, kColorClassA},       {5, kColorClassA},
        {10, kColorClassA},      // on a boundary: the class below it
        {10.0001, kColorClassB}, {20, kColorClassB}, {25, kColorClassC}, {30, kColorClassC},
        {31, kColorClassC},      // above the top: the top class
    };
    for (const auto& c : cases)
        EXPECT_EQ(zr::colorsym::ClassColor(c.value, b, colours), c.colour) << c.value;
    // Fewer than two boundaries: black, whatever the colours.
    EXPECT_EQ(zr::colorsym::ClassColor(5, {}, colours), 0u);
    EXPECT_EQ(zr::colorsym::ClassColor(5, {5}, colours), 0u);
    // A class past the end of a short list takes its last colour.
    EXPECT_EQ(zr::colorsym::ClassColor(25, b, {kColorClassA, kColorClassB}), kColorClassB);
}

TEST(ColorSymbolClasses, LinearAndEqualisedBoundaries)
{
    const double N = surveytest::N;
    std::vector<double> b;
    // Linear: k + 1 boundaries, the ends a ten-thousandth of the range out.
    ASSERT_TRUE(zr::colorsym::MakeColorClassesFromValues({N, 0, 4, 10, N}, ClassTransform::Linear, 4, b));
    const std::vector<double> linear = {-0.001, 2.5, 5, 7.5, 10.001};
    ASSERT_EQ(b.size(), linear.size());
    for (size_t i = 0; i < b.size(); ++i)
        EXPECT_NEAR(b[i], linear[i], 1e-12) << i;
    // The smallest value lies in the first class.
    EXPECT_EQ(zr::colorsym::ClassColor(0, b, {1, 2, 3, 4}), 1u);

    // Equalised over 512 bins (w wide): the running count passes each
    // level at most once per bin, at the bin's lower edge. Crowded values
    // fill several levels in a row, or leave colours unused at the top.
    const double w = 100.0 * 1.0001 / 512;
    const struct {
        int zeros, hundreds;
        std::vector<double> expected;
    } equalised[] = {
        {90, 10, {-0.01, 0.0, w, 2 * w, 100.01}},
        {10, 90, {-0.01, 511 * w, 100.01}},
    };
    for (const auto& c : equalised) {
        std::vector<double> crowded(size_t(c.zeros), 0.0);
        crowded.insert(crowded.end(), size_t(c.hundreds), 100.0);
        ASSERT_TRUE(zr::colorsym::MakeColorClassesFromValues(crowded, ClassTransform::Equalized, 4, b));
        ASSERT_EQ(b.size(), c.expected.size()) << c.zeros;
        for (size_t i = 0; i < b.size(); ++i)
            EXPECT_NEAR(b[i], c.expected[i], 1e-9) << c.zeros << " " << i;
    }

    // Evenly spread values give a boundary near each quarter.
    std::vector<double> even;
    for (int i = 0; i < 1000; ++i)
        even.push_back(i);
    ASSERT_TRUE(zr::colorsym::MakeColorClassesFromValues(even, ClassTransform::Equalized, 4, b));
    ASSERT_EQ(b.size(), 5u);
    for (int q = 1; q <= 3; ++q)
        EXPECT_NEAR(b[size_t(q)], 250.0 * q, 3.0) << q;

    // No valid value, one value only, or no colours: no classes.
    for (const std::vector<double>& values : {std::vector<double>{N, N}, {3, 3, 3}, {}}) {
        EXPECT_FALSE(zr::colorsym::MakeColorClassesFromValues(values, ClassTransform::Linear, 4, b));
        EXPECT_TRUE(b.empty());
    }
    EXPECT_FALSE(zr::colorsym::MakeColorClassesFromValues(even, ClassTransform::Linear, 0, b));
}

TEST_F(ColorSymbolMap, ClassesOfADatabaseColumnCountOnlySelectedLines)
{
    const double N = surveytest::N;
    survey.AddLine(QStringLiteral("1"), {1, 2, 3}, {1, 2, 3}, {0, N, 0});
    survey.AddLine(QStringLiteral("2"), {1, 2, 3}, {1, 2, 3}, std::vector<double>(80, 0.0));
    const int off = survey.AddLine(QStringLiteral("3"), {1}, {1}, {-500});
    survey.db.SelectLine(off, false);
    survey.AddLine(QStringLiteral("4"), {1}, {1}, std::vector<double>(18, 100.0));
    std::vector<double> values(82, 0.0);
    values.insert(values.end(), 18, 100.0);
    for (const ClassTransform t : {ClassTransform::Linear, ClassTransform::Equalized}) {
        std::vector<double> fromDb, fromValues;
        ASSERT_TRUE(zr::colorsym::MakeColorClasses(survey.db, survey.value, t, 5, fromDb));
        ASSERT_TRUE(zr::colorsym::MakeColorClassesFromValues(values, t, 5, fromValues));
        EXPECT_EQ(fromDb, fromValues);
    }
    std::vector<double> b{1, 2};
    EXPECT_FALSE(zr::colorsym::MakeColorClasses(survey.db, survey.note + 5, ClassTransform::Linear, 5, b));
    EXPECT_TRUE(b.empty());
}

TEST_F(ColorSymbolMap, SymbolsTakeTheirSizeColourAndShapeFromTheValue)
{
    const double N = surveytest::N;
    const int e = survey.AddLine(QStringLiteral("1"), {1, 2, 3, 4, 5, N}, {1, 2, 3, 4, 5, 6}, {12, 10, 9, 20, N, 15});
    ASSERT_TRUE(survey.db.GetLine(e)->GetChannel(survey.note)->SetChannelTexts(
        {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
         QStringLiteral("e")}));

    zr::colorsym::ColorSymbolParam p;
    p.dataChannel = survey.value;
    p.symbolIndex = 5;
    p.proportional = true;
    p.base = 10;
    p.factor = 2;
    p.gradientFill = true;
    p.edgeColor = 0x123456;
    p.boundaries = {9, 12, 20};
    p.colours = {kColorClassA, kColorClassB};
    p.edgeIndex = 0;
    const struct {
        int mask;
        std::vector<double> xs;
        std::vector<float> sizes;
        std::vector<std::int32_t> fills;
    } cases[] = {
        // 9 is below the base (no symbol), 10 at the base (0.1), no value or
        // no X: no symbol.
        {-1, {1, 2, 4}, {1.0f, 0.1f, 5.0f}, {kColorClassA, kColorClassA, kColorClassB}},
        {survey.note, {1, 4}, {1.0f, 5.0f}, {kColorClassA, kColorClassB}}, // a blank mask text leaves the point out
        {survey.db.GetChannelCount(), {1, 2, 4}, {1.0f, 0.1f, 5.0f}, {kColorClassA, kColorClassA, kColorClassB}}, // "None"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        p.maskChannel = c.mask;
        CBaseGroup group;
        zr::colorsym::SymbolBuildCounts counts;
        ASSERT_EQ(zr::colorsym::BuildColorSymbols(survey.db, page, p, group, &counts),
                  zr::colorsym::SymbolBuildResult::Built);
        ASSERT_EQ(group.GetPointCount(), int(c.xs.size()));
        EXPECT_EQ(counts.drawn, std::int64_t(c.xs.size()));
        for (int i = 0; i < group.GetPointCount(); ++i) {
            const zr::model::D2PointFeature* pt = group.GetPoint(i);
            EXPECT_EQ(pt->x, c.xs[size_t(i)]);
            EXPECT_FLOAT_EQ(pt->size, c.sizes[size_t(i)]);
            EXPECT_EQ(pt->fillColor, c.fills[size_t(i)]);
            EXPECT_EQ(pt->lineColor, 0x123456);
            EXPECT_EQ(pt->symbolCode, -6);
            EXPECT_FLOAT_EQ(pt->lineWidthRatio, 0.1f); // "Standard" is "Medium"
        }
    }

    // Fixed size, fixed colours: every valued point alike.
    p.proportional = false;
    p.fixedSize = 0;
    p.gradientFill = false;
    p.fillColor = 0x00AA00;
    p.maskChannel = -1;
    CBaseGroup group;
    ASSERT_EQ(zr::colorsym::BuildColorSymbols(survey.db, page, p, group), zr::colorsym::SymbolBuildResult::Built);
    ASSERT_EQ(group.GetPointCount(), 4);
    EXPECT_FLOAT_EQ(group.GetPoint(2)->size, 0.1f);
    EXPECT_EQ(group.GetPoint(2)->fillColor, 0x00AA00);

    survey.db.SetXIndex(-1);
    EXPECT_EQ(zr::colorsym::BuildColorSymbols(survey.db, page, p, group),
              zr::colorsym::SymbolBuildResult::NoCoordinateColumns);
}

TEST_F(ColorSymbolMap, PointsTheMapCannotTakeAreLeftOutAndCounted)
{
    const double N = surveytest::N;
    survey.AddLine(QStringLiteral("10"), {117.0, 117.5, 118.0, 118.5}, {30.0, 95.0, N, 31.0}, {1, 2, 3, 4});
    survey.db.SetProjParam(QStringLiteral("+proj=longlat +datum=WGS84 +no_defs"));
    page.SetCoordinateSystem(QString(), QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"));
    zr::colorsym::ColorSymbolParam p;
    p.dataChannel = survey.value;
    CBaseGroup group;
    zr::colorsym::SymbolBuildCounts counts;
    ASSERT_EQ(zr::colorsym::BuildColorSymbols(survey.db, page, p, group, &counts),
              zr::colorsym::SymbolBuildResult::Built);
    EXPECT_EQ(counts.drawn, 2);
    EXPECT_EQ(counts.unconverted, 1);
    for (int i = 0; i < group.GetPointCount(); ++i)
        EXPECT_GT(group.GetPoint(i)->x, 1e5); // projected metres
}

TEST(ColorSymbolLegend, RoundingAndLabels)
{
    const struct {
        double value;
        int rounding;
        int decimals;
        double rounded;
        const char* label;
    } cases[] = {
        {14.9, 2, 0, 10, "10"},     {-2.5, 1, 0, -2, "-2"},        {15, 2, 1, 20, "20.0"},
        {1234.5678, 0, 2, 1234.5678, "1234.57"}, {-0.4, 1, 0, 0, "0"}, {64999, 5, 0, 60000, "60000"},
        {7.25, 9, 3, 7.25, "7.250"}, // an unknown rounding leaves the value
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(zr::colorsym::RoundLegendValue(c.value, c.rounding), c.rounded) << c.value;
        EXPECT_EQ(zr::colorsym::LegendLabel(c.value, c.decimals, c.rounding), QString::fromLatin1(c.label)) << c.value;
    }
}

namespace {

struct ColorLegendRowSeen {
    double x, y;
    float size;
};

} // namespace

TEST(ColorSymbolLegend, RowsClimbThePageAndLeaveOutNegativeSizes)
{
    zr::colorsym::ColorSymbolParam s;
    s.fixedSize = 2;
    s.edgeIndex = 4;
    zr::colorsym::ColorLegendParam l;
    l.x = 1;
    l.y = 2;
    l.fontSize = 2.5;
    l.count = 3;
    l.start = 10;
    l.increment = 5;
    l.spacing = 1;
    l.title = QStringLiteral("Mag");

    const struct {
        const char* what;
        bool proportional;
        int count;
        std::vector<ColorLegendRowSeen> rows;
        std::vector<QString> labels;
        double titleX, titleY;
    } cases[] = {
        // Fixed 2 mm: s = 2, rows from Y + 3 x 0.1 upward by 0.1 + 0.1.
        {"fixed", false, 3, {{1, 2.3, 2}, {1, 2.1, 2}, {1, 1.9, 2}}, {"10", "15", "20"}, 1.6, 1.7},
        // (m - 12) / 1: the first row (-2) goes, the others move up; s = 8.
        {"proportional", true, 3, {{1, 3.2, 3}, {1, 2.7, 8}}, {"15", "20"}, 1.9, 2.2},
        // No rows: the title alone, at Y.
        {"none", false, 0, {}, {}, 1.6, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.proportional = c.proportional;
        s.base = 12;
        s.factor = 1;
        l.count = c.count;
        CBaseGroup group;
        zr::colorsym::BuildColorLegend(s, l, group);
        EXPECT_EQ(group.GetCoordKind(), zr::model::kCoordPageUnits);
        ASSERT_EQ(group.GetPointCount(), int(c.rows.size()));
        ASSERT_EQ(group.GetAnnoteCount(), int(c.rows.size()) + 1);
        const double half = c.proportional ? 0.4 : 0.1;
        for (int i = 0; i < group.GetPointCount(); ++i) {
            const zr::model::D2PointFeature* p = group.GetPoint(i);
            EXPECT_NEAR(p->x, c.rows[size_t(i)].x, 1e-12);
            EXPECT_NEAR(p->y, c.rows[size_t(i)].y, 1e-12) << i;
            EXPECT_FLOAT_EQ(p->size, c.rows[size_t(i)].size);
            EXPECT_FLOAT_EQ(p->lineWidthRatio, 0.125f);
            const zr::model::D2AnnoteFeature* a = group.GetAnnote(i);
            EXPECT_EQ(a->GetText(), c.labels[size_t(i)]);
            EXPECT_NEAR(a->x, half + 1 + 0.25, 1e-12);
            EXPECT_NEAR(a->y, p->y, 1e-12);
            EXPECT_EQ(a->anchor, 6);
            EXPECT_DOUBLE_EQ(a->size, 2.5);
        }
        const zr::model::D2AnnoteFeature* title = group.GetAnnote(group.GetAnnoteCount() - 1);
        EXPECT_EQ(title->GetText(), QStringLiteral("Mag"));
        EXPECT_NEAR(title->x, c.titleX, 1e-12);
        EXPECT_NEAR(title->y, c.titleY, 1e-12);
        EXPECT_EQ(title->anchor, 4);
        EXPECT_DOUBLE_EQ(title->size, 3.125);
    }
    // Without a title there is nothing past the rows.
    l.title.clear();
    l.count = 3;
    s.proportional = false;
    CBaseGroup group;
    zr::colorsym::BuildColorLegend(s, l, group);
    EXPECT_EQ(group.GetAnnoteCount(), 3);
}
