// The gridding options editor: every field it shows goes back into the
// record unchanged, edits land in their own fields, and bad input leaves the
// record as it was.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include "app/controls/CZrLineChart.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/gridding/CDlgGridingOptions.h"
#include "database/gridding/ZrGridCommands.h"
#include "libs/gridding/Gridder.h"
#include "libs/gridding/GridingApi.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace zg = zr::gridding;

namespace gridoptionstest {

// The numeric settings differ from one another, so an editor that mixed up two fields, such as the
// two radii, would fail the comparison in ExpectSame. The lag vectors keep their default contents.
GridingParam Custom()
{
    GridingParam p;
    p.nMethod = zg::GRIDING_METHOD_KRIGING;
    p.nSectors = 4;
    p.nMaxPerSector = 5;
    p.nMaxPoints = 30;
    p.nMinPoints = 3;
    p.dPower = 3.5;
    p.dSmoothing = 0.25;
    p.nVariogramModel = zg::VARIOGRAM_GAUSSIAN;
    p.dNugget = 0.125;
    p.dSill = 2.5;
    p.dRange = 150.0;
    p.dRadiusX = 77.0;
    p.dRadiusY = 55.0;
    p.dAngle = 12.0;
    p.nVariogramLags = 6;
    return p;
}

// Doubles are compared exactly, not within a tolerance, so a value that goes through the text of
// an edit box must come back without losing a digit.
void ExpectSame(const GridingParam& a, const GridingParam& b)
{
    EXPECT_EQ(a.nMethod, b.nMethod);
    EXPECT_EQ(a.nSectors, b.nSectors);
    EXPECT_EQ(a.nMaxPerSector, b.nMaxPerSector);
    EXPECT_EQ(a.nMaxPoints, b.nMaxPoints);
    EXPECT_EQ(a.nMinPoints, b.nMinPoints);
    EXPECT_EQ(a.nVariogramLags, b.nVariogramLags);
    EXPECT_EQ(a.dPower, b.dPower);
    EXPECT_EQ(a.dSmoothing, b.dSmoothing);
    EXPECT_EQ(a.nVariogramModel, b.nVariogramModel);
    EXPECT_EQ(a.dNugget, b.dNugget);
    EXPECT_EQ(a.dSill, b.dSill);
    EXPECT_EQ(a.dRange, b.dRange);
    EXPECT_EQ(a.dRadiusX, b.dRadiusX);
    EXPECT_EQ(a.dRadiusY, b.dRadiusY);
    EXPECT_EQ(a.dAngle, b.dAngle);
    EXPECT_EQ(a.vecLagDistance, b.vecLagDistance);
    EXPECT_EQ(a.vecLagGamma, b.vecLagGamma);
}

// Scripted mode lets the tests count the messages shown through ShownMessages. The records are
// cleared before a test, and the runner is reset after it, so neither carries over to the next
// one.
class GridingOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        zr::ZrUiScript::ClearRecords();
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
    }
};

} // namespace gridoptionstest

using namespace gridoptionstest;

TEST_F(GridingOptions, UntouchedFieldsRoundTrip)
{
    // A customised record, the defaults, and one whose variogram is left to
    // the fit: OK without edits gives each back field for field.
    GridingParam fitted = Custom();
    // These must come back as kSystemNull: an editor that showed them as numbers and stored those
    // would turn a variogram left open into a fixed one.
    fitted.dNugget = fitted.dSill = fitted.dRange = zg::kSystemNull;
    // This record is not part of the loop below; it serves the check at the end that the variogram
    // group is disabled for a method other than kriging.
    GridingParam idw;
    idw.nMethod = zg::GRIDING_METHOD_IDW;
    for (const GridingParam& original : {Custom(), GridingParam(), fitted}) {
        GridingParam p = original;
        // The dialog works on p itself, not on a copy, so p has to outlive it, and its new
        // contents can be read once OnOK has returned.
        CDlgGridingOptions dlg(p);
        EXPECT_TRUE(dlg.OnOK());
        ExpectSame(p, original);
    }
    GridingParam p = Custom();
    CDlgGridingOptions dlg(p);
    EXPECT_EQ(dlg.SectorsSpin()->value(), 4);
    EXPECT_EQ(dlg.PerSectorSpin()->value(), 5);
    EXPECT_EQ(dlg.MaxPointsSpin()->value(), 30);
    EXPECT_EQ(dlg.MinPointsSpin()->value(), 3);
    // The combo index doubles as the model value: index 2 is gaussian here, and choosing index 1
    // in the next test yields the exponential model.
    EXPECT_EQ(dlg.ModelCombo()->currentIndex(), 2);
    EXPECT_EQ(dlg.NuggetEdit()->text(), "0.125");
    EXPECT_EQ(dlg.SillEdit()->text(), "2.5");
    EXPECT_EQ(dlg.RangeEdit()->text(), "150");
    EXPECT_TRUE(dlg.VariogramGroup()->isEnabled());
    CDlgGridingOptions idwDlg(idw);
    EXPECT_FALSE(idwDlg.VariogramGroup()->isEnabled());
}

