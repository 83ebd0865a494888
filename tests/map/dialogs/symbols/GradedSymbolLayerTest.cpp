// The graded symbol layer without its dialog: the grade of a value, what each
// kind of grading draws, the masks, the layer's name and settings, the
// conversion of a geographic survey, the placement on the page (rebuild,
// cancel, other kinds, no X/Y columns) and the dialog's two estimates.
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/symbols/GradedSymbolLayer.h"
#include "map/items/CColorAndProportional.h"
#include "map/items/CPosting.h"
#include "map/items/ItemsFeedback.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

using zr::items::CColorAndProportional;
using zr::mapdlg::GradeLevel;
using zr::model::D2PointFeature;

namespace {

constexpr const char* kGradedUtm50 = "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
constexpr const char* kGradedLonLat = "+proj=longlat +datum=WGS84 +no_defs";

// One drawn symbol, as the tests compare them.
struct GradedDrawn {
    double x = 0;
    // The layer stores a symbol as minus its list index minus one: index 0 is expected as -1, 7 as
    // -8 and the scale symbol 3 as -4.
    int code = 0;
    std::int32_t fill = 0;
    float size = 0;
    // The comparison is exact, floats included, so expected sizes have to be values a float holds
    // exactly, such as 1.5 or 10.
    bool operator==(const GradedDrawn&) const = default;
};

// GoogleTest finds this operator by argument lookup and uses it to print the points when two lists
// differ. It has to stay in the namespace of GradedDrawn for that.
std::ostream& operator<<(std::ostream& os, const GradedDrawn& d)
{
    return os << "{x " << d.x << " code " << d.code << " fill " << d.fill << " size " << d.size << "}";
}

class GradedSymbolLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted mode is shared by the whole test program, so TearDown has to switch it off
        // again or later tests would run with it.
        zr::ZrUiScript::SetScripted(true);
        surveytest::SetUpPage(page);
        // The column has to exist before AddGradedLine runs, since that writes the scale values
        // through scaleColumn.
        scaleColumn = survey.db.AddChannel(QStringLiteral("Size"), ZR_STYLE_NUMERIC);
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        zr::model::CBaseGroup::WaitForClearing();
    }
    // Grades up to 10, 20 and 30: red circles of 1.5 mm, green triangles
    // without a symbol (negative size), blue hexagons of 3 mm.
    static std::vector<GradeLevel> ThreeGrades()
    {
        // The fields are maximum, colour, symbol index and size in mm. Colours hold red in the low
        // byte, so 0x0000FF is red and 0xFF0000 is blue.
        return {{10.0, 0x0000FF, 0, 1.5}, {20.0, 0x00FF00, 5, -1.0}, {30.0, 0xFF0000, 7, 3.0}};
    }
    // Both halves of the settings are filled in whatever the flags say; only the two switches and
    // the two column indexes follow them. A test can therefore show that the half switched off has
    // no influence on the result.
    zr::symbols::GradedSymbolInputs Inputs(bool colour, bool scale) const
    {
        zr::symbols::GradedSymbolInputs inputs;
        inputs.param.ColorGrading = colour;
        inputs.param.ClrChannel = QStringLiteral("Value");
        // This is a code for the width and not the width itself: 4 has to arrive at a drawn point
        // as the ratio 0.125.
        inputs.param.ClrSymbolLineWidth = 4; // 0.125
        inputs.param.ClrSymbolAngle = 90.0;
        zr::symbols::SetGradeLevels(inputs.param, ThreeGrades());
        inputs.param.ScaledSymbols = scale;
        inputs.param.PpChannel = QStringLiteral("Size");
        // A scale value v is drawn with size (v - PpBase) / PpCoefficient, so 14 gives (14 - 10) /
        // 2 = 2 mm. A value below the base gives no symbol, while one equal to it gives a symbol
        // of size 0.
        inputs.param.PpBase = 10.0;
        inputs.param.PpCoefficient = 2.0;
        inputs.param.PpSymbolType = 3;
        inputs.param.PpSymbolColor = 0x00FFFF;
        inputs.param.SymbolLineClr = 0x123456;
        // An index of -1 stands for no column. The mask columns are not set here, so a test that
        // needs masks sets them on the returned inputs.
        inputs.columns.colorChannel = colour ? survey.value : -1;
        inputs.columns.scaleChannel = scale ? scaleColumn : -1;
        return inputs;
    }
    // A line at x = 1, 2, ... with the colour values and the scale values.
    void AddGradedLine(const std::vector<double>& values, const std::vector<double>& sizes)
    {
        std::vector<double> xs, ys;
        for (size_t i = 0; i < values.size(); ++i) {
            // The x of a point is its row number counted from 1, so the expected lists can tell by
            // x alone which rows were drawn and which were left out.
            xs.push_back(double(i + 1));
            ys.push_back(5.0);
        }
        // The line count is part of the name, which keeps names different when a test adds several
        // lines. AddLine takes only x, y and the colour value, so the scale values follow
        // separately.
        const int e = survey.AddLine(QString::number(10 + survey.db.GetLineCount()), xs, ys, values);
        survey.db.GetLine(e)->GetChannel(scaleColumn)->SetChannelData(sizes.data(), int(sizes.size()));
    }
    // Points are listed in the order the layer holds them, so comparing two lists also checks that
    // the rows were drawn in sequence.
    static std::vector<GradedDrawn> Drawn(const zr::model::CBaseGroup& g)
    {
        std::vector<GradedDrawn> out;
        for (int i = 0; i < g.GetPointCount(); ++i) {
            const D2PointFeature* p = g.GetPoint(i);
            out.push_back({p->x, p->symbolCode, p->fillColor, p->size});
        }
        return out;
    }

    // Members are built in this order and destroyed in reverse: the directory must exist before
    // the database is opened in it, and may be removed only after the database is gone.
    QTemporaryDir dir;
    surveytest::SurveyDb survey{dir.path()};
    int scaleColumn = -1;
    zr::model::ZrBasemap page;
};

} // namespace

