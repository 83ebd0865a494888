// "Chair Clipping" driven without exec(): sliders, edits and presets over the
// voxel extent, the saved boxes, the preview, the remembered inputs, and OK
// that changes the scene only once the layer is built.
#include "scene3d/voxel/dialogs/CDlg3DChairClipping.h"

#include "platform/ini/ZrIni.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/view/CChart3DPreview.h"
#include "scene3d/voxel/dialogs/ChairCommands.h"
#include "scene3d/voxel/dialogs/Voxel3DCommands.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DChairClipping.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace chair_dialog_test {

using zr::scene3d::D3DBox;
using zr::scene3d::voxel::C3DChairClipping;
using zr::scene3d::voxel::C3DVoxel;

// Drives the chair clipping dialog through its handlers and checks what reaches the sliders,
// edits, saved boxes, preview layer and scene. A test puts voxel layers in the fixture's scene,
// opens a dialog on it, moves controls and reads the state back; the settings file carries inputs
// from one dialog to the next. Answers to message boxes are queued before OnOK, and the shown
// texts are read afterwards. Sliders and edits share one index order, X min, X max, Y min, Y max,
// Z min, Z max, with slider positions from 0 to 1000 over the voxel extent.
D3DBox Box(double minX, double maxX, double minY, double maxY, double minZ, double maxZ)
{
    // The D3DBox constructor takes the maximum before the minimum on each axis, so every pair is
    // swapped here: Box(0, 1000, 0, 100, -100, 0) becomes D3DBox(1000, 0, 100, 0, 0, -100).
    return D3DBox(maxX, minX, maxY, minY, maxZ, minZ);
}

// The base fixture supplies the scene, the working directory, the settings path and the message
// records. This class adds the chair layer type and short ways to open a dialog and to find the
// layer it made.
class ChairClippingDialogTest : public voxeldlg_test::VoxelDialogTest {
protected:
    void SetUp() override
    {
        VoxelDialogTest::SetUp();
        zr::scene3d::voxel::RegisterChairClipping3DLayer();
    }

    // A voxel layer of `path` named `name` in the scene.
    C3DVoxel* AddVoxelLayer(const QString& name, const QString& path)
    {
        zr::scene3d::voxel::VoxelLayerSetup setup;
        setup.name = name;
        setup.voxelPath = path;
        setup.smoothing = 0;
        return VoxelDialogTest::AddVoxelLayer(setup);
    }

    // The model voxel: 200 × 10 × 10 cells of 10 from (0, 0, -100): X spans 0 .. 2000.
    C3DVoxel* ModelVoxel()
    {
        // One slider step is a thousandth of an axis: 2 units along X, which is 2000 long, and 0.1
        // along Y and Z, which are 100 long. The expected positions and texts in the tests rest on
        // these steps.
        return AddVoxelLayer(QStringLiteral("Voxel_model"), Voxel(QStringLiteral("model.zrvox"), 200, 10, 10));
    }

    // With a layer the dialog edits it, without one it makes a new layer on OK. The dialog keeps
    // the address of the scene, so it must not outlive the fixture.
    std::unique_ptr<CDlg3DChairClipping> Open(C3DChairClipping* edit = nullptr)
    {
        auto d = std::make_unique<CDlg3DChairClipping>();
        d->SetScene(&scene);
        d->SetLayer(edit);
        d->SetSettingsFile(Settings(), dir.Path());
        // The scene, the edited layer and the settings file have to be set before this call,
        // because opening fills the voxel choice, the sliders and the saved boxes from them.
        d->OnInitDialog();
        return d;
    }

    // Gives null when no layer has the name and also when the layer found is of another type, so
    // tests assert the result before using it. The scene keeps ownership.
    C3DChairClipping* Chair(const QString& name) { return dynamic_cast<C3DChairClipping*>(scene.FindLayer(name)); }
};

