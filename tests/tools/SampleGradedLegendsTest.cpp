// The legends of the sample map's graded symbol layer: both go onto the
// paper clear of the map and of each other (beside the map when the paper
// has room, inside the map frame's lower right corner when it has none),
// their scale symbols stand for values the layer's symbols cover, and
// placing them again reuses the same two groups.
#include "tools/ZrSampleGradedLegends.h"
#include "tools/ZrSampleSurveyMap.h"

#include "map/dialogs/MapLayerBuild.h"
#include "map/items/CColorAndProportional.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace sample_graded_legends_tests {

using zr::items::CColorAndProportional;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrBasemap;

const QString kSampleColorLegend = QStringLiteral("Color Grading Legend_MagSurvey_Mag");
const QString kSampleScaleLegend = QStringLiteral("Scaled Symbol Legend_MagSurvey_Mag");

// A graded layer over `range` with a symbol of 1 to 5 mm (values 50010 to
// 50050 over base 50000, factor 10) along its diagonal.
CColorAndProportional* AddSampleGradedLayer(ZrBasemap& page, const D2DBox& range)
{
    auto layer = std::make_unique<CColorAndProportional>();
    auto& p = layer->Param;
    p.DatabaseName = QStringLiteral("MagSurvey.zdb");
    p.ColorGrading = 1;
    p.ClrChannel = QStringLiteral("Mag");
    p.LevelVal = {50010, 50020, 50030, 50040, 50050};
    p.LevelColor = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF};
    p.LevelSymbol = {0, 0, 0, 0, 0};
    p.LevelSymbolSize = {2, 2, 2, 2, 2};
    p.ScaledSymbols = 1;
    p.PpChannel = QStringLiteral("Mag");
    p.PpBase = 50000;
    p.PpCoefficient = 10;
    for (int i = 0; i <= 4; ++i) {
        auto point = std::make_unique<zr::model::D2PointFeature>();
        point->SetPoint(range.xmin + (range.xmax - range.xmin) * i / 4, range.ymin + (range.ymax - range.ymin) * i / 4);
        point->size = static_cast<float>(1 + i);
        point->symbolCode = -1;
        layer->AddPoint(std::move(point), &page);
    }
    return static_cast<CColorAndProportional*>(page.AddGroupToView(QStringLiteral("Graded"), std::move(layer), true));
}

// The page box of a legend as drawn: symbols and texts.
D2DBox DrawnLegendBox(const CBaseGroup& g)
{
    D2DBox box;
    for (int i = 0; i < g.GetPointCount(); ++i) {
        const auto* p = g.GetPoint(i);
        box.Union(D2DBox(p->x - p->size / 20, p->x + p->size / 20, p->y - p->size / 20, p->y + p->size / 20));
    }
    for (int i = 0; i < g.GetAnnoteCount(); ++i) {
        zr::model::D2AnnoteFeature text = *g.GetAnnote(i);
        text.pageUnits = true;
        box.Union(text.GetTextExtent(1.0));
    }
    return box;
}

bool Inside(const D2DBox& inner, const D2DBox& outer)
{
    return inner.xmin >= outer.xmin - 1e-9 && inner.xmax <= outer.xmax + 1e-9 && inner.ymin >= outer.ymin - 1e-9
           && inner.ymax <= outer.ymax + 1e-9;
}

bool Overlap(const D2DBox& a, const D2DBox& b)
{
    return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

class SampleGradedLegends : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::items::RegisterMapItemGroupTypes();
        ASSERT_TRUE(userTables.isValid());
        zr::model::SetMapProgramFolder(QDir::cleanPath(zrtest::DataPath(QStringLiteral("../../map/model/data"))));
        zr::model::SetMapUserFolder(userTables.path());
    }
    void TearDown() override
    {
        zr::model::SetMapProgramFolder(QString());
        zr::model::SetMapUserFolder(QString());
        CBaseGroup::WaitForClearing();
    }
    // The groups' boxes after placing; false when either is missing.
    bool Place(ZrBasemap& page, D2DBox& color, D2DBox& scale)
    {
        zr::mapdlg::MapLayerBuild builder(nullptr, page);
        QString error;
        EXPECT_TRUE(zr::AddSampleGradedLegends(builder, page, error)) << error.toStdString();
        const CBaseGroup* c = page.FindGroup(kSampleColorLegend);
        const CBaseGroup* s = page.FindGroup(kSampleScaleLegend);
        if (!c || !s)
            return false;
        EXPECT_EQ(c->GetViewName(), zr::model::kViewBaseMap);
        EXPECT_EQ(s->GetCoordKind(), zr::model::kCoordPageUnits);
        color = DrawnLegendBox(*c);
        scale = DrawnLegendBox(*s);
        return true;
    }

    QTemporaryDir userTables;
};

