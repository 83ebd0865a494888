// The voxel commands in the program: the layer pane's volume and
// information on voxel layers only, 3D Voxel Relief offered only over a voxel
// layer, the database command hooked, and a new 3-D map made around a voxel
// file that replaces an earlier map only when complete.
#include "scene3d/voxel/dialogs/Voxel3DCommands.h"

#include "database/commands/ZrDatabaseCommands.h"
#include "libs/linedb/ZoralTools.h"
#include "platform/ui/ZrCommandTarget.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/frame/CChildFrame3D.h"
#include "scene3d/frame/Zr3DWindows.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/frame/Scene3DFrameTestSupport.h"
#include "tests/scene3d/panes/PaneTestSupport.h"
#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include <QFile>

#include <utility>

#include <gtest/gtest.h>

#include <memory>

namespace {

using zr::scene3d::C3DLayersManager;
using zr::scene3d::voxel::C3DVoxel;

TEST(VoxelCommandTexts, VolumeIsShownWithSixDecimals)
{
    // Fixed notation with six decimals whatever the size: 4000 gets no digit grouping and no
    // exponent, and 0.125 is padded to 0.125000.
    EXPECT_EQ(zr::scene3d::voxel::VolumeEstimationText(4000), QStringLiteral("Volume Estimation:4000.000000"));
    EXPECT_EQ(zr::scene3d::voxel::VolumeEstimationText(0.125), QStringLiteral("Volume Estimation:0.125000"));
}

class VoxelPaneTest : public voxeldlg_test::VoxelDialogTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first. This runs again for each test in one process, so installing
        // the tools has to bear repeating.
        VoxelDialogTest::SetUp();
        zr::scene3d::voxel::InstallVoxel3DTools();
    }
};

TEST_F(VoxelPaneTest, VolumeAndInformationAreOfferedForVoxelLayersOnly)
{
    zr::scene3d::test::PaneOverView p;
    zr::scene3d::voxel::VoxelLayerSetup setup;
    setup.name = QStringLiteral("Voxel_cube");
    // 10 x 10 x 10 cells with an edge of 1.0 give 1000 x 1 = 1000, the volume expected in the
    // message further down.
    setup.voxelPath = Voxel(QStringLiteral("cube.zrvox"), 10, 10, 10, 1.0);
    setup.colorPath = dir.File(QStringLiteral("rgb.tbl"));
    QString error;
    auto loaded = zr::scene3d::voxel::LoadVoxelLayer(p.Scene(), setup, error);
    ASSERT_TRUE(loaded) << error.toStdString();
    // Taken before the move below, which leaves `loaded` empty; the test needs the voxel layer's
    // pointer for the cases and to select it again.
    C3DVoxel* voxel = loaded.get();
    p.Scene().AddLayer(std::move(loaded));
    zr::scene3d::C3DLayer* surface = p.Add(zr::scene3d::layer3d::kSurface, QStringLiteral("S"));
    zr::scene3d::C3DLayer* threshold = p.Add(zr::scene3d::layer3d::kThreshold, QStringLiteral("T"));

    // A threshold body has a volume of its own, but no voxel information.
    struct Case {
        zr::scene3d::C3DLayer* layer;
        bool volume, information;
    };
    // The threshold row is the one that tells the two commands apart: it has a volume but no
    // information. Testing only voxel and surface layers would pass even if both commands shared
    // one condition.
    for (const Case& c : {Case{voxel, true, true}, Case{surface, false, false}, Case{threshold, true, false}}) {
        p.pane.SelectLayer(c.layer);
        for (const auto& [id, offered] : {std::pair{C3DLayersManager::kCmdVolume, c.volume},
                                          std::pair{C3DLayersManager::kCmdVoxelInfo, c.information}}) {
            // A new state for each query, so that an answer left from the previous command or
            // layer cannot pass for this one.
            zr::ZrCommandState state;
            p.pane.OnUpdateCommand(id, state);
            EXPECT_EQ(state.enabled, offered) << c.layer->GetName().toStdString() << " " << id;
        }
    }
    EXPECT_TRUE(zr::scene3d::Has3DLayerProperties(zr::scene3d::layer3d::kVoxel));

    // The volume of 1000 unit cells, in the message the pane shows.
    p.pane.SelectLayer(voxel);
    // Drops what was recorded so far, so that the comparison with a one-element list covers this
    // command alone.
    zr::ZrUiScript::ClearRecords();
    EXPECT_TRUE(p.pane.OnCommand(C3DLayersManager::kCmdVolume));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Volume Estimation:1000.000000")});

    // The file gone: the layer's message, no volume.
    ASSERT_TRUE(QFile::remove(setup.voxelPath));
    zr::ZrUiScript::ClearRecords();
    EXPECT_TRUE(p.pane.OnCommand(C3DLayersManager::kCmdVolume));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_FALSE(Messages()[0].startsWith(QStringLiteral("Volume Estimation")));
}

