// "Voxel Cutting" driven without exec(): the proposed names and range, the
// refusals, both cuts together, the remembered inputs, the result layer
// replaced by a second cut, and an earlier file kept whole when a write fails.
#include "scene3d/voxel/dialogs/CDlg3DVoxelCutting.h"
#include "scene3d/voxel/dialogs/VoxelCuttingCommands.h"

#include "platform/archive/AtomicFile.h"
#include "platform/ini/ZrIni.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

using zr::scene3d::voxel::C3DVoxel;
using zr::scene3d::voxel::kVoxelNull;

class VoxelCuttingTest : public voxeldlg_test::VoxelDialogTest {
protected:
    void TearDown() override
    {
        // The hook is global, so one left set would make writes fail in later tests. Clearing it
        // here also covers a test that an ASSERT ended early.
        zr::SetAtomicWriteBeforeRenameHook({});
        VoxelDialogTest::TearDown();
    }
    // A voxel layer of a 4 x 4 x 10 model of 10 m cells from (0, 0, -100),
    // its file in `folder` (relative to the scratch folder).
    C3DVoxel* AddSource(const QString& file = QStringLiteral("a.zrvox"), const QString& folder = QString())
    {
        // Only the subfolder needs making.
        if (!folder.isEmpty())
            QDir(dir.Path()).mkpath(folder);
        const QString name = folder.isEmpty() ? file : folder + QLatin1Char('/') + file;
        zr::scene3d::voxel::VoxelLayerSetup setup;
        // The base name without its extension names the layer: a.zrvox gives Voxel_a.
        setup.name = QStringLiteral("Voxel_") + QFileInfo(file).completeBaseName();
        // Ten cells of 10 m upwards from -100 end at 0, which is the depth range the dialog
        // proposes.
        setup.voxelPath = Voxel(name, 4, 4, 10, 10, 0, 0, -100);
        // Set explicitly so that a test can see the result layer take over the source's render
        // method.
        setup.renderMethod = 1;
        return AddVoxelLayer(setup);
    }
    std::unique_ptr<CDlg3DVoxelCutting> Open()
    {
        auto d = std::make_unique<CDlg3DVoxelCutting>();
        // Scene and settings come before OnInitDialog, which fills the layer list from the one and
        // restores the inputs from the other.
        d->SetScene(&scene);
        d->SetSettingsFile(Settings(), dir.Path());
        d->OnInitDialog();
        return d;
    }
    // A square polygon over columns 0 and 1 in x and y (centres 5 and 15),
    // written as other tools do: CR LF, a name after the header.
    QString Square(const QString& name = QStringLiteral("lease.ply"))
    {
        QFile f(dir.File(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Mixes a tab and spaces as separators and does not repeat the first corner at the end.
        // The square runs from 0 to 20, so centres 5 and 15 lie inside, 25 and 35 outside.
        f.write("poly 1 Lease\r\n0\t0\r\n20 0\r\n20 20\r\n0 20\r\n");
        return dir.File(name);
    }
    static bool Kept(const zr::scene3d::voxel::VoxelModel& m, int i, int j, int k)
    {
        // A cut blanks cells instead of removing them, so a cell counts as kept when its value is
        // not the null value.
        return m.GetValue(i, j, k) != kVoxelNull;
    }
};

TEST_F(VoxelCuttingTest, TheLayerProposesItsNameInTheOutputFolderAndItsRange)
{
    // The source lies in a subfolder so that "beside the source" and "in the output folder" are
    // different places.
    AddSource(QStringLiteral("a.zrvox"), QStringLiteral("elsewhere"));
    auto d = Open();
    ASSERT_EQ(d->m_voxelLayer->count(), 1);
    EXPECT_EQ(d->m_output->text(), QStringLiteral("a_clipping.zrvox"));
    EXPECT_EQ(d->m_outputDir, Folder());
    EXPECT_EQ(d->m_depthMin->text(), QStringLiteral("-100.000000"));
    EXPECT_EQ(d->m_depthMax->text(), QStringLiteral("0.000000"));
    EXPECT_TRUE(d->m_planeCutting->isChecked());
    EXPECT_FALSE(d->m_depthCutting->isChecked());
    EXPECT_TRUE(d->m_polygon->isEnabled());
    EXPECT_FALSE(d->m_depthMin->isEnabled());
    d->m_depthCutting->setChecked(true);
    // Called by hand because setChecked() emits toggled() but not clicked(), so the handler would
    // not run from a change made in code.
    d->OnDepthCuttingClicked();
    EXPECT_TRUE(d->m_depthMax->isEnabled());
    d->m_planeCutting->setChecked(false);
    d->OnPlaneCuttingClicked();
    EXPECT_FALSE(d->m_retain->isEnabled());

    // Written into the output folder, not beside the source.
    d->m_output->setText(QStringLiteral("a_clipping"));
    ASSERT_TRUE(d->OnOK()) << Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(d->OutputPath(), Folder() + QStringLiteral("a_clipping.zrvox"));
    EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("a_clipping.zrvox")));
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("elsewhere/a_clipping.zrvox"))));
}

