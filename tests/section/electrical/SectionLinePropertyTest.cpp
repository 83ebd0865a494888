// The curve-map property dialog driven without exec(): it opens with what
// the layer holds, Apply without changes builds the same layer, and edits
// reach the layer, its view and the undo history.
#include "section/electrical/CDlgSectionLineProperty.h"

#include "CurveDialogTestSupport.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/electrical/SectionLineJob.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/SectionLayerTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CDlgSectionLineProperty;
using zr::section::CSectionLine;
using zr::section::SectionLineChoice;
using zr::section::SectionPropertyJob;

namespace {

// Checks a curve-map property dialog against one layer in a small in-memory map. SetUp fills a
// database, a page with nested views and a layer with known fields, and swaps the job maker for
// one that records each request in `applied` and writes the chosen fields. A test then opens the
// dialog through Open(), changes its widgets or the layer, calls the handlers by hand and compares
// the page, its history and `applied`. The job maker, the modal runner and the language outlive a
// test, so TearDown puts them back.
class SectionLinePropertyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the first assertion: TearDown also runs when SetUp stops early, and must
        // have the right value to restore.
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
        // The undo record clones the layer through the type table.
        zr::section::RegisterSectionLayerGroupTypes();
        ASSERT_TRUE(dir.isValid());
        data.Make(dir.path(), db);
        *page.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
        // The rebuild writes the dialog's fields into the layer as the real
        // job does, and reads nothing.
        zr::section::SetSectionLinePropertyJobMaker([this](const SectionLineChoice& c, ZrDataBase*) {
            // Recorded when the job is made, so an empty `applied` later proves that Apply was
            // refused before it reached the maker.
            applied.push_back(c);
            SectionPropertyJob job;
            job.newName = c.param.MapName;
            // The choice is captured by value because the job is returned and used after the
            // reference `c` has ended.
            job.write = [c](CBaseGroup& l) {
                if (auto* line = dynamic_cast<CSectionLine*>(&l))
                    zr::section::WriteSectionLineChoice(*line, c, false);
            };
            job.rebuild = [](CBaseGroup&, ZrSecBasemap&, QString&) { return true; };
            job.layerRect = [](const CBaseGroup& l) { return static_cast<const CSectionLine&>(l).LayoutRect; };
            return job;
        });
        groupId = page.FindOrAddView("Section Curve Map", -1, D2DBox(0, 30, 0, 20), 3, 3);
        // The curve view is a child of the group view. Its id is what OnPage searches with, so the
        // tests still find the layer after the view is renamed.
        mapId = page.FindOrAddView("Res curves", groupId, D2DBox(0, 30, 0, 20), 4, 5);
        auto made = std::make_unique<CSectionLine>();
        CSectionLine& l = *made;
        l.DatabasePath = db.GetDbPath();
        l.LayoutRect = D2DBox(0, 30, 0, 20);
        l.FirstBuild = 0;
        // Elements 2 to 4 of the five-element array.
        l.ArrayChannels = {6, 7, 8};
        zr::section::SectionLineParam& p = l.Param;
        p.MapName = "Res curves";
        p.Line = 1;
        p.XChannel = 3;
        // With no Y channel (-1) the constant is used: the Y box then shows "12.5" rather than a
        // channel name.
        p.YChannel = -1;
        p.YConstant = 12.5;
        p.XUnit = "m";
        p.XLog = 1;
        p.XLogBase = 10.0;
        p.XAxisSet = 1;
        // 1 draws the array and 0 the single channel. Single holds a value as well, but its list
        // stays disabled while the array is chosen.
        p.Radio = 1;
        p.Single = 2;
        p.ColorSingle = 0x112233;
        // Spelled in lower case on purpose: the database lists "Res", so the dialog has to match
        // names without regard to case.
        p.Array = "res";
        p.ArrayColorTbl = dir.path() + "/other/Mine.tbl";
        p.YUnit = "ohm.m";
        p.YLog = 1;
        p.YLogBase = 10.0;
        p.SecLineType = -3;
        p.SecLineWidth = 0.01;
        p.Smooth = 1;
        // Negative codes are valid here: -15 shows as "Long Line", while -16 already matches no
        // entry. In the same way the line type -3 shows as "Dash Dot".
        p.ShowPoint = -15;
        p.PointSize = 1.5;
        p.ColorPoint = 200;
        p.ReferGrid = 1;
        p.GridColor = 0xFFFF14;
        p.GridWidth = 0.1;
        p.XReferGridSize = 5.0;
        p.YReferGridSize = 7.5;
        p.Invert = 0;
        p.Legend = 1;
        l.ShowPointPosition = 1;
        l.PointParam.nPointType = 3;
        // The page takes ownership and `layer` only observes, so every field has to be filled in
        // before this call moves `made` away.
        layer = static_cast<CSectionLine*>(page.AddGroup("Res curves", std::move(made), "Res curves", mapId, true));
        ASSERT_TRUE(layer);
    }
    void TearDown() override
    {
        // The maker's lambda holds `this`, so it must be gone before the fixture is destroyed.
        zr::section::SetSectionLinePropertyJobMaker({});
        zr::ZrModalDialog::SetRunner({});
        zr::SetLanguage(m_language);
    }

    // Stands in for exec(): the databases and the layer are set first because OnInitDialog fills
    // the widgets from them. Without an argument the fixture's own database is offered. The dialog
    // keeps plain pointers, so the databases passed in must outlive it. EXPECT is used because
    // ASSERT cannot return from a function with a result.
    std::unique_ptr<CDlgSectionLineProperty> Open(std::vector<ZrDataBase*> databases = {})
    {
        auto d = std::make_unique<CDlgSectionLineProperty>();
        if (databases.empty())
            databases.push_back(&db);
        d->SetOpenDatabases(std::move(databases));
        d->m_pGroup = layer;
        EXPECT_TRUE(d->OnInitDialog());
        return d;
    }

    // The layer the page holds under `name` in the map view.
    CSectionLine* OnPage(const QString& name)
    {
        // Gives null both when no layer has the name and when the one found is of another type, so
        // callers assert on the result.
        return dynamic_cast<CSectionLine*>(page.FindGroupInView(name, mapId));
    }

    // Declared first and so destroyed last: the folder is removed only after the database and the
    // page are gone.
    QTemporaryDir dir;
    curvetest::CurveDatabaseFixture data;
    ZrDataBase db;
    ZrSecBasemap page;
    int groupId = -1;
    int mapId = -1;
    // Valid for the layer SetUp added. After an Apply the tests look the layer up again through
    // OnPage instead of relying on this pointer.
    CSectionLine* layer = nullptr;
    std::vector<SectionLineChoice> applied;
    zr::ZrScriptedUi scripted;
    int m_language = 1;
};

} // namespace

