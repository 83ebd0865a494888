// The section gridding dialog driven without exec(): what it offers, what it
// proposes, what it remembers and what a build hands each line's layer.
#include "section/dialogs/CDlgSectionGriding.h"

#include "SectionAxisDialogTestSupport.h"

#include "database/pickers/CDlgLineSelection.h"
#include "section/dialogs/CDlgSectionPointPosition.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerBuild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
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
using zr::section::CDlgSectionGriding;
using zr::section::SectionGridSettings;
using zr::section::SectionLayerJob;

namespace {

// Used both for the line length and for the data arrays, which must match. Twelve stations 10 m
// apart span 110 m.
constexpr int kStations = 12;

// Runs the dialog against a small database in memory and one page, with a job maker that records
// settings instead of gridding. A build goes from the dialog to a target, which is this page, then
// to the job maker, which stores the settings in built and returns a job with a trivial layer.
// Tests read built for what the dialog passed on and the page for the views made.
class GridingDialogTest : public ::testing::Test {
protected:
    // Columns: 0 X, 1 Y, 2 Elev, 3..5 Depth[1..3], 6..8 Res[1..3].
    // Lines (storage order): "L30", "L10", "L20", each of 12 stations
    // 10 m apart eastwards.
    void SetUp() override
    {
        // The tests compare English labels and messages, so the language is set before a dialog is
        // made.
        zr::SetLanguage(1);
        ASSERT_TRUE(dir.isValid());
        // Expected grid paths are this directory, with its slash, followed by the file name.
        ProcessTools::m_strProjectDir = dir.path() + "/";
        db.AddChannel("X", ZR_STYLE_NUMERIC);
        db.AddChannel("Y", ZR_STYLE_NUMERIC);
        db.AddChannel("Elev", ZR_STYLE_NUMERIC);
        std::vector<int> elements;
        // The order of these calls fixes the channel numbers, which the loops below and the
        // expected index lists use directly.
        ASSERT_TRUE(db.AddArrayChannel("Depth", 3, 0, elements));
        ASSERT_TRUE(db.AddArrayChannel("Res", 3, 0, elements));
        // Stored out of order on purpose: the sorted list then differs from the storage order, and
        // a list position cannot pass for a line index.
        for (const char* number : {"30", "10", "20"}) {
            const int line = db.AddLine(kStations, "L", number);
            ZrLine* l = db.GetLine(line);
            std::vector<double> x, y, elev, d1, d2, d3;
            for (int i = 0; i < kStations; ++i) {
                x.push_back(1000.0 + 10.0 * i);
                y.push_back(500.0);
                // A level surface shifts the vertical values without changing their extent, which
                // the topography check relies on.
                elev.push_back(120.0);
            }
            l->GetChannel(0)->SetChannelData(x.data(), kStations);
            l->GetChannel(1)->SetChannelData(y.data(), kStations);
            l->GetChannel(2)->SetChannelData(elev.data(), kStations);
            for (int k = 0; k < 3; ++k) {
                std::vector<double> depth(kStations, -10.0 * (k + 1) * (k + 1)); // -10, -40, -90
                std::vector<double> res(kStations, 100.0 / (k + 1));
                l->GetChannel(3 + k)->SetChannelData(depth.data(), kStations);
                l->GetChannel(6 + k)->SetChannelData(res.data(), kStations);
            }
        }
        db.SetXIndex(0);
        db.SetYIndex(1);
        db.SetIndex(0);
        // The table has to exist, because the dialog refuses a build whose colour template is
        // missing.
        QFile table(dir.path() + "/rainbow.tbl");
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("0 0 0 255\n");
        table.close();

        *page.GetPageRect() = D2DBox(0.0, 30.0, 0.0, 20.0);
        // The maker captures the fixture and is installed through a free function, so TearDown
        // must remove it before the fixture is destroyed.
        zr::section::SetSectionGridJobMaker([this](const SectionGridSettings& s, ZrDataBase*, ZrSecBasemap&) {
            // Recorded before the job can fail, so a failed line still appears in built.
            built.push_back(s);
            SectionLayerJob job;
            // A plain group is enough for the page. The job's read step is left unset, and the
            // build has to cope with a job that has none.
            job.makeLayer = [] { return std::make_unique<CBaseGroup>(); };
            // Decided when the job is made and captured by value, so failLine has to be set before
            // the build starts.
            const bool fail = failLine == s.lineName;
            job.place = [fail](CBaseGroup&, ZrSecBasemap&, QString& why) {
                if (fail)
                    why = "gridding failed";
                return !fail;
            };
            // A fixed rectangle replaces the size a real section would report, which gives the
            // layout something to work with.
            job.layerRect = [](const CBaseGroup&) { return D2DBox(2.0, 20.0, 2.0, 12.0); };
            return job;
        });
    }
    void TearDown() override
    {
        zr::section::SetSectionGridJobMaker({});
        // Two tests install a modal runner, one of them holding a reference to a local variable,
        // so it must not outlive the test.
        zr::ZrModalDialog::SetRunner({});
    }

