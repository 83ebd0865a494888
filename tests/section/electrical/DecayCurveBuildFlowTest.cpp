// The decay-curve dialogs with the real chart builder: a chart built through
// "Current Map" and "New Map", then Apply without changes building it again
// in place.
#include "section/electrical/CDlgSectionDecayCurve.h"
#include "section/electrical/CDlgSectionDecayCurveProperty.h"

#include "ChartDialogTestSupport.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/layers/CSectionDecayCurve.h"

#include <QComboBox>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CDlgSectionDecayCurve;
using zr::section::CDlgSectionDecayCurveProperty;
using zr::section::CSectionDecayCurve;

namespace {

// Drives the dialogs against the real builder, so the results depend on the database and paper
// that the base fixture prepares in SetUp.
class DecayBuildFlowTest : public charttest::ChartBuildFlowTest {
protected:
    // Opens the creation dialog with both arrays chosen. Each selection handler is called right
    // after its list is set, since the handler is what turns the chosen entry into element
    // columns; a build without columns is refused.
    std::unique_ptr<CDlgSectionDecayCurve> Open()
    {
        auto d = OpenCreation<CDlgSectionDecayCurve>();
        d->m_xList->setCurrentIndex(d->m_xList->findText("Time"));
        d->OnSelchangeHorizontalAxis();
        d->m_decayList->setCurrentIndex(d->m_decayList->findText("Decay"));
        d->OnSelchangeDecayColumn();
        return d;
    }

    // Fixes the chart type for this file. The namespace must be spelled out, because inside the
    // class the plain name finds this member first.
    static CSectionDecayCurve* OnlyChart(ZrSecBasemap& map) { return charttest::OnlyChart<CSectionDecayCurve>(map); }
};

} // namespace

TEST_F(DecayBuildFlowTest, CurrentMapBuildsTheChartAndApplyWithoutChangesBuildsItAgain)
{
    auto d = Open();
    // Entry 0 is "List Selection", so entry 3 is sounding 2, the single point expected in the
    // chart below.
    d->m_pointList->setCurrentIndex(3);
    d->OnCurrentMap();
    // On failure the builder's own messages are printed, which tells more than the count.
    ASSERT_EQ(d->LastOutcome().placed, 1) << d->LastOutcome().failures.join("\n").toStdString();
    CSectionDecayCurve* chart = OnlyChart(page);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Points, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(chart->TimeUnit, "(ms)");
    EXPECT_EQ(chart->GetCurveCount() > 0, true);
    EXPECT_FALSE(chart->LayoutRect.IsEmpty());
    // The rectangle and the curve count are copied before Apply. Applying builds the chart again,
    // so the old pointer is not used after it and the chart is looked up afresh.
    const D2DBox viewRect = page.GetViewById(chart->GetViewId())->rcView;
    const int curves = chart->GetCurveCount();

    auto properties = ApplyUnchanged<CDlgSectionDecayCurveProperty>(chart);
    ASSERT_EQ(properties->LastResult(), zr::section::SectionPropertyResult::Applied);
    CSectionDecayCurve* rebuilt = OnlyChart(page);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->Points, (std::vector<std::int32_t>{2}));
    // "Time" has ten elements, and the rebuild must carry over the whole list of them.
    EXPECT_EQ(rebuilt->TimeChannels.size(), 10u);
    EXPECT_EQ(rebuilt->GetCurveCount(), curves);
    const D2DBox after = page.GetViewById(rebuilt->GetViewId())->rcView;
    // The view must stay where it was: a rebuild with unchanged settings may not shift or resize
    // it.
    EXPECT_DOUBLE_EQ(after.xmin, viewRect.xmin);
    EXPECT_DOUBLE_EQ(after.xmax, viewRect.xmax);
    EXPECT_DOUBLE_EQ(after.ymax, viewRect.ymax);
}

TEST_F(DecayBuildFlowTest, NewMapIsTheChartPlusTheMargins)
{
    auto d = Open();
    // No sounding is picked here, so the build uses the one the dialog opens with.
    d->OnNewMap();
    ASSERT_EQ(d->LastOutcome().placed, 1) << d->LastOutcome().failures.join("\n").toStdString();
    CSectionDecayCurve* chart = OnlyChart(fresh);
    ASSERT_NE(chart, nullptr);
    charttest::ExpectNewMapIsTheChartPlusTheMargins(fresh, chart->LayoutRect, chart->GetViewId());
    // "New Map" must leave the current page without a chart.
    EXPECT_EQ(OnlyChart(page), nullptr);
}
