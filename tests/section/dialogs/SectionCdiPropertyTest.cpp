// The resistivity-depth properties dialog driven without exec(): it opens
// with what the layer holds, refuses what cannot be built, and Apply
// rebuilds the layer in place as one undo step (or, failing, changes
// nothing and says why). One flow runs the real builder end to end.
#include "section/dialogs/CDlgSectionCDIProperty.h"

#include "CdiDialogTestSupport.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionCDI.h"
#include "section/dialogs/SectionCdiJob.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/SectionLayerTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CDlgSectionCDIProperty;
using zr::section::CSectionCDI;
using zr::section::SectionCdiSettings;
using zr::section::SectionPropertyJob;
using zr::section::SectionPropertyResult;

namespace {

// GoogleTest makes a fresh fixture for each test, so no page, database or undo history carries
// over. A test puts a layer on the page with AddLayer, opens the dialog on it with Open, and may
// call ScriptRebuild first to swap the real section builder for a predictable one. It then calls
// the dialog's handlers directly and reads the page, the history and the recorded messages.
class CdiPropertyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare literal English captions and messages such as "Yes" and "No", so the
        // language is set before a dialog exists.
        zr::SetLanguage(1);
        // Undo records copy layers by their registered class.
        zr::section::RegisterSectionLayerGroupTypes();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs without a directory to write to.
        ASSERT_TRUE(dir.isValid());
        data.Make(dir.path(), db);
        db.SetDbPath(dir.path() + "/Survey.zdb");
        *page.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
        // The outer view has -1 for a parent, and its returned id becomes the parent of the
        // "Profile" view. The layer goes into that inner view, which is the one the rename tests
        // follow by id.
        group = page.FindOrAddView("Resistivity Depth Map", -1, D2DBox(1, 21, 1, 11), 3, 3);
        view = page.FindOrAddView("Profile", group, D2DBox(1, 21, 1, 11), 4, 5);
    }
    void TearDown() override
    {
        // These hooks are set through free and static functions, so they outlive the fixture. The
        // cancelled-or-failed test installs a maker that refers to its own local variables, and
        // leaving it in place would hand the next test dangling references.
        zr::section::SetSectionCdiPropertyJobMaker({});
        zr::section::SetSectionCdiJobMaker({});
        zr::ZrModalDialog::SetRunner({});
    }

    // A layer as a creation of line "L20" left it (not built: no features
    // but one marker polygon, so that a rebuild or its undoing shows).
    CSectionCDI* AddLayer()
    {
        auto layer = std::make_unique<CSectionCDI>();
        // The file name is in capitals here while SetUp gave the database "Survey.zdb", so the
        // dialog finds the database only if it compares paths without regard to case.
        layer->DatabasePath = (dir.path() + "/SURVEY.ZDB");
        layer->MapName = "Profile";
        layer->Line = 2;
        layer->XChannel = 0;
        // With no Y channel (-1) the fixed Y below counts. It is 2^32 - 1 and is expected in the Y
        // box as plain digits, not in exponent form.
        layer->YChannel = -1;
        layer->YConstant = 4294967295.0;
        // Lower case on purpose: the dialog is expected to select the entry "Depth", so array
        // names must match without regard to case.
        layer->DepthArrayName = "depth";
        layer->DepthChannels = {3, 4};
        layer->ColorArrayName = "Color";
        layer->ColorChannels = {6, 7};
        layer->TopoChannel = 2;
        // The two switches are given opposite values, so reading one in place of the other would
        // show.
        layer->ShowDepthLine = 1;
        layer->ShowColor = 0;
        layer->MaxVal = 500.0;
        layer->RenderMode = 1;
        layer->ColorMode = 1;
        layer->TemplatePath = dir.path() + "/tbl/rainbow.tbl";
        layer->XLog = 1;
        // The two bases differ from each other and from the 10 that an unticked log sends, so each
        // can be recognised in the dialog and after an edit.
        layer->XLogBase = 2.0;
        layer->YLogBase = 3.0;
        layer->XAxisSet = 1;
        layer->ShowPointPosition = 1;
        layer->PointParam.nPointType = 3;
        layer->Legend = 1;
        layer->LayoutRect = D2DBox(1, 21, 1, 11);
        // The marker makes the outcome countable: 1 polygon is the untouched or restored layer, 2
        // is a scripted rebuild that succeeded, and 0 would be a failed one that was not undone.
        layer->AddPolygon(std::make_unique<zr::model::D2PolygonFeature>());
        // The page takes ownership through the moved pointer. The returned raw pointer serves to
        // open the dialog; after an applied edit or an undo the tests look the layer up again,
        // because another object may stand in its place.
        return static_cast<CSectionCDI*>(page.AddGroup("Profile", std::move(layer), "Profile", view, true));
    }

    // Prepares a dialog without showing it. The layer, the open databases and the runner are set
    // before OnInitDialog, which fills the controls from the layer and selects among those
    // databases.
    std::unique_ptr<CDlgSectionCDIProperty> Open(CSectionCDI* layer, std::vector<ZrDataBase*> open)
    {
        auto d = std::make_unique<CDlgSectionCDIProperty>();
        d->m_pGroup = layer;
        d->SetOpenDatabases(std::move(open));
        // Runs the work at once in the calling thread and reports that it completed, so OnApply
        // has finished with it by the time it returns. A test of cancelling replaces this with a
        // runner that returns false.
        d->SetRunner([](const std::function<void()>& work) {
            work();
            return true;
        });
        d->OnInitDialog();
        return d;
    }

    // The real fields written, the rebuild scripted: it adds a polygon and
    // reports a layout rectangle of its own, or fails.
    void ScriptRebuild(bool fail)
    {
        // The dialog calls this maker with the settings it gathered from its controls. `fail` is
        // captured by value because the maker is kept after ScriptRebuild has returned.
        zr::section::SetSectionCdiPropertyJobMaker([fail](const SectionCdiSettings& s, ZrDataBase*) {
            SectionPropertyJob job;
            job.newName = s.mapName;
            // The settings are copied into the closure, since `s` is only a reference to the
            // caller's object and the job can run after the maker has returned.
            job.write = [s](CBaseGroup& layer) {
                zr::section::WriteCdiSettings(dynamic_cast<CSectionCDI&>(layer), s, false);
            };
            job.rebuild = [fail](CBaseGroup& layer, ZrSecBasemap&, QString& why) {
                // The failing path first removes the features and only then reports failure, so
                // the test can tell a true restoration from a layer that was simply never touched.
                if (fail) {
                    layer.ClearFeatures();
                    why = "no station on the line";
                    return false;
                }
                layer.AddPolygon(std::make_unique<zr::model::D2PolygonFeature>());
                return true;
            };
            // This 40 by 20 rectangle is unlike the view's 20 by 10, so a view resized to what the
            // job reports would be noticed.
            job.layerRect = [](const CBaseGroup&) { return D2DBox(0, 40, 0, 20); };
            return job;
        });
    }

    // Members are destroyed in reverse order, so the page and the database are gone before the
    // temporary directory is removed.
    QTemporaryDir dir;
    cditest::CdiDatabaseFixture data;
    ZrDataBase db;
    ZrSecBasemap page;
    int group = -1;
    int view = -1;
    zr::ZrScriptedUi scripted;
};

} // namespace

