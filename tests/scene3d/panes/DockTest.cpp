// The layer properties dialog, the display panel and the display settings
// dialog of a 3-D window's dock.
#include "tests/scene3d/panes/PaneTestSupport.h"

#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/panes/CDlg3DDisplaySettings.h"
#include "scene3d/panes/CDlgDock3DDisplay.h"
#include "scene3d/panes/CDlgDockLayer.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DDisplayLocks.h"
#include "scene3d/view/C3DView.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QSlider>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>
#include <utility>

namespace {

using zr::scene3d::C3DLayer;
using zr::scene3d::CDlg3DDisplaySettings;
using zr::scene3d::CDlgDock3DDisplay;
using zr::scene3d::CDlgDockLayer;
using zr::scene3d::test::PaneOverView;
namespace layer3d = zr::scene3d::layer3d;

const QString kScaleMessage = QStringLiteral("The vertical scale must be a value greater than 0!");

class DockTest : public ::testing::Test {
protected:
    DockTest()
    {
        a = p.Add(layer3d::kSurface, QStringLiteral("A"));
        b = p.Add(layer3d::kSurface, QStringLiteral("B"));
        // Counts the dialog's change notifications, so tests can tell an edit that changed a layer
        // from one that was refused or made no difference.
        dialog()->SetChangedHook([this] { ++changes; });
    }
    CDlgDockLayer* dialog() { return p.dock.LayerDialog(); }

    PaneOverView p;
    C3DLayer* a = nullptr;
    C3DLayer* b = nullptr;
    int changes = 0;
};

TEST_F(DockTest, TransparencyBoxClampsAndAnEmptyBoxReverts)
{
    dialog()->ShowLayer(a);
    struct Case {
        const char* typed;
        const char* shows;
        float opacity;
    };
    // The cases build on each other: the empty and the unreadable text fall back to 40 because the
    // case before them left the layer at 0.4. Reordering them changes the expected values.
    const std::vector<Case> cases = {
        {"150", "100", 1.0f}, {"-5", "0", 0.0f}, {"40", "40", 0.4f}, {"", "40", 0.4f}, {"abc", "40", 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog()->m_transparency->setText(QString::fromLatin1(c.typed));
        // Setting the text applies nothing; this handler parses, clamps and writes back to both
        // box and layer.
        dialog()->OnTransparencyLeft();
        EXPECT_EQ(dialog()->m_transparency->text(), QString::fromLatin1(c.shows));
        EXPECT_FLOAT_EQ(a->Opacity, c.opacity);
    }
    // 150 leaves an opaque layer as it was: only -5 and 40 change it.
    EXPECT_EQ(changes, 2);
}

TEST_F(DockTest, ShowingALayerFillsTheBoxesAndTheSliderTruncates)
{
    a->Opacity = 0.555f;
    a->zShift = 1.5f;
    a->zBase = -2;
    a->zScale = 0.25f;
    dialog()->ShowLayer(a);
    EXPECT_EQ(dialog()->m_name->text(), QStringLiteral("A"));
    // 0.555 is 55.5 percent, and the half is cut off rather than rounded up to 56.
    EXPECT_EQ(dialog()->m_slider->value(), 55);
    EXPECT_EQ(dialog()->m_transparency->text(), QStringLiteral("55"));
    EXPECT_EQ(dialog()->m_offset->text(), QStringLiteral("1.5"));
    EXPECT_EQ(dialog()->m_base->text(), QStringLiteral("-2"));
    EXPECT_EQ(dialog()->m_scale->text(), QStringLiteral("0.25"));

    // Cleared: the boxes reset, the slider stays.
    dialog()->ShowLayer(nullptr);
    EXPECT_EQ(dialog()->ShownLayer(), nullptr);
    EXPECT_TRUE(dialog()->m_name->text().isEmpty());
    const QStringList boxes = {dialog()->m_transparency->text(), dialog()->m_offset->text(),
                               dialog()->m_base->text(), dialog()->m_scale->text()};
    EXPECT_EQ(boxes, (QStringList{"100", "0", "0", "1"}));
    EXPECT_EQ(dialog()->m_slider->value(), 55);

    // The slider let go sets the opacity.
    dialog()->ShowLayer(b);
    dialog()->m_slider->setValue(30);
    // Moving the slider from code is not enough; the opacity is taken when the slider is released.
    dialog()->OnSliderReleased();
    EXPECT_FLOAT_EQ(b->Opacity, 0.3f);
    // Only the release counts: filling the boxes for a layer and clearing them are not changes.
    EXPECT_EQ(changes, 1);
}

TEST_F(DockTest, FormatValueDropsTrailingZerosAndPoint)
{
    // Zeros go only after the decimal point, so 1000 keeps its own, and six decimals are enough to
    // hold 0.000001.
    const std::vector<std::pair<double, const char*>> cases = {
        {1.5, "1.5"}, {2.0, "2"}, {0.0, "0"}, {-0.25, "-0.25"}, {1000.0, "1000"}, {0.000001, "0.000001"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CDlgDockLayer::FormatValue(value), QString::fromLatin1(text)) << value;
}

TEST_F(DockTest, NonPositiveScaleIsRefusedWithTheMessageAndOtherTextSilently)
{
    dialog()->ShowLayer(a);
    struct Case {
        const char* typed;
        bool message;
    };
    // 0 and -2 are numbers out of range and bring the message; x is no number and is dropped
    // without one. In all three cases the box returns to the layer's scale of 1.
    for (const Case& c : {Case{"0", true}, Case{"-2", true}, Case{"x", false}}) {
        SCOPED_TRACE(c.typed);
        // A new script for each pass, so the message list compared below holds this pass's
        // messages alone.
        zr::ZrScriptedUi scripted;
        dialog()->m_scale->setText(QString::fromLatin1(c.typed));
        dialog()->OnScaleLeft();
        EXPECT_EQ(dialog()->m_scale->text(), QStringLiteral("1"));
        EXPECT_FLOAT_EQ(a->zScale, 1.0f);
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), c.message ? QStringList{kScaleMessage} : QStringList());
    }
    // OK refuses the same way and writes none of the three.
    zr::ZrScriptedUi scripted;
    // A valid offset beside a bad scale: OnOK has to check the scale before it writes anything, or
    // the layer would be left half updated.
    dialog()->m_offset->setText(QStringLiteral("7"));
    dialog()->m_scale->setText(QStringLiteral("-1"));
    EXPECT_FALSE(dialog()->OnOK());
    EXPECT_FLOAT_EQ(a->zShift, 0.0f);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{kScaleMessage});
    dialog()->m_scale->setText(QStringLiteral("2.5"));
    // The 7 typed before the refusal is still in its box, so this OK writes both offset and scale.
    EXPECT_TRUE(dialog()->OnOK());
    EXPECT_FLOAT_EQ(a->zShift, 7.0f);
    EXPECT_FLOAT_EQ(a->zScale, 2.5f);
    // One notification for the whole OK, although two fields changed; the refusals gave none.
    EXPECT_EQ(changes, 1);
}