TEST_F(GridingOptions, EditsLandInTheirFields)
{
    // Starting from the customised record matters: the nugget and range hold real numbers, so
    // clearing their boxes has to replace them with null instead of leaving 0.125 and 150.
    GridingParam p = Custom();
    CDlgGridingOptions dlg(p);
    dlg.SectorsSpin()->setValue(6);
    dlg.PerSectorSpin()->setValue(9);
    dlg.MaxPointsSpin()->setValue(40);
    dlg.MinPointsSpin()->setValue(2);
    dlg.PowerEdit()->setText("1.5");
    dlg.SmoothingEdit()->setText("0");
    dlg.ModelCombo()->setCurrentIndex(1);
    dlg.NuggetEdit()->setText("");
    // Blanks around a number are accepted, so this is read as 4.
    dlg.SillEdit()->setText(" 4 ");
    dlg.RangeEdit()->setText("");
    ASSERT_TRUE(dlg.OnOK());
    // Built from Custom() again so that the fields not edited here, such as the radii, the angle
    // and the lag count, are checked for staying put.
    GridingParam expected = Custom();
    expected.nSectors = 6;
    expected.nMaxPerSector = 9;
    expected.nMaxPoints = 40;
    expected.nMinPoints = 2;
    expected.dPower = 1.5;
    expected.dSmoothing = 0.0;
    expected.nVariogramModel = zg::VARIOGRAM_EXPONENTIAL;
    expected.dNugget = zg::kSystemNull;
    expected.dSill = 4.0;
    expected.dRange = zg::kSystemNull;
    ExpectSame(p, expected);
}

TEST_F(GridingOptions, BadInputLeavesTheRecordAsItWas)
{
    // A case breaks a single rule, and an empty variogram box counts as valid input. The maximum
    // stays at Custom's 30, so a minimum of 31 fails by one; a nugget of 3 and a sill of 2 are
    // each fine alone and fail only as a pair.
    struct Case {
        const char* what;
        int minPoints;
        QString power, nugget, sill, range;
    };
    const Case cases[] = {
        {"minimum above maximum", 31, "2", "", "", ""},
        {"power too high", 3, "60", "", "", ""},
        {"power not a number", 3, "two", "", "", ""},
        {"negative nugget", 3, "2", "-1", "", ""},
        {"zero sill", 3, "2", "", "0", ""},
        {"range not a number", 3, "2", "", "", "far"},
        {"nugget above sill", 3, "2", "3", "2", ""},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the single message expected below belongs to this case
        // and not to an earlier one.
        zr::ZrUiScript::ClearRecords();
        GridingParam p = Custom();
        CDlgGridingOptions dlg(p);
        dlg.MinPointsSpin()->setValue(c.minPoints);
        dlg.PowerEdit()->setText(c.power);
        dlg.NuggetEdit()->setText(c.nugget);
        dlg.SillEdit()->setText(c.sill);
        dlg.RangeEdit()->setText(c.range);
        EXPECT_FALSE(dlg.OnOK()) << c.what;
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1) << c.what;
        // The whole record is compared, since fields that passed their own check must not be
        // written when another one fails.
        ExpectSame(p, Custom());
    }
}

TEST_F(GridingOptions, ChartShowsTheMeasuredLagsAndTheModel)
{
    GridingParam p = Custom();
    // Without measured lags there is no model curve either, although nugget, sill and range are
    // set.
    CDlgGridingOptions empty(p);
    EXPECT_TRUE(empty.Chart()->Series().empty());

    p.vecLagDistance = {10, 20, 30, 40};
    p.vecLagGamma = {0.5, 1.2, 1.9, 2.4};
    p.vecLagPairs = {5, 9, 9, 4};
    CDlgGridingOptions dlg(p);
    const auto& series = dlg.Chart()->Series();
    ASSERT_EQ(series.size(), 2u);
    ASSERT_EQ(series[0].points.size(), 4u);
    EXPECT_EQ(series[0].points[2].x, 30.0);
    EXPECT_EQ(series[0].points[2].y, 1.9);
    // The model with the record's nugget, sill and range: gaussian, so the
    // curve at the last lag is the value of that model there.
    ASSERT_FALSE(series[1].points.empty());
    // The curve ends at the last measured lag, 40, and not at the model's range of 150.
    const ZrChartPoint last = series[1].points.back();
    EXPECT_EQ(last.x, 40.0);
    zg::Variogram v;
    v.model = zg::VARIOGRAM_GAUSSIAN;
    v.nugget = 0.125;
    v.sill = 2.5;
    v.range = 150.0;
    EXPECT_NEAR(last.y, zg::VariogramValue(v, 40.0), 1e-12);
    // A changed model redraws the curve.
    dlg.ModelCombo()->setCurrentIndex(zg::VARIOGRAM_SPHERICAL);
    // Only the model changes in the reference variogram; nugget, sill and range stay, as they do
    // in the dialog. OnOK is not needed for the redraw.
    v.model = zg::VARIOGRAM_SPHERICAL;
    EXPECT_NEAR(dlg.Chart()->Series()[1].points.back().y, zg::VariogramValue(v, 40.0), 1e-12);
}

TEST_F(GridingOptions, InstalledToolsAndEditor)
{
    zr::InstallGriddingTools();
    EXPECT_TRUE(zr::HasDatabaseTool(zr::kCmdDrawGrid));
    EXPECT_TRUE(zr::HasFrameTool(zr::kCmdGridMath));
    // The library's options entry point runs this editor.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        // The runner receives whatever dialog is being run, so another type is rejected instead of
        // being cast blindly. The int conversions give both returns the same type, which the
        // lambda's deduced return type requires.
        auto* dlg = qobject_cast<CDlgGridingOptions*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->SectorsSpin()->setValue(12);
        return dlg->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    GridingParam p = Custom();
    ArGridingAdvance(&p);
    // Custom() has 4 sectors, so 12 proves that the runner was reached and that OnOK wrote through
    // the pointer.
    EXPECT_EQ(p.nSectors, 12);
    // The tools and the editor are registered globally and TearDown does not remove them, so the
    // test takes them out itself.
    zr::SetDatabaseTool(zr::kCmdDrawGrid, {});
    zr::SetFrameTool(zr::kCmdGridMath, {});
    SetGridingAdvanceEditor({});
}