TEST_F(CdiPropertyTest, OpensWithEverythingTheLayerHolds)
{
    ZrDataBase other;
    other.SetDbPath(dir.path() + "/Other.zdb");
    CSectionCDI* layer = AddLayer();
    // The wrong database comes first, so merely taking the first open one would fail the checks
    // below.
    auto d = Open(layer, {&other, &db});
    // The database by path, ignoring case.
    EXPECT_EQ(d->m_database->currentText(), "Survey.zdb");
    EXPECT_EQ(d->m_pDataBase, &db);
    // The line is compared by the number stored with the entry, not by its position in the list,
    // because that number is what the layer keeps in Line.
    EXPECT_EQ(d->m_lineList->itemData(d->m_lineList->currentIndex()).toInt(), 2);
    EXPECT_EQ(d->m_mapName->text(), "Profile");
    EXPECT_EQ(d->m_xList->currentText(), "X");
    // A fixed Y of the null value.
    EXPECT_EQ(d->m_yCombo->currentText(), "4294967295");
    EXPECT_EQ(d->m_depthList->currentText(), "Depth");
    EXPECT_EQ(d->m_colorList->currentText(), "Color");
    EXPECT_EQ(d->m_topoList->currentText(), "Elev");
    EXPECT_EQ(d->m_showDepthLine->currentText(), "Yes");
    EXPECT_EQ(d->m_showColor->currentText(), "No");
    EXPECT_EQ(d->m_maxVal->text(), "500.00");
    // AddLayer leaves the minimum alone, and a limit that was never set shows as an empty edit,
    // not as a number.
    EXPECT_EQ(d->m_minVal->text(), "");
    EXPECT_EQ(d->m_renderMode->currentIndex(), 1);
    EXPECT_EQ(d->m_transform->currentIndex(), 1);
    // The layer stores a full path, but the edit shows the file name alone.
    EXPECT_EQ(d->m_template->text(), "rainbow.tbl");
    EXPECT_EQ(d->m_vecDepthIndex, (std::vector<int>{3, 4}));
    EXPECT_EQ(d->m_vecColorIndex, (std::vector<int>{6, 7}));
    EXPECT_TRUE(d->m_xLog->isChecked());
    EXPECT_EQ(d->m_bXLog, 1);
    EXPECT_EQ(d->m_xLogBase->text(), "2.00");
    EXPECT_EQ(d->m_yLogBase->text(), "3.00");
    // The vertical log was not ticked, so its base is shown but cannot be edited.
    EXPECT_FALSE(d->m_yLogBase->isEnabled());
    // The ticked horizontal log moves the starting point to its own entry.
    EXPECT_EQ(d->m_xAxisSet->currentIndex(), 2);
    EXPECT_TRUE(d->m_plotPoints->isEnabled());
    EXPECT_EQ(d->m_PointParam.nPointType, 3);
    // The property dialog makes no legend or group name control, so code shared with the creation
    // dialog must expect null here.
    EXPECT_EQ(d->m_legend, nullptr);
    EXPECT_EQ(d->m_groupName, nullptr);

    // Choosing the other database refills the lists from it: it has none.
    d->m_database->setCurrentIndex(0);
    // Index 0 is `other`, which has a path but no data. The lists must come out empty and not keep
    // the lines and channels of the database shown before.
    d->OnSelchangeDatabase();
    EXPECT_EQ(d->m_pDataBase, &other);
    EXPECT_EQ(d->m_lineList->count(), 0);
    EXPECT_EQ(d->m_xList->count(), 0);
}