TEST_F(SectionLinePropertyTest, OpensWithTheLayersOwnFields)
{
    auto d = Open();
    EXPECT_EQ(d->m_database->currentText(), db.GetDbName());
    EXPECT_EQ(d->m_mapName->text(), "Res curves");
    EXPECT_EQ(d->m_lineList->currentIndex(), 1);
    EXPECT_EQ(d->m_xList->currentText(), "East");
    EXPECT_EQ(d->m_yCombo->currentText(), "12.5");
    EXPECT_EQ(d->m_xLogBase->text(), "10");
    EXPECT_EQ(d->m_lineWidth->text(), "0.01");
    EXPECT_EQ(d->m_pointSize->text(), "1.5");
    EXPECT_EQ(d->m_lineType->currentText(), "Dash Dot");
    EXPECT_EQ(d->m_pointSymbol->currentText(), "Long Line");
    EXPECT_EQ(d->m_smooth->currentText(), "Smooth");
    EXPECT_EQ(d->m_yReverse->currentText(), "No Invert");
    EXPECT_EQ(d->m_legend->currentText(), "Vertical");
    EXPECT_EQ(d->m_arrayList->currentText(), "Res");
    // Only the file name is shown; the folder part of the stored path has to be kept elsewhere and
    // joined on again at Apply.
    EXPECT_EQ(d->m_template->text(), "Mine.tbl");
    EXPECT_TRUE(d->m_arrayRadio->isChecked());
    EXPECT_FALSE(d->m_singleList->isEnabled());
    EXPECT_TRUE(d->m_arrayUnit->isEnabled());
    EXPECT_EQ(d->m_curveColor->ShownColor(), 0x112233u);
    EXPECT_TRUE(d->m_plotPoints->isEnabled());
    EXPECT_EQ(d->m_PointParam.nPointType, 3);
    // The layer's own starting point and element choice.
    EXPECT_EQ(d->m_xAxisSet->currentIndex(), 1);
    // These are channel numbers, not positions in the array: 6, 7 and 8 are the middle three of
    // channels 5 to 9.
    EXPECT_EQ(d->m_vecColumnIndex, (std::vector<int>{6, 7, 8}));
    // No reference-mesh controls here.
    EXPECT_EQ(d->m_referGrid, nullptr);
    EXPECT_EQ(d->m_groupName, nullptr);
}

