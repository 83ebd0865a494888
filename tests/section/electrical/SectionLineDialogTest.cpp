// The curve-map creation dialog driven without exec(): what it offers, what
// a build hands the layer, where the map goes on the page and what it
// remembers.
#include "section/electrical/CDlgSectionLine.h"

#include "CurveDialogTestSupport.h"

#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/electrical/SectionLineJob.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/SectionLayerTypes.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CDlgSectionLine;
using zr::section::SectionLayerJob;
using zr::section::SectionLineChoice;

namespace {

// The layer rectangle every test build reports.
const D2DBox kBuiltRect(2.0, 20.0, 2.0, 12.0);

// Drives the dialog from opening to build and checks its controls, the SectionLineChoice it makes,
// the views it leaves on the page and the settings it stores in the database. SetUp replaces the
// job maker with one that records each choice in built and returns a dummy layer with the fixed
// area kBuiltRect, so page layout can be checked without real drawing. The tests change a control
// and then call its handler themselves. Settings live in db, so a second dialog opened in the same
// test sees what the first one saved.
class SectionLineDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is global, and one test switches it, so the old value is put back in
        // TearDown.
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
        ASSERT_TRUE(dir.isValid());
        data.Make(dir.path(), db);
        *page.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
        // The dummy job does not depend on the choice: whatever is asked for, it makes a group
        // with one point, accepts the placing and reports the same rectangle.
        zr::section::SetSectionLineJobMaker([this](const SectionLineChoice& c, ZrDataBase*, ZrSecBasemap&) {
            built.push_back(c);
            SectionLayerJob job;
            job.makeLayer = [] {
                auto layer = std::make_unique<CBaseGroup>();
                layer->AddPoint(std::make_unique<zr::model::D2PointFeature>());
                return layer;
            };
            job.place = [](CBaseGroup&, ZrSecBasemap&, QString&) { return true; };
            job.layerRect = [](const CBaseGroup&) { return kBuiltRect; };
            return job;
        });
    }
    void TearDown() override
    {
        // Both hooks outlive a test; the job maker also holds this, so it must go before the
        // fixture does.
        zr::section::SetSectionLineJobMaker({});
        zr::ZrModalDialog::SetRunner({});
        zr::SetLanguage(m_language);
    }

    // Both targets give the fixture's page unless newPage is passed, which then serves newMap
    // only. The callbacks keep plain pointers, so newPage must outlive the dialog.
    zr::section::SectionBuildTargets Targets(ZrSecBasemap* newPage = nullptr)
    {
        zr::section::SectionBuildTargets targets;
        targets.current = [this](bool) -> std::optional<zr::section::SectionBuildTarget> {
            return zr::section::SectionBuildTarget{nullptr, &page, {}};
        };
        targets.newMap = [this, newPage] {
            return std::optional<zr::section::SectionBuildTarget>({nullptr, newPage ? newPage : &page, {}});
        };
        return targets;
    }

    // Stops short of OnInitDialog, so a test can use another database or expect the opening to
    // fail. The view inputs are set first because OnInitDialog depends on them.
    std::unique_ptr<CDlgSectionLine> Make(ZrDataBase& database, int addToView = 0, int viewId = 0)
    {
        auto d = std::make_unique<CDlgSectionLine>(&database);
        d->m_bAddToView = addToView;
        d->m_nViewId = viewId;
        d->SetTargets(Targets());
        // Runs the work at once on the calling thread and reports success, so built is complete
        // when the handler returns.
        d->SetRunner([](const std::function<void()>& work) {
            work();
            return true;
        });
        return d;
    }

    std::unique_ptr<CDlgSectionLine> Open()
    {
        auto d = Make(db);
        EXPECT_TRUE(d->OnInitDialog());
        return d;
    }

    // Builds into the current map and hands back what the layer was given.
    SectionLineChoice BuildWith(const std::function<void(CDlgSectionLine&)>& set)
    {
        auto d = Open();
        set(*d);
        // built keeps growing within a test, so the check is against the count before this build,
        // not against 1.
        const size_t before = built.size();
        d->OnCurrentMap();
        EXPECT_EQ(built.size(), before + 1);
        // The check above is not fatal, and back on an empty vector is undefined, so a default
        // choice is returned instead.
        return built.empty() ? SectionLineChoice() : built.back();
    }

    // Reads one saved input from the database's settings, under Electricity and then
    // Electricity:SectionLine. Gives an empty string when there is no store, which the tests read
    // as nothing saved.
    QString Stored(const char* key)
    {
        CXMLSetting* store = db.GetXmlDBSetting();
        if (!store)
            return QString();
        return store->ReadElement(store->GetElement(store->GetRootElement("Electricity"), "Electricity:SectionLine"),
                                  key);
    }

    static QStringList Entries(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    // First member, so destroyed last: the folder outlives the database that was made in it.
    QTemporaryDir dir;
    curvetest::CurveDatabaseFixture data;
    ZrDataBase db;
    ZrSecBasemap page;
    std::vector<SectionLineChoice> built;
    zr::ZrScriptedUi scripted;
    int m_language = 1;
};

} // namespace

