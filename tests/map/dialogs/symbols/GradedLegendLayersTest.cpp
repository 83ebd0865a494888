// The legends of a colour-graded / scaled symbol layer as features: the
// colour legend's rows, labels and titles (label column set by the widest
// measured maximum), the scale legend's symbol column, and how both go on a
// page (a new group with its undo record, a second draw refilling it, a
// group of another kind replaced only when the user agrees, numbers beyond
// any page refused with the page unchanged).
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/symbols/GradedLegendLayers.h"
#include "map/items/CColorAndProportional.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "platform/ui/ZrUiSeams.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace graded_legend_layers_tests {

using zr::gradedlegend::ColorLegendInput;
using zr::gradedlegend::ScaleLegendInput;
using zr::items::CColorAndProportional;
using zr::model::CBaseGroup;

constexpr double kDpi = 96.0;

// A layer of three colour grades (maxima 10, 20, 30) that also scales.
std::unique_ptr<CColorAndProportional> GradedLegendTestLayer()
{
    auto layer = std::make_unique<CColorAndProportional>();
    auto& p = layer->Param;
    p.DatabaseName = QStringLiteral("MagSurvey.zdb");
    p.ColorGrading = 1;
    p.ClrChannel = QStringLiteral("Mag");
    p.ClrSymbolLineWidth = 0; // "Standard": counted as index 3
    p.ClrSymbolAngle = 90.0;
    p.LevelVal = {10.0, 20.0, 30.0};
    p.LevelColor = {0x0000FF, 0x00FF00, 0xFF0000};
    p.LevelSymbol = {0, 4, 7};
    p.LevelSymbolSize = {1.0, 2.0, 5.0};
    p.ScaledSymbols = 1;
    p.PpChannel = QStringLiteral("Grad");
    p.PpBase = 0.0;
    p.PpCoefficient = 1.0;
    p.PpSymbolType = 2;
    p.PpSymbolColor = 0x00FFFF;
    p.SymbolLineClr = 0x123456;
    return layer;
}

// The widest of the labels in mm, measured as the legend measures them.
double WidestLabelMm(const QStringList& labels, double font)
{
    double widest = -1000.0;
    for (const QString& text : labels) {
        const zr::model::D2DPoint e = zr::model::MeasureTextExtent(text, font, kDpi, kDpi);
        widest = std::max(widest, font / e.y * e.x);
    }
    return widest;
}

struct LegendText {
    QString text;
    double x, y;
    int anchor;
    double size;
};

std::vector<LegendText> TextsOf(const CBaseGroup& g)
{
    std::vector<LegendText> out;
    for (int i = 0; i < g.GetAnnoteCount(); ++i) {
        const auto* a = g.GetAnnote(i);
        out.push_back({a->GetText(), a->x, a->y, a->anchor, a->size});
    }
    return out;
}

void ExpectText(const LegendText& got, const QString& text, double x, double y, int anchor, double size)
{
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(got.text, text);
    EXPECT_NEAR(got.x, x, 1e-9);
    EXPECT_NEAR(got.y, y, 1e-9);
    EXPECT_EQ(got.anchor, anchor);
    EXPECT_NEAR(got.size, size, 1e-9);
}

