// The decay-curve dialogs with the real chart builder: a chart built through
// "Current Map" and "New Map", then Apply without changes building it again
// in place.
#include "section/electrical/CDlgSectionDecayCurve.h"
#include "section/electrical/CDlgSectionDecayCurveProperty.h"

#include "DecayDialogTestSupport.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/layers/SectionLayerTypes.h"

#include <QComboBox>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CDlgSectionDecayCurve;
using zr::section::CDlgSectionDecayCurveProperty;
using zr::section::CSectionDecayCurve;

namespace {

class DecayBuildFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        zr::section::RegisterSectionLayerGroupTypes();
        ASSERT_TRUE(dir.isValid());
        data.Make(dir.path(), db);
        for (ZrSecBasemap* map : {&page, &fresh}) {
            map->SetScale(1.0, 1.0);
            zr::model::PageSetupParam paper;
            paper.dWidth = 29.7;
            paper.dHeight = 21.0;
            paper.dLeftMargin = 1.0;
            paper.dRightMargin = 1.0;
            paper.dTopMargin = 2.0;
            paper.dBottomMargin = 1.0;
            map->SetPageSetup(paper);
            map->SetPageRect(D2DBox(1.0, 28.7, 2.0, 20.0));
            map->FindOrAddView("Main", -1, D2DBox(1.0, 28.7, 2.0, 20.0), zr::model::kViewKindMain,
                               zr::model::kSecTreeImageMain);
        }
    }

    std::unique_ptr<CDlgSectionDecayCurve> Open()
    {
        auto d = std::make_unique<CDlgSectionDecayCurve>(&db);
        zr::section::SectionBuildTargets targets;
        targets.current = [this](bool) -> std::optional<zr::section::SectionBuildTarget> {
            return zr::section::SectionBuildTarget{nullptr, &page, {}};
        };
        targets.newMap = [this] { return std::optional<zr::section::SectionBuildTarget>({nullptr, &fresh, {}}); };
        d->SetTargets(targets);
        d->SetRunner(Inline());
        d->OnInitDialog();
        d->m_xList->setCurrentIndex(d->m_xList->findText("Time"));
        d->OnSelchangeHorizontalAxis();
        d->m_decayList->setCurrentIndex(d->m_decayList->findText("Decay"));
        d->OnSelchangeDecayColumn();
        return d;
    }

    static std::function<bool(const std::function<void()>&)> Inline()
    {
        return [](const std::function<void()>& work) {
            work();
            return true;
        };
    }

    static CSectionDecayCurve* OnlyChart(ZrSecBasemap& map)
    {
        CSectionDecayCurve* found = nullptr;
        for (int v = 0; v < map.GetViewCount(); ++v) {
            std::vector<CBaseGroup*> layers;
            map.GetViewGroups(map.GetViewAt(v).nId, layers);
            for (CBaseGroup* layer : layers) {
                if (auto* chart = dynamic_cast<CSectionDecayCurve*>(layer)) {
                    EXPECT_EQ(found, nullptr);
                    found = chart;
                }
            }
        }
        return found;
    }

    QTemporaryDir dir;
    decaytest::DecayDatabaseFixture data;
    ZrDataBase db;
    ZrSecBasemap page;
    ZrSecBasemap fresh;
    zr::ZrScriptedUi scripted;
};

} // namespace

TEST_F(DecayBuildFlowTest, CurrentMapBuildsTheChartAndApplyWithoutChangesBuildsItAgain)
{
    auto d = Open();
    d->m_pointList->setCurrentIndex(3);
    d->OnCurrentMap();
    ASSERT_EQ(d->LastOutcome().placed, 1) << d->LastOutcome().failures.join("\n").toStdString();
    CSectionDecayCurve* chart = OnlyChart(page);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Points, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(chart->TimeUnit, "(ms)");
    EXPECT_EQ(chart->GetCurveCount() > 0, true);
    EXPECT_FALSE(chart->LayoutRect.IsEmpty());
    const D2DBox viewRect = page.GetViewById(chart->GetViewId())->rcView;
    const int curves = chart->GetCurveCount();

    CDlgSectionDecayCurveProperty properties;
    properties.SetOpenDatabases({&db});
    properties.SetRunner(Inline());
    properties.m_pGroup = chart;
    properties.OnInitDialog();
    properties.OnApply();
    ASSERT_EQ(properties.LastResult(), zr::section::SectionPropertyResult::Applied);
    CSectionDecayCurve* rebuilt = OnlyChart(page);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->Points, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(rebuilt->TimeChannels.size(), 10u);
    EXPECT_EQ(rebuilt->GetCurveCount(), curves);
    const D2DBox after = page.GetViewById(rebuilt->GetViewId())->rcView;
    EXPECT_DOUBLE_EQ(after.xmin, viewRect.xmin);
    EXPECT_DOUBLE_EQ(after.xmax, viewRect.xmax);
    EXPECT_DOUBLE_EQ(after.ymax, viewRect.ymax);
}

TEST_F(DecayBuildFlowTest, NewMapIsTheChartPlusTheMargins)
{
    auto d = Open();
    d->OnNewMap();
    ASSERT_EQ(d->LastOutcome().placed, 1) << d->LastOutcome().failures.join("\n").toStdString();
    CSectionDecayCurve* chart = OnlyChart(fresh);
    ASSERT_NE(chart, nullptr);
    const D2DBox r = chart->LayoutRect;
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_DOUBLE_EQ(r.xmin, 1.0);
    EXPECT_DOUBLE_EQ(r.ymin, 2.0);
    EXPECT_DOUBLE_EQ(fresh.GetPageSetup().dWidth, 2.0 + (r.xmax - r.xmin));
    EXPECT_DOUBLE_EQ(fresh.GetPageSetup().dHeight, 3.0 + (r.ymax - r.ymin));
    EXPECT_DOUBLE_EQ(fresh.GetViewById(chart->GetViewId())->rcView.xmax, r.xmax);
    EXPECT_EQ(OnlyChart(page), nullptr);
}