TEST_F(SectionLinePropertyTest, ApplyWithoutChangesRebuildsTheSameLayer)
{
    // Taken as copies, since Apply may change or replace the layer they came from.
    const zr::section::SectionLineParam before = layer->Param;
    const std::vector<std::int32_t> channels = layer->ArrayChannels;
    // The second run starts from what the first one wrote and is still compared with the original
    // values, so a field that drifts a little on each Apply is caught as well.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto d = Open();
        d->OnBnClickedOk();
        EXPECT_EQ(d->LastResult(), zr::section::SectionPropertyResult::Applied);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        layer = OnPage("Res curves");
        ASSERT_TRUE(layer);
        // Only the template path's spelling may differ (its folder is split
        // and joined again); everything else is as it was.
        zr::section::SectionLineParam now = layer->Param;
        EXPECT_EQ(QDir::cleanPath(now.ArrayColorTbl), QDir::cleanPath(before.ArrayColorTbl));
        // The two fields whose spelling may change are made equal here so that the whole-struct
        // comparison covers all the others. The array name is then compared on its own, ignoring
        // case.
        now.ArrayColorTbl = before.ArrayColorTbl;
        now.Array = before.Array;
        EXPECT_TRUE(now == before);
        EXPECT_EQ(layer->Param.Array.compare(before.Array, Qt::CaseInsensitive), 0);
        EXPECT_EQ(layer->ArrayChannels, channels);
        EXPECT_EQ(layer->ShowPointPosition, 1);
        EXPECT_EQ(layer->PointParam.nPointType, 3);
        EXPECT_EQ(layer->FirstBuild, 0);
        EXPECT_EQ(layer->LayoutRect.xmax, 30.0);
    }
}

