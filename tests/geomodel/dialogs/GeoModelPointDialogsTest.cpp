// The point dialogs of the model's plans and sections: adding feature points,
// boundaries and dips, editing them one by one or a line at a time, the
// stratum tables of the model tree, and the layer's display settings.
#include "GeoModelDialogsTestSupport.h"
#include "TestSupport.h"

#include "geomodel/dialogs/CDlgGeoModelFeaturePoint.h"
#include "geomodel/dialogs/CDlgGeoModelLayerShowSet.h"
#include "geomodel/dialogs/CDlgGeoModelModifyStrataPoints.h"
#include "geomodel/dialogs/CDlgGeoModelOccurrencePoint.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "geomodel/dialogs/GeoModelDialogs.h"
#include "geomodel/dialogs/GeoModelPointCommon.h"
#include "libs/strata/CCallBackFunc.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/text/ZrLanguage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace zr::geomodel;
using zr::strata::C2DGMLayer;
using zr::strata::GMPoint5d;
using zr::strata::GMStrataData;
using zr::strata::Point3d;
using zr::strata::ZrGeoModelBase;
using gmdlgtest::ScriptedRun;

namespace gmpoint {

// A box with its top at 100, two strata and a fault; the surface plan at the
// top, a section along y = 0, and on the plan: Sand's line of three points
// and a line of one, Shale's dip.
struct Fixture {
    ZrGeoModelBase model;
    C2DGMLayer* section = nullptr;
    C2DGMLayer* plan = nullptr;
    // Counts calls of the model's modified handler. One user action may call it more than once, so
    // the tests ask for at least 1 after a change and for exactly 0 where nothing may change.
    int modified = 0;
    // Counts the view refreshes the dialogs ask for while a point is being edited, when the model
    // itself has not changed yet.
    int refreshes = 0;
    Fixture()
    {
        // The range messages are built from these limits: X from 0 to 1000, Y from 0 to 500 and Z
        // from -200 to 100. Changing them also changes the expected texts in the bad-input test.
        model.Set3DBox({0, 1000, 0, 500, -200, 100});
        model.Series() = {{QStringLiteral("Cover"), false}};
        // The order counts: the dialogs list the strata in this order, so Sand has index 0 and is
        // the default choice, and F1 has index 2. The fault belongs to no series.
        model.Strata() = {
            {zr::strata::kStrataKindStratum, QStringLiteral("Sand"), QStringLiteral("Cover"), false, 0x00FFFF},
            {zr::strata::kStrataKindStratum, QStringLiteral("Shale"), QStringLiteral("Cover"), false, 0x808080},
            {zr::strata::kStrataKindFault, QStringLiteral("F1"), QString(), false, 0},
        };
        section = model.AddSection(QStringLiteral("A-A'"), {{0, 0}, {1000, 0}});
        plan = model.AddPlan(QStringLiteral("Surface"), 100);
        plan->strataData[QStringLiteral("Sand")].featureLines = {{{10, 10, 50}, {20, 20, 51}, {30, 30, 52}},
                                                                 {{40, 40, 53}}};
        // The fields are x, y, z, dip direction, dip and the overturned flag. The second dip has
        // the flag set, so the tests cover both states of the check box.
        plan->strataData[QStringLiteral("Shale")].occurrences = {{100, 100, 60, 45, 30, 0}, {200, 200, 61, 90, 10, 1}};
        // Installed after the layers and their data are in place, so building the fixture is not
        // counted. The handler captures this, so the fixture must stay where it was built and not
        // be copied.
        model.SetModifiedHandler([this] { ++modified; });
        zr::strata::EnableViewRefresh([this](bool) { ++refreshes; });
        // The stratum used last is remembered outside the model and so outlives a test. Without
        // this reset, a test could start with a stratum left behind by the one before it.
        GmLastAddedStratum().clear();
    }
    // The refresh callback is registered outside the model and refers to this object. It has to be
    // taken out before the object goes, or a later refresh would call into a fixture that no
    // longer exists.
    ~Fixture() { zr::strata::DisableViewRefresh(); }
    // Returns a copy, so that the later comparison is with the old state and not with the live
    // data of the layer.
    std::map<QString, GMStrataData> Snapshot(const C2DGMLayer* layer) const { return layer->strataData; }
};

// Compares the feature lines and the dips and nothing else. The sizes are compared first: with
// equal sizes and unique names, finding each name of a in b is enough. A stratum entry added
// without any data also counts as a difference.
bool SameData(const std::map<QString, GMStrataData>& a, const std::map<QString, GMStrataData>& b)
{
    if (a.size() != b.size())
        return false;
    for (const auto& [name, d] : a) {
        const auto it = b.find(name);
        if (it == b.end() || it->second.featureLines != d.featureLines || it->second.occurrences != d.occurrences)
            return false;
    }
    return true;
}

// Searches the item data, which holds the plain name, because the visible text of a fault carries
// a mark. If the name is missing, the ASSERT leaves just this helper and the combo keeps its
// earlier choice.
void ChooseStratum(QComboBox* combo, const QString& name)
{
    const int i = combo->findData(name);
    ASSERT_GE(i, 0) << name.toStdString();
    combo->setCurrentIndex(i);
}

// A stratum that is not in the column, as a stale or tampered choice would
// bring it.
void ChooseGhost(QComboBox* combo)
{
    // The name goes in as item data too, so the combo hands it on like a real stratum and the
    // refusal has to come from the dialog's own check against the column.
    combo->addItem(QStringLiteral("Ghost"), QStringLiteral("Ghost"));
    combo->setCurrentIndex(combo->count() - 1);
}

void SelectRows(QTableView* view, std::initializer_list<int> rows)
{
    // Starts from an empty selection, as the Select flag below adds rows to what is already
    // selected. Selecting this way does not move the current index, so the point marked on the
    // view stays as it was.
    view->selectionModel()->clearSelection();
    for (int r : rows)
        view->selectionModel()->select(view->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace gmpoint

class GeoModelPointDialogsTest : public gmdlgtest::DialogTest {
protected:
    // The expected messages are in English, which is language 1. The setting is global, so tests
    // that switch to language 0 set it back at their end.
    void SetUp() override { zr::SetLanguage(1); }
    gmpoint::Fixture f;
};

// ---- adding ---------------------------------------------------------------------------

TEST_F(GeoModelPointDialogsTest, AddFeaturePointAppendsOnePointLineAndTheStratumIsOfferedNextTime)
{
    {
        // The script lives in a block of its own, so it is gone before the second one further down
        // is registered for the same dialog type.
        ScriptedRun<CDlgGeoModelAddFeaturePoint> run([](CDlgGeoModelAddFeaturePoint& d) {
            // The column in its order, the fault marked.
            ASSERT_EQ(d.StratumCombo()->count(), 3);
            EXPECT_EQ(d.StratumCombo()->itemData(0).toString(), QStringLiteral("Sand"));
            EXPECT_EQ(d.StratumCombo()->itemData(2).toString(), QStringLiteral("F1"));
            // The text of a fault differs from its name, while the item data checked above is the
            // plain name. Code that needs the name must therefore read the data.
            EXPECT_NE(d.StratumCombo()->itemText(2), QStringLiteral("F1"));
            EXPECT_EQ(d.StratumCombo()->currentIndex(), 0);
            EXPECT_TRUE(d.GoOnCheck()->isChecked());
            gmpoint::ChooseStratum(d.StratumCombo(), QStringLiteral("F1"));
            // The blanks around the number are dropped when it is read. The typed -12.5 replaces
            // the 40 of the point passed in, while x and y stay as they were drawn.
            d.ZEdit()->setText(QStringLiteral(" -12.5 "));
            d.GoOnCheck()->setChecked(false);
            d.TryAccept();
        });
        bool goOn = true;
        EXPECT_EQ(GeoModelAddFeaturePointDlg(f.model, *f.section, {300, 0, 40}, goOn, nullptr), 1);
        EXPECT_FALSE(goOn);
    }
    // The section had no data for F1, so the add has to create the entry. The ASSERT also keeps
    // at() below from throwing when the entry is missing.
    ASSERT_EQ(f.section->strataData.count(QStringLiteral("F1")), 1u);
    EXPECT_EQ(f.section->strataData.at(QStringLiteral("F1")).featureLines,
              (std::vector<std::vector<Point3d>>{{{300, 0, -12.5}}}));
    EXPECT_GE(f.modified, 1);
    EXPECT_TRUE(Messages().isEmpty());

    // The next add starts on the fault; asking to go on is passed back.
    ScriptedRun<CDlgGeoModelAddFeaturePoint> run([](CDlgGeoModelAddFeaturePoint& d) {
        EXPECT_EQ(ChosenStratum(d.StratumCombo()), QStringLiteral("F1"));
        d.TryAccept();
    });
    // Starts as true and the box is left checked, so true comes back. The second point becomes a
    // line of its own and does not extend the first, which is why two lines are expected.
    bool goOn = true;
    EXPECT_EQ(GeoModelAddFeaturePointDlg(f.model, *f.section, {400, 0, 10}, goOn, nullptr), 1);
    EXPECT_TRUE(goOn);
    EXPECT_EQ(f.section->strataData.at(QStringLiteral("F1")).featureLines.size(), 2u);
}

TEST_F(GeoModelPointDialogsTest, PlanPointStartsOnTheTopographyOrElseAtThePlansElevation)
{
    zrtest::ScratchDir dir;
    const QString grid = dir.File(QStringLiteral("topo.grd"));
    {
        // The inner block closes the file before the model is given its path, so the grid is
        // complete on disk when it is read.
        QFile file(grid);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Three by three cells of 100 starting at 0 cover 0 to 300 in both directions, each with
        // the height 40. The point (150, 150) lies on the grid and (800, 400) lies off it. One
        // separator is a tab, to check that tabs and blanks can be mixed.
        file.write("ncols 3\r\nnrows 3\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 100\r\nNODATA_value -9999\r\n"
                   "40 40 40\r\n40\t40 40\r\n40 40 40\r\n");
    }
    f.model.SetSurfaceGrdPath(grid);
    // Both layers need a view size first, because the helper below converts through their client
    // coordinates.
    f.plan->FitToClient(QRect(0, 0, 400, 300));
    f.section->FitToClient(QRect(0, 0, 400, 300));
    // Sends a model point to the view and back, which gives what a mouse click there would give.
    // The result may differ slightly from the input, and on the plan its height comes from the
    // topography and not from the z passed in. The checks therefore use the returned point.
    const auto clicked = [](C2DGMLayer* layer, Point3d at) { return layer->ClientToModel(layer->ModelToClient(at)); };
    struct Case {
        const char* what;
        C2DGMLayer* layer;
        Point3d at;
        bool atElevation; // else the clicked height
    };
    const Case cases[] = {
        {"plan, on the topography", f.plan, {150, 150, 0}, false},
        {"plan, off the topography", f.plan, {800, 400, 0}, true},
        {"section", f.section, {500, 0, -75}, false},
    };
    for (const Case& c : cases) {
        const Point3d p = clicked(c.layer, c.at);
        // Confirms the precondition of each case: off the topography the click has the null
        // height, elsewhere a real one. Without this check, a broken lookup could pass for a
        // working fallback.
        ASSERT_EQ(p.z == zr::strata::kGeoNullZ, c.atElevation) << c.what;
        // A null height is replaced by the plan's elevation, 100. In the other cases the clicked
        // height is kept.
        const double z = c.atElevation ? 100 : p.z;
        CDlgGeoModelAddFeaturePoint point(*c.layer, {p}, true, true);
        EXPECT_EQ(point.ZEdit()->text(), GmNumber(z)) << c.what;
        CDlgGeoModelOccurrencePoint dip(*c.layer, GMPoint5d{p.x, p.y, p.z, 10, 20, 0}, true);
        ASSERT_TRUE(dip.TryAccept()) << c.what;
        // The dip was accepted without choosing a stratum, so it lands in Sand, the first of the
        // column. It is appended, so back() is the one just added; the height must have been
        // replaced in the stored dip and not just in the display.
        EXPECT_EQ(c.layer->strataData.at(QStringLiteral("Sand")).occurrences.back().z, z) << c.what;
    }
    EXPECT_NEAR(clicked(f.plan, {150, 150, 0}).z, 40, 1e-9);
    // A boundary drawn across the edge of the topography.
    ScriptedRun<CDlgGeoModelAddFeaturePoint> run([](CDlgGeoModelAddFeaturePoint& d) {
        // A boundary has no height field, because its points have different heights and each keeps
        // its own. There is no go-on box either.
        EXPECT_EQ(d.ZEdit(), nullptr);
        EXPECT_EQ(d.GoOnCheck(), nullptr);
        gmpoint::ChooseStratum(d.StratumCombo(), QStringLiteral("Shale"));
        d.TryAccept();
    });
    // The fallback works point by point: the first point keeps the height of about 40 found on the
    // grid, and the second, off the grid, takes the plan's 100. One null height must not affect
    // the rest of the line.
    EXPECT_EQ(GeoModelAddMultiFeaturePointDlg(
                  f.model, *f.plan, {clicked(f.plan, {150, 150, 0}), clicked(f.plan, {800, 400, 0})}, nullptr),
              1);
    const auto& lines = f.plan->strataData.at(QStringLiteral("Shale")).featureLines;
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_NEAR(lines[0][0].z, 40, 0.5);
    EXPECT_EQ(lines[0][1].z, 100);
}

TEST_F(GeoModelPointDialogsTest, AddOccurrenceKeepsTheTypedDipAndTheOverturnedFlag)
{
    ScriptedRun<CDlgGeoModelOccurrencePoint> run([](CDlgGeoModelOccurrencePoint& d) {
        EXPECT_TRUE(d.Adding());
        // The fields are numbered 0 to 2 for x, y and z, 3 for the dip direction and 4 for the
        // dip. The numbers stay the same when the first three have no field, so code using them
        // must allow for a null pointer.
        EXPECT_EQ(d.Edit(0), nullptr); // the position is where it was drawn
        // A direction drawn due north after the plan's quarter turn.
        EXPECT_EQ(d.Edit(3)->text(), QStringLiteral("0"));
        EXPECT_EQ(d.Edit(4)->text(), QStringLiteral("0"));
        EXPECT_FALSE(d.OverturnedCheck()->isChecked()); // flag 0: upright
        gmpoint::ChooseStratum(d.StratumCombo(), QStringLiteral("Shale"));
        // The values sit at the edge of what is allowed: 359.5 is just below the excluded 360, and
        // 90 is the largest dip and is included.
        d.Edit(3)->setText(QStringLiteral("359.5"));
        d.Edit(4)->setText(QStringLiteral("90"));
        d.OverturnedCheck()->setChecked(true);
        d.GoOnCheck()->setChecked(false);
        d.TryAccept();
    });
    bool goOn = true;
    EXPECT_EQ(GeoModelAddOccurrencePointDlg(f.model, *f.plan, {500, 250, 80, 360, 0, 0}, goOn, nullptr), 1);
    EXPECT_FALSE(goOn);
    const auto& occ = f.plan->strataData.at(QStringLiteral("Shale")).occurrences;
    // Shale already had two dips, so the new one is the third and is found at the back.
    ASSERT_EQ(occ.size(), 3u);
    EXPECT_EQ(occ.back(), (GMPoint5d{500, 250, 80, 359.5, 90, 1}));
    EXPECT_GE(f.modified, 1);
}

TEST_F(GeoModelPointDialogsTest, AddingWithoutAColumnSaysSoAndShowsNothing)
{
    f.model.Strata().clear();
    // An empty script. If the dialog opened at all, its run counter would rise, and the test
    // expects it to stay at 0.
    ScriptedRun<CDlgGeoModelAddFeaturePoint> run([](CDlgGeoModelAddFeaturePoint&) {});
    bool goOn = true;
    EXPECT_EQ(GeoModelAddFeaturePointDlg(f.model, *f.plan, {1, 1, 1}, goOn, nullptr), 0);
    // The flag goes in as true and has to come back false. A caller that goes on adding while it
    // is true would otherwise repeat the same message again and again.
    EXPECT_FALSE(goOn);
    EXPECT_EQ(run.runs, 0);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().front().contains(QStringLiteral("strata"))) << Messages().front().toStdString();
}

// ---- typed input ----------------------------------------------------------------------

TEST_F(GeoModelPointDialogsTest, BadInputIsRefusedNamingTheFieldAndChangesNothing)
{
    enum Dlg { AddPoint, AddBoundary, AddDip, EditPoint, EditLine, EditDip, ShowSet };
    // One bad entry: which dialog, which field, what is typed and what the message must contain.
    // The expected text may be just a part of the message, since it is looked up with contains.
    struct Case {
        Dlg dialog;
        int field; // edit index (AddPoint: z; ShowSet: 0 symbol, 1 line); -1: the stratum
        const char* text;
        const char* expected; // in the message
    };
    // The values probe the limits: 100.5 is just above the top of the box at 100, 360 is the
    // excluded end of the directions and 90.01 is just above the steepest dip. "1e999" overflows
    // and "inf" and "nan" are not finite, so all three count as not being a number. A decimal
    // comma, as in "12,5", is not accepted.
    const Case cases[] = {
        {AddPoint, 0, "abc", "\"Z\" must be a number"},
        {AddPoint, 0, "", "\"Z\" must not be empty"},
        {AddPoint, 0, "inf", "\"Z\" must be a number"},
        {AddPoint, 0, "1e999", "\"Z\" must be a number"},
        {AddPoint, 0, "100.5", "\"Z\" is out of range: it must lie from -200 to 100"},
        {AddPoint, -1, "", "\"Ghost\" is not a stratum or fault of the model's column"},
        {AddBoundary, -1, "", "\"Ghost\" is not a stratum"},
        {EditLine, -1, "", "\"Ghost\" is not a stratum"},
        {EditDip, -1, "", "\"Ghost\" is not a stratum"},
        {AddDip, 3, "360", "\"Dip direction\" must be at least 0 and less than 360 degrees"},
        {AddDip, 3, "-0.5", "\"Dip direction\" must be at least 0"},
        {AddDip, 4, "90.01", "\"Dip\" must lie from 0 to 90 degrees"},
        {AddDip, 4, "-1", "\"Dip\" must lie from 0 to 90 degrees"},
        {AddDip, 4, "steep", "\"Dip\" must be a number"},
        {AddDip, -1, "", "\"Ghost\" is not a stratum"},
        {EditPoint, 0, "1000.1", "\"X\" is out of range: it must lie from 0 to 1000"},
        {EditPoint, 1, "-1", "\"Y\" is out of range"},
        {EditPoint, 2, "nan", "\"Z\" must be a number"},
        {EditPoint, -1, "", "\"Ghost\" is not a stratum"},
        {EditDip, 1, "12,5", "\"Y\" must be a number"},
        {EditDip, 3, "400", "\"Dip direction\""},
        {EditDip, 4, "100", "\"Dip\" must lie from 0 to 90 degrees"},
        {ShowSet, 0, "0", "\"Symbol size\" must be a positive number"},
        {ShowSet, 0, "1001", "\"Symbol size\" is out of range"},
        {ShowSet, 1, "wide", "\"Line width\" must be a number"},
    };
    const auto before = f.Snapshot(f.plan);
    for (const Case& c : cases) {
        // The records gather over the whole test. Without clearing them, the check for exactly one
        // message would fail from the second case on.
        zr::ZrUiScript::ClearRecords();
        const std::string what = std::to_string(int(c.dialog)) + "/" + std::to_string(c.field) + " '" + c.text + "'";
        bool accepted = true;
        switch (c.dialog) {
        case AddPoint: {
            // The point itself is valid, so the one message can come only from the value or
            // stratum set on the next line.
            CDlgGeoModelAddFeaturePoint d(*f.plan, {{5, 5, 50}}, true, true);
            c.field < 0 ? gmpoint::ChooseGhost(d.StratumCombo()) : d.ZEdit()->setText(QLatin1String(c.text));
            accepted = d.TryAccept();
            break;
        }
        case AddBoundary: {
            CDlgGeoModelAddFeaturePoint d(*f.plan, {{5, 5, 50}, {6, 6, 50}}, false, false);
            gmpoint::ChooseGhost(d.StratumCombo());
            accepted = d.TryAccept();
            break;
        }
        case EditLine: {
            CDlgGeoModelEditFeatureLine d(*f.plan, QStringLiteral("Sand"), 0, 0);
            gmpoint::ChooseGhost(d.StratumCombo());
            accepted = d.TryAccept();
            break;
        }
        case AddDip: {
            CDlgGeoModelOccurrencePoint d(*f.plan, GMPoint5d{5, 5, 50, 10, 10, 0}, true);
            c.field < 0 ? gmpoint::ChooseGhost(d.StratumCombo()) : d.Edit(c.field)->setText(QLatin1String(c.text));
            accepted = d.TryAccept();
            break;
        }
        case EditPoint: {
            // Opens the middle point of Sand's first line, (20, 20, 51). All its coordinates lie
            // in the box, so the typed value alone causes the refusal.
            CDlgGeoModelEditFeaturePoint d(*f.plan, QStringLiteral("Sand"), 0, 1);
            c.field < 0 ? gmpoint::ChooseGhost(d.StratumCombo()) : d.Edit(c.field)->setText(QLatin1String(c.text));
            accepted = d.TryAccept();
            break;
        }
        case EditDip: {
            CDlgGeoModelOccurrencePoint d(*f.plan, QStringLiteral("Shale"), 1);
            c.field < 0 ? gmpoint::ChooseGhost(d.StratumCombo()) : d.Edit(c.field)->setText(QLatin1String(c.text));
            accepted = d.TryAccept();
            break;
        }
        case ShowSet: {
            CDlgGeoModelLayerShowSet d(*f.plan);
            (c.field == 0 ? d.SymbolSizeEdit() : d.LineWidthEdit())->setText(QLatin1String(c.text));
            accepted = d.TryAccept();
            break;
        }
        }
        EXPECT_FALSE(accepted) << what;
        // Exactly one message for one bad field. The ASSERT stops the test before front() is
        // called on an empty list.
        ASSERT_EQ(Messages().size(), 1) << what;
        EXPECT_TRUE(Messages().front().contains(QLatin1String(c.expected))) << what << ": "
                                                                            << Messages().front().toStdString();
    }
    // Checked once after all the cases: a refused dialog that had stored part of its input in any
    // of them would show up here.
    EXPECT_TRUE(gmpoint::SameData(before, f.plan->strataData));
    EXPECT_EQ(f.plan->symbolSize, 6);
    EXPECT_EQ(f.modified, 0);
}

TEST_F(GeoModelPointDialogsTest, CoordinatesLeftAsTheyWereNeedNotLieInTheBox)
{
    // Measured before the box was made smaller: still editable for its stratum.
    f.plan->strataData[QStringLiteral("Sand")].featureLines[1][0] = {40, 40, 250};
    // The height of 250 lies above the top of the box at 100. The dialog checks the range just for
    // coordinates that were changed, and here the stratum alone changes, so the accept goes
    // through and the height moves over as it is.
    CDlgGeoModelEditFeaturePoint d(*f.plan, QStringLiteral("Sand"), 1, 0);
    gmpoint::ChooseStratum(d.StratumCombo(), QStringLiteral("Shale"));
    ASSERT_TRUE(d.TryAccept());
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Shale")).featureLines,
              (std::vector<std::vector<Point3d>>{{{40, 40, 250}}}));
}

TEST_F(GeoModelPointDialogsTest, CancelChangesNothing)
{
    const auto plan = f.Snapshot(f.plan);
    const auto section = f.Snapshot(f.section);
    const double symbolSize = f.plan->symbolSize;
    // Each dialog gets something typed into it, then Cancel.
    const auto typeAndCancel = [](QDialog& d) {
        for (QLineEdit* e : d.findChildren<QLineEdit*>())
            e->setText(QStringLiteral("7"));
        for (QCheckBox* b : d.findChildren<QCheckBox*>())
            b->setChecked(!b->isChecked());
        for (QComboBox* c : d.findChildren<QComboBox*>())
            c->setCurrentIndex(c->count() - 1);
        for (QTableView* t : d.findChildren<QTableView*>()) {
            t->model()->setData(t->model()->index(0, t->model()->columnCount() - 1), QStringLiteral("7"));
            t->selectAll();
        }
        // The delete button is found by its object name and not by its text, which depends on the
        // language.
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->objectName() == QLatin1String("delete"))
                b->click();
        d.reject();
    };
    // Replaces the way modal dialogs are run: each one is filled in and rejected at once, and its
    // result is returned as if a user had closed it.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        typeAndCancel(d);
        return d.result();
    });
    bool goOn = true;
    EXPECT_EQ(GeoModelAddFeaturePointDlg(f.model, *f.plan, {1, 2, 3}, goOn, nullptr), 0);
    EXPECT_EQ(GeoModelAddOccurrencePointDlg(f.model, *f.plan, {1, 2, 3, 4, 5, 0}, goOn, nullptr), 0);
    EXPECT_EQ(GeoModelAddMultiFeaturePointDlg(f.model, *f.section, {{1, 0, 2}, {3, 0, 4}}, nullptr), 0);
    EXPECT_EQ(GeoModelEditFeaturePointDlg(f.model, *f.plan, QStringLiteral("Sand"), 0, 2, nullptr), 0);
    EXPECT_EQ(GeoModelEditMultiFeaturePointDlg(f.model, *f.plan, QStringLiteral("Sand"), 0, 1, nullptr), 0);
    EXPECT_EQ(GeoModelEditOccurrencePointDlg(f.model, *f.plan, QStringLiteral("Shale"), 0, nullptr), 0);
    EXPECT_EQ(GeoModelModifyStrataFeaturePointDlg(f.model, *f.plan, QStringLiteral("Sand"), nullptr), 0);
    EXPECT_EQ(GeoModelModifyStrataOccurrencePointDlg(f.model, *f.plan, QStringLiteral("Shale"), nullptr), 0);
    EXPECT_EQ(GeoModelLayerShowSetDlg(*f.plan, nullptr), 0);
    // The runner refers to local objects of this test, so it has to be removed before they go out
    // of scope.
    zr::ZrModalDialog::SetRunner({});
    // The comparison covers both layers, since the boundary dialog above was opened on the section
    // and the others on the plan.
    EXPECT_TRUE(gmpoint::SameData(plan, f.plan->strataData));
    EXPECT_TRUE(gmpoint::SameData(section, f.section->strataData));
    EXPECT_EQ(f.plan->symbolSize, symbolSize);
    EXPECT_FALSE(f.plan->IsHideFeature());
    EXPECT_EQ(f.modified, 0);
    // Nothing is left drawn on the view once they have gone.
    EXPECT_TRUE(zr::strata::DialogEditPoints().features.empty());
    EXPECT_FALSE(zr::strata::DialogEditPoints().showCurOccurrence);
}

