// "Voxel Topographic Relief" and "Voxel Information" driven without exec():
// the proposed names, the keep choices, the checks, the new files and the
// result layers; and the boxes of the information.
#include "scene3d/voxel/dialogs/CDlg3DVoxelSurface.h"
#include "scene3d/voxel/dialogs/CDlgVoxelInfo.h"

#include "platform/ini/ZrIni.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

using zr::scene3d::voxel::C3DVoxel;
using zr::scene3d::voxel::kVoxelNull;

// Fixture for the surface dialog tests: they add a source layer to the scene, open the dialog on
// it without showing it, set the widgets and call the dialog's handlers by hand, then press OnOK.
// What comes out is read from the widgets, the recorded messages, the files in the test folder and
// the layers of the scene. The order matters: the layer has to be in the scene before Open(),
// because the proposed output name comes from it.
class VoxelSurfaceTest : public voxeldlg_test::VoxelDialogTest {
protected:
    // A voxel layer of a 2 x 2 x 10 model, 10 m cells from z = -100 to 0.
    C3DVoxel* AddSource(const QString& file = QStringLiteral("block.zrvox"))
    {
        // completeBaseName drops only the last suffix, so "second.model.zrvox" gives the layer
        // "Voxel_second.model".
        zr::scene3d::voxel::VoxelLayerSetup setup;
        setup.name = QStringLiteral("Voxel_") + QFileInfo(file).completeBaseName();
        setup.voxelPath = Voxel(file, 2, 2, 10, 10, 0, 0, -100);
        // The clipping test looks for this value again on the result layer, to see that the result
        // is drawn like its source.
        setup.renderMethod = 1;
        return AddVoxelLayer(setup);
    }
    // Scene, grids and settings are handed over before OnInitDialog, as the tests read the filled
    // boxes straight after it. The caller owns the dialog, while the layers it adds stay in the
    // fixture's scene.
    std::unique_ptr<CDlg3DVoxelSurface> Open(const QStringList& grids = {})
    {
        auto d = std::make_unique<CDlg3DVoxelSurface>();
        d->SetScene(&scene);
        d->SetOpenGrids(grids, 0);
        d->SetSettingsFile(Settings(), dir.Path());
        d->OnInitDialog();
        return d;
    }
    // Cells of the written model that hold a value, per z-level (bottom first).
    std::vector<int> KeptLevels(const QString& path)
    {
        zr::scene3d::voxel::VoxelModel m;
        // EXPECT and not ASSERT, because a gtest ASSERT can only be used in a function that
        // returns void.
        EXPECT_TRUE(m.ReadFileByTag(path));
        // One counter per level: the 2 x 2 x 10 source gives ten numbers between 0 and 4.
        std::vector<int> kept(size_t(m.nz), 0);
        for (int k = 0; k < m.nz; ++k)
            for (int j = 0; j < m.ny; ++j)
                for (int i = 0; i < m.nx; ++i)
                    kept[size_t(k)] += m.GetValue(i, j, k) != kVoxelNull ? 1 : 0;
        return kept;
    }
};

TEST_F(VoxelSurfaceTest, TheVoxelLayerProposesTheOutputName)
{
    AddSource(QStringLiteral("first.zrvox"));
    AddSource(QStringLiteral("second.model.zrvox"));
    // A stored name gives way to the proposal while there is a voxel layer.
    zr::ZrIniFile ini(dir.File(QStringLiteral("Survey.zr3d.ini")));
    ini.SetString(QStringLiteral("3DVoxelSurface"), QStringLiteral("OutVoxelName"), QStringLiteral("kept.zrvox"));
    ASSERT_TRUE(ini.Save());
    auto d = Open();
    ASSERT_EQ(d->m_voxelLayer->count(), 2);
    // The proposal is the file name of the selected layer without its last suffix, plus
    // "_undulate.zrvox". The first layer is selected at the start.
    EXPECT_EQ(d->m_output->text(), QStringLiteral("first_undulate.zrvox"));
    d->m_voxelLayer->setCurrentIndex(1);
    d->OnVoxelChanged();
    EXPECT_EQ(d->m_output->text(), QStringLiteral("second.model_undulate.zrvox"));
    // The dialog starts in mode 0, which takes one surface only; mode 1 enables both boxes, as the
    // next test shows.
    EXPECT_FALSE(d->m_bottom->isEnabled());
    EXPECT_FALSE(d->m_keep->isEnabled());

    zr::scene3d::Zr3DBase empty;
    // Built by hand because Open() always hands over the fixture's scene, which already holds two
    // voxel layers.
    CDlg3DVoxelSurface none;
    none.SetScene(&empty);
    none.SetSettingsFile(dir.File(QStringLiteral("Survey.zr3d.ini")), dir.Path());
    none.OnInitDialog();
    EXPECT_EQ(none.m_output->text(), QStringLiteral("kept.zrvox"));
}

