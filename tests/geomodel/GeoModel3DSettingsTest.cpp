// The modeless 3-D display settings and the library's refresh callbacks.
#include "geomodel/view3d/CGeoModel3DView.h"
#include "geomodel/view3d/GeoModel3DSettings.h"
#include "libs/strata/CCallBackFunc.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/text/ZrLanguage.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>

#include <gtest/gtest.h>

namespace {

using namespace zr::geomodel;
using zr::strata::GM3DDisplayParam;
using zr::strata::ZrGeoModelBase;

// Each test gets its own model and counts the calls of the library's 3-D refresh. That count tells
// whether an edit asked for a redraw and whether a refresh from the parameters was echoed back as
// an edit.
class GeoModel3DSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::strata::Enable3DViewRefresh([this] { ++refreshes; });
    }
    void TearDown() override
    {
        // The dialog works on the fixture's model, so it has to go before the model does. The
        // callback captures this and must not stay registered after the fixture is gone.
        GeoModelClose3DDisplayParamDlg(model);
        zr::strata::Disable3DViewRefresh();
    }
    template <class T>
    T* Child(GeoModel3DSettingsDialog* dialog, const char* name)
    {
        // Widgets are looked up by object name, so renaming one in the dialog breaks these tests
        // though the code still compiles.
        T* child = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    ZrGeoModelBase model;
    int refreshes = 0;
};

TEST_F(GeoModel3DSettingsTest, OpeningPointsTheParametersAtTheDialogAndClosingClearsIt)
{
    GeoModel3DSettingsDialog* dialog = GeoModelShow3DDisplayParamDlg(model, {100, 100});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(model.GetDisplayParam()->settingsDialog, dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    // A second call raises the same dialog.
    EXPECT_EQ(GeoModelShow3DDisplayParamDlg(model, {0, 0}), dialog);
    // The pointer must not be used after this line. The parameters have to drop theirs too, or the
    // refresh below would reach a deleted dialog.
    dialog->close(); // deletes itself
    EXPECT_EQ(model.GetDisplayParam()->settingsDialog, nullptr);
    GeoModelRefresh3DDisplayParamDlg(model, true); // none open: nothing
}

TEST_F(GeoModel3DSettingsTest, EveryEditGoesIntoTheParametersAndRedrawsTheView)
{
    GeoModel3DSettingsDialog* dialog = GeoModelShow3DDisplayParamDlg(model, {100, 100});
    GM3DDisplayParam& d = *model.GetDisplayParam();
    EXPECT_EQ(refreshes, 0); // opening changes nothing

    struct Edit {
        const char* name;
        double value;
        double GM3DDisplayParam::*field;
    };
    // Each value has to differ from the one already shown, because setValue() sends no signal for
    // an unchanged value and the count would fall behind.
    const Edit edits[] = {{"rotationX", 25, &GM3DDisplayParam::rotationX},
                          {"rotationY", -40, &GM3DDisplayParam::rotationY},
                          {"lightIntensity", 0.35, &GM3DDisplayParam::lightIntensity},
                          {"scaleZ", 3, &GM3DDisplayParam::scaleZ},
                          {"labelSize", 18, &GM3DDisplayParam::labelSize},
                          {"frameMargin", 12, &GM3DDisplayParam::frameMargin}};
    int expected = 0;
    for (const Edit& e : edits) {
        Child<QDoubleSpinBox>(dialog, e.name)->setValue(e.value);
        EXPECT_DOUBLE_EQ(d.*(e.field), e.value) << e.name;
        EXPECT_EQ(refreshes, ++expected) << e.name;
    }

    struct Flag {
        const char* name;
        bool GM3DDisplayParam::*field;
    };
    const Flag flags[] = {{"fixRotationX", &GM3DDisplayParam::fixRotationX},
                          {"showFrameBox", &GM3DDisplayParam::showFrameBox},
                          {"showAxes", &GM3DDisplayParam::showAxes},
                          {"showOrientationAxes", &GM3DDisplayParam::showOrientationAxes},
                          {"showInterfaces", &GM3DDisplayParam::showInterfaces},
                          {"showBlock", &GM3DDisplayParam::showBlock},
                          {"showPlanes", &GM3DDisplayParam::showPlanes}};
    for (const Flag& f : flags) {
        const bool before = d.*(f.field);
        // Turning the current state round makes sure the box really changes, whatever its default
        // is.
        Child<QCheckBox>(dialog, f.name)->setChecked(!before);
        EXPECT_EQ(d.*(f.field), !before) << f.name;
        EXPECT_EQ(refreshes, ++expected) << f.name;
    }

    Child<QSpinBox>(dialog, "decimals")->setValue(2);
    EXPECT_EQ(d.decimals, 2);
    QLineEdit* title = Child<QLineEdit>(dialog, "titleZ");
    title->setText(QStringLiteral("Elevation"));
    // setText() does not emit textEdited, which Qt keeps for typing, so the signal is sent by
    // hand. The total of two more refreshes, one for the decimals and one for the title, shows
    // that setText() alone asked for none.
    emit title->textEdited(title->text());
    EXPECT_EQ(d.titleZ, QStringLiteral("Elevation"));
    EXPECT_EQ(refreshes, expected + 2);
}

TEST_F(GeoModel3DSettingsTest, ADialogOverAViewRedrawsThatViewWithoutTheLibrarysRefresh)
{
    CGeoModel3DView view(&model);
    GeoModel3DSettingsDialog* dialog = GeoModelShow3DDisplayParamDlg(model, {100, 100}, &view);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->View(), &view);
    Child<QDoubleSpinBox>(dialog, "rotationX")->setValue(12);
    Child<QCheckBox>(dialog, "showBlock")->toggle();
    EXPECT_DOUBLE_EQ(model.GetDisplayParam()->rotationX, 12);
    EXPECT_EQ(refreshes, 0); // whatever view the library's refresh reaches is not asked

    // Raised again from another view of the model: that one is redrawn now.
    CGeoModel3DView other(&model);
    EXPECT_EQ(GeoModelShow3DDisplayParamDlg(model, {0, 0}, &other), dialog);
    EXPECT_EQ(dialog->View(), &other);
    // The views are locals and are destroyed before TearDown() runs, so the dialog that points at
    // one of them is closed here first.
    GeoModelClose3DDisplayParamDlg(model);
}