TEST_F(VoxelPaneTest, VoxelReliefNeedsAVoxelLayerAndInterpolationIsHooked)
{
    using zr::scene3d::C3DDoc;
    // A scene without layers separates the two questions: HasLayerDialog asks whether the command
    // is known at all, CanRunLayerDialog whether it can run over this scene. Loading a voxel needs
    // no layer, the relief does.
    zr::scene3d::Zr3DBase empty;
    EXPECT_TRUE(C3DDoc::HasLayerDialog(zr::scene3d::voxel::kCmd3DVoxelRelief));
    EXPECT_FALSE(C3DDoc::CanRunLayerDialog(zr::scene3d::voxel::kCmd3DVoxelRelief, empty));
    EXPECT_TRUE(C3DDoc::CanRunLayerDialog(zr::scene3d::voxel::kCmdLoad3DVoxel, empty));
    // Given only a name, with no file loaded: the presence of a voxel layer is enough to offer the
    // relief, whether or not it has data.
    auto voxel = std::make_unique<C3DVoxel>();
    voxel->SetName(QStringLiteral("v"));
    empty.AddLayer(std::move(voxel));
    EXPECT_TRUE(C3DDoc::CanRunLayerDialog(zr::scene3d::voxel::kCmd3DVoxelRelief, empty));
    EXPECT_TRUE(zr::HasDatabaseTool(zr::scene3d::voxel::kCmdVoxelInterpolation));
}

class New3DMapWithVoxelTest : public scene3d_frame_test::Frame3DTest {
protected:
    void SetUp() override
    {
        Frame3DTest::SetUp();
        // Registers the layer types only. The relief test at the end, which also needs the
        // commands, installs the tools itself.
        zr::scene3d::voxel::RegisterVoxel3DLayers();
    }
    // A rectilinear model of 3 x 2 x 2 cells with padding growing outwards.
    QString Mesh(const QString& name)
    {
        zr::scene3d::voxel::VoxelModel m;
        m.GridType = zr::scene3d::voxel::kRectilinearGrid;
        m.nx = 3;
        m.ny = 2;
        m.nz = 2;
        // Each axis has one node more than cells: 4, 3 and 3 nodes for 3, 2 and 2 cells. The first
        // nodes equal x0, y0 and z0 below.
        m.XNodes = {0, 10, 20, 40};
        m.YNodes = {0, 10, 30};
        m.ZNodes = {-50, -20, 0};
        m.x0 = 0;
        m.y0 = 0;
        m.z0 = -50;
        // The smallest spacing on each axis: x steps are 10, 10, 20, y steps 10, 20 and z steps
        // 30, 20, hence 10, 10 and 20.
        m.dx = m.dy = 10;
        m.dz = 20;
        // One value for each cell, 3 x 2 x 2 = 12; changing the cell counts means changing this
        // list too.
        m.Values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // Has to follow the assignment of Values, as the range is derived from them, and precede
        // the save.
        m.ComputeRange();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and will
        // not compile in a function that returns a QString.
        EXPECT_TRUE(m.SaveFile(File(name)));
        return File(name);
    }
};