TEST_F(VoxelSurfaceTest, KeepChoicesFollowTheSurfacesFilled)
{
    AddSource();
    auto d = Open();
    d->m_mode->setCurrentIndex(1);
    d->OnModeChanged();
    EXPECT_TRUE(d->m_bottom->isEnabled());
    struct Case {
        const char* top;
        const char* bottom;
        const char* first;
        const char* second;
    };
    // Two surfaces offer the middle or both ends, a single one the part below or above it,
    // whichever box it stands in. None of these grids is created here: the choices follow the text
    // of the boxes.
    const Case cases[] = {{"t.grd", "b.grd", "Middle", "Both Ends"},
                          {"", "b.grd", "Lower", "Upper"},
                          {"t.grd", "", "Lower", "Upper"}};
    for (const Case& c : cases) {
        d->m_top->setEditText(QString::fromLatin1(c.top));
        d->m_bottom->setEditText(QString::fromLatin1(c.bottom));
        // The second choice is selected before the update, so the last check of the loop shows
        // that new texts do not throw the selection back to the first entry.
        d->m_keep->setCurrentIndex(1);
        d->UpdateKeepChoices();
        ASSERT_EQ(d->m_keep->count(), 2);
        EXPECT_EQ(d->m_keep->itemText(0), QString::fromLatin1(c.first));
        EXPECT_EQ(d->m_keep->itemText(1), QString::fromLatin1(c.second));
        EXPECT_EQ(d->m_keep->currentIndex(), 1);
    }
}

TEST_F(VoxelSurfaceTest, ClippingKeepsTheChosenCells)
{
    C3DVoxel* source = AddSource();
    // The two planes cut the ten levels so that level 5 (-50 to -40) lies wholly between them,
    // level 0 (-100 to -90) below both and level 9 (-10 to 0) above both.
    FlatGrid(QStringLiteral("top.grd"), -32);
    FlatGrid(QStringLiteral("bottom.grd"), -68);
    // What the model keeps for each choice, the one surface in either box.
    struct Case {
        const char* top;
        const char* bottom;
        // Index chosen in the dialog's keep box.
        int keep;
        // The keep argument given to the model itself when the reference is made.
        int modelKeep;
        const char* modelTop;
        const char* modelBottom;
    };
    const Case cases[] = {
        {"top.grd", "bottom.grd", 0, 0, "top.grd", "bottom.grd"}, // Middle
        {"top.grd", "bottom.grd", 1, 1, "top.grd", "bottom.grd"}, // Both Ends
        {"", "bottom.grd", 1, 1, "", "bottom.grd"},               // Upper
        {"top.grd", "", 0, 0, "top.grd", ""},                     // Lower
    };
    // Collected so that fixed levels can be checked after the loop. The comparison with the
    // reference alone would also pass if the model clipped the wrong side, since both files would
    // then be wrong alike.
    std::vector<std::vector<int>> results;
    int n = 0;
    for (const Case& c : cases) {
        auto d = Open({dir.File(QStringLiteral("top.grd")), dir.File(QStringLiteral("bottom.grd"))});
        d->m_mode->setCurrentIndex(1);
        d->OnModeChanged();
        d->m_top->setEditText(QString::fromLatin1(c.top));
        d->m_bottom->setEditText(QString::fromLatin1(c.bottom));
        d->UpdateKeepChoices();
        d->m_keep->setCurrentIndex(c.keep);
        // A new name per case avoids the question about replacing a file. It has neither folder
        // nor suffix; the path checked below shows that OnOK adds both. The increment here also
        // numbers the later messages and names of the case.
        d->m_output->setText(QStringLiteral("clip%1").arg(++n));
        ASSERT_TRUE(d->OnOK()) << n << " " << Messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(d->OutputPath(), Folder() + QStringLiteral("clip%1.zrvox").arg(n));

        zr::scene3d::voxel::VoxelModel expected;
        ASSERT_TRUE(expected.ReadFileByTag(source->VoxelPath));
        // An empty name must stay an empty path, meaning no surface, and not turn into a path
        // inside the folder.
        const auto path = [this](const char* name) { return *name ? dir.File(QString::fromLatin1(name)) : QString(); };
        ASSERT_TRUE(expected.SetClipSurfaces(c.modelKeep, path(c.modelTop), path(c.modelBottom)));
        const QString reference = dir.File(QStringLiteral("reference.zrvox"));
        // The reference is saved and read back as well, so both sides of the comparison have gone
        // through the file format.
        ASSERT_TRUE(expected.SaveFile(reference));
        results.push_back(KeptLevels(d->OutputPath()));
        EXPECT_EQ(results.back(), KeptLevels(reference)) << n;

        auto* result = d->ResultLayer();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetName(), QStringLiteral("Voxel_clip%1").arg(n));
        EXPECT_EQ(result->RenderMethod, 1);
    }
    // Between keeps the middle and not the ends, outside the ends; "Upper"
    // keeps the top level, "Lower" the bottom one.
    EXPECT_EQ(results[0][5], 4);
    EXPECT_EQ(results[0][0], 0);
    EXPECT_EQ(results[0][9], 0);
    EXPECT_EQ(results[1][0], 4);
    EXPECT_EQ(results[1][9], 4);
    EXPECT_EQ(results[2][9], 4);
    EXPECT_EQ(results[2][0], 0);
    EXPECT_EQ(results[3][0], 4);
    EXPECT_EQ(results[3][9], 0);
}

