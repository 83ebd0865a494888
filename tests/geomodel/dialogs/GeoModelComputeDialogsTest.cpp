// Compute and "Save Model".
#include "GeoModelDialogsTestSupport.h"
#include "TestSupport.h"

#include "geomodel/dialogs/CDlgGeoModelCompute.h"
#include "geomodel/dialogs/CDlgGeoModelFeaturePoint.h"
#include "geomodel/dialogs/CDlgGeoModelOccurrencePoint.h"
#include "geomodel/dialogs/CDlgGeoModelSaveModel.h"
#include "geomodel/dialogs/CDlgGeoModelStrata.h"
#include "geomodel/dialogs/GeoModelDialogs.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "map/model/MapProgress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointF>
#include <QString>

#include <cstdint>

using namespace zr::geomodel;
using zr::strata::ZrGeoModelBase;
using gmdlgtest::ScriptedRun;

namespace gmcompute {

// One series, two strata: the base of "Top" is the plane z = 0, measured on
// the surface plan as a grid of contacts and one flat dip.
void MakeLayeredModel(ZrGeoModelBase& model, int contactsPerSide = 5)
{
    // The bounds run min X, max X, min Y, max Y, min Z, max Z, so the plane z = 0 halves the box
    // and the plan at 500 lies on its top face.
    model.Set3DBox({0, 1000, 0, 1000, -500, 500});
    model.Series() = {{QStringLiteral("S"), false}};
    model.Strata() = {
        {zr::strata::kStrataKindStratum, QStringLiteral("Top"), QStringLiteral("S"), false, 0x00FFFF},
        {zr::strata::kStrataKindStratum, QStringLiteral("Bottom"), QStringLiteral("S"), false, 0x0000FF},
        {zr::strata::kStrataKindFault, QStringLiteral("F"), QString(), true, 0},
    };
    // One row per fault and one column per series: the single fault "F" does not offset the single
    // series "S".
    model.FaultOffsets() = {{false}};
    zr::strata::C2DGMLayer* plan = model.AddPlan(QStringLiteral("Surface"), 500);
    auto& data = plan->strataData[QStringLiteral("Top")];
    std::vector<zr::strata::Point3d> line;
    // With 5 per side the coordinates are 100, 300, 500, 700 and 900, which gives 25 contacts;
    // with 80 per side there are 6400. The max(1, ...) keeps a side of one contact from dividing
    // by zero and puts that contact at 100.
    for (int i = 0; i < contactsPerSide; ++i)
        for (int j = 0; j < contactsPerSide; ++j)
            line.push_back({100.0 + 800.0 * i / std::max(1, contactsPerSide - 1),
                            100.0 + 800.0 * j / std::max(1, contactsPerSide - 1), 0});
    data.featureLines.push_back(line);
    // The first three numbers are the position, here that of the middle contact of the 5 by 5
    // grid; the zeros after them make the dip flat.
    data.occurrences.push_back({500, 500, 0, 0, 0, 0});
    // Cells in X, Y and Z, then range and nugget, the same order as the dialog's Edit(0) to
    // Edit(4). The tests below compare against the 6 cells in X.
    model.ComputeSettings() = {6, 6, 6, 0, 1e-6};
}

// Answers Cancel at the first step it sees.
class CancellingSink : public zr::model::ProgressSink {
public:
    // Begin and End are only counted, so that a test can check that a cancelled run still closes
    // what it opened.
    void Begin(int) override { ++begun; }
    bool Step(qint64, qint64) override
    {
        ++steps;
        return false;
    }
    // False until the first step, so a caller that asks before stepping still starts its run and
    // is stopped in the middle of it.
    bool Cancelled() const override { return steps > 0; }
    void End() override { ++ended; }
    int begun = 0, steps = 0, ended = 0;
};

// Installs a sink for one scope. The sink must be declared before the scope object, so that it is
// destroyed after being uninstalled. The destructor leaves no sink at all instead of the one set
// before, so scopes must not be nested.
struct SinkScope {
    explicit SinkScope(zr::model::ProgressSink* sink) { zr::model::SetGlobalProgressSink(sink); }
    ~SinkScope() { zr::model::SetGlobalProgressSink(nullptr); }
};

} // namespace gmcompute

class GeoModelComputeDialogsTest : public gmdlgtest::DialogTest {};

