// "3D Slice" driven without exec(), and the slice database under it: the
// lines and rows written, the layers made on OK (whole or one per slice),
// the replace question answered before a build that must succeed first,
// and the written database opened in a database window.
#include "scene3d/voxel/dialogs/CDlg3DTangentPlane.h"
#include "scene3d/voxel/dialogs/SliceCommands.h"
#include "scene3d/voxel/dialogs/SliceDatabase.h"

#include "database/frame/ZrDatabaseWindows.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DTangentPlane.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/frame/Scene3DFrameTestSupport.h"
#include "tests/scene3d/voxel/VoxelTestSupport.h"
#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace slice_dialog_test {

using zr::scene3d::C3DLayer;
using zr::scene3d::voxel::C3DTangentPlane;
using zr::scene3d::voxel::C3DVoxel;
using zr::scene3d::voxel::SliceMesh;
using zr::scene3d::voxel::SlicePlane;
using zr::scene3d::voxel::SliceVertex;

// Picks a channel of one line by its name. A missing line, name or channel gives an empty vector
// instead of a crash, so a caller has to check for emptiness before looping over the result.
std::vector<double> SliceColumn(ZrDataBase& db, int line, const QString& name)
{
    ZrLine* l = db.GetLine(line);
    const int c = db.GetChannelIndex(name);
    return l && c >= 0 && l->GetChannel(c) ? l->GetChannel(c)->GetChannelValues() : std::vector<double>{};
}

// Builds a mesh from bare vertices, so the row tests can state their input as a short list.
SliceMesh SliceMeshOf(std::vector<SliceVertex> vertices)
{
    SliceMesh m;
    m.vertices = std::move(vertices);
    // One colour per vertex. The count comes from m.vertices because the parameter has just been
    // moved from and its size can't be relied on.
    m.colors.assign(m.vertices.size(), 0xFFFFFFu);
    return m;
}

// Layer names come from the voxel's file name, whichever separator its path
// was written with.
TEST(SliceLayerNames, TakeTheFileNameWithoutItsLastExtension)
{
    // The backslash path has to be split on every platform, so the separator can't be left to the
    // system's own rules. Of "lens.top.zrvox" just ".zrvox" goes, and the inner point stays in the
    // name.
    EXPECT_EQ(zr::scene3d::voxel::SliceLayerBaseName(QStringLiteral("D:\\data\\lens.top.zrvox")),
              QStringLiteral("Slice_lens.top"));
    EXPECT_EQ(zr::scene3d::voxel::SliceLayerBaseName(QStringLiteral("/data/block.zrvox")), QStringLiteral("Slice_block"));
}