TEST_F(SectionLineDialogTest, OpensWithTheLinesColumnsAndDefaults)
{
    auto d = Open();
    ASSERT_EQ(d->m_lineList->count(), 2);
    EXPECT_EQ(d->m_lineList->currentIndex(), 0);
    EXPECT_EQ(d->m_lineList->itemData(1).toInt(), 1);
    EXPECT_EQ(d->m_groupName->text(), "Section Curve Map");
    EXPECT_EQ(d->m_mapName->text(), "Section Curve map_" + db.GetLineFullName(0));
    // X channel 3 is entry 4 behind "Reference Point"; Y channel 4 entry 4.
    EXPECT_EQ(d->m_xList->itemText(0), "Reference Point");
    EXPECT_EQ(d->m_xList->currentIndex(), 4);
    EXPECT_EQ(d->m_xList->currentText(), "East");
    EXPECT_EQ(d->m_yCombo->currentIndex(), 4);
    EXPECT_EQ(d->m_yCombo->currentText(), "North");
    EXPECT_EQ(d->m_singleList->currentText(), "Fid");
    // "Res" stands here once, though it covers channels 5 to 9, as the build tests show.
    EXPECT_EQ(Entries(d->m_arrayList), (QStringList{"Fid", "Alt", "Mag", "East", "North", "Res"}));
    EXPECT_EQ(d->m_xAxisSet->currentIndex(), 0);
    EXPECT_EQ(d->m_xAxisSet->count(), 3);
    EXPECT_EQ(d->m_xLogBase->text(), "10");
    EXPECT_FALSE(d->m_xLogBase->isEnabled());
    EXPECT_FALSE(d->m_xReferGridSize->isEnabled());
    EXPECT_EQ(d->m_lineType->currentText(), "Solid");
    EXPECT_EQ(d->m_lineType->count(), 6);
    EXPECT_EQ(d->m_pointSymbol->currentText(), "None");
    EXPECT_EQ(d->m_pointSymbol->count(), 16);
    EXPECT_EQ(d->m_lineWidth->text(), "0.01");
    EXPECT_EQ(d->m_pointSize->text(), "1");
    EXPECT_EQ(d->m_referGrid->currentText(), "Logarithmic Display");
    EXPECT_EQ(d->m_xReferGridSize->text(), "6.25");
    EXPECT_EQ(d->m_yReferGridSize->text(), "6.25");
    EXPECT_EQ(d->m_legend->currentText(), "Vertical");
    EXPECT_EQ(d->m_curveColor->ShownColor(), 0u);
    EXPECT_EQ(d->m_pointColor->ShownColor(), 200u);
    EXPECT_EQ(d->m_template->text(), "Default.tbl");
    // "Section Curve" mode: the array inputs are off, and so is "Plot Points".
    EXPECT_TRUE(d->m_singleRadio->isChecked());
    EXPECT_TRUE(d->m_singleList->isEnabled());
    EXPECT_FALSE(d->m_arrayList->isEnabled());
    EXPECT_FALSE(d->m_browse->isEnabled());
    EXPECT_FALSE(d->m_plotPoints->isEnabled());
}