// Each case spoils one field and leaves the others as the model filled them, so the message can
// only come from that field. TryAccept is called directly, without a modal run.
TEST_F(GeoModelComputeDialogsTest, SettingsAreCheckedNamingTheControl)
{
    // Edits 0 to 2 are cell counts, 3 is the range and 4 the nugget. A count must be whole (2.5
    // fails) and the nugget must lie strictly between 0 and 1, since both ends are refused.
    const struct {
        int edit;
        const char* text;
        const char* message;
    } cases[] = {
        {0, "0", "Cells in X"},
        {2, "2.5", "Cells in Z"},
        {1, "100000000", "at most"},
        {3, "-1", "Range"},
        {4, "0", "Nugget"},
        {4, "1", "Nugget"},
    };
    for (const auto& c : cases) {
        // Shown messages pile up over the cases, so without this the check for exactly one message
        // would fail from the second case on.
        zr::ZrUiScript::ClearRecords();
        ZrGeoModelBase model;
        gmcompute::MakeLayeredModel(model);
        const zr::strata::GeoComputeSettings before = model.ComputeSettings();
        CDlgGeoModelCompute dlg(model);
        dlg.Edit(c.edit)->setText(QString::fromLatin1(c.text));
        EXPECT_FALSE(dlg.TryAccept()) << c.text;
        // An ASSERT because front() on an empty list is undefined.
        ASSERT_EQ(Messages().size(), 1) << c.text;
        EXPECT_TRUE(Messages().front().contains(QLatin1String(c.message))) << Messages().front().toStdString();
        EXPECT_EQ(model.ComputeSettings(), before);
    }
}

TEST_F(GeoModelComputeDialogsTest, FiniteFaultsAreSaidToBeComputedAsInfinite)
{
    ZrGeoModelBase model;
    gmcompute::MakeLayeredModel(model);
    // The temporary dialog lives to the end of the full expression, so its label is still valid
    // here. isHidden is asked because isVisible is false for every child of a dialog that was
    // never shown.
    EXPECT_FALSE(CDlgGeoModelCompute(model).FiniteFaultNote()->isHidden());
    // Index 2 is the fault "F"; for a fault the flag means finite.
    model.Strata()[2].flag = false;
    EXPECT_TRUE(CDlgGeoModelCompute(model).FiniteFaultNote()->isHidden());
}

TEST_F(GeoModelComputeDialogsTest, RefusalShowsTheKernelsMessageAndChangesNothing)
{
    // More contacts in one series than the kernel takes.
    ZrGeoModelBase twin;
    // 80 per side gives 6400 contacts. The twin is computed without the dialog to learn the
    // refusal text, so the test needs no copy of the wording.
    gmcompute::MakeLayeredModel(twin, 80);
    QString expected;
    ASSERT_FALSE(twin.Compute(&expected));
    ASSERT_FALSE(expected.isEmpty());

    ZrGeoModelBase model;
    gmcompute::MakeLayeredModel(model, 80);
    const zr::strata::GeoComputeSettings before = model.ComputeSettings();
    ScriptedRun<CDlgGeoModelCompute> run([](CDlgGeoModelCompute& d) {
        // A valid change typed before the refusal; the settings compared at the end show that the
        // 12 did not stay in the model.
        d.Edit(0)->setText(QStringLiteral("12"));
        d.TryAccept();
    });
    EXPECT_EQ(GeoModelComputeDlg(model, nullptr), 0);
    // Comparing whole lists checks both the text and that it was shown only once.
    EXPECT_EQ(Messages(), QStringList{expected});
    EXPECT_FALSE(model.IsComputed());
    EXPECT_EQ(model.ComputeSettings(), before);
}