TEST(SliceDatabaseRows, LinesNamesAndDistinctRowsInFirstOrder)
{
    C3DTangentPlane layer;
    // Vertices are in grid units and rows in map units: origin plus vertex times spacing. Vertex a
    // = (1, 2, 3) becomes 1000 + 1·10 = 1010, 2000 + 2·20 = 2040 and -50 + 3·5 = -35.
    layer.x0 = 1000;
    layer.y0 = 2000;
    layer.z0 = -50;
    layer.dx = 10;
    layer.dy = 20;
    layer.dz = 5;
    // The slices pair with the meshes below by index. Slices 0 and 4 get an empty mesh and slice 5
    // loses its mesh, which leaves slices 1, 2 and 3 to become lines.
    layer.Slices = {{zr::scene3d::voxel::kSliceCustom, 0, 0, 0, 0, 0},
                    {zr::scene3d::voxel::kSliceCustom, 0, 0, 0, 0, 0},
                    {zr::scene3d::voxel::kSliceX, 12.5, 0, 0, 0, 90},
                    {zr::scene3d::voxel::kSliceX, 100, 0, 0, 0, 90},
                    {zr::scene3d::voxel::kSliceZ, 0, 0, -7.25, 0, 0},
                    {zr::scene3d::voxel::kSliceY, 0, 40, 0, 90, 90}};
    // a and b share their position and differ in the value alone, so both must survive as rows. c
    // and minusZero differ in the sign of zero alone, which compares equal, so they count as one
    // row.
    const SliceVertex a{1, 2, 3, 7}, b{1, 2, 3, 8}, c{0.0, 1, 1, 1}, minusZero{-0.0, 1, 1, 1};
    layer.Meshes = {SliceMeshOf({}), SliceMeshOf({a, b, a}), SliceMeshOf({b, a, b, c, minusZero, a}),
                    SliceMeshOf({c, c, c}), SliceMeshOf({}), SliceMeshOf({a, b, c})};
    // The last slice has no mesh (the lists walk in step to the shorter).
    layer.Meshes.pop_back();

    // Slices without vertices get no line. The first custom slice is such a one, and the name
    // expected for the second ends in 1.
    const std::vector<zr::scene3d::voxel::SliceDatabaseLine> lines = zr::scene3d::voxel::SliceDatabaseLines(layer);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].name, QStringLiteral("Custom Slice_1"));
    EXPECT_EQ(lines[1].name, QStringLiteral("X(12.5)"));
    EXPECT_EQ(lines[2].name, QStringLiteral("X(100)"));
    EXPECT_EQ(lines[1].slice, 2u);

    std::vector<double> x, y, z, v;
    // Slice 2 holds the six vertices b, a, b, c, minusZero, a, of which three distinct rows
    // remain.
    zr::scene3d::voxel::SliceDatabaseRows(layer, 2, x, y, z, v);
    // b, a, c: the later copies (and -0 beside 0) are skipped.
    EXPECT_EQ(x, (std::vector<double>{1010, 1010, 1000}));
    EXPECT_EQ(y, (std::vector<double>{2040, 2040, 2020}));
    EXPECT_EQ(z, (std::vector<double>{-35, -35, -45}));
    EXPECT_EQ(v, (std::vector<double>{8, 7, 1}));
}

// Fixture that opens the dialog on the base fixture's scene, with its folder and settings file in
// the temporary directory. Tests set the edits and call OnOK directly, so no event loop is needed.
class SliceDialogTest : public voxeldlg_test::VoxelDialogTest {
protected:
    void SetUp() override
    {
        VoxelDialogTest::SetUp();
        zr::scene3d::voxel::RegisterSlice3DLayer();
    }

    // 10 × 10 × 10 cells of 10 m from (0, 0, -100), value i + j + k.
    C3DVoxel* AddSource(const QString& file = QStringLiteral("block.zrvox"))
    {
        zr::scene3d::voxel::VoxelLayerSetup setup;
        // completeBaseName drops the last extension, so "block.zrvox" gives the layer name
        // "Voxel_block".
        setup.name = QStringLiteral("Voxel_") + QFileInfo(file).completeBaseName();
        setup.voxelPath = Voxel(file, 10, 10, 10);
        return AddVoxelLayer(setup);
    }

    // Does what a caller would do before exec(). The scene, the layer and the settings are handed
    // over first, because OnInitDialog fills the controls from them. Null for `edit` means a new
    // layer, a pointer means that this layer is edited. The scene must outlive the dialog.
    std::unique_ptr<CDlg3DTangentPlane> Open(C3DTangentPlane* edit = nullptr)
    {
        auto d = std::make_unique<CDlg3DTangentPlane>();
        d->SetScene(&scene);
        d->SetLayer(edit);
        // The folder is passed with its closing slash. The save test expects the file directly
        // inside this folder.
        d->SetDatabaseFolder(dir.Path() + QLatin1Char('/'));
        d->SetSettingsFile(Settings(), dir.Path());
        d->OnInitDialog();
        return d;
    }

