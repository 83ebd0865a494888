// The resistivity-depth creation dialog driven without exec(): what it
// offers, what it remembers, what a build hands the layer and where the
// section goes on the page.
#include "section/dialogs/CDlgSectionCDI.h"

#include "CdiDialogTestSupport.h"
#include "SectionAxisDialogTestSupport.h"

#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionCdiJob.h"
#include "section/dialogs/SectionLayerBuild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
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
using zr::section::CDlgSectionCDI;
using zr::section::SectionCdiSettings;
using zr::section::SectionLayerJob;

namespace {

// Runs the real dialog against a small database and page, but replaces the maker of the layer job
// with a stub. The stub records the settings of each build in built and returns a job whose layer
// is a single point, so the tests can check both what the dialog passed on and which views, layers
// and undo steps it left on the page.
class CdiDialogTest : public ::testing::Test {
protected:
    // The database of CdiDialogTestSupport.h.
    void SetUp() override
    {
        // The tests compare visible texts such as "Yes" and "(Null)", so the language is fixed
        // before a dialog is made.
        zr::SetLanguage(1);
        ASSERT_TRUE(dir.isValid());
        data.Make(dir.path(), db);
        *page.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
        // The maker is set through a free function and outlives the fixture unless reset. It
        // captures this, which is why TearDown has to clear it.
        zr::section::SetSectionCdiJobMaker([this](const SectionCdiSettings& s, ZrDataBase*, ZrSecBasemap&) {
            built.push_back(s);
            SectionLayerJob job;
            job.makeLayer = [] {
                auto layer = std::make_unique<CBaseGroup>();
                layer->AddPoint(std::make_unique<zr::model::D2PointFeature>());
                return layer;
            };
            job.place = [](CBaseGroup&, ZrSecBasemap&, QString&) { return true; };
            // Smaller than the 30 by 20 page on purpose of comparison: a view with xmax 20 took
            // the section's rectangle, one with xmax 30 would have taken the page's.
            job.layerRect = [](const CBaseGroup&) { return D2DBox(2.0, 20.0, 2.0, 12.0); };
            return job;
        });
    }
    void TearDown() override
    {
        zr::section::SetSectionCdiJobMaker({});
        zr::ZrModalDialog::SetRunner({});
    }

    zr::section::SectionBuildTargets Targets()
    {
        zr::section::SectionBuildTargets targets;
        // Answers with the shared page, or with nothing once a test clears haveMap, which stands
        // for having no section map open. The flag is read at call time, so a test may change it
        // while a dialog is open.
        targets.current = [this](bool) -> std::optional<zr::section::SectionBuildTarget> {
            if (!haveMap)
                return std::nullopt;
            return zr::section::SectionBuildTarget{nullptr, &page, {}};
        };
        // Gives the same page whatever haveMap says; a test that must tell the two targets apart
        // replaces this function.
        targets.newMap = [this] { return std::optional<zr::section::SectionBuildTarget>({nullptr, &page, {}}); };
        return targets;
    }

    std::unique_ptr<CDlgSectionCDI> Make(int addToView = 0, int viewId = -1)
    {
        auto d = std::make_unique<CDlgSectionCDI>(&db);
        d->m_bAddToView = addToView;
        d->m_nViewId = viewId;
        d->SetTargets(Targets());
        // Runs the work at once on the calling thread and reports success, so a build is finished
        // when OnCurrentMap or OnNewMap returns and the tests can check it without waiting.
        d->SetRunner([](const std::function<void()>& work) {
            work();
            return true;
        });
        return d;
    }

    // For the plain case. Tests that add to a view use Make and call OnInitDialog themselves, with
    // the view already set.
    std::unique_ptr<CDlgSectionCDI> Open()
    {
        auto d = Make();
        d->OnInitDialog();
        return d;
    }

    std::vector<CBaseGroup*> Layers(int viewId) const
    {
        std::vector<CBaseGroup*> layers;
        page.GetViewGroups(viewId, layers);
        return layers;
    }