TEST_F(GeoModelPointDialogsTest, PointsThatAreNotThereGetNoDialog)
{
    int runs = 0;
    // Accepts whatever is opened, so a dialog that should not appear is counted and closed instead
    // of blocking the test.
    zr::ZrModalDialog::SetRunner([&](QDialog&) {
        ++runs;
        return int(QDialog::Accepted);
    });
    const QString sand = QStringLiteral("Sand"), shale = QStringLiteral("Shale");
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    // An empty model that does not own the plan. The indexes in that case are valid for the plan
    // itself, so the refusal has to come from checking that the layer belongs to the model.
    ZrGeoModelBase other;
    const Case cases[] = {
        {"line past the end", [&] { return GeoModelEditFeaturePointDlg(f.model, *f.plan, sand, 2, 0, nullptr); }},
        {"negative line", [&] { return GeoModelEditFeaturePointDlg(f.model, *f.plan, sand, -1, 0, nullptr); }},
        {"point past the end", [&] { return GeoModelEditFeaturePointDlg(f.model, *f.plan, sand, 1, 1, nullptr); }},
        {"no such stratum", [&] { return GeoModelEditFeaturePointDlg(f.model, *f.plan, shale, 0, 0, nullptr); }},
        {"line: index past", [&] { return GeoModelEditMultiFeaturePointDlg(f.model, *f.plan, sand, 0, 3, nullptr); }},
        {"line: negative", [&] { return GeoModelEditMultiFeaturePointDlg(f.model, *f.plan, sand, 0, -1, nullptr); }},
        {"line: on a section", [&] { return GeoModelEditMultiFeaturePointDlg(f.model, *f.section, sand, 0, 0, nullptr); }},
        {"dip past the end", [&] { return GeoModelEditOccurrencePointDlg(f.model, *f.plan, shale, 2, nullptr); }},
        {"dip of a stratum without", [&] { return GeoModelEditOccurrencePointDlg(f.model, *f.plan, sand, 0, nullptr); }},
        {"modify: no data", [&] { return GeoModelModifyStrataFeaturePointDlg(f.model, *f.section, sand, nullptr); }},
        {"modify dips: no data", [&] { return GeoModelModifyStrataOccurrencePointDlg(f.model, *f.plan, sand + 'x', nullptr); }},
        {"another model's layer", [&] { return GeoModelEditFeaturePointDlg(other, *f.plan, sand, 0, 0, nullptr); }},
        {"boundary of no points", [&] { return GeoModelAddMultiFeaturePointDlg(f.model, *f.plan, {}, nullptr); }},
        {"point without a place", [&] {
             bool goOn = true;
             // NaN compares as neither inside nor outside a range, so a position like this needs a
             // check of its own.
             return GeoModelAddFeaturePointDlg(f.model, *f.plan, {std::nan(""), 0, 0}, goOn, nullptr);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(runs, 0) << c.what;
        // Reset so that one case that opens a dialog does not make the following cases fail too.
        runs = 0;
    }
    zr::ZrModalDialog::SetRunner({});
}

// ---- editing ---------------------------------------------------------------------------

TEST_F(GeoModelPointDialogsTest, EditFeaturePointInPlaceOrIntoAnotherStratum)
{
    {
        ScriptedRun<CDlgGeoModelEditFeaturePoint> run([](CDlgGeoModelEditFeaturePoint& d) {
            EXPECT_EQ(ChosenStratum(d.StratumCombo()), QStringLiteral("Sand"));
            EXPECT_EQ(d.Edit(0)->text(), QStringLiteral("20"));
            d.Edit(2)->setText(QStringLiteral("-3.25"));
            // The view marks the point where it is being put.
            EXPECT_TRUE(zr::strata::DialogEditPoints().showCurFeature);
            // The marker on the view follows the typed height at once, before the dialog is
            // accepted, while the stored point still has z = 51.
            EXPECT_EQ(zr::strata::DialogEditPoints().curFeature, (Point3d{20, 20, -3.25}));
            d.TryAccept();
        });
        EXPECT_EQ(GeoModelEditFeaturePointDlg(f.model, *f.plan, QStringLiteral("Sand"), 0, 1, nullptr), 1);
    }
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Sand")).featureLines[0][1], (Point3d{20, 20, -3.25}));
    EXPECT_FALSE(zr::strata::DialogEditPoints().showCurFeature);
    {
        // OK without a change changes nothing.
        ScriptedRun<CDlgGeoModelEditFeaturePoint> run([](CDlgGeoModelEditFeaturePoint& d) { d.TryAccept(); });
        const int modified = f.modified;
        // Returns 0, the same as after Cancel, so a caller can take 1 to mean that the data
        // changed. The modified count stays where it was.
        EXPECT_EQ(GeoModelEditFeaturePointDlg(f.model, *f.plan, QStringLiteral("Sand"), 0, 1, nullptr), 0);
        EXPECT_EQ(f.modified, modified);
    }
    {
        // The middle point to the fault: the line closes up behind it.
        ScriptedRun<CDlgGeoModelEditFeaturePoint> run([](CDlgGeoModelEditFeaturePoint& d) {
            gmpoint::ChooseStratum(d.StratumCombo(), QStringLiteral("F1"));
            d.Edit(0)->setText(QStringLiteral("25"));
            d.TryAccept();
        });
        // The change of x from 20 to 25 and the change of stratum are applied together. The point
        // leaves Sand's line, whose other two points are joined, and becomes a line of one point,
        // (25, 20, -3.25), in the fault.
        EXPECT_EQ(GeoModelEditFeaturePointDlg(f.model, *f.plan, QStringLiteral("Sand"), 0, 1, nullptr), 1);
    }
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Sand")).featureLines,
              (std::vector<std::vector<Point3d>>{{{10, 10, 50}, {30, 30, 52}}, {{40, 40, 53}}}));
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("F1")).featureLines,
              (std::vector<std::vector<Point3d>>{{{25, 20, -3.25}}}));
    {
        // The only point of a line: the emptied line goes.
        ScriptedRun<CDlgGeoModelEditFeaturePoint> run([](CDlgGeoModelEditFeaturePoint& d) {
            gmpoint::ChooseStratum(d.StratumCombo(), QStringLiteral("Shale"));
            d.TryAccept();
        });
        EXPECT_EQ(GeoModelEditFeaturePointDlg(f.model, *f.plan, QStringLiteral("Sand"), 1, 0, nullptr), 1);
    }
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Sand")).featureLines.size(), 1u);
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Shale")).featureLines,
              (std::vector<std::vector<Point3d>>{{{40, 40, 53}}}));
}