// Each array is listed once, at its first element, after the plain
// channels before it; choosing an entry chooses all of its elements.
TEST_F(SectionLineDialogTest, ArrayEntriesAndTheirElements)
{
    // Channels become A = 0, B = 1 and Rho = 2 to 6, which are the numbers expected from the
    // choices below.
    ZrDataBase small;
    small.AddChannel("A", ZR_STYLE_NUMERIC);
    small.AddChannel("B", ZR_STYLE_NUMERIC);
    std::vector<int> elements;
    ASSERT_TRUE(small.AddArrayChannel("Rho", 5, 0, elements));
    curvetest::FillLines(small, {"1"});
    small.SetIndex(0);
    auto d = Make(small);
    ASSERT_TRUE(d->OnInitDialog());
    ASSERT_EQ(Entries(d->m_arrayList), (QStringList{"A", "B", "Rho"}));
    // The item data tells the two kinds apart: 0 for a plain channel, 1 for an array.
    EXPECT_EQ(d->m_arrayList->itemData(1).toInt(), 0);
    EXPECT_EQ(d->m_arrayList->itemData(2).toInt(), 1);
    // No X channel: "Reference Point" stays unchosen until picked.
    EXPECT_EQ(d->m_xList->count(), 1 + 7);

    d->m_arrayRadio->setChecked(true);
    d->OnCurveMode();
    d->m_arrayList->setCurrentIndex(2);
    d->OnSelchangeArray();
    EXPECT_EQ(d->m_vecColumnIndex, (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_TRUE(d->m_arrayUnit->isEnabled());
    // Stands for a partial choice of elements, to show that leaving the array and returning brings
    // back all five, not these two.
    d->m_vecColumnIndex = {3, 4};
    d->m_arrayList->setCurrentIndex(1);
    d->OnSelchangeArray();
    EXPECT_EQ(d->m_vecColumnIndex, (std::vector<int>{1}));
    EXPECT_FALSE(d->m_arrayUnit->isEnabled());
    // Back to the array: all of its elements again.
    d->m_arrayList->setCurrentIndex(2);
    d->OnSelchangeArray();
    EXPECT_EQ(d->m_vecColumnIndex.size(), 5u);
}

TEST_F(SectionLineDialogTest, TheColumnsAndTheYForms)
{
    struct Case {
        int xEntry;
        const char* yText;
        int xChannel;
        int yChannel;
        double yValue;
    };
    // The X entry is one more than the channel, since entry 0 is "Reference Point": entry 4 gives
    // 3, entry 0 gives -1. A Y text that names a channel gives its index and the marker
    // kSectionLineChannelY; the other texts give channel -1 and their number, with 0 for an empty
    // or unreadable one.
    const Case cases[] = {
        {0, "North", -1, 4, zr::section::kSectionLineChannelY},
        {1, "Mag", 0, 2, zr::section::kSectionLineChannelY},
        {4, "250", 3, -1, 250.0},
        {4, "", 3, -1, 0.0},
        {4, "abc", 3, -1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yText);
        const SectionLineChoice s = BuildWith([&c](CDlgSectionLine& d) {
            d.m_xList->setCurrentIndex(c.xEntry);
            // Set as typed text, not by index, because the box accepts a number as well as a
            // channel name.
            d.m_yCombo->setEditText(c.yText);
        });
        EXPECT_EQ(s.param.XChannel, c.xChannel);
        EXPECT_EQ(s.param.YChannel, c.yChannel);
        EXPECT_EQ(s.param.YConstant, c.yValue);
    }
}

TEST_F(SectionLineDialogTest, StyleAndSymbolCodes)
{
    struct Case {
        int style;
        int symbol;
        int styleCode;
        int symbolCode;
    };
    // Line styles count from -1, so entry n becomes -(n + 1): 2 gives -3. Symbols have "None" at
    // entry 0, so entry n becomes -n: 15 gives -15.
    const Case cases[] = {{0, 0, -1, 0}, {2, 1, -3, -1}, {5, 15, -6, -15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const SectionLineChoice s = BuildWith([&c](CDlgSectionLine& d) {
            d.m_lineType->setCurrentIndex(c.style);
            d.m_pointSymbol->setCurrentIndex(c.symbol);
        });
        EXPECT_EQ(s.param.SecLineType, c.styleCode);
        EXPECT_EQ(s.param.ShowPoint, c.symbolCode);
    }
}

// Follows one choice from the controls to the layer. Inputs the test leaves alone, such as Smooth,
// Invert, GridColor and GridWidth, are checked against the values the dialog supplies itself.
TEST_F(SectionLineDialogTest, ABuildHandsTheLayerEveryInput)
{
    const SectionLineChoice s = BuildWith([](CDlgSectionLine& d) {
        d.m_lineList->setCurrentIndex(1);
        d.OnSelchangeLine();
        d.m_xUnit->setText("m");
        d.m_yUnit->setText("ohm.m");
        d.m_yLog->setChecked(true);
        d.OnYLog();
        d.m_yLogBase->setText("2.5");
        d.m_arrayRadio->setChecked(true);
        d.OnCurveMode();
        d.m_arrayList->setCurrentIndex(5);
        d.OnSelchangeArray();
        // Given without folder or extension; the build is expected to arrive at rainbow.tbl in the
        // tbl folder.
        d.m_template->setText("rainbow");
        d.m_lineWidth->setText("0.2");
        d.m_pointSize->setText("1.5");
        d.m_referGrid->setCurrentIndex(0);
        // The horizontal axis is not logarithmic here, yet its grid size is still passed on.
        d.m_xReferGridSize->setText("5");
        d.m_yReferGridSize->setText("7.5");
        d.m_legend->setCurrentIndex(0);
        d.m_showPoint->setChecked(true);
        d.OnPlotPointsCheck();
        d.SetCurveColor(0x123456);
        d.SetPointColor(0x00FF00);
    });
    EXPECT_EQ(s.param.MapName, "Section Curve map_" + db.GetLineFullName(1));
    EXPECT_EQ(s.lineName, db.GetLineFullName(1));
    EXPECT_EQ(s.param.Line, 1);
    EXPECT_EQ(s.dbPath, db.GetDbPath());
    EXPECT_EQ(s.param.XUnit, "m");
    EXPECT_EQ(s.param.YUnit, "ohm.m");
    EXPECT_EQ(s.param.XLog, 0);
    EXPECT_EQ(s.param.YLog, 1);
    EXPECT_EQ(s.param.YLogBase, 2.5);
    EXPECT_EQ(s.param.Radio, 1);
    EXPECT_EQ(s.param.Array, "Res");
    EXPECT_EQ(s.channels, (std::vector<std::int32_t>{5, 6, 7, 8, 9}));
    EXPECT_EQ(QDir::cleanPath(s.param.ArrayColorTbl), QDir::cleanPath(dir.path() + "/tbl/rainbow.tbl"));
    EXPECT_EQ(s.param.SecLineWidth, 0.2);
    EXPECT_EQ(s.param.PointSize, 1.5);
    EXPECT_EQ(s.param.Smooth, 0);
    EXPECT_EQ(s.param.Invert, 0);
    EXPECT_EQ(s.param.ReferGrid, 0);
    EXPECT_EQ(s.param.GridColor, 0xFFFF14);
    EXPECT_EQ(s.param.GridWidth, 0.1);
    EXPECT_EQ(s.param.XReferGridSize, 5.0);
    EXPECT_EQ(s.param.YReferGridSize, 7.5);
    EXPECT_EQ(s.param.Legend, 0);
    EXPECT_EQ(s.param.ColorSingle, 0x123456);
    EXPECT_EQ(s.param.ColorPoint, 0x00FF00);
    EXPECT_EQ(s.showPoint, 1);
    // The frame reaches the page's right edge, 30, set in SetUp.
    EXPECT_EQ(s.frame.xmax, 30.0);
    // The group and map views take the layer's rectangle.
    const zr::model::ParentName* group = page.FindView("Section Curve Map", -1);
    ASSERT_TRUE(group);
    const zr::model::ParentName* map = page.FindView(s.param.MapName, group->nId);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->rcView.xmax, kBuiltRect.xmax);
    EXPECT_EQ(group->rcView.ymax, kBuiltRect.ymax);
}

// An unticked log box sends base 10 whatever its edit shows, and the edit is
// not checked; a ticked one must hold a positive number.
TEST_F(SectionLineDialogTest, AnUncheckedLogSendsBaseTen)
{
    const SectionLineChoice s = BuildWith([](CDlgSectionLine& d) {
        d.m_xLogBase->setText("abc");
        d.m_yLogBase->setText("-3");
    });
    EXPECT_EQ(s.param.XLogBase, 10.0);
    EXPECT_EQ(s.param.YLogBase, 10.0);

    // A refused build leaves the same dialog usable: "abc" adds nothing to built, and correcting
    // it to 2 lets the next try through.
    auto d = Open();
    d->m_xLog->setChecked(true);
    d->OnXLog();
    d->m_xLogBase->setText("abc");
    const size_t before = built.size();
    d->OnCurrentMap();
    EXPECT_EQ(built.size(), before);
    d->m_xLogBase->setText("2");
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), before + 1);
    EXPECT_EQ(built.back().param.XLog, 1);
    EXPECT_EQ(built.back().param.XLogBase, 2.0);
    EXPECT_EQ(built.back().param.XAxisSet, 2);
}