    // Members are destroyed in reverse order, so the folder declared first is removed only after
    // the database and the page are gone.
    QTemporaryDir dir;
    cditest::CdiDatabaseFixture data;
    ZrDataBase db;
    // Shared by all dialogs of one test, so views and undo steps of successive builds add up here.
    ZrSecBasemap page;
    // One entry per job asked for. An unchanged size shows that a build was refused before it got
    // that far.
    std::vector<SectionCdiSettings> built;
    bool haveMap = true;
    zr::ZrScriptedUi scripted;
};

} // namespace

TEST_F(CdiDialogTest, OpensWithTheLinesColumnsArraysAndDefaults)
{
    auto d = Open();
    const QString current = db.GetLineFullName(0);
    ASSERT_EQ(d->m_lineList->count(), 3);
    EXPECT_EQ(d->m_lineList->currentText(), current);
    EXPECT_EQ(d->m_lineList->itemData(d->m_lineList->currentIndex()).toInt(), 0);
    EXPECT_EQ(d->m_groupName->text(), "Resistivity Depth Map");
    EXPECT_EQ(d->m_mapName->text(), "Resistivity Depth_" + current);
    EXPECT_EQ(d->m_xList->currentText(), "X");
    EXPECT_EQ(d->m_yCombo->currentText(), "Y");
    EXPECT_EQ(d->m_topoList->itemText(0), "(Null)");
    EXPECT_EQ(d->m_topoList->currentText(), "(Null)");
    EXPECT_EQ(d->m_depthList->currentText(), "Depth");
    EXPECT_EQ(d->m_colorList->currentText(), "Color");
    // One list entry stands for a whole array: "Depth" expands to channels 3 to 5 and "Color" to 6
    // to 8, after the plain channels X, Y and Elev at 0, 1 and 2.
    EXPECT_EQ(d->m_vecDepthIndex, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(d->m_vecColorIndex, (std::vector<int>{6, 7, 8}));
    EXPECT_TRUE(d->m_depthUnit->isEnabled());
    EXPECT_EQ(d->m_showDepthLine->currentText(), "No");
    EXPECT_EQ(d->m_showColor->currentText(), "Yes");
    EXPECT_EQ(d->m_legend->currentText(), "Vertical");
    EXPECT_EQ(d->m_renderMode->currentText(), "Data Layer Rendering");
    EXPECT_EQ(d->m_transform->currentText(), "Linear");
    EXPECT_EQ(d->m_xAxisSet->currentIndex(), 0);
    EXPECT_EQ(d->m_yAxisType->currentText(), "Regular Array");
    EXPECT_EQ(d->m_xLogBase->text(), "10");
    EXPECT_FALSE(d->m_xLogBase->isEnabled());
    EXPECT_FALSE(d->m_yLogBase->isEnabled());
    EXPECT_FALSE(d->m_yAxisType->isEnabled());
    EXPECT_FALSE(d->m_plotPoints->isEnabled());
    EXPECT_EQ(d->m_template->text(), "Default.tbl");
    EXPECT_EQ(QDir::cleanPath(d->m_strTblDir), QDir::cleanPath(dir.path() + "/tbl"));
    // A plain channel in the property list: one index, no element picker.
    d->m_colorList->setCurrentIndex(d->m_colorList->findText("Elev"));
    d->OnSelchangeColorArray();
    EXPECT_EQ(d->m_vecColorIndex, (std::vector<int>{2}));
    EXPECT_FALSE(d->m_colorUnit->isEnabled());
    secaxisdialogtest::ExpectXLogMovesTheStartingPoint(*d);
}

TEST_F(CdiDialogTest, ABuildHandsTheLayerTheInputsAndTheNextOpeningShowsThem)
{
    auto d = Open();
    const QString name = db.GetLineFullName(2);
    d->m_lineList->setCurrentIndex(d->m_lineList->findText(name));
    // Also renews the map name from the chosen line; the checks on mapName below rely on it.
    d->OnSelchangeLine();
    d->m_topoList->setCurrentIndex(d->m_topoList->findText("Elev"));
    // In the Yes/No lists position 0 is "Yes", while the layer gets 1 for yes. Position 0 here
    // therefore arrives as showDepthLine 1, and position 1 in the next list as showColor 0. The
    // legend and the modes below are passed as plain positions.
    d->m_showDepthLine->setCurrentIndex(0);
    d->m_showColor->setCurrentIndex(1);
    d->m_legend->setCurrentIndex(0);
    d->m_renderMode->setCurrentIndex(1);
    d->m_transform->setCurrentIndex(1);
    d->m_minVal->setText("5");
    d->m_maxVal->setText("500");
    d->m_yLog->setChecked(true);
    d->OnYLog();
    d->m_yLogBase->setText("2.5");
    d->m_yAxisType->setCurrentIndex(1);
    // An unticked base is still passed and remembered as typed.
    d->m_xLogBase->setText("3");
    d->m_template->setText("rainbow");
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    // A reference into the vector, good only until another build is pushed. The second dialog
    // below is merely opened, so it stays valid to the end of the test.
    const SectionCdiSettings& s = built[0];
    EXPECT_EQ(s.line, 2);
    EXPECT_EQ(s.mapName, "Resistivity Depth_" + name);
    EXPECT_EQ(s.xIndex, 0);
    EXPECT_EQ(s.yIndex, 1);
    EXPECT_EQ(s.depth, "Depth");
    EXPECT_EQ(s.color, "Color");
    EXPECT_EQ(s.depthChannels, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(s.colorChannels, (std::vector<int>{6, 7, 8}));
    // The channel's number, not the list position, which is shifted by the leading "(Null)" entry.
    EXPECT_EQ(s.topoIndex, 2);
    EXPECT_EQ(s.showDepthLine, 1);
    EXPECT_EQ(s.showColor, 0);
    EXPECT_EQ(s.legend, 0);
    EXPECT_EQ(s.renderMode, 1);
    EXPECT_EQ(s.colorMode, 1);
    EXPECT_EQ(s.minValue, 5.0);
    EXPECT_EQ(s.maxValue, 500.0);
    EXPECT_EQ(s.xLog, 0);
    EXPECT_EQ(s.xLogBase, 3.0);
    EXPECT_EQ(s.yLog, 1);
    EXPECT_EQ(s.yLogBase, 2.5);
    EXPECT_EQ(s.yAxisType, 1);
    EXPECT_EQ(QDir::cleanPath(s.templatePath), QDir::cleanPath(dir.path() + "/tbl/rainbow.tbl"));
    // The frame passed in is the page's full width of 30; the section's own 20 comes back only
    // later, from the job's layerRect.
    EXPECT_EQ(s.frame.xmax, 30.0);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The group and map views take the section's rectangle.
    const zr::model::ParentName* group = page.FindView("Resistivity Depth Map", -1);
    ASSERT_TRUE(group);
    // Map views are looked up under their group's id, whereas the group itself is at the top
    // level, with -1 as parent.
    const zr::model::ParentName* map = page.FindView("Resistivity Depth_" + name, group->nId);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->rcView.xmax, 20.0);
    EXPECT_EQ(group->rcView.ymax, 12.0);

    // A new dialog object shares nothing with the first but the database, so what it shows was
    // read back from the stored settings.
    auto again = Open();
    EXPECT_EQ(again->m_lineList->currentText(), name);
    EXPECT_EQ(again->m_mapName->text(), "Resistivity Depth_" + name);
    EXPECT_EQ(again->m_topoList->currentText(), "Elev");
    EXPECT_EQ(again->m_showDepthLine->currentText(), "Yes");
    EXPECT_EQ(again->m_legend->currentText(), "None");
    EXPECT_EQ(again->m_transform->currentIndex(), 1);
    EXPECT_EQ(again->m_minVal->text(), "5");
    EXPECT_TRUE(again->m_yLog->isChecked());
    EXPECT_TRUE(again->m_yLogBase->isEnabled());
    EXPECT_EQ(again->m_yLogBase->text(), "2.5");
    EXPECT_EQ(again->m_xLogBase->text(), "3");
    EXPECT_EQ(again->m_template->text(), "rainbow.tbl");
}

TEST_F(CdiDialogTest, TheYColumnIsAChannelAFixedYOrNone)
{
    struct Case {
        const char* text;
        int yIndex;
        double yValue;
    };
    // An empty text gives index -1 and value 0, and a number gives -1 and that number. A channel
    // name is matched without regard to case, so "elev" finds channel 2, and the value is then
    // 4294967295.
    const Case cases[] = {
        {"", -1, 0.0},
        {"Y", 1, 4294967295.0},
        {"elev", 2, 4294967295.0},
        {"250.5", -1, 250.5},
    };
    for (const Case& c : cases) {
        // Each dialog opens with the text remembered from the row before, so the edit is
        // overwritten each time, even for the empty case.
        auto d = Open();
        d->m_yCombo->setEditText(c.text);
        d->OnNewMap();
        ASSERT_FALSE(built.empty()) << c.text;
        EXPECT_EQ(built.back().yIndex, c.yIndex) << c.text;
        EXPECT_EQ(built.back().yValue, c.yValue) << c.text;
    }
}

TEST_F(CdiDialogTest, ADrawRangeThatIsNotANumberIsNoLimit)
{
    struct Case {
        const char* min;
        const char* max;
        double minValue;
        double maxValue;
    };
    // The two limits are judged separately, and the whole text has to be a number: "12x" and "1,5"
    // count as no limit, while spaces around " 40 " do no harm. In the last row the bad minimum
    // leaves the maximum of 7 in force.
    const Case cases[] = {
        {"", "", -3.4e38, 3.4e38},
        {"abc", "12x", -3.4e38, 3.4e38},
        {"-1e3", " 40 ", -1000.0, 40.0},
        {"1,5", "7", -3.4e38, 7.0},
    };
    for (const Case& c : cases) {
        auto d = Open();
        d->m_minVal->setText(c.min);
        d->m_maxVal->setText(c.max);
        d->OnCurrentMap();
        ASSERT_FALSE(built.empty()) << c.min;
        EXPECT_EQ(built.back().minValue, c.minValue) << c.min;
        EXPECT_EQ(built.back().maxValue, c.maxValue) << c.max;
    }
}

// Current Map makes the names free with "_1"; New Map takes them as typed.
TEST_F(CdiDialogTest, CurrentMapMakesNamesUniqueNewMapTakesThemAsTyped)
{
    const QString map = "Resistivity Depth_" + db.GetLineFullName(0);
    Open()->OnCurrentMap();
    Open()->OnCurrentMap();
    const zr::model::ParentName* first = page.FindView("Resistivity Depth Map", -1);
    const zr::model::ParentName* second = page.FindView("Resistivity Depth Map_1", -1);
    ASSERT_TRUE(first && second);
    // Only the group gets "_1". The map keeps its name in both, because it has to be free only
    // under its own parent.
    EXPECT_TRUE(page.FindView(map, first->nId));
    EXPECT_TRUE(page.FindView(map, second->nId));
    // The second build is one undo step of its own.
    page.GetHistory()->Undo();
    // The first build must survive this Undo, which shows that the two were recorded separately.
    EXPECT_FALSE(page.FindView("Resistivity Depth Map_1", -1));
    EXPECT_TRUE(page.FindView("Resistivity Depth Map", -1));

    // A second, empty page, so that views found on it can only have come through the newMap
    // target. It is declared before the dialog and so outlives the function that refers to it.
    ZrSecBasemap fresh;
    *fresh.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
    auto d = Open();
    zr::section::SectionBuildTargets targets = Targets();
    targets.newMap = [&fresh] { return std::optional<zr::section::SectionBuildTarget>({nullptr, &fresh, {}}); };
    d->SetTargets(targets);
    d->m_groupName->setText("Group");
    d->m_mapName->setText("Map");
    d->OnNewMap();
    const zr::model::ParentName* group = fresh.FindView("Group", -1);
    ASSERT_TRUE(group);
    const zr::model::ParentName* placed = fresh.FindView("Map", group->nId);
    ASSERT_TRUE(placed);
    // On the new map too the views take the section's own rectangle.
    EXPECT_EQ(placed->rcView.xmax, 20.0);
    EXPECT_EQ(group->rcView.xmax, 20.0);
}

// A group name differing only in letter case reuses the view; a map view
// found so that holds layers gives them up, and one Undo takes the new
// section away and brings them back.
TEST_F(CdiDialogTest, ACaseOnlyDifferentGroupReusesTheViewAndItsLayersGoInOneUndoStep)
{
    const int group = page.FindOrAddView("Resistivity Depth Map", -1, D2DBox(0, 30, 0, 20), 3, 3);
    // The id is kept because the checks below read the layers of this very view before and after
    // Undo and Redo.
    const int map = page.FindOrAddView("Profile", group, D2DBox(0, 30, 0, 20), 4, 5);
    auto old = std::make_unique<CBaseGroup>();
    old->AddPoint(std::make_unique<zr::model::D2PointFeature>());
    page.AddGroup("Old", std::move(old), "Profile", map, true);
    const int views = page.GetViewCount();

    auto d = Open();
    d->m_groupName->setText("RESISTIVITY depth map");
    d->m_mapName->setText("profile");
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    // An unchanged count means both names found their existing views and no "_1" view was added.
    EXPECT_EQ(page.GetViewCount(), views);
    std::vector<CBaseGroup*> layers = Layers(map);
    ASSERT_EQ(layers.size(), 1u);
    // The new layer bears the name of the view it went into, not the "profile" that was typed.
    EXPECT_EQ(layers[0]->GetName(), "Profile");
    // Setting up the views and the old layer left no record, so this single one is the build:
    // removing "Old" and adding the section together.
    EXPECT_EQ(page.GetHistory()->GetCount(), 1);

    page.GetHistory()->Undo();
    layers = Layers(map);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->GetName(), "Old");
    EXPECT_EQ(page.GetViewCount(), views);
    // The exchange has to work in both directions: Redo takes "Old" away again instead of adding
    // the section beside it.
    page.GetHistory()->Redo();
    layers = Layers(map);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->GetName(), "Profile");
}

