// The dialogs that edit the model's own inputs: new model, extent, series
// and strata, fault relations, plans, sections and layer properties.
#include "GeoModelDialogsTestSupport.h"
#include "TestSupport.h"

#include "geomodel/dialogs/CDlgGeoModelAddPlan.h"
#include "geomodel/dialogs/CDlgGeoModelAddSection.h"
#include "geomodel/dialogs/CDlgGeoModelExtent.h"
#include "geomodel/dialogs/CDlgGeoModelFaultRelation.h"
#include "geomodel/dialogs/CDlgGeoModelLayerProperty.h"
#include "geomodel/dialogs/CDlgGeoModelNewFile.h"
#include "geomodel/dialogs/CDlgGeoModelStrata.h"
#include "geomodel/dialogs/GeoModelDialogs.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include <functional>

using namespace zr::geomodel;
using zr::strata::Box3D;
using zr::strata::StrataParam;
using zr::strata::ZrGeoModelBase;
using gmdlgtest::ScriptedRun;

namespace gminput {

// The order is min X, max X, min Y, max Y, min Z, max Z. The sides differ in length (1000, 500 and
// 300), so swapped axes change a result. The tests below use these bounds for their limits and for
// the fit of a plan to its tab.
const Box3D kBox{0, 1000, 0, 500, -200, 100};

// Two series (youngest first), three strata, one fault offsetting the older series.
void MakeColumn(ZrGeoModelBase& model)
{
    model.Set3DBox(kBox);
    // The second field is the onlap flag of the series.
    model.Series() = {{QStringLiteral("Cover"), true}, {QStringLiteral("Basement"), false}};
    // Each entry holds kind, name, series, flag and colour. The flag of a stratum repeats the
    // onlap flag of its series; the flag of a fault means finite. A fault belongs to no series, so
    // that name is empty.
    model.Strata() = {
        {zr::strata::kStrataKindStratum, QStringLiteral("Sand"), QStringLiteral("Cover"), true, 0x00FFFF},
        {zr::strata::kStrataKindStratum, QStringLiteral("Shale"), QStringLiteral("Basement"), false, 0x808080},
        {zr::strata::kStrataKindStratum, QStringLiteral("Granite"), QStringLiteral("Basement"), false, 0x0000FF},
        {zr::strata::kStrataKindFault, QStringLiteral("F1"), QString(), true, 0},
    };
    // A row per fault and a column per series: F1 leaves Cover alone and offsets Basement.
    model.FaultOffsets() = {{false, true}};
}

} // namespace gminput

class GeoModelInputDialogsTest : public gmdlgtest::DialogTest {};

TEST_F(GeoModelInputDialogsTest, NewModelGivesPathGridAndBoxAndAppendsTheSuffix)
{
    zrtest::ScratchDir dir;
    const QString grid = dir.File(QStringLiteral("topo.grd"));
    {
        // The block closes the file when f is destroyed, so the whole grid is on disk before the
        // dialog reads it.
        QFile f(grid);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // As a GIS exports it: centre origin, blanks and tabs, CR LF.
        f.write("ncols 3\r\nnrows\t2\r\nxllcenter 100\r\nyllcenter 200\r\ncellsize 10\r\nNODATA_value -9999\r\n"
                "5 6 7\r\n8 9\t-9999\r\n");
    }
    ScriptedRun<CDlgGeoModelNewFile> run([&](CDlgGeoModelNewFile& d) {
        // Typed without a suffix; the path given back must end in .zrGModel.
        d.ModelPathEdit()->setText(dir.File(QStringLiteral("basin")));
        d.GridPathEdit()->setText(grid);
        // A failed ASSERT only leaves this lambda. The dialog is then never accepted, and the
        // check on the return value below stops the test.
        ASSERT_TRUE(d.FillBoxFromGrid());
        d.TryAccept();
    });
    QString path, gridOut;
    Box3D box;
    ASSERT_EQ(GeoModelNewFileDlg(path, gridOut, box, nullptr), 1);
    EXPECT_TRUE(path.endsWith(QStringLiteral("basin.zrGModel"))) << path.toStdString();
    EXPECT_TRUE(gridOut.endsWith(QStringLiteral("topo.grd")));
    // Three columns centred on 100, 110 and 120 give X 100 to 120, and two rows give Y 200 to 210.
    // Z runs from 5 to 9 because the -9999 cell is no data and is left out.
    EXPECT_EQ(box, (Box3D{100, 120, 200, 210, 5, 9}));
}