TEST_F(DockTest, ShowingAnotherLayerAppliesThePendingOffsetToTheFirst)
{
    dialog()->ShowLayer(a);
    dialog()->m_offset->setText(QStringLiteral("12.5"));
    dialog()->m_base->setText(QStringLiteral("3"));
    // The dialog has to write the pending boxes to the layer it is leaving before it refills them,
    // otherwise the edits would be lost or land on b.
    dialog()->ShowLayer(b);
    EXPECT_FLOAT_EQ(a->zShift, 12.5f);
    EXPECT_FLOAT_EQ(a->zBase, 3.0f);
    EXPECT_FLOAT_EQ(b->zShift, 0.0f);
    EXPECT_FLOAT_EQ(b->zBase, 0.0f);
    EXPECT_EQ(dialog()->m_offset->text(), QStringLiteral("0"));
    // Offset and base are applied together and reported once.
    EXPECT_EQ(changes, 1);
}

// Gives the panel the locks and the view of one shown window, so that the tests can read its
// effects straight from that window's camera and lock record.
class DisplayPanelTest : public ::testing::Test {
protected:
    DisplayPanelTest()
    {
        panel()->SetLocks(&p.shown.locks);
        panel()->SetView(p.shown.view);
    }
    CDlgDock3DDisplay* panel() { return p.dock.DisplayPanel(); }
    zr::scene3d::C3DCamera& camera() { return p.shown.view->Camera(); }

    PaneOverView p;
};