TEST_F(GeoModelPointDialogsTest, EditFeatureLineStartsAtTheGivenPointAndEditsTheWholeLine)
{
    {
        ScriptedRun<CDlgGeoModelEditFeatureLine> run([this](CDlgGeoModelEditFeatureLine& d) {
            QAbstractItemModel* m = d.Table()->model();
            ASSERT_EQ(m->rowCount(), 3);
            // The last but one argument of the call below is the point to start at, 2, and it
            // becomes the current row of the table.
            EXPECT_EQ(d.Table()->currentIndex().row(), 2);
            // A reference to the state the view draws from, shared by all the dialogs. It is read
            // again further down without being fetched anew, and shows what the dialog has put
            // there by then.
            const auto& shown = zr::strata::DialogEditPoints();
            EXPECT_EQ(shown.features.size(), 3u);
            EXPECT_EQ(shown.curFeature, (Point3d{30, 30, 52}));
            // A bad cell is refused naming row and column; the cell keeps its value.
            EXPECT_FALSE(m->setData(m->index(0, 1), QStringLiteral("north")));
            // The value 101 is one above the top of the box. The table checks the range as each
            // cell is entered, not just when the dialog is accepted.
            EXPECT_FALSE(m->setData(m->index(1, 2), QStringLiteral("101")));
            // The refusals are told once the edit is over.
            QCoreApplication::processEvents();
            ASSERT_EQ(Messages().size(), 2);
            // Rows and columns are counted from 0 in the model but rows from 1 in the message, so
            // index 0 is told as row 1.
            EXPECT_TRUE(Messages()[0].contains(QStringLiteral("Row 1, \"Y\" must be a number")))
                << Messages()[0].toStdString();
            EXPECT_TRUE(Messages()[1].contains(QStringLiteral("Row 2: \"Z\" is out of range")))
                << Messages()[1].toStdString();
            EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("10"));
            EXPECT_TRUE(m->setData(m->index(0, 1), QStringLiteral(" 11.5 ")));
            d.Table()->setCurrentIndex(m->index(0, 0));
            // Making a row current moves the marker to its point, including the cell edited just
            // before, 11.5, which is not stored in the layer yet.
            EXPECT_EQ(shown.curFeature, (Point3d{10, 11.5, 50}));
            EXPECT_GT(f.refreshes, 0);
            d.TryAccept();
        });
        EXPECT_EQ(GeoModelEditMultiFeaturePointDlg(f.model, *f.plan, QStringLiteral("Sand"), 0, 2, nullptr), 1);
    }
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Sand")).featureLines[0],
              (std::vector<Point3d>{{10, 11.5, 50}, {20, 20, 51}, {30, 30, 52}}));
    {
        // The whole line to another stratum.
        ScriptedRun<CDlgGeoModelEditFeatureLine> run([](CDlgGeoModelEditFeatureLine& d) {
            gmpoint::ChooseStratum(d.StratumCombo(), QStringLiteral("Shale"));
            d.TryAccept();
        });
        // The line goes over with its points in their order and with the earlier edit of 11.5. In
        // Sand the remaining line moves up from index 1 to index 0.
        EXPECT_EQ(GeoModelEditMultiFeaturePointDlg(f.model, *f.plan, QStringLiteral("Sand"), 0, 0, nullptr), 1);
    }
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Sand")).featureLines,
              (std::vector<std::vector<Point3d>>{{{40, 40, 53}}}));
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Shale")).featureLines,
              (std::vector<std::vector<Point3d>>{{{10, 11.5, 50}, {20, 20, 51}, {30, 30, 52}}}));
    EXPECT_TRUE(zr::strata::DialogEditPoints().features.empty());
}