TEST_F(SectionLinePropertyTest, EditsReachTheLayerAndOneUndoTakesThemBack)
{
    auto d = Open();
    d->m_mapName->setText("Renamed");
    d->m_yReverse->setCurrentIndex(1);
    d->m_singleRadio->setChecked(true);
    d->m_arrayRadio->setChecked(false);
    // The handlers are called directly after the widgets are set, so the test does not depend on
    // which signals a change made in code sends out.
    d->OnCurveMode();
    d->m_singleList->setCurrentIndex(2);
    d->m_pointSymbol->setCurrentIndex(0);
    // A new array choice takes all of its elements.
    d->m_arrayList->setCurrentIndex(d->m_arrayList->findText("Res"));
    // Choosing an array drops the earlier element choice, even when it is the same array: {6, 7,
    // 8} becomes {5, 6, 7, 8, 9}.
    d->OnSelchangeArray();
    d->OnBnClickedOk();
    ASSERT_EQ(d->LastResult(), zr::section::SectionPropertyResult::Applied);
    CSectionLine* edited = OnPage("Renamed");
    ASSERT_TRUE(edited);
    // A new map name renames the view together with the layer.
    EXPECT_EQ(page.GetViewById(mapId)->strName, "Renamed");
    EXPECT_EQ(edited->Param.MapName, "Renamed");
    EXPECT_EQ(edited->Param.Invert, 1);
    EXPECT_EQ(edited->Param.Radio, 0);
    EXPECT_EQ(edited->Param.Single, 2);
    EXPECT_EQ(edited->Param.ShowPoint, 0);
    EXPECT_EQ(edited->ArrayChannels, (std::vector<std::int32_t>{5, 6, 7, 8, 9}));
    // The mesh has no controls here: the layer's survives.
    EXPECT_EQ(edited->Param.XReferGridSize, 5.0);
    EXPECT_EQ(edited->Param.YReferGridSize, 7.5);

    // A single step has to bring back the name, the fields and the element choice together. The
    // lookup by the old name also shows that the view kept its id.
    page.GetHistory()->Undo();
    CSectionLine* back = OnPage("Res curves");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Param.Invert, 0);
    EXPECT_EQ(back->ArrayChannels, (std::vector<std::int32_t>{6, 7, 8}));
}