TEST_F(ChairClippingDialogTest, SlidersAndEditsFollowTheVoxelExtent)
{
    ModelVoxel();
    auto d = Open();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(d->VoxelExtent(), D3DBox(2000, 0, 100, 0, 0, -100));
    // Start positions X, Y, Z 0 and 500.
    EXPECT_EQ(d->SliderPositions(), (std::array<int, 6>{0, 500, 0, 500, 0, 500}));
    // Position 500 of 1000 is half of the extent: 0 + 0.5 * 2000 = 1000 for X max, and -100 + 0.5
    // * 100 = -50 for Z max. Texts that come from a slider have two decimals.
    EXPECT_EQ(d->m_edits[1]->text(), QStringLiteral("1000.00"));
    EXPECT_EQ(d->m_edits[5]->text(), QStringLiteral("-50.00"));
    EXPECT_TRUE(d->m_retain->isChecked());

    // Moving a slider rewrites its edit: 250 steps of 2 units give 500.00.
    d->m_sliders[0]->setValue(250);
    EXPECT_EQ(d->m_edits[0]->text(), QStringLiteral("500.00"));

    struct Case {
        const char* typed;
        int position;
        bool previews;
    };
    // A typed value becomes (value - min) / length * 1000, cut to a whole step and held within 0
    // and 1000. So 1999.9 gives 999.95 and lands on 999, not 1000, while 2500 and -10 stop at the
    // ends. Text that is not a number sends the slider to 0 but builds no preview.
    const Case cases[] = {
        {"2500", 1000, true}, {"-10", 0, true}, {"500", 250, true}, {"1999.9", 999, true},
        {"2000", 1000, true}, {"abc", 0, false}, {" 1000 ", 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starting from 700, a position none of the cases expects, shows that the typed text
        // really moved the slider. The build count is taken after this move because the move may
        // itself refresh the preview.
        d->m_sliders[1]->setValue(700);
        const int builds = d->PreviewBuilds();
        d->m_edits[1]->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(d->m_sliders[1]->value(), c.position);
        EXPECT_EQ(d->PreviewBuilds(), builds + (c.previews ? 1 : 0));
        // The edit keeps what was typed.
        EXPECT_EQ(d->m_edits[1]->text(), QString::fromLatin1(c.typed));
    }

    // An axis of no length maps every value to 0.
    EXPECT_EQ(d->SliderPosition(0, 100), 100 * 1000 / 2000);
    // This dialog was never opened on a scene, so its extent has no length and the division by the
    // length must be avoided.
    CDlg3DChairClipping none;
    EXPECT_EQ(none.SliderPosition(0, 5), 0);
    EXPECT_EQ(none.SliderPosition(3, -5), 0);
}

TEST_F(ChairClippingDialogTest, DraggingAMinimumPastItsMaximumPullsItAlongButTypingDoesNot)
{
    ModelVoxel();
    auto d = Open();
    // With X max at 500, moving X min to 700 takes X max to 700 as well, and the edit of the
    // pulled slider follows: 700 * 2 = 1400.00.
    d->m_sliders[0]->setValue(700); // X min past X max (500)
    EXPECT_EQ(d->m_sliders[1]->value(), 700);
    EXPECT_EQ(d->m_edits[1]->text(), QStringLiteral("1400.00"));
    // The mirror case does not trigger here, since 100 is still above Y min at 0. It only lowers Y
    // max so that the next move of Y min has something to pass.
    d->m_sliders[3]->setValue(100); // Y max below Y min (0): stays
    EXPECT_EQ(d->m_sliders[2]->value(), 0);
    d->m_sliders[2]->setValue(300); // Y min past Y max (100)
    EXPECT_EQ(d->m_sliders[3]->value(), 300);
    // Z max goes down to 0 first, so that moving Z min to 200 pulls it up to 200. Only then does
    // lowering Z max to 100 cross Z min and pull that one down.
    d->m_sliders[5]->setValue(0);
    d->m_sliders[4]->setValue(200);
    d->m_sliders[5]->setValue(100); // Z max below Z min (200) pulls Z min down
    EXPECT_EQ(d->m_sliders[4]->value(), 100);
    EXPECT_EQ(d->m_edits[4]->text(), d->m_edits[5]->text());

    // Typed, a minimum above the maximum leaves the maximum alone.
    d->m_edits[0]->setText(QStringLiteral("1900"));
    EXPECT_EQ(d->m_sliders[0]->value(), 950);
    EXPECT_EQ(d->m_sliders[1]->value(), 700);
}

TEST_F(ChairClippingDialogTest, PresetsSetTheirBoxes)
{
    ModelVoxel();
    auto d = Open();
    // The tests address presets by index, so the identifier and the tooltip pin which preset
    // stands first in the table.
    ASSERT_EQ(CDlg3DChairClipping::Presets()[0].id, 2526);
    EXPECT_EQ(d->m_presets[0]->toolTip(), QStringLiteral("Clip Top-Left-Front Area"));
    const int builds = d->PreviewBuilds();
    d->m_presets[0]->click();
    // X and Y take their lower halves and Z its upper half, from 500 to 1000, which is -50 to 0 in
    // the voxel's coordinates.
    EXPECT_EQ(d->SliderPositions(), (std::array<int, 6>{0, 500, 0, 500, 500, 1000}));
    EXPECT_EQ(d->m_edits[4]->text(), QStringLiteral("-50.00"));
    EXPECT_EQ(d->m_edits[5]->text(), QStringLiteral("0.00"));
    // A preset can move six sliders, yet the preview is built once for the whole click and not
    // once for each slider.
    EXPECT_EQ(d->PreviewBuilds(), builds + 1);
    for (int p = 0; p < CDlg3DChairClipping::kPresetCount; ++p) {
        d->OnPreset(p);
        EXPECT_EQ(d->SliderPositions(), CDlg3DChairClipping::Presets()[size_t(p)].positions) << p;
        EXPECT_FALSE(d->m_presets[size_t(p)]->icon().isNull());
    }
    // The loop leaves the last preset in force, and its box is the whole extent of the voxel.
    EXPECT_EQ(d->SliderBox(), Box(0, 2000, 0, 100, -100, 0));
}

TEST_F(ChairClippingDialogTest, SavedBoxesAreAddedModifiedAndDeleted)
{
    ModelVoxel();
    auto d = Open();
    for (int p : {8, 9, 10}) { // left, right, front halves
        d->OnPreset(p);
        d->OnAdd();
    }
    ASSERT_EQ(d->SavedBoxes().size(), 3u);
    // Each added box goes to the end and becomes the current one. The current index counts from 0,
    // while the number shown beside the list counts from 1.
    EXPECT_EQ(d->CurrentSavedBox(), 2);
    EXPECT_EQ(d->m_fiducial->text(), QStringLiteral("3"));
    ASSERT_EQ(d->m_list->rowCount(), 3);
    EXPECT_EQ(d->m_list->item(0, 0)->text(), QStringLiteral("1"));
    // The list writes a box as min:max for X, Y and Z, with trailing zeros removed.
    EXPECT_EQ(d->m_list->item(0, 1)->text(), QStringLiteral("(0:1000,0:100,-100:0)"));

    // A click shows the box in the edits and moves the sliders.
    d->OnListClicked(1);
    EXPECT_EQ(d->m_fiducial->text(), QStringLiteral("2"));
    // A list click writes the stored number without trailing zeros, 1000, where a slider would
    // write 1000.00. The sliders are then set from these edits.
    EXPECT_EQ(d->m_edits[0]->text(), QStringLiteral("1000"));
    EXPECT_EQ(d->SliderPositions(), CDlg3DChairClipping::Presets()[9].positions);

    d->OnPreset(12);
    // Modify overwrites the current box, which is still index 1 from the click; choosing a preset
    // changes the controls but not the selection. Preset 12 is the upper half of Z, from -50 to 0.
    d->OnModify();
    EXPECT_EQ(d->SavedBoxes()[1], Box(0, 2000, 0, 100, -50, 0));
    // An edit that is not a number stops Add and Modify.
    d->m_edits[2]->setText(QStringLiteral("x"));
    d->OnAdd();
    EXPECT_EQ(d->SavedBoxes().size(), 3u);
    EXPECT_FALSE(Messages().isEmpty());

    // Deleting the first of three makes the last current.
    d->OnListClicked(0);
    d->OnDelete();
    ASSERT_EQ(d->SavedBoxes().size(), 2u);
    EXPECT_EQ(d->CurrentSavedBox(), 1);
    EXPECT_EQ(d->m_fiducial->text(), QStringLiteral("2"));
    // Deleting the last entry steps the current index back, 1 to 0 and then to -1, which stands
    // for an empty list and is shown as 0.
    d->OnDelete();
    EXPECT_EQ(d->CurrentSavedBox(), 0);
    d->OnDelete();
    EXPECT_EQ(d->CurrentSavedBox(), -1);
    EXPECT_EQ(d->m_fiducial->text(), QStringLiteral("0"));
    EXPECT_EQ(d->m_list->rowCount(), 0);
    d->OnDelete(); // nothing left: nothing happens
    EXPECT_TRUE(d->SavedBoxes().empty());
}

TEST_F(ChairClippingDialogTest, ThePreviewShowsTheSavedBoxesAndTheSliderBoxAndReadsTheFileOnce)
{
    ModelVoxel();
    AddVoxelLayer(QStringLiteral("Voxel_small"), Voxel(QStringLiteral("small.zrvox"), 4, 4, 4));
    auto d = Open();
    ASSERT_EQ(d->PreviewLoads(), 1);
    // The pointer is kept to show later that changes to boxes and to the retain option reuse this
    // layer instead of making another one.
    C3DChairClipping* shown = d->PreviewChair();
    ASSERT_NE(shown, nullptr);
    // With no saved boxes the preview clips with the slider box alone.
    EXPECT_EQ(shown->ClipBoxes, (std::vector<D3DBox>{d->SliderBox()}));
    EXPECT_EQ(shown->Retain, 1);
    EXPECT_FALSE(shown->ZFaces.empty());

    d->OnPreset(8);
    d->OnAdd();
    d->OnPreset(13);
    // click() turns the checked box off, so Retain goes from 1 to 0.
    d->m_retain->click();
    EXPECT_EQ(d->PreviewChair(), shown);
    // Saved boxes come first and the slider box last. Preset 8 was saved and preset 13 is only on
    // the sliders, yet both are in the preview.
    EXPECT_EQ(shown->ClipBoxes, (std::vector<D3DBox>{Box(0, 1000, 0, 100, -100, 0), Box(0, 2000, 0, 100, -100, -50)}));
    EXPECT_EQ(shown->Retain, 0);
    // Boxes and the retain option are applied to voxels already in memory; only a change of voxel
    // needs the file again.
    EXPECT_EQ(d->PreviewLoads(), 1);

    // Another voxel: a new preview layer and one more read.
    d->m_voxel->setCurrentIndex(1);
    d->OnVoxelChanged();
    EXPECT_EQ(d->PreviewLoads(), 2);
    ASSERT_NE(d->PreviewChair(), nullptr);
    EXPECT_EQ(d->PreviewChair()->nx, 4);

    // A voxel file gone: its message, and no preview layer until it is back.
    const QString small = dir.File(QStringLiteral("small.zrvox"));
    const QByteArray bytes = voxeldlg_test::ReadAll(small);
    // The choice moves back to the first voxel before the file is removed, so that choosing the
    // small one again needs a fresh read and meets the missing file.
    d->m_voxel->setCurrentIndex(0);
    d->OnVoxelChanged();
    ASSERT_TRUE(QFile::remove(small));
    // Clearing the records lets the next check compare the whole message list with the one
    // expected text.
    zr::ZrUiScript::ClearRecords();
    d->m_voxel->setCurrentIndex(1);
    d->OnVoxelChanged();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("The voxel file not found\n") + small});
    EXPECT_EQ(d->PreviewChair(), nullptr);
    QFile back(small);
    ASSERT_TRUE(back.open(QIODevice::WriteOnly));
    back.write(bytes);
    back.close();
    // With no preview layer present, the next refresh tries the file again, so a restored file is
    // picked up without choosing the voxel anew.
    d->OnRetainClicked();
    ASSERT_NE(d->PreviewChair(), nullptr);
    EXPECT_EQ(d->PreviewChair()->VoxelPath, small);
}