TEST_F(GeoModelPointDialogsTest, EditOccurrenceChangesEveryFieldOrMovesItToAnotherStratum)
{
    {
        ScriptedRun<CDlgGeoModelOccurrencePoint> run([](CDlgGeoModelOccurrencePoint& d) {
            EXPECT_FALSE(d.Adding());
            EXPECT_EQ(d.GoOnCheck(), nullptr);
            EXPECT_TRUE(d.OverturnedCheck()->isChecked()); // stored flag 1
            // In field order: x, y, z, direction and dip. The direction 0 is the lowest value
            // allowed.
            const char* typed[5] = {"210", "220", "-50", "0", "89.5"};
            for (int i = 0; i < 5; ++i)
                d.Edit(i)->setText(QLatin1String(typed[i]));
            d.OverturnedCheck()->setChecked(false);
            // The marker takes over the typed numbers, but its flag is still the stored 1 although
            // the box has just been cleared. The cleared flag shows in the dip that is stored on
            // accepting, checked below.
            EXPECT_EQ(zr::strata::DialogEditPoints().curOccurrence, (GMPoint5d{210, 220, -50, 0, 89.5, 1}));
            d.TryAccept();
        });
        EXPECT_EQ(GeoModelEditOccurrencePointDlg(f.model, *f.plan, QStringLiteral("Shale"), 1, nullptr), 1);
    }
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Shale")).occurrences[1], (GMPoint5d{210, 220, -50, 0, 89.5, 0}));
    ScriptedRun<CDlgGeoModelOccurrencePoint> run([](CDlgGeoModelOccurrencePoint& d) {
        gmpoint::ChooseStratum(d.StratumCombo(), QStringLiteral("Sand"));
        d.TryAccept();
    });
    // Moves the first dip unchanged. Shale is left with the one edited before, which moves from
    // index 1 to index 0.
    EXPECT_EQ(GeoModelEditOccurrencePointDlg(f.model, *f.plan, QStringLiteral("Shale"), 0, nullptr), 1);
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Shale")).occurrences,
              (std::vector<GMPoint5d>{{210, 220, -50, 0, 89.5, 0}}));
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Sand")).occurrences,
              (std::vector<GMPoint5d>{{100, 100, 60, 45, 30, 0}}));
}