TEST_F(VoxelSurfaceTest, MissingInputsKeepTheDialogOpenWithNothingWritten)
{
    AddSource();
    auto d = Open();
    struct Case {
        int mode;
        const char* top;
        const char* bottom;
        QString message;
    };
    // Mode 0 needs the top grid, mode 1 at least one of the two. A bare name is looked up in the
    // folder, so the messages carry the full path.
    const Case cases[] = {
        {0, "none.grd", "", QStringLiteral("Surface grid %1 does not exist!").arg(Folder() + QStringLiteral("none.grd"))},
        {1, "", "", QStringLiteral("Please add at least a 3D surface!")},
        {1, "none.grd", "", QStringLiteral("Top 3D surface file not find! \n%1").arg(Folder() + QStringLiteral("none.grd"))},
        {1, "", "low.grd",
         QStringLiteral("Bottom 3D surface file not find! \n%1").arg(Folder() + QStringLiteral("low.grd"))},
    };
    for (const Case& c : cases) {
        // Without this the list would still hold the messages of the earlier cases. One dialog
        // serves them all, since a refused OK leaves it usable.
        zr::ZrUiScript::ClearRecords();
        d->m_mode->setCurrentIndex(c.mode);
        d->OnModeChanged();
        d->m_top->setEditText(QString::fromLatin1(c.top));
        d->m_bottom->setEditText(QString::fromLatin1(c.bottom));
        d->UpdateKeepChoices();
        EXPECT_FALSE(d->OnOK());
        // Comparing the whole list also shows that a refusal gives one message and no second one.
        EXPECT_EQ(Messages(), QStringList{c.message});
    }
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("block_undulate.zrvox"))));
    // Only the source layer is left in the scene.
    EXPECT_EQ(scene.GetLayerCount(), 1);
}

