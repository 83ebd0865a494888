// The 3-D layer pane: check boxes, moves, renames, delete, properties and the
// context menu by layer type, each acting on the scene the tree shows and
// marking the map modified when it changes what the map saves.
#include "tests/scene3d/panes/PaneTestSupport.h"

#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/panes/C3DLayersManager.h"
#include "scene3d/panes/CDockLayer.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DView.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QModelIndex>
#include <QMessageBox>
#include <QStandardItem>
#include <QStringList>
#include <QToolBar>
#include <QTreeView>
#include <QAbstractItemDelegate>

#include <gtest/gtest.h>

#include <utility>
#include <string>
#include <vector>

namespace {

using zr::scene3d::C3DCamera;
using zr::scene3d::C3DLayer;
using zr::scene3d::C3DLayersManager;
using zr::scene3d::test::PaneOverView;
namespace layer3d = zr::scene3d::layer3d;

// Makes the layer the target of the commands that follow; OnCommand takes no layer, so a test has
// to choose one first.
void Select(PaneOverView& p, const C3DLayer* layer) { p.pane.SelectLayer(layer); }

// No pane method is called for the check box. The item of the shared model is changed directly, as
// a click would change it, and the new state has to travel from the model to the layer's Visible
// and to the document.
TEST(LayersManagerTest, CheckBoxShowsAndHidesTheLayerAndMarksTheMapModified)
{
    PaneOverView p;
    C3DLayer* a = p.Add(layer3d::kSurface, QStringLiteral("A"));
    C3DLayer* b = p.Add(layer3d::kSurface, QStringLiteral("B"));
    ASSERT_NE(a->TreeItem, nullptr);
    a->TreeItem->setCheckState(Qt::Unchecked);
    EXPECT_EQ(a->Visible, 0);
    // B sits in the same group, so this catches a change applied to the whole group instead of one
    // item.
    EXPECT_EQ(b->Visible, 1);
    EXPECT_TRUE(p.shown.doc.IsModified());
    // The modified flag is already set by hiding the layer, so it cannot show whether showing it
    // marks the map again. Only a rise in the number of calls can.
    const int marks = p.shown.doc.modifiedCalls;
    a->TreeItem->setCheckState(Qt::Checked);
    EXPECT_EQ(a->Visible, 1);
    EXPECT_GT(p.shown.doc.modifiedCalls, marks);

    // Group items carry no layer: their items change nothing.
    QStandardItem* group = a->TreeItem->parent();
    ASSERT_NE(group, nullptr);
    // Setting the text raises the same item-changed signal as a check box does, so the handler has
    // to cope with an item that leads to no layer.
    group->setText(QStringLiteral("3D Surface"));
    EXPECT_EQ(a->Visible, 1);
}

// Each case starts from the order A, B, C in a scene of its own, so no move depends on the one
// before. A move at the end of the group must be refused, must leave the order alone and must not
// mark the map modified.
TEST(LayersManagerTest, MovesReorderTheGroupAndTheDrawOrderFollows)
{
    struct Case {
        const char* select;
        int command;
        bool done;
        QStringList order;
    };
    // Top shifts the others down instead of swapping: C to the top gives C, A, B, where a swap
    // with A would give C, B, A. Up and Down exchange neighbours, so B moved up gives B, A, C.
    const std::vector<Case> cases = {
        {"B", C3DLayersManager::kCmdUp, true, {"B", "A", "C"}},
        {"C", C3DLayersManager::kCmdTop, true, {"C", "A", "B"}},
        {"A", C3DLayersManager::kCmdDown, true, {"B", "A", "C"}},
        {"A", C3DLayersManager::kCmdUp, false, {"A", "B", "C"}},
        {"A", C3DLayersManager::kCmdTop, false, {"A", "B", "C"}},
        {"C", C3DLayersManager::kCmdDown, false, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.select) + " " + std::to_string(c.command));
        PaneOverView p;
        C3DLayer* layers[3] = {p.Add(layer3d::kSurface, QStringLiteral("A")),
                               p.Add(layer3d::kSurface, QStringLiteral("B")),
                               p.Add(layer3d::kSurface, QStringLiteral("C"))};
        // A layer of another group stays where it is.
        C3DLayer* symbols = p.Add(layer3d::kSymbolPlots, QStringLiteral("S"));
        C3DLayer* chosen = p.Scene().FindLayer(QString::fromLatin1(c.select));
        Select(p, chosen);
        // Cleared after the layers are added and selected, so that the flag read below tells of
        // the command alone.
        p.shown.doc.SetModifiedFlag(false);
        EXPECT_EQ(p.pane.OnCommand(c.command), c.done);
        EXPECT_EQ(PaneOverView::GroupNames(layers[0]), c.order);
        EXPECT_EQ(p.shown.doc.IsModified(), c.done);
        // The selection must follow the layer and not the row, or a second press of Up would move
        // a different layer.
        EXPECT_EQ(p.pane.GetSelectedLayer(), chosen);
        // The surfaces fill the first group, so their rows 0 to 2 are also their draw orders.
        for (C3DLayer* l : layers)
            EXPECT_EQ(l->DrawOrder, l->TreeItem->row()) << l->GetName().toStdString();
        // Draw order runs on across groups: three surfaces take 0, 1 and 2, so the symbol layer is
        // 3 before and after each move.
        EXPECT_EQ(symbols->DrawOrder, 3);
    }
}