TEST_F(ChairClippingDialogTest, OkAsksAboutTheSliderBoxOnlyWhenTheListLacksIt)
{
    struct Case {
        const char* what;
        std::vector<int> saved; // presets added first
        QMessageBox::StandardButton answer;
        bool asked;
        std::size_t boxes;
    };
    // The question comes only when the list has entries and the slider box, always preset 13 here,
    // is not among them. An empty list takes the slider box without asking. With preset 8 saved,
    // Yes gives 2 boxes and No leaves 1.
    const Case cases[] = {
        {"empty list", {}, QMessageBox::NoButton, false, 1},
        {"slider box saved", {8, 13}, QMessageBox::NoButton, false, 2},
        {"not saved, Yes", {8}, QMessageBox::Yes, true, 2},
        {"not saved, No", {8}, QMessageBox::No, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The layer made by the case before has the same name and would bring up the replace
        // question, using an answer meant for the other one.
        while (scene.GetLayerCount() > 0)
            scene.RemoveLayer(scene.GetLayer(0));
        // Each case starts without the boxes the one before remembered.
        QFile::remove(Settings());
        ModelVoxel();
        auto d = Open();
        for (int p : c.saved) {
            d->OnPreset(p);
            d->OnAdd();
        }
        // This puts the sliders back on preset 13 whatever was added before, so the saved list
        // alone decides whether the question appears.
        d->OnPreset(13);
        zr::ZrUiScript::ClearRecords();
        if (c.answer != QMessageBox::NoButton)
            zr::ZrUiScript::PushMessageAnswer(c.answer);
        ASSERT_TRUE(d->OnOK()) << Messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Messages().contains(QStringLiteral(
                      "The current cropping range is not in the list. Do you want to add it to the list? ")),
                  c.asked);
        // The new layer is named after the voxel file, model.zrvox, and not after the voxel layer
        // Voxel_model.
        C3DChairClipping* layer = Chair(QStringLiteral("Chair Clippingmodel"));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer, d->ResultLayer());
        EXPECT_EQ(layer->ClipBoxes.size(), c.boxes);
        EXPECT_EQ(layer->Retain, 1);
        EXPECT_FALSE(layer->XFaces.empty());
    }
}

