// "Slice along Line" driven without exec(): the database and column lists,
// the layer and the database made on OK, a voxel that cannot be read, the
// replace question, the preview's model and editing a layer.
#include "scene3d/voxel/dialogs/CDlg3DLineTangentPlane.h"

#include "libs/linedb/ZrDataBase.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/SliceAlongLineCommands.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DLineTangentPlane.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace line_slice_dialog_test {

using zr::scene3d::C3DLayer;
using zr::scene3d::voxel::C3DLineTangentPlane;
using zr::scene3d::voxel::C3DVoxel;

// Each test gets the survey database, adds voxel layers with AddSource, opens a dialog with Open,
// then sets widgets and calls the handlers itself, so no modal loop runs. Answers to questions are
// pushed to ZrUiScript before the call that asks, and the messages shown are read back through
// Messages. The dialogs hold plain pointers to scene and db, which must outlive them; dialogs
// local to a test meet that.
class LineSliceDialogTest : public voxeldlg_test::VoxelDialogTest {
protected:
    void SetUp() override
    {
        VoxelDialogTest::SetUp();
        // The last test depends on this call: it creates a layer by the line slice type alone and
        // asks whether that type has properties.
        zr::scene3d::voxel::InstallSliceAlongLine3DTools();
        // Two lines over a 10 × 10 × 4 voxel of 10 m cells from (0, 0, -40),
        // a third with a single usable point; columns P, X, Y.
        const double N = zrtooltest::N;
        dbPath = dir.File(QStringLiteral("survey.zdb"));
        // Each inner list is one line, given column by column. The third line's X is 55 and then
        // N, so just the pair (55, 55) is usable. One point makes no trace, which is why the
        // database written on OK has two lines, not three.
        zrtooltest::Build(dbPath, {QStringLiteral("P"), QStringLiteral("X"), QStringLiteral("Y")},
                          {{{1, 2, 3}, {5, 45, 95}, {15, 15, 15}},
                           {{1, 2}, {25, 25}, {5, 95}},
                           {{1, 2}, {55, N}, {55, 60}}});
        db = std::make_unique<ZrDataBase>();
        ASSERT_TRUE(db->ReadFile(dbPath));
        // P is column 0, so a dialog that simply offered the first column for X would fail the
        // opening test.
        db->SetIndex(0);
        db->SetXIndex(1);
        db->SetYIndex(2);
    }

    // The file's base name comes back in the slice's default name: block.zrvox gives the layer
    // Voxel_block and later "slice along line _block". Cell (i, j, k) holds i + j + 10k, so an
    // expected sample can be worked out from its cell.
    C3DVoxel* AddSource(const QString& file = QStringLiteral("block.zrvox"))
    {
        zr::scene3d::voxel::VoxelLayerSetup setup;
        setup.name = QStringLiteral("Voxel_") + QFileInfo(file).completeBaseName();
        setup.voxelPath = Voxel(file, 10, 10, 4, 10, 0, 0, -40, [](int i, int j, int k) { return i + j + 10.0 * k; });
        return AddVoxelLayer(setup);
    }


    // The scene, the layer, the databases and the settings file are handed over before
    // OnInitDialog, which fills the widgets from them. A null edit starts a new slice; otherwise
    // the dialog opens on that layer's settings.
    std::unique_ptr<CDlg3DLineTangentPlane> Open(C3DLineTangentPlane* edit = nullptr)
    {
        auto d = std::make_unique<CDlg3DLineTangentPlane>();
        d->SetScene(&scene);
        d->SetLayer(edit);
        d->SetOpenDatabases({db.get()});
        d->SetSettingsFile(Settings(), dir.Path());
        d->OnInitDialog();
        return d;
    }

    // Index 0 saves a database, index 1 does not. The name goes in last, so nothing the handler
    // does to the field can overwrite it.
    static void ChooseSave(CDlg3DLineTangentPlane& d, const QString& name)
    {
        d.m_save->setCurrentIndex(0);
        d.OnSaveChanged();
        d.m_databaseName->setText(name);
    }