// Typed names are trimmed before they are compared. An unchanged or blank name is dropped
// silently, while a name held by another layer is refused with a message.
TEST(LayersManagerTest, RenameRefusesSameBlankAndAnotherLayersNameInAnyCase)
{
    PaneOverView p;
    C3DLayer* a = p.Add(layer3d::kSurface, QStringLiteral("Terrain"));
    // The other layer is of another type and so in another group, which shows that names must be
    // unique over the whole scene and not just within a group.
    p.Add(layer3d::kContour, QStringLiteral("Contours"));
    struct Case {
        QString typed;
        bool renamed;
        QString name;
        bool warned;
    };
    // The order of the cases matters, because they all act on the same layer: "RELIEF" is a change
    // of case only because the case before it left the name as "Relief".
    const std::vector<Case> cases = {
        {QStringLiteral("Terrain"), false, QStringLiteral("Terrain"), false},
        {QStringLiteral("  Terrain "), false, QStringLiteral("Terrain"), false},
        {QString(), false, QStringLiteral("Terrain"), false},
        {QStringLiteral("   "), false, QStringLiteral("Terrain"), false},
        {QStringLiteral("contours"), false, QStringLiteral("Terrain"), true},
        {QStringLiteral("CONTOURS"), false, QStringLiteral("Terrain"), true},
        {QStringLiteral(" Relief "), true, QStringLiteral("Relief"), false},
        // Its own name in another case is a rename, not a clash.
        {QStringLiteral("RELIEF"), true, QStringLiteral("RELIEF"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Made anew for each case so that the record of messages starts empty; the two clashing
        // names follow each other and each expects exactly one message.
        zr::ZrScriptedUi scripted;
        p.shown.doc.SetModifiedFlag(false);
        EXPECT_EQ(p.pane.RenameLayer(a, c.typed), c.renamed);
        EXPECT_EQ(a->GetName(), c.name);
        // The item has to agree with the layer after a refusal too, or the tree would show a name
        // the scene does not hold.
        EXPECT_EQ(a->TreeItem->text(), c.name);
        EXPECT_EQ(p.shown.doc.IsModified(), c.renamed);
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        EXPECT_EQ(shown, c.warned ? QStringList{QStringLiteral("This map layer already exists!")} : QStringList());
    }
}

// The tree's delegate must pass typed text to the rename instead of writing it into the model,
// since a direct write would skip the check for names already in use.
TEST(LayersManagerTest, InPlaceEditingGoesThroughTheRenameAndGroupsAreNotEdited)
{
    PaneOverView p;
    C3DLayer* a = p.Add(layer3d::kSurface, QStringLiteral("A"));
    p.Add(layer3d::kSurface, QStringLiteral("B"));
    // The pane is shown so that the rename command can open a real editor, which the tree makes as
    // a child of its viewport.
    p.pane.show();
    Select(p, a);
    ASSERT_TRUE(p.pane.OnCommand(C3DLayersManager::kCmdRename));
    auto* editor = p.pane.Tree()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    const QModelIndex index = a->TreeItem->index();
    zr::ZrScriptedUi scripted;
    // A refused name never reaches the item.
    editor->setText(QStringLiteral("b"));
    // Calling setModelData by hand does what the view does when an edit is committed, without key
    // events. It leaves the editor open, so the same editor can be used for the second name.
    p.pane.Tree()->itemDelegate()->setModelData(editor, &p.model, index);
    EXPECT_EQ(a->TreeItem->text(), QStringLiteral("A"));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    editor->setText(QStringLiteral("Renamed"));
    p.pane.Tree()->itemDelegate()->setModelData(editor, &p.model, index);
    EXPECT_EQ(a->GetName(), QStringLiteral("Renamed"));
    EXPECT_EQ(a->TreeItem->text(), QStringLiteral("Renamed"));

    // Both ways into editing are closed for a group: the index is not editable, and the command
    // returns false when a group is current.
    EXPECT_FALSE(p.pane.CanEditLabel(a->TreeItem->parent()->index()));
    p.pane.Tree()->setCurrentIndex(a->TreeItem->parent()->index());
    EXPECT_FALSE(p.pane.OnCommand(C3DLayersManager::kCmdRename));
}

// Covers both answers to the question, then the three things a deletion must update: the scene,
// the properties dock and the camera.
TEST(LayersManagerTest, DeletingTheLastLayerResetsTheCameraBeforeTheFit)
{
    PaneOverView p;
    C3DLayer* only = p.Add(layer3d::kSurface, QStringLiteral("Only"));
    // Puts the layer into the properties first, so that the null check after the deletion proves
    // the dock let go of it.
    p.dock.LayerDialog()->ShowLayer(only);
    C3DCamera& camera = p.shown.view->Camera();
    // Values away from the defaults. If the fit ran without a reset before it, the inclination of
    // 55 and the scale of 4 could survive.
    camera.Inclination = 55;
    camera.XScale = 4;
    Select(p, only);

    zr::ZrScriptedUi scripted;
    // No: nothing goes.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    // The command counts as handled even when the user answers No; true does not mean that a layer
    // was deleted.
    EXPECT_TRUE(p.pane.OnCommand(C3DLayersManager::kCmdDelete));
    ASSERT_EQ(p.Scene().GetLayerCount(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("Are you sure to delete layer <Only>?"));

    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(p.pane.OnCommand(C3DLayersManager::kCmdDelete));
    EXPECT_EQ(p.Scene().GetLayerCount(), 0);
    EXPECT_EQ(p.dock.ShownLayer(), nullptr);
    EXPECT_TRUE(p.shown.doc.IsModified());
    // The default camera, fitted to the empty map's box with unit scales.
    C3DCamera expected;
    // Repeats the expected sequence on a separate camera, reset first and then fitted. The extent
    // is read after the deletion, so it is that of the empty scene.
    expected.ResetCamera();
    expected.FitToBox(p.Scene().GetExtent(false));
    EXPECT_FLOAT_EQ(camera.Inclination, expected.Inclination);
    EXPECT_FLOAT_EQ(camera.XScale, 1.0f);
    EXPECT_FLOAT_EQ(camera.EyeDistance, expected.EyeDistance);
    EXPECT_FLOAT_EQ(camera.FarDistance, expected.FarDistance);
}

// For these types the Properties command still shows the layer in the dock and fits the view, but
// it opens no modal dialog and leaves the map unmodified.
TEST(LayersManagerTest, PropertiesOfLayersWithoutADialogOnlyRefit)
{
    for (int type : {layer3d::kSymbolPlots, layer3d::kContour, layer3d::kStrataSurface}) {
        SCOPED_TRACE(type);
        PaneOverView p;
        C3DLayer* layer = p.Add(type, QStringLiteral("L"));
        Select(p, layer);
        int dialogs = 0;
        // The runner takes the place of running a modal dialog, so a dialog opened by mistake is
        // counted and rejected instead of blocking the test.
        zr::ZrModalDialog::SetRunner([&](QDialog&) {
            ++dialogs;
            return int(QDialog::Rejected);
        });
        // A distance no fit would give; if it is still there after the command, no refit took
        // place.
        p.shown.view->Camera().EyeDistance = -7;
        p.shown.doc.SetModifiedFlag(false);
        EXPECT_TRUE(p.pane.OnCommand(C3DLayersManager::kCmdProperties));
        // The runner is shared by the whole program and holds a reference to the local counter, so
        // it is removed before that counter goes out of scope.
        zr::ZrModalDialog::SetRunner({});
        EXPECT_EQ(dialogs, 0);
        EXPECT_NE(p.shown.view->Camera().EyeDistance, -7.0f);
        EXPECT_EQ(p.dock.ShownLayer(), layer);
        EXPECT_FALSE(p.shown.doc.IsModified());
    }
}

// Runners are registered by layer type. The test checks that the pane hands over its own scene,
// layer and view, and that a runner returning true gets the map marked as modified.
TEST(LayersManagerTest, PropertiesRunTheRegisteredRunnerOfTheType)
{
    PaneOverView p;
    C3DLayer* layer = p.Add(layer3d::kImage, QStringLiteral("Picture"));
    Select(p, layer);
    int runs = 0;
    zr::scene3d::Set3DLayerPropertiesRunner(
        layer3d::kImage, [&](QWidget*, zr::scene3d::Zr3DBase& scene, C3DLayer& l, zr::scene3d::C3DView* view) {
            ++runs;
            EXPECT_EQ(&scene, &p.Scene());
            EXPECT_EQ(&l, layer);
            EXPECT_EQ(view, p.shown.view);
            l.zScale = 3;
            return true;
        });
    // A double click on the layer's item is "Properties".
    p.pane.OnDoubleClicked(layer->TreeItem->index());
    // The registration outlives the test while its lambda refers to local variables, so an empty
    // runner has to replace it here.
    zr::scene3d::Set3DLayerPropertiesRunner(layer3d::kImage, {});
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(p.shown.doc.IsModified());
    EXPECT_EQ(p.dock.LayerDialog()->ShownLayer(), layer);
}

// Every layer type shares the same first seven entries; only the tail depends on the type. The
// whole list of ids is compared, so order and separators count as well.
TEST(LayersManagerTest, ContextMenuOffersWhatTheLayerTypeHas)
{
    PaneOverView p;
    struct Case {
        int type;
        bool volume, voxel, properties;
    };
    const std::vector<Case> cases = {
        {layer3d::kSurface, false, false, true},     {layer3d::kSymbolPlots, false, false, false},
        {layer3d::kContour, false, false, false},    {layer3d::kVoxel, true, true, true},
        {layer3d::kThreshold, true, false, true},    {layer3d::kChairClipping, true, false, true},
        {layer3d::kNorthArrow, false, false, true},  {layer3d::kStrataSurface, false, false, false},
    };
    // Numbers the names L1, L2 and so on in the order of the cases, which is how the voxel layer,
    // fourth in the table, is found again as L4.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        C3DLayer* layer = p.Add(c.type, QStringLiteral("L%1").arg(++n));
        std::vector<int> ids;
        for (const auto& entry : p.pane.ContextMenuFor(layer->TreeItem->index()))
            ids.push_back(entry.first);
        // The last separator is expected even when nothing follows it, as for symbol plots and
        // contours.
        std::vector<int> expected = {C3DLayersManager::kCmdDelete, C3DLayersManager::kCmdRename,
                                     C3DLayersManager::kMenuSeparator, C3DLayersManager::kCmdTop,
                                     C3DLayersManager::kCmdUp, C3DLayersManager::kCmdDown,
                                     C3DLayersManager::kMenuSeparator};
        if (c.volume)
            expected.push_back(C3DLayersManager::kCmdVolume);
        if (c.voxel)
            expected.push_back(C3DLayersManager::kCmdVoxelInfo);
        if (c.properties)
            expected.push_back(C3DLayersManager::kCmdProperties);
        EXPECT_EQ(ids, expected);
    }
    // Groups have no menu; volumes and voxel information wait for voxels.
    EXPECT_TRUE(p.pane.ContextMenuFor(p.model.index(0, 0)).empty());
    // Being in the menu does not mean being enabled: L4 has both the volume and the voxel entry,
    // yet the one is disabled and the other refused.
    Select(p, p.Scene().FindLayer(QStringLiteral("L4")));
    zr::ZrCommandState state;
    p.pane.OnUpdateCommand(C3DLayersManager::kCmdVolume, state);
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(p.pane.OnCommand(C3DLayersManager::kCmdVoxelInfo));
}

TEST(LayersManagerTest, ToolbarButtonsHaveImagesTipsAndFollowTheSelection)
{
    PaneOverView p;
    C3DLayer* a = p.Add(layer3d::kSurface, QStringLiteral("A"));
    p.Add(layer3d::kSurface, QStringLiteral("B"));
    for (int id : {C3DLayersManager::kCmdCreateLayer, C3DLayersManager::kCmdDelete, C3DLayersManager::kCmdUp,
                   C3DLayersManager::kCmdDown, C3DLayersManager::kCmdTop, C3DLayersManager::kCmdHelp}) {
        QAction* action = p.pane.Action(id);
        ASSERT_NE(action, nullptr) << id;
        EXPECT_FALSE(action->icon().isNull()) << id;
        EXPECT_FALSE(action->toolTip().isEmpty()) << id;
    }
    // A is the upper of two layers, so Up has nowhere to go while Down has.
    Select(p, a);
    EXPECT_TRUE(p.pane.Action(C3DLayersManager::kCmdDelete)->isEnabled());
    EXPECT_FALSE(p.pane.Action(C3DLayersManager::kCmdUp)->isEnabled());
    EXPECT_TRUE(p.pane.Action(C3DLayersManager::kCmdDown)->isEnabled());
    // The scene of another model: the pane acts on nothing.
    QStandardItemModel other;
    // The view still has its scene, but the items the pane now shows are not that scene's. With no
    // selected layer the delete is refused before any question is asked.
    p.pane.SetModel(&other);
    EXPECT_EQ(p.pane.GetSelectedLayer(), nullptr);
    EXPECT_FALSE(p.pane.OnCommand(C3DLayersManager::kCmdDelete));
    EXPECT_FALSE(p.pane.Action(C3DLayersManager::kCmdDelete)->isEnabled());
}

} // namespace