TEST(GradedLegendLayers, ColorLegendReadsTheGradesBottomUpInTheirColours)
{
    const auto layer = GradedLegendTestLayer();
    ColorLegendInput in;
    in.x = 3.0;
    in.y = 20.0;
    in.fontSize = 2.5;
    in.scaleFactor = 2.0;
    in.title = QStringLiteral("Total field");
    in.subtitle = QStringLiteral("nT");
    CBaseGroup g;
    ASSERT_TRUE(zr::gradedlegend::FillColorLegend(g, *layer, in, kDpi));
    EXPECT_EQ(g.GetCoordKind(), zr::model::kCoordPageUnits);
    EXPECT_EQ(g.GetViewName(), zr::model::kViewBaseMap);

    // v = 0.7 x the largest scaled symbol (2 x 5 mm) = 7 mm, larger than the
    // font: rows 0.7 cm apart, going up (page y grows downward).
    const double F = 2.5, v = 7.0, step = 0.7, gap = F / 20.0;
    const double t = WidestLabelMm({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}, F);
    ASSERT_GT(t, 0.0);
    const double x0 = v / 20.0 + 3.0 + t / 10.0 + F / 10.0;

    ASSERT_EQ(g.GetPointCount(), 3);
    const std::int32_t colors[] = {0x0000FF, 0x00FF00, 0xFF0000};
    const int codes[] = {-1, -5, -8};
    const float sizes[] = {2.0f, 4.0f, 10.0f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto* p = g.GetPoint(i);
        EXPECT_DOUBLE_EQ(p->x, 3.0);
        EXPECT_NEAR(p->y, 20.0 - i * step, 1e-12);
        EXPECT_EQ(p->fillColor, colors[i]);
        EXPECT_EQ(p->lineColor, 0x123456);
        EXPECT_EQ(p->symbolCode, codes[i]);
        EXPECT_FLOAT_EQ(p->size, sizes[i]);
        EXPECT_FLOAT_EQ(p->lineWidthRatio, 0.1f);
        EXPECT_NEAR(p->angle, std::numbers::pi / 2.0, 1e-6);
    }

    const std::vector<LegendText> texts = TextsOf(g);
    ASSERT_EQ(texts.size(), 9u);
    // Bottom row "< 10", middle "10 - 20", top "< 30".
    ExpectText(texts[0], QStringLiteral("<"), x0 + gap, 20.0, 8, F);
    ExpectText(texts[1], QStringLiteral("10"), x0 + 2 * gap, 20.0, 6, F);
    ExpectText(texts[2], QStringLiteral("10"), x0, 20.0 - step, 2, F);
    ExpectText(texts[3], QStringLiteral("-"), x0 + gap, 20.0 - step, 8, F);
    ExpectText(texts[4], QStringLiteral("20"), x0 + 2 * gap, 20.0 - step, 6, F);
    ExpectText(texts[5], QStringLiteral("<"), x0 + gap, 20.0 - 2 * step, 8, F);
    ExpectText(texts[6], QStringLiteral("30"), x0 + 2 * gap, 20.0 - 2 * step, 6, F);
    // Subtitle, then the title a fifth of the font size (cm) above it.
    const double xt = v / 20.0 + 3.0 + t / 10.0 + F / 20.0;
    ExpectText(texts[7], QStringLiteral("nT"), xt, 20.0 - 3 * step, 4, F);
    ExpectText(texts[8], QStringLiteral("Total field"), xt, 20.0 - 3 * step - F / 5.0, 4, 1.25 * F);
}