TEST_F(VoxelCuttingTest, BothCutsKeepTheIntersection)
{
    AddSource();
    Square();
    struct Case {
        int retain;
        bool insideColumnsKept;
    };
    // Retain 0 keeps the columns inside the polygon, retain 1 those outside.
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        auto d = Open();
        d->m_polygon->setText(QStringLiteral("lease")); // ".ply" completed
        d->m_retain->setCurrentIndex(c.retain);
        d->m_depthCutting->setChecked(true);
        d->m_depthMin->setText(QStringLiteral("-60"));
        d->m_depthMax->setText(QStringLiteral("-30"));
        // A name for each case avoids the question about replacing and lets the layers add up: the
        // source and one cut make 2, the second cut makes 3.
        d->m_output->setText(QStringLiteral("cut%1.zrvox").arg(c.retain));
        ASSERT_TRUE(d->OnOK()) << Messages().join(QLatin1Char('|')).toStdString();
        // Read back from disk, so the written file is what gets checked, not the model in memory.
        zr::scene3d::voxel::VoxelModel m;
        ASSERT_TRUE(m.ReadFileByTag(d->OutputPath()));
        ASSERT_EQ(m.nx * m.ny * m.nz, 160); // the grid keeps its size
        for (int k = 0; k < m.nz; ++k) {
            // The cell's centre decides. k = 3 has its centre at -65 and falls out, k = 4, 5 and 6
            // lie at -55, -45 and -35 and stay, k = 7 at -25 falls out.
            const double z = -100 + (k + 0.5) * 10;
            const bool inRange = z >= -60 && z <= -30;
            for (int j = 0; j < m.ny; ++j)
                for (int i = 0; i < m.nx; ++i) {
                    const bool inside = i < 2 && j < 2;
                    // `==` binds tighter than `&&`: the depth must be in range, and the column
                    // must be on the retained side. That leaves 4 x 3 = 12 cells for inside and 12
                    // x 3 = 36 for outside.
                    EXPECT_EQ(Kept(m, i, j, k), inRange && inside == c.insideColumnsKept)
                        << c.retain << " " << i << " " << j << " " << k;
                }
        }
        EXPECT_EQ(scene.GetLayerCount(), 2 + c.retain);
    }
}

