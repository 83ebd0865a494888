// The profile-filter dialog: its rows per filter, the names it gives the
// outputs, its checks, and the function run through the dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "database/tools/frame/ZrToolFrame.h"
#include "processing/dialogs/CDlgProfileFilter.h"
#include "processing/dialogs/ProfileFilterJob.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace pftest;

class ProfileFilterDialog : public ProfileFilterFrame {
protected:
    // Builds the dialog as the registry describes the function: its variant and the parameters
    // proposed for this database. The dialog is not shown or executed; the tests work its fields
    // directly. The caller owns it.
    std::unique_ptr<CDlgProfileFilter> Dialog(ZrDataBase& db, const char* function)
    {
        const ProcessingFunction* f = ProcessingRegistry::FindFunction(function);
        EXPECT_NE(f, nullptr);
        return std::make_unique<CDlgProfileFilter>(&db, f->variant, ProposedProfileFilterParams(db, *f));
    }
};

TEST_F(ProfileFilterDialog, EachFilterShowsItsOwnRows)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    struct Case {
        const char* function;
        // Which rows the filter must have: y is the second input, second the second output. A
        // false is checked as strictly as a true.
        bool y, window, order, passes, factor, second, unit;
        const char* input;
        const char* output;
        const char* output2;
    };
    // The proposed names are made of the input's name and a suffix with the parameter, as in
    // Mag_MA11 for a window of 11. Filters without a second output still have the field, but its
    // text must be empty.
    const Case cases[] = {
        {"MovingAverageDlg", false, true, false, false, false, false, true, "Mag", "Mag_MA11", ""},
        {"CurveSmoothDlg", false, true, true, true, false, false, true, "Mag", "Mag_SG11", ""},
        {"ArMovingAverageDlg", false, true, false, false, false, false, true, "Sensor", "Sensor_MA11", ""},
        {"ArCurveSmoothDlg", false, true, true, true, false, false, true, "Sensor", "Sensor_SG11", ""},
        {"SplineFilterDlg", false, false, false, false, true, false, false, "Mag", "Mag_SP10", ""},
        {"RegiAnomalyDlg", false, false, true, false, false, true, false, "Mag", "Mag_Reg1", "Mag_Res1"},
        {"MarineTrackFittingDlg", true, false, false, false, true, true, false, "X", "X_Fit", "Y_Fit"},
        // The artifact presets: shorter windows and a stiffer spline.
        {"HumanMadeSlidingAverageFilterDlg", false, true, false, false, false, false, true, "Mag", "Mag_MA5", ""},
        {"HumanMadeCurveSmoothFilterDlg", false, true, true, true, false, false, true, "Mag", "Mag_SG7", ""},
        {"HumanMadeSplineFilteringDlg", false, false, false, false, true, false, false, "Mag", "Mag_SP1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        auto d = Dialog(db, c.function);
        EXPECT_FALSE(d->windowTitle().isEmpty());
        EXPECT_TRUE(d->HasRow(d->InputCombo()));
        EXPECT_EQ(d->HasRow(d->InputYCombo()), c.y);
        EXPECT_EQ(d->HasRow(d->WindowSpin()), c.window);
        EXPECT_EQ(d->HasRow(d->OrderSpin()), c.order);
        EXPECT_EQ(d->HasRow(d->PassesSpin()), c.passes);
        EXPECT_EQ(d->HasRow(d->FactorEdit()), c.factor);
        EXPECT_EQ(d->HasRow(d->Output2Edit()), c.second);
        EXPECT_TRUE(d->HasRow(d->OutputEdit()));
        EXPECT_TRUE(d->HasRow(d->ScopeCombo()));
        // The dialog is never shown, so isVisible() would be false for all its fields. isHidden()
        // tells whether this one was hidden on purpose.
        EXPECT_EQ(!d->UnitCombo()->isHidden(), c.unit);
        EXPECT_EQ(d->InputCombo()->currentText(), QString::fromUtf8(c.input));
        EXPECT_EQ(d->OutputEdit()->text(), QString::fromUtf8(c.output));
        EXPECT_EQ(d->Output2Edit()->text(), QString::fromUtf8(c.output2));
        EXPECT_EQ(d->ScopeCombo()->currentIndex(), int(zrtool::kAllLines));
        // Every field carries a tip.
        for (QWidget* field : {static_cast<QWidget*>(d->InputCombo()), static_cast<QWidget*>(d->OutputEdit())})
            EXPECT_FALSE(field->toolTip().isEmpty());
    }
    // The array filters offer arrays only; the others numeric columns.
    auto array = Dialog(db, "ArMovingAverageDlg");
    // The survey has a single array, so the list holds one entry, named without an index. The
    // plain filters list the array's elements one by one instead, as in Sensor[3].
    EXPECT_EQ(array->InputCombo()->count(), 1);
    auto plain = Dialog(db, "MovingAverageDlg");
    EXPECT_GE(plain->InputCombo()->findText(QStringLiteral("Sensor[3]")), 0);
}