    // Opens a dialog ready to build: targets and runner go in before OnInitDialog, the colour
    // template after it. Opening a second one shows what the first left behind in the remembered
    // settings.
    std::unique_ptr<CDlgSectionGriding> Open()
    {
        auto d = std::make_unique<CDlgSectionGriding>(&db);
        zr::section::SectionGridTargets targets;
        // Both targets give the same page, so builds for the current map and for a new map can be
        // checked in one place.
        targets.current = [this](bool) { return std::optional<zr::section::SectionBuildTarget>({nullptr, &page, {}}); };
        targets.newMap = [this] { return std::optional<zr::section::SectionBuildTarget>({nullptr, &page, {}}); };
        d->SetTargets(targets);
        // The work runs at once, so built and the page are complete when the button handler
        // returns.
        d->SetRunner([](const std::function<void()>& work) {
            work();
            return true;
        });
        d->OnInitDialog();
        // Set after OnInitDialog, so these values hold whatever the initialisation put there.
        d->m_strTblDir = dir.path() + "/";
        d->m_template->setText("rainbow");
        // Only fills in a missing choice. A remembered colour array is left alone, or the tests
        // for remembered settings would see this default instead.
        if (d->m_colorList->currentIndex() < 0) {
            d->m_colorList->setCurrentIndex(Entry(d->m_colorList, "Res"));
            d->OnSelchangeColorArray();
        }
        return d;
    }

    // Gives -1 for a text the box does not hold, and setting that index leaves the box without a
    // choice.
    static int Entry(const QComboBox* box, const QString& text) { return box->findText(text); }

    // Changes the index and then calls the handler directly, the pattern these tests use for boxes
    // and check boxes alike.
    void ChooseLine(CDlgSectionGriding& d, const QString& name)
    {
        d.m_lineList->setCurrentIndex(Entry(d.m_lineList, name));
        d.OnSelchangeLine();
    }

    QTemporaryDir dir;
    // Dialogs get the address of this database and targets that point to the page below, so both
    // must outlive them; dialogs are locals of the tests.
    ZrDataBase db;
    ZrSecBasemap page;
    // One entry for each job made, in build order, across the dialogs a test opens.
    std::vector<SectionGridSettings> built;
    // The full name of the line whose placing is to fail.
    QString failLine;
    zr::ZrScriptedUi scripted;
};

} // namespace