TEST_F(SectionLineDialogTest, TheLogBoxMovesTheStartingPoint)
{
    auto d = Open();
    d->m_xLog->setChecked(true);
    d->OnXLog();
    EXPECT_EQ(d->m_xAxisSet->currentIndex(), 2);
    EXPECT_TRUE(d->m_xLogBase->isEnabled());
    EXPECT_TRUE(d->m_xReferGridSize->isEnabled());
    d->m_xLog->setChecked(false);
    d->OnXLog();
    EXPECT_EQ(d->m_xAxisSet->currentIndex(), 0);
    EXPECT_FALSE(d->m_xReferGridSize->isEnabled());
    // Unticking leaves "Starting calculation point is X" alone.
    d->m_xAxisSet->setCurrentIndex(1);
    // The handler runs again with the box still unticked. It puts entry 2 back to 0, as above, but
    // must not touch the user's entry 1.
    d->OnXLog();
    EXPECT_EQ(d->m_xAxisSet->currentIndex(), 1);
    d->m_yLog->setChecked(true);
    d->OnYLog();
    EXPECT_TRUE(d->m_yLogBase->isEnabled());
    EXPECT_TRUE(d->m_yReferGridSize->isEnabled());
}

TEST_F(SectionLineDialogTest, CurrentMapMakesNamesUniqueAndAddingToAViewToo)
{
    const QString map = "Section Curve map_" + db.GetLineFullName(0);
    // Each dialog lives only for its statement, so the second group's suffix comes from the views
    // left on the page, not from dialog state.
    Open()->OnCurrentMap();
    Open()->OnCurrentMap();
    const zr::model::ParentName* first = page.FindView("Section Curve Map", -1);
    const zr::model::ParentName* second = page.FindView("Section Curve Map_1", -1);
    ASSERT_TRUE(first && second);
    // Map names need to be unique only within their group, so both maps keep the same name.
    EXPECT_TRUE(page.FindView(map, first->nId));
    EXPECT_TRUE(page.FindView(map, second->nId));

    // Into a view: "OK", no "New Map", the view's name in the disabled group
    // box; a map name already used there gets a suffix.
    const int view = first->nId;
    // The view already holds map, so the first pass makes map_1 and the second map_2.
    for (int run = 0; run < 2; ++run) {
        auto d = Make(db, 1, view);
        ASSERT_TRUE(d->OnInitDialog());
        // isHidden is asked because isVisible would be false in any case: the dialog is not shown
        // in these tests.
        EXPECT_TRUE(d->m_newMapButton->isHidden());
        EXPECT_EQ(d->m_currentMapButton->text(), "OK");
        EXPECT_EQ(d->m_groupName->text(), "Section Curve Map");
        EXPECT_FALSE(d->m_groupName->isEnabled());
        d->OnCurrentMap();
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    EXPECT_TRUE(page.FindView(map + "_1", view));
    EXPECT_TRUE(page.FindView(map + "_2", view));

    // A view that is gone leaves the dialog without lists; "OK" refuses.
    auto gone = Make(db, 1, 999);
    EXPECT_FALSE(gone->OnInitDialog());
    EXPECT_EQ(gone->m_lineList->count(), 0);
    const size_t before = built.size();
    gone->OnCurrentMap();
    EXPECT_EQ(built.size(), before);
}

// "New Map" builds in the paper inside its margins, then fits the paper to
// the layer plus the margins, and the views to the layer.
TEST_F(SectionLineDialogTest, NewMapFitsThePaperToTheLayer)
{
    // Declared before the dialog because the targets keep a pointer to it.
    ZrSecBasemap fresh;
    *fresh.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
    zr::model::PageSetupParam setup;
    setup.dWidth = 30.0;
    setup.dHeight = 20.0;
    setup.dLeftMargin = 1.0;
    setup.dRightMargin = 2.0;
    setup.dTopMargin = 3.0;
    setup.dBottomMargin = 4.0;
    fresh.SetPageSetup(setup);
    // The box is the paper less its margins: 1 to 30 - 2 = 28 across and 3 to 20 - 4 = 16 down,
    // with y starting at the top margin. It must be the first view, as the loop below looks it up
    // by id 1.
    const int mainView = fresh.FindOrAddView("Main", -1, D2DBox(1.0, 28.0, 3.0, 16.0), 0, 0);
    ASSERT_EQ(mainView, 1);

    auto d = Open();
    d->SetTargets(Targets(&fresh));
    d->m_groupName->setText("Group");
    d->m_mapName->setText("Map");
    d->OnNewMap();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].frame.xmin, 1.0);
    EXPECT_EQ(built[0].frame.xmax, 28.0);
    EXPECT_EQ(built[0].frame.ymin, 3.0);
    EXPECT_EQ(built[0].frame.ymax, 16.0);
    const zr::model::ParentName* group = fresh.FindView("Group", -1);
    ASSERT_TRUE(group);
    const zr::model::ParentName* map = fresh.FindView("Map", group->nId);
    ASSERT_TRUE(map);
    for (const zr::model::ParentName* v : {group, map, static_cast<const zr::model::ParentName*>(fresh.GetViewById(1))}) {
        SCOPED_TRACE(v->strName.toStdString());
        EXPECT_EQ(v->rcView.xmin, kBuiltRect.xmin);
        EXPECT_EQ(v->rcView.xmax, kBuiltRect.xmax);
        EXPECT_EQ(v->rcView.ymax, kBuiltRect.ymax);
    }
    // kBuiltRect is 20 - 2 = 18 wide and 12 - 2 = 10 high, so the paper becomes 21 by 17; the
    // margins themselves stay.
    EXPECT_EQ(fresh.GetPageSetup().dWidth, 1.0 + 2.0 + 18.0);
    EXPECT_EQ(fresh.GetPageSetup().dHeight, 3.0 + 4.0 + 10.0);
    EXPECT_EQ(fresh.GetPageSetup().dLeftMargin, 1.0);
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST_F(SectionLineDialogTest, AMissingTemplateRefusesInBothModes)
{
    for (bool array : {false, true}) {
        SCOPED_TRACE(array);
        auto d = Open();
        // Both buttons are set, so each pass states its mode in full instead of relying on how the
        // dialog opened.
        d->m_arrayRadio->setChecked(array);
        d->m_singleRadio->setChecked(!array);
        d->OnCurveMode();
        d->m_template->setText("nowhere");
        zr::ZrUiScript::ClearRecords();
        d->OnCurrentMap();
        EXPECT_TRUE(built.empty());
        ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), "The color template does not exist!");
        EXPECT_NE(d->result(), QDialog::Accepted);
    }
    // A refusal must leave the page as it was, with no empty group or map view behind.
    EXPECT_EQ(page.GetViewCount(), 0);
}