TEST_F(VoxelCuttingTest, RefusalsKeepTheDialogOpenWithNothingWritten)
{
    C3DVoxel* source = AddSource();
    Square();
    QFile bad(dir.File(QStringLiteral("bad.ply")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a polygon file\n1 2\n");
    bad.close();
    struct Case {
        const char* what;
        bool plane, depth;
        const char* polygon;
        const char* min;
        const char* max;
        bool removeVoxel;
        QString message;
    };
    // Copied here for both the expected message and the removal in the last case.
    const QString voxelPath = source->VoxelPath;
    // Each row breaks one thing only. "no cut" names a polygon that exists, so the refusal comes
    // from the unticked boxes; the depth rows leave the polygon empty, which must not matter while
    // the plane cut is off. Equal depths are refused just as reversed ones are. The row that
    // deletes the source file stands last, as nothing writes it again.
    const Case cases[] = {
        {"no cut", false, false, "lease", "-60", "-30", false, zr::scene3d::voxel::NoClippingRegionText()},
        {"missing polygon", true, false, "none", "", "", false,
         QStringLiteral("%1 The file does not exist!").arg(Folder() + QStringLiteral("none.ply"))},
        {"damaged polygon", true, false, "bad.ply", "", "", false,
         zr::scene3d::voxel::PolygonDamagedText(Folder() + QStringLiteral("bad.ply"))},
        {"equal depths", false, true, "", "-50", "-50", false, zr::scene3d::voxel::DepthRangeWrongText()},
        {"reversed depths", false, true, "", "-20", "-50", false, zr::scene3d::voxel::DepthRangeWrongText()},
        {"voxel file gone", true, false, "lease", "", "", true, QStringLiteral("The voxel file not found\n%1").arg(voxelPath)},
    };
    for (const Case& c : cases) {
        auto d = Open();
        // After Open(), so that only messages from OnOK are compared; a single one is expected, so
        // checking stops at the first refusal.
        zr::ZrUiScript::ClearRecords();
        d->m_planeCutting->setChecked(c.plane);
        d->m_depthCutting->setChecked(c.depth);
        d->m_polygon->setText(QString::fromLatin1(c.polygon));
        d->m_depthMin->setText(QString::fromLatin1(c.min));
        d->m_depthMax->setText(QString::fromLatin1(c.max));
        if (c.removeVoxel)
            ASSERT_TRUE(QFile::remove(voxelPath));
        EXPECT_FALSE(d->OnOK()) << c.what;
        EXPECT_EQ(Messages(), QStringList{c.message}) << c.what;
        EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("a_clipping.zrvox")))) << c.what;
    }
    EXPECT_EQ(scene.GetLayerCount(), 1);
    // A refused run must not store its inputs either; the section is looked up by one of its keys.
    EXPECT_FALSE(zr::ZrIniFile(dir.File(QStringLiteral("Survey.zr3d.ini")))
                     .HasKey(QStringLiteral("3DVoxelCutting"), QStringLiteral("CutXY")));
}