TEST_F(GeoModelComputeDialogsTest, CancelKeepsThePreviousResultAndACompleteRunReplacesIt)
{
    ZrGeoModelBase model;
    gmcompute::MakeLayeredModel(model);
    QString error;
    ASSERT_TRUE(model.Compute(&error)) << error.toStdString();
    // Held by value, so it stays as it was whatever later runs do to the model's result.
    const zr::strata::GeoModelResult previous = model.Result();
    {
        gmcompute::CancellingSink sink;
        gmcompute::SinkScope scope(&sink);
        // Declared after the sink scope and gone at the closing brace. The destructor of
        // ScriptedRun clears the runner, so this one must end before the next is installed.
        ScriptedRun<CDlgGeoModelCompute> run([](CDlgGeoModelCompute& d) {
            d.Edit(0)->setText(QStringLiteral("8"));
            d.TryAccept();
        });
        EXPECT_EQ(GeoModelComputeDlg(model, nullptr), 0);
        // Shows that the run really reached the sink; otherwise the unchanged result would prove
        // nothing.
        EXPECT_GT(sink.steps, 0);
        EXPECT_EQ(sink.begun, sink.ended);
        EXPECT_TRUE(Messages().isEmpty()); // a cancel is no refusal
        EXPECT_TRUE(model.Result() == previous);
        // The model had 6 cells in X; the 8 typed for the cancelled run must not remain.
        EXPECT_EQ(model.ComputeSettings().nx, 6);
    }
    // The same edit again, now with no sink installed, so the run goes to its end and both
    // settings and result take the 8.
    ScriptedRun<CDlgGeoModelCompute> run([](CDlgGeoModelCompute& d) {
        d.Edit(0)->setText(QStringLiteral("8"));
        d.TryAccept();
    });
    EXPECT_EQ(GeoModelComputeDlg(model, nullptr), 1);
    EXPECT_EQ(model.ComputeSettings().nx, 8);
    EXPECT_EQ(model.Result().nx, 8);
}

TEST_F(GeoModelComputeDialogsTest, SaveModelNeedsAComputedModel)
{
    ZrGeoModelBase model;
    gmcompute::MakeLayeredModel(model);
    zrtest::ScratchDir dir;
    // Only the path is set and no such file is written: the three default names come from its
    // folder and base name.
    model.SetGeoModelIni(dir.File(QStringLiteral("basin.zrGModel")));
    CDlgGeoModelSaveModel dlg(model);
    // Defaults beside the model.
    EXPECT_EQ(dlg.PathEdit(0)->text(), dir.File(QStringLiteral("basin.zrGmod")));
    EXPECT_EQ(dlg.PathEdit(1)->text(), dir.File(QStringLiteral("basin.lith")));
    EXPECT_EQ(dlg.PathEdit(2)->text(), dir.File(QStringLiteral("basin.zrface")));
    EXPECT_FALSE(dlg.TryAccept());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().front().contains(QStringLiteral("not been computed")));
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("basin.zrGmod"))));
}

TEST_F(GeoModelComputeDialogsTest, SaveModelWritesTheThreeFiles)
{
    ZrGeoModelBase model;
    gmcompute::MakeLayeredModel(model);
    QString error;
    ASSERT_TRUE(model.Compute(&error)) << error.toStdString();
    zrtest::ScratchDir dir;
    model.SetGeoModelIni(dir.File(QStringLiteral("basin.zrGModel")));
    ScriptedRun<CDlgGeoModelSaveModel> run([&](CDlgGeoModelSaveModel& d) {
        d.NewMapCheck()->setChecked(true);
        d.PathEdit(2)->setText(dir.File(QStringLiteral("faces"))); // the suffix is added
        d.TryAccept();
    });
    // Starts as false so that the true expected below can only have come from the ticked box.
    bool newMap = false;
    QString voxel, legend, faces;
    ASSERT_EQ(GeoModelSaveModelDlg(model, newMap, voxel, legend, faces, nullptr), 1);
    EXPECT_TRUE(newMap);
    EXPECT_EQ(voxel, dir.File(QStringLiteral("basin.zrGmod")));
    EXPECT_EQ(legend, dir.File(QStringLiteral("basin.lith")));
    EXPECT_EQ(faces, dir.File(QStringLiteral("faces.zrface")));
    for (const QString& p : {voxel, legend, faces})
        EXPECT_GT(QFileInfo(p).size(), 0) << p.toStdString();
}