TEST_F(ChairClippingDialogTest, OkHidesTheSourceVoxelLayerAndRemembersTheInputs)
{
    QStandardItemModel tree;
    scene.SetLayerTree(&tree);
    C3DVoxel* voxel = ModelVoxel();
    // Building the tree gives the voxel layer its item; without it there would be no check mark
    // for OK to clear.
    scene.BuildLayerTree();
    ASSERT_NE(voxel->TreeItem, nullptr);
    ASSERT_EQ(voxel->TreeItem->checkState(), Qt::Checked);
    auto d = Open();
    d->OnPreset(0);
    d->OnAdd();
    d->OnPreset(2);
    d->OnAdd();
    // Position 600 differs from X max in both saved boxes' presets, so OK asks about the slider
    // box. The queued No keeps the list at two boxes.
    d->m_sliders[1]->setValue(600);
    d->m_retain->setChecked(false);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(voxel->Visible, 0);
    EXPECT_EQ(voxel->TreeItem->checkState(), Qt::Unchecked);
    C3DChairClipping* layer = Chair(QStringLiteral("Chair Clippingmodel"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Retain, 0);
    EXPECT_EQ(layer->VoxelPath, voxel->VoxelPath);
    // The chair layer takes the path and the class colours of the chosen voxel layer, so it is
    // drawn with the same colours.
    EXPECT_EQ(layer->ClassColors, voxel->ClassColors);

    zr::ZrIniFile ini(Settings());
    EXPECT_EQ(ini.GetString(QStringLiteral("ChairClip"), QStringLiteral("ArClipCount")), QStringLiteral("2"));
    // The sliders are remembered as positions, 600 and not the coordinate 1200, while saved boxes
    // are stored as coordinates with six decimals. The number at the end of a box key counts from
    // 0.
    EXPECT_EQ(ini.GetString(QStringLiteral("ChairClip"), QStringLiteral("XClipMax")), QStringLiteral("600"));
    EXPECT_EQ(ini.GetString(QStringLiteral("ChairClip"), QStringLiteral("ArClipXMax1")), QStringLiteral("2000.000000"));

    // A new dialog starts from them.
    auto again = Open();
    EXPECT_EQ(again->SliderPositions()[1], 600);
    ASSERT_EQ(again->SavedBoxes().size(), 2u);
    EXPECT_EQ(again->SavedBoxes(), d->SavedBoxes());
    EXPECT_EQ(again->m_list->rowCount(), 2);
}

TEST_F(ChairClippingDialogTest, DamagedSettingsAreIgnoredValueByValue)
{
    ModelVoxel();
    {
        zr::ZrIniFile ini(Settings());
        // Text that is not a number falls back to position 0, a position beyond the range is held
        // at 1000, and a huge count with no box keys behind it yields no boxes.
        ini.SetString(QStringLiteral("ChairClip"), QStringLiteral("XClipMin"), QStringLiteral("abc"));
        ini.SetString(QStringLiteral("ChairClip"), QStringLiteral("XClipMax"), QStringLiteral("99999"));
        ini.SetString(QStringLiteral("ChairClip"), QStringLiteral("ArClipCount"), QStringLiteral("2000000000"));
        ASSERT_TRUE(ini.Save());
    }
    auto d = Open();
    EXPECT_EQ(d->SliderPositions()[0], 0);
    EXPECT_EQ(d->SliderPositions()[1], 1000);
    EXPECT_TRUE(d->SavedBoxes().empty());

    {
        // The block only serves to write the file; Save has to run before the next Open reads it.
        zr::ZrIniFile ini(Settings());
        ini.SetString(QStringLiteral("ChairClip"), QStringLiteral("ArClipCount"), QStringLiteral("1"));
        ini.SetString(QStringLiteral("ChairClip"), QStringLiteral("ArClipXMin0"), QStringLiteral("10"));
        // The text nan is refused as a coordinate although number parsers can accept it. The good
        // keys of the same box, X min and Y max, are still taken.
        ini.SetString(QStringLiteral("ChairClip"), QStringLiteral("ArClipXMax0"), QStringLiteral("nan"));
        ini.SetString(QStringLiteral("ChairClip"), QStringLiteral("ArClipYMax0"), QStringLiteral("20"));
        ASSERT_TRUE(ini.Save());
    }
    auto e = Open();
    ASSERT_EQ(e->SavedBoxes().size(), 1u);
    EXPECT_EQ(e->SavedBoxes()[0].minX, 10);
    EXPECT_EQ(e->SavedBoxes()[0].maxY, 20);
    // Values not stored stay those of an empty box: it holds nothing.
    EXPECT_EQ(e->SavedBoxes()[0].maxX, D3DBox().maxX);
}

TEST_F(ChairClippingDialogTest, ReplacingALayerBuildsTheNewOneFirst)
{
    const QString voxelPath = Voxel(QStringLiteral("model.zrvox"), 6, 6, 6);
    AddVoxelLayer(QStringLiteral("Voxel_model"), voxelPath);
    auto old = std::make_unique<C3DChairClipping>();
    // The name differs from the one the dialog would give only in case, and FindLayer still finds
    // it. The layer therefore counts as existing and OK must ask before replacing it.
    old->SetName(QStringLiteral("chair clippingMODEL"));
    // The raw pointer is taken before AddLayer receives ownership. It serves for comparison as
    // long as the old layer stays in the scene.
    C3DChairClipping* oldRaw = old.get();
    scene.AddLayer(std::move(old));

    // No: the dialog stays open and the old layer stays.
    auto d = Open();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Chair Clippingmodel")), oldRaw);

    // Yes, but the voxel file is gone: the build fails, the old layer stays.
    const QByteArray bytes = voxeldlg_test::ReadAll(voxelPath);
    // The dialog already loaded a preview, but OK reads the file itself, so removing the file now
    // makes the build fail.
    ASSERT_TRUE(QFile::remove(voxelPath));
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Chair Clippingmodel")), oldRaw);
    EXPECT_TRUE(Messages().contains(QStringLiteral("The voxel file not found\n") + voxelPath));
    // One voxel layer and the old chair layer: a failed build adds nothing and removes nothing.
    EXPECT_EQ(scene.GetLayerCount(), 2);

    // Back: Yes replaces it with the built one.
    QFile back(voxelPath);
    ASSERT_TRUE(back.open(QIODevice::WriteOnly));
    back.write(bytes);
    back.close();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 2);
    C3DChairClipping* now = Chair(QStringLiteral("Chair Clippingmodel"));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now, d->ResultLayer());
    // The old layer was never built and had no faces, so faces here come from the new build.
    EXPECT_FALSE(now->ZFaces.empty());
}