TEST(GradedSymbolGrades, AValueOnAMaximumIsInThatGradeAndAboveTheLastInNone)
{
    const std::vector<double> maxima = {10.0, 20.0, 30.0};
    // The grade is the first one whose maximum is not below the value. The first grade has no
    // lower limit, so -1e9 still lands in grade 0, but nothing catches a value above the last
    // maximum, which gives -1.
    const struct {
        double v;
        int grade;
    } cases[] = {{-1e9, 0}, {5.0, 0}, {10.0, 0}, {10.000001, 1}, {20.0, 1}, {29.5, 2}, {30.0, 2}, {30.000001, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(zr::symbols::GradeOfValue(maxima, c.v), c.grade) << c.v;
    EXPECT_EQ(zr::symbols::GradeOfValue({5.0}, 5.0), 0);
    EXPECT_EQ(zr::symbols::GradeOfValue({5.0}, 6.0), -1);
    EXPECT_EQ(zr::symbols::GradeOfValue({}, 0.0), -1);
    // Equal maxima: the value goes to the first of them.
    EXPECT_EQ(zr::symbols::GradeOfValue({10.0, 10.0, 20.0}, 10.0), 0);
    // 11 is above both maxima of 10 and goes straight to grade 2. Grade 1 can never be chosen
    // here, because its equal predecessor takes every value it could hold.
    EXPECT_EQ(zr::symbols::GradeOfValue({10.0, 10.0, 20.0}, 11.0), 2);
}

TEST_F(GradedSymbolLayer, EachKindTakesColourShapeAndSizeFromItsOwnColumn)
{
    const double N = surveytest::N;
    // Colour values: grade 0, on grade 0's maximum, grade 1, grade 2, above
    // the last, none. Scale values: 14 -> 2 mm, 9 -> below the start, 10 ->
    // 0 mm, 30 -> 10 mm, 12 -> 1 mm, 16 -> 3 mm.
    AddGradedLine({5, 10, 15, 25, 31, N}, {14, 9, 10, 30, 12, 16});
    // With both kinds on, a row needs a usable result from each column. Row 2 drops out because 9
    // is below the base, row 5 because 31 is above the last grade, and row 6 because it has no
    // colour value, which leaves rows 1, 3 and 4.
    const struct {
        bool colour, scale;
        std::vector<GradedDrawn> drawn;
    } cases[] = {
        // Colour only: the grade's colour, shape and size; grade 1's negative
        // size draws nothing.
        {true, false, {{1, -1, 0x0000FF, 1.5f}, {2, -1, 0x0000FF, 1.5f}, {4, -8, 0xFF0000, 3.0f}}},
        // Scale only: (v - 10) / 2 in the symbol colour and type; 9 gives none.
        {false, true, {{1, -4, 0x00FFFF, 2.0f}, {3, -4, 0x00FFFF, 0.0f}, {4, -4, 0x00FFFF, 10.0f},
                       {5, -4, 0x00FFFF, 1.0f}, {6, -4, 0x00FFFF, 3.0f}}},
        // Both: colour and shape of the grade, size from the scale column (the
        // grade's sizes play no part, so grade 1 is drawn).
        {true, true, {{1, -1, 0x0000FF, 2.0f}, {3, -6, 0x00FF00, 0.0f}, {4, -8, 0xFF0000, 10.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colour << " scale " << c.scale);
        CColorAndProportional layer;
        zr::symbols::GradedBuildCounts counts;
        const zr::symbols::GradedSymbolInputs inputs = Inputs(c.colour, c.scale);
        ASSERT_EQ(zr::symbols::BuildGradedSymbols(survey.db, page, inputs, layer, &counts),
                  zr::symbols::GradedBuildResult::Built);
        EXPECT_EQ(Drawn(layer), c.drawn);
        EXPECT_EQ(counts.drawn, static_cast<std::int64_t>(c.drawn.size()));
        // The layer keeps the complete settings it was built from, including those of a kind that
        // is switched off.
        EXPECT_EQ(layer.Param, inputs.param);
        ASSERT_GT(layer.GetPointCount(), 0);
        const D2PointFeature* p = layer.GetPoint(0);
        EXPECT_EQ(p->lineColor, 0x123456);
        // The width and angle set in Inputs belong to colour grading. A layer graded by scale
        // alone ignores them and uses a ratio of 0.2 and no rotation.
        EXPECT_FLOAT_EQ(p->lineWidthRatio, c.colour ? 0.125f : 0.2f);
        // Settings give the angle in degrees, points hold it in radians: 90 becomes pi / 2.
        EXPECT_FLOAT_EQ(p->angle, c.colour ? float(std::numbers::pi / 2) : 0.0f);
    }
    // With neither kind switched on the build has its own result, distinct from a layer that was
    // built but came out empty. The counts argument may be left out.
    CColorAndProportional none;
    EXPECT_EQ(zr::symbols::BuildGradedSymbols(survey.db, page, Inputs(false, false), none),
              zr::symbols::GradedBuildResult::NothingToDraw);
}

TEST_F(GradedSymbolLayer, MasksAndMissingValuesLeavePointsOut)
{
    const double N = surveytest::N;
    // Row 5 lacks a colour value and row 3 a scale value, so each kind alone loses a different row
    // and both together lose the two.
    AddGradedLine({5, 5, 5, 5, N}, {12, 12, N, 12, 12});
    ZrLine* line = survey.db.GetLine(0);
    // Only row 2 is masked. Its text is two spaces, which counts as blank, whereas the text "0" in
    // row 4 is a value like any other and keeps its point.
    ASSERT_TRUE(line->GetChannel(survey.note)->SetChannelTexts(
        {QStringLiteral("a"), QStringLiteral("  "), QStringLiteral("b"), QStringLiteral("0"), QStringLiteral("c")}));
    const struct {
        bool colour, scale;
        int mask;
        std::vector<double> xs;
    } cases[] = {
        {true, false, -1, {1, 2, 3, 4}},    // no value in the colour column: out
        {true, false, survey.note, {1, 3, 4}}, // a blank mask text: out
        {false, true, -1, {1, 2, 4, 5}},
        {false, true, survey.note, {1, 4, 5}},
        {true, true, survey.note, {1, 4}},  // both columns and the mask must hold values
        {true, true, survey.value, {1, 2, 4}}, // a numeric mask: the null value is no value
    };
    for (const auto& c : cases) {
        zr::symbols::GradedSymbolInputs inputs = Inputs(c.colour, c.scale);
        // Each kind has its own mask. The kind in use gets the mask under test and the other gets
        // -1, which means no mask.
        inputs.columns.colorMask = c.colour ? c.mask : -1;
        inputs.columns.scaleMask = c.scale ? c.mask : -1;
        CColorAndProportional layer;
        ASSERT_EQ(zr::symbols::BuildGradedSymbols(survey.db, page, inputs, layer),
                  zr::symbols::GradedBuildResult::Built);
        std::vector<double> xs;
        for (const GradedDrawn& d : Drawn(layer))
            xs.push_back(d.x);
        EXPECT_EQ(xs, c.xs) << c.colour << c.scale << " mask " << c.mask;
    }
}

TEST_F(GradedSymbolLayer, TheLayerIsNamedByItsKindAndColumn)
{
    // The colour column gives the last part of the name whenever colour grading is on, even with
    // scaling; the scale column is used only without it. The leading space in the scale-only name
    // is part of the text.
    const struct {
        bool colour, scale;
        const char* path;
        const char* name;
    } cases[] = {
        {true, true, "/Survey.zdb", "Color Grading Scaled Symbol_Survey_Value"},
        {true, false, "/Survey.zdb", "Color Grading Symbol_Survey_Value"},
        {false, true, "/Survey.zdb", " Scaled Grading Symbol_Survey_Size"},
        {true, false, "/My.Survey.zdb", "Color Grading Symbol_My.Survey_Value"},
    };
    for (const auto& c : cases) {
        // The middle part of the name is the file name without its last extension only, so
        // "My.Survey.zdb" keeps its inner dot and gives "My.Survey".
        survey.db.SetDbPath(dir.path() + QString::fromLatin1(c.path));
        EXPECT_EQ(zr::symbols::GradedSymbolLayerName(survey.db, Inputs(c.colour, c.scale).param),
                  QString::fromLatin1(c.name));
    }
}

TEST_F(GradedSymbolLayer, TheGradeListsOfTheLayerStayInStepWithTheGrades)
{
    zr::items::ColorAndProportionalParam param;
    zr::symbols::SetGradeLevels(param, ThreeGrades());
    // The four lists are parallel: entry i of each belongs to grade i, so a change to the number
    // of grades has to reach all of them.
    EXPECT_EQ(param.LevelVal, (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(param.LevelColor, (std::vector<std::int32_t>{0x0000FF, 0x00FF00, 0xFF0000}));
    EXPECT_EQ(param.LevelSymbol, (std::vector<std::int32_t>{0, 5, 7}));
    EXPECT_EQ(param.LevelSymbolSize, (std::vector<double>{1.5, -1.0, 3.0}));
    const std::vector<GradeLevel> back = zr::symbols::GradeLevelsOf(param);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].maximum, 30.0);
    EXPECT_EQ(back[2].color, 0xFF0000u);
    EXPECT_EQ(back[2].symbol, 7);
    EXPECT_EQ(back[2].size, 3.0);
    // A stored layer whose lists differ in length gives only the grades all
    // of them hold, and builds with those.
    param.LevelSymbolSize.pop_back();
    EXPECT_EQ(zr::symbols::GradeLevelsOf(param).size(), 2u);
    // 25 belongs to the third grade, up to 30, which is lost once the size list is one shorter.
    // The remaining grades end at 20, so no point is drawn, yet the build still succeeds with an
    // empty layer.
    AddGradedLine({25}, {12});
    zr::symbols::GradedSymbolInputs inputs = Inputs(true, false);
    inputs.param.LevelSymbolSize.pop_back();
    CColorAndProportional layer;
    ASSERT_EQ(zr::symbols::BuildGradedSymbols(survey.db, page, inputs, layer), zr::symbols::GradedBuildResult::Built);
    EXPECT_EQ(layer.GetPointCount(), 0);
}

TEST_F(GradedSymbolLayer, PointsTheMapCannotTakeAreLeftOutAndCounted)
{
    const double N = surveytest::N;
    // A latitude past the pole does not convert; a missing one is no point.
    const int e = survey.AddLine(QStringLiteral("10"), {117.0, 117.5, 118.0, 118.5}, {30.0, 95.0, N, 31.0},
                                 {1, 2, 3, 4});
    const double sizes[] = {12, 12, 12, 12};
    survey.db.GetLine(e)->GetChannel(scaleColumn)->SetChannelData(sizes, 4);
    // Conversion needs both systems: degrees on the survey and metres on the page.
    survey.db.SetProjParam(QString::fromLatin1(kGradedLonLat));
    page.SetCoordinateSystem(QString(), QString::fromLatin1(kGradedUtm50));
    CColorAndProportional layer;
    zr::symbols::GradedBuildCounts counts;
    ASSERT_EQ(zr::symbols::BuildGradedSymbols(survey.db, page, Inputs(true, true), layer, &counts),
              zr::symbols::GradedBuildResult::Built);
    EXPECT_EQ(counts.drawn, 2);
    // Only the latitude of 95 is counted. The row with the missing latitude is skipped without
    // entering this number.
    EXPECT_EQ(counts.unconverted, 1);
    ASSERT_EQ(layer.GetPointCount(), 2);
    // Projected metres, not degrees.
    EXPECT_GT(layer.GetPoint(0)->x, 1e5);
    EXPECT_GT(layer.GetPoint(1)->y, 3e6);
}

TEST_F(GradedSymbolLayer, PlacingAgainRebuildsOneLayerAndACancelKeepsTheOldOne)
{
    AddGradedLine({5, 15, 25}, {12, 14, 16});
    zr::mapdlg::MapLayerBuild builder(nullptr, page);
    // History counts are compared with this start value, so the test does not depend on what
    // setting up the page has recorded.
    const int records = page.GetHistory()->GetCount();
    CColorAndProportional* placed = nullptr;
    ASSERT_EQ(zr::symbols::PlaceGradedSymbols(builder, survey.db, Inputs(true, true), nullptr, &placed),
              zr::mapdlg::LayerBuildResult::Built);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->name, QStringLiteral("Color Grading Scaled Symbol_Survey_Value"));
    EXPECT_EQ(placed->type, 50);
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 1);

    zr::symbols::GradedSymbolInputs second = Inputs(true, true);
    // The layer name is made from the kind, the database and the column, not from the coefficient.
    // The second placement therefore meets the first layer by name and rebuilds it, without a
    // second group or another history record.
    second.param.PpCoefficient = 1.0;
    ASSERT_EQ(zr::symbols::PlaceGradedSymbols(builder, survey.db, second), zr::mapdlg::LayerBuildResult::Built);
    EXPECT_EQ(page.GetGroupCount(), 1);
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 1);
    auto* layer = dynamic_cast<CColorAndProportional*>(page.FindGroup(placed->name));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Param.PpCoefficient, 1.0);
    const std::vector<GradedDrawn> before = Drawn(*layer);
    // The last scale value is 16, so the new coefficient gives (16 - 10) / 1 = 6 mm, where the
    // first placement gave 3 mm.
    EXPECT_EQ(before.back().size, 6.0f);

    {
        // The block ends the sink's life before the checks below. The cancelled build asks for
        // coefficient 2 while the layer holds 1, so finding 1 afterwards proves that the old
        // settings survived along with the points.
        surveytest::CancellingSink cancel(1);
        EXPECT_EQ(zr::symbols::PlaceGradedSymbols(builder, survey.db, Inputs(true, true)),
                  zr::mapdlg::LayerBuildResult::Failed);
    }
    EXPECT_EQ(Drawn(*layer), before);
    EXPECT_EQ(layer->Param.PpCoefficient, 1.0);
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 1);
}