// ---- the stratum tables of the model tree --------------------------------------------------

TEST_F(GeoModelPointDialogsTest, ModifyFeaturePointsDeletesMovesAndEditsRows)
{
    f.plan->strataData[QStringLiteral("Sand")].featureLines.push_back({{60, 60, 0}, {70, 70, 0}});
    ScriptedRun<CDlgGeoModelModifyStrataPoints> run([this](CDlgGeoModelModifyStrataPoints& d) {
        QAbstractItemModel* m = d.Table()->model();
        ASSERT_EQ(m->rowCount(), 6);
        // The line number and the point number come first, then X, Y and Z in the columns 2 to 4.
        // The two numbers are counted from 1.
        ASSERT_EQ(m->columnCount(), 5);
        EXPECT_EQ(m->data(m->index(3, 0)).toInt(), 2); // line 2, point 1
        EXPECT_EQ(m->data(m->index(3, 1)).toInt(), 1);
        const auto& shown = zr::strata::DialogEditPoints();
        EXPECT_EQ(shown.features.size(), 6u);
        EXPECT_FALSE(shown.showCurFeature);
        // NoUpdate moves the current row without selecting it, which shows that the marker follows
        // the current row and not the selection.
        d.Table()->selectionModel()->setCurrentIndex(m->index(4, 2), QItemSelectionModel::NoUpdate);
        EXPECT_TRUE(shown.showCurFeature);
        EXPECT_EQ(shown.curFeature, (Point3d{60, 60, 0}));

        // Moving needs rows and another stratum of the column.
        d.Table()->selectionModel()->clearSelection();
        EXPECT_FALSE(d.MoveSelected());
        gmpoint::SelectRows(d.Table(), {1, 2, 5});
        gmpoint::ChooseStratum(d.TargetCombo(), QStringLiteral("Sand"));
        EXPECT_FALSE(d.MoveSelected());
        gmpoint::ChooseGhost(d.TargetCombo());
        EXPECT_FALSE(d.MoveSelected());
        // One message for each of the three refused moves: no rows selected, the stratum the
        // points already belong to, and a stratum outside the column. The selection survives the
        // refusals and is used by the move that follows.
        EXPECT_EQ(Messages().size(), 3);
        EXPECT_TRUE(Messages()[2].contains(QStringLiteral("\"Ghost\" is not a stratum")));

        // Points 2 and 3 of line 1 and point 2 of line 3 to the fault.
        gmpoint::ChooseStratum(d.TargetCombo(), QStringLiteral("F1"));
        EXPECT_TRUE(d.MoveSelected());
        // Left are (10, 10, 50), (40, 40, 53) and (60, 60, 0). The numbers of the rows change with
        // each move or deletion, so a row index taken before it must not be used after it.
        ASSERT_EQ(m->rowCount(), 3);
        EXPECT_EQ(shown.features.size(), 3u);
        // The one-point line goes.
        gmpoint::SelectRows(d.Table(), {1});
        d.DeleteButton()->click();
        ASSERT_EQ(m->rowCount(), 2);
        // After the deletion row 1 is (60, 60, 0), and column 4 is its Z. The line and point
        // numbers follow from the position of a point, so their columns cannot be edited.
        EXPECT_TRUE(m->setData(m->index(1, 4), QStringLiteral("-20")));
        EXPECT_FALSE(m->flags(m->index(0, 0)).testFlag(Qt::ItemIsEditable));
        d.TryAccept();
    });
    EXPECT_EQ(GeoModelModifyStrataFeaturePointDlg(f.model, *f.plan, QStringLiteral("Sand"), nullptr), 1);
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Sand")).featureLines,
              (std::vector<std::vector<Point3d>>{{{10, 10, 50}}, {{60, 60, -20}}}));
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("F1")).featureLines,
              (std::vector<std::vector<Point3d>>{{{20, 20, 51}, {30, 30, 52}}, {{70, 70, 0}}}));
    EXPECT_GE(f.modified, 1);
    // Emptied when it closed.
    EXPECT_TRUE(zr::strata::DialogEditPoints().features.empty());
    EXPECT_FALSE(zr::strata::DialogEditPoints().showCurFeature);
}