// The survey's page (10 km by 1.9 km on portrait A4) leaves the paper below
// the map free: both legends go there, twice into the same groups.
TEST_F(SampleGradedLegends, SurveyPageTakesThemBesideTheMap)
{
    ZrBasemap page;
    const D2DBox range(500000, 510000, 3500000, 3501900);
    QString error;
    ASSERT_TRUE(zr::LayOutSurveyPage(page, range, QStringLiteral("Portrait A4"), error)) << error.toStdString();
    AddSampleGradedLayer(page, range);
    const D2DBox paper(0, 21.0, 0, 29.7);
    const D2DBox frame = *page.GetPageRect();
    ASSERT_TRUE(Inside(frame, paper));

    D2DBox color, scale;
    ASSERT_TRUE(Place(page, color, scale));
    EXPECT_TRUE(Inside(color, paper));
    EXPECT_TRUE(Inside(scale, paper));
    EXPECT_FALSE(Overlap(color, frame));
    EXPECT_FALSE(Overlap(scale, frame));
    EXPECT_FALSE(Overlap(color, scale));

    // Values the layer's symbols cover (50010 .. 50050), in round steps.
    const CBaseGroup* s = page.FindGroup(kSampleScaleLegend);
    ASSERT_GE(s->GetAnnoteCount(), 2);
    EXPECT_EQ(s->GetAnnote(0)->GetText(), QStringLiteral("50010"));
    EXPECT_EQ(s->GetAnnote(1)->GetText(), QStringLiteral("50020"));

    const int groups = page.GetGroupCount();
    D2DBox color2, scale2;
    ASSERT_TRUE(Place(page, color2, scale2));
    EXPECT_EQ(page.GetGroupCount(), groups);
    EXPECT_DOUBLE_EQ(color2.xmin, color.xmin);
    EXPECT_DOUBLE_EQ(scale2.ymax, scale.ymax);
}

// A map that fills its paper: the legends go into the frame's lower right
// corner, side by side.
TEST_F(SampleGradedLegends, FullPageTakesThemInsideTheFrameCorner)
{
    ZrBasemap page;
    const D2DBox range(0, 2000, 0, 2900);
    page.SetPaperSize(zr::model::ZrPaperSize{QStringLiteral("A4"), 21.0, 29.7});
    page.SetMapDataRect(range);
    page.SetPageRect(D2DBox(0.5, 20.5, 0.5, 29.5));
    page.SetScale(100.0, 100.0);
    AddSampleGradedLayer(page, range);
    D2DBox color, scale;
    ASSERT_TRUE(Place(page, color, scale));
    const D2DBox frame = *page.GetPageRect();
    EXPECT_TRUE(Inside(color, frame));
    EXPECT_TRUE(Inside(scale, frame));
    EXPECT_FALSE(Overlap(color, scale));
    EXPECT_GT(color.xmin, (frame.xmin + frame.xmax) / 2) << "right half";
    EXPECT_GT(color.ymin, (frame.ymin + frame.ymax) / 2) << "lower half";
}

TEST_F(SampleGradedLegends, WithoutAGradedLayerNothingIsPlaced)
{
    ZrBasemap page;
    page.AddGroupToView(QStringLiteral("Lines"), std::make_unique<CBaseGroup>(), true);
    zr::mapdlg::MapLayerBuild builder(nullptr, page);
    QString error;
    EXPECT_FALSE(zr::AddSampleGradedLegends(builder, page, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(page.GetGroupCount(), 1);
}

} // namespace sample_graded_legends_tests