TEST_F(SectionLinePropertyTest, RefusalsKeepTheDialogOpenAndTheLayerAsItWas)
{
    struct Case {
        const char* what;
        std::function<void(CDlgSectionLineProperty&)> set;
        const char* message; // null: refused by the input checks
    };
    // Each case spoils one input of a freshly opened dialog. In the first, channel 6 exists but 40
    // does not, and one missing column is enough to refuse the whole list.
    const Case cases[] = {
        {"deleted columns", [](CDlgSectionLineProperty& d) { d.m_vecColumnIndex = {6, 40}; },
         "Some of the columns in the array list have been deleted!"},
        {"missing template", [](CDlgSectionLineProperty& d) { d.m_template->setText("nowhere"); },
         "The color template does not exist!"},
        {"empty map name", [](CDlgSectionLineProperty& d) { d.m_mapName->clear(); }, nullptr},
        {"bad weight", [](CDlgSectionLineProperty& d) { d.m_lineWidth->setText("0"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Open();
        c.set(*d);
        // Cleared after the edit, so that the last message found below can only come from Apply.
        zr::ZrUiScript::ClearRecords();
        d->OnBnClickedOk();
        EXPECT_NE(d->result(), QDialog::Accepted);
        if (c.message) {
            // Fatal because back() on an empty list is undefined.
            ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
            EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), c.message);
        }
    }
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(page.GetHistory()->GetCount(), 0);
    // Compares pointers: the page must still hold the very same object, not a rebuilt copy with
    // equal fields.
    EXPECT_EQ(OnPage("Res curves"), layer);
}

// Another open database: the first line, its columns from its current line,
// its X channel chosen.
TEST_F(SectionLinePropertyTest, AnotherDatabaseRefillsTheLists)
{
    ZrDataBase other;
    other.AddChannel("X", ZR_STYLE_NUMERIC);
    other.AddChannel("Y", ZR_STYLE_NUMERIC);
    other.AddChannel("Val", ZR_STYLE_NUMERIC);
    curvetest::FillLines(other, {"7", "8", "9"});
    other.SetXIndex(0);
    other.SetYIndex(1);
    // The current index is set to 2 so that the expected list position 0 cannot come from simply
    // following it.
    other.SetIndex(2);
    auto d = Open({&db, &other});
    d->m_database->setCurrentIndex(1);
    d->OnSelchangeDatabase();
    EXPECT_EQ(d->m_pDataBase, &other);
    EXPECT_EQ(d->m_lineList->count(), 3);
    EXPECT_EQ(d->m_lineList->currentIndex(), 0);
    // The layer's own name "Res curves" gives way to a default one made from the new database's
    // first line.
    EXPECT_EQ(d->m_mapName->text(), "Section Curve map_" + other.GetLineFullName(0));
    EXPECT_EQ(d->m_xList->currentText(), "X");
    EXPECT_EQ(d->m_yCombo->currentText(), "Y");
    EXPECT_EQ(d->m_arrayList->count(), 3);
}

// A layer whose database is not open: nothing chosen, and Apply refused.
TEST_F(SectionLinePropertyTest, ALayerOfAClosedDatabaseCannotBeApplied)
{
    // Changed before Open, because the dialog looks for the layer's database by this path while it
    // initialises.
    layer->DatabasePath = dir.path() + "/elsewhere.zdb";
    ZrDataBase other;
    other.SetDbPath(dir.path() + "/other.zdb");
    auto d = Open({&other});
    EXPECT_EQ(d->m_database->currentIndex(), -1);
    EXPECT_EQ(d->m_pDataBase, nullptr);
    EXPECT_EQ(d->m_lineList->count(), 0);
    d->OnBnClickedOk();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(applied.empty());
}

// Through the real builder: the line is read, the layer rebuilt in place
// with its own fields, and its curves drawn again.
TEST_F(SectionLinePropertyTest, TheBuilderRebuildsTheLayerInPlace)
{
    // Removing the stub brings back the default maker, so from here on the job really reads the
    // database.
    zr::section::SetSectionLinePropertyJobMaker({});
    // A plain linear map of the three chosen elements.
    layer->Param.XLog = 0;
    layer->Param.YLog = 0;
    layer->Param.XAxisSet = 0;
    layer->Param.ReferGrid = 0;
    const zr::section::SectionLineParam before = layer->Param;
    auto d = Open();
    // Runs the work at once on the calling thread, so the result is ready when OnBnClickedOk
    // returns.
    d->SetRunner([](const std::function<void()>& work) {
        work();
        return true;
    });
    d->OnBnClickedOk();
    ASSERT_EQ(d->LastResult(), zr::section::SectionPropertyResult::Applied);
    CSectionLine* rebuilt = OnPage("Res curves");
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->ArrayChannels, (std::vector<std::int32_t>{6, 7, 8}));
    EXPECT_EQ(rebuilt->Param.Line, before.Line);
    EXPECT_EQ(rebuilt->Param.SecLineType, before.SecLineType);
    EXPECT_EQ(rebuilt->Param.XReferGridSize, before.XReferGridSize);
    // One curve for each of the three chosen elements is the least to expect; the builder may add
    // more.
    EXPECT_GE(rebuilt->GetCurveCount(), 3);
    EXPECT_EQ(page.GetHistory()->GetCount(), 1);
}

// Numbers from a damaged map file choose nothing; the checks then refuse
// Apply until the user chooses.
TEST_F(SectionLinePropertyTest, OutOfRangeStoredCodesChooseNothing)
{
    layer->Param.Line = 99;
    // The largest int: adding even one to it before the range check would overflow.
    layer->Param.XChannel = 2147483647;
    layer->Param.Single = -5;
    layer->Param.SecLineType = 7;
    layer->Param.ShowPoint = -16;
    layer->Param.Smooth = 9;
    layer->Param.Legend = -1;
    auto d = Open();
    // An unusable X channel falls back to the database's own X, unlike the line type and point
    // symbol, which are left at -1.
    EXPECT_EQ(d->m_xList->currentText(), "East"); // the database's X stays
    EXPECT_EQ(d->m_lineType->currentIndex(), -1);
    EXPECT_EQ(d->m_pointSymbol->currentIndex(), -1);
    d->OnBnClickedOk();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(applied.empty());
}