TEST_F(CdiPropertyTest, ApplyRefusesWhatCannotBeBuiltAndLeavesTheLayer)
{
    struct Case {
        const char* what;
        std::vector<int> depth;
        std::vector<int> color;
        const char* table;
        const char* message;
    };
    // The database has 9 columns: index 9 is one past the last.
    const Case cases[] = {
        {"depth", {3, 9}, {6, 7}, "rainbow", "Some columns in the depth array have been deleted!"},
        {"color", {3, 4}, {9}, "rainbow", "Some columns of the coloring array have been removed."},
        {"template", {3, 4}, {6, 7}, "missing", "The color template does not exist!"},
    };
    // The scripted rebuild would succeed, so a check that let bad input through would show up as a
    // renamed layer and an undo record.
    ScriptRebuild(false);
    CSectionCDI* layer = AddLayer();
    for (const Case& c : cases) {
        auto d = Open(layer, {&db});
        d->m_vecDepthIndex = c.depth;
        d->m_vecColorIndex = c.color;
        d->m_template->setText(c.table);
        d->m_mapName->setText("Renamed");
        // Earlier messages are dropped so that back() below can only be one that this case
        // produced.
        zr::ZrUiScript::ClearRecords();
        d->OnApply();
        ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty()) << c.what;
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), c.message) << c.what;
        EXPECT_NE(d->result(), QDialog::Accepted) << c.what;
        // Comparing the pointer proves more than finding the name: the layer was not even replaced
        // by an equal copy.
        EXPECT_EQ(page.FindGroupInView("Profile", view), layer) << c.what;
        EXPECT_EQ(page.GetHistory()->GetCount(), 0) << c.what;
    }
    // A layer whose database is not open: no database, empty lists, and
    // Apply touches nothing.
    auto d = Open(layer, {});
    EXPECT_EQ(d->m_database->currentIndex(), -1);
    EXPECT_EQ(d->m_lineList->count(), 0);
    d->OnApply();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(page.GetHistory()->GetCount(), 0);
    EXPECT_EQ(layer->MapName, "Profile");
}

