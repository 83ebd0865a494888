// "3D Thick Slice": defaults from the voxel layer, the enabled edits, the
// input checks, the preview, OK making, replacing and editing a layer (build
// first, swap on success), and the remembered inputs.
#include "tests/scene3d/voxel/VoxelTestSupport.h"
#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/view/CChart3DPreview.h"
#include "scene3d/voxel/dialogs/CDlg3DThickTangentPlane.h"
#include "scene3d/voxel/dialogs/ThickSliceCommands.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/voxel/layers/C3DThickTangentPlane.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>

namespace thickslice_dialog_test {
namespace {

using zr::scene3d::voxel::C3DThickTangentPlane;
using zr::scene3d::voxel::C3DVoxel;

// Fixture for the thick slice dialog. It registers the layer class first and then works on dialogs
// that live on the test's stack.
class ThickSliceDialogTest : public voxeldlg_test::VoxelDialogTest {
protected:
    void SetUp() override
    {
        VoxelDialogTest::SetUp();
        zr::scene3d::voxel::RegisterThickSlice3DLayer();
    }

    // A voxel layer of a file 0..800 in X (80 cells of 10), 0..40 in Y, -100..-70 in Z.
    C3DVoxel* AddVoxel(const QString& file = QStringLiteral("lens.top.zrvox"), const QString& name = QString())
    {
        auto layer = std::make_unique<C3DVoxel>();
        layer->SetName(name.isEmpty() ? QStringLiteral("Voxel_") + file : name);
        // Both paths are set before LoadVoxel, which takes no argument and works from the layer's
        // own fields.
        layer->VoxelPath = Voxel(file, 80, 4, 3);
        layer->ColorPath = dir.File(QStringLiteral("rgb.tbl"));
        EXPECT_EQ(layer->LoadVoxel(), 1);
        // Taken before the move, which leaves `layer` null. From then on the scene owns the layer
        // and the pointer is valid as long as the layer stays in it.
        C3DVoxel* raw = layer.get();
        scene.AddLayer(std::move(layer));
        return raw;
    }

    // The setters come before OnInitDialog, which fills the controls from the scene, the edited
    // layer and the settings file. With a null `edit`, OK makes or replaces a layer by name.
    void Open(CDlg3DThickTangentPlane& dialog, C3DThickTangentPlane* edit = nullptr)
    {
        dialog.SetScene(&scene);
        dialog.SetLayer(edit);
        dialog.SetSettingsFile(dir.File(QStringLiteral("Zoral3D.ini")), Folder());
        dialog.OnInitDialog();
    }

    // Joins start, end, step and thickness of one axis, so a single comparison covers the row and
    // a failure prints all four.
    static QString Texts(const CDlg3DThickTangentPlane& d, int a)
    {
        return d.m_start[a]->text() + QLatin1Char('|') + d.m_end[a]->text() + QLatin1Char('|') + d.m_step[a]->text() +
               QLatin1Char('|') + d.m_thickness[a]->text();
    }