TEST_F(DisplayPanelTest, AnglesAreNormalisedIntoTheView)
{
    // One turn is added or taken off: 270 - 360 = -90 and -190 + 360 = 170. Both 180 and -180 stay
    // as they are, and 500 gives 0, not 140.
    const std::vector<std::pair<float, float>> table = {{270, -90}, {360, 0},   {-190, 170}, {180, 180},
                                                        {-360, 0},  {-180, -180}, {45, 45},   {500, 0}};
    for (const auto& [in, out] : table)
        EXPECT_FLOAT_EQ(CDlgDock3DDisplay::NormalizeAngle(in), out) << in;

    for (const auto& [typed, view] : std::vector<std::pair<const char*, float>>{{"270", -90}, {"360", 0}, {"-190", 170}}) {
        SCOPED_TRACE(typed);
        // Cleared in each pass, so the check at its end can't be met by a change from an earlier
        // one.
        p.shown.doc.SetModifiedFlag(false);
        panel()->m_inclination->setText(QString::fromLatin1(typed));
        panel()->OnInclinationLeft();
        EXPECT_FLOAT_EQ(camera().Inclination, view);
        panel()->m_declination->setText(QString::fromLatin1(typed));
        panel()->OnDeclinationLeft();
        EXPECT_FLOAT_EQ(camera().Declination, view);
        EXPECT_TRUE(p.shown.doc.IsModified());
    }
    // Not a number: the box returns to the field.
    panel()->m_inclination->setText(QStringLiteral("steep"));
    panel()->OnInclinationLeft();
    // The 170 is what the last pass, -190, left in the camera.
    EXPECT_EQ(panel()->m_inclination->text(), QStringLiteral("170"));
}

TEST_F(DisplayPanelTest, LightPercentIsClampedIntoTheSliderAndTheView)
{
    struct Case {
        const char* typed;
        int slider;
        float light;
    };
    // The slider's 0 to 100 maps linearly to a light of 0.2 to 0.8: 50 gives 0.2 + 0.6 * 0.5 =
    // 0.5. Typed values are clamped to the slider's range first.
    for (const Case& c : {Case{"150", 100, 0.8f}, Case{"-5", 0, 0.2f}, Case{"50", 50, 0.5f}}) {
        SCOPED_TRACE(c.typed);
        panel()->m_lightPercent->setText(QString::fromLatin1(c.typed));
        panel()->OnLightPercentLeft();
        EXPECT_EQ(panel()->m_light->value(), c.slider);
        EXPECT_EQ(panel()->m_lightPercent->text(), QString::number(c.slider));
        EXPECT_NEAR(camera().Light, c.light, 1e-6);
    }
    // A loaded fraction moves the slider; one outside 0..1 is ignored.
    panel()->SetLight(0.25f);
    EXPECT_EQ(panel()->m_light->value(), 25);
    EXPECT_NEAR(camera().Light, 0.35f, 1e-6);
    panel()->SetLight(1.5f);
    EXPECT_EQ(panel()->m_light->value(), 25);
}

TEST_F(DisplayPanelTest, LocksAreTheWindowsAndTheViewSyncsThePanel)
{
    // The lock is written to the window's record, which the panel only points to, and the box is
    // disabled with it.
    panel()->OnLockInclination(true);
    EXPECT_TRUE(p.shown.locks.LockInclination);
    EXPECT_FALSE(panel()->m_inclination->isEnabled());
    EXPECT_TRUE(panel()->m_lockInclination->isChecked());
    panel()->OnLockDeclination(true);
    EXPECT_TRUE(p.shown.locks.BothLocked());
    panel()->OnLockInclination(false);
    EXPECT_TRUE(panel()->m_inclination->isEnabled());

    camera().Inclination = 12;
    camera().ZScale = 3;
    // The camera was changed behind the panel's back, so its boxes show the new values only after
    // this call.
    p.shown.view->SyncDisplayPanel();
    EXPECT_EQ(panel()->m_inclination->text(), QStringLiteral("12"));
    EXPECT_EQ(panel()->m_scale[2]->text(), QStringLiteral("3"));

    // A scale refits the camera to the scaled scene.
    camera().EyeDistance = -1;
    panel()->m_scale[0]->setText(QStringLiteral("2"));
    panel()->OnScaleLeft(0);
    EXPECT_FLOAT_EQ(camera().XScale, 2.0f);
    EXPECT_NE(camera().EyeDistance, -1.0f);
}

TEST(DisplaySettingsTest, IdentifiersMustDifferIgnoringCase)
{
    zr::ZrScriptedUi scripted;
    CDlg3DDisplaySettings dialog;
    // Fills the boxes from Settings, so it has to run before anything is typed into them.
    dialog.OnInitDialog();
    dialog.m_title[0]->setText(QStringLiteral("x"));
    dialog.m_title[1]->setText(QStringLiteral("Y"));
    dialog.m_title[2]->setText(QStringLiteral("X"));
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("X, Y, and Z identifier cannot be the same!")});
    // A refused OK leaves the record untouched: the box says X, but the title is still the Z it
    // began with.
    EXPECT_EQ(dialog.Settings.ZTitle, QStringLiteral("Z"));
    dialog.m_title[2]->setText(QStringLiteral("Depth"));
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.Settings.ZTitle, QStringLiteral("Depth"));
}