TEST_F(CdiPropertyTest, ApplyRenamesViewAndLayerAndKeepsTheViewsRectangleInOneUndoStep)
{
    ScriptRebuild(false);
    CSectionCDI* layer = AddLayer();
    auto d = Open(layer, {&db});
    d->m_mapName->setText("Renamed");
    // An unticked horizontal log sends 10 whatever its edit shows.
    d->m_xLog->setChecked(false);
    d->OnXLog();
    // The 3 is typed after the log was switched off, and the layer must still receive 10.
    d->m_xLogBase->setText("3");
    // A typed channel name is resolved to its index, so the layer goes from YChannel -1 to 1,
    // while the constant stays at the null value.
    d->m_yCombo->setEditText("Y");
    d->OnApply();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->LastResult(), SectionPropertyResult::Applied);
    // The edited layer is looked up by its new name, and the dialog must point to that same
    // object, or a second Apply would work on an outdated one.
    auto* edited = dynamic_cast<CSectionCDI*>(page.FindGroupInView("Renamed", view));
    ASSERT_TRUE(edited);
    EXPECT_EQ(d->m_pGroup, edited);
    EXPECT_EQ(page.FindGroupInView("Profile", view), nullptr);
    EXPECT_EQ(page.GetViewById(view)->strName, "Renamed");
    EXPECT_EQ(edited->MapName, "Renamed");
    EXPECT_EQ(edited->XLog, 0);
    EXPECT_EQ(edited->XLogBase, 10.0);
    EXPECT_EQ(edited->YChannel, 1);
    EXPECT_EQ(edited->YConstant, 4294967295.0);
    EXPECT_EQ(edited->FirstBuild, 0);
    // What a rebuild keeps.
    EXPECT_EQ(edited->Legend, 1);
    // The marker from AddLayer and the polygon from the scripted rebuild make 2.
    EXPECT_EQ(edited->GetPolygonCount(), 2);
    // The view keeps its rectangle.
    const D2DBox rect = page.GetViewById(view)->rcView;
    EXPECT_EQ(rect.xmin, 1.0);
    EXPECT_EQ(rect.xmax, 21.0);
    EXPECT_EQ(rect.ymax, 11.0);
    EXPECT_EQ(page.GetHistory()->GetCount(), 1);

    // One undo has to take back the view's name, the layer's settings and its features together;
    // the polygon count drops from 2 to 1.
    page.GetHistory()->Undo();
    auto* back = dynamic_cast<CSectionCDI*>(page.FindGroupInView("Profile", view));
    ASSERT_TRUE(back);
    EXPECT_EQ(page.GetViewById(view)->strName, "Profile");
    EXPECT_EQ(back->XLogBase, 2.0);
    EXPECT_EQ(back->GetPolygonCount(), 1);
    EXPECT_EQ(page.FindGroupInView("Renamed", view), nullptr);
}

TEST_F(CdiPropertyTest, AFailedRebuildIsUndoneAtOnceAndSaysWhy)
{
    ScriptRebuild(true);
    CSectionCDI* layer = AddLayer();
    auto d = Open(layer, {&db});
    d->m_mapName->setText("Renamed");
    d->OnApply();
    EXPECT_EQ(d->LastResult(), SectionPropertyResult::Failed);
    EXPECT_NE(d->result(), QDialog::Accepted);
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), "no station on the line");
    // The layer as it was, under its name, with its features; no record.
    auto* back = dynamic_cast<CSectionCDI*>(page.FindGroupInView("Profile", view));
    ASSERT_TRUE(back);
    // The script had cleared the features, so a count of 1 shows that they were brought back and
    // not merely that the name was reset.
    EXPECT_EQ(back->GetPolygonCount(), 1);
    EXPECT_EQ(back->MapName, "Profile");
    EXPECT_EQ(page.GetViewById(view)->strName, "Profile");
    EXPECT_EQ(page.GetHistory()->GetCount(), 0);
    EXPECT_FALSE(page.GetHistory()->CanUndo());
}