// A template chosen with "Browse" comes back with its folder; the choices
// of a build come back at the next opening.
TEST_F(SectionLineDialogTest, BrowseAndTheOtherInputsAreRemembered)
{
    auto d = Open();
    zr::ZrUiScript::PushFileAnswer(dir.path() + "/other/Mine.tbl");
    d->OnBrowseTemplate();
    EXPECT_EQ(d->m_template->text(), "Mine.tbl");
    d->m_arrayRadio->setChecked(true);
    d->OnCurveMode();
    d->m_arrayList->setCurrentIndex(5);
    d->OnSelchangeArray();
    d->m_yCombo->setEditText("250");
    d->m_xLog->setChecked(true);
    d->OnXLog();
    d->m_xLogBase->setText("2");
    d->m_lineType->setCurrentIndex(3);
    // Set to something other than 0 so the second dialog can show that it is forgotten.
    d->m_pointSymbol->setCurrentIndex(4);
    zr::ZrUiScript::PushColorAnswer(QColor(1, 2, 3));
    d->OnCurveColor();
    // Red is the low byte: QColor(1, 2, 3) becomes 0x030201.
    EXPECT_EQ(d->m_clrSingle, 0x030201u);
    d->m_showPoint->setChecked(true);
    d->OnPlotPointsCheck();
    // The build is what saves the inputs; the second dialog reads them from db.
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(QDir::cleanPath(built[0].param.ArrayColorTbl), QDir::cleanPath(dir.path() + "/other/Mine.tbl"));
    EXPECT_EQ(Stored("SectionLine:Radio"), "1");
    EXPECT_EQ(Stored("SectionLine:ColorSingle"), QString::number(0x030201));
    EXPECT_EQ(Stored("SectionLine:YChannel"), "250");
    // The list entry is stored, not the negative code that the layer receives.
    EXPECT_EQ(Stored("SectionLine:SecLineType"), "3");

    auto again = Open();
    EXPECT_EQ(again->m_template->text(), "Mine.tbl");
    EXPECT_EQ(QDir::cleanPath(again->m_strTblDir), QDir::cleanPath(dir.path() + "/other"));
    EXPECT_TRUE(again->m_arrayRadio->isChecked());
    EXPECT_TRUE(again->m_arrayList->isEnabled());
    EXPECT_EQ(again->m_arrayList->currentText(), "Res");
    EXPECT_EQ(again->m_vecColumnIndex.size(), 5u);
    EXPECT_EQ(again->m_yCombo->currentText(), "250");
    EXPECT_TRUE(again->m_xLog->isChecked());
    EXPECT_EQ(again->m_xLogBase->text(), "2");
    // Restoring the ticked box must also bring back starting point 2.
    EXPECT_EQ(again->m_xAxisSet->currentIndex(), 2);
    EXPECT_EQ(again->m_lineType->currentIndex(), 3);
    // The point display is not remembered.
    EXPECT_EQ(again->m_pointSymbol->currentIndex(), 0);
    EXPECT_EQ(again->m_curveColor->ShownColor(), 0x030201u);
    EXPECT_TRUE(again->m_plotPoints->isEnabled());
    again->OnCurrentMap();
    ASSERT_EQ(built.size(), 2u);
    // Only the file name is shown, so the folder has to be restored too, or this path would point
    // elsewhere.
    EXPECT_EQ(QDir::cleanPath(built[1].param.ArrayColorTbl), QDir::cleanPath(dir.path() + "/other/Mine.tbl"));
}