TEST_F(GeoModelPointDialogsTest, ARefusedCellIsToldOnceAfterTheEditInTheUsersLanguage)
{
    // Told from inside the commit, the box would take the editor's focus
    // and the editor would commit (and be refused) a second time.
    const struct {
        int language;
        const char* caption;
    } cases[] = {{1, "Tip!"}, {0, "提示！"}};
    for (const auto& c : cases) {
        zr::SetLanguage(c.language);
        zr::ZrUiScript::ClearRecords();
        // The table model is used without a view or dialog, so the message can come from the model
        // alone.
        GmPointTable table({GmPointColumn::X, GmPointColumn::Y, GmPointColumn::Z}, f.model, nullptr);
        table.SetRows({GmPointRow{}});
        const QVariant before = table.data(table.index(0, 0));
        EXPECT_FALSE(table.setData(table.index(0, 0), QStringLiteral("east")));
        // At this point setData has returned false, the message is still waiting in the event
        // queue and the cell has its old value.
        EXPECT_TRUE(Messages().isEmpty()) << c.language;
        EXPECT_EQ(table.data(table.index(0, 0)), before) << c.language;
        QCoreApplication::processEvents();
        ASSERT_EQ(Messages().size(), 1) << c.language;
        EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QString::fromUtf8(c.caption)}) << c.language;
        // A second round of events, to show that the message was queued once and does not come
        // back.
        QCoreApplication::processEvents();
        EXPECT_EQ(Messages().size(), 1) << c.language;
    }
    zr::SetLanguage(1);
}

