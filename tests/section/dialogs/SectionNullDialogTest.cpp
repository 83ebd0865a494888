// "Create Section Map by Coordinates" driven without exec(): what it offers,
// what it remembers, the sections it creates and the rebuild of an existing
// one as its properties; and "Select Database".
#include "section/dialogs/CDlgSectionNull.h"

#include "SectionAxisDialogTestSupport.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionNull.h"
#include "section/layers/SectionLayerTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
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
using zr::model::ParentName;
using zr::model::ZrSecBasemap;
using zr::section::CDlgSecSelDatabase;
using zr::section::CDlgSectionNull;
using zr::section::CSectionNull;
using zr::section::SectionNullSettings;

namespace {

// Every channel is filled with this many values, so it is also the length passed with each data
// array.
constexpr int kNullStations = 6;

// Columns: 0 X, 1 Y, 2 Elev, 3..12 Depth[1..10]. Lines (storage order)
// "L30", "L10", "L20", stations 10 m apart eastwards at y = 500; depths
// -10 k at element k.
void FillNullDatabase(ZrDataBase& db, const char* arrayLabel = "Depth", double firstX = 1000.0)
{
    // The tests name columns by number, so the order of these calls matters: the three plain
    // channels take 0 to 2, and the ten array elements follow at 3 to 12.
    db.AddChannel("X", ZR_STYLE_NUMERIC);
    db.AddChannel("Y", ZR_STYLE_NUMERIC);
    db.AddChannel("Elev", ZR_STYLE_NUMERIC);
    std::vector<int> elements;
    db.AddArrayChannel(arrayLabel, 10, 0, elements);
    // The lines are stored out of order on purpose of the sorting checks: L10 sorts first but is
    // stored at 1, and L30 is stored at 0 but sorts last. A mix-up of list position and line index
    // therefore shows.
    for (const char* number : {"30", "10", "20"}) {
        ZrLine* l = db.GetLine(db.AddLine(kNullStations, "L", number));
        std::vector<double> x, y, elev;
        for (int i = 0; i < kNullStations; ++i) {
            x.push_back(firstX + 10.0 * i);
            y.push_back(500.0);
            elev.push_back(120.0);
        }
        l->GetChannel(0)->SetChannelData(x.data(), kNullStations);
        l->GetChannel(1)->SetChannelData(y.data(), kNullStations);
        l->GetChannel(2)->SetChannelData(elev.data(), kNullStations);
        for (int k = 0; k < 10; ++k) {
            // One depth fills a whole column: column 3 holds -10, column 6 holds -40 and column 12
            // holds -100. The frame limits expected in the tests follow from this.
            std::vector<double> depth(kNullStations, -10.0 * (k + 1));
            l->GetChannel(3 + k)->SetChannelData(depth.data(), kNullStations);
        }
    }
    db.SetXIndex(0);
    db.SetYIndex(1);
    db.SetIndex(0);
}

// The fixture drives the dialog between two pages: `page` answers for the current map and
// `newPage` for a new one. Open wires both into a dialog and initialises it, and the tests then
// set widgets and call handlers themselves.
class SectionNullDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts are the English ones, so the language is fixed first.
        zr::SetLanguage(1);
        // The undo records clone the layers through the type table.
        zr::section::RegisterSectionLayerGroupTypes();
        ASSERT_TRUE(dir.isValid());
        FillNullDatabase(db);
        // The dialog remembers its inputs in the database's settings. A fresh folder for each test
        // keeps one test's inputs from turning up as defaults in the next.
        db.SetDbPath(dir.filePath("em.zdb"));
        *page.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
        // A top-level view the first section's group name meets.
        page.FindOrAddView("Section Map", -1, D2DBox(1, 10, 1, 10), zr::model::kViewKindSectionSet,
                           zr::model::kSecTreeImageSectionSet);
    }
    // The modal runner is shared by the whole program, and the one set in a test captures a local
    // database by reference, so it must not outlive that test.
    void TearDown() override { zr::ZrModalDialog::SetRunner({}); }

    std::unique_ptr<CDlgSectionNull> Open(CSectionNull* layer = nullptr)
    {
        auto d = std::make_unique<CDlgSectionNull>();
        zr::section::SectionBuildTargets targets;
        targets.current = [this](bool) {
            // Counting the requests lets a test prove that a refused input, or a rebuild on the
            // layer's own page, never asked for the current map.
            ++currentAsked;
            return std::optional<zr::section::SectionBuildTarget>({nullptr, &page, {}});
        };
        targets.newMap = [this] { return std::optional<zr::section::SectionBuildTarget>({nullptr, &newPage, {}}); };
        d->SetTargets(targets);
        // The list is handed over here, so a test that closes or adds a database changes `open`
        // before it calls Open.
        d->SetOpenDatabases(open);
        // The work runs at once on the calling thread, so the result can be checked as soon as the
        // handler returns.
        d->SetRunner([](const std::function<void()>& work) {
            work();
            return true;
        });
        // A layer means properties, no layer means creation. With a layer the database is left
        // unset, so the dialog has to find it among the open ones by the layer's path.
        if (layer)
            d->m_pGroup = layer;
        else
            d->m_pDataBase = &db;
        // Initialising comes last, because it fills the lists from the targets, databases and
        // layer set above.
        d->OnInitDialog();
        return d;
    }

    static QStringList Entries(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    // The top-level views' names, in array order.
    QStringList TopViews(const ZrSecBasemap& p) const
    {
        QStringList names;
        for (const ParentName& v : p.Views())
            if (v.nParentId == -1)
                names << v.strName;
        return names;
    }

    // The empty section made by a creation run: the only one on the page in
    // a map view under the group view `group`.
    CSectionNull* SectionUnder(ZrSecBasemap& p, const QString& group)
    {
        // The group is searched only at the top level, and its sections only one level below it. A
        // missing group or a group without a section gives null, so callers assert the result.
        const ParentName* g = p.FindView(group, -1);
        if (!g)
            return nullptr;
        std::vector<int> children;
        p.GetChildViews(g->nId, children);
        for (int id : children) {
            std::vector<CBaseGroup*> layers;
            p.GetViewGroups(id, layers);
            for (CBaseGroup* layer : layers)
                if (auto* s = dynamic_cast<CSectionNull*>(layer))
                    return s;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    ZrDataBase db;
    ZrSecBasemap page;
    ZrSecBasemap newPage;
    // It starts with the test's own database open. Tests clear it to act as if that were closed,
    // or add a second one.
    std::vector<ZrDataBase*> open{&db};
    int currentAsked = 0;
    zr::ZrScriptedUi scripted;
};

} // namespace

TEST_F(SectionNullDialogTest, OffersSortedLinesColumnsAndTheDepthArray)
{
    auto d = Open();
    // Sorted lines, the current one chosen, item data the line index.
    ASSERT_EQ(d->m_lineList->count(), 3);
    // The current line is stored first but does not come first in the sorted list, so the list
    // entry's data, not its position, gives the line index.
    EXPECT_EQ(d->m_lineList->currentText(), db.GetLineFullName(0));
    EXPECT_EQ(d->m_lineList->itemData(d->m_lineList->currentIndex()).toInt(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d->m_lineList->itemData(i).toInt(), db.GetSortLineIndex(i)) << i;
    // Three plain channels and the ten-element "Depth" array, chosen.
    EXPECT_EQ(Entries(d->m_arrayList), (QStringList{"X", "Y", "Elev", "Depth"}));
    EXPECT_EQ(d->m_arrayList->currentIndex(), 3);
    // Choosing an array entry selects all of its element columns.
    EXPECT_EQ(d->m_vecColumnIndex, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(d->m_arrayUnit->isEnabled());
    // The X list offers every column singly, 3 plain ones and 10 elements, while the array list
    // shows the ten elements as one entry.
    EXPECT_EQ(d->m_xList->count(), 13);
    EXPECT_EQ(d->m_xList->currentText(), "X");
    EXPECT_EQ(d->m_yCombo->currentText(), "Y");
    EXPECT_EQ(d->m_groupName->text(), "Section Map");
    EXPECT_EQ(d->m_mapName->text(), "Section Map_" + db.GetLineFullName(0));
    EXPECT_EQ(d->m_xAxisSet->currentText(), "Starting calculation point is 0");
    EXPECT_EQ(d->m_yAxisType->count(), 2);
    EXPECT_FALSE(d->m_yAxisType->isEnabled());
    EXPECT_FALSE(d->m_xLogBase->isEnabled());
    // Creation: no database choice, both build buttons.
    EXPECT_TRUE(d->m_selectDatabase->isHidden());
    EXPECT_FALSE(d->m_newMapButton->isHidden());
    EXPECT_EQ(d->m_currentMapButton->text(), "Current Map");

    // A plain channel: one index, no element picker.
    d->m_arrayList->setCurrentIndex(2);
    // The tests call the handler themselves after setting the index, so that the column indices
    // follow the new entry.
    d->OnSelchangeArray();
    EXPECT_EQ(d->m_vecColumnIndex, (std::vector<int>{2}));
    EXPECT_FALSE(d->m_arrayUnit->isEnabled());

    secaxisdialogtest::ExpectXLogMovesTheStartingPoint(*d);

    // Without a "depth" array no entry is chosen.
    ZrDataBase other;
    // The array is called "Res" here, so no entry matches the name the dialog looks for.
    FillNullDatabase(other, "Res");
    CDlgSectionNull plain;
    plain.m_pDataBase = &other;
    plain.OnInitDialog();
    EXPECT_EQ(plain.m_arrayList->currentIndex(), -1);
    EXPECT_TRUE(plain.m_vecColumnIndex.empty());
    // Without an array there are no depth columns, and the check must refuse to go on.
    EXPECT_FALSE(plain.CheckInputs());
}

TEST_F(SectionNullDialogTest, ReadsTheYColumnFormsAndBasesAsTyped)
{
    auto d = Open();
    struct Case {
        const char* text;
        int yIndex;
        double yValue;
    };
    // Text that names a column gives its index and the null value. Other text gives index -1 and a
    // constant: "12.5" is read as 12.5, while an empty text or "north" becomes 0.0.
    const Case cases[] = {
        {"Y", 1, ZR_NULL_VALUE},
        {"Elev", 2, ZR_NULL_VALUE},
        {"12.5", -1, 12.5},
        {"", -1, 0.0},
        {"north", -1, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        d->m_yCombo->setEditText(k.text);
        SectionNullSettings s;
        // Reading succeeds for each of these texts, so one that is neither a column nor a number
        // is taken as 0.0 and not refused.
        ASSERT_TRUE(d->ReadInputs(s));
        EXPECT_EQ(s.yIndex, k.yIndex);
        EXPECT_EQ(s.yValue, k.yValue);
    }
    // Unchecked log boxes still send the numbers in their edits.
    d->m_xLogBase->setText("2.5");
    d->m_yLogBase->setText("7");
    SectionNullSettings s;
    ASSERT_TRUE(d->ReadInputs(s));
    EXPECT_EQ(s.xLog, 0);
    EXPECT_EQ(s.xLogBase, 2.5);
    EXPECT_EQ(s.yLogBase, 7.0);
    // This is the line's index in the database, not its position in the sorted list.
    EXPECT_EQ(s.line, 0);
    EXPECT_EQ(s.dbPath, db.GetDbPath());
    EXPECT_EQ(s.arrayName, "Depth");
}

TEST_F(SectionNullDialogTest, CurrentMapMakesGroupNamesUniqueAndRemembersTheInputs)
{
    // "Section Map" exists: Section Map_1, then Section Map_2.
    for (const char* expected : {"Section Map_1", "Section Map_2"}) {
        SCOPED_TRACE(expected);
        // Each pass opens a new dialog on the same page, so the second one meets both "Section
        // Map" and the "Section Map_1" made by the first.
        auto d = Open();
        d->m_lineList->setCurrentIndex(1);
        d->OnSelchangeLine();
        d->OnCurrentMap();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(d->LastOutcome().placed, 1);
        CSectionNull* s = SectionUnder(page, expected);
        ASSERT_NE(s, nullptr);
        const QString line = db.GetLineFullName(db.GetSortLineIndex(1));
        EXPECT_EQ(s->GetName(), "Section Map_" + line);
        EXPECT_EQ(s->MapName, "Section Map_" + line);
        // The layer keeps the database index, although the line was chosen at list position 1.
        EXPECT_EQ(s->Line, db.GetSortLineIndex(1));
        EXPECT_EQ(s->DatabasePath, db.GetDbPath());
        EXPECT_EQ(s->DepthChannels.size(), 10u);
        // A Y column was chosen, so its index is stored and the constant holds the null value.
        EXPECT_EQ(s->YChannel, 1);
        EXPECT_EQ(s->YConstant, ZR_NULL_VALUE);
        // Built: the page rectangle as frame rectangle, which the views take.
        EXPECT_EQ(s->LayoutRect.xmax, 30.0);
        // All ten elements are used, from -10 in column 3 to -100 in column 12.
        EXPECT_DOUBLE_EQ(s->Frame.DataYMin, -100.0);
        EXPECT_DOUBLE_EQ(s->Frame.DataYMax, -10.0);
        EXPECT_EQ(page.GetViewById(s->GetViewId())->rcView.xmax, 30.0);
        // The build also puts the axes into the section's view, as layers of their own.
        EXPECT_NE(page.FindGroupInView("X Axis", s->GetViewId()), nullptr);
    }
    EXPECT_EQ(TopViews(page), (QStringList{"Section Map", "Section Map_1", "Section Map_2"}));
    // One undo takes the last section away with its views.
    page.GetHistory()->Undo();
    EXPECT_EQ(TopViews(page), (QStringList{"Section Map", "Section Map_1"}));

    // The inputs come back from the database's settings: the line as a list
    // position, the map name then following the line.
    auto again = Open();
    EXPECT_EQ(again->m_lineList->currentIndex(), 1);
    EXPECT_EQ(again->m_mapName->text(), "Section Map_" + again->m_lineList->currentText());
    EXPECT_EQ(again->m_arrayList->currentText(), "Depth");

    // A group name that differs only in case joins the existing view.
    again->m_groupName->setText("SECTION MAP");
    again->OnCurrentMap();
    EXPECT_EQ(TopViews(page), (QStringList{"Section Map", "Section Map_1"}));
    // The exact name would have got a suffix, as in the loop above. This spelling gets none and
    // finds the existing view, which held no section until now.
    EXPECT_NE(SectionUnder(page, "Section Map"), nullptr);
}

TEST_F(SectionNullDialogTest, RefusedInputsAndFailedBuildsKeepTheDialogAndPage)
{
    auto d = Open();
    d->m_mapName->setText("");
    d->OnCurrentMap();
    // The empty map name is refused before the dialog asks for a map at all.
    EXPECT_EQ(currentAsked, 0);
    EXPECT_NE(d->result(), QDialog::Accepted);

    // No element channel: the run fails, says so, and leaves the page as it was.
    d->m_mapName->setText("Section Map_L10");
    // The array entry stays chosen and only its columns are gone, so the inputs pass the check and
    // the failure comes from the run itself.
    d->m_vecColumnIndex.clear();
    // The count is taken before the run, because the group and map views it makes must be gone
    // again when it fails.
    const int views = page.GetViewCount();
    d->OnCurrentMap();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->LastOutcome().placed, 0);
    EXPECT_EQ(d->LastOutcome().failures.size(), 1);
    EXPECT_EQ(page.GetViewCount(), views);
    // Nothing was recorded before in this test, so a possible undo could only come from the failed
    // run.
    EXPECT_FALSE(page.GetHistory()->CanUndo());
    EXPECT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
}

TEST_F(SectionNullDialogTest, NewMapTakesTheNamesAsTheyAre)
{
    *newPage.GetPageRect() = D2DBox(0.0, 40.0, 0.0, 25.0);
    auto d = Open();
    d->OnNewMap();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    CSectionNull* s = SectionUnder(newPage, "Section Map");
    ASSERT_NE(s, nullptr);
    // The width 40 is that of the new page; the current one is 30 wide.
    EXPECT_EQ(s->LayoutRect.xmax, 40.0);
    // The current page gains no view, and its "Section Map" did not cause a suffix on the new one.
    EXPECT_EQ(TopViews(page), (QStringList{"Section Map"}));
}

namespace {

// An empty section built on the test's page as the creation run makes it.
CSectionNull* BuildNullSection(ZrSecBasemap& page, ZrDataBase& db)
{
    const int group = page.FindOrAddView("Sections", -1, *page.GetPageRect(), zr::model::kViewKindSectionSet,
                                         zr::model::kSecTreeImageSectionSet);
    const int view = page.FindOrAddView("Old Name", group, *page.GetPageRect(), zr::model::kViewKindSection,
                                        zr::model::kSecTreeImageSection);
    auto made = std::make_unique<CSectionNull>();
    made->FirstBuild = 1;
    made->MapName = "Old Name";
    // The path is matched without regard to case.
    made->DatabasePath = db.GetDbPath().toUpper();
    made->Line = 2;
    made->XChannel = 0;
    // Index -1 marks a constant Y, given on the next line.
    made->YChannel = -1;
    made->YConstant = 12.5;
    made->ArrayName = "Depth";
    // Columns 4 and 6 are the second and fourth elements, with depths -20 and -40. The subset
    // tells the layer's own choice from the full array.
    made->DepthChannels = {4, 6};
    made->XLogBase = 10.0;
    made->YLogBase = 10.0;
    made->LayoutRect = *page.GetPageRect();
    // The layer goes onto the page before it is built, since the build places the axes in the
    // layer's view.
    auto* s = static_cast<CSectionNull*>(page.AddGroup("Old Name", std::move(made), "Old Name", view, true));
    EXPECT_TRUE(s->CreateFromDatabase(&db));
    return s;
}

} // namespace

TEST_F(SectionNullDialogTest, PropertiesShowTheLayerAndRebuildItAsOneUndoStep)
{
    CSectionNull* layer = BuildNullSection(page, db);
    // The view keeps its id when it is renamed, so the tests find the layers by this id before and
    // after the rebuild.
    const int viewId = layer->GetViewId();
    auto* yAxis = dynamic_cast<zr::section::CSectionAxis*>(page.FindGroupInView("Y Axis", viewId));
    ASSERT_NE(yAxis, nullptr);
    // The colour is set directly on the axis, where a rebuild from the database alone could not
    // know it.
    yAxis->AxisColor = 0x00FF00;

    auto d = Open(layer);
    // The dialog was given no database. It found this one by the layer's path, which is stored in
    // upper case.
    EXPECT_EQ(d->m_pDataBase, &db);
    EXPECT_FALSE(d->m_groupName->isEnabled());
    EXPECT_TRUE(d->m_newMapButton->isHidden());
    EXPECT_FALSE(d->m_selectDatabase->isHidden());
    EXPECT_EQ(d->m_currentMapButton->text(), "OK");
    EXPECT_EQ(d->m_mapName->text(), "Old Name");
    EXPECT_EQ(d->m_lineList->itemData(d->m_lineList->currentIndex()).toInt(), 2);
    EXPECT_EQ(d->m_yCombo->currentText(), "12.5");
    EXPECT_EQ(d->m_xLogBase->text(), "10.00");
    EXPECT_EQ(d->m_yLogBase->text(), "10.00");
    // The layer's own subset of the array, until another entry is chosen.
    EXPECT_EQ(d->m_arrayList->currentText(), "Depth");
    EXPECT_EQ(d->m_vecColumnIndex, (std::vector<int>{4, 6}));

    d->m_mapName->setText("New Name");
    // Entry 1 uses the real X values, so the frame later starts at 1000, the first station, and
    // not at 0.
    d->m_xAxisSet->setCurrentIndex(1);
    d->OnCurrentMap();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(currentAsked, 0);  // the layer's own page
    auto* rebuilt = dynamic_cast<CSectionNull*>(page.FindGroupInView("New Name", viewId));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(page.GetViewById(viewId)->strName, "New Name");
    EXPECT_EQ(rebuilt->XAxisSet, 1);
    EXPECT_DOUBLE_EQ(rebuilt->Frame.DataXMin, 1000.0);
    EXPECT_DOUBLE_EQ(rebuilt->Frame.DataYMin, -40.0);  // elements 2 and 4 only
    EXPECT_EQ(rebuilt->GetAnnote(0)->GetText(), "New Name");
    // The axes keep their style.
    auto* yAfter = dynamic_cast<zr::section::CSectionAxis*>(page.FindGroupInView("Y Axis", viewId));
    ASSERT_NE(yAfter, nullptr);
    // The axis is looked up again after the rebuild, and its colour must have been carried over.
    EXPECT_EQ(yAfter->AxisColor, 0x00FF00);

    // One undo puts the old layer, name and view back.
    page.GetHistory()->Undo();
    EXPECT_EQ(page.FindGroupInView("New Name", viewId), nullptr);
    auto* back = dynamic_cast<CSectionNull*>(page.FindGroupInView("Old Name", viewId));
    ASSERT_NE(back, nullptr);
    // The old setting is back, not just the old name.
    EXPECT_EQ(back->XAxisSet, 0);
    EXPECT_EQ(page.GetViewById(viewId)->strName, "Old Name");
}

TEST_F(SectionNullDialogTest, PropertiesWithAFailingReadOrNoDatabaseChangeNothing)
{
    CSectionNull* layer = BuildNullSection(page, db);
    const int viewId = layer->GetViewId();
    // The building above may have left records, so the comparison starts from here.
    const int records = page.GetHistory()->GetCount();

    auto d = Open(layer);
    // The checks still pass because the array entry stays chosen, and the rebuild then fails for
    // want of depth columns.
    d->m_vecColumnIndex.clear();
    d->OnCurrentMap();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->LastRebuildError().isEmpty());
    EXPECT_EQ(page.GetHistory()->GetCount(), records);
    // The page must still hold the very same object, not an equal copy put in its place.
    EXPECT_EQ(page.FindGroupInView("Old Name", viewId), layer);
    // The emptied selection stayed in the dialog and never reached the layer.
    EXPECT_EQ(layer->DepthChannels, (std::vector<std::int32_t>{4, 6}));

    // The layer's database is not open: empty lists, the checks refuse OK.
    open.clear();
    auto closed = Open(layer);
    EXPECT_EQ(closed->m_pDataBase, nullptr);
    EXPECT_EQ(closed->m_lineList->count(), 0);
    // Without its database the dialog shows a default name and not the layer's "Old Name".
    EXPECT_EQ(closed->m_mapName->text(), "Empty Section Map");
    closed->OnCurrentMap();
    EXPECT_NE(closed->result(), QDialog::Accepted);
    EXPECT_EQ(page.GetHistory()->GetCount(), records);
}

TEST_F(SectionNullDialogTest, SelectDatabaseRefillsFromTheOtherDatabaseAndOkUsesIt)
{
    CSectionNull* layer = BuildNullSection(page, db);
    const int viewId = layer->GetViewId();
    ZrDataBase other;
    FillNullDatabase(other, "Depth", 5000.0);
    other.SetDbPath(dir.filePath("other.zdb"));
    // The second database joins the open ones before the dialog is made, so the picker can offer
    // it.
    open.push_back(&other);

    auto d = Open(layer);
    // This runner takes the place of running a dialog modally: it receives the picker, acts as the
    // user and returns the result. Another kind of dialog would be rejected.
    zr::ZrModalDialog::SetRunner([&other](QDialog& dialog) {
        auto* picker = dynamic_cast<CDlgSecSelDatabase*>(&dialog);
        if (!picker)
            return int(QDialog::Rejected);
        // The preset is the layer's database; its path is shown.
        EXPECT_EQ(picker->m_databaseList->currentText(), "em.zdb");
        EXPECT_TRUE(picker->m_databasePath->text().endsWith("em.zdb"));
        picker->m_databaseList->setCurrentIndex(picker->m_databaseList->findText("other.zdb"));
        picker->OnSelchangeDatabase();
        EXPECT_TRUE(picker->m_databasePath->text().endsWith("other.zdb"));
        picker->OnBnClickedOk();
        EXPECT_EQ(picker->m_pDataBase, &other);
        return picker->result();
    });
    d->OnSelectDatabase();
    EXPECT_EQ(d->m_pDataBase, &other);
    // The new database's defaults: its current line and all of its depths.
    EXPECT_EQ(d->m_lineList->itemData(d->m_lineList->currentIndex()).toInt(), 0);
    EXPECT_EQ(d->m_vecColumnIndex.size(), 10u);
    d->OnCurrentMap();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The map name is kept when the database changes, so the layer is still found under "Old
    // Name".
    auto* rebuilt = dynamic_cast<CSectionNull*>(page.FindGroupInView("Old Name", viewId));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->DatabasePath, other.GetDbPath());
    EXPECT_EQ(rebuilt->Line, 0);
    EXPECT_EQ(rebuilt->DepthChannels.size(), 10u);
}

TEST(SectionSelectDatabase, ChoosesThePresetOrTheFirstAndRefusesNothing)
{
    QTemporaryDir dir;
    ZrDataBase a, b;
    a.SetDbPath(dir.filePath("a.zdb"));
    b.SetDbPath(dir.filePath("b.zdb"));
    CDlgSecSelDatabase picker;
    picker.SetOpenDatabases({&a, &b});
    // With no preset the first open database is chosen.
    picker.m_pDataBase = nullptr;
    picker.OnInitDialog();
    EXPECT_EQ(picker.m_databaseList->count(), 2);
    EXPECT_EQ(picker.m_databaseList->currentText(), "a.zdb");
    EXPECT_TRUE(picker.m_databasePath->isReadOnly());

    CDlgSecSelDatabase none;
    // No databases were handed over, so the list is empty, and OK must neither accept nor set a
    // database.
    none.OnInitDialog();
    none.OnBnClickedOk();
    EXPECT_NE(none.result(), QDialog::Accepted);
    EXPECT_EQ(none.m_pDataBase, nullptr);
}