TEST_F(GeoModelInputDialogsTest, BadBoxIsRefusedNamingTheControl)
{
    // Each case spoils one bound of kBox. When a pair is out of order the message names the
    // maximum: -300 for Max Z is below the minimum of -200.
    const struct {
        int edit;
        const char* text;
        const char* named;
    } cases[] = {
        {0, "abc", "Min X"},  // not a number
        {1, "0", "Max X"},    // max equal to min
        {3, "-1", "Max Y"},   // max below min
        {5, "-300", "Max Z"}, // max below min
        {4, "", "Min Z"},     // empty
    };
    for (const auto& c : cases) {
        zr::ZrUiScript::ClearRecords();
        ZrGeoModelBase model;
        model.Set3DBox(gminput::kBox);
        CDlgGeoModelExtent dlg(model);
        dlg.Box().Edit(c.edit)->setText(QString::fromLatin1(c.text));
        EXPECT_FALSE(dlg.TryAccept()) << c.text;
        ASSERT_EQ(Messages().size(), 1) << c.text;
        EXPECT_TRUE(Messages().front().contains(QLatin1String(c.named))) << Messages().front().toStdString();
        EXPECT_EQ(model.Get3DBox(), gminput::kBox);
        // A refused box must not leave the dialog accepted, or a caller would take the bad input
        // for an OK.
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }
}

TEST_F(GeoModelInputDialogsTest, ExtentOkChangesTheBoxAndTheInputsUnchangedGivesZero)
{
    ZrGeoModelBase model;
    model.Set3DBox(gminput::kBox);
    {
        // OK without an edit: the dialog is accepted, yet the call answers 0 because nothing
        // changed.
        ScriptedRun<CDlgGeoModelExtent> run([](CDlgGeoModelExtent& d) { d.TryAccept(); });
        EXPECT_EQ(GeoModelModifyModelSetDlg(model, nullptr), 0);
    }
    // Taken after the run without changes, so the difference checked below belongs to the edit of
    // Max Z.
    const quint64 generation = model.Generation();
    ScriptedRun<CDlgGeoModelExtent> run([](CDlgGeoModelExtent& d) {
        // The blanks around the number are accepted and dropped.
        d.Box().Edit(5)->setText(QStringLiteral(" 250 "));
        d.TryAccept();
    });
    EXPECT_EQ(GeoModelModifyModelSetDlg(model, nullptr), 1);
    EXPECT_EQ(model.Get3DBox().maxZ, 250);
    EXPECT_NE(model.Generation(), generation);
}

TEST_F(GeoModelInputDialogsTest, CancelChangesNothing)
{
    ZrGeoModelBase model;
    gminput::MakeColumn(model);
    // These are copies, as auto drops any reference, so they keep the state from before the
    // dialogs ran.
    const auto series = model.Series();
    const auto strata = model.Strata();
    const auto offsets = model.FaultOffsets();
    const int layers = model.Get2DLayerCount();
    const quint64 generation = model.Generation();
    // Each dialog edited, then cancelled.
    {
        ScriptedRun<CDlgGeoModelStrata> run([](CDlgGeoModelStrata& d) {
            // Both calls work on the dialog's own rows; the model is written only on OK, so reject
            // needs nothing to undo.
            d.AddSeries();
            d.RemoveFault(0);
            d.reject();
        });
        EXPECT_EQ(GeoModelCreateStrataDlg(model, nullptr), 0);
    }
    {
        ScriptedRun<CDlgGeoModelFaultRelation> run([](CDlgGeoModelFaultRelation& d) {
            // A real change, since F1 does not offset Cover in the model.
            d.SetOffsets(0, 0, true);
            d.reject();
        });
        EXPECT_EQ(GeoModelFaultRelationDlg(model, nullptr), 0);
    }
    {
        ScriptedRun<CDlgGeoModelExtent> run([](CDlgGeoModelExtent& d) {
            // -50 is a valid minimum below the maximum of 1000, so it is the cancel and not a
            // refusal that keeps the box.
            d.Box().Edit(0)->setText(QStringLiteral("-50"));
            d.reject();
        });
        EXPECT_EQ(GeoModelModifyModelSetDlg(model, nullptr), 0);
    }
    {
        ScriptedRun<CDlgGeoModelAddPlan> run([](CDlgGeoModelAddPlan& d) { d.reject(); });
        EXPECT_EQ(GeoModelAddPlanDlg(model, QRect(0, 0, 400, 300), nullptr), 0);
    }
    EXPECT_EQ(model.Series(), series);
    EXPECT_EQ(model.Strata(), strata);
    EXPECT_EQ(model.FaultOffsets(), offsets);
    EXPECT_EQ(model.Get3DBox(), gminput::kBox);
    EXPECT_EQ(model.Get2DLayerCount(), layers);
    // The generation moves when the inputs change, so an equal value shows that drawings and
    // results were not marked as out of date either.
    EXPECT_EQ(model.Generation(), generation);
}