TEST_F(SectionLineDialogTest, CancelSavesNothing)
{
    auto d = Open();
    d->m_arrayRadio->setChecked(true);
    d->OnCurveMode();
    d->m_arrayList->setCurrentIndex(5);
    d->OnSelchangeArray();
    zr::ZrUiScript::PushFileAnswer(dir.path() + "/other/Mine.tbl");
    d->OnBrowseTemplate();
    zr::ZrUiScript::PushColorAnswer(QColor(9, 9, 9));
    d->OnPointColor();
    d->reject();
    EXPECT_TRUE(built.empty());
    // Each test starts with a new database, so an empty string means that nothing was saved.
    EXPECT_TRUE(Stored("SectionLine:Radio").isEmpty());
    EXPECT_TRUE(Stored("SectionLine:ArrayColorTbl").isEmpty());
    auto again = Open();
    EXPECT_TRUE(again->m_singleRadio->isChecked());
    EXPECT_EQ(again->m_template->text(), "Default.tbl");
    EXPECT_EQ(again->m_pointColor->ShownColor(), 200u);
}

TEST_F(SectionLineDialogTest, ChineseLabelsKeepTheStoredCodes)
{
    // Must come before BuildWith, which opens the dialog and so fills the lists with labels.
    zr::SetLanguage(2);
    const SectionLineChoice s = BuildWith([](CDlgSectionLine& d) {
        EXPECT_EQ(d.m_lineType->itemText(0), QString::fromUtf8("实线"));
        EXPECT_EQ(d.m_pointSymbol->itemText(15), QString::fromUtf8("竖线"));
        d.m_lineType->setCurrentIndex(5);
        d.m_pointSymbol->setCurrentIndex(15);
    });
    EXPECT_EQ(s.param.SecLineType, -6);
    EXPECT_EQ(s.param.ShowPoint, -15);
}