TEST_F(ChairClippingDialogTest, AnEditedLayerKeepsItsNameAndTakesTheSavedBoxes)
{
    C3DVoxel* voxel = ModelVoxel();
    AddVoxelLayer(QStringLiteral("Voxel_other"), Voxel(QStringLiteral("other.zrvox"), 3, 3, 3));
    auto made = std::make_unique<C3DChairClipping>();
    made->SetName(QStringLiteral("my cut"));
    made->VoxelPath = voxel->VoxelPath;
    // 250.5 lies between two slider steps, 250 and 252, which makes it possible to see whether a
    // box went through the sliders or was kept as stored.
    made->ClipBoxes = {Box(100, 250.5, 0, 50, -100, -20), Box(0, 10, 0, 10, -100, -90)};
    made->Retain = 0;
    made->ClassColors = voxel->ClassColors;
    made->ClassBreaks = voxel->ClassBreaks;
    ASSERT_TRUE(made->CreateFromFile());
    C3DChairClipping* layer = made.get();
    scene.AddLayer(std::move(made));

    auto d = Open(layer);
    // The voxel is chosen by the path stored in the layer, even though a second voxel layer is in
    // the scene.
    EXPECT_EQ(d->m_voxel->currentText(), QStringLiteral("Voxel_model"));
    EXPECT_FALSE(d->m_retain->isChecked());
    EXPECT_EQ(d->SavedBoxes(), layer->ClipBoxes);
    EXPECT_EQ(d->CurrentSavedBox(), 0);
    // The first box reached the sliders through its edits.
    EXPECT_EQ(d->SliderPositions(), (std::array<int, 6>{50, 125, 0, 500, 0, 800}));
    EXPECT_EQ(d->m_edits[1]->text(), QStringLiteral("250.00"));

    d->OnListClicked(1);
    EXPECT_EQ(d->m_edits[1]->text(), QStringLiteral("10"));
    d->OnDelete();
    d->m_retain->setChecked(true);
    // The slider box does not match the one remaining saved box, so OK asks; No keeps the list as
    // it is.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(d->ResultLayer(), layer);
    EXPECT_EQ(layer->GetName(), QStringLiteral("my cut"));
    // The saved box still has 250.5, so the rounding on the sliders did not reach the stored
    // boxes.
    EXPECT_EQ(layer->ClipBoxes, (std::vector<D3DBox>{Box(100, 250.5, 0, 50, -100, -20)}));
    EXPECT_EQ(layer->Retain, 1);
    // Two voxel layers and the edited one: editing changes the layer in place and adds none.
    EXPECT_EQ(scene.GetLayerCount(), 3);
}