TEST_F(GridingDialogTest, OffersSortedLinesColumnsAndArrays)
{
    auto d = Open();
    const QString first = db.GetLineFullName(0);
    // Three lines and the entry for a selection of lines.
    ASSERT_EQ(d->m_lineList->count(), 4);
    EXPECT_EQ(d->m_lineList->itemText(0), "Selection from Lines List");
    // Sorted, the current line chosen, item data the line index.
    EXPECT_EQ(d->m_lineList->currentText(), first);
    EXPECT_EQ(d->m_lineList->itemData(d->m_lineList->currentIndex()).toInt(), 0);
    QStringList depthEntries;
    for (int i = 0; i < d->m_depthList->count(); ++i)
        depthEntries << d->m_depthList->itemText(i);
    // An array channel is offered once under its own name, not once for each of its three
    // elements.
    EXPECT_EQ(depthEntries, (QStringList{"X", "Y", "Elev", "Depth", "Res"}));
    EXPECT_EQ(d->m_depthList->currentText(), "Depth");
    // Choosing an array selects its element channels by number.
    EXPECT_EQ(d->m_vecDepthIndex, (std::vector<int>{3, 4, 5}));
    EXPECT_TRUE(d->m_depthUnit->isEnabled());
    EXPECT_EQ(d->m_topoList->itemText(0), "(Null)");
    EXPECT_EQ(d->m_xList->currentText(), "X");
    EXPECT_EQ(d->m_yCombo->currentText(), "Y");
    // No array is labelled "color": the test's Open chose "Res".
    EXPECT_EQ(d->m_colorList->currentText(), "Res");
    // The property list picks a channel: one index, no element picker.
    d->m_colorList->setCurrentIndex(Entry(d->m_colorList, "Elev"));
    d->OnSelchangeColorArray();
    EXPECT_EQ(d->m_vecColorIndex, (std::vector<int>{2}));
    EXPECT_FALSE(d->m_colorUnit->isEnabled());
}

TEST_F(GridingDialogTest, ProposesCellSizesAndKeepsPairsInStep)
{
    auto d = Open();
    // 12 stations over 110 m: 50 nodes; depths -10 .. -90: 50 nodes.
    EXPECT_DOUBLE_EQ(d->m_dXRange, 110.0);
    // A third of 12 stations is only 4, so the minimum of 50 applies.
    EXPECT_EQ(d->m_xCount->text(), "50");
    EXPECT_EQ(d->m_xSpacing->text(), QString::asprintf("%0.6f", 110.0 / 49));
    EXPECT_DOUBLE_EQ(d->m_dYRange, 80.0);
    // The diagonal is about 136.01 and is rounded up.
    EXPECT_EQ(d->m_GridingParam.dRadiusX, 137.0); // ceil(hypot(110, 80))

    // With the topography the vertical values are 110 .. 30: same extent.
    d->m_topoList->setCurrentIndex(Entry(d->m_topoList, "Elev"));
    // Five nodes make four cells over the 80 m extent, so the spacing is 20.
    d->m_yCount->setText("5");
    d->OnComputeYSpacing();
    EXPECT_EQ(d->m_ySpacing->text(), "20.000000");

    // Leaving the spacing edit rewrites the count.
    d->m_xSpacing->setText("2.5");
    QFocusEvent leave(QEvent::FocusOut);
    // A real event checks that losing the focus reaches the handler; the steps below call the
    // handlers themselves.
    QCoreApplication::sendEvent(d->m_xSpacing, &leave);
    // 110 / 2.5 is 44 cells, so 45 nodes.
    EXPECT_EQ(d->m_xCount->text(), "45");
    d->m_xSpacing->setText("0");
    d->OnKillfocusXSpacing();
    EXPECT_EQ(d->m_xCount->text(), "45"); // a zero spacing leaves the count
    d->m_xCount->setText("1");
    d->OnKillfocusXCount();
    // One node makes no cell, so the spacing keeps the "0" typed before.
    EXPECT_EQ(d->m_xSpacing->text(), "0");

    secaxisdialogtest::ExpectXLogMovesTheStartingPoint(*d);
    d->m_xAxisSet->setCurrentIndex(1);
    d->OnXLog();
    EXPECT_EQ(d->m_xAxisSet->currentIndex(), 1);

    // No vertical value: told, and a spacing of "0" that the checks refuse.
    d->m_depthList->setCurrentIndex(Entry(d->m_depthList, "Res"));
    // Emptying the list leaves an entry chosen in the box but no channel behind it, so no vertical
    // value can be collected.
    d->m_vecDepthIndex.clear();
    d->OnComputeYSpacing();
    EXPECT_EQ(d->m_ySpacing->text(), "0");
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains("The vertical axis data has no value!"));
}