TEST_F(New3DMapWithVoxelTest, TheMeshGivesAMapBesideItWithItsLayer)
{
    const QString mesh = Mesh(QStringLiteral("inv.zr3DMesh"));
    ASSERT_TRUE(zr::scene3d::voxel::New3DMapWithVoxel(*frame, mesh));
    // The map takes the mesh's folder and base name, so inv.zr3DMesh gives inv.zr3d, and the layer
    // becomes Voxel_inv.
    const QString map = File(QStringLiteral("inv.zr3d"));
    EXPECT_TRUE(QFile::exists(map));
    zr::scene3d::CChildFrame3D* window = zr::scene3d::Find3DWindowByPath(*frame, map);
    ASSERT_NE(window, nullptr);
    // The cast gives null both for a missing layer and for one of another type, so the assertion
    // below covers the two.
    auto* layer = dynamic_cast<C3DVoxel*>(window->Get3DDoc()->GetScene()->FindLayer(QStringLiteral("Voxel_inv")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->FileKind, 2);
    EXPECT_EQ(layer->RenderMethod, 0);
    EXPECT_EQ(layer->Smoothing, 1);
    // An unmodified document shows that the save came after the layer was added, not before.
    EXPECT_FALSE(window->Get3DDoc()->IsModified());
    // The saved map holds the layer.
    EXPECT_GT(scene3d_frame_test::ReadAll(map).size(), 100);
    // An empty path makes no map and returns false.
    EXPECT_FALSE(zr::scene3d::voxel::New3DMapWithVoxel(*frame, QString()));
}

TEST_F(New3DMapWithVoxelTest, AFileThatDoesNotLoadLeavesTheOldMap)
{
    Write(QStringLiteral("inv.zr3d"), {QStringLiteral("Earlier")});
    // Kept as raw bytes, so that any rewrite of the earlier map shows, even one that leaves a
    // valid file.
    const QByteArray before = scene3d_frame_test::ReadAll(File(QStringLiteral("inv.zr3d")));
    QFile damaged(File(QStringLiteral("inv.zr3DMesh")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The text stops after two numbers, with no nodes or values, so loading must fail although the
    // file exists and opens.
    damaged.write("ZrGraMag3DModel_1.0\r\n3 2\r\n");
    damaged.close();
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(zr::scene3d::voxel::New3DMapWithVoxel(*frame, File(QStringLiteral("inv.zr3DMesh"))));
    EXPECT_EQ(scene3d_frame_test::ReadAll(File(QStringLiteral("inv.zr3d"))), before);
    // Failure must leave no half-made map window behind, and tell the user once.
    EXPECT_TRUE(Windows().empty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);

    // A good mesh, and No to replacing the earlier map: it stays too.
    Mesh(QStringLiteral("inv.zr3DMesh"));
    // The answer is queued before the call because the question is asked inside it.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(zr::scene3d::voxel::New3DMapWithVoxel(*frame, File(QStringLiteral("inv.zr3DMesh"))));
    EXPECT_EQ(scene3d_frame_test::ReadAll(File(QStringLiteral("inv.zr3d"))), before);
    // Yes: the complete new map replaces it.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(zr::scene3d::voxel::New3DMapWithVoxel(*frame, File(QStringLiteral("inv.zr3DMesh"))));
    EXPECT_NE(scene3d_frame_test::ReadAll(File(QStringLiteral("inv.zr3d"))), before);
}

} // namespace

namespace {

// Inherits the Mesh helper and the layer registration, and gives the frame tests a suite name of
// their own.
class VoxelFrameTest : public New3DMapWithVoxelTest {};

TEST_F(VoxelFrameTest, ResultsGoToTheShownMapOrANewOne)
{
    // The finder's argument chooses the target: false takes the map shown, or makes one if there
    // is none, and true makes a new map even when one is shown.
    zr::scene3d::voxel::Voxel3DTargetFinder find = zr::scene3d::voxel::MainFrameVoxelTargets(*frame);
    // No 3-D map: "New 3D Map" names one, and the result goes there.
    AnswerNewMap(QStringLiteral("Result"));
    const zr::scene3d::voxel::Voxel3DTarget made = find(false);
    ASSERT_NE(made.scene, nullptr);
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(made.owner, Windows()[0]->Get3DDoc());
    // With one shown, "Current 3D Map" takes it ...
    EXPECT_EQ(find(false).scene, made.scene);
    EXPECT_EQ(Windows().size(), 1u);
    // ... and "New 3D Map" makes another; cancelled, none.
    AnswerNewMap(QStringLiteral("Second"));
    const zr::scene3d::voxel::Voxel3DTarget second = find(true);
    ASSERT_NE(second.scene, nullptr);
    EXPECT_NE(second.scene, made.scene);
    EXPECT_EQ(Windows().size(), 2u);
    // From here modal dialogs end as cancelled without being shown, and the finder must then
    // return a target with a null scene.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(find(true).scene, nullptr);
}

TEST_F(VoxelFrameTest, VoxelReliefIsOfferedOnlyOverAMapWithAVoxelLayer)
{
    zr::scene3d::voxel::InstallVoxel3DTools();
    zr::scene3d::CChildFrame3D* window = Open(QStringLiteral("plain.zr3d"), {QStringLiteral("Relief")});
    ASSERT_NE(window, nullptr);
    const auto enabled = [this](int id) {
        zr::ZrCommandState state;
        // Asks the targets in chain order; the first that knows the command decides, even if it
        // answers "disabled". A command no target knows counts as disabled.
        for (zr::ZrCommandTarget* target : frame->CommandChain())
            if (target->OnUpdateCommand(id, state))
                return state.enabled;
        return false;
    };
    EXPECT_TRUE(enabled(zr::scene3d::voxel::kCmdLoad3DVoxel));
    EXPECT_FALSE(enabled(zr::scene3d::voxel::kCmd3DVoxelRelief));
    QString error;
    zr::scene3d::voxel::VoxelLayerSetup setup;
    setup.name = QStringLiteral("Voxel_inv");
    setup.voxelPath = Mesh(QStringLiteral("inv.zr3DMesh"));
    // The same kind that New3DMapWithVoxel gave the layer of such a mesh in the test above.
    setup.fileKind = 2;
    setup.colorPath = ZoralTools::GetDefaultTblColor();
    auto layer = zr::scene3d::voxel::LoadVoxelLayer(*window->Get3DDoc()->GetScene(), setup, error);
    ASSERT_TRUE(layer) << error.toStdString();
    window->Get3DDoc()->GetScene()->AddLayer(std::move(layer));
    // Nothing is told of the added layer; the state is worked out from the scene at each query.
    EXPECT_TRUE(enabled(zr::scene3d::voxel::kCmd3DVoxelRelief));
}

} // namespace