TEST_F(ChairClippingDialogTest, WithoutAVoxelLayerTheDialogSaysSoAndOkFails)
{
    auto d = Open();
    ASSERT_FALSE(Messages().isEmpty());
    // The message appears on opening, before OK is pressed, and the dialog still opens without a
    // preview.
    EXPECT_EQ(Messages().front(), QStringLiteral("3D voxel map is not loaded, please add a 3D voxel map first!"));
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 0);
    EXPECT_EQ(d->PreviewChair(), nullptr);
}

TEST_F(ChairClippingDialogTest, NamesAndNumbersAreWrittenAsTheListShowsThem)
{
    struct NameCase {
        const char* path;
        const char* name;
    };
    // The folder is dropped for both kinds of slash, and only the last extension is removed, so
    // deep.model keeps its inner dot.
    for (const NameCase& c : {NameCase{"/data/model.zrvox", "Chair Clippingmodel"},
                              NameCase{"C:\\survey\\deep.model.zrvox", "Chair Clippingdeep.model"},
                              NameCase{"plain", "Chair Clippingplain"}})
        EXPECT_EQ(CDlg3DChairClipping::LayerNameFor(QString::fromLatin1(c.path)), QString::fromLatin1(c.name));
    EXPECT_EQ(CDlg3DChairClipping::StrippedNumber(2000), QStringLiteral("2000"));
    EXPECT_EQ(CDlg3DChairClipping::StrippedNumber(250.5), QStringLiteral("250.5"));
    EXPECT_EQ(CDlg3DChairClipping::StrippedNumber(-0.125), QStringLiteral("-0.125"));
    EXPECT_EQ(CDlg3DChairClipping::StrippedNumber(0), QStringLiteral("0"));
}