TEST_F(GridingDialogTest, OneLineNamesItsGridAndMapAndTheSettingsComeBack)
{
    auto d = Open();
    const QString name = db.GetLineFullName(2);
    ChooseLine(*d, name);
    EXPECT_EQ(d->m_gridFile->text(), "Section Grid_" + name + ".grd");
    EXPECT_EQ(d->m_mapName->text(), "Section Grid_" + name);
    EXPECT_TRUE(d->m_gridFile->isEnabled());
    // An empty minimum must reach the build as the open limit of -3.4e38, while the typed maximum
    // is passed on as it is.
    d->m_minVal->setText("");
    d->m_maxVal->setText("500");
    d->m_yCombo->setEditText("");
    d->m_colorList->setCurrentIndex(Entry(d->m_colorList, "Res"));
    d->OnSelchangeColorArray();
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    // This reference holds only until the next build adds to the vector, so the later checks index
    // built again.
    const SectionGridSettings& s = built[0];
    EXPECT_EQ(s.line, 2);
    EXPECT_EQ(s.gridPath, dir.path() + "/Section Grid_" + name + ".grd");
    EXPECT_EQ(s.mapName, "Section Grid_" + name);
    EXPECT_EQ(s.templatePath, dir.path() + "/rainbow.tbl");
    EXPECT_EQ(s.minValue, -3.4e38);
    EXPECT_EQ(s.maxValue, 500.0);
    EXPECT_EQ(s.yIndex, -1); // empty Y column: a fixed 0
    EXPECT_EQ(s.yValue, 0.0);
    EXPECT_EQ(s.depthChannels, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(s.colorChannels, (std::vector<int>{6, 7, 8}));
    // A successful build closes the dialog as accepted.
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_TRUE(page.FindView("Section Grid", -1));

    // The next opening shows what was used.
    auto again = Open();
    EXPECT_EQ(again->m_lineList->currentText(), name);
    EXPECT_EQ(again->m_colorList->currentText(), "Res");
    EXPECT_EQ(again->m_maxVal->text(), "500");
    // An empty value is not read back: the database's Y column is chosen.
    EXPECT_EQ(again->m_yCombo->currentText(), "Y");

    // A number that names no column gives every station that Y.
    again->m_yCombo->setEditText("250");
    again->OnCurrentMap();
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[1].yIndex, -1);
    EXPECT_EQ(built[1].yValue, 250.0);
    // The dialog is a temporary that lasts until the end of this statement, long enough to read
    // its text.
    EXPECT_EQ(Open()->m_yCombo->currentText(), "250");
}

TEST_F(GridingDialogTest, LinesFromTheListEachByTheirNameWithGroupSuffixes)
{
    // Takes the default group name in advance, so the build has to find a free one.
    page.FindOrAddView("Section Grid", -1, D2DBox(0, 30, 0, 20), 3, 3);
    auto d = Open();
    // Set in this order on purpose: the builds must follow the list as given and not the storage
    // order.
    d->m_arrLine = {1, 0};
    // Entry 0 is "Selection from Lines List", which makes the dialog use m_arrLine.
    d->m_lineList->setCurrentIndex(0);
    d->OnSelchangeLine();
    // With the list chosen the edit shows only a pattern; in each build "Line Name" gives way to
    // the name of the line.
    EXPECT_EQ(d->m_gridFile->text(), "Section Grid_Line Name.grd");
    EXPECT_FALSE(d->m_mapName->isEnabled());
    d->OnNewMap();
    ASSERT_EQ(built.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const QString name = db.GetLineFullName(d->m_arrLine[i]);
        EXPECT_EQ(built[i].mapName, "Section Grid_" + name);
        EXPECT_EQ(built[i].gridPath, dir.path() + "/Section Grid_" + name + ".grd");
    }
    // The suffix is added to the name used last: "Section Grid" is taken and gives "Section
    // Grid_1", which the second line extends to "Section Grid_1_1".
    EXPECT_TRUE(page.FindView("Section Grid_1", -1));
    EXPECT_TRUE(page.FindView("Section Grid_1_1", -1));
    // One Undo takes both sections back, Redo brings them again.
    page.GetHistory()->Undo();
    EXPECT_FALSE(page.FindView("Section Grid_1", -1));
    EXPECT_FALSE(page.FindView("Section Grid_1_1", -1));
    page.GetHistory()->Redo();
    EXPECT_TRUE(page.FindView("Section Grid_1_1", -1));
}