TEST_F(ProfileFilterDialog, OutputNamesFollowTheParametersUntilTheUserNamesThem)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    auto d = Dialog(*w->GetDataBase(), "MovingAverageDlg");
    // Setting the value in code has to update the proposed name just as typing it would.
    d->WindowSpin()->setValue(15);
    EXPECT_EQ(d->OutputEdit()->text(), QStringLiteral("Mag_MA15"));
    // Index 1 is metres. The metres field then takes the place of the sample count, and the name
    // changes to the proposed 50 m.
    d->UnitCombo()->setCurrentIndex(1);
    // isVisibleTo() answers as if the dialog were shown, which it is not here.
    EXPECT_TRUE(d->MetresEdit()->isVisibleTo(d.get()));
    EXPECT_FALSE(d->WindowSpin()->isVisibleTo(d.get()));
    EXPECT_EQ(d->OutputEdit()->text(), QStringLiteral("Mag_MA50m"));
    // The label is looked up through the spin box although that is hidden now: both window fields
    // share one row.
    const QLabel* label = d->RowLabel(d->WindowSpin());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Window (m)"));
    d->InputCombo()->setCurrentText(QStringLiteral("Z"));
    EXPECT_EQ(d->OutputEdit()->text(), QStringLiteral("Z_MA50m"));
    d->OutputEdit()->setText(QStringLiteral("Mine"));
    // setText() does not emit textEdited, which Qt reserves for the user's typing. The signal is
    // sent by hand so that the dialog takes the name as the user's own.
    emit d->OutputEdit()->textEdited(QStringLiteral("Mine"));
    // Without the user's name this switch would propose a new one for the window of 15 samples.
    d->UnitCombo()->setCurrentIndex(0);
    EXPECT_EQ(d->OutputEdit()->text(), QStringLiteral("Mine"));
    const ProfileFilterParams p = d->Params();
    EXPECT_EQ(p.input, QStringLiteral("Z"));
    EXPECT_FALSE(p.windowInMetres);
    // Both window sizes are kept, whichever unit is in use, so switching back and forth loses
    // nothing.
    EXPECT_EQ(p.window, 15);
    EXPECT_EQ(p.windowMetres, 50.0);
    EXPECT_EQ(p.output, QStringLiteral("Mine"));
}

