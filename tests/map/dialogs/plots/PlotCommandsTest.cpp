// The three survey plot commands on a main frame: each opens its dialog on
// the map window and the active database without a modal loop, builds on OK
// and finishes on the map; closing the map window while a dialog is open
// rejects it with nothing built.
#include "map/dialogs/plots/CDlgLinePathPlot.h"
#include "map/dialogs/plots/CDlgLocationPlot.h"
#include "map/dialogs/plots/CDlgPosting.h"
#include "map/dialogs/plots/ZrPlotCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/items/CLinePathPlot.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PlotCommands : public mapdlgtest::MapCommandTest {
protected:
    void SetUp() override
    {
        MapCommandTest::SetUp();
        zr::InstallMapPlotCommands(*frame);
        survey.AddLine(QStringLiteral("100"), {10, 20, 30}, {10, 12, 14}, {1, 2, 3});
        survey.AddLine(QStringLiteral("200"), {10, 20, 30}, {40, 42, 44}, {4, 5, 6});
        ASSERT_NO_FATAL_FAILURE(OpenSurveyWindows());
    }
};

} // namespace

TEST_F(PlotCommands, EachCommandBuildsItsLayerAndFinishesOnTheMap)
{
    const struct {
        int id;
        const char* layer;
    } cases[] = {
        {zr::kCmdPointPositionSymbol, "Point Position Symbol_Survey_Value"},
        {zr::kCmdDrawLine, "Line_Survey"},
        {zr::kCmdLabelValue, "Label_Survey_Value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        zr::ZrCommandState state;
        EXPECT_TRUE(frame->OnUpdateCommand(c.id, state) && state.enabled);
        doc->SetModifiedFlag(false);
        QDialog* dlg = OpenByCommand(c.id);
        ASSERT_NE(dlg, nullptr);
        lastResult = -1;
        dlg->accept();
        EXPECT_EQ(lastResult, int(QDialog::Accepted));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_NE(doc->GetBasemap()->FindGroup(QString::fromLatin1(c.layer)), nullptr);
        EXPECT_TRUE(doc->IsModified());
    }
    // The drawn lines are the ones the view's linkage follows, and current.
    zr::CDlgMapView* view = window->GetMapView();
    ASSERT_NE(view->LinkLayer(), nullptr);
    EXPECT_EQ(view->LinkLayer()->name, QStringLiteral("Line_Survey"));
    EXPECT_EQ(doc->GetBasemap()->GetCurrentGroupName(), QStringLiteral("Line_Survey"));
}

TEST_F(PlotCommands, ClosingTheMapWindowRejectsAnOpenPlotDialog)
{
    for (int id : {zr::kCmdPointPositionSymbol, zr::kCmdDrawLine, zr::kCmdLabelValue}) {
        SCOPED_TRACE(id);
        if (!window)
            ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
        // The command and its dialog go once the dialog ended.
        ASSERT_NO_FATAL_FAILURE(ExpectClosingTheMapRejects(OpenByCommand(id)));
        EXPECT_TRUE(window.isNull());
    }
}

TEST_F(PlotCommands, WithoutAMapSymbolDrawingSaysSo)
{
    ASSERT_TRUE(window->CloseWithoutSaving());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(OpenByCommand(zr::kCmdPointPositionSymbol), nullptr);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(
        QStringLiteral("There is no map in the current project, please create or open a map!")));
}