TEST_F(ChairClippingDialogTest, TheCommandsAreInstalled)
{
    zr::scene3d::voxel::InstallChairClipping3DTools();
    EXPECT_TRUE(zr::scene3d::C3DDoc::HasLayerDialog(zr::scene3d::voxel::kCmd3DChairClipping));
    // The scene is still empty here: the command can run without a voxel layer, and the dialog
    // itself reports that one is needed.
    EXPECT_TRUE(zr::scene3d::C3DDoc::CanRunLayerDialog(zr::scene3d::voxel::kCmd3DChairClipping, scene));
    EXPECT_TRUE(zr::scene3d::Has3DLayerProperties(zr::scene3d::layer3d::kChairClipping));
    EXPECT_TRUE(zr::scene3d::Has3DLayerCommand(zr::scene3d::voxel::kCmdVolumeEstimation,
                                               zr::scene3d::layer3d::kChairClipping));

    // The volume of a layer with no boxes is the voxel's.
    C3DVoxel* voxel = AddVoxelLayer(QStringLiteral("Voxel_cube"), Voxel(QStringLiteral("cube.zrvox"), 4, 4, 4, 2));
    C3DChairClipping chair;
    chair.VoxelPath = voxel->VoxelPath;
    ASSERT_TRUE(chair.CreateFromFile());
    zr::ZrUiScript::ClearRecords();
    EXPECT_DOUBLE_EQ(zr::scene3d::voxel::ShowChairClippingVolume(chair, nullptr), 64 * 8);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Volume Estimation:512.000000")});
}

} // namespace chair_dialog_test