TEST_F(VoxelSurfaceTest, ReliefWritesAgainOnlyWhenAllowedAndReplacesItsLayer)
{
    AddSource();
    FlatGrid(QStringLiteral("dem.grd"), 50);
    auto d = Open({dir.File(QStringLiteral("dem.grd"))});
    // The open grid is already in the top box, by file name only, so OK can follow without any
    // input.
    EXPECT_EQ(d->m_top->currentText(), QStringLiteral("dem.grd"));
    ASSERT_TRUE(d->OnOK()) << Messages().join(QLatin1Char('|')).toStdString();
    const QString out = dir.File(QStringLiteral("block_undulate.zrvox"));
    zr::scene3d::voxel::VoxelModel m;
    ASSERT_TRUE(m.ReadFileByTag(out));
    EXPECT_EQ(m.SurfaceMode, zr::scene3d::voxel::kReliefSurface);
    C3DVoxel* first = d->ResultLayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(scene.GetLayerCount(), 2);
    // Kept to show byte for byte that a refused overwrite leaves the file alone.
    const QByteArray written = voxeldlg_test::ReadAll(out);

    // Again: No to overwriting keeps the file and the layer.
    auto again = Open({dir.File(QStringLiteral("dem.grd"))});
    zr::ZrUiScript::ClearRecords();
    // The answer has to be queued first, because OnOK asks its question while it runs.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(again->OnOK());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Voxel Fileblock_undulate.zrvox already exists, do you want to replace it?")});
    EXPECT_EQ(voxeldlg_test::ReadAll(out), written);
    // Yes: the result layer of the name is replaced, without a question.
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(again->OnOK());
    // The one message is the question about the file; replacing the layer asks nothing.
    EXPECT_EQ(Messages().size(), 1);
    // Still the source and one result: the new layer took the place of the old one instead of
    // joining it.
    EXPECT_EQ(scene.GetLayerCount(), 2);
    EXPECT_NE(scene.FindLayer(QStringLiteral("Voxel_block_undulate")), nullptr);
    // Read after the accepted OK: the grid is stored by file name and the mode as its index.
    const zr::ZrIniFile ini(dir.File(QStringLiteral("Survey.zr3d.ini")));
    EXPECT_EQ(ini.GetString(QStringLiteral("3DVoxelSurface"), QStringLiteral("GridTop")), QStringLiteral("dem.grd"));
    EXPECT_EQ(ini.GetString(QStringLiteral("3DVoxelSurface"), QStringLiteral("SurfaceMode")), QStringLiteral("0"));
}

TEST_F(VoxelSurfaceTest, InformationShowsCountsWholeAndNumbersTrimmed)
{
    // Filled by hand, without a file: the dialog shows the layer's fields and the path need not
    // exist.
    C3DVoxel layer;
    layer.VoxelPath = QStringLiteral("/data/model.zrvox");
    layer.nx = 30;
    layer.ny = 20;
    layer.nz = 10;
    layer.dx = 25;
    layer.dy = 12.5;
    layer.dz = 2.25;
    layer.x0 = 512345;
    // Eight significant digits: the six that QString::number gives by default would turn this into
    // 4.12346e+06.
    layer.y0 = 4123456.5;
    layer.z0 = -300;
    layer.Min = 0.000125;
    layer.Max = 1500;
    CDlgVoxelInfo d;
    d.SetLayer(&layer);
    d.OnInitDialog();
    const std::vector<std::pair<CDlgVoxelInfo::Field, const char*>> expected = {
        {CDlgVoxelInfo::kPath, "/data/model.zrvox"}, {CDlgVoxelInfo::kCountX, "30"},
        {CDlgVoxelInfo::kCountY, "20"},              {CDlgVoxelInfo::kCountZ, "10"},
        {CDlgVoxelInfo::kSizeX, "25"},               {CDlgVoxelInfo::kSizeY, "12.5"},
        {CDlgVoxelInfo::kSizeZ, "2.25"},             {CDlgVoxelInfo::kOriginX, "512345"},
        {CDlgVoxelInfo::kOriginY, "4123456.5"},      {CDlgVoxelInfo::kOriginZ, "-300"},
        {CDlgVoxelInfo::kMinimum, "0.000125"},       {CDlgVoxelInfo::kMaximum, "1500"},
    };
    for (const auto& [field, text] : expected) {
        EXPECT_EQ(d.FieldText(field), QString::fromLatin1(text)) << field;
        EXPECT_TRUE(d.m_fields[size_t(field)]->isReadOnly());
    }
    // With no layer set the boxes stay empty instead of showing zeros.
    CDlgVoxelInfo empty;
    empty.OnInitDialog();
    EXPECT_TRUE(empty.FieldText(CDlgVoxelInfo::kCountX).isEmpty());
}

} // namespace
