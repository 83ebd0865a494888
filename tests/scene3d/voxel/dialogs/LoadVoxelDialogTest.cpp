// "Load Voxel" driven without exec(): the file kinds, the names and
// extensions it loads, the remembered inputs, and loads that change the
// scene only once they succeeded.
#include "scene3d/voxel/dialogs/CDlg3DLoadVoxel.h"

#include "platform/ini/ZrIni.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

using zr::scene3d::voxel::C3DVoxel;

// Each test writes small voxel files into the temporary folder, opens the dialog through Open,
// fills the fields and calls OnOK or a handler directly. What happened is then read from three
// places: the scene, the recorded messages and the ini file. Dialogs opened within one test share
// the scene and the ini file, so a later one meets the layers and the remembered inputs of an
// earlier one that ended with OK.
class LoadVoxelTest : public voxeldlg_test::VoxelDialogTest {
protected:
    // One path for all dialogs of a test, so a second dialog can read back what the first one
    // stored.
    QString Ini() const { return dir.File(QStringLiteral("Survey.zr3d.ini")); }

    // The setters come before OnInitDialog, which takes the folder, the remembered inputs and the
    // default colour table from them. With edit set, the fields come from that layer instead.
    std::unique_ptr<CDlg3DLoadVoxel> Open(C3DVoxel* edit = nullptr)
    {
        auto d = std::make_unique<CDlg3DLoadVoxel>();
        d->SetScene(&scene);
        d->SetLayer(edit);
        d->SetSettingsFile(Ini(), dir.Path());
        d->SetDefaultColorTable(dir.File(QStringLiteral("rgb.tbl")));
        d->OnInitDialog();
        return d;
    }
    // Null means either that no layer has the name or that the one found is not a voxel layer.
    C3DVoxel* Layer(const QString& name) { return dynamic_cast<C3DVoxel*>(scene.FindLayer(name)); }
};

TEST_F(LoadVoxelTest, TypedNamesGetTheKindsExtensionAndNameTheLayer)
{
    Voxel(QStringLiteral("model1.zrvox"), 3, 2, 2);
    struct Case {
        const char* typed;
        const char* layer;
    };
    // With and without the extension the name must lead to one file and one layer: a doubled
    // extension would show in the path, a kept one in the layer's name.
    const Case cases[] = {{"model1", "Voxel _model1"}, {"model1.zrvox", "Voxel _model1"}};
    for (const Case& c : cases) {
        auto d = Open();
        d->m_voxelName->setText(QString::fromLatin1(c.typed));
        // The first pass finds no layer of the name, so the question comes up in the second pass.
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes); // the second replaces the first
        ASSERT_TRUE(d->OnOK()) << c.typed << Messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(d->VoxelPath(), dir.File(QStringLiteral("model1.zrvox")));
        C3DVoxel* layer = Layer(QString::fromLatin1(c.layer));
        ASSERT_NE(layer, nullptr) << c.typed;
        EXPECT_EQ(layer, d->ResultLayer());
        EXPECT_EQ(layer->nx, 3);
        EXPECT_EQ(layer->FileKind, 0);
        EXPECT_EQ(layer->ColorPath, dir.File(QStringLiteral("rgb.tbl")));
        EXPECT_EQ(layer->Smoothing, 1);
    }
    // Two loads under one name leave one layer, so the second replaced the first instead of being
    // added beside it.
    EXPECT_EQ(scene.GetLayerCount(), 1);
    // Typed in capitals, the name is taken as typed (a different file on a
    // case-sensitive disk) and the layer is named alike.
    auto d = Open();
    d->m_voxelName->setText(QStringLiteral("model1.ZRVOX"));
    EXPECT_EQ(d->VoxelPath(), dir.File(QStringLiteral("model1.ZRVOX")));
    // A name typed with its own full path stands as typed, not under the
    // folder last browsed.
    const QString elsewhere = QDir::cleanPath(dir.File(QStringLiteral("other/model2.zrvox")));
    d->m_voxelName->setText(elsewhere);
    EXPECT_EQ(d->VoxelPath(), elsewhere);
    d->m_colorName->setText(QDir::cleanPath(dir.File(QStringLiteral("other/rgb.tbl"))));
    EXPECT_EQ(d->ColorPath(), QDir::cleanPath(dir.File(QStringLiteral("other/rgb.tbl"))));
}

