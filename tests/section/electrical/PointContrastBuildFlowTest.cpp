// The section comparison map dialogs with the real chart builder: a chart
// built through "Current View" and "New View", then Apply without changes
// building the same chart again in place.
#include "section/electrical/CDlgSectionPointContrast.h"
#include "section/electrical/CDlgSectionPointContrastProperty.h"

#include "DecayDialogTestSupport.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/electrical/CDlgPointSelect.h"
#include "section/layers/CSectionPointContrast.h"
#include "section/layers/SectionLayerTypes.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QListWidgetItem>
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
using zr::section::CDlgPointSelect;
using zr::section::CDlgSectionPointContrast;
using zr::section::CDlgSectionPointContrastProperty;
using zr::section::CSectionPointContrast;

namespace {

class PointContrastBuildFlowTest : public ::testing::Test {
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

    // Line "L20", the soundings 1, 3 and 4, "Time" against "Decay".
    std::unique_ptr<CDlgSectionPointContrast> Open()
    {
        auto d = std::make_unique<CDlgSectionPointContrast>(&db);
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
        d->m_xList->setCurrentIndex(d->m_xList->findText("Time"));
        d->OnSelchangeXAxis();
        d->m_yList->setCurrentIndex(d->m_yList->findText("Decay"));
        d->OnSelchangeYAxis();
        zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
            auto* picker = dynamic_cast<CDlgPointSelect*>(&dialog);
            if (!picker)
                return int(QDialog::Rejected);
            picker->OnMoveAllLeft();
            for (int row : {1, 3, 4})
                picker->m_lstNotCalculate->item(row)->setSelected(true);
            picker->OnMoveRight();
            picker->accept();
            return picker->result();
        });
        d->OnSelectPoints();
        return d;
    }

    static CSectionPointContrast* OnlyChart(ZrSecBasemap& map)
    {
        CSectionPointContrast* found = nullptr;
        for (int v = 0; v < map.GetViewCount(); ++v) {
            std::vector<CBaseGroup*> layers;
            map.GetViewGroups(map.GetViewAt(v).nId, layers);
            for (CBaseGroup* layer : layers) {
                if (auto* chart = dynamic_cast<CSectionPointContrast*>(layer)) {
                    EXPECT_EQ(found, nullptr);
                    found = chart;
                }
            }
        }
        return found;
    }

    static std::size_t DataCurves(const CSectionPointContrast& chart)
    {
        std::size_t n = 0;
        for (bool flag : chart.Flags)
            n += flag ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    decaytest::DecayDatabaseFixture data;
    ZrDataBase db;
    ZrSecBasemap page;
    ZrSecBasemap fresh;
    zr::ZrScriptedUi scripted;
};

} // namespace

TEST_F(PointContrastBuildFlowTest, CurrentViewBuildsTheChartAndApplyWithoutChangesBuildsTheSameOne)
{
    auto d = Open();
    ASSERT_EQ(d->m_arrPoint, (std::vector<int>{1, 3, 4}));
    d->OnCurrentView();
    ASSERT_EQ(d->LastOutcome().placed, 1) << d->LastOutcome().failures.join("\n").toStdString();
    CSectionPointContrast* chart = OnlyChart(page);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->m_arrPoint, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(chart->m_strMapName, "Section comparison map_Time|Decay");
    EXPECT_EQ(DataCurves(*chart), 3u);
    EXPECT_FALSE(chart->m_rcFrame.IsEmpty());
    const D2DBox viewRect = page.GetViewById(chart->GetViewId())->rcView;
    const std::size_t features = chart->Flags.size();

    CDlgSectionPointContrastProperty properties;
    properties.SetOpenDatabases({&db});
    properties.SetRunner(Inline());
    properties.m_pGroup = chart;
    properties.OnInitDialog();
    properties.OnApply();
    ASSERT_EQ(properties.LastResult(), zr::section::SectionPropertyResult::Applied);
    CSectionPointContrast* rebuilt = OnlyChart(page);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->m_arrPoint, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(rebuilt->m_arrXChannel, decaytest::Range(decaytest::kFirstTime, 10));
    EXPECT_EQ(rebuilt->m_strMapName, "Section comparison map_Time|Decay");
    EXPECT_EQ(rebuilt->GetName(), "Section comparison map_Time|Decay");
    EXPECT_EQ(DataCurves(*rebuilt), 3u);
    EXPECT_EQ(rebuilt->Flags.size(), features);
    const D2DBox after = page.GetViewById(rebuilt->GetViewId())->rcView;
    EXPECT_DOUBLE_EQ(after.xmin, viewRect.xmin);
    EXPECT_DOUBLE_EQ(after.xmax, viewRect.xmax);
    EXPECT_DOUBLE_EQ(after.ymin, viewRect.ymin);
    EXPECT_DOUBLE_EQ(after.ymax, viewRect.ymax);
}

TEST_F(PointContrastBuildFlowTest, NewViewIsTheChartPlusTheMargins)
{
    auto d = Open();
    d->OnNewView();
    ASSERT_EQ(d->LastOutcome().placed, 1) << d->LastOutcome().failures.join("\n").toStdString();
    CSectionPointContrast* chart = OnlyChart(fresh);
    ASSERT_NE(chart, nullptr);
    const D2DBox r = chart->m_rcFrame;
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_DOUBLE_EQ(r.xmin, 1.0);
    EXPECT_DOUBLE_EQ(r.ymin, 2.0);
    EXPECT_DOUBLE_EQ(fresh.GetPageSetup().dWidth, 2.0 + (r.xmax - r.xmin));
    EXPECT_DOUBLE_EQ(fresh.GetPageSetup().dHeight, 3.0 + (r.ymax - r.ymin));
    EXPECT_DOUBLE_EQ(fresh.GetViewById(chart->GetViewId())->rcView.xmax, r.xmax);
    EXPECT_EQ(OnlyChart(page), nullptr);
}