TEST_F(GeoModelPointDialogsTest, ModifyOccurrencesEditsTheFlagAndMovesRows)
{
    ScriptedRun<CDlgGeoModelModifyStrataPoints> run([](CDlgGeoModelModifyStrataPoints& d) {
        QAbstractItemModel* m = d.Table()->model();
        ASSERT_EQ(m->rowCount(), 2);
        // The columns are x, y, z, direction, dip and the overturned flag. Unlike the table of
        // feature points, this one has no line and point numbers in front, so the column indexes
        // of the two tables differ.
        ASSERT_EQ(m->columnCount(), 6);
        const auto& shown = zr::strata::DialogEditPoints();
        EXPECT_EQ(shown.occurrences.size(), 2u);
        EXPECT_TRUE(shown.features.empty());
        EXPECT_EQ(m->data(m->index(1, 5), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The flag is read and written through the check state role and not as text, so an edit
        // has to pass that role.
        EXPECT_TRUE(m->setData(m->index(0, 5), Qt::Checked, Qt::CheckStateRole));
        EXPECT_FALSE(m->setData(m->index(0, 3), QStringLiteral("360")));
        EXPECT_FALSE(m->setData(m->index(0, 4), QStringLiteral("91")));
        EXPECT_TRUE(m->setData(m->index(0, 4), QStringLiteral("35")));
        // Lets the two queued refusals be shown while the dialog is still open. They are counted
        // after it has closed.
        QCoreApplication::processEvents();
        d.Table()->selectionModel()->setCurrentIndex(m->index(0, 0), QItemSelectionModel::NoUpdate);
        EXPECT_TRUE(shown.showCurOccurrence);
        EXPECT_EQ(shown.curOccurrence, (GMPoint5d{100, 100, 60, 45, 35, 1}));
        gmpoint::SelectRows(d.Table(), {1});
        gmpoint::ChooseStratum(d.TargetCombo(), QStringLiteral("Sand"));
        // Row 1 is the dip with the stored flag 1, and it keeps the flag in Sand. The edited row 0
        // stays in Shale.
        EXPECT_TRUE(d.MoveSelected());
        d.TryAccept();
    });
    EXPECT_EQ(GeoModelModifyStrataOccurrencePointDlg(f.model, *f.plan, QStringLiteral("Shale"), nullptr), 1);
    // Just the direction 360 and the dip 91 were refused. The move and the accept add no message.
    EXPECT_EQ(Messages().size(), 2);
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Shale")).occurrences,
              (std::vector<GMPoint5d>{{100, 100, 60, 45, 35, 1}}));
    EXPECT_EQ(f.plan->strataData.at(QStringLiteral("Sand")).occurrences,
              (std::vector<GMPoint5d>{{200, 200, 61, 90, 10, 1}}));
    EXPECT_TRUE(zr::strata::DialogEditPoints().occurrences.empty());
    EXPECT_FALSE(zr::strata::DialogEditPoints().showCurOccurrence);
}

TEST_F(GeoModelPointDialogsTest, ModifyTableTakesALargeStratumAtOnce)
{
    // One line of 200000 points. Removing them row by row, with work for the remaining rows each
    // time, would grow with the square of the count and hold up the test, so deletion has to
    // handle the selection as a whole.
    std::vector<Point3d> line;
    for (int i = 0; i < 200000; ++i)
        line.push_back({double(i % 1000), double(i % 500), 0});
    f.plan->strataData[QStringLiteral("Shale")].featureLines = {line};
    CDlgGeoModelModifyStrataPoints d(*f.plan, QStringLiteral("Shale"), CDlgGeoModelModifyStrataPoints::Kind::Features);
    ASSERT_EQ(d.Table()->model()->rowCount(), 200000);
    d.Table()->selectAll();
    d.DeleteSelected();
    EXPECT_EQ(d.Table()->model()->rowCount(), 0);
    ASSERT_TRUE(d.TryAccept());
    // The lines are gone but the entry for Shale must still be there, because it also holds two
    // dips; at() would throw if it had been removed.
    EXPECT_TRUE(f.plan->strataData.at(QStringLiteral("Shale")).featureLines.empty());
}

// ---- the layer's display ---------------------------------------------------------------

TEST_F(GeoModelPointDialogsTest, LayerShowSetChangesSizesAndHidingAndMarksTheModel)
{
    {
        // Accepting without a change returns 0 and does not mark the model, the same rule as for
        // editing a point.
        ScriptedRun<CDlgGeoModelLayerShowSet> run([](CDlgGeoModelLayerShowSet& d) { d.TryAccept(); });
        EXPECT_EQ(GeoModelLayerShowSetDlg(*f.plan, nullptr), 0);
        EXPECT_EQ(f.modified, 0);
    }
    ScriptedRun<CDlgGeoModelLayerShowSet> run([](CDlgGeoModelLayerShowSet& d) {
        EXPECT_EQ(d.HideFeaturesCheck()->text(), QStringLiteral("Hide Feature Points"));
        EXPECT_EQ(d.HideOccurrencesCheck()->text(), QStringLiteral("Hide Occurrence"));
        d.SymbolSizeEdit()->setText(QStringLiteral("9"));
        d.LineWidthEdit()->setText(QStringLiteral("0.5"));
        d.HideOccurrencesCheck()->setChecked(true);
        d.TryAccept();
    });
    EXPECT_EQ(GeoModelLayerShowSetDlg(*f.plan, nullptr), 1);
    EXPECT_EQ(f.plan->symbolSize, 9);
    // The width 0.5 shows that fractions are kept and not rounded to whole pixels.
    EXPECT_EQ(f.plan->lineWidth, 0.5);
    EXPECT_TRUE(f.plan->IsHideOccurrence());
    EXPECT_FALSE(f.plan->IsHideFeature());
    EXPECT_GE(f.modified, 1); // the hide flag marks it too
    // Hidden dips are no longer picked.
    std::vector<zr::strata::SingleOccurrence> occ;
    // Returns false although Shale still has its two dips in the layer. Hiding affects drawing and
    // picking, not the data.
    EXPECT_FALSE(f.plan->FindStrataOccurrence(QStringLiteral("Shale"), occ));
}

// ---- how they look ---------------------------------------------------------------------

TEST_F(GeoModelPointDialogsTest, LabelsReadInFullInBothLanguages)
{
    // Empty when the variable is not set, and then no pictures are written. The directory it names
    // is not created here.
    const QString shots = qEnvironmentVariable("ZR_DIALOG_SHOTS");
    for (int language : {1, 0}) {
        zr::SetLanguage(language);
        // Built anew for each language after it has been set, and destroyed at the end of the
        // pass, so no dialog carries texts over from the other language.
        std::vector<std::unique_ptr<QDialog>> dialogs;
        dialogs.push_back(std::make_unique<CDlgGeoModelAddFeaturePoint>(*f.plan, std::vector<Point3d>{{5, 5, 50}},
                                                                        true, true));
        dialogs.push_back(std::make_unique<CDlgGeoModelAddFeaturePoint>(
            *f.plan, std::vector<Point3d>{{5, 5, 50}, {6, 6, 50}}, false, false));
        dialogs.push_back(std::make_unique<CDlgGeoModelOccurrencePoint>(*f.plan, GMPoint5d{5, 5, 50, 10, 20, 0}, true));
        dialogs.push_back(std::make_unique<CDlgGeoModelOccurrencePoint>(*f.plan, QStringLiteral("Shale"), 0));
        dialogs.push_back(std::make_unique<CDlgGeoModelEditFeaturePoint>(*f.plan, QStringLiteral("Sand"), 0, 0));
        dialogs.push_back(std::make_unique<CDlgGeoModelEditFeatureLine>(*f.plan, QStringLiteral("Sand"), 0, 1));
        dialogs.push_back(std::make_unique<CDlgGeoModelModifyStrataPoints>(
            *f.plan, QStringLiteral("Sand"), CDlgGeoModelModifyStrataPoints::Kind::Features));
        dialogs.push_back(std::make_unique<CDlgGeoModelModifyStrataPoints>(
            *f.plan, QStringLiteral("Shale"), CDlgGeoModelModifyStrataPoints::Kind::Occurrences));
        dialogs.push_back(std::make_unique<CDlgGeoModelLayerShowSet>(*f.plan));
        int n = 0;
        for (auto& dialog : dialogs) {
            // The layout gives the widgets their final widths when the dialog is shown. Measuring
            // them before that would compare sizes that have not been worked out yet.
            dialog->show();
            const std::string what = dialog->windowTitle().toStdString();
            for (QLabel* label : dialog->findChildren<QLabel*>())
                EXPECT_GE(label->width(), label->sizeHint().width()) << what << ": " << label->text().toStdString();
            for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
                EXPECT_GE(box->width(), box->sizeHint().width()) << what << ": " << box->text().toStdString();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                EXPECT_GE(button->width(), button->sizeHint().width()) << what << ": "
                                                                       << button->text().toStdString();
            // For the tables the header text is measured against the column width, with one pixel
            // of tolerance. Cell contents are not checked.
            for (QTableView* table : dialog->findChildren<QTableView*>())
                for (int c = 0; c < table->model()->columnCount(); ++c)
                    EXPECT_GE(table->columnWidth(c) + 1,
                              table->fontMetrics().horizontalAdvance(table->model()->headerData(c, Qt::Horizontal)
                                                                         .toString()))
                        << what << " column " << c;
            if (!shots.isEmpty())
                dialog->grab().save(QStringLiteral("%1/point-%2-%3.png").arg(shots).arg(language).arg(n));
            // Counts the dialogs within one language, so each picture has a name of its own made
            // of the language and this number.
            ++n;
        }
    }
    zr::SetLanguage(1);
}
