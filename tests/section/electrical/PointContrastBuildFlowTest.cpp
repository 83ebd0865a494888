// The section comparison map dialogs with the real chart builder: a chart
// built through "Current View" and "New View", then Apply without changes
// building the same chart again in place.
#include "section/electrical/CDlgSectionPointContrast.h"
#include "section/electrical/CDlgSectionPointContrastProperty.h"

#include "ChartDialogTestSupport.h"
#include "DecayDialogTestSupport.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/electrical/CDlgPointSelect.h"
#include "section/layers/CSectionPointContrast.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QListWidgetItem>
#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CDlgPointSelect;
using zr::section::CDlgSectionPointContrast;
using zr::section::CDlgSectionPointContrastProperty;
using zr::section::CSectionPointContrast;

namespace {

// No job maker is replaced here, so Apply and both build buttons run the real builder, and the
// tests can look at what ends up in the chart: curves, frame, names and view box. Open() prepares
// a creation dialog with everything chosen but does not build.
class PointContrastBuildFlowTest : public charttest::ChartBuildFlowTest {
protected:
    // Line "L20", the soundings 1, 3 and 4, "Time" against "Decay".
    std::unique_ptr<CDlgSectionPointContrast> Open()
    {
        auto d = OpenCreation<CDlgSectionPointContrast>();
        d->m_lineList->setCurrentIndex(1);
        // The line has to come before the points: choosing a line selects all its points again and
        // would undo a choice made earlier.
        d->OnSelchangeLine();
        d->m_xList->setCurrentIndex(d->m_xList->findText("Time"));
        d->OnSelchangeXAxis();
        d->m_yList->setCurrentIndex(d->m_yList->findText("Decay"));
        d->OnSelchangeYAxis();
        zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
            auto* picker = dynamic_cast<CDlgPointSelect*>(&dialog);
            if (!picker)
                return int(QDialog::Rejected);
            // The dialog starts with every point chosen. With all of them moved back to the left,
            // a row number there equals the point index, so rows 1, 3 and 4 are points 1, 3 and 4.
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
        return charttest::OnlyChart<CSectionPointContrast>(map);
    }

    // Flags has one entry per feature of the chart, and the true ones mark data curves. Three
    // chosen soundings therefore give 3, however many other features there are.
    static std::size_t DataCurves(const CSectionPointContrast& chart)
    {
        std::size_t n = 0;
        for (bool flag : chart.Flags)
            n += flag ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(PointContrastBuildFlowTest, CurrentViewBuildsTheChartAndApplyWithoutChangesBuildsTheSameOne)
{
    auto d = Open();
    ASSERT_EQ(d->m_arrPoint, (std::vector<int>{1, 3, 4}));
    d->OnCurrentView();
    // On failure the builder's own reasons are printed with the count.
    ASSERT_EQ(d->LastOutcome().placed, 1) << d->LastOutcome().failures.join("\n").toStdString();
    CSectionPointContrast* chart = OnlyChart(page);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->m_arrPoint, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(chart->m_strMapName, "Section comparison map_Time|Decay");
    EXPECT_EQ(DataCurves(*chart), 3u);
    EXPECT_FALSE(chart->m_rcFrame.IsEmpty());
    // The box and the feature count are copied now, because Apply rebuilds the chart and `chart`
    // is not used after it.
    const D2DBox viewRect = page.GetViewById(chart->GetViewId())->rcView;
    const std::size_t features = chart->Flags.size();

    auto properties = ApplyUnchanged<CDlgSectionPointContrastProperty>(chart);
    ASSERT_EQ(properties->LastResult(), zr::section::SectionPropertyResult::Applied);
    // Looked up again on the page, which also shows that the rebuild left one chart and not two.
    CSectionPointContrast* rebuilt = OnlyChart(page);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->m_arrPoint, (std::vector<int>{1, 3, 4}));
    // All ten Time elements, columns 3 to 12.
    EXPECT_EQ(rebuilt->m_arrXChannel, decaytest::Range(decaytest::kFirstTime, 10));
    EXPECT_EQ(rebuilt->m_strMapName, "Section comparison map_Time|Decay");
    EXPECT_EQ(rebuilt->GetName(), "Section comparison map_Time|Decay");
    EXPECT_EQ(DataCurves(*rebuilt), 3u);
    // Counts every feature, so extra or missing axes and labels would show even with three curves
    // present.
    EXPECT_EQ(rebuilt->Flags.size(), features);
    charttest::ExpectSameBox(page.GetViewById(rebuilt->GetViewId())->rcView, viewRect);
}

TEST_F(PointContrastBuildFlowTest, NewViewIsTheChartPlusTheMargins)
{
    auto d = Open();
    d->OnNewView();
    ASSERT_EQ(d->LastOutcome().placed, 1) << d->LastOutcome().failures.join("\n").toStdString();
    CSectionPointContrast* chart = OnlyChart(fresh);
    ASSERT_NE(chart, nullptr);
    charttest::ExpectNewMapIsTheChartPlusTheMargins(fresh, chart->m_rcFrame, chart->GetViewId());
    // Building into the new map must leave the current one without a chart.
    EXPECT_EQ(OnlyChart(page), nullptr);
}