TEST_F(GeoModelComputeDialogsTest, NewColoursAloneKeepTheComputedModelAndANewNameDropsIt)
{
    ZrGeoModelBase model;
    gmcompute::MakeLayeredModel(model);
    QString error;
    ASSERT_TRUE(model.Compute(&error)) << error.toStdString();
    const zr::strata::GeoModelResult before = model.Result();
    // Read after Compute, so a later difference is due to the strata dialog alone.
    const quint64 generation = model.Generation();
    {
        ScriptedRun<CDlgGeoModelStrata> run([](CDlgGeoModelStrata& d) {
            // Row 0 of series 0 is "Top", which is also the first legend entry checked below.
            d.SeriesRows()[0].strata[0].colour = 0x123456;
            d.TryAccept();
        });
        EXPECT_EQ(GeoModelCreateStrataDlg(model, nullptr), 1);
    }
    ASSERT_TRUE(model.IsComputed());
    // The codes must be the very same: recolouring touches the legend, not the classification.
    EXPECT_EQ(model.Result().codes, before.codes);
    EXPECT_NE(model.Generation(), generation); // drawings are made again in the new colour
    ASSERT_FALSE(model.Result().legend.empty());
    EXPECT_EQ(model.Result().legend[0].colour, 0x123456u);
    {
        ScriptedRun<CDlgGeoModelStrata> run([](CDlgGeoModelStrata& d) {
            d.SeriesRows()[0].strata[0].name = QStringLiteral("Cap");
            d.TryAccept();
        });
        EXPECT_EQ(GeoModelCreateStrataDlg(model, nullptr), 1);
    }
    EXPECT_FALSE(model.IsComputed());
}

TEST_F(GeoModelComputeDialogsTest, PointsAddedThroughTheirDialogsMoveTheInterfaceOnRecompute)
{
    // The base of "Top" is the plane z = 0; a contact typed 60 m above it on a
    // section, with a dip there added on the plan, must lift it once recomputed.
    ZrGeoModelBase model;
    gmcompute::MakeLayeredModel(model);
    // Layer 0 is the "Surface" plan. The pointer is used again after the section has been added,
    // so adding a layer must leave existing ones in place.
    zr::strata::C2DGMLayer* plan = model.Get2DLayer(0);
    // The trace runs along y = 500 from x = 0 to 1000 and so passes through the new contact at x =
    // 400.
    zr::strata::C2DGMLayer* section =
        model.AddSection(QStringLiteral("Across"), {QPointF(0, 500), QPointF(1000, 500)});
    ASSERT_TRUE(plan && section);
    ASSERT_TRUE(model.Compute());
    std::uint8_t top = 0, bottom = 0;
    // A code is the legend position plus one, which leaves 0 to mean that the name was not found.
    for (size_t i = 0; i < model.Result().legend.size(); ++i) {
        if (model.Result().legend[i].name == QLatin1String("Top"))
            top = std::uint8_t(i + 1);
        if (model.Result().legend[i].name == QLatin1String("Bottom"))
            bottom = std::uint8_t(i + 1);
    }
    ASSERT_TRUE(top && bottom);
    const auto codeAt = [&model](double x, double y, double z) {
        const zr::strata::Point3d p{x, y, z};
        std::uint8_t code = 0;
        model.ClassifyPoints(&p, 1, &code);
        return code;
    };
    // The starting point: 30 is above the interface at 0, so the point is in "Top". After the
    // interface rises to 60 the same point lies below it.
    ASSERT_EQ(codeAt(400, 500, 30), top);

    bool goOn = true;
    {
        ScriptedRun<CDlgGeoModelAddFeaturePoint> run([](CDlgGeoModelAddFeaturePoint& d) {
            d.StratumCombo()->setCurrentIndex(d.StratumCombo()->findData(QStringLiteral("Top")));
            // Replaces the z of 0 passed in with the clicked position.
            d.ZEdit()->setText(QStringLiteral("60"));
            d.TryAccept();
        });
        EXPECT_EQ(GeoModelAddFeaturePointDlg(model, *section, {400, 500, 0}, goOn, nullptr), 1);
    }
    EXPECT_FALSE(model.IsComputed()) << "new points leave the old result behind";
    {
        ScriptedRun<CDlgGeoModelOccurrencePoint> run([](CDlgGeoModelOccurrencePoint& d) {
            d.StratumCombo()->setCurrentIndex(d.StratumCombo()->findData(QStringLiteral("Top")));
            d.Edit(3)->setText(QStringLiteral("0"));
            d.Edit(4)->setText(QStringLiteral("0"));
            d.TryAccept();
        });
        EXPECT_EQ(GeoModelAddOccurrencePointDlg(model, *plan, {400, 500, 60, 0, 0, 0}, goOn, nullptr), 1);
    }
    ASSERT_TRUE(model.Compute());
    EXPECT_EQ(codeAt(400, 500, 30), bottom) << "the interface rose to the new contact";
    EXPECT_EQ(codeAt(400, 500, 90), top);
    // The grid has a contact at (900, 500, 0), which holds the interface at 0 there, so 30 is
    // still above it.
    EXPECT_EQ(codeAt(900, 500, 30), top) << "far from it the interface stays where it was";
}