TEST_F(CdiDialogTest, TheTemplateIsRememberedByNameAndLookedForInTheDefaultFolder)
{
    auto d = Open();
    // Queues the path that the file question inside OnBrowseTemplate will get as its answer, so it
    // must be pushed first.
    zr::ZrUiScript::PushFileAnswer(dir.path() + "/other/Mine.tbl");
    d->OnBrowseTemplate();
    EXPECT_EQ(d->m_template->text(), "Mine.tbl");
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    // Only the bare name shows in the edit, but the folder browsed to is kept while this dialog is
    // open.
    EXPECT_EQ(QDir::cleanPath(built[0].templatePath), QDir::cleanPath(dir.path() + "/other/Mine.tbl"));

    // Next time only the name comes back, in the default folder, where no
    // such template is: refused, nothing built, the dialog stays.
    auto again = Open();
    EXPECT_EQ(again->m_template->text(), "Mine.tbl");
    EXPECT_EQ(QDir::cleanPath(again->m_strTblDir), QDir::cleanPath(dir.path() + "/tbl"));
    // Leaves only messages of the refused attempt for the check that follows.
    zr::ZrUiScript::ClearRecords();
    again->OnCurrentMap();
    EXPECT_EQ(built.size(), 1u);
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), "The color template does not exist!");
    EXPECT_NE(again->result(), QDialog::Accepted);

    // A name typed without extension gets ".tbl", and is remembered so.
    again->m_template->setText("rainbow");
    again->OnCurrentMap();
    // The same dialog builds after its refusal, so a refused template leaves it usable.
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(QDir::cleanPath(built[1].templatePath), QDir::cleanPath(dir.path() + "/tbl/rainbow.tbl"));
    EXPECT_EQ(Open()->m_template->text(), "rainbow.tbl");
}

