// "Array Profile Curve" on a main frame: the command hooked into the
// database commands opens its dialog on the shown map and the active
// database without a modal loop; the scale bar's point and the legend's
// rectangle are clicked on the map, after which the window the command
// started from is active again; OK builds the three layers and finishes on
// the map; closing the map rejects an open dialog with nothing built.
#include "database/commands/ZrDatabaseCommands.h"
#include "map/dialogs/arrayprofile/ArrayProfileLayers.h"
#include "map/dialogs/arrayprofile/CDlgSoundingProfilePlot.h"
#include "map/dialogs/arrayprofile/ZrArrayProfileCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class ArrayProfileCommand : public mapdlgtest::MapCommandTest {
protected:
    void SetUp() override
    {
        MapCommandTest::SetUp();
        const int a = survey.db.AddChannel(QStringLiteral("Sensor[1]"), ZR_STYLE_NUMERIC);
        const int b = survey.db.AddChannel(QStringLiteral("Sensor[2]"), ZR_STYLE_NUMERIC);
        survey.db.SetChannelArrayLabel(a, QStringLiteral("Sensor"));
        survey.db.SetChannelArrayLabel(b, QStringLiteral("Sensor"));
        for (int k = 0; k < 2; ++k) {
            const double y = 40.0 + 80.0 * k;
            const int e = survey.AddLine(QString::number(100 * (k + 1)), {20, 100, 180}, {y, y, y});
            const std::vector<double> va{1, 2, 3}, vb{2, 3, 4};
            survey.db.GetLine(e)->GetChannel(a)->SetChannelData(va.data(), 3);
            survey.db.GetLine(e)->GetChannel(b)->SetChannelData(vb.data(), 3);
        }
        ASSERT_NO_FATAL_FAILURE(OpenSurveyWindows());
        Activate(dbWindow);
    }
    void TearDown() override
    {
        zr::MapPickSession::Instance().Cancel();
        MapCommandTest::TearDown();
    }
    // Runs the command; the dialog it opens is shown, left open and returned.
    CDlgSoundingProfilePlot* OpenByCommand()
    {
        return qobject_cast<CDlgSoundingProfilePlot*>(
            CatchDialog([this] { return zr::RunArrayProfileCurve(*frame, survey.db, dbWindow); }, true));
    }
    zr::CDlgMapView* View() const { return window->GetMapView(); }
    void Click(QPoint p) { QTest::mouseClick(View()->Viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    zr::model::D2DPoint PageAt(QPoint p) const
    {
        const zr::model::MapDrawContext* dc = doc->GetBasemap()->GetDrawContext();
        return dc->MapToPage(dc->DeviceToMap(p));
    }
};

} // namespace

TEST_F(ArrayProfileCommand, PlacesArePickedOnTheMapAndOkBuildsTheThreeLayers)
{
    zr::InstallArrayProfileTool();
    EXPECT_TRUE(zr::HasDatabaseTool(zr::kCmdArrayProfileCurve));
    QPointer<CDlgSoundingProfilePlot> dlg = OpenByCommand();
    ASSERT_FALSE(dlg.isNull());
    EXPECT_EQ(frame->ActiveChildFrame(), dbWindow) << "the dialog starts from the database window";
    dlg->ScaleEdit()->setText(QStringLiteral("1"));
    dlg->OffsetEdit()->setText(QStringLiteral("0"));
    dlg->ScaleBarBox()->setChecked(true);
    dlg->LegendBox()->setChecked(true);

    // The legend: two corners, the second up and left of the first.
    zr::ZrUiScript::ClearRecords();
    ASSERT_TRUE(dlg->StartLegendPick());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(View()->PickMode(), zr::MapPickMode::Rectangle);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(
        QStringLiteral("Please select two points to locate legend location")));
    const QPoint first(200, 160), second(120, 60);
    const zr::model::D2DPoint a = PageAt(first), b = PageAt(second);
    Click(first);
    Click(second);
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_TRUE(dlg->LegendRect());
    EXPECT_NEAR(dlg->LegendRect()->xmin, std::min(a.x, b.x), 1e-9);
    EXPECT_NEAR(dlg->LegendRect()->ymax, std::max(a.y, b.y), 1e-9);
    EXPECT_EQ(frame->ActiveChildFrame(), dbWindow) << "back where the command started";

    // The scale bar: one point; Esc on a second pick keeps it.
    ASSERT_TRUE(dlg->StartScaleBarPick());
    EXPECT_EQ(View()->PickMode(), zr::MapPickMode::OnePoint);
    Click(QPoint(60, 200));
    ASSERT_TRUE(dlg->ScaleBarPosition());
    const QString placed = dlg->ScaleBarEdit()->text();
    ASSERT_TRUE(dlg->StartScaleBarPick());
    zr::MapPickSession::Instance().Cancel();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->ScaleBarEdit()->text(), placed);

    dlg->accept();
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    zr::model::ZrBasemap* page = doc->GetBasemap();
    for (const QString& name : {zr::arrayprofile::kArrayProfileLayer, zr::arrayprofile::kArrayScaleBarLayer,
                                zr::arrayprofile::kArrayLegendLayer})
        EXPECT_NE(page->FindGroup(name), nullptr) << name.toStdString();
    EXPECT_EQ(page->FindGroup(zr::arrayprofile::kArrayProfileLayer)->GetCurveCount(), 4);
    EXPECT_TRUE(doc->IsModified());
    zr::SetDatabaseTool(zr::kCmdArrayProfileCurve, {});
}

TEST_F(ArrayProfileCommand, ClosingTheMapRejectsAnOpenDialog)
{
    ExpectClosingTheMapRejects(OpenByCommand());
}