TEST(DisplaySettingsTest, CustomLabelsAreCheckedAndReadOnlyWhenOn)
{
    zr::ZrScriptedUi scripted;
    CDlg3DDisplaySettings dialog;
    // Set before OnInitDialog, as the value the dialog starts from.
    dialog.Settings.XLabelInterval = 5;
    dialog.OnInitDialog();
    EXPECT_FALSE(dialog.m_interval[0]->isEnabled());
    dialog.m_interval[0]->setText(QStringLiteral("-3"));
    dialog.m_decimals->setText(QStringLiteral("-2"));
    // With custom labels off the -3 is neither checked nor read, so OK succeeds and the interval
    // stays 5. The decimals are read all the same, with -2 raised to 0.
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_DOUBLE_EQ(dialog.Settings.XLabelInterval, 5.0);
    EXPECT_EQ(dialog.Settings.LabelDecimals, 0);

    CDlg3DDisplaySettings custom;
    custom.OnInitDialog();
    custom.m_customLabel->setChecked(true);
    // Called by hand after ticking the box; this handler is what enables the interval boxes.
    custom.OnCustomLabel();
    EXPECT_TRUE(custom.m_interval[0]->isEnabled());
    custom.m_interval[0]->setText(QStringLiteral("-3"));
    EXPECT_FALSE(custom.OnOK());
    custom.m_interval[0]->setText(QStringLiteral("250"));
    custom.m_interval[1]->setText(QStringLiteral("10"));
    custom.m_interval[2]->setText(QStringLiteral("0.5"));
    // A start may be negative, unlike an interval, which was refused at -3.
    custom.m_start[1]->setText(QStringLiteral("-100"));
    EXPECT_TRUE(custom.OnOK());
    EXPECT_TRUE(custom.Settings.CustomLabels);
    EXPECT_DOUBLE_EQ(custom.Settings.XLabelInterval, 250.0);
    EXPECT_DOUBLE_EQ(custom.Settings.YLabelStart, -100.0);
}

TEST(DisplaySettingsTest, CommandRunsOnACopyOfTheViewsSettings)
{
    PaneOverView p;
    // Stands in for the modal loop: it unticks the axis box and presses OK. The int casts matter,
    // because each return of a lambda with a deduced type must have the same type.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dialog = dynamic_cast<CDlg3DDisplaySettings*>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->m_axis->setChecked(false);
        return dialog->OnOK() ? dialog->result() : int(QDialog::Rejected);
    });
    zr::scene3d::C3DView::SetDisplaySettingsRunner(
        [](zr::scene3d::C3DView& view) { return zr::scene3d::Run3DDisplaySettings(view, nullptr); });
    zr::ZrCommandState state;
    ASSERT_TRUE(p.shown.view->OnUpdateCommand(zr::scene3d::C3DView::kCmdDisplaySetting, state));
    EXPECT_TRUE(state.enabled);
    // The command goes through the settings runner to Run3DDisplaySettings, which opens the dialog
    // through the modal runner above. The accepted settings are then written back to the view.
    EXPECT_TRUE(p.shown.view->OnCommand(zr::scene3d::C3DView::kCmdDisplaySetting));
    EXPECT_FALSE(p.shown.view->DisplaySettings.ShowAxis);
    EXPECT_TRUE(p.shown.doc.IsModified());

    // Cancel leaves the record alone.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    p.shown.doc.SetModifiedFlag(false);
    // Set back to true, so a cancelled dialog that still wrote its settings could be noticed.
    p.shown.view->DisplaySettings.ShowAxis = true;
    EXPECT_FALSE(zr::scene3d::Run3DDisplaySettings(*p.shown.view, nullptr));
    EXPECT_TRUE(p.shown.view->DisplaySettings.ShowAxis);
    EXPECT_FALSE(p.shown.doc.IsModified());
    // Both runners are static and outlive this test, so they are emptied to keep later tests from
    // running them.
    zr::ZrModalDialog::SetRunner({});
    zr::scene3d::C3DView::SetDisplaySettingsRunner({});
}

} // namespace