TEST_F(GeoModel3DSettingsTest, TickOriginsAndStepsAreEditedOnlyWhenManual)
{
    GeoModel3DSettingsDialog* dialog = GeoModelShow3DDisplayParamDlg(model, {100, 100});
    GM3DDisplayParam& d = *model.GetDisplayParam();
    d.tickStepX = 250; // the view's automatic step
    // Writing to the parameters does not move the widgets by itself; the dialog has to be told to
    // read them again. The automatic step is then shown, though it is locked.
    dialog->Refresh(true);
    auto* step = Child<QDoubleSpinBox>(dialog, "tickStepX");
    EXPECT_FALSE(step->isEnabled());
    EXPECT_DOUBLE_EQ(step->value(), 250);

    Child<QCheckBox>(dialog, "manualTicks")->setChecked(true);
    EXPECT_TRUE(d.manualTicks);
    // The box is enabled at once by the tick, without reopening or refreshing the dialog.
    EXPECT_TRUE(step->isEnabled());
    step->setValue(100);
    Child<QDoubleSpinBox>(dialog, "tickOriginX")->setValue(500000);
    EXPECT_DOUBLE_EQ(d.tickStepX, 100);
    EXPECT_DOUBLE_EQ(d.tickOriginX, 500000);
}

TEST_F(GeoModel3DSettingsTest, RefreshFromTheParametersShowsThemWithoutEchoing)
{
    GeoModel3DSettingsDialog* dialog = GeoModelShow3DDisplayParamDlg(model, {100, 100});
    GM3DDisplayParam& d = *model.GetDisplayParam();
    d.rotationX = 123.4;
    d.fixRotationY = true;
    GeoModelRefresh3DDisplayParamDlg(model, true);
    EXPECT_NEAR(Child<QDoubleSpinBox>(dialog, "rotationX")->value(), 123.4, 1e-9);
    EXPECT_TRUE(Child<QCheckBox>(dialog, "fixRotationY")->isChecked());
    // Filling the widgets changes their values, which would normally count as edits. A refresh has
    // to keep those signals from writing back and redrawing, or a view that updates the dialog
    // while it turns would set off further redraws.
    EXPECT_EQ(refreshes, 0);
}

TEST_F(GeoModel3DSettingsTest, LabelsReadInFullInBothLanguages)
{
    for (int language : {1, 0}) {
        zr::SetLanguage(language);
        // A new dialog is built after the language is set, so its texts and layout belong to that
        // language. It lives on the stack and is not opened through GeoModelShow3DDisplayParamDlg,
        // whose dialog deletes itself.
        GeoModel3DSettingsDialog dialog(model);
        // Widths are settled by the layout when the dialog is shown; before that the comparison
        // with the size hints would mean nothing.
        dialog.show();
        for (QLabel* label : dialog.findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
    }
    // The language is global, so it is set back to 1 for the tests that follow.
    zr::SetLanguage(1);
}

TEST(GeoModelRefreshCallbacks, OneRegistrationAtATime)
{
    int first = 0, second = 0;
    bool lastRebuild = false;
    zr::strata::EnableViewRefresh([&](bool rebuild) {
        ++first;
        lastRebuild = rebuild;
    });
    zr::strata::RefreshView(true);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(lastRebuild);
    // The second registration replaces the first, so first stays at 1 while second takes the next
    // call.
    zr::strata::EnableViewRefresh([&](bool) { ++second; });
    zr::strata::RefreshView(false);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // The callbacks capture locals by reference, so none may stay registered when the test ends.
    zr::strata::DisableViewRefresh();
    zr::strata::RefreshView(false);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(zr::strata::IsViewRefreshEnabled());

    int calls3d = 0;
    zr::strata::Refresh3DView(); // none registered
    zr::strata::Enable3DViewRefresh([&] {
        ++calls3d;
        // A callback that unregisters itself while running finishes safely.
        zr::strata::Disable3DViewRefresh();
    });
    // The first call runs the callback, which removes itself; the second finds nothing registered,
    // so the count stops at 1.
    zr::strata::Refresh3DView();
    zr::strata::Refresh3DView();
    EXPECT_EQ(calls3d, 1);
}

} // namespace