// The label column moves right with the widest maximum; a layer read from a
// file with lists of different lengths shows only the grades all four
// lists hold; a layer without grades puts only its titles at the corner.
TEST(GradedLegendLayers, ColorLegendColumnsFollowTheLabelsAndTheGradesHeld)
{
    struct Case {
        const char* name;
        std::vector<double> maxima;
        std::size_t colours;
        int rows;
    };
    const Case cases[] = {
        {"short labels", {1, 2, 3}, 3, 3},
        {"a long label", {1, 2, 123456}, 3, 3},
        {"colours list shorter", {1, 2, 3}, 2, 2},
        {"no grades", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = GradedLegendTestLayer();
        layer->Param.LevelVal = c.maxima;
        layer->Param.LevelColor.resize(c.colours, 0);
        layer->Param.LevelSymbolSize.assign(3, 1.0); // v = 0.7 mm, below the font size
        ColorLegendInput in;
        in.x = 1.0;
        in.y = 10.0;
        in.fontSize = 3.0;
        in.title = QStringLiteral("T");
        CBaseGroup g;
        ASSERT_TRUE(zr::gradedlegend::FillColorLegend(g, *layer, in, kDpi));
        ASSERT_EQ(g.GetPointCount(), c.rows);
        const std::vector<LegendText> texts = TextsOf(g);
        ASSERT_FALSE(texts.empty());
        const LegendText& title = texts.back();
        EXPECT_EQ(title.text, QStringLiteral("T"));
        if (c.rows == 0) {
            ExpectText(title, QStringLiteral("T"), 1.0 + 3.0 / 20.0, 10.0, 4, 3.75);
            continue;
        }
        QStringList labels;
        for (int i = 0; i < c.rows; ++i)
            labels << QString::number(c.maxima[static_cast<std::size_t>(i)]);
        const double t = WidestLabelMm(labels, 3.0);
        const double x0 = 0.7 / 20.0 + 1.0 + t / 10.0 + 0.3;
        // The last row's maximum starts two gaps right of the label column.
        const LegendText& lastMax = texts[texts.size() - 2];
        EXPECT_EQ(lastMax.text, labels.back());
        EXPECT_NEAR(lastMax.x, x0 + 2 * 0.15, 1e-9);
        // Rows a tenth of the font size apart (the font outgrows the symbols).
        EXPECT_NEAR(title.y, 10.0 - c.rows * 0.3, 1e-9);
    }
}

TEST(GradedLegendLayers, ScaleLegendColumnOfGrowingSymbols)
{
    struct Case {
        const char* name;
        double base, factor, minimum, increment;
        float sizes[4];
        const char* labels[4];
        double l; // 0.75 of the largest symbol, mm
    };
    const Case cases[] = {
        {"base 0, factor 1, from 1 step 1", 0, 1, 1, 1, {1, 2, 3, 4}, {"1", "2", "3", "4"}, 3.0},
        {"base 100, factor 10, from 110 step 10", 100, 10, 110, 10, {1, 2, 3, 4}, {"110", "120", "130", "140"}, 3.0},
        // Below the base the sizes are the magnitudes, and so is the spacing.
        {"values below the base", 5, 1, 1, 1, {4, 3, 2, 1}, {"1", "2", "3", "4"}, 3.0},
        {"fractional values", 0, 0.5, 0.25, 0.25, {0.5f, 1, 1.5f, 2}, {"0.25", "0.5", "0.75", "1"}, 1.5},
    };
    const auto layer = GradedLegendTestLayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScaleLegendInput in;
        in.x = 2.0;
        in.y = 15.0;
        in.fontSize = 2.5;
        in.base = c.base;
        in.factor = c.factor;
        in.count = 4;
        in.minimum = c.minimum;
        in.increment = c.increment;
        in.title = QStringLiteral("Grad");
        in.subtitle = QStringLiteral("nT/m");
        CBaseGroup g;
        ASSERT_TRUE(zr::gradedlegend::FillScaleLegend(g, *layer, in));
        EXPECT_EQ(g.GetCoordKind(), zr::model::kCoordPageUnits);
        EXPECT_EQ(g.GetViewName(), zr::model::kViewBaseMap);
        ASSERT_EQ(g.GetPointCount(), 4);
        const std::vector<LegendText> texts = TextsOf(g);
        ASSERT_EQ(texts.size(), 6u);
        const double step = c.l / 10.0;
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(j);
            const auto* p = g.GetPoint(j);
            EXPECT_DOUBLE_EQ(p->x, 2.0);
            EXPECT_NEAR(p->y, 15.0 - j * step, 1e-12);
            EXPECT_FLOAT_EQ(p->size, c.sizes[j]);
            EXPECT_EQ(p->symbolCode, -3);
            EXPECT_EQ(p->fillColor, 0x00FFFF);
            EXPECT_EQ(p->lineColor, 0x123456);
            EXPECT_FLOAT_EQ(p->lineWidthRatio, 0.2f);
            ExpectText(texts[static_cast<std::size_t>(j)], QString::fromLatin1(c.labels[j]), 2.0 + c.l / 20.0 + 0.25,
                       15.0 - j * step, 6, 2.5);
        }
        const double xt = 2.0 + c.l / 20.0 + 0.5;
        ExpectText(texts[4], QStringLiteral("nT/m"), xt, 15.0 - 4 * step, 4, 2.5);
        ExpectText(texts[5], QStringLiteral("Grad"), xt, 15.0 - 4 * step - 0.5, 4, 3.125);
    }
}

TEST(GradedLegendLayers, NamesCarryTheDatabaseWithoutItsExtensionAndTheColumn)
{
    auto layer = GradedLegendTestLayer();
    const struct {
        const char* database;
        const char* color;
        const char* scale;
    } cases[] = {
        {"MagSurvey.zdb", "Color Grading Legend_MagSurvey_Mag", "Scaled Symbol Legend_MagSurvey_Grad"},
        {"Area.2024.zdb", "Color Grading Legend_Area.2024_Mag", "Scaled Symbol Legend_Area.2024_Grad"},
        {"NoExtension", "Color Grading Legend_NoExtension_Mag", "Scaled Symbol Legend_NoExtension_Grad"},
    };
    for (const auto& c : cases) {
        layer->Param.DatabaseName = QString::fromLatin1(c.database);
        EXPECT_EQ(zr::gradedlegend::ColorLegendName(*layer), QString::fromLatin1(c.color));
        EXPECT_EQ(zr::gradedlegend::ScaleLegendName(*layer), QString::fromLatin1(c.scale));
    }
}