// Metres need X and Y: a window remembered in metres on a database that has
// none since comes back in samples, and the unit cannot be switched.
TEST_F(ProfileFilterDialog, WithoutPositionsTheWindowIsInSamples)
{
    // A single column, with neither X nor Y.
    CChildFrame* w = OpenBuilt({"Mag"}, {{{1, 2, 9, 2, 1, 5, 3}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const ProcessingFunction* f = ProcessingRegistry::FindFunction("MovingAverageDlg");
    ASSERT_NE(f, nullptr);
    ProfileFilterParams p = ProposedProfileFilterParams(db, *f);
    p.windowInMetres = true;
    // The name is made while metres are still set, so the dialog has to make a new one as it falls
    // back to samples. Keeping the old name would fail the check for Mag_MA11 below.
    p.output = ProfileFilterOutputName(p);
    CDlgProfileFilter d(&db, f->variant, p);
    EXPECT_FALSE(d.UnitCombo()->isEnabled());
    EXPECT_EQ(d.UnitCombo()->currentIndex(), 0);
    EXPECT_TRUE(d.WindowSpin()->isVisibleTo(&d));
    EXPECT_FALSE(d.Params().windowInMetres);
    EXPECT_EQ(d.OutputEdit()->text(), QStringLiteral("Mag_MA11"));
    // The corrected parameters must pass the dialog's own checks without further input.
    EXPECT_TRUE(d.OnOK());
}

TEST_F(ProfileFilterDialog, OkRefusesWrongEntriesAndStaysOpen)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    struct Case {
        const char* function;
        // Makes one entry wrong in a dialog whose proposals are otherwise good, so the message can
        // concern only that entry.
        std::function<void(CDlgProfileFilter&)> spoil;
        const char* told;
    };
    // 10 is refused as even, and a blank output name counts as none. "mag_reg1" differs from the
    // first output Mag_Reg1 only in case and is refused as the same name. An index of -1 leaves
    // the combo box without a choice.
    const Case cases[] = {
        {"MovingAverageDlg", [](CDlgProfileFilter& d) { d.WindowSpin()->setValue(10); }, "odd"},
        {"MovingAverageDlg",
         [](CDlgProfileFilter& d) {
             // The unit goes first, so that the metres field is the one in use when its value is
             // spoiled.
             d.UnitCombo()->setCurrentIndex(1);
             d.MetresEdit()->setText("-3");
         },
         "metres"},
        {"SplineFilterDlg", [](CDlgProfileFilter& d) { d.FactorEdit()->setText("soft"); }, "factor"},
        {"MovingAverageDlg", [](CDlgProfileFilter& d) { d.OutputEdit()->setText(" "); }, "output"},
        {"RegiAnomalyDlg", [](CDlgProfileFilter& d) { d.Output2Edit()->setText("mag_reg1"); }, "different"},
        {"MovingAverageDlg", [](CDlgProfileFilter& d) { d.InputCombo()->setCurrentIndex(-1); }, "input column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        zr::ZrUiScript::ClearRecords();
        auto d = Dialog(db, c.function);
        c.spoil(*d);
        EXPECT_FALSE(d->OnOK());
        // A refused OK must not have set the result either, or the caller would go on with the
        // wrong entries.
        EXPECT_NE(d->result(), int(QDialog::Accepted));
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QString::fromUtf8(c.told)))
            << zr::ZrUiScript::ShownMessages().front().toStdString();
    }
}

TEST_F(ProfileFilterDialog, FunctionRunsThroughTheDialogAndCancelChangesNothing)
{
    CChildFrame* w = OpenBuilt({"Mag"}, {{{1, 2, 9, 2, 1, 5, 3}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const ProcessingFunction& f = *ProcessingRegistry::FindFunction("MovingAverageDlg");
    ProcCall call = CallOf(w, "MovingAverageDlg");

    // The runner is handed the dialog that the function opens and plays the user, here one who
    // cancels.
    zr::ZrOpenDialog::SetRunner([](QDialog& d) { d.reject(); });
    // Cancel gives -1, and the database keeps its one column.
    EXPECT_EQ(ProcessingRegistry::Resolve(f)(call), -1);
    EXPECT_EQ(db.GetChannelCount(), 1);

    zr::ZrOpenDialog::SetRunner([](QDialog& d) {
        // The runner gets only a QDialog, so the cast also proves that the function opened the
        // right kind of dialog.
        auto* dlg = dynamic_cast<CDlgProfileFilter*>(&d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Profile filter"));
        dlg->WindowSpin()->setValue(3);
        dlg->OnOK();
    });
    // A completed run gives 0. The column's name shows that the window of 3 entered in the dialog
    // reached the calculation.
    EXPECT_EQ(ProcessingRegistry::Resolve(f)(call), 0);
    EXPECT_GE(db.GetChannelIndex(QStringLiteral("Mag_MA3")), 0);
}

TEST_F(ProfileFilterDialog, ChineseTextsAreComplete)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    // Set before the dialogs are built, so that their texts are made in Chinese.
    zr::SetLanguage(0);
    // Goes through the registry instead of a fixed list, so a newly registered profile filter is
    // covered too.
    for (const ProcessingFunction& f : ProcessingRegistry::Functions()) {
        if (f.kernel != Kernel::ProfileFilters)
            continue;
        SCOPED_TRACE(f.name);
        auto d = Dialog(*w->GetDataBase(), f.name);
        EXPECT_FALSE(d->windowTitle().isEmpty());
        EXPECT_FALSE(d->windowTitle().contains(QLatin1String("Filter")));
        const QLabel* label = d->RowLabel(d->InputCombo());
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->text().isEmpty());
        EXPECT_GE(d->minimumWidth(), 420);
    }
    zr::SetLanguage(1);
}

} // namespace