    // X from 25 to 75 by 25 only.
    static void ThreeXSlices(CDlg3DTangentPlane& d)
    {
        // Row 0 is the X direction and its first three columns are start, end and step. 25, 50 and
        // 75 make three slices, with the end included.
        d.m_edit[0][0]->setText(QStringLiteral("25"));
        d.m_edit[0][1]->setText(QStringLiteral("75"));
        d.m_edit[0][2]->setText(QStringLiteral("25"));
    }
};

// The block spans 0 to 100 in X and Y and starts at -100 in Z, and the edits must show these
// bounds before anything is typed.
TEST_F(SliceDialogTest, OpeningFillsPositionsFromTheVoxel)
{
    AddSource();
    auto d = Open();
    EXPECT_EQ(d->m_edit[0][0]->text(), QStringLiteral("0"));
    EXPECT_EQ(d->m_edit[0][1]->text(), QStringLiteral("100"));
    EXPECT_EQ(d->m_edit[0][2]->text(), QStringLiteral("10"));
    EXPECT_EQ(d->m_edit[2][0]->text(), QStringLiteral("-100"));
    EXPECT_EQ(d->m_edit[1][3]->text(), QStringLiteral("90"));
    ASSERT_NE(d->PreviewLayer(), nullptr);
    // From 0 to 100 by 10 with both ends makes 11 slices. That is the X family alone, so the Y and
    // Z families add nothing to a fresh dialog.
    EXPECT_EQ(d->PreviewLayer()->Slices.size(), 11u);
}

TEST_F(SliceDialogTest, StartAboveEndIsRefusedAndNoVoxelSaysSo)
{
    {
        // The scene has no voxel layer yet. Opening gives the message and OK is refused, but the
        // dialog can still be built. The block ends this dialog before the scene changes.
        auto d = Open();
        EXPECT_TRUE(Messages().join(QLatin1Char('|')).contains(QStringLiteral("3D voxel map is not loaded")));
        EXPECT_FALSE(d->OnOK());
    }
    AddSource();
    auto d = Open();
    d->m_edit[0][0]->setText(QStringLiteral("80"));
    d->m_edit[0][1]->setText(QStringLiteral("20"));
    // Drops what was shown so far, so the message found below must come from OnOK.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(d->OnOK());
    // The text is compared as the dialog shows it, double space included, so rewording the message
    // breaks this test.
    EXPECT_TRUE(Messages().join(QLatin1Char('|')).contains(QStringLiteral("The start data and  data of X direction error!")));
    // The voxel layer alone: a refused OK has added nothing.
    EXPECT_EQ(scene.GetLayerCount(), 1);
}

// Three passes over one layer name: a first build, a failing rebuild, then a refused and an
// accepted one. The layer's address, slice count and opacity show whether it was touched.
TEST_F(SliceDialogTest, WholeDisplayReplacesItsLayerOnlyOnceTheNewOneIsBuilt)
{
    C3DVoxel* source = AddSource();
    {
        auto d = Open();
        ThreeXSlices(*d);
        ASSERT_TRUE(d->OnOK());
    }
    auto* whole = dynamic_cast<C3DTangentPlane*>(scene.FindLayer(QStringLiteral("Slice_block_Whole")));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->Slices.size(), 3u);
    EXPECT_EQ(source->Visible, 0);
    // A mark that a newly made layer would be unlikely to carry. It must still be there after the
    // replacement at the end.
    whole->Opacity = 0.25f;

    // The voxel file is gone: Yes to the question, the build fails, the old
    // layer stays whole and the dialog open.
    QFile::rename(source->VoxelPath, source->VoxelPath + QStringLiteral(".away"));
    {
        auto d = Open();
        ThreeXSlices(*d);
        // 50 to 75 by 25 gives two slices against the three of the old layer, so a swap made too
        // early would show in the count.
        d->m_edit[0][0]->setText(QStringLiteral("50"));
        zr::ZrUiScript::ClearRecords();
        // The answer is queued before OnOK, as the replace question is asked and answered inside
        // that call.
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(scene.FindLayer(QStringLiteral("Slice_block_Whole")), whole);
        EXPECT_EQ(whole->Slices.size(), 3u);
        EXPECT_TRUE(Messages().join(QLatin1Char('|')).contains(QStringLiteral("The voxel file not found")));
    }
    QFile::rename(source->VoxelPath + QStringLiteral(".away"), source->VoxelPath);
    {
        auto d = Open();
        ThreeXSlices(*d);
        d->m_edit[0][0]->setText(QStringLiteral("50"));
        // No returns to the same open dialog. The next OK on it, answered with Yes, goes through
        // without typing the inputs again.
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(whole->Slices.size(), 3u);
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        ASSERT_TRUE(d->OnOK());
    }
    // The object itself is kept and its slices are exchanged, so pointers to the layer held
    // elsewhere stay valid.
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Slice_block_Whole")), whole);
    EXPECT_EQ(whole->Slices.size(), 2u);
    EXPECT_EQ(whole->Opacity, 0.25f);
}

