// The single-sounding editor and its properties dialog with the real chart
// builder: "Display to Section Map" into the current map (twice under one
// group name) and into a new one, then Apply without changes building the
// same chart again in place.
#include "section/electrical/CDlgSectionPointEdit.h"
#include "section/electrical/CDlgSectionPointEditProperty.h"

#include "ChartDialogTestSupport.h"
#include "DecayDialogTestSupport.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/layers/CSectionPoint.h"

#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CDlgSectionPointEdit;
using zr::section::CDlgSectionPointEditProperty;
using zr::section::CSectionPoint;

namespace {

// Runs the creation dialog and then the properties dialog against the real builder. `page` is the
// current map and `fresh` the new one; the answer queued for the dialog's question decides which
// of them receives the chart.
class PointEditBuildFlowTest : public charttest::ChartBuildFlowTest {
protected:
    // The fourth sounding of "L20", "Time" against "Decay".
    std::unique_ptr<CDlgSectionPointEdit> Open()
    {
        auto d = OpenCreation<CDlgSectionPointEdit>();
        // The line has to be chosen before the point, and the handler is called after each choice.
        // Index 3 is the fourth sounding.
        d->m_lineList->setCurrentIndex(1);
        d->OnSelchangeLine();
        d->m_pointList->setCurrentIndex(3);
        d->OnSelchangePoint();
        return d;
    }

    static std::vector<CSectionPoint*> Charts(ZrSecBasemap& map) { return charttest::Charts<CSectionPoint>(map); }
};

} // namespace

TEST_F(PointEditBuildFlowTest, CurrentMapBuildsBesideEarlierChartsAndApplyUnchangedBuildsTheSameOne)
{
    // Points are stored from 0 but named from 1, so point 3 ends the name with 4.
    const QString mapName = "Single Point Section Curve_" + db.GetLineFullName(1) + "|4";
    for (int run = 0; run < 2; ++run) {
        auto d = Open();
        // The answer must be queued before the call that asks for it. Yes selects the current map
        // and No a new one.
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        d->OnDisplayToMap();
        // A failed placement prints the reasons collected by the builder and ends the test before
        // the charts are looked up.
        ASSERT_EQ(d->LastOutcome().placed, 1) << d->LastOutcome().failures.join("\n").toStdString();
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    const std::vector<CSectionPoint*> charts = Charts(page);
    ASSERT_EQ(charts.size(), 2u);
    // Both runs use the same group name, so the second view gets the suffix "_1" instead of
    // joining or replacing the first.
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
    // The rectangles and the feature count are copied before Apply. The rebuild may replace the
    // layer, and pointers or references into it could not serve as the expected values.
    const D2DBox viewRect = page.GetViewById(viewId)->rcView;
    const D2DBox frame = chart->m_rcFrame;
    const std::size_t features = chart->Flags.size();
    const D2DBox extent = *chart->GetMapExtent();

    // Kept alive to the end of the test, because `m_pGroup` is read through it.
    auto properties = ApplyUnchanged<CDlgSectionPointEditProperty>(chart);
    ASSERT_EQ(properties->LastResult(), zr::section::SectionPropertyResult::Applied);
    CSectionPoint* rebuilt = properties->m_pGroup;
    ASSERT_NE(rebuilt, nullptr);
    // The same view id means the chart was rebuilt in place and not placed in a further view.
    EXPECT_EQ(rebuilt->GetViewId(), viewId);
    EXPECT_EQ(rebuilt->GetName(), mapName);
    EXPECT_EQ(rebuilt->m_Param.nLine, 1);
    EXPECT_EQ(rebuilt->m_Param.nPoint, 3);
    EXPECT_EQ(rebuilt->m_arrXChannel, decaytest::Range(decaytest::kFirstTime, 10));
    EXPECT_EQ(rebuilt->Flags.size(), features);
    charttest::ExpectSameBox(rebuilt->m_rcFrame, frame);
    charttest::ExpectSameBox(page.GetViewById(viewId)->rcView, viewRect);
    // The curve, its symbols and the title where the first build put them.
    charttest::ExpectSameBox(*rebuilt->GetMapExtent(), extent);
}

TEST_F(PointEditBuildFlowTest, NewMapIsTheChartPlusTheMargins)
{
    auto d = Open();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    d->OnDisplayToMap();
    ASSERT_EQ(d->LastOutcome().placed, 1) << d->LastOutcome().failures.join("\n").toStdString();
    const std::vector<CSectionPoint*> charts = Charts(fresh);
    // The chart is in the new map alone; the last check makes sure the current map received
    // nothing.
    ASSERT_EQ(charts.size(), 1u);
    charttest::ExpectNewMapIsTheChartPlusTheMargins(fresh, charts[0]->m_rcFrame, charts[0]->GetViewId());
    EXPECT_TRUE(Charts(page).empty());
}

