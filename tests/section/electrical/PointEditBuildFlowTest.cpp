// The single-sounding editor and its properties dialog with the real chart
// builder: "Display to Section Map" into the current map (twice under one
// group name) and into a new one, then Apply without changes building the
// same chart again in place.
#include "section/electrical/CDlgSectionPointEdit.h"
#include "section/electrical/CDlgSectionPointEditProperty.h"

#include "DecayDialogTestSupport.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/layers/CSectionPoint.h"
#include "section/layers/SectionLayerTypes.h"

#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CDlgSectionPointEdit;
using zr::section::CDlgSectionPointEditProperty;
using zr::section::CSectionPoint;

namespace {

class PointEditBuildFlowTest : public ::testing::Test {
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
    void TearDown() override { zr::ZrModalDialog::SetRunner({}); }

    static std::function<bool(const std::function<void()>&)> Inline()
    {
        return [](const std::function<void()>& work) {
            work();
            return true;
        };
    }

    // The fourth sounding of "L20", "Time" against "Decay".
    std::unique_ptr<CDlgSectionPointEdit> Open()
    {
        auto d = std::make_unique<CDlgSectionPointEdit>(&db);
        zr::section::SectionBuildTargets targets;
        targets.current = [this](bool) -> std::optional<zr::section::SectionBuildTarget> {
            return zr::section::SectionBuildTarget{nullptr, &page, {}};
        };
        targets.newMap = [this] { return std::optional<zr::section::SectionBuildTarget>({nullptr, &fresh, {}}); };
        d->SetTargets(targets);
        d->SetRunner(Inline());
        d->OnInitDialog();
        d->m_lineList->setCurrentIndex(1);
        d->OnSelchangeLine();
        d->m_pointList->setCurrentIndex(3);
        d->OnSelchangePoint();
        return d;
    }

    static std::vector<CSectionPoint*> Charts(ZrSecBasemap& map)
    {
        std::vector<CSectionPoint*> found;
        for (int v = 0; v < map.GetViewCount(); ++v) {
            std::vector<CBaseGroup*> layers;
            map.GetViewGroups(map.GetViewAt(v).nId, layers);
            for (CBaseGroup* layer : layers) {
                if (auto* chart = dynamic_cast<CSectionPoint*>(layer))
                    found.push_back(chart);
            }
        }
        return found;
    }

    static void ExpectSameBox(const D2DBox& a, const D2DBox& b)
    {
        EXPECT_DOUBLE_EQ(a.xmin, b.xmin);
        EXPECT_DOUBLE_EQ(a.xmax, b.xmax);
        EXPECT_DOUBLE_EQ(a.ymin, b.ymin);
        EXPECT_DOUBLE_EQ(a.ymax, b.ymax);
    }

    QTemporaryDir dir;
    decaytest::DecayDatabaseFixture data;
    ZrDataBase db;
    ZrSecBasemap page;
    ZrSecBasemap fresh;
    zr::ZrScriptedUi scripted;
};

} // namespace

TEST_F(PointEditBuildFlowTest, CurrentMapBuildsBesideEarlierChartsAndApplyUnchangedBuildsTheSameOne)
{
    const QString mapName = "Single Point Section Curve_" + db.GetLineFullName(1) + "|4";
    for (int run = 0; run < 2; ++run) {
        auto d = Open();
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        d->OnDisplayToMap();
        ASSERT_EQ(d->LastOutcome().placed, 1) << d->LastOutcome().failures.join("\n").toStdString();
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    const std::vector<CSectionPoint*> charts = Charts(page);
    ASSERT_EQ(charts.size(), 2u);
    const zr::model::ParentName* first = page.FindView("Single Point Section Curve Map", -1);
    const zr::model::ParentName* second = page.FindView("Single Point Section Curve Map_1", -1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->nId, second->nId);

    CSectionPoint* chart = charts.back();
    EXPECT_EQ(chart->GetName(), mapName);
    EXPECT_EQ(chart->m_Param.nLine, 1);
    EXPECT_EQ(chart->m_Param.nPoint, 3);
    EXPECT_EQ(chart->m_arrXChannel, decaytest::Range(decaytest::kFirstTime, 10));
    EXPECT_FALSE(chart->m_rcFrame.IsEmpty());
    EXPECT_FALSE(chart->Flags.empty());
    const int viewId = chart->GetViewId();
    const D2DBox viewRect = page.GetViewById(viewId)->rcView;
    const D2DBox frame = chart->m_rcFrame;
    const std::size_t features = chart->Flags.size();
    const D2DBox extent = *chart->GetMapExtent();

    CDlgSectionPointEditProperty properties;
    properties.SetOpenDatabases({&db});
    properties.SetRunner(Inline());
    properties.m_pGroup = chart;
    properties.OnInitDialog();
    properties.OnApply();
    ASSERT_EQ(properties.LastResult(), zr::section::SectionPropertyResult::Applied);
    CSectionPoint* rebuilt = properties.m_pGroup;
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetViewId(), viewId);
    EXPECT_EQ(rebuilt->GetName(), mapName);
    EXPECT_EQ(rebuilt->m_Param.nLine, 1);
    EXPECT_EQ(rebuilt->m_Param.nPoint, 3);
    EXPECT_EQ(rebuilt->m_arrXChannel, decaytest::Range(decaytest::kFirstTime, 10));
    EXPECT_EQ(rebuilt->Flags.size(), features);
    ExpectSameBox(rebuilt->m_rcFrame, frame);
    ExpectSameBox(page.GetViewById(viewId)->rcView, viewRect);
    // The curve, its symbols and the title where the first build put them.
    ExpectSameBox(*rebuilt->GetMapExtent(), extent);
}

TEST_F(PointEditBuildFlowTest, NewMapIsTheChartPlusTheMargins)
{
    auto d = Open();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    d->OnDisplayToMap();
    ASSERT_EQ(d->LastOutcome().placed, 1) << d->LastOutcome().failures.join("\n").toStdString();
    const std::vector<CSectionPoint*> charts = Charts(fresh);
    ASSERT_EQ(charts.size(), 1u);
    const D2DBox r = charts[0]->m_rcFrame;
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_DOUBLE_EQ(r.xmin, 1.0);
    EXPECT_DOUBLE_EQ(r.ymin, 2.0);
    EXPECT_DOUBLE_EQ(fresh.GetPageSetup().dWidth, 2.0 + (r.xmax - r.xmin));
    EXPECT_DOUBLE_EQ(fresh.GetPageSetup().dHeight, 3.0 + (r.ymax - r.ymin));
    EXPECT_DOUBLE_EQ(fresh.GetViewById(charts[0]->GetViewId())->rcView.xmax, r.xmax);
    EXPECT_TRUE(Charts(page).empty());
}