TEST_F(GeoModelInputDialogsTest, StrataDialogRefusesRepeatedAndEmptyNames)
{
    // Names are compared without outer blanks and without regard to case, over the whole column: "
    // cover " meets "Cover", "SAND" in Basement meets "Sand" in Cover, and a fault may not share a
    // stratum's name. A name of blanks alone counts as empty. Cover has a single stratum, so
    // removing it leaves that series with none.
    const struct {
        const char* what;
        std::function<void(CDlgGeoModelStrata&)> edit;
        const char* message;
    } cases[] = {
        {"series twice", [](CDlgGeoModelStrata& d) { d.SeriesRows()[1].name = QStringLiteral(" cover "); },
         "\"cover\" is used more than once"},
        {"stratum as in another series",
         [](CDlgGeoModelStrata& d) { d.SeriesRows()[1].strata[0].name = QStringLiteral("SAND"); },
         "\"SAND\" is used more than once"},
        {"fault named as a stratum", [](CDlgGeoModelStrata& d) { d.FaultRows()[0].name = QStringLiteral("Granite"); },
         "\"Granite\" is used more than once"},
        {"empty stratum", [](CDlgGeoModelStrata& d) { d.SeriesRows()[0].strata[0].name = QStringLiteral("  "); },
         "must not be empty"},
        {"series without strata", [](CDlgGeoModelStrata& d) { d.RemoveStratum(0, 0); }, "has no stratum"},
    };
    for (const auto& c : cases) {
        zr::ZrUiScript::ClearRecords();
        ZrGeoModelBase model;
        gminput::MakeColumn(model);
        const auto strata = model.Strata();
        CDlgGeoModelStrata dlg(model);
        // The edit goes straight into the dialog's rows, past the tables, so the checks of
        // TryAccept are tested on their own.
        c.edit(dlg);
        EXPECT_FALSE(dlg.TryAccept()) << c.what;
        ASSERT_EQ(Messages().size(), 1) << c.what;
        EXPECT_TRUE(Messages().front().contains(QLatin1String(c.message))) << Messages().front().toStdString();
        EXPECT_EQ(model.Strata(), strata) << c.what;
    }
}