    QString dbPath;
    // Lent to the dialogs as a plain pointer, so it has to live as long as they do.
    std::unique_ptr<ZrDataBase> db;
};

TEST_F(LineSliceDialogTest, OpeningListsTheDatabaseAndItsCoordinateColumns)
{
    AddSource();
    auto d = Open();
    EXPECT_EQ(d->m_database->currentText(), QStringLiteral("survey.zdb"));
    ASSERT_EQ(d->m_xChannel->count(), 3);
    EXPECT_EQ(d->m_xChannel->currentText(), QStringLiteral("X"));
    EXPECT_EQ(d->m_yChannel->currentText(), QStringLiteral("Y"));
    // Not saving is the default, so the name field is disabled although it already carries a
    // proposed name.
    EXPECT_EQ(d->m_save->currentIndex(), 1);
    EXPECT_FALSE(d->m_databaseName->isEnabled());
    EXPECT_FALSE(d->m_lineSelection->isEnabled());
    EXPECT_EQ(d->m_databaseName->text(), QStringLiteral("Database of 3D Slice along Line.zdb"));
    // Index 2 limits the slice to listed lines, and the edit for that list becomes usable with it.
    d->m_lineSelect->setCurrentIndex(2);
    d->OnLineSelectChanged();
    EXPECT_TRUE(d->m_lineSelection->isEnabled());

    // Without a voxel layer the dialog says so at once.
    zr::ZrUiScript::ClearRecords();
    zr::scene3d::Zr3DBase empty;
    CDlg3DLineTangentPlane bare;
    bare.SetScene(&empty);
    bare.OnInitDialog();
    EXPECT_TRUE(Messages().contains(QStringLiteral("3D voxel map is not loaded, please add a 3D voxel map first!")));
}