// Each kind keeps its own voxel name, while the colour field has two memories: a template shared
// by kinds 0 and 2, and a legend for kind 1. The test walks 0, 1, 2, 0, 1 and types a name before
// leaving a kind, so a mix-up shows when it comes back.
TEST_F(LoadVoxelTest, FileKindsRelabelDisableAndRememberTheirNames)
{
    auto d = Open();
    EXPECT_EQ(d->m_voxelLabel->text(), QStringLiteral("Regular Voxel File "));
    EXPECT_EQ(d->m_colorLabel->text(), QStringLiteral("Color Template "));
    EXPECT_EQ(d->m_colorName->text(), QStringLiteral("rgb.tbl"));
    EXPECT_TRUE(d->m_transform->isEnabled());
    EXPECT_EQ(d->m_smoothing->currentIndex(), 1);
    d->m_voxelName->setText(QStringLiteral("regular"));

    d->m_fileKind->setCurrentIndex(1);
    // The combo already shows the new kind when this runs, so the names still in the fields must
    // be stored under the kind being left before they are overwritten.
    d->OnSelchangeFileType();
    EXPECT_EQ(d->m_voxelLabel->text(), QStringLiteral("Lithology Voxel File "));
    EXPECT_EQ(d->m_colorLabel->text(), QStringLiteral("Lithology Legend"));
    EXPECT_FALSE(d->m_transform->isEnabled());
    EXPECT_FALSE(d->m_smoothing->isEnabled());
    // Nothing was typed for this kind yet, so neither "regular" nor the colour template may carry
    // over.
    EXPECT_TRUE(d->m_voxelName->text().isEmpty());
    EXPECT_TRUE(d->m_colorName->text().isEmpty());
    d->m_voxelName->setText(QStringLiteral("rocks"));
    d->m_colorName->setText(QStringLiteral("rocks.lith"));
    EXPECT_EQ(d->ColorPath(), Folder() + QStringLiteral("rocks.lith"));

    d->m_fileKind->setCurrentIndex(2);
    d->OnSelchangeFileType();
    EXPECT_EQ(d->m_voxelLabel->text(), QStringLiteral("Inversion Model File"));
    EXPECT_TRUE(d->m_transform->isEnabled());
    // The template from kind 0 is back, not the legend rocks.lith typed for kind 1.
    EXPECT_EQ(d->m_colorName->text(), QStringLiteral("rgb.tbl"));
    // An empty name still gets the folder and the kind's extension, so a path that is not empty
    // does not mean that a name was typed.
    EXPECT_EQ(d->VoxelPath(), Folder() + QStringLiteral(".zr3DMesh"));

    d->m_fileKind->setCurrentIndex(0);
    d->OnSelchangeFileType();
    EXPECT_EQ(d->m_voxelName->text(), QStringLiteral("regular"));
    d->m_fileKind->setCurrentIndex(1);
    d->OnSelchangeFileType();
    EXPECT_EQ(d->m_voxelName->text(), QStringLiteral("rocks"));
    EXPECT_EQ(d->m_colorName->text(), QStringLiteral("rocks.lith"));
}

// The ending of the path decides the kind and overrules the stored one: a.ZR3DMESH stored as 0
// opens as 2. An unknown ending such as .bin leaves the stored kind standing.
TEST_F(LoadVoxelTest, EditingTakesTheKindFromTheFileEndingInAnyCase)
{
    struct Case {
        const char* path;
        int storedKind;
        int kind;
    };
    const Case cases[] = {{"/data/a.ZR3DMESH", 0, 2}, {"/data/b.zrgmod", 0, 1}, {"/data/c.ZrVox", 2, 0},
                          {"/data/d.bin", 2, 2}};
    for (const Case& c : cases) {
        // The layer is not in the scene and its file does not exist; opening the dialog reads just
        // its fields. It is declared before the dialog, so it is destroyed after it.
        C3DVoxel layer;
        layer.VoxelPath = QString::fromLatin1(c.path);
        layer.FileKind = c.storedKind;
        layer.RenderMethod = 1;
        layer.Smoothing = 0;
        layer.ColorPath = QStringLiteral("/tables/warm.tbl");
        auto d = Open(&layer);
        EXPECT_EQ(d->m_fileKind->currentIndex(), c.kind) << c.path;
        EXPECT_EQ(d->m_voxelDir, QStringLiteral("/data/"));
        // Six characters are cut off, the length of "/data/", which went to the folder member
        // instead.
        EXPECT_EQ(d->m_voxelName->text(), QString::fromLatin1(c.path).mid(6));
        EXPECT_EQ(d->m_transform->currentIndex(), 1);
        EXPECT_EQ(d->m_smoothing->currentIndex(), 0);
        // The colour file's folder goes to the legend's folder for lithology and to the template's
        // for the other kinds, while the name field is the same widget for both.
        if (c.kind == 1) {
            EXPECT_EQ(d->m_legendDir, QStringLiteral("/tables/"));
            EXPECT_EQ(d->m_colorName->text(), QStringLiteral("warm.tbl"));
        } else {
            EXPECT_EQ(d->m_templateDir, QStringLiteral("/tables/"));
            EXPECT_EQ(d->m_colorName->text(), QStringLiteral("warm.tbl"));
        }
    }
}