// Creation and properties with the real builder: the section of line "L10"
// is made, then renamed and rebuilt from its own settings.
TEST_F(CdiPropertyTest, TheRealBuilderCreatesAndRebuildsTheSection)
{
    // This test uses a page of its own, declared before both dialogs because the target below
    // refers to it. The fixture's database supplies the line.
    ZrSecBasemap map;
    *map.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
    zr::section::CDlgSectionCDI create(&db);
    zr::section::SectionBuildTargets targets;
    targets.current = [&map](bool) { return std::optional<zr::section::SectionBuildTarget>({nullptr, &map, {}}); };
    create.SetTargets(targets);
    create.SetRunner([](const std::function<void()>& work) {
        work();
        return true;
    });
    create.OnInitDialog();
    // The line is chosen by its full name and the handler is then called, so the dialog takes over
    // the new line before the build starts.
    create.m_lineList->setCurrentIndex(create.m_lineList->findText(db.GetLineFullName(1)));
    create.OnSelchangeLine();
    create.OnCurrentMap();
    ASSERT_EQ(create.LastOutcome().placed, 1) << create.LastOutcome().failures.join("; ").toStdString();
    const zr::model::ParentName* groupView = map.FindView("Resistivity Depth Map", -1);
    ASSERT_TRUE(groupView);
    const QString name = "Resistivity Depth_" + db.GetLineFullName(1);
    const zr::model::ParentName* mapView = map.FindView(name, groupView->nId);
    ASSERT_TRUE(mapView);
    const int mapId = mapView->nId;
    auto* layer = dynamic_cast<CSectionCDI*>(map.FindGroupInView(name, mapId));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->type, zr::model::kGroupTypeSectionCDI);
    EXPECT_EQ(layer->Line, 1);
    EXPECT_EQ(layer->DatabasePath, db.GetDbPath());
    const int cells = layer->GetCellCount();
    // The test data gives three cells for each station; the rebuild further down must reach the
    // same count from the layer's stored settings alone.
    EXPECT_EQ(cells, cditest::kCdiStations * 3);
    const D2DBox before = map.GetViewById(mapId)->rcView;

    // No job maker was installed in this test, so Apply goes through the real reading and
    // building. The dialog works on `map`, the page that holds the layer, and not on the fixture's
    // page.
    auto d = Open(layer, {&db});
    EXPECT_EQ(d->m_mapName->text(), name);
    d->m_mapName->setText("Line 10");
    d->OnApply();
    ASSERT_EQ(d->LastResult(), SectionPropertyResult::Applied) << zr::ZrUiScript::ShownMessages().join("; ").toStdString();
    auto* rebuilt = dynamic_cast<CSectionCDI*>(map.FindGroupInView("Line 10", mapId));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(map.GetViewById(mapId)->strName, "Line 10");
    EXPECT_EQ(rebuilt->MapName, "Line 10");
    EXPECT_EQ(rebuilt->GetCellCount(), cells);
    const D2DBox after = map.GetViewById(mapId)->rcView;
    EXPECT_DOUBLE_EQ(after.xmin, before.xmin);
    EXPECT_DOUBLE_EQ(after.xmax, before.xmax);
    EXPECT_DOUBLE_EQ(after.ymin, before.ymin);
    EXPECT_DOUBLE_EQ(after.ymax, before.ymax);
    // Creation and the edit are two undo steps.
    EXPECT_EQ(map.GetHistory()->GetCount(), 2);
    // The first undo brings back the original name; the second removes the creation as a whole,
    // including the outer view that was made for it.
    map.GetHistory()->Undo();
    EXPECT_TRUE(map.FindGroupInView(name, mapId));
    map.GetHistory()->Undo();
    EXPECT_FALSE(map.FindView("Resistivity Depth Map", -1));
}

// The line is read before the page is touched: a reading that is cancelled
// or fails leaves page and history alone.
TEST_F(CdiPropertyTest, ACancelledOrFailedReadingChangesNothing)
{
    struct Case {
        const char* what;
        bool runnerCompletes;
        bool readSucceeds;
        SectionPropertyResult result;
    };
    // In the first case the runner never starts the work, so the reading does not happen at all
    // and its success flag only keeps the message check below from running. In the second the work
    // runs and the reading itself fails.
    const Case cases[] = {
        {"cancelled", false, true, SectionPropertyResult::Cancelled},
        {"failed", true, false, SectionPropertyResult::Failed},
    };
    CSectionCDI* layer = AddLayer();
    for (const Case& c : cases) {
        // Both the job maker and the runner refer to variables of this pass, so both are installed
        // anew for each case.
        bool wrote = false;
        zr::section::SetSectionCdiPropertyJobMaker([&c, &wrote](const SectionCdiSettings& s, ZrDataBase*) {
            SectionPropertyJob job;
            job.newName = s.mapName;
            job.read = [&c](ZrDataBase*, QString& why) {
                why = "the line is gone";
                return c.readSucceeds;
            };
            job.write = [&wrote](CBaseGroup&) { wrote = true; };
            job.rebuild = [](CBaseGroup&, ZrSecBasemap&, QString&) { return true; };
            return job;
        });
        auto d = Open(layer, {&db});
        // Replaces the completing runner that Open installed. Returning false is how a runner
        // reports that the user cancelled.
        d->SetRunner([&c](const std::function<void()>& work) {
            if (c.runnerCompletes)
                work();
            return c.runnerCompletes;
        });
        d->m_mapName->setText("Renamed");
        zr::ZrUiScript::ClearRecords();
        d->OnApply();
        EXPECT_EQ(d->LastResult(), c.result) << c.what;
        EXPECT_NE(d->result(), QDialog::Accepted) << c.what;
        // The write step must not be reached, which is why neither a name nor an undo record needs
        // to be put back.
        EXPECT_FALSE(wrote) << c.what;
        EXPECT_EQ(page.FindGroupInView("Profile", view), layer) << c.what;
        EXPECT_EQ(page.GetViewById(view)->strName, "Profile") << c.what;
        EXPECT_EQ(page.GetHistory()->GetCount(), 0) << c.what;
        if (!c.readSucceeds) {
            ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
            EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), "the line is gone");
        }
    }
}