TEST_F(LineSliceDialogTest, OkHangsTheCurtainsAndWritesTheirSamples)
{
    C3DVoxel* source = AddSource();
    auto d = Open();
    ChooseSave(*d, QStringLiteral("curtains"));
    ASSERT_TRUE(d->OnOK());
    C3DLineTangentPlane* made = d->ResultLayer();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), QStringLiteral("slice along line _block"));
    EXPECT_EQ(scene.FindLayer(made->GetName()), made);
    EXPECT_EQ(made->XChannel, 1);
    EXPECT_EQ(made->SourcePath, db->GetDbPath());
    EXPECT_FALSE(made->Strips.empty());
    // A successful OK hides the source voxel; the failing one in the next test must leave it
    // visible.
    EXPECT_EQ(source->Visible, 0);

    // The name gets its extension; one line per line with a trace, named as it.
    const QString written = QFileInfo(dir.File(QStringLiteral("curtains.zdb"))).absoluteFilePath();
    EXPECT_EQ(d->OutputPath(), written);
    ZrDataBase out;
    ASSERT_TRUE(out.ReadFile(written));
    EXPECT_EQ(zrtooltest::Names(out),
              (QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("Properties")}));
    ASSERT_EQ(out.GetLineCount(), 2);
    EXPECT_EQ(out.GetLineFullName(0), db->GetLineFullName(0));
    EXPECT_EQ(out.GetLineFullName(1), db->GetLineFullName(1));
    // Line 1 runs along x at y = 15 from x = 5 to 95: 0.5 .. 9.5 with the
    // crossings 1 .. 9, 11 points, each with its four cell centres.
    const std::vector<double> z = zrtooltest::Column(out, 0, QStringLiteral("Z"));
    // The vertex at x = 45 lies inside a cell on the straight run and adds no point: 2 ends and 9
    // crossings make 11, times 4 cells in depth gives 44 rows.
    ASSERT_EQ(z.size(), 44u);
    // The rows of a point go upward from the deepest cell. The voxel spans -40 to 0 in 10 m cells,
    // so the centres are -35, -25, -15 and -5.
    EXPECT_EQ(z[0], -35.0);
    EXPECT_EQ(z[3], -5.0);
    const std::vector<double> x = zrtooltest::Column(out, 0, QStringLiteral("X"));
    // Row 4 starts the second point, the first cell crossing at x = 10.
    EXPECT_EQ(x[4], 10.0);
    const std::vector<double> v = zrtooltest::Column(out, 0, QStringLiteral("Properties"));
    EXPECT_DOUBLE_EQ(v[0], 0.0 + 1.0); // the centre of cell (0, 1, 0)

    // "Don't Save": nothing written, nothing to open; an extension in
    // capitals is kept as typed.
    auto plain = Open();
    plain->m_save->setCurrentIndex(1);
    // The first OK left a layer of the default name, so this dialog and the next one meet the
    // replace question.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(plain->OnOK());
    EXPECT_TRUE(plain->OutputPath().isEmpty());
    auto capitals = Open();
    ChooseSave(*capitals, QStringLiteral("LOUD.ZDB"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(capitals->OnOK());
    EXPECT_TRUE(capitals->OutputPath().endsWith(QStringLiteral("/LOUD.ZDB")));
}

// The file goes after the dialog has opened, so the failure arises inside OK. Disk and scene must
// then be as before: no output, one layer, the source still visible.
TEST_F(LineSliceDialogTest, AVoxelThatCannotBeReadLeavesNoDatabaseAndNoLayer)
{
    C3DVoxel* source = AddSource();
    auto d = Open();
    ChooseSave(*d, QStringLiteral("never.zdb"));
    const QString file = source->VoxelPath;
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(d->OnOK());
    EXPECT_TRUE(Messages().contains(QStringLiteral("The voxel file not found\n") + file));
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("never.zdb"))));
    // Nothing beside it either: no temporary file left behind.
    EXPECT_TRUE(QDir(dir.Path()).entryList({QStringLiteral("*never*")}, QDir::Files).isEmpty());
    EXPECT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(source->Visible, 1);
    EXPECT_TRUE(d->OutputPath().isEmpty());
}

// One dialog tries three times: No, then Yes with the voxel file moved away, then Yes with it
// back. Removing the old layer before the new curtains exist would lose it on the second try.
TEST_F(LineSliceDialogTest, ALayerOfTheNameIsReplacedOnlyOnceTheNewOneIsBuilt)
{
    C3DVoxel* source = AddSource();
    auto other = std::make_unique<C3DLayer>(zr::scene3d::layer3d::kSurface);
    // This differs from the default name in case alone, so the lookups below also need names
    // compared without regard to case.
    other->SetName(QStringLiteral("Slice Along Line _block"));
    // The scene owns the layer after the move, so this pointer must not be followed once the third
    // try has replaced it.
    C3DLayer* occupant = other.get();
    scene.AddLayer(std::move(other));

    auto d = Open();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.FindLayer(QStringLiteral("slice along line _block")), occupant);

    // Yes, but the voxel file is gone: the old layer stays.
    const QString file = source->VoxelPath;
    const QString moved = dir.File(QStringLiteral("aside.zrvox"));
    ASSERT_TRUE(QFile::rename(file, moved));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.FindLayer(QStringLiteral("slice along line _block")), occupant);

    ASSERT_TRUE(QFile::rename(moved, file));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(d->OnOK());
    C3DLineTangentPlane* made = d->ResultLayer();
    EXPECT_EQ(scene.FindLayer(QStringLiteral("slice along line _block")), made);
    EXPECT_EQ(scene.GetLayerCount(), 2);

    // A layer of the kind takes the new curtains and keeps its opacity.
    made->Opacity = 0.5f;
    auto again = Open();
    again->m_lineSelect->setCurrentIndex(2);
    // LineList gives access to the dialog's own list, so the lines are set without typing them
    // into the edit.
    again->LineList() = {1};
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(again->OnOK());
    EXPECT_EQ(again->ResultLayer(), made);
    EXPECT_EQ(made->Opacity, 0.5f);
    EXPECT_EQ(made->LineList, std::vector<std::int32_t>{1});
    EXPECT_EQ(scene.GetLayerCount(), 2);
}