    // The thick slice layers in scene order, found by their class and not by name, so a renamed
    // layer is still counted. The pointers belong to the scene.
    std::vector<C3DThickTangentPlane*> Slices() const
    {
        std::vector<C3DThickTangentPlane*> out;
        for (int i = 0; i < scene.GetLayerCount(); ++i)
            if (auto* s = dynamic_cast<C3DThickTangentPlane*>(scene.GetLayer(i)))
                out.push_back(s);
        return out;
    }
};

TEST_F(ThickSliceDialogTest, OpeningFillsDefaultsAndComputesAPreview)
{
    AddVoxel();
    CDlg3DThickTangentPlane d;
    Open(d);
    // The step is an eighth of the range: 800 / 8 = 100 in X, and 30 / 8 = 3.75 in Z from -100 to
    // -70.
    EXPECT_EQ(Texts(d, 0), QStringLiteral("0|800|100|10"));
    EXPECT_EQ(Texts(d, 2), QStringLiteral("-100|-70|3.75|0"));
    // A fresh dialog cuts along X and not along Y. Later tests rely on this when they look for a
    // remembered Y.
    EXPECT_TRUE(d.m_direction[0]->isChecked());
    EXPECT_FALSE(d.m_direction[1]->isChecked());
    ASSERT_NE(d.PreviewLayer(), nullptr);
    EXPECT_FALSE(d.PreviewLayer()->XFaces.empty());
    EXPECT_EQ(d.PreviewLoads(), 1);
    // The same voxel again: its file is read once.
    d.UpdatePreview();
    EXPECT_EQ(d.PreviewLoads(), 1);
    // The preview has a layer of its own that never enters the scene.
    EXPECT_EQ(scene.GetLayerCount(), 1);
}

// One dialog runs through the whole table, so a control left in the wrong state by one row would
// show in the next. Both boxes are set in each row for that reason.
TEST_F(ThickSliceDialogTest, SingleSliceDisablesTheOtherEndAndTheStep)
{
    AddVoxel();
    CDlg3DThickTangentPlane d;
    Open(d);
    struct Case {
        int axis;
        bool on, single;
        bool start, end, step, thickness;
    };
    // A single slice stands at the start in X and Y but at the end in Z, so there it is the start
    // that is switched off. With the direction off, its four edits are off too.
    const Case cases[] = {
        {0, true, false, true, true, true, true},  {0, true, true, true, false, false, true},
        {0, false, false, false, false, false, false}, {2, true, true, false, true, false, true},
        {2, true, false, true, true, true, true},  {1, true, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis << c.on << c.single);
        d.m_direction[c.axis]->setChecked(c.on);
        d.m_single[c.axis]->setChecked(c.single);
        // Called directly, so the result doesn't hang on which signal of the check boxes the
        // dialog listens to.
        d.UpdateControlStates();
        EXPECT_EQ(d.m_start[c.axis]->isEnabled(), c.start);
        EXPECT_EQ(d.m_end[c.axis]->isEnabled(), c.end);
        EXPECT_EQ(d.m_step[c.axis]->isEnabled(), c.step);
        EXPECT_EQ(d.m_thickness[c.axis]->isEnabled(), c.thickness);
        // The single box follows its direction alone. Its own tick must not lock it, or it could
        // not be taken back.
        EXPECT_EQ(d.m_single[c.axis]->isEnabled(), c.on);
    }
}

// The name is worked out from the path alone, so no file and no dialog are needed here.
TEST_F(ThickSliceDialogTest, LayerNamesFromTheVoxelFile)
{
    EXPECT_EQ(CDlg3DThickTangentPlane::LayerNameFor(QStringLiteral("D:\\data\\lens.top.zrvox")),
              QStringLiteral("Thick-Slice_lens.top"));
    EXPECT_EQ(CDlg3DThickTangentPlane::LayerNameFor(QStringLiteral("/data/lens.zrvox")), QStringLiteral("Thick-Slice_lens"));
    // A point in a folder name doesn't count as the start of an extension, and a file name without
    // a point leaves just the prefix.
    EXPECT_EQ(CDlg3DThickTangentPlane::LayerNameFor(QStringLiteral("/data.d/lens")), QStringLiteral("Thick-Slice_"));
}

TEST_F(ThickSliceDialogTest, OkAddsTheLayerHidesTheVoxelAndAsksBeforeReplacing)
{
    C3DVoxel* voxel = AddVoxel();
    {
        CDlg3DThickTangentPlane d;
        Open(d);
        // Y joins the X that is on by default, and this tick is also what the second dialog must
        // remember.
        d.m_direction[1]->setChecked(true);
        ASSERT_TRUE(d.OnOK());
    }
    ASSERT_EQ(Slices().size(), 1u);
    C3DThickTangentPlane* made = Slices().front();
    EXPECT_EQ(made->GetName(), QStringLiteral("Thick-Slice_lens.top"));
    EXPECT_EQ(made->LayerType, 12);
    EXPECT_EQ(made->YSeries.Enabled, 1);
    EXPECT_FALSE(made->XFaces.empty());
    // The slices are coloured like the voxel they were cut from.
    EXPECT_EQ(made->ClassColors, voxel->ClassColors);
    EXPECT_EQ(voxel->Visible, 0);

    CDlg3DThickTangentPlane again;
    Open(again);
    // The last OK's inputs are back, over the defaults.
    EXPECT_TRUE(again.m_direction[1]->isChecked());
    again.m_thickness[0]->setText(QStringLiteral("30"));
    // No must leave both sides alone: the layer keeps its thickness of 10 and the dialog keeps the
    // typed 30, ready for another try.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(again.OnOK());
    EXPECT_EQ(made->XSeries.Thickness, 10.0);
    EXPECT_EQ(again.m_thickness[0]->text(), QStringLiteral("30"));

    // Set between the two tries, to tell a reused layer from a new one with default looks.
    made->Opacity = 0.5f;
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(again.OnOK());
    ASSERT_EQ(Slices().size(), 1u);
    // The layer of the name is reused: same place and look, new slabs.
    EXPECT_EQ(Slices().front(), made);
    EXPECT_EQ(made->Opacity, 0.5f);
    EXPECT_EQ(made->XSeries.Thickness, 30.0);
}

TEST_F(ThickSliceDialogTest, CancelOrAMissingFileChangesNothing)
{
    C3DVoxel* voxel = AddVoxel();
    {
        CDlg3DThickTangentPlane d;
        Open(d);
        ASSERT_TRUE(d.OnOK());
    }
    C3DThickTangentPlane* made = Slices().front();
    const std::size_t faces = made->XFaces.size();
    // The successful OK has hidden the voxel. It is shown again here, so the check below can tell
    // that a failed OK leaves it visible.
    voxel->Visible = 1;

    CDlg3DThickTangentPlane d;
    Open(d);
    d.m_thickness[0]->setText(QStringLiteral("50"));
    {
        // The replace question is answered with Yes, so the refusal comes from the build and not
        // from the answer. The scripted progress lasts for this block and doesn't reach the next
        // attempt.
        voxeltest::ScriptedProgress progress(3);
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        EXPECT_FALSE(d.OnOK());
    }
    ASSERT_EQ(Slices().size(), 1u);
    EXPECT_EQ(Slices().front(), made);
    // The old faces are still in place although the build had started, so the new ones must not be
    // written into the layer before they are complete.
    EXPECT_EQ(made->XFaces.size(), faces);
    EXPECT_EQ(made->XSeries.Thickness, 10.0);
    EXPECT_EQ(voxel->Visible, 1);

    // The dialog opened while the file was there, but OK still needs it on disk. The removal is
    // asserted, since with the file present the next OK could succeed.
    ASSERT_TRUE(QFile::remove(voxel->VoxelPath));
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(d.OnOK());
    EXPECT_TRUE(Messages().join(QLatin1Char('\n')).contains(QStringLiteral("The voxel file not found")));
    EXPECT_EQ(Slices().front()->XFaces.size(), faces);
}

TEST_F(ThickSliceDialogTest, InputChecks)
{
    CDlg3DThickTangentPlane none;
    Open(none);
    // Opening without a voxel layer already gives the message, and OK then has nothing to work on.
    EXPECT_TRUE(Messages().contains(QStringLiteral("3D voxel map is not loaded, please add a 3D voxel map first!")));
    EXPECT_FALSE(none.OnOK());

    AddVoxel();
    CDlg3DThickTangentPlane d;
    Open(d);
    zr::ZrUiScript::ClearRecords();
    // Single slice: the disabled end still takes part in the check.
    d.m_single[0]->setChecked(true);
    d.UpdateControlStates();
    // -5 lies below the start of 0, so the order check must refuse it even though the edit is
    // greyed out.
    d.m_end[0]->setText(QStringLiteral("-5"));
    EXPECT_FALSE(d.OnOK());
    EXPECT_TRUE(Messages().contains(QStringLiteral("The start data and  data of X direction error!")));
    // The end is put right again, which leaves the step as the one wrong input. A step of 0 is
    // refused although the single slice has its step switched off.
    d.m_end[0]->setText(QStringLiteral("800"));
    d.m_step[0]->setText(QStringLiteral("0"));
    EXPECT_FALSE(d.OnOK());
    EXPECT_TRUE(Slices().empty());
}

TEST_F(ThickSliceDialogTest, EditingSelectsTheVoxelAndRecomputesTheLayer)
{
    AddVoxel(QStringLiteral("first.zrvox"));
    C3DVoxel* second = AddVoxel(QStringLiteral("second.zrvox"));
    {
        CDlg3DThickTangentPlane d;
        Open(d);
        d.m_voxelList->setCurrentIndex(1);
        // The entry was chosen by code, so the edits are refilled by hand for the second file
        // before the test changes them.
        d.FillDefaults();
        d.m_direction[0]->setChecked(false);
        d.m_direction[2]->setChecked(true);
        d.m_single[2]->setChecked(true);
        // Z has its single slice at the end position. -75.5 lies inside -100 to -70 and differs
        // from the default of -70, so it must come from the layer when it shows up again.
        d.m_end[2]->setText(QStringLiteral("-75.5"));
        ASSERT_TRUE(d.OnOK());
    }
    C3DThickTangentPlane* made = Slices().front();
    EXPECT_EQ(made->VoxelPath, second->VoxelPath);
    // With a name that no longer follows from the file, the edit has to find its layer by pointer
    // and must not write the derived name over it.
    made->SetName(QStringLiteral("renamed"));

    CDlg3DThickTangentPlane edit;
    Open(edit, made);
    // The layer holds the second file's path, so the list must open on entry 1.
    EXPECT_EQ(edit.m_voxelList->currentIndex(), 1);
    EXPECT_FALSE(edit.m_direction[0]->isChecked());
    EXPECT_TRUE(edit.m_single[2]->isChecked());
    EXPECT_EQ(edit.m_end[2]->text(), QStringLiteral("-75.5"));
    edit.m_thickness[2]->setText(QStringLiteral("4"));
    ASSERT_TRUE(edit.OnOK());
    // Still one layer: an edit recomputes in place and adds nothing under the derived name.
    ASSERT_EQ(Slices().size(), 1u);
    EXPECT_EQ(Slices().front(), made);
    EXPECT_EQ(made->GetName(), QStringLiteral("renamed"));
    EXPECT_EQ(made->ZSeries.Thickness, 4.0);
}

TEST_F(ThickSliceDialogTest, InstallingRegistersTheCommandAndTheProperties)
{
    // Called twice on purpose. Installing again must leave one working registration and do no
    // harm.
    zr::scene3d::voxel::InstallThickSlice3DTools();
    zr::scene3d::voxel::InstallThickSlice3DTools();
    EXPECT_TRUE(zr::scene3d::C3DDoc::HasLayerDialog(33441));
    EXPECT_TRUE(zr::scene3d::Has3DLayerProperties(12));
    // The factory must know the layer type by its number, the same 12 that a layer made by OK
    // carries.
    EXPECT_TRUE(zr::scene3d::Zr3DBase::CreateLayerForType(12) != nullptr);
}

} // namespace
} // namespace thickslice_dialog_test