class GradedLegendPlacement : public ::testing::Test {
protected:
    void SetUp() override { zr::items::RegisterMapItemGroupTypes(); }
    void TearDown() override { CBaseGroup::WaitForClearing(); }

    zr::ZrScriptedUi scripted;
    zr::model::ZrBasemap page;
    std::unique_ptr<CColorAndProportional> layer = GradedLegendTestLayer();
};

// Drawing twice refills the one group: its addition is the only undo
// record, and undo takes the legend away again.
TEST_F(GradedLegendPlacement, SecondDrawRefillsTheGroupAddedOnce)
{
    const int records = page.GetHistory()->GetCount();
    zr::mapdlg::MapLayerBuild builder(nullptr, page);
    ScaleLegendInput in;
    in.x = 2.0;
    in.y = 15.0;
    in.minimum = 1.0;
    CBaseGroup* first = nullptr;
    ASSERT_EQ(zr::gradedlegend::PlaceScaleLegend(builder, *layer, in, &first), zr::mapdlg::LayerBuildResult::Built);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(page.FindGroup(QStringLiteral("Scaled Symbol Legend_MagSurvey_Grad")), first);
    EXPECT_EQ(first->GetViewName(), zr::model::kViewBaseMap);
    EXPECT_EQ(first->GetCoordKind(), zr::model::kCoordPageUnits);
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 1);

    in.count = 2;
    in.x = 5.0;
    CBaseGroup* second = nullptr;
    ASSERT_EQ(zr::gradedlegend::PlaceScaleLegend(builder, *layer, in, &second), zr::mapdlg::LayerBuildResult::Built);
    EXPECT_EQ(second, first);
    EXPECT_EQ(page.GetGroupCount(), 1);
    ASSERT_EQ(second->GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(second->GetPoint(0)->x, 5.0);
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 1) << "a refill records nothing";

    page.GetHistory()->Undo();
    EXPECT_EQ(page.FindGroup(QStringLiteral("Scaled Symbol Legend_MagSurvey_Grad")), nullptr);
}

// A layer of another kind under the legend's name stays unless the user
// agrees to replace it; numbers beyond any page are refused with a message.
TEST_F(GradedLegendPlacement, OtherKindAndOutOfRangeLeaveThePageAlone)
{
    const QString name = QStringLiteral("Color Grading Legend_MagSurvey_Mag");
    page.AddGroupToView(name, std::make_unique<CColorAndProportional>(), true);
    CBaseGroup* held = page.FindGroup(name);
    const int records = page.GetHistory()->GetCount();
    zr::mapdlg::MapLayerBuild builder(nullptr, page);
    int asked = 0;
    bool answer = false;
    builder.SetQuestion([&](const QString&, const QString&) {
        ++asked;
        return answer;
    });
    ColorLegendInput in;
    EXPECT_EQ(zr::gradedlegend::PlaceColorLegend(builder, *layer, in, kDpi), zr::mapdlg::LayerBuildResult::Declined);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(page.FindGroup(name), held);

    answer = true;
    zr::ZrUiScript::ClearRecords();
    for (double x : {1e300, std::nan("")}) {
        in.x = x;
        EXPECT_EQ(zr::gradedlegend::PlaceColorLegend(builder, *layer, in, kDpi), zr::mapdlg::LayerBuildResult::Failed);
        EXPECT_EQ(page.FindGroup(name), held);
    }
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList(2, zr::gradedlegend::LegendOutOfRangeText()));
    EXPECT_EQ(page.GetHistory()->GetCount(), records);

    in.x = 4.0;
    CBaseGroup* placed = nullptr;
    ASSERT_EQ(zr::gradedlegend::PlaceColorLegend(builder, *layer, in, kDpi, &placed),
              zr::mapdlg::LayerBuildResult::Built);
    EXPECT_EQ(dynamic_cast<CColorAndProportional*>(placed), nullptr) << "replaced by a plain legend group";
    EXPECT_EQ(placed->type, zr::model::kGroupTypeBase);
    EXPECT_EQ(placed->GetPointCount(), 3);
}

} // namespace graded_legend_layers_tests