TEST_F(GradedSymbolLayer, AGroupOfAnotherKindOrMissingCoordinatesChangeNothing)
{
    AddGradedLine({5, 15, 25}, {12, 14, 16});
    const QString name = QStringLiteral("Color Grading Symbol_Survey_Value");
    // The posting takes exactly the name that a colour-only layer would get, which forces the
    // question about replacing a group of another kind.
    page.AddGroupToView(name, std::make_unique<zr::items::CPosting>(), true);
    const int records = page.GetHistory()->GetCount();
    zr::mapdlg::MapLayerBuild builder(nullptr, page);
    bool asked = false;
    // Answering false refuses the replacement. The flag is set only if the question names the
    // group concerned.
    builder.SetQuestion([&](const QString& text, const QString&) {
        asked = text.contains(name);
        return false;
    });
    EXPECT_EQ(zr::symbols::PlaceGradedSymbols(builder, survey.db, Inputs(true, false)),
              zr::mapdlg::LayerBuildResult::Declined);
    EXPECT_TRUE(asked);
    EXPECT_NE(dynamic_cast<zr::items::CPosting*>(page.FindGroup(name)), nullptr);

    survey.db.SetXIndex(-1);
    zr::items::ClearLastMessage();
    // The scale-only inputs lead to another layer name, so the posting is not in the way and the
    // failure comes from the missing X column alone.
    EXPECT_EQ(zr::symbols::PlaceGradedSymbols(builder, survey.db, Inputs(false, true)),
              zr::mapdlg::LayerBuildResult::Failed);
    EXPECT_EQ(zr::items::LastMessage(), QStringLiteral("The X and Y columns of the database are not specified!"));
    EXPECT_EQ(page.GetGroupCount(), 1);
    EXPECT_EQ(page.GetHistory()->GetCount(), records);
}

