// The 3-D panes in the program: the main frame's 3-D layer pane acts on the
// active 3-D window, whose "Layer Properties" dock holds the display panel
// (with the window's locks) and the layer properties, and a change made
// there marks the map modified.
#include "Scene3DFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/frame/CChildFrame3D.h"
#include "scene3d/frame/Zr3DWindows.h"
#include "scene3d/panes/C3DLayersManager.h"
#include "scene3d/panes/CDlgDock3DDisplay.h"
#include "scene3d/panes/CDlgDockLayer.h"
#include "scene3d/panes/CDockLayer.h"
#include "scene3d/view/C3DView.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QSlider>
#include <QStandardItem>

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::scene3d;
using scene3d_frame_test::Frame3DTest;

namespace map3d_panes_tests {

class Map3DPanes : public Frame3DTest {};

TEST_F(Map3DPanes, LayerPaneActsOnTheActiveWindowAndItsDock)
{
    Write(QStringLiteral("Panes.zr3d"), {QStringLiteral("Top"), QStringLiteral("Base")});
    ASSERT_TRUE(Open3DMapFile(*frame, File(QStringLiteral("Panes.zr3d")), k3DRecoveryAsk));
    CChildFrame3D* w = CChildFrame3D::From(frame->ActiveChildFrame());
    ASSERT_NE(w, nullptr);
    C3DDoc* doc = w->Get3DDoc();
    ASSERT_FALSE(doc->IsModified());

    // The dock holds the display panel over this window's view and locks.
    CDockLayer* dock = w->PropertiesPane();
    ASSERT_NE(dock, nullptr);
    auto* scroller = qobject_cast<QScrollArea*>(w->PropertiesDock()->widget());
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->widget(), dock);
    dock->DisplayPanel()->OnLockDeclination(true);
    EXPECT_TRUE(w->DisplayLocks().LockDeclination);
    w->Get3DView()->Camera().Inclination = 33;
    w->Get3DView()->SyncDisplayPanel();
    EXPECT_EQ(dock->DisplayPanel()->m_inclination->text(), QStringLiteral("33"));

    // Pane 33071 holds the layer pane over the active map's tree.
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    QDockWidget* paneDock = frame->Pane(kLayer3DPane);
    ASSERT_NE(paneDock, nullptr);
    auto* pane = qobject_cast<C3DLayersManager*>(paneDock->widget());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Model(), C3DDoc::LayerTreeModel());
    const C3DPaneContext ctx = pane->Context();
    EXPECT_EQ(ctx.owner, doc);
    EXPECT_EQ(ctx.view, w->Get3DView());
    EXPECT_EQ(ctx.properties, dock->LayerDialog());

    // A click shows the layer in the dock; a fade there marks the map.
    C3DLayer* top = doc->GetScene()->FindLayer(QStringLiteral("Top"));
    ASSERT_NE(top, nullptr);
    pane->OnLayerClicked(top->TreeItem->index());
    EXPECT_EQ(dock->ShownLayer(), top);
    dock->LayerDialog()->m_transparency->setText(QStringLiteral("25"));
    dock->LayerDialog()->OnTransparencyLeft();
    EXPECT_FLOAT_EQ(top->Opacity, 0.25f);
    EXPECT_TRUE(doc->IsModified());

    // Deleting the shown layer from the pane clears the dock.
    pane->SelectLayer(top);
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(pane->OnCommand(C3DLayersManager::kCmdDelete));
    EXPECT_EQ(doc->GetScene()->GetLayerCount(), 1);
    EXPECT_EQ(dock->ShownLayer(), nullptr);

    // "Display Setting" is offered on the view.
    ZrCommandState state;
    ASSERT_TRUE(w->Get3DView()->OnUpdateCommand(C3DView::kCmdDisplaySetting, state));
    EXPECT_TRUE(state.enabled);
}

TEST_F(Map3DPanes, LoadedViewStateReachesThePanelWithoutMarkingTheMap)
{
    Write(QStringLiteral("Light.zr3d"), {QStringLiteral("Only")});
    ASSERT_TRUE(Open3DMapFile(*frame, File(QStringLiteral("Light.zr3d")), k3DRecoveryAsk));
    CChildFrame3D* w = CChildFrame3D::From(frame->ActiveChildFrame());
    ASSERT_NE(w, nullptr);
    LoadedViewState().camera.Light = 0.55f;
    LoadedViewState().camera.Declination = -40;
    ApplyLoaded3DViewState(*frame);
    EXPECT_FLOAT_EQ(w->Get3DView()->Camera().Light, 0.55f);
    EXPECT_EQ(w->PropertiesPane()->DisplayPanel()->m_light->value(), 58);
    EXPECT_EQ(w->PropertiesPane()->DisplayPanel()->m_declination->text(), QStringLiteral("-40"));
    EXPECT_FALSE(w->Get3DDoc()->IsModified());
    LoadedViewState() = C3DViewState();
}

} // namespace map3d_panes_tests