TEST_F(GeoModelInputDialogsTest, StrataOkWritesTheColumnKeepsRelationsAndMovesPointsWithARename)
{
    ZrGeoModelBase model;
    gminput::MakeColumn(model);
    zr::strata::C2DGMLayer* plan = model.AddPlan(QStringLiteral("Surface"), 100);
    // A point filed under the old name; strataData is keyed by stratum name, so a rename has to
    // move this entry too.
    plan->strataData[QStringLiteral("Shale")].featureLines.push_back({{1, 2, 3}});
    const quint64 generation = model.Generation();

    ScriptedRun<CDlgGeoModelStrata> run([](CDlgGeoModelStrata& d) {
        // Older series first now, Shale renamed, a new fault, F1 infinite.
        d.MoveSeries(0, 1);
        // Indices follow the move: series 0 is now Basement and its first stratum is Shale, while
        // Cover has become series 1.
        d.SeriesRows()[0].strata[0].name = QStringLiteral("Mudstone");
        d.SeriesRows()[1].onlap = false;
        d.AddFault();
        // The new fault was added at the end, so row 0 is still F1.
        d.FaultRows()[0].finite = false;
        d.BottomCheck()->setChecked(true);
        d.TryAccept();
    });
    ASSERT_EQ(GeoModelCreateStrataDlg(model, nullptr), 1);
    ASSERT_EQ(model.Series().size(), 2u);
    EXPECT_EQ(model.Series()[0].name, QStringLiteral("Basement"));
    EXPECT_EQ(model.Series()[1], (zr::strata::GMSeries{QStringLiteral("Cover"), false}));
    // Three strata and two faults, stored by series and then the faults: Mudstone, Granite, Sand,
    // F1 and the new one. Ticking the bottom box does not reverse this order.
    ASSERT_EQ(model.Strata().size(), 5u);
    EXPECT_EQ(model.Strata()[0],
              (StrataParam{zr::strata::kStrataKindStratum, QStringLiteral("Mudstone"), QStringLiteral("Basement"),
                           false, 0x808080}));
    EXPECT_EQ(model.Strata()[2].name, QStringLiteral("Sand"));
    EXPECT_FALSE(model.Strata()[2].flag); // the series erodes now
    EXPECT_EQ(model.Strata()[3], (StrataParam{zr::strata::kStrataKindFault, QStringLiteral("F1"), QString(), false, 0}));
    EXPECT_EQ(model.Strata()[4].kind, zr::strata::kStrataKindFault);
    // F1 still offsets Basement, now the first series; the new fault nothing.
    EXPECT_EQ(model.FaultOffsets(), (std::vector<std::vector<bool>>{{true, false}, {false, false}}));
    EXPECT_TRUE(model.GetStrataIsBottom());
    EXPECT_EQ(plan->strataData.count(QStringLiteral("Shale")), 0u);
    // Counted before the entry is read with [], which would create an empty one and hide a lost
    // point.
    ASSERT_EQ(plan->strataData.count(QStringLiteral("Mudstone")), 1u);
    EXPECT_EQ(plan->strataData[QStringLiteral("Mudstone")].featureLines.size(), 1u);
    EXPECT_NE(model.Generation(), generation);
}

TEST_F(GeoModelInputDialogsTest, StrataTablesFollowTheBottomFlagAndEditsReachTheCopy)
{
    ZrGeoModelBase model;
    gminput::MakeColumn(model);
    // Must be set before the dialog is built for its tables to start in reversed order.
    model.SetStrataIsBottom(true);
    CDlgGeoModelStrata dlg(model);
    // Listed oldest first: Basement on top, its strata Granite then Shale.
    ASSERT_EQ(dlg.SeriesTable()->rowCount(), 2);
    EXPECT_EQ(dlg.SeriesTable()->item(0, 0)->text(), QStringLiteral("Basement"));
    // The current series is an index into the rows and not a table row: 0 is Cover, although the
    // table shows it last.
    EXPECT_EQ(dlg.CurrentSeries(), 0);
    dlg.SetCurrentSeries(1);
    ASSERT_EQ(dlg.StrataTable()->rowCount(), 2);
    EXPECT_EQ(dlg.StrataTable()->item(0, 0)->text(), QStringLiteral("Granite"));
    // Table row 0 is Granite, which is stratum 1 in the dialog's rows because these keep the
    // youngest first. The edit must be turned back to that index, and it arrives without any OK.
    dlg.StrataTable()->item(0, 0)->setText(QStringLiteral("Gneiss"));
    EXPECT_EQ(dlg.SeriesRows()[1].strata[1].name, QStringLiteral("Gneiss"));
    // Column 1 of the fault table holds the finite tick.
    dlg.FaultTable()->item(0, 1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dlg.FaultRows()[0].finite);
    // Only the bottom flag changed: result 1, the column and its result kept.
    CDlgGeoModelStrata flagOnly(model);
    const quint64 generation = model.Generation();
    flagOnly.BottomCheck()->setChecked(false);
    ASSERT_TRUE(flagOnly.TryAccept());
    EXPECT_TRUE(flagOnly.Changed());
    EXPECT_FALSE(model.GetStrataIsBottom());
    // The listing order is no input of the computation, so the generation stays although the
    // dialog reports a change.
    EXPECT_EQ(model.Generation(), generation);
}