// One dialog goes through a missing voxel file, a missing colour file and then a good load, which
// shows that a refused OK leaves it usable. Each refusal must give exactly one message.
TEST_F(LoadVoxelTest, MissingFilesAndRefusedReplaceKeepTheDialogAndScene)
{
    auto d = Open();
    d->m_voxelName->setText(QStringLiteral("nothing"));
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("File %1 not found !").arg(dir.File(QStringLiteral("nothing.zrvox")))});

    Voxel(QStringLiteral("a.zrvox"), 2, 2, 2);
    zr::ZrUiScript::ClearRecords();
    d->m_voxelName->setText(QStringLiteral("a"));
    // The voxel file exists now, so the colour file is the one reported, with .tbl added to the
    // typed name.
    d->m_colorName->setText(QStringLiteral("gone"));
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("File %1 not found !").arg(dir.File(QStringLiteral("gone.tbl")))});

    // A layer of the name already there: No keeps it and the dialog.
    d->m_colorName->setText(QStringLiteral("rgb"));
    ASSERT_TRUE(d->OnOK());
    C3DVoxel* first = Layer(QStringLiteral("Voxel _a"));
    ASSERT_NE(first, nullptr);
    auto again = Open();
    again->m_voxelName->setText(QStringLiteral("a"));
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(again->OnOK());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Voxel _a The layer already exists. Do you want to replace it?")});
    // The same pointer as before means that the old layer was not rebuilt under its name.
    EXPECT_EQ(Layer(QStringLiteral("Voxel _a")), first);
    EXPECT_NE(again->result(), QDialog::Accepted);
}

TEST_F(LoadVoxelTest, AFailedLoadLeavesTheOldLayerAndShowsTheDialogAgain)
{
    Voxel(QStringLiteral("a.zrvox"), 2, 2, 2);
    auto d = Open();
    d->m_voxelName->setText(QStringLiteral("a"));
    ASSERT_TRUE(d->OnOK());
    C3DVoxel* first = Layer(QStringLiteral("Voxel _a"));
    ASSERT_NE(first, nullptr);

    // The same name, now a damaged file: Yes to replacing, then the load
    // fails. The old layer stays, the dialog shows again with the message.
    QFile damaged(dir.File(QStringLiteral("a.zrvox")));
    // The file stays in place with unusable content, so it passes the check for a missing file and
    // fails while being read, after the replace question.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("ZRVOXEL_1.0 but nothing else");
    damaged.close();
    auto again = Open();
    again->m_voxelName->setText(QStringLiteral("a"));
    // Shown for real, because the check after OK asks whether the dialog is visible again.
    again->show();
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(again->OnOK());
    EXPECT_TRUE(again->isVisible());
    // The replace question comes first and the load failure second, so the file name is looked for
    // in Messages()[1].
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_TRUE(Messages()[1].contains(QStringLiteral("a.zrvox"))) << Messages()[1].toStdString();
    EXPECT_EQ(Layer(QStringLiteral("Voxel _a")), first);
    EXPECT_EQ(first->nx, 2);
    again->hide();

    // Editing the layer onto the damaged file: it keeps its skin.
    auto edit = Open(first);
    ASSERT_EQ(edit->m_voxelName->text(), QStringLiteral("a.zrvox"));
    EXPECT_FALSE(edit->OnOK());
    EXPECT_EQ(first->nx, 2);
    EXPECT_FALSE(first->ZFaces.empty());
}