TEST_F(GridingDialogTest, AFailedLineIsNamedAndLeavesNothing)
{
    auto d = Open();
    failLine = db.GetLineFullName(0);
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    // The group view goes as well when its only section fails, and the history gets no record.
    EXPECT_EQ(page.GetViewCount(), 0);
    EXPECT_EQ(page.GetHistory()->GetCount(), 0);
    const QStringList shown = zr::ZrUiScript::ShownMessages();
    ASSERT_FALSE(shown.isEmpty());
    // The message joins the line's name and the reason that the placing step returned.
    EXPECT_TRUE(shown.back().contains(failLine + ": gridding failed"));
    EXPECT_NE(d->result(), QDialog::Accepted);
}

TEST_F(GridingDialogTest, AGridFileAnotherLayerShowsIsNotReused)
{
    const QString name = db.GetLineFullName(0);
    const int view = page.FindOrAddView("Other", -1, D2DBox(0, 30, 0, 20), 3, 3);
    auto grid = std::make_unique<zr::model::ZrGrid>();
    // Only the layer's path is set and no file is written, so the clash must be found through the
    // layers on the page.
    grid->SetGridPath(dir.path() + "/Section Grid_" + name + ".grd");
    page.AddGroup("grid", std::move(grid), "Other", view, true);
    auto d = Open();
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    // The number goes before the extension.
    EXPECT_EQ(built[0].gridPath, dir.path() + "/Section Grid_" + name + "_1.grd");
}

TEST_F(GridingDialogTest, RefusedInputsBuildNothing)
{
    struct Case {
        const char* gridFile;
        const char* table;
        const char* message;
    };
    const Case cases[] = {
        {"a/b", "rainbow", "File name cannot contains"},
        {"a\"b", "rainbow", "File name cannot contains"},
        {"ok", "missing", "Color template file does not exist!"},
    };
    for (const Case& c : cases) {
        auto d = Open();
        d->m_gridFile->setText(c.gridFile);
        d->m_template->setText(c.table);
        zr::ZrUiScript::ClearRecords();
        d->OnCurrentMap();
        // The list is shared by the cases, so one build let through would also show in the cases
        // after it.
        EXPECT_TRUE(built.empty()) << c.gridFile;
        ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
        // Only the beginning is compared, because the message may go on after it.
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().startsWith(c.message)) << c.gridFile;
    }
    // No line chosen from the list.
    auto d = Open();
    d->m_arrLine.clear();
    d->m_lineList->setCurrentIndex(0);
    d->OnSelchangeLine();
    zr::ZrUiScript::ClearRecords();
    d->OnCurrentMap();
    EXPECT_TRUE(built.empty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), "Select at least one line");
    // A name ending in .GRD is kept as it is.
    auto upper = Open();
    upper->m_gridFile->setText("Mine.GRD");
    upper->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    // The check for the extension ignores case, otherwise this would end in ".GRD.grd".
    EXPECT_EQ(built[0].gridPath, dir.path() + "/Mine.GRD");
}