TEST_F(GeoModelInputDialogsTest, FaultRelationsWriteTheGridAndUnchangedGivesZero)
{
    ZrGeoModelBase model;
    gminput::MakeColumn(model);
    {
        ScriptedRun<CDlgGeoModelFaultRelation> run([](CDlgGeoModelFaultRelation& d) {
            // One row for F1 and two columns for Cover and Basement; the tick at (0, 1) is the
            // offset set by MakeColumn.
            EXPECT_EQ(d.Grid()->rowCount(), 1);
            EXPECT_EQ(d.Grid()->columnCount(), 2);
            EXPECT_EQ(d.Grid()->item(0, 1)->checkState(), Qt::Checked);
            d.TryAccept();
        });
        EXPECT_EQ(GeoModelFaultRelationDlg(model, nullptr), 0);
    }
    ScriptedRun<CDlgGeoModelFaultRelation> run([](CDlgGeoModelFaultRelation& d) {
        // The arguments are fault, series and whether it offsets. The two calls swap the row from
        // {false, true} to {true, false}.
        d.SetOffsets(0, 0, true);
        d.SetOffsets(0, 1, false);
        d.TryAccept();
    });
    EXPECT_EQ(GeoModelFaultRelationDlg(model, nullptr), 1);
    EXPECT_EQ(model.FaultOffsets(), (std::vector<std::vector<bool>>{{true, false}}));
}

TEST_F(GeoModelInputDialogsTest, PlanNeedsAUniqueNameAndAnElevationInsideTheBox)
{
    ZrGeoModelBase model;
    model.Set3DBox(gminput::kBox);
    model.AddPlan(QStringLiteral("Surface"), 100);
    // Each case has one bad field. The name clash ignores case and outer blanks. 100.5 and -201
    // lie just outside the Z bounds of kBox, -200 and 100, while "x" is no number and is reported
    // under the name of the control.
    const struct {
        const char* name;
        const char* z;
        const char* message;
    } cases[] = {
        {" surface ", "0", "\"surface\" is used more than once"},
        {"P", "100.5", "must lie between -200 and 100"},
        {"P", "-201", "must lie between -200 and 100"},
        {"P", "x", "Elevation"},
        {"", "0", "Name"},
    };
    for (const auto& c : cases) {
        zr::ZrUiScript::ClearRecords();
        // The rectangle is the tab area in pixels into which the new plan is fitted.
        CDlgGeoModelAddPlan dlg(model, QRect(0, 0, 400, 300));
        dlg.NameEdit()->setText(QString::fromLatin1(c.name));
        dlg.ElevationEdit()->setText(QString::fromLatin1(c.z));
        EXPECT_FALSE(dlg.TryAccept()) << c.name << " " << c.z;
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages().front().contains(QLatin1String(c.message))) << Messages().front().toStdString();
        EXPECT_EQ(model.Get2DLayerCount(), 1);
    }
    ScriptedRun<CDlgGeoModelAddPlan> run([](CDlgGeoModelAddPlan& d) {
        d.NameEdit()->setText(QStringLiteral("Level -100"));
        d.ElevationEdit()->setText(QStringLiteral("-100"));
        d.TryAccept();
    });
    ASSERT_EQ(GeoModelAddPlanDlg(model, QRect(0, 0, 400, 300), nullptr), 1);
    ASSERT_EQ(model.Get2DLayerCount(), 2);
    const zr::strata::C2DGMLayer* plan = model.Get2DLayer(1);
    EXPECT_EQ(plan->kind, zr::strata::kLayerPlan);
    EXPECT_EQ(plan->name, QStringLiteral("Level -100"));
    EXPECT_EQ(plan->elevation, -100);
    // A new plan becomes the active one at once.
    EXPECT_EQ(model.Get2DPlanActive(), plan->id);
    // The box fits the tab: 1000 x 500 units into 400 x 300 pixels less margins.
    EXPECT_NEAR(plan->scale, 320.0 / 1000.0, 1e-12);
    // At 0.32 pixels per unit the 500 units of Y take 160 pixels. Centred on the tab's middle at
    // 150 they reach from 70 to 230. Pixel y grows downwards, so the corner of min X and min Y
    // lands at the left margin of 40 and at the lower edge, 150 + 80 = 230.
    EXPECT_EQ(plan->origin, QPoint(40, 150 + 80));
}