// The inputs go through a full round: typed, stored by OK, read from the ini file, then shown by a
// second dialog. Cancel on that second dialog must leave the stored values alone.
TEST_F(LoadVoxelTest, OkRemembersTheInputsAsTyped)
{
    Voxel(QStringLiteral("a.zrvox"), 2, 2, 2);
    auto d = Open();
    // The answer is queued before the browse call, which takes it in place of a file dialog and
    // puts the bare name into the field.
    zr::ZrUiScript::PushFileAnswer(dir.File(QStringLiteral("a.zrvox")));
    d->OnBrowseVoxelFile();
    EXPECT_EQ(d->m_voxelName->text(), QStringLiteral("a.zrvox"));
    d->m_transform->setCurrentIndex(1);
    d->m_smoothing->setCurrentIndex(0);
    ASSERT_TRUE(d->OnOK());
    // Built after OK, so it reads the stored state. The combo choices are kept as index numbers in
    // text form.
    const zr::ZrIniFile ini(Ini());
    EXPECT_EQ(ini.GetString(QStringLiteral("LoadVoxel-3D"), QStringLiteral("VoxelFileType")), QStringLiteral("0"));
    EXPECT_EQ(ini.GetString(QStringLiteral("LoadVoxel-3D"), QStringLiteral("VoxelName")), QStringLiteral("a.zrvox"));
    EXPECT_EQ(ini.GetString(QStringLiteral("LoadVoxel-3D"), QStringLiteral("RenderMethod")), QStringLiteral("1"));
    EXPECT_EQ(ini.GetString(QStringLiteral("LoadVoxel-3D"), QStringLiteral("RenderSmooth")), QStringLiteral("0"));
    EXPECT_EQ(ini.GetString(QStringLiteral("LoadVoxel-3D"), QStringLiteral("ColorTblName")), QStringLiteral("rgb.tbl"));
    C3DVoxel* layer = Layer(QStringLiteral("Voxel _a"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->RenderMethod, 1);
    EXPECT_EQ(layer->Smoothing, 0);

    auto again = Open();
    EXPECT_EQ(again->m_voxelName->text(), QStringLiteral("a.zrvox"));
    EXPECT_EQ(again->m_transform->currentIndex(), 1);
    EXPECT_EQ(again->m_smoothing->currentIndex(), 0);
    // Cancel writes nothing.
    again->m_transform->setCurrentIndex(0);
    again->reject();
    EXPECT_EQ(zr::ZrIniFile(Ini()).GetString(QStringLiteral("LoadVoxel-3D"), QStringLiteral("RenderMethod")),
              QStringLiteral("1"));
}

} // namespace

namespace {

// A legend that cannot be read must stop the load before a layer is added, and the same dialog
// then succeeds with a good one. Both legend files exist, so the first failure comes from the
// content, not from a missing file.
TEST_F(LoadVoxelTest, ALithologyVoxelLoadsWithItsLegend)
{
    zr::scene3d::voxel::VoxelModel m;
    m.GridType = zr::scene3d::voxel::kLithologyGrid;
    m.nx = 2;
    m.ny = 2;
    m.nz = 3;
    m.dx = m.dy = m.dz = 5;
    // One class number per cell, 2 × 2 × 3 = 12 in all, four each of classes 1, 2 and 3.
    m.Values = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    // The values were set by hand, so the range is worked out from them before the model is saved.
    m.ComputeRange();
    ASSERT_TRUE(m.SaveFile(dir.File(QStringLiteral("rocks.zrGmod"))));
    QFile legend(dir.File(QStringLiteral("rocks.lith")));
    ASSERT_TRUE(legend.open(QIODevice::WriteOnly));
    // One row per class: number, name, then red, green and blue. The numbers 1 to 3 match the
    // values in the model.
    legend.write("ZRLITH_1.0\r\n1,Sand,255,255,0\r\n2,Clay,0,128,0\r\n3,Granite,255,0,0\r\n");
    legend.close();
    QFile broken(dir.File(QStringLiteral("broken.lith")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a legend\n");
    broken.close();

    auto d = Open();
    d->m_fileKind->setCurrentIndex(1);
    d->OnSelchangeFileType();
    d->m_voxelName->setText(QStringLiteral("rocks"));
    d->m_colorName->setText(QStringLiteral("broken"));
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("The lithology legend %1 cannot be read.")
                                          .arg(dir.File(QStringLiteral("broken.lith")))});
    // The voxel itself could be read, yet nothing was added, so the legend is part of what has to
    // succeed first.
    EXPECT_EQ(scene.GetLayerCount(), 0);

    d->m_colorName->setText(QStringLiteral("rocks"));
    ASSERT_TRUE(d->OnOK()) << Messages().join(QLatin1Char('|')).toStdString();
    C3DVoxel* layer = Layer(QStringLiteral("Lithology Voxel _rocks"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->FileKind, 1);
    EXPECT_EQ(layer->ColorPath, dir.File(QStringLiteral("rocks.lith")));
    // One colour for each of the three legend rows.
    EXPECT_EQ(layer->ClassColors.size(), 3u);
}

} // namespace