// The loaded voxel is kept between previews: a second preview of the same file leaves the count at
// 1, and choosing the other file raises it to 2.
TEST_F(LineSliceDialogTest, PreviewReadsEachVoxelFileOnceAndAsksForListedLines)
{
    AddSource();
    AddSource(QStringLiteral("other.zrvox"));
    auto d = Open();
    d->OnPreview();
    d->OnPreview();
    EXPECT_EQ(d->PreviewLoads(), 1);
    ASSERT_NE(d->PreviewLayer(), nullptr);
    EXPECT_FALSE(d->PreviewLayer()->Strips.empty());
    d->m_voxel->setCurrentIndex(1);
    d->OnPreview();
    EXPECT_EQ(d->PreviewLoads(), 2);

    zr::ZrUiScript::ClearRecords();
    d->m_lineSelect->setCurrentIndex(2);
    d->OnPreview();
    EXPECT_FALSE(d->OnOK());
    // One message comes from OnPreview and one from OnOK, since both refuse an empty list at index
    // 2.
    EXPECT_EQ(Messages().count(QStringLiteral("No line is selected!")), 2);
}

TEST_F(LineSliceDialogTest, EditingSelectsTheLayersDatabaseAndSettings)
{
    C3DVoxel* source = AddSource();
    auto owned = std::make_unique<C3DLineTangentPlane>();
    owned->SetName(QStringLiteral("Curtain"));
    owned->TakeSource(*source);
    // The stored folder is not that of the open database; the file name survey.zdb is what agrees.
    owned->SourcePath = QStringLiteral("C:\\old\\survey.zdb");
    owned->XChannel = 1;
    owned->YChannel = 2;
    owned->LineSelect = 2;
    owned->LineList = {0};
    owned->BaseLine = 1;
    owned->Extension = 1;
    C3DLineTangentPlane* layer = owned.get();
    scene.AddLayer(std::move(owned));

    auto d = Open(layer);
    EXPECT_EQ(d->m_database->currentIndex(), 0);
    EXPECT_EQ(d->m_lineSelect->currentIndex(), 2);
    EXPECT_EQ(d->m_baseLine->currentIndex(), 1);
    EXPECT_EQ(d->m_extension->currentIndex(), 1);
    EXPECT_EQ(d->LineList(), std::vector<int>{0});
    // Opening on an existing layer loads its voxel for the preview without a call to OnPreview.
    EXPECT_EQ(d->PreviewLoads(), 1);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(d->ResultLayer(), layer);
    EXPECT_EQ(layer->GetName(), QStringLiteral("Curtain"));
    // One preset line prolonged to both edges at y = 15: x from 0 to 10.
    ASSERT_FALSE(layer->Strips.empty());
    // The line's data start at x = 5, so a first vertex at 0 shows that the extension reached the
    // voxel's edge.
    EXPECT_EQ(layer->Strips.front().vertices.front().x, 0.0);
    EXPECT_EQ(scene.GetLayerCount(), 2);
}

TEST_F(LineSliceDialogTest, TheCommandAndThePropertiesAreInstalled)
{
    AddSource();
    auto layer = zr::scene3d::Zr3DBase::CreateLayerForType(zr::scene3d::layer3d::kLineSlice);
    EXPECT_NE(dynamic_cast<C3DLineTangentPlane*>(layer.get()), nullptr);
    EXPECT_TRUE(zr::scene3d::Has3DLayerProperties(zr::scene3d::layer3d::kLineSlice));
}

} // namespace line_slice_dialog_test