TEST_F(GradedSymbolLayer, TheEstimatesScanOnlyValidValuesOfSelectedLines)
{
    const double N = surveytest::N;
    AddGradedLine({1, 2, 3, N}, {0, 0, 0, 0});
    AddGradedLine({10, 99}, {0, 0});
    AddGradedLine({-50}, {0});
    // The deselected line holds -50, which would become the minimum if it were scanned.
    survey.db.SelectLine(2, false);
    // The second line's 99 is masked.
    ASSERT_TRUE(survey.db.GetLine(1)->GetChannel(survey.note)->SetChannelTexts({QStringLiteral("x"), QString()}));
    ASSERT_TRUE(survey.db.GetLine(0)->GetChannel(survey.note)->SetChannelTexts(
        {QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")}));
    double lo = 0, hi = 0;
    ASSERT_TRUE(zr::symbols::ScanValueRange(survey.db, survey.value, survey.note, lo, hi));
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 10.0);
    // Without the mask the second line's 99 counts again and becomes the maximum.
    ASSERT_TRUE(zr::symbols::ScanValueRange(survey.db, survey.value, -1, lo, hi));
    EXPECT_EQ(hi, 99.0);
    // Line means 2 and 10, so m = 6; squares 25 + 16 + 9 + 16 over 4 values.
    double factor = 0;
    // m is the mean of the line means, (2 + 10) / 2 = 6, and not the mean of the four values,
    // which is 4. The factor is the root of the mean squared distance from m, divided by 3:
    // sqrt(66 / 4) / 3, about 1.354.
    ASSERT_TRUE(zr::symbols::EstimateScaleFactor(survey.db, survey.value, survey.note, factor));
    EXPECT_NEAR(factor, std::sqrt(66.0 / 4.0) / 3.0, 1e-12);
    // No valid value anywhere.
    EXPECT_FALSE(zr::symbols::ScanValueRange(survey.db, survey.x + 100, -1, lo, hi));
    survey.db.SelectLine(0, false);
    survey.db.SelectLine(1, false);
    EXPECT_FALSE(zr::symbols::EstimateScaleFactor(survey.db, survey.value, -1, factor));
}