TEST_F(CdiDialogTest, WithoutASectionMapOrACheckedInputNothingIsBuilt)
{
    haveMap = false;
    auto d = Open();
    d->OnCurrentMap();
    EXPECT_TRUE(built.empty());
    EXPECT_NE(d->result(), QDialog::Accepted);
    haveMap = true;
    // The map is back at this point, so the empty name alone is what stops the second attempt.
    d->m_mapName->setText("");
    d->OnCurrentMap();
    EXPECT_TRUE(built.empty());
    // Neither refusal may leave an empty group or map view behind.
    EXPECT_EQ(page.GetViewCount(), 0);
    // Nothing remembered either.
    EXPECT_EQ(Open()->m_mapName->text(), "Resistivity Depth_" + db.GetLineFullName(0));
}

TEST_F(CdiDialogTest, AddingToAViewBuildsUnderItWhateverGroupNameIsRemembered)
{
    auto first = Open();
    first->m_groupName->setText("Saved Group");
    first->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    const int view = page.FindOrAddView("Profile A", -1, D2DBox(0, 30, 0, 20), 3, 3);
    const int viewsBefore = page.GetViewCount();

    // The flag and the view id must be in place before OnInitDialog, which hides the New Map
    // button and disables the group name accordingly.
    auto d = Make(1, view);
    d->OnInitDialog();
    EXPECT_TRUE(d->m_newMapButton->isHidden());
    EXPECT_EQ(d->m_currentMapButton->text(), "OK");
    // The remembered name shows in the disabled edit; it is not used.
    EXPECT_EQ(d->m_groupName->text(), "Saved Group");
    EXPECT_FALSE(d->m_groupName->isEnabled());
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 2u);
    std::vector<int> children;
    page.GetChildViews(view, children);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(page.GetViewById(children[0])->strName, "Resistivity Depth_" + db.GetLineFullName(0));
    // Exactly one view more: the map view directly under the given view, with no group view in
    // between.
    EXPECT_EQ(page.GetViewCount(), viewsBefore + 1);

    // A view that is gone: the lists stay empty and nothing can be built.
    auto gone = Make(1, 999);
    gone->OnInitDialog();
    EXPECT_EQ(gone->m_lineList->count(), 0);
    EXPECT_EQ(gone->m_xList->count(), 0);
    gone->OnCurrentMap();
    EXPECT_EQ(built.size(), 2u);
}