// Through the real builder: a curve-map layer of the array's elements in its
// own map view, which takes the layer's area.
TEST_F(SectionLineDialogTest, TheBuilderPlacesACurveMapLayer)
{
    zr::section::RegisterSectionLayerGroupTypes();
    // An empty maker brings back the real builder in place of the recording one from SetUp.
    zr::section::SetSectionLineJobMaker({});
    auto d = Open();
    d->m_arrayRadio->setChecked(true);
    d->OnCurveMode();
    d->m_arrayList->setCurrentIndex(5);
    d->OnSelchangeArray();
    d->OnCurrentMap();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    const zr::model::ParentName* group = page.FindView("Section Curve Map", -1);
    ASSERT_TRUE(group);
    const QString name = "Section Curve map_" + db.GetLineFullName(0);
    const zr::model::ParentName* map = page.FindView(name, group->nId);
    ASSERT_TRUE(map);
    // The layer is looked up under the map's own name; the cast gives null for another kind of
    // group, such as the dummy one.
    auto* layer = dynamic_cast<zr::section::CSectionLine*>(page.FindGroupInView(name, map->nId));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->ArrayChannels, (std::vector<std::int32_t>{5, 6, 7, 8, 9}));
    EXPECT_EQ(layer->Param.Radio, 1);
    EXPECT_EQ(layer->DatabasePath, db.GetDbPath());
    EXPECT_GE(layer->GetCurveCount(), 5);
    EXPECT_FALSE(layer->LayoutRect.IsEmpty());
    // The view is fitted to the area the layer really took, not to kBuiltRect as with the
    // recording maker.
    EXPECT_EQ(map->rcView.xmin, layer->LayoutRect.xmin);
    EXPECT_EQ(map->rcView.xmax, layer->LayoutRect.xmax);
    // One undo step takes the views and the layer away.
    page.GetHistory()->Undo();
    EXPECT_FALSE(page.FindView("Section Curve Map", -1));
}