TEST_F(SliceDialogTest, LayeredDisplayWithSaveWritesOneLinePerSlice)
{
    AddSource();
    auto d = Open();
    ThreeXSlices(*d);
    // Entry 1 makes one layer per slice, and entry 0 of the save list switches the database on.
    d->m_layered->setCurrentIndex(1);
    d->m_save->setCurrentIndex(0);
    d->m_name->setText(QStringLiteral("slices"));
    // The first plane lies at 9000, far outside the block, and cuts nothing, so it must leave
    // neither a layer nor a line. The second passes through (42, 50, -50), inside the block.
    d->CustomPlanes = {{zr::scene3d::voxel::kSliceCustom, 9000, 9000, 9000, 0, 90},
                       {zr::scene3d::voxel::kSliceCustom, 42, 50, -50, 30, 60}};
    ASSERT_TRUE(d->OnOK());
    const QString path = dir.File(QStringLiteral("slices.zdb"));
    EXPECT_EQ(d->ResultPath(), path);
    // Layer names write "Custom slice_1" with a small s, while the database line further down has
    // a capital S. Both spellings are expected as they stand.
    for (const char* name : {"Slice_block_X(25)", "Slice_block_X(50)", "Slice_block_X(75)", "Slice_block_Custom slice_1"})
        EXPECT_NE(scene.FindLayer(QString::fromLatin1(name)), nullptr) << name;
    // The voxel layer and four slice layers.
    EXPECT_EQ(scene.GetLayerCount(), 5);

    // Reads the file back into a fresh database, so what is checked is what reached the disk.
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    ASSERT_EQ(db.GetLineCount(), 4);
    QStringList names;
    for (int l = 0; l < db.GetLineCount(); ++l)
        names << db.GetLine(l)->GetLineNo();
    // The X slices come first in rising order, and the custom plane follows them.
    EXPECT_EQ(names, (QStringList{QStringLiteral("X(25)"), QStringLiteral("X(50)"), QStringLiteral("X(75)"),
                                  QStringLiteral("Custom Slice_1")}));
    const std::vector<double> xs = SliceColumn(db, 1, QStringLiteral("X"));
    // Without this check a missing line or channel would pass, since the loop below would have
    // nothing to compare.
    ASSERT_FALSE(xs.empty());
    for (double x : xs)
        EXPECT_NEAR(x, 50.0, 1e-9);
    EXPECT_EQ(SliceColumn(db, 1, QStringLiteral("Properties")).size(), xs.size());
}