// The inputs are remembered under the database's "Drawing:CDI" element,
// selections as indexes and texts as typed.
TEST_F(CdiDialogTest, ASuccessfulBuildWritesTheSettingsKeys)
{
    auto d = Open();
    d->m_yCombo->setEditText("250");
    d->m_maxVal->setText("abc");
    d->m_showPoint->setChecked(true);
    d->OnShowPoint();
    d->m_PointParam.nPointType = 4;
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    CXMLSetting* store = db.GetXmlDBSetting();
    ASSERT_TRUE(store);
    // Fetched once and used again after the failed build below, so both checks read the same
    // element.
    const CXMLElement element = store->GetElement(store->GetRootElement("Drawing"), "Drawing:CDI");
    // Selections are stored as list positions, not as the values the layer gets. "CDI:ShowDepth"
    // is 1 because "No" is the second entry, and "CDI:Depth" and "CDI:Color" are 3 and 4, the
    // places of the two arrays in the list, although their channels begin at 3 and 6. "CDI:MaxVal"
    // keeps "abc" even though the build took it as no limit.
    const struct {
        const char* key;
        const char* value;
    } expected[] = {
        {"CDI:GroupName", "Resistivity Depth Map"},
        {"CDI:Line", "2"}, // "L30" sorts last
        {"CDI:XChannel", "0"},
        {"CDI:YChannel", "250"},
        {"CDI:Depth", "3"},
        {"CDI:Color", "4"},
        {"CDI:Offset", "0"},
        {"CDI:ShowDepth", "1"},
        {"CDI:ShowColor", "0"},
        {"CDI:Legend", "1"},
        {"CDI:RenderMode", "0"},
        {"CDI:ColorMode", "0"},
        {"CDI:TblName", "Default.tbl"},
        {"CDI:MinVal", ""},
        {"CDI:MaxVal", "abc"},
        {"CDI:XLog", "0"},
        {"CDI:YLog", "0"},
        {"CDI:XLogBase", "10"},
        {"CDI:YLogBase", "10"},
        {"CDI:XAxisSet", "0"},
        {"CDI:YAxisType", "0"},
        {"CDI:ShowPoint", "1"},
        {"CDI:PtPointType", "4"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(store->ReadElement(element, e.key), e.value) << e.key;
    EXPECT_EQ(store->ReadElement(element, "CDI:MapName"), "Resistivity Depth_" + db.GetLineFullName(0));
    // A failed build remembers nothing new.
    auto again = Open();
    // The missing template makes the build fail, so the valid 7 typed next must not replace the
    // stored "abc".
    again->m_template->setText("missing");
    again->m_maxVal->setText("7");
    again->OnCurrentMap();
    EXPECT_EQ(store->ReadElement(element, "CDI:MaxVal"), "abc");
}