TEST_F(GeoModelInputDialogsTest, SectionNeedsTwoDistinctPointsAndDrawOnPlanGivesTwo)
{
    ZrGeoModelBase model;
    model.Set3DBox(gminput::kBox);
    // What counts is the number of distinct points, not of rows: (10, 10) given three times is one
    // point.
    const struct {
        std::vector<QPointF> points;
        const char* message;
    } cases[] = {
        {{{10, 10}}, "at least two distinct points"},
        {{{10, 10}, {10, 10}, {10, 10}}, "at least two distinct points"},
        {{}, "at least two distinct points"},
    };
    for (const auto& c : cases) {
        zr::ZrUiScript::ClearRecords();
        CDlgGeoModelAddSection dlg(model, c.points, QRect(0, 0, 400, 300));
        EXPECT_FALSE(dlg.TryAccept());
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages().front().contains(QLatin1String(c.message))) << Messages().front().toStdString();
        EXPECT_EQ(model.Get2DLayerCount(), 0);
    }
    {
        zr::ZrUiScript::ClearRecords();
        CDlgGeoModelAddSection dlg(model, {}, QRect(0, 0, 400, 300));
        // Even with no points passed in, the table offers a row to type into. Its columns are x
        // and y.
        dlg.PointTable()->item(0, 0)->setText(QStringLiteral("1"));
        dlg.PointTable()->item(0, 1)->setText(QStringLiteral("two"));
        EXPECT_FALSE(dlg.TryAccept());
        ASSERT_EQ(Messages().size(), 1);
        // Points are numbered from 1 in messages, so table row 0 is "Point 1".
        EXPECT_TRUE(Messages().front().contains(QStringLiteral("Point 1"))) << Messages().front().toStdString();
    }
    {
        ScriptedRun<CDlgGeoModelAddSection> run([](CDlgGeoModelAddSection& d) { d.DrawOnPlan(); });
        // The answer 2 stands apart from 0 for cancel and 1 for OK: it asks the caller to have the
        // trace drawn on the plan, and no layer is added yet.
        EXPECT_EQ(GeoModelAddSectionDlg(model, {}, QRect(0, 0, 400, 300), nullptr), 2);
        EXPECT_EQ(model.Get2DLayerCount(), 0);
    }
    // Drawn points come in filled; a repeated point and a blank row are dropped.
    ScriptedRun<CDlgGeoModelAddSection> run([](CDlgGeoModelAddSection& d) {
        // The repeated point is still listed here; it is dropped only when the dialog is accepted.
        EXPECT_EQ(d.PointTable()->rowCount(), 3);
        d.AddPointRow();
        d.NameEdit()->setText(QStringLiteral("A-A'"));
        d.TryAccept();
    });
    ASSERT_EQ(GeoModelAddSectionDlg(model, {{0, 0}, {0, 0}, {300, 400}}, QRect(0, 0, 400, 300), nullptr), 1);
    ASSERT_EQ(model.Get2DLayerCount(), 1);
    const zr::strata::C2DGMLayer* section = model.Get2DLayer(0);
    EXPECT_EQ(section->kind, zr::strata::kLayerSection);
    EXPECT_EQ(section->name, QStringLiteral("A-A'"));
    // (0, 0), (0, 0), (300, 400) and the blank row come down to two points, just enough for a
    // section.
    EXPECT_EQ(section->trace, (std::vector<QPointF>{{0, 0}, {300, 400}}));
    EXPECT_EQ(model.Get2DSectionActive(), section->id);
}