TEST_F(SliceDialogTest, EditingKeepsTheNameAndSwapsTheNewSlicesIn)
{
    AddSource();
    {
        auto d = Open();
        ThreeXSlices(*d);
        ASSERT_TRUE(d->OnOK());
    }
    auto* layer = dynamic_cast<C3DTangentPlane*>(scene.FindLayer(QStringLiteral("Slice_block_Whole")));
    ASSERT_NE(layer, nullptr);
    // The last OK used 25 as start and the voxel's own default is 0. With 12.5 in the layer, the
    // edit can show it only if the dialog reads the layer it edits.
    layer->Families[0].start = 12.5;
    auto d = Open(layer);
    // An edited layer is a single one, so the choice between whole and layered is locked.
    EXPECT_FALSE(d->m_layered->isEnabled());
    EXPECT_EQ(d->m_edit[0][0]->text(), QStringLiteral("12.5"));
    EXPECT_EQ(d->m_edit[0][4]->text(), QStringLiteral("90"));
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(layer->Name, QStringLiteral("Slice_block_Whole"));
    // 12.5, 37.5 and 62.5 fit below the end of 75, and the next one at 87.5 doesn't.
    EXPECT_EQ(layer->Slices.size(), 3u);
    EXPECT_EQ(layer->Slices[0].x, 12.5);
}

class SliceCommandTest : public scene3d_frame_test::Frame3DTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the frame is dereferenced a few lines below.
        Frame3DTest::SetUp();
        zr::scene3d::voxel::RegisterVoxel3DLayers();
        zr::scene3d::voxel::InstallSlice3DTools();
        windows = zr::InstallDatabaseWindows(*frame);
        ASSERT_NE(windows, nullptr);
    }
    // Set anew in SetUp and not deleted by this fixture. A null result there is a fatal failure,
    // so the test body wouldn't run.
    zr::ZrDatabaseWindows* windows = nullptr;
};

TEST_F(SliceCommandTest, SliceWithSaveOpensTheDatabaseInAWindow)
{
    zr::scene3d::voxel::VoxelModel m = voxeltest::MakeModel(6, 6, 6, 10.0, [](int i, int j, int k) { return i + j + k; });
    const QString voxel = File(QStringLiteral("v.zrvox"));
    ASSERT_TRUE(m.SaveFile(voxel));
    zr::scene3d::Zr3DBase scene;
    zr::scene3d::voxel::VoxelLayerSetup setup;
    setup.name = QStringLiteral("Voxel_v");
    setup.voxelPath = voxel;
    {
        QFile table(File(QStringLiteral("rgb.tbl")));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("red green blue\n255 0 0\n0 0 255\n");
    }
    setup.colorPath = File(QStringLiteral("rgb.tbl"));
    QString error;
    auto layer = zr::scene3d::voxel::LoadVoxelLayer(scene, setup, error);
    ASSERT_TRUE(layer) << error.toStdString();
    scene.AddLayer(std::move(layer));
    EXPECT_TRUE(zr::scene3d::C3DDoc::HasLayerDialog(zr::scene3d::voxel::kCmd3DSlice));

    // Takes the place of exec(): the command builds its dialog as usual and the runner works it. A
    // dialog of another class is rejected, so an unexpected one can't block the test.
    zr::ZrModalDialog::SetRunner([this](QDialog& dialog) {
        auto* d = qobject_cast<CDlg3DTangentPlane*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        d->SetDatabaseFolder(dir.Path() + QLatin1Char('/'));
        // Saving is switched on and the database name left alone, which is why the file below is
        // "Slice Database.zdb".
        d->m_save->setCurrentIndex(0);
        return d->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    // The names before the command, so the test asks for one more window whatever the frame had
    // open already.
    QStringList before;
    int active = -1;
    frame->GetOpenDatabaseNames(before, active);
    EXPECT_TRUE(zr::scene3d::voxel::Run3DSliceDialog(nullptr, scene, nullptr, frame.get()))
        << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("Slice Database.zdb"))));
    QStringList after;
    frame->GetOpenDatabaseNames(after, active);
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(after.join(QLatin1Char('|')).contains(QStringLiteral("Slice Database"))) << after.join(QLatin1Char('|')).toStdString();
}

} // namespace slice_dialog_test