TEST_F(GridingDialogTest, AddingToOneViewPutsEveryLineUnderIt)
{
    const int view = page.FindOrAddView("Profile A", -1, D2DBox(0, 30, 0, 20), 3, 3);
    auto d = std::make_unique<CDlgSectionGriding>(&db);
    // The view to add to must be known before OnInitDialog, which sets the buttons and the group
    // name by it. For that reason this test does not use Open().
    d->m_bAddToView = 1;
    d->m_nViewId = view;
    zr::section::SectionGridTargets targets;
    // Only the current map is given as a target, since the button for a new map is hidden in this
    // mode.
    targets.current = [this](bool) { return std::optional<zr::section::SectionBuildTarget>({nullptr, &page, {}}); };
    d->SetTargets(targets);
    d->SetRunner([](const std::function<void()>& work) {
        work();
        return true;
    });
    d->OnInitDialog();
    EXPECT_TRUE(d->m_newMapButton->isHidden());
    EXPECT_EQ(d->m_currentMapButton->text(), "OK");
    EXPECT_EQ(d->m_groupName->text(), "Profile A");
    EXPECT_FALSE(d->m_groupName->isEnabled());
    d->m_strTblDir = dir.path() + "/";
    d->m_template->setText("rainbow");
    d->m_colorList->setCurrentIndex(Entry(d->m_colorList, "Res"));
    d->OnSelchangeColorArray();
    d->m_arrLine = {0, 2};
    d->m_lineList->setCurrentIndex(0);
    d->OnSelchangeLine();
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 2u);
    std::vector<int> children;
    page.GetChildViews(view, children);
    ASSERT_EQ(children.size(), 2u);
    // The children follow the order of m_arrLine.
    EXPECT_EQ(page.GetViewById(children[0])->strName, "Section Grid_" + db.GetLineFullName(0));
    EXPECT_EQ(page.GetViewById(children[1])->strName, "Section Grid_" + db.GetLineFullName(2));
    // "Profile A" and its two sections.
    EXPECT_EQ(page.Views().size(), 3u); // no group view of its own
}

// "Plot Points" follows the check box; what its dialog sets reaches the
// builds and comes back at the next opening, and a Cancel keeps what was.
TEST_F(GridingDialogTest, PlotPointsSetsThePointLocationsOfTheBuilds)
{
    auto d = Open();
    d->m_showPoint->setChecked(false);
    d->OnShowPoint();
    EXPECT_FALSE(d->m_plotPoints->isEnabled());
    d->m_showPoint->setChecked(true);
    d->OnShowPoint();
    EXPECT_TRUE(d->m_plotPoints->isEnabled());

    // Captured by reference, so the same runner first cancels and then accepts.
    bool accept = false;
    zr::ZrModalDialog::SetRunner([&accept](QDialog& dialog) {
        auto* points = dynamic_cast<CDlgSectionPointPosition*>(&dialog);
        // Another kind of dialog is rejected and left untouched.
        if (!points)
            return int(QDialog::Rejected);
        // The values are changed even when the result is a cancel, so the first call shows that
        // the dialog drops them.
        points->m_PointParam.nPointType = -3;
        points->m_PointParam.dPointSize = 4.5;
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
    d->OnPlotPoints();
    EXPECT_EQ(d->m_PointParam.nPointType, 0); // cancelled: unchanged
    accept = true;
    d->OnPlotPoints();
    EXPECT_EQ(d->m_PointParam.nPointType, -3);
    EXPECT_EQ(d->m_PointParam.dPointSize, 4.5);

    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].showPoint, 1);
    EXPECT_EQ(built[0].pointParam.nPointType, -3);
    EXPECT_EQ(built[0].pointParam.dPointSize, 4.5);
    // A new dialog must show the check box, the button state and both point values as the build
    // used them.
    auto again = Open();
    EXPECT_TRUE(again->m_showPoint->isChecked());
    EXPECT_TRUE(again->m_plotPoints->isEnabled());
    EXPECT_EQ(again->m_PointParam.nPointType, -3);
    EXPECT_EQ(again->m_PointParam.dPointSize, 4.5);
}

TEST_F(GridingDialogTest, LineSelectionChoosesTheListEntry)
{
    auto d = Open();
    zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
        auto* picker = dynamic_cast<CDlgLineSelection*>(&dialog);
        if (!picker)
            return int(QDialog::Rejected);
        // Writes the choice into the picker itself, as a user would before pressing OK.
        picker->Lines() = {2, 1};
        return int(QDialog::Accepted);
    });
    d->OnLineSelection();
    EXPECT_EQ(d->m_arrLine, (std::vector<int>{2, 1}));
    // After the picker the box moves to the list entry, and the map name turns into the pattern
    // for several lines.
    EXPECT_EQ(d->m_lineList->currentIndex(), 0);
    EXPECT_EQ(d->m_mapName->text(), "Section Grid_Line Name");
    d->OnCurrentMap();
    ASSERT_EQ(built.size(), 2u);
    // The builds keep the picker's order, 2 before 1.
    EXPECT_EQ(built[0].line, 2);
    EXPECT_EQ(built[1].line, 1);
}