TEST_F(GeoModelInputDialogsTest, LayerPropertiesMarkTheModelModifiedOnlyWhenTheyChangeIt)
{
    // The dialog is opened from the tree and from the view: it tells the
    // model itself, so that neither route loses the change.
    const struct {
        const char* what;
        std::function<void(CDlgGeoModelLayerProperty&)> edit;
        bool modified;
    } cases[] = {
        {"nothing", [](CDlgGeoModelLayerProperty&) {}, false},
        {"symbol size", [](CDlgGeoModelLayerProperty& d) { d.SymbolSizeEdit()->setText(QStringLiteral("9")); }, true},
        {"line width", [](CDlgGeoModelLayerProperty& d) { d.LineWidthEdit()->setText(QStringLiteral("3")); }, true},
        {"object hidden",
         [](CDlgGeoModelLayerProperty& d) { d.ObjectList()->item(0)->setCheckState(Qt::Unchecked); }, true},
    };
    for (const auto& c : cases) {
        ZrGeoModelBase model;
        model.Set3DBox(gminput::kBox);
        zr::strata::C2DGMLayer* plan = model.AddPlan(QStringLiteral("Surface"), 100);
        // Gives the object list its item 0, which the last case unticks.
        plan->objects.push_back({zr::strata::kObjectPicture, QStringLiteral("photo"), QStringLiteral("/p.png")});
        int marks = 0;
        // Installed after the layer and its picture are in place, so that setting them up is not
        // counted.
        model.SetModifiedHandler([&marks] { ++marks; });
        // The dialog is given the layer and not the model, so the notice has to reach the model
        // through the layer.
        CDlgGeoModelLayerProperty dlg(*plan);
        c.edit(dlg);
        ASSERT_TRUE(dlg.TryAccept()) << c.what;
        EXPECT_EQ(dlg.Changed(), c.modified) << c.what;
        // Only whether the handler ran is checked; one edit may call it more than once.
        EXPECT_EQ(marks > 0, c.modified) << c.what;
    }
}

TEST_F(GeoModelInputDialogsTest, LayerPropertiesRenameResizeAndHideObjects)
{
    ZrGeoModelBase model;
    model.Set3DBox(gminput::kBox);
    // Exists so that the rename below has a name to clash with.
    zr::strata::C2DGMLayer* other = model.AddPlan(QStringLiteral("Other"), 0);
    zr::strata::C2DGMLayer* plan = model.AddPlan(QStringLiteral("Surface"), 100);
    plan->objects.push_back({zr::strata::kObjectPicture, QStringLiteral("photo"), QStringLiteral("/p.png")});
    plan->objects.push_back({zr::strata::kObjectGrid, QStringLiteral("topo"), QStringLiteral("/t.grd")});
    {
        CDlgGeoModelLayerProperty dlg(*plan);
        // The same name as the other plan except for case, which is enough to be refused.
        dlg.NameEdit()->setText(QStringLiteral("OTHER"));
        EXPECT_FALSE(dlg.TryAccept());
        // A layer's own name must not clash with itself, so the second refusal comes from the
        // symbol size of 0 alone.
        dlg.NameEdit()->setText(QStringLiteral("Surface"));
        dlg.SymbolSizeEdit()->setText(QStringLiteral("0"));
        EXPECT_FALSE(dlg.TryAccept());
        // The records are not cleared between the two tries, so both messages are here in the
        // order they were shown.
        ASSERT_EQ(Messages().size(), 2);
        EXPECT_TRUE(Messages()[0].contains(QStringLiteral("used more than once")));
        EXPECT_TRUE(Messages()[1].contains(QStringLiteral("Symbol size")));
        EXPECT_EQ(plan->name, QStringLiteral("Surface"));
        EXPECT_EQ(other->name, QStringLiteral("Other"));
    }
    {
        ScriptedRun<CDlgGeoModelLayerProperty> run([](CDlgGeoModelLayerProperty& d) { d.TryAccept(); });
        EXPECT_EQ(GeoModelLayerPropertyDlg(*plan, nullptr), 0);
    }
    ScriptedRun<CDlgGeoModelLayerProperty> run([](CDlgGeoModelLayerProperty& d) {
        d.NameEdit()->setText(QStringLiteral("Top"));
        d.SymbolSizeEdit()->setText(QStringLiteral("9"));
        d.LineWidthEdit()->setText(QStringLiteral("2.5"));
        // The list follows the order of the layer's objects: item 1 is the grid "topo", and the
        // picture stays visible.
        d.ObjectList()->item(1)->setCheckState(Qt::Unchecked);
        d.TryAccept();
    });
    EXPECT_EQ(GeoModelLayerPropertyDlg(*plan, nullptr), 1);
    EXPECT_EQ(plan->name, QStringLiteral("Top"));
    EXPECT_EQ(plan->symbolSize, 9);
    EXPECT_EQ(plan->lineWidth, 2.5);
    EXPECT_TRUE(plan->objects[0].visible);
    EXPECT_FALSE(plan->objects[1].visible);
}