TEST_F(VoxelCuttingTest, ASecondCutReplacesTheLayerAndTheInputsAreRemembered)
{
    AddSource();
    Square(QStringLiteral("Lease.PLY"));
    auto d = Open();
    d->m_polygon->setText(QStringLiteral("Lease.PLY")); // kept: it ends in ".ply" in another case
    d->m_retain->setCurrentIndex(1);
    ASSERT_TRUE(d->OnOK()) << Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(d->ResultLayer()->GetName(), QStringLiteral("Voxel_a_clipping"));
    EXPECT_EQ(d->ResultLayer()->RenderMethod, 1);
    ASSERT_EQ(scene.GetLayerCount(), 2);

    // Reopened: the check boxes, polygon and retain choice come back, the
    // output name is proposed anew.
    zr::ZrIniFile ini(dir.File(QStringLiteral("Survey.zr3d.ini")));
    ini.SetString(QStringLiteral("3DVoxelCutting"), QStringLiteral("CutZ"), QStringLiteral("1"));
    ini.SetString(QStringLiteral("3DVoxelCutting"), QStringLiteral("OutVoxelName"), QStringLiteral("old.zrvox"));
    ASSERT_TRUE(ini.Save());
    auto again = Open();
    EXPECT_TRUE(again->m_planeCutting->isChecked());
    EXPECT_TRUE(again->m_depthCutting->isChecked());
    EXPECT_EQ(again->m_polygon->text(), QStringLiteral("Lease.PLY"));
    EXPECT_EQ(again->m_retain->currentIndex(), 1);
    EXPECT_EQ(again->m_output->text(), QStringLiteral("a_clipping.zrvox"));
    // The scene now holds the result layer as well, yet the source is selected again, not the last
    // cut.
    EXPECT_EQ(again->m_voxelLayer->currentText(), QStringLiteral("Voxel_a"));

    // No to replacing keeps the file; Yes replaces file and layer.
    const QByteArray first = voxeldlg_test::ReadAll(d->OutputPath());
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(again->OnOK());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Voxel Filea_clipping.zrvox already exists, do you want to replace it?")});
    EXPECT_EQ(voxeldlg_test::ReadAll(d->OutputPath()), first);
    // Raises the lower depth so that cells really drop out. A depth cut over the whole height
    // could leave the same voxels, and the final comparison of the bytes would fail.
    again->m_depthMin->setText(QStringLiteral("-50"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(again->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 2);
    // Still two layers, and the one found by name is the new dialog's, so the old result was
    // replaced and not joined by a second of the same name.
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Voxel_a_clipping")), again->ResultLayer());
    EXPECT_NE(voxeldlg_test::ReadAll(d->OutputPath()), first); // the depth cut too now
}

TEST_F(VoxelCuttingTest, AFailedWriteLeavesTheEarlierFileWhole)
{
    AddSource();
    Square();
    auto d = Open();
    d->m_polygon->setText(QStringLiteral("lease"));
    ASSERT_TRUE(d->OnOK());
    const QByteArray earlier = voxeldlg_test::ReadAll(d->OutputPath());
    ASSERT_FALSE(earlier.isEmpty());
    const int layers = scene.GetLayerCount();

    auto again = Open();
    again->m_polygon->setText(QStringLiteral("lease"));
    // The other side of the polygon, so a write that did go through would change the bytes and be
    // noticed below.
    again->m_retain->setCurrentIndex(1);
    // Returning false makes the write fail at the last moment, before the new file is renamed over
    // the earlier one.
    zr::SetAtomicWriteBeforeRenameHook([](const QString&) { return false; });
    zr::ZrUiScript::ClearRecords();
    // Yes gets past the question, so the failure is met in the write itself. The question is
    // therefore message 0 and the write error message 1.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(again->OnOK());
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_EQ(Messages()[1], zr::scene3d::voxel::VoxelWriteMessage(d->OutputPath()));
    EXPECT_EQ(voxeldlg_test::ReadAll(d->OutputPath()), earlier);
    // The layer may be replaced only after a successful write, so their number stays as it was.
    EXPECT_EQ(scene.GetLayerCount(), layers);
    const QStringList left = QDir(dir.Path()).entryList(QDir::Files);
    // Looks for temporary files: a name containing "a_clipping" other than the output itself means
    // the failed write left something behind.
    for (const QString& f : left)
        EXPECT_FALSE(f.contains(QStringLiteral("a_clipping")) && f != QStringLiteral("a_clipping.zrvox")) << f.toStdString();
}

TEST_F(VoxelCuttingTest, BothCommandsAreOfferedOverAnyScene)
{
    zr::scene3d::voxel::InstallVoxelCutting3DTools();
    // Installed twice on purpose: a repeat must do no harm. Unlike the relief, both commands can
    // run over a scene without any voxel layer.
    zr::scene3d::voxel::InstallVoxelCutting3DTools();
    zr::scene3d::Zr3DBase empty;
    for (int id : {zr::scene3d::voxel::kCmd3DVoxelCutting, zr::scene3d::voxel::kCmdVoxelSaveAsDatabase}) {
        EXPECT_TRUE(zr::scene3d::C3DDoc::HasLayerDialog(id)) << id;
        EXPECT_TRUE(zr::scene3d::C3DDoc::CanRunLayerDialog(id, empty)) << id;
    }
}

} // namespace
